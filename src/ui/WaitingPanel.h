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
