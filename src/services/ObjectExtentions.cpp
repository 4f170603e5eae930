/*
 * Turns a scene object, component or transform into the transform a lookup starts from, then
 * searches below it. The name-based getters resolve through GetTransform and FindChild and give
 * nothing when either step does. FindAChildByType differs in searching the whole subtree through
 * PlatformHelper. The rest sets layers on a subtree and computes a camera's view box.
 */
#include "services/ObjectExtentions.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Screen.h"

engine::Component* ObjectExtentions::FindAChildByType(const engine::Transform* transform,
                                                      std::string_view name,
                                                      std::string_view componentType) {
    engine::Transform* child = FindAChild(transform, name);
    return child ? child->GetGameObject()->GetComponentByName(componentType) : nullptr;
}

// A null obj needs no check of its own: both casts give null, and so does the method.
engine::Transform* ObjectExtentions::GetTransform(engine::Object* obj) {
    if (auto* go = dynamic_cast<engine::GameObject*>(obj)) return go->GetTransform();
    if (auto* component = dynamic_cast<engine::Component*>(obj)) return component->GetTransform();
    return nullptr;
}

engine::GameObject* ObjectExtentions::GetSceneObject(engine::Object* obj) {
    if (auto* go = dynamic_cast<engine::GameObject*>(obj)) return go;
    if (auto* component = dynamic_cast<engine::Component*>(obj)) return component->GetGameObject();
    return nullptr;
}

engine::GameObject* ObjectExtentions::GetChildSceneObject(engine::Object* obj, int index) {
    engine::Transform* transform = GetTransform(obj);
    // The range check comes before GetChild, so a bad index gives null; with 3 children, 0 to 2
    // are accepted.
    if (!transform || index < 0 || index >= transform->ChildCount()) return nullptr;
    return transform->GetChild(index)->GetGameObject();
}

engine::Transform* ObjectExtentions::FindChild(engine::Object* p, std::string_view name) {
    engine::Transform* transform = GetTransform(p);
    if (!transform) return nullptr;
    return name.empty() ? transform : transform->Find(name);
}

engine::Component* ObjectExtentions::GetChildByName(engine::Object* p, std::string_view name,
                                                    std::string_view componentType) {
    engine::Transform* child = FindChild(p, name);
    return child ? child->GetGameObject()->GetComponentByName(componentType) : nullptr;
}

std::vector<engine::Component*> ObjectExtentions::GetChildrenByName(
    engine::Object* p, std::string_view name, std::string_view componentType,
    std::string_view componentAssembly, bool includeInactive) {
    // Checked before the child lookup, so an unknown kind is logged even when the child is missing
    // too. The assembly name serves the log text alone.
    if (!engine::ComponentRegistry::Knows(componentType)) {
        engine::Log::Error("Invalid component, name: " + std::string(componentType) +
                           ", assembly: " + std::string(componentAssembly));
        return {};
    }
    engine::Transform* child = FindChild(p, name);
    if (!child) return {};
    return child->GetGameObject()->GetComponentsInChildrenByName(componentType, includeInactive);
}

engine::GameObject* ObjectExtentions::GetSceneObjectByName(engine::Object* p,
                                                           std::string_view name) {
    // Tells a missing parent, which is logged, from a missing child, which gives null silently.
    if (!GetTransform(p)) {
        engine::Log::Error("GetSceneObjectByName: no object to look under for " +
                           std::string(name));
        return nullptr;
    }
    engine::Transform* child = FindChild(p, name);
    return child ? child->GetGameObject() : nullptr;
}

void ObjectExtentions::SetLayerWithChildren(engine::GameObject* go, int layer) {
    if (!go) return;
    go->layer = layer;
    engine::Transform* transform = go->GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i)
        SetLayerWithChildren(transform->GetChild(i)->GetGameObject(), layer);
}

void ObjectExtentions::SetLayerWithChildren(engine::GameObject* go, std::string_view layer) {
    // layerNames has an empty entry at index 3, which an empty name would match, so an empty name
    // is treated as unknown. The position in the list is the layer number: "Water" gives 4.
    auto it =
        layer.empty() ? layerNames.end() : std::find(layerNames.begin(), layerNames.end(), layer);
    if (it == layerNames.end()) {
        engine::Log::Warning("unknown layer:" + std::string(layer));
        return;
    }
    SetLayerWithChildren(go, static_cast<int>(it - layerNames.begin()));
}

ObjectExtentions::Bounds ObjectExtentions::OrthographicBounds(const engine::Camera* camera) {
    if (!camera) return {};
    float height = 2 * camera->orthographicSize;
    // Cast before dividing, as 1080 / 1920 in integers would be 0. Orthographic size 5 on that
    // screen gives a box 5.625 wide and 10 high; a zero screen height gives width 0.
    float aspect = engine::Screen::Height() > 0 ? static_cast<float>(engine::Screen::Width()) /
                                                      static_cast<float>(engine::Screen::Height())
                                                : 0.0f;
    return {camera->GetTransform()->GetPosition(), {aspect * height, height, 0}};
}
