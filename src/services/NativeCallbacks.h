#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Calls from the native side into the bridge object ("OnJavaBack",
// "OnJavaMassage"). They may arrive on any thread; each is kept until the
// main loop's next frame, which hands them to AdsManager::instance, oldest
// first, before the components' per-frame steps.
class NativeCallbacks {
  public:
    static constexpr const char* ON_JAVA_BACK = "OnJavaBack";
    static constexpr const char* ON_JAVA_MASSAGE = "OnJavaMassage";

    // True for the callback names the bridge object answers.
    static bool IsCallback(std::string_view method);

    // Any thread: keeps the call for the next frame.
    static void Post(std::string method, std::string arg = "");

    // Main loop: hooks delivery into every frame (done once, later calls do
    // nothing).
    static void Install();
    // Main loop: runs every call posted before it began, oldest first; calls
    // posted meanwhile wait for the next frame. A call that no bridge object
    // is there to take is logged and dropped.
    static void Deliver();

    // Calls waiting for a frame.
    static std::size_t Pending();
    // Drops every waiting call.
    static void Clear();
};
