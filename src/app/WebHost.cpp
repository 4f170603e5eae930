/*
 * Makes the web page the receiver of the game's native requests when it offers an object for them.
 * InstallWebHost looks for that object once and, if it is there, registers four C functions; each
 * forwards a method name and its argument to JavaScript, where the method is looked up anew at
 * every call. main calls it before the game runs. Built without Emscripten, it does nothing.
 */
#include "app/WebHost.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include "engine/Log.h"
#include "pairlink/host.h"

namespace {

// clang-format off
EM_JS(int, PageHasNative, (), {
    return typeof window.pairlinkNative === "object" && window.pairlinkNative !== null;
});

// The page's method of that name, called with the argument when there is one;
// a missing method is a request the page ignores.
EM_JS(void, PageCall, (const char* method, int kind, int number, const char* text), {
    var name = UTF8ToString(method);
    var f = window.pairlinkNative && window.pairlinkNative[name];
    if (typeof f !== "function") return;
    try {
        // kind says which argument counts: 1 the number, 2 the text, anything else neither. Using
        // call keeps pairlinkNative as the method's this.
        if (kind === 1) f.call(window.pairlinkNative, number);
        else if (kind === 2) f.call(window.pairlinkNative, UTF8ToString(text));
        else f.call(window.pairlinkNative);
    } catch (e) {
        console.warn("pairlinkNative." + name + " failed: " + e);
    }
});

// The page's answer as the host interface's call_string_result gives it.
EM_JS(size_t, PageCallString, (const char* method, char* buffer, size_t capacity), {
    var name = UTF8ToString(method);
    var f = window.pairlinkNative && window.pairlinkNative[name];
    var answer = "";
    try {
        if (typeof f === "function") answer = String(f.call(window.pairlinkNative) ?? "");
    } catch (e) {
        console.warn("pairlinkNative." + name + " failed: " + e);
    }
    if (capacity > 0) stringToUTF8(answer, buffer, capacity);
    return lengthBytesUTF8(answer);
});
// clang-format on

void Call(void*, const char* method) {
    PageCall(method, 0, 0, nullptr);
}
void CallInt(void*, const char* method, int value) {
    PageCall(method, 1, value, nullptr);
}
void CallString(void*, const char* method, const char* value) {
    PageCall(method, 2, 0, value);
}
size_t CallStringResult(void*, const char* method, char* buffer, size_t capacity) {
    // The result is the answer's full length in bytes without the closing zero, even when the
    // buffer held less: "hello" with capacity 4 writes "hel" and returns 5.
    return PageCallString(method, buffer, capacity);
}

}  // namespace

void InstallWebHost() {
    if (!PageHasNative()) {
        engine::Log::Info("No pairlinkNative on the page: the desktop stand-in serves");
        return;
    }
    pairlink_host_callbacks callbacks{};
    callbacks.call = Call;
    callbacks.call_int = CallInt;
    callbacks.call_string = CallString;
    callbacks.call_string_result = CallStringResult;
    pairlink_host_set_callbacks(&callbacks);
    engine::Log::Info("The page's pairlinkNative is the native side");
}

#else

void InstallWebHost() {}

#endif
