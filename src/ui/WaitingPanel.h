#pragma once

#include <cstdint>
#include <string>

#include "engine/GameObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// The busy overlay: reference-counted show requests, an optional text and logo,
// and an optional delay before its background and indicator appear.
class WaitingPanel : public engine::Component {
    PL_COMPONENT(WaitingPanel)
  public:
    // The indicator (sprite "ui_spinner", twelve beads) turns a bead at a time.
    static constexpr int SPINNER_STEPS = 12;
    static constexpr double SPINNER_STEPS_PER_SECOND = 12;
    static constexpr float SPINNER_STEP_DEGREES = 360.0f / SPINNER_STEPS;

    int reference = 0;
    engine::Ref<engine::Image> waitingBg;
    engine::Ref<engine::Transform> loadingImg;
    std::string contentText;
    engine::Ref<engine::Text> contentLabel;
    int64_t showTime = -1;
    engine::Ref<engine::Transform> loadingImgGroup;
    bool _inited = false;

    void Init();
    void Show(const std::string& content, bool showLogoBg = false, bool needDelayShow = true);
    void Hide();
    void TrueHide();
    void SetConent(const std::string& content);

  protected:
    void Start() override;
    void Update() override;
};
