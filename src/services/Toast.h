#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/widgets/CanvasGroup.h"

// A short line of text near the bottom of the screen that tells the player
// something the game could not do ("the page could not be opened"). It sits
// above every form, catches no press, stays SECONDS of game time and fades
// out; a new one replaces the one showing.
class Toast : public engine::Component {
    PL_COMPONENT(Toast)

  public:
    static constexpr float SECONDS = 2.0f;
    static constexpr float FADE_SECONDS = 0.3f;
    // Above the forms and masks, below the stand-in video.
    static constexpr int SORTING_ORDER = 29000;
    static constexpr float CAMERA_DEPTH = 900;
    static constexpr const char* OBJECT_NAME = "Toast";

    // The toast on screen, empty when none shows.
    static inline engine::Ref<Toast> current;

    std::string text;
    double startTime = 0;
    engine::Ref<engine::CanvasGroup> group;

    static Toast* Show(const std::string& text);
    // The text showing, "" when none.
    static std::string ShowingText();

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    bool _finished = false;
};

// The snapshot member "toast": the text showing, or null.
void InstallToastAutomation();
