#pragma once

#include <memory>
#include <string>
#include <string_view>

// The platform's native side as the game reaches it: methods called by name
// with no or one argument, one kind answering a string. This base is the
// absent native side: every request does nothing and strings come back empty.
class NativeBridge {
  public:
    virtual ~NativeBridge() = default;

    virtual void Call(const std::string& method) { (void)method; }
    virtual void Call(const std::string& method, int value) {
        (void)method;
        (void)value;
    }
    virtual void Call(const std::string& method, const std::string& value) {
        (void)method;
        (void)value;
    }
    virtual std::string CallString(const std::string& method) {
        (void)method;
        return "";
    }
    // Running on a phone; vibration exists only there.
    virtual bool IsMobile() const { return false; }

    // Makes this the native side for every later fetch; null takes it away
    // (the game then falls back to the desktop stand-in). Main loop only.
    static void Install(std::shared_ptr<NativeBridge> bridge);
    // The bridge object that the native class of that name hands out through
    // its static "getInstance": the installed native side, or null when none
    // is installed. Every native side here serves a single bridge class, so
    // any name reaches it.
    static std::shared_ptr<NativeBridge> GetInstance(std::string_view className);
};
