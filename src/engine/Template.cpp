/*
 * Turns a JSON description into a tree of game objects, each parent before its children.
 * BuildFromTemplate opens a build scope and a context, and BuildNode creates an object, applies
 * the node's fields and components to it, then recurses into the children with the same context. A
 * node that names another template first gets that template's tree, built with a context of its
 * own, and then lays its own fields over it. Work that components put off through the context runs
 * after the tree it belongs to is built.
 */
#include "engine/Template.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

// Gives null both without a root and for a path that leads nowhere, but warns only in the second
// case.
Transform* TemplateContext::Resolve(const std::string& path) const {
    if (!root) return nullptr;
    Transform* t = root->GetTransform()->Find(path);
    if (!t) Log::Warning("Template reference not found: " + path);
    return t;
}

void TemplateContext::RunDeferred() {
    // The list is moved out first because a callback may call Defer, and growing the vector being
    // walked would invalidate the loop.
    auto work = std::move(deferred);
    deferred.clear();
    for (auto& w : work) w();
}

namespace {

// Deeper than any view of the game; a tree past it is cut off there.
constexpr int MAX_NODE_DEPTH = 100;

// The nested templates being built right now, outermost first. A template
// that names one of them (itself, or one that leads back to it) would be
// built for ever.
std::vector<std::string>& NestedTemplates() {
    static std::vector<std::string> paths;
    return paths;
}

// Gives null for a node that is no object, lies too deep, nests itself or names a template that
// does not load. The loop over children ignores that result, so the siblings are still built.
GameObject* BuildNode(const Json& node, Transform* parent, TemplateContext& context, int depth) {
    if (!node.is_object()) {
        Log::Error("View template node is not an object");
        return nullptr;
    }
    if (depth > MAX_NODE_DEPTH) {
        Log::Error("View template nested deeper than " + std::to_string(MAX_NODE_DEPTH) +
                   " levels; the rest is left out");
        return nullptr;
    }
    GameObject* go = nullptr;
    if (node.contains("template") && node["template"].is_string()) {
        // A nested template: its tree, then this node's overrides.
        const std::string path = node["template"].get<std::string>();
        std::vector<std::string>& building = NestedTemplates();
        if (std::find(building.begin(), building.end(), path) != building.end()) {
            Log::Error("View template nests itself: " + path);
            return nullptr;
        }
        auto nested = Assets::Load<ViewTemplate>(path);
        if (!nested) {
            Log::Error("Nested view template not found: " + path);
            return nullptr;
        }
        // With its own context, paths inside the nested template start at the nested root. Its
        // deferred work runs before the overrides below are applied.
        TemplateContext inner;
        // The path is listed only while its tree is being built, so one template may appear twice
        // side by side. With A and then B listed, a node inside B that names A is refused.
        building.push_back(path);
        go = BuildNode(nested->root, parent, inner, depth + 1);
        building.pop_back();
        if (!go) return nullptr;
        inner.RunDeferred();
    } else {
        bool rect = node.contains("rect");
        go = GameObject::Create("GameObject", rect);
        if (parent) go->GetTransform()->SetParent(parent, false);
    }
    // Children are built further down, so the first object to arrive here is the outermost one of
    // its context.
    if (!context.Root()) context.SetRoot(go);
    ReadString(node, "name", go->name);
    ReadString(node, "tag", go->tag);
    ReadInt(node, "layer", go->layer);
    // Starting from the current state keeps what a nested template set when this node has no
    // "active".
    bool active = go->ActiveSelf();
    ReadBool(node, "active", active);
    go->SetActive(active);
    if (node.contains("rect")) {
        if (go->GetAnchoredRect())
            go->GetAnchoredRect()->Configure(node["rect"], context);
        else
            Log::Warning("Template node has no rectangle transform: " + go->name);
    }
    if (node.contains("transform") && node["transform"].is_object()) {
        const Json& t = node["transform"];
        Transform* tr = go->GetTransform();
        // The current value is loaded first since ReadVector3 may keep its z: "pos" [5, 6] on an
        // object at z 3 gives (5, 6, 3).
        Vector3 v = tr->GetLocalPosition();
        if (ReadVector3(t, "pos", v)) tr->SetLocalPosition(v);
        v = tr->GetLocalScale();
        if (ReadVector3(t, "scale", v)) tr->SetLocalScale(v);
        v = tr->GetLocalEulerAngles();
        if (ReadVector3(t, "rotation", v)) tr->SetLocalEulerAngles(v);
    }
    if (node.contains("components") && node["components"].is_array()) {
        for (const Json& c : node["components"]) {
            std::string kind;
            if (!ReadString(c, "type", kind)) {
                Log::Error("View template component without type on: " + go->name);
                continue;
            }
            // A component that is already there, for instance from the nested template, is
            // configured again instead of being added twice.
            Component* existing = go->GetComponentByName(kind);
            Component* component = existing ? existing : go->AddComponentByName(kind);
            if (component) component->Configure(c, context);
        }
    }
    if (node.contains("children") && node["children"].is_array())
        for (const Json& child : node["children"])
            BuildNode(child, go->GetTransform(), context, depth + 1);
    return go;
}

}  // namespace

GameObject* ViewTemplate::Instantiate(Transform* parent) const {
    return BuildFromTemplate(root, parent);
}

GameObject* BuildFromTemplate(const Json& description, Transform* parent) {
    World::BuildScope scope;
    TemplateContext context;
    GameObject* root = BuildNode(description, parent, context, 0);
    // Runs while the build scope is still open; the scope ends only when this function returns.
    context.RunDeferred();
    return root;
}

}  // namespace engine
