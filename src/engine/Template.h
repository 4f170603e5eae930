#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/TemplateFields.h"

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

}  // namespace engine
