#pragma once

#include <memory>

#include "core/MessageCenter.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Text;
}

// The lobby: the player's gold and the way to a level, the picture sets, the
// settings, the help and the gold shop. It rebuilds its view on every
// redisplay and re-reads the gold whenever a form announces a change of it.
class MainUI : public UIBase {
    PL_FORM(MainUI)

  public:
    // The label at "Gold/Text", found on every attach.
    engine::Ref<engine::Text> goldText;

    // Opens the lobby (a normal screen).
    static std::shared_ptr<MainUI> Create();
    void Init();

    void Redisplay() override;
    void Attach();
    // Shows the player's gold.
    void Refresh();
    // Only a gold change (REFRESH_RES) concerns the lobby.
    void OnMessage(const KeyValuesUpdate& kv);
    void OnDestroyRoot() override;

    void OnClickGold();
    void OnClickSetting();
    void OnClickClear();
    void OnClickPlay();
    void OnClickGallery();
    void OnClickNoAdBtn();
    void OnClickHelp();

  private:
    // The message handler; made again from the same form it compares equal,
    // so the one added on attach is the one taken away when the view goes.
    DelMessageDelivery MessageHandler();
};
