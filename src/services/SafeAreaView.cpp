/*
 * Computes one size, scale and offset from the screen and its safe area, applies them to the
 * listed areas, then sizes the mask bars around them. Configure queues the path lookups that fill
 * both lists. Awake, or a size change seen in Update, leads to ResetSafeArea, which sets the areas
 * at once and starts ResetMaskArea to do the bars at the end of the frame. Sizes and offsets are
 * in reference units, where matchWidth spans the full screen width.
 */
#include "services/SafeAreaView.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Template.h"

namespace {

// A list of paths from the template's root, resolved once the whole tree exists.
void ReadTransforms(const engine::Json& fields, const char* key,
                    std::vector<engine::Ref<engine::AnchoredRect>>& out,
                    engine::TemplateContext& context) {
    if (!fields.contains(key) || !fields[key].is_array()) return;
    std::vector<std::string> paths;
    for (const engine::Json& path : fields[key])
        if (path.is_string()) paths.push_back(path.get<std::string>());
    // The callback runs after this function has returned: paths is copied into it, while out and
    // context are held by reference and must outlive it.
    context.Defer([&out, paths, &context] {
        out.clear();
        for (const std::string& path : paths) {
            engine::Transform* t = context.Resolve(path);
            if (!t) continue;
            engine::AnchoredRect* rect = t->GetGameObject()->GetAnchoredRect();
            if (!rect) {
                engine::Log::Warning("A fitted area needs a rectangle transform: " + path);
                continue;
            }
            out.emplace_back(rect);
        }
    });
}

engine::AnchoredRect* Bar(engine::AnchoredRect* mask, const char* name) {
    engine::Transform* bar = mask->Find(name);
    return bar ? bar->GetGameObject()->GetAnchoredRect() : nullptr;
}

}  // namespace

engine::Rect SafeAreaView::GetSafeArea() const {
    return engine::Screen::SafeArea();
}

void SafeAreaView::Awake() {
    // Recorded here so that the first Update does not refit an unchanged screen.
    lastWidth = engine::Screen::Width();
    lastHeight = engine::Screen::Height();
    ResetSafeArea();
}

void SafeAreaView::Update() {
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    if (width != lastWidth || height != lastHeight) {
        engine::Log::Info("Screen resolution changes to: " + std::to_string(width) + "x" +
                          std::to_string(height));
        ResetSafeArea();
    }
    lastWidth = width;
    lastHeight = height;
}

void SafeAreaView::ResetSafeArea() {
    if (areas.empty()) return;
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    const engine::Rect safe = GetSafeArea();
    const float aspect = w / h;
    scale = safe.width / w;
    // The height that fills the safe height at the reference width.
    const float fill = matchWidth / aspect * (safe.height / h) / scale;
    // A 1080 x 1600 screen, all of it safe, gives fill 1600 against shortest 1920: the area stays
    // 1920 high and scale drops to 1600 / 1920, about 0.83, so it shows 1600 high and 900 wide.
    const float shortest = matchWidth / maxRatio;
    float areaHeight = 0;
    if (fill < shortest) {
        // Wider than the widest ratio: the shortest area, scaled to the height.
        scale = scale * fill / shortest;
        areaHeight = shortest;
    } else {
        // At 1080 x 2400 with 100 pixels unsafe at the top, fill is 2300 and tallest 2160, so the
        // area is 2160 high and scale stays 1.
        const float tallest = matchWidth / minRatio;
        areaHeight = fill > tallest ? tallest : fill;
    }
    // Centres the area in a safe rectangle that leaves more on one side (or
    // more at the top than at the bottom, as a notch does).
    const float posX = matchWidth * ((safe.XMin() - (w - safe.XMax())) / w) * 0.5f;
    // Divided by w, not h, because matchWidth / w converts pixels to reference units on both axes.
    // With that 100 pixel top inset the result is -50, half the inset downwards.
    const float posY = matchWidth * ((safe.YMin() - (h - safe.YMax())) / w) * 0.5f;
    for (const auto& ref : areas) {
        engine::AnchoredRect* area = ref.Get();
        if (!area) continue;
        area->anchorMin = {0.5f, 0.5f};
        area->anchorMax = {0.5f, 0.5f};
        area->sizeDelta = {matchWidth, areaHeight};
        area->SetLocalScale({scale, scale, 1});
        area->anchoredPosition = {posX, posY};
    }
    StartTask(ResetMaskArea({posX, posY}, {matchWidth, areaHeight}, {scale, scale, 1}));
}

engine::Routine SafeAreaView::ResetMaskArea(engine::Vector2 areaPos, engine::Vector2 areaSize,
                                            engine::Vector3 areaScale) {
    if (maskAreas.empty()) co_return;
    // The mask areas' own layout is up to date only at the end of the frame.
    co_await engine::EndOfFrame{};
    // Applies the scale, as the bars must meet the area's edges as shown, not its unscaled size.
    areaSize = {areaSize.x * areaScale.x, areaSize.y * areaScale.y};
    for (const auto& ref : maskAreas) {
        engine::AnchoredRect* mask = ref.Get();
        if (!mask) continue;
        const engine::Vector2 size = mask->GetSize();
        // An area shown 2160 high allows 4752, so a 1080 wide mask gets side bars of 0. At 480
        // high it allows 1056, leaving 12 on each side when areaPos.x is 0.
        const float visibleWidth = areaSize.y * maxShowWidthRatio;
        if (auto* left = Bar(mask, "Left"))
            SetWidth(left, std::max(0.0f, (size.x - visibleWidth + areaPos.x) / 2));
        if (auto* right = Bar(mask, "Right"))
            SetWidth(right, std::max(0.0f, (size.x - visibleWidth - areaPos.x) / 2));
        // The area's centre stands areaPos.y above the mask's (y grows upwards).
        if (auto* top = Bar(mask, "Top")) SetHeight(top, (size.y - areaSize.y) / 2 - areaPos.y);
        // With a mask 2400 high, an area 2160 high and areaPos.y -50, the top bar is 170 and the
        // bottom one 70.
        if (auto* bottom = Bar(mask, "Bottom"))
            SetHeight(bottom, (size.y - areaSize.y) / 2 + areaPos.y);
    }
}

void SafeAreaView::SetWidth(engine::AnchoredRect* transform, float width) {
    if (!transform) return;
    transform->SetSize({std::max(width, 0.0f), transform->GetSize().y});
}

void SafeAreaView::SetHeight(engine::AnchoredRect* transform, float height) {
    if (!transform) return;
    transform->SetSize({transform->GetSize().x, height});
}

void SafeAreaView::Configure(const engine::Json& fields, engine::TemplateContext& context) {
    engine::Component::Configure(fields, context);
    engine::ReadFloat(fields, "matchWidth", matchWidth);
    engine::ReadFloat(fields, "minRatio", minRatio);
    engine::ReadFloat(fields, "maxRatio", maxRatio);
    engine::ReadFloat(fields, "maxShowWidthRatio", maxShowWidthRatio);
    ReadTransforms(fields, "areas", areas, context);
    ReadTransforms(fields, "maskAreas", maskAreas, context);
}
