/*
 * Keeps one optional callback for each lifecycle event of its object: the Register methods fill
 * the slots, and the engine's overrides run them through Call. Registering again replaces the
 * earlier callback, and unregistering empties the slot. An event that has already passed is not
 * replayed, so a callback must be in place before its event is due.
 */
#pragma once

#include <functional>
#include <memory>

#include "engine/GameObject.h"

class UIBase;

// Forwards the lifecycle notifications of its object to callbacks; the forms
// manager puts one on every form's view to learn when the view is destroyed.
class BehaviourDelegate : public engine::Component {
    PL_COMPONENT(BehaviourDelegate)
  public:
    using Callback = std::function<void()>;

    // Shared ownership: the form it points to stays alive at least as long as this pointer holds
    // it.
    std::shared_ptr<UIBase> uIBase;

    void RegisterAwake(Callback c) { _OnAwake = std::move(c); }
    void RegisterStart(Callback c) { _OnStart = std::move(c); }
    void RegisterOnUpdate(Callback c) { _OnUpdate = std::move(c); }
    void RegisterOnEnable(Callback c) { _OnEnable = std::move(c); }
    void RegisterOnDisable(Callback c) { _OnDisable = std::move(c); }
    void RegisterOnDestory(Callback c) { _OnDestroy = std::move(c); }
    void UnregisterAwake() { _OnAwake = nullptr; }
    void UnregisterStartDelegate() { _OnStart = nullptr; }
    void UnregisterUpdate() { _OnUpdate = nullptr; }
    void UnregisterEnableDelegate() { _OnEnable = nullptr; }
    void UnregisterDisableDelegate() { _OnDisable = nullptr; }
    void UnregisterDestroyDelegate() { _OnDestroy = nullptr; }

  protected:
    void Awake() override { Call(_OnAwake); }
    void Start() override { Call(_OnStart); }
    void Update() override { Call(_OnUpdate); }
    void OnEnable() override { Call(_OnEnable); }
    void OnDisable() override { Call(_OnDisable); }
    void OnDestroy() override { Call(_OnDestroy); }

  private:
    static void Call(const Callback& c) {
        // Events without a callback are skipped here, since calling an empty std::function throws.
        if (c) c();
    }
    Callback _OnAwake, _OnStart, _OnUpdate, _OnEnable, _OnDisable, _OnDestroy;
};
