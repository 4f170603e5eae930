/*
 * Turns requests into calls of the host's C function pointers, passing user_data along with the
 * method name. A pointer left null makes that request do nothing, or answer an empty string. The
 * text pointers handed over belong to the caller's strings, so the host must copy what it wants to
 * keep.
 */
#include "services/native/HostBridge.h"

#include <algorithm>
#include <vector>

void HostBridge::Call(const std::string& method) {
    if (_callbacks.call) _callbacks.call(_callbacks.user_data, method.c_str());
}

void HostBridge::Call(const std::string& method, int value) {
    if (_callbacks.call_int) _callbacks.call_int(_callbacks.user_data, method.c_str(), value);
}

void HostBridge::Call(const std::string& method, const std::string& value) {
    if (_callbacks.call_string)
        _callbacks.call_string(_callbacks.user_data, method.c_str(), value.c_str());
}

std::string HostBridge::CallString(const std::string& method) {
    if (!_callbacks.call_string_result) return "";
    std::vector<char> buffer(FIRST_ANSWER_SIZE, '\0');
    size_t length = _callbacks.call_string_result(_callbacks.user_data, method.c_str(),
                                                  buffer.data(), buffer.size());
    // A length of 256 already counts as too long, since the NUL needs a byte: 300 characters lead
    // to a second call with 301 bytes.
    if (length >= buffer.size()) {
        buffer.assign(length + 1, '\0');
        length = _callbacks.call_string_result(_callbacks.user_data, method.c_str(), buffer.data(),
                                               buffer.size());
    }
    // An answer that grew between the two calls is cut to what fits.
    if (length >= buffer.size()) length = buffer.size() - 1;
    buffer.back() = '\0';
    // Stops at a NUL the host wrote before its stated length.
    const char* text = buffer.data();
    return std::string(text, std::find(text, text + length, '\0'));
}
