#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Tasks.h"

// Fits screen areas designed for a portrait reference 1080 units wide to the
// safe area of the actual screen: the width stays at the reference width, the
// height follows the safe height between two aspect ratios, a safe area wider
// than the widest ratio scales the areas down, the areas sit centred in the
// safe area (insets on any of the four sides), and the bars of the mask areas
// cover what lies outside. Sits on a canvas whose scaler matches the width (no
// letterboxing); refits when the screen size changes.
//
// Template fields: "areas" and "maskAreas" (lists of paths from the template's
// root), "matchWidth", "minRatio", "maxRatio", "maxShowWidthRatio".
class SafeAreaView : public engine::Component {
    PL_COMPONENT(SafeAreaView)
  public:
    // The areas to fit.
    std::vector<engine::Ref<engine::AnchoredRect>> areas;
    // Each has the direct children "Left", "Right", "Top" and "Bottom", its bars.
    std::vector<engine::Ref<engine::AnchoredRect>> maskAreas;
    float matchWidth = 1080;
    // Smallest width / height: the tallest area is matchWidth / minRatio (2160).
    float minRatio = 0.5f;
    // Largest width / height: the shortest area is matchWidth / maxRatio (1920).
    float maxRatio = 0.5625f;
    // Turns the fitted height into the visible width the side bars leave.
    float maxShowWidthRatio = 2.2f;
    // The scale last applied to the areas.
    float scale = 1;
    int lastWidth = 0;
    int lastHeight = 0;

    // The rectangle the areas are fitted to, in pixels: the screen's safe area.
    engine::Rect GetSafeArea() const;
    // Fits the areas and starts sizing the mask bars; nothing without areas.
    void ResetSafeArea();
    // Sizes the mask bars at the end of the current frame.
    engine::Routine ResetMaskArea(engine::Vector2 areaPos, engine::Vector2 areaSize,
                                  engine::Vector3 areaScale);

    // The transform's width, never below 0; its height stays.
    static void SetWidth(engine::AnchoredRect* transform, float width);
    // The transform's height as given; its width stays.
    static void SetHeight(engine::AnchoredRect* transform, float height);

    void Configure(const engine::Json& fields, engine::TemplateContext& context) override;

  protected:
    void Awake() override;
    void Update() override;
};
