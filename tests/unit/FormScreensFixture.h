#pragma once

// The game's forms on a game screen's world (see GameUITestFixture.h), with
// the lookups every forms test shares: what the forms manager holds, the
// children of a form's view (found with the game's child lookup) and a finger
// tap on one of them.

#include <memory>
#include <string>
#include <vector>

#include "GameUITestFixture.h"
#include "engine/GameObject.h"
#include "engine/widgets/Text.h"
#include "services/PlatformHelper.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"

namespace gametest {

// Where a lookup of a child starts: a form's view root, or any object.
struct ViewRoot {
    const engine::Transform* transform = nullptr;
    ViewRoot(const engine::Transform* at) : transform(at) {}
    ViewRoot(const UIBase& form) : transform(form.root.Get()) {}
    template <class T>
    ViewRoot(const std::shared_ptr<T>& form) : transform(form ? form->root.Get() : nullptr) {}
};

class FormScreensTest : public GameUITest {
  protected:
    using Names = std::vector<std::string>;

    // --- the forms manager
    static bool Registered(const std::string& name) {
        return UIManager::Registry().Get(name) != nullptr;
    }
    template <class T>
    static std::shared_ptr<T> Form(const std::string& name) {
        return std::dynamic_pointer_cast<T>(UIManager::Registry().Get(name));
    }
    static bool OnPopUpStack(const std::string& name) {
        for (auto& form : UIManager::PopUpStack())
            if (form->uiName == name) return true;
        return false;
    }
    // The names on the pop-up stack, bottom first.
    static Names PopUps() {
        Names names;
        for (auto& form : UIManager::PopUpStack()) names.push_back(form->uiName);
        return names;
    }
    // The form on top of the normal stack, or null; CurrentScreen: its name, or "".
    static std::shared_ptr<UIBase> TopScreen() {
        const auto& stack = UIManager::NormalStack();
        return stack.empty() ? nullptr : stack.back();
    }
    static std::string CurrentScreen() {
        auto top = TopScreen();
        return top ? top->uiName : "";
    }

    // --- the children of a view
    static engine::Transform* Child(ViewRoot at, const std::string& path) {
        return at.transform ? PlatformHelper::FindTheChild(at.transform, path) : nullptr;
    }
    // Active itself (its parents aside).
    static bool Active(ViewRoot at, const std::string& path) {
        engine::Transform* child = Child(at, path);
        return child && child->GetGameObject()->ActiveSelf();
    }
    // Shown on screen: the object and every ancestor active.
    static bool Visible(ViewRoot at, const std::string& path) {
        engine::Transform* child = Child(at, path);
        return child && child->GetGameObject()->ActiveInHierarchy();
    }
    static std::string TextOf(ViewRoot at, const std::string& path) {
        engine::Transform* child = Child(at, path);
        auto* label = child ? child->GetGameObject()->GetComponent<engine::Text>() : nullptr;
        return label ? label->text : "<no label " + path + ">";
    }

    // Presses and releases the pointer on the child's centre, as a finger does.
    void TapChild(ViewRoot at, const std::string& path) {
        engine::Transform* child = Child(at, path);
        ASSERT_NE(child, nullptr) << path;
        TapAt(child);
    }
};

}  // namespace gametest
