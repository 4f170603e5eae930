#pragma once

#include "engine/GameObject.h"
#include "engine/widgets/Text.h"

// The desktop's stand-in for a rewarded video: a dimmed screen over
// everything, with a "video" panel counting down whole seconds. It cannot be
// skipped; when the count ends it removes itself and the native side reports
// the video as watched (OnJavaBack, delivered on the main loop next frame).
class DesktopVideoOverlay : public engine::Component {
    PL_COMPONENT(DesktopVideoOverlay)

  public:
    // Above every form and mask, through a camera of its own drawn last.
    static constexpr int SORTING_ORDER = 30000;
    static constexpr float CAMERA_DEPTH = 1000;
    static constexpr const char* OBJECT_NAME = "NativeVideo";
    static constexpr const char* TITLE = "视频广告";

    // The video on screen, empty when none plays.
    static inline engine::Ref<DesktopVideoOverlay> current;

    float duration = 0;
    double startTime = 0;
    engine::Ref<engine::Text> countdownLabel;

    // Builds the overlay and starts a video of that many seconds; while one
    // plays, that one is answered and nothing new starts.
    static DesktopVideoOverlay* Play(float seconds);

    // Seconds still to watch.
    float SecondsLeft() const;

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    void RefreshLabel();
    bool _finished = false;
};
