#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"

namespace engine {

class GameObject;
class Transform;

// Handed to components while a view template is being built: references to
// other objects of the same tree are resolved once the whole tree exists.
class TemplateContext {
  public:
    explicit TemplateContext(GameObject* root = nullptr) : root(root) {}
    GameObject* Root() const { return root; }
    void SetRoot(GameObject* r) { root = r; }
    // A path of names from the template's root ("" = the root itself).
    Transform* Resolve(const std::string& path) const;
    void Defer(std::function<void()> work) { deferred.push_back(std::move(work)); }
    void RunDeferred();

  private:
    GameObject* root = nullptr;
    std::vector<std::function<void()>> deferred;
};

// Builds the tree that a view template describes; see docs/view-templates.md.
// The tree is woken (lifecycle) only after it is complete and placed under parent.
GameObject* BuildFromTemplate(const Json& description, Transform* parent = nullptr);

// Readers for template fields; a missing or mistyped member leaves the value as is.
bool ReadFloat(const Json& j, const char* key, float& out);
bool ReadInt(const Json& j, const char* key, int& out);
bool ReadBool(const Json& j, const char* key, bool& out);
bool ReadString(const Json& j, const char* key, std::string& out);
bool ReadVector2(const Json& j, const char* key, Vector2& out);
bool ReadVector3(const Json& j, const char* key, Vector3& out);
// A colour as [r, g, b, a] floats in 0..1 or as "#RRGGBB" / "#RRGGBBAA".
bool ReadColor(const Json& j, const char* key, Color& out);
bool ParseColor(const Json& value, Color& out);

}  // namespace engine
