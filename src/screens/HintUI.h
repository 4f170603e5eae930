#pragma once

#include <memory>
#include <string>

#include "core/MessageCenter.h"
#include "engine/Tasks.h"
#include "ui/UIBase.h"

// A short text on the front layer that closes itself after two seconds. A new
// hint first tells the one on screen to close, so at most one shows.
class HintUI : public UIBase {
    PL_FORM(HintUI)

  public:
    static constexpr float SHOW_TIME = 2.0f;

    std::string content;
    engine::TaskHandle closeTask;  // the pending close; stopped when the view goes

    static std::shared_ptr<HintUI> Create(const std::string& content);
    void Init(const std::string& content);
    void Attach();
    void OnMessage(const KeyValuesUpdate& kv);
    void OnDestroyRoot() override;

  private:
    DelMessageDelivery Listener();
    // The message and the timer may both ask; the form closes once.
    void CloseOnce();
    bool _closing = false;
};
