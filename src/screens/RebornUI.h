#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Image;
}
class TextTimer;

// The revive pop-up of a lost level: a free revive for a watched rewarded
// video, or "fail" when the player declines or lets the draining heart run out
// (5 seconds). Whichever comes first answers the game screen; the form then
// answers nothing more.
class RebornUI : public UIBase {
    PL_FORM(RebornUI)

  public:
    using CallBack = std::function<void(const std::string& param)>;

    CallBack callBack;
    engine::Ref<TextTimer> textTimer;  // on the form's root; goes with the view
    engine::Ref<engine::Image> heart;  // "Heart/Image": its fill is the time left
    bool startTiming = false;
    std::int32_t totalTime = 5;  // seconds the player has to decide

    // Opens the revive form; the game screen has stopped its clock already.
    static std::shared_ptr<RebornUI> Create(CallBack cb);
    void Init(CallBack cb);

    void Redisplay() override;
    void Attach();
    void RefteshHeart();
    void Refresh() {}

    void OnClickAdBtn();
    void OnClickCloseBtn();

    // The game screen has had its answer ("fail" or "addTime").
    bool Answered() const { return _answered; }

  private:
    // The reward of a watched video: still open and unanswered, it closes and
    // gives the level more time. A reward that comes after the countdown ran
    // out, after "不用了", after a second report of the same video or after
    // the view went with its screen changes nothing: that level is lost.
    void OnVideoWatched();
    // Closes the form and hands the game screen the word, once.
    void Answer(const std::string& word);
    bool ViewAlive() const;

    bool _answered = false;
};
