#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Tasks.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// The loading scene's logic: a bar that fills in small random steps at random
// short intervals, its percentage, a fixed "Loading" label and one tip chosen
// at random. At 100 % it loads the lobby scene "Hall". The progress is made up;
// nothing is measured.
//
// Template fields (paths from the template's root): "progressLabel",
// "loadingLabel", "tipsLabel", "progressImg".
class LoadingUI : public engine::Component {
    PL_COMPONENT(LoadingUI)
  public:
    static inline const std::vector<std::string> TIPS = {
        "小贴士:添加两个相距较远的方块可以获得更高的分数。",
        "小贴士:使用洗牌道具重新排列方块。",
        "小贴士:在设置中，你可以关闭你不喜欢的图片。",
    };
    static constexpr const char* LOBBY_SCENE = "Hall";

    engine::Ref<engine::Text> progressLabel;
    // The object whose own label reads "Loading".
    engine::Ref<engine::Transform> loadingLabel;
    engine::Ref<engine::Text> tipsLabel;
    // Its fill amount is the bar.
    engine::Ref<engine::Image> progressImg;
    float currentProgress = 0;
    float targetProgress = 0;

    // Back to 0 and the filling starts; its first step runs at once.
    void StartLoad();
    // One tip, drawn once.
    void ChangeTip();
    // The bar, the percentage, and at 1 or more the lobby scene.
    virtual void OnProgress(float progress);

    void Configure(const engine::Json& fields, engine::TemplateContext& context) override;

  protected:
    void Awake() override;

  private:
    engine::Routine Loading();
    static float DrawStep();
};
