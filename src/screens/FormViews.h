#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/MessageCenter.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "progress/SaveModel.h"
#include "services/ViewUtils.h"
#include "services/native/AdsManager.h"
#include "ui/UIBase.h"

// Wiring a pop-up's view: the view helpers do the work, after a lookup through
// the form that writes a path its template lacks to the log ("没有找到此节点: "
// or "没有找到此控件: "), so a template that lost a child shows up at once.
class FormViews {
  public:
    static void Bind(const UIBase& form, std::string_view path, std::function<void()> action) {
        if (!form.FindAChild<engine::Button>(path)) return;
        ViewUtils::AddButtonClick(form.root.Get(), path, std::move(action));
    }

    static void Label(const UIBase& form, std::string_view path, const std::string& text) {
        if (!form.FindAChild<engine::Text>(path)) return;
        ViewUtils::SetText(form.root.Get(), path, text);
    }

    // Pays gold with the gold pop-up, tells the screens to refresh their gold
    // labels and closes the form.
    static void PayGoldAndClose(UIBase& form, int gold) {
        SaveModel::AddGold(gold, true);
        form.SendMsg(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, gold);
        form.Close();
    }

    // Asks for a rewarded video that, once watched, pays gold as above. With
    // an `after` (the next screen), the form closes and `after` runs first,
    // and the gold pop-up then opens over the new screen: opened before it,
    // it would go with the screen it was shown over. One watched video pays
    // once, however often the native side reports it. The reward may come
    // after the form has closed: it keeps the form alive and still pays (and
    // then opens no new screen).
    // False when there is no native bridge object to ask.
    static bool VideoForGold(UIBase& form, int gold, std::function<void()> after = nullptr) {
        AdsManager* ads = AdsManager::instance.Get();
        if (!ads) return false;
        std::shared_ptr<UIBase> self = form.shared_from_this();
        auto paid = std::make_shared<bool>(false);
        ads->ShowVideo([self, gold, after, paid] {
            if (*paid) return;
            *paid = true;
            if (!after) {
                PayGoldAndClose(*self, gold);
                return;
            }
            // A form already left (its other button) only pays: the screen
            // the player went on to stays.
            engine::Transform* view = self->root.Get();
            if (view && !view->GetGameObject()->IsPendingDestroy()) {
                self->Close();
                after();
            }
            SaveModel::AddGold(gold, true);
            self->SendMsg(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, gold);
        });
        return true;
    }

    // A click handler that calls the method while the form still exists.
    template <class Form, class Method>
    static std::function<void()> Call(Form& form, Method method) {
        std::weak_ptr<UIBase> weak = form.weak_from_this();
        return [weak, method] {
            if (auto self = weak.lock()) (static_cast<Form&>(*self).*method)();
        };
    }
};
