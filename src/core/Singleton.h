#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/GameObject.h"

// Every object that registered as surviving scene changes, in registration order.
class AllSceneSingletonSet {
  public:
    static inline std::vector<engine::Ref<engine::GameObject>> _ddolObjects;

    static void Add(engine::GameObject* object) { _ddolObjects.emplace_back(object); }
    // Destroys every recorded object, last recorded first, and empties the list.
    static void DestroyAll() {
        for (auto it = _ddolObjects.rbegin(); it != _ddolObjects.rend(); ++it)
            if (auto* go = it->Get()) engine::Destroy(go);
        _ddolObjects.clear();
    }
};

namespace singleton_detail {
// The registered instance, else a live one found in the loaded scenes, else a
// new one added to the object that make() creates.
template <class T, class Make>
T* FindOrCreate(engine::Ref<T>& instance, Make make) {
    if (T* t = instance.Get()) return t;
    T* found = engine::FindFirstOfKind<T>();
    if (!found) found = make()->template AddComponent<T>();
    instance = engine::Ref<T>(found);
    return found;
}

// The creation hook of a scene singleton: a genuine second instance removes its
// own object; an object that Instance() found before its own hook ran keeps itself.
template <class T>
void RegisterOrLeave(engine::Ref<T>& instance, T* self) {
    T* registered = instance.Get();
    if (registered && registered != self) {
        engine::Destroy(self->GetGameObject());
        return;
    }
    instance = engine::Ref<T>(self);
}
}  // namespace singleton_detail

// A plain object that exists once per run, made on first use.
template <class T>
class Singleton {
  public:
    static T* Instance() {
        T* current = _instance.load(std::memory_order_acquire);
        if (!current) {
            std::lock_guard<std::mutex> guard(_lock);
            current = _instance.load(std::memory_order_relaxed);
            if (!current) {
                Owner().reset(new T());
                current = Owner().get();
                _instance.store(current, std::memory_order_release);
            }
        }
        return current;
    }
    // Forgets the instance; the next Instance() makes a new one.
    static void Destory() {
        std::lock_guard<std::mutex> guard(_lock);
        _instance.store(nullptr, std::memory_order_release);
        Owner().reset();
    }

  protected:
    Singleton() = default;

  private:
    static std::unique_ptr<T>& Owner() {
        static std::unique_ptr<T> owner;
        return owner;
    }
    static inline std::atomic<T*> _instance{nullptr};
    static inline std::mutex _lock;
};

// A scene component that exists once per run and survives scene changes.
// Classes deriving from it that override Awake or OnDestroy call the base first.
template <class T>
class PersistentSingleton : public engine::Component {
  public:
    static T* Instance() {
        return singleton_detail::FindOrCreate<T>(_instance, [] {
            engine::GameObject* go = engine::GameObject::Create("");
            go->hidden = true;
            engine::KeepAcrossScenes(go);
            return go;
        });
    }
    // The registered instance without creating one.
    static T* Peek() { return _instance.Get(); }

  protected:
    void Awake() override {
        engine::KeepAcrossScenes(GetGameObject());
        AllSceneSingletonSet::Add(GetGameObject());
        singleton_detail::RegisterOrLeave(_instance, static_cast<T*>(this));
    }
    void OnDestroy() override { _instance.Reset(); }

  private:
    static inline engine::Ref<T> _instance;
};

// A scene component that exists once per scene.
template <class T>
class SceneSingleton : public engine::Component {
  public:
    static T* Instance() {
        return singleton_detail::FindOrCreate<T>(
            _instance, [] { return engine::GameObject::Create(T::KIND); });
    }
    static T* Peek() { return _instance.Get(); }

  protected:
    void Awake() override { singleton_detail::RegisterOrLeave(_instance, static_cast<T*>(this)); }
    void OnDestroy() override { _instance.Reset(); }

  private:
    static inline engine::Ref<T> _instance;
};
