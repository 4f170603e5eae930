#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Calls from the native side into the bridge object ("OnJavaBack",
// "OnJavaMassage"). They may arrive on any thread; each is kept until the
// main loop's next frame takes them (AdsManager hands them to the live bridge
// object, oldest first, before the components' per-frame steps).
class NativeCallbacks {
  public:
    static constexpr const char* ON_JAVA_BACK = "OnJavaBack";
    static constexpr const char* ON_JAVA_MASSAGE = "OnJavaMassage";

    struct Call {
        std::string method;
        std::string arg;
    };

    // True for the callback names the bridge object answers.
    static bool IsCallback(std::string_view method);

    // Any thread: keeps the call for the next frame.
    static void Post(std::string method, std::string arg = "");

    // Main loop: every call posted so far, oldest first, leaving none waiting;
    // calls posted meanwhile wait for the next take.
    static std::vector<Call> Take();

    // Calls waiting for a frame.
    static std::size_t Pending();
    // Drops every waiting call.
    static void Clear();
};
