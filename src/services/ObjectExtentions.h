#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "services/PlatformHelper.h"

// Conversions between scene objects, components and transforms, child lookups,
// and a list used as a stack (its end is the top). "Nothing" is a null pointer,
// or a value-initialised item for lists.
class ObjectExtentions {
  public:
    static engine::Transform* FindAChild(const engine::Transform* transform,
                                         std::string_view name) {
        return PlatformHelper::FindTheChild(transform, name);
    }
    template <class T>
    static T* FindAChild(const engine::Transform* transform, std::string_view name) {
        return transform ? PlatformHelper::GetTheChildComponent<T>(transform->GetGameObject(), name)
                         : nullptr;
    }
    // The component of the named kind on the child found as above.
    static engine::Component* FindAChildByType(const engine::Transform* transform,
                                               std::string_view name,
                                               std::string_view componentType);

    template <class T>
    static void Push(std::vector<T>& list, T item) {
        list.push_back(std::move(item));
    }
    template <class T>
    static T Peek(const std::vector<T>& list) {
        return list.empty() ? T{} : list.back();
    }
    template <class T>
    static T Pop(std::vector<T>& list) {
        if (list.empty()) return T{};
        T top = std::move(list.back());
        list.pop_back();
        return top;
    }
    template <class T>
    static T At(const std::vector<T>& list, int index) {
        if (index < 0 || index >= static_cast<int>(list.size())) return T{};
        return list[static_cast<size_t>(index)];
    }

    // An object -> its transform; a transform -> itself; a component -> its
    // object's transform.
    static engine::Transform* GetTransform(engine::Object* obj);
    // An object -> itself; a component -> its object.
    static engine::GameObject* GetSceneObject(engine::Object* obj);
    static engine::GameObject* GetChildSceneObject(engine::Object* obj, int index);

    template <class T>
    static T* GetComponent(engine::Object* obj) {
        if (T* self = dynamic_cast<T*>(obj)) return self;
        engine::GameObject* go = GetSceneObject(obj);
        return go ? go->GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* AddComponent(engine::Object* obj) {
        if (T* self = dynamic_cast<T*>(obj)) return self;
        engine::GameObject* go = GetSceneObject(obj);
        return go ? go->AddComponent<T>() : nullptr;
    }

    // "" -> p's transform; otherwise the direct lookup under it (no deep search).
    static engine::Transform* FindChild(engine::Object* p, std::string_view name);
    static engine::Component* GetChildByName(engine::Object* p, std::string_view name,
                                             std::string_view componentType);
    // Every component of the named kind in the child's subtree; an unknown kind
    // is logged and gives nothing.
    static std::vector<engine::Component*> GetChildrenByName(engine::Object* p,
                                                             std::string_view name,
                                                             std::string_view componentType,
                                                             std::string_view componentAssembly,
                                                             bool includeInactive);
    static engine::GameObject* GetSceneObjectByName(engine::Object* p, std::string_view name);

    // Layer names by number.
    static inline std::vector<std::string> layerNames = {
        "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    static void SetLayerWithChildren(engine::GameObject* go, int layer);
    static void SetLayerWithChildren(engine::GameObject* go, std::string_view layer);

    // An axis-aligned box.
    struct Bounds {
        engine::Vector3 center;
        engine::Vector3 size;
    };
    // What an orthographic camera sees: centred on the camera, as wide as the
    // screen's aspect allows and twice the orthographic size high, flat in
    // depth. An empty box for no camera.
    static Bounds OrthographicBounds(const engine::Camera* camera);
};
