#pragma once

#include <string_view>

#include "core/Singleton.h"
#include "engine/GameObject.h"

// The child lookup every view shares, and small helpers built on it.
class PlatformHelper : public PersistentSingleton<PlatformHelper> {
    PL_COMPONENT(PlatformHelper)

  public:
    // At each node: the direct lookup of childName (a name, a relative path, or
    // "" for the node itself) first; otherwise each child's whole subtree in
    // sibling order. Inactive objects are found too.
    static engine::Transform* FindTheChild(const engine::Transform* parent,
                                           std::string_view childName);
    static engine::Transform* FindTheChild(const engine::GameObject* parent,
                                           std::string_view childName) {
        return parent ? FindTheChild(parent->GetTransform(), childName) : nullptr;
    }

    template <class T>
    static T* GetTheChildComponent(const engine::GameObject* parent, std::string_view childName) {
        engine::Transform* child = FindTheChild(parent, childName);
        return child ? child->GetGameObject()->GetComponent<T>() : nullptr;
    }

    // Replaces every T on the child with one new T.
    template <class T>
    static T* AddTheChildComponent(const engine::GameObject* parent, std::string_view childName) {
        engine::Transform* child = FindTheChild(parent, childName);
        if (!child) return nullptr;
        engine::GameObject* go = child->GetGameObject();
        for (T* old : go->GetComponents<T>()) engine::Destroy(old);
        return go->AddComponent<T>();
    }

    // Under the parent at its origin, unscaled and unrotated.
    static void AddChildToParent(engine::Transform* parentTrs, engine::Transform* childTrs);
};
