/*
 * Gives screens one-line operations on a child found by path, and builds views from named
 * templates. The setters share one pattern: look the child or its component up, and do nothing
 * when the lookup fails, so callers need no checks of their own. Both template functions go
 * through FindTemplate, which turns a name into a path and the path into a loaded template, and
 * they pass its null on to the caller.
 */
#include "services/ViewUtils.h"

#include <exception>

#include "core/IndexManager.h"
#include "core/iResourceManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "services/ObjectExtentions.h"

namespace {

// The two failures differ: a name without a path gives null silently, while a path that loads
// nothing is also logged, with both the name and the path.
std::shared_ptr<engine::ViewTemplate> FindTemplate(const std::string& templateName) {
    std::string path = IndexManager::Instance()->getTemplatePath(templateName);
    if (path.empty()) return nullptr;
    auto view = iResourceManager::Load<engine::ViewTemplate>(path);
    if (!view) engine::Log::Warning("can not find template:" + templateName + " " + path);
    return view;
}

}  // namespace

void ViewUtils::AddButtonClick(const engine::Transform* parent, std::string_view path,
                               std::function<void()> action) {
    auto* button = ObjectExtentions::FindAChild<engine::Button>(parent, path);
    if (!button) return;
    // Earlier listeners go first, so wiring the same button again when a screen is reopened does
    // not run the action twice per click.
    button->onClick.RemoveAllListeners();
    // The listener owns the action, so the caller's copy need not outlive this call. An empty
    // action still replaces the old listeners and leaves a button that does nothing.
    button->onClick.AddListener([action = std::move(action)] {
        if (!action) return;
        try {
            action();
        } catch (const std::exception& e) {
            // Caught here so that an exception does not travel on into the click dispatch; the
            // second handler takes thrown values that are not std::exception and carry no message.
            engine::Log::Error(std::string("Button action failed: ") + e.what());
        } catch (...) {
            engine::Log::Error("Button action failed");
        }
    });
}

void ViewUtils::SetText(const engine::Transform* parent, std::string_view path,
                        const std::string& text) {
    if (auto* label = ObjectExtentions::FindAChild<engine::Text>(parent, path)) label->text = text;
}

void ViewUtils::SetTextColor(const engine::Transform* parent, std::string_view path,
                             engine::Color color) {
    if (auto* label = ObjectExtentions::FindAChild<engine::Text>(parent, path))
        label->color = color;
}

void ViewUtils::SetImage(const engine::Transform* parent, std::string_view path,
                         const std::string& spriteName) {
    // The sprite is looked up only once the image is found, so a wrong path costs no load.
    if (auto* image = ObjectExtentions::FindAChild<engine::Image>(parent, path))
        image->sprite = iResourceManager::LoadSprite(spriteName);
}

void ViewUtils::SetActive(const engine::Transform* parent, std::string_view path, bool active) {
    // Looks for the child's transform rather than a component, so it works on a child of any kind.
    if (engine::Transform* child = ObjectExtentions::FindAChild(parent, path))
        child->GetGameObject()->SetActive(active);
}

engine::GameObject* ViewUtils::CreateFromTemplate(const std::string& templateName) {
    auto view = FindTemplate(templateName);
    // Instantiated without a parent; the caller places the object and must expect null.
    return view ? view->Instantiate() : nullptr;
}

engine::GameObject* ViewUtils::CreateFromTemplateAndSetParent(engine::Transform* parent,
                                                              const std::string& templateName) {
    auto view = FindTemplate(templateName);
    // Built straight under the parent, so it wakes up in place; the template's
    // local position, rotation and scale are kept.
    return view ? view->Instantiate(parent) : nullptr;
}

std::string ViewUtils::GenerateUUID() {
    return engine::Random::NewId();
}
