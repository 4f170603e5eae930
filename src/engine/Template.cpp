#include "engine/Template.h"

#include <algorithm>
#include <climits>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

Transform* TemplateContext::Resolve(const std::string& path) const {
    if (!root) return nullptr;
    Transform* t = root->GetTransform()->Find(path);
    if (!t) Log::Warning("Template reference not found: " + path);
    return t;
}

void TemplateContext::RunDeferred() {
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
        TemplateContext inner;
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
    if (!context.Root()) context.SetRoot(go);
    ReadString(node, "name", go->name);
    ReadString(node, "tag", go->tag);
    ReadInt(node, "layer", go->layer);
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

GameObject* BuildFromTemplate(const Json& description, Transform* parent) {
    World::BuildScope scope;
    TemplateContext context;
    GameObject* root = BuildNode(description, parent, context, 0);
    context.RunDeferred();
    return root;
}

bool ReadFloat(const Json& j, const char* key, float& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return false;
    out = j[key].get<float>();
    return true;
}

bool ReadInt(const Json& j, const char* key, int& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return false;
    // A number past int is as mistyped as a string: it leaves the value as is.
    const double value = j[key].get<double>();
    if (!(value >= INT_MIN && value <= INT_MAX)) return false;
    out = static_cast<int>(value);
    return true;
}

bool ReadBool(const Json& j, const char* key, bool& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_boolean()) return false;
    out = j[key].get<bool>();
    return true;
}

bool ReadString(const Json& j, const char* key, std::string& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return false;
    out = j[key].get<std::string>();
    return true;
}

bool ReadVector2(const Json& j, const char* key, Vector2& out) {
    if (!j.is_object() || !j.contains(key)) return false;
    const Json& v = j[key];
    if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

bool ReadVector3(const Json& j, const char* key, Vector3& out) {
    if (!j.is_object() || !j.contains(key)) return false;
    const Json& v = j[key];
    if (!v.is_array() || v.size() < 2) return false;
    for (auto& e : v)
        if (!e.is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : out.z};
    return true;
}

bool ParseColor(const Json& value, Color& out) {
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        for (auto& e : value)
            if (!e.is_number()) return false;
        out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
               value.size() == 4 ? value[3].get<float>() : 1.0f};
        return true;
    }
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        auto hex = [&](size_t i) {
            return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
        };
        try {
            out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        } catch (...) {
            return false;
        }
        return true;
    }
    return false;
}

bool ReadColor(const Json& j, const char* key, Color& out) {
    if (!j.is_object() || !j.contains(key)) return false;
    return ParseColor(j[key], out);
}

}  // namespace engine
