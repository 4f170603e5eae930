#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/native/NativeBridge.h"

// The native side on the desktop, where no advertisements exist: it writes
// down every request by method name and answers a rewarded video as its mode
// says. It is not a phone, so vibration never reaches it.
class DesktopBridge : public NativeBridge {
  public:
    enum class Mode {
        MANUAL,    // a video is paid only when the automation script calls back
        SIMULATE,  // a stand-in video plays over the game, then calls back by itself
        OFF        // a video is never paid
    };

    static constexpr const char* CHANNEL = "desktop";
    static constexpr float VIDEO_SECONDS = 3;

    // "manual", "simulate" or "off"; false (mode untouched) for anything else.
    static bool ParseMode(std::string_view text, Mode& mode);
    static const char* ModeName(Mode mode);
    static void SetMode(Mode mode) { _mode = mode; }
    static Mode GetMode() { return _mode; }

    // The one stand-in of the run.
    static std::shared_ptr<DesktopBridge> Instance();

    // The latest requests by native method name, oldest first: at most
    // RecentList::KEEP, the older ones counted in DroppedRequests.
    static const std::vector<std::string>& Requests() { return _requests; }
    static long long DroppedRequests() { return _droppedRequests; }
    static void ClearRequests() {
        _requests.clear();
        _droppedRequests = 0;
    }

    void Call(const std::string& method) override;
    void Call(const std::string& method, int value) override;
    void Call(const std::string& method, const std::string& value) override;
    // "getChannel" answers "desktop"; anything else "".
    std::string CallString(const std::string& method) override;
    bool IsMobile() const override { return false; }

  private:
    static inline Mode _mode = Mode::MANUAL;
    static inline std::vector<std::string> _requests;
    static inline long long _droppedRequests = 0;
    static void Note(const std::string& method);
};
