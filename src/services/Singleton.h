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
        if (T* t = _instance.Get()) return t;
        if (T* found = engine::FindObjectOfType<T>()) {
            _instance = engine::Ref<T>(found);
            return found;
        }
        engine::GameObject* go = engine::GameObject::Create("");
        go->hidden = true;
        engine::DontDestroyOnLoad(go);
        T* created = go->AddComponent<T>();
        _instance = engine::Ref<T>(created);
        return created;
    }
    // The registered instance without creating one.
    static T* Peek() { return _instance.Get(); }

protected:
    void Awake() override {
        engine::DontDestroyOnLoad(GetGameObject());
        AllSceneSingletonSet::Add(GetGameObject());
        T* registered = _instance.Get();
        // An object that Instance() found before its own creation hook ran keeps itself.
        if (registered && registered != static_cast<T*>(this)) {
            engine::Destroy(GetGameObject());
            return;
        }
        _instance = engine::Ref<T>(static_cast<T*>(this));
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
        if (T* t = _instance.Get()) return t;
        if (T* found = engine::FindObjectOfType<T>()) {
            _instance = engine::Ref<T>(found);
            return found;
        }
        engine::GameObject* go = engine::GameObject::Create(T::KIND);
        T* created = go->AddComponent<T>();
        _instance = engine::Ref<T>(created);
        return created;
    }
    static T* Peek() { return _instance.Get(); }

protected:
    void Awake() override {
        T* registered = _instance.Get();
        if (registered && registered != static_cast<T*>(this)) {
            engine::Destroy(GetGameObject());
            return;
        }
        _instance = engine::Ref<T>(static_cast<T*>(this));
    }
    void OnDestroy() override { _instance.Reset(); }

private:
    static inline engine::Ref<T> _instance;
};
