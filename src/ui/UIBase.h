/*
 * Every screen derives from one base object that holds its view's root, a type record that the
 * manager reads to choose closing rules, and lists of other forms tied to it. The manager drives
 * it from outside: Update runs while the form is on top of its stack and showing, Redisplay when
 * it is uncovered, Destroy when it goes away. Named lookups start at root unless a parent is
 * given, and the typed ones add a component search on the node found.
 */
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/MessageCenter.h"
#include "engine/GameObject.h"
#include "ui/UIType.h"

namespace engine {
// Forward declarations suffice because these types appear here only as pointers and shared_ptr
// parameters; code that uses the returned widgets includes their headers.
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

// Declares a form class: its class name for the manager's lookups by type.
#define PL_FORM(Type)                               \
  public:                                           \
    static constexpr const char* FORM_NAME = #Type; \
    std::string GetTypeName() const override {      \
        return #Type;                               \
    }                                               \
                                                    \
  private:

// A screen, pop-up or message of the game: a logic object that owns one view
// object built from a view template. Forms are shared objects: the manager's
// registry and stacks, other forms' bound and linked lists and the lifecycle
// relay on the view hold them; destroying the view never frees the form.
class UIBase : public std::enable_shared_from_this<UIBase> {
  public:
    UIBase();
    virtual ~UIBase() = default;
    // Stacks and lists recognise a form by its address, so a copy would be a different form with
    // the same name and view.
    UIBase(const UIBase&) = delete;
    UIBase& operator=(const UIBase&) = delete;

    engine::Ref<engine::Transform> root;
    bool shouldHide = false;
    // Closing code removes the registry entry by this name, so it must stay equal to the
    // registered key while the form is open.
    std::string uiName;
    // The show mode in here is read again at closing time, so changing it on an open form changes
    // which closing rule runs.
    UIType _currentUIType;
    // These are owning references: two forms bound to each other stay alive until one list is
    // cleared, which CloseBindedUiForms does after destroying the entries.
    std::vector<std::shared_ptr<UIBase>> BindedPopUpUIForm;
    std::vector<std::shared_ptr<UIBase>> LinkedPopUpUIForm;
    // A callback that captures a shared_ptr to its own form keeps that form alive until the
    // callback is replaced or cleared.
    std::function<void()> _redisplayAction;
    std::function<void()> _destroyAction;
    std::function<void()> _onDestroyAction;
    bool IsMannullyRefresh = false;
    std::vector<std::string> timerList;

    UIType& CurrentUIType() { return _currentUIType; }
    const UIType& CurrentUIType() const { return _currentUIType; }
    // A number that identifies this form object (used in "&&" names).
    int HashCode() const { return _hashCode; }

    virtual void Show();
    virtual void Update() {}
    virtual void Hide();
    virtual void Redisplay();
    virtual void OnDestroyRoot();
    // The manager calls this after removing the registry entry on some paths and before it on
    // others, so an override cannot rely on the form still being registered.
    virtual void Destroy();
    virtual void FadOutClose(std::function<void()> closeAction);
    virtual void Close();
    virtual std::string GetTypeName() const { return "UIBase"; }

    bool CreateAndAttachRoot(const std::string& rootName);
    void AddToUIStack(const std::string& rootName);
    void RefreshCurrentView() { Redisplay(); }
    void BackAView();
    void BindUIForm(std::shared_ptr<UIBase> form);
    void UnbindUIForm(const std::shared_ptr<UIBase>& form);
    void LinkUIForm(std::shared_ptr<UIBase> form);
    void CloseAndClearLinkedUI();
    // Each setter replaces the earlier callback, and an empty function clears it.
    void SetRedisplayAction(std::function<void()> a) { _redisplayAction = std::move(a); }
    void SetDestroyAction(std::function<void()> a) { _destroyAction = std::move(a); }
    void SetOnDestroyAction(std::function<void()> a) { _onDestroyAction = std::move(a); }

    void SendMsg(int msgType, int msgName, std::any msgContent);
    void SendMsg(int msgType, int msgName);
    void ReceiveMsg(int messageType, DelMessageDelivery handler);
    void RemoveMsgListener(int msgType, const DelMessageDelivery& handler);

    bool IsShowing() const;
    void SetRootActive(bool value);

    engine::Transform* FindAChild(const engine::Transform* parent, std::string_view name) const;
    engine::Transform* FindAChild(std::string_view name) const;
    // Returns null both when the node is missing and when it lacks the component, but only the
    // second case is warned about here. T must provide a static KIND for that warning.
    template <class T>
    T* FindAChild(const engine::Transform* parent, std::string_view name) const {
        engine::Transform* child = FindAChild(parent, name);
        if (!child) return nullptr;
        T* component = child->GetGameObject()->GetComponent<T>();
        if (!component) WarnMissingComponent(name, T::KIND);
        return component;
    }
    template <class T>
    T* FindAChild(std::string_view name) const {
        return FindAChild<T>(root.Get(), name);
    }
    engine::Component* FindAChildByType(std::string_view name,
                                        std::string_view componentType) const;

    engine::Button* AddBtnListener(const engine::Transform* parent, std::string_view name,
                                   std::function<void()> call, bool clearFirst = true);
    engine::Button* AddBtnListener(std::string_view name, std::function<void()> call,
                                   bool clearFirst = true);
    engine::Image* SetImage(const engine::Transform* parent, std::string_view name,
                            std::shared_ptr<engine::Sprite> sprite);
    engine::Image* SetImage(std::string_view name, std::shared_ptr<engine::Sprite> sprite);
    engine::Text* SetText(const engine::Transform* parent, std::string_view name,
                          const std::string& content);
    engine::Text* SetText(std::string_view name, const std::string& content);
    engine::GameObject* SetActive(const engine::Transform* parent, std::string_view name,
                                  bool active);
    engine::GameObject* SetActive(std::string_view name, bool active);

  private:
    static void WarnMissingComponent(std::string_view name, std::string_view kind);
    int _hashCode = 0;
};
