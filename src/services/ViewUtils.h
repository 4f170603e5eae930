#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Math.h"

// Small view operations every screen uses to wire its view. A child is named by
// a path under the parent found with the shared child lookup ("" = the parent);
// a path that finds nothing changes nothing.
class ViewUtils {
  public:
    // Leaves exactly one listener on the button's click: the action, guarded so
    // that an exception it throws is logged and the click ends normally.
    static void AddButtonClick(const engine::Transform* parent, std::string_view path,
                               std::function<void()> action);
    static void SetText(const engine::Transform* parent, std::string_view path,
                        const std::string& text);
    static void SetTextColor(const engine::Transform* parent, std::string_view path,
                             engine::Color color);
    // The sprite by name through the asset lookup.
    static void SetImage(const engine::Transform* parent, std::string_view path,
                         const std::string& spriteName);
    static void SetActive(const engine::Transform* parent, std::string_view path, bool active);

    // An instance of the view template the template index names; null when there
    // is none.
    static engine::GameObject* CreateFromTemplate(const std::string& templateName);
    // The same, placed under parent with the template's own local placement.
    static engine::GameObject* CreateFromTemplateAndSetParent(engine::Transform* parent,
                                                              const std::string& templateName);

    // 32 lower-case hexadecimal digits of a random 128-bit identifier.
    static std::string GenerateUUID();
};
