/*
 * Works out how a canvas of a reference size lies on the window and converts points between window
 * pixels, canvas units, reference units and world space. ComputeLayout is where the scale is
 * chosen; Apply writes the result into the rectangle transform, and the conversions compute it
 * afresh from the screen size. Enabled scalers stand in a list in the engine context, in the order
 * they were enabled, and Active picks from it. OnEnable also hands the conversions to the event
 * system and the input, and Update applies the layout again so that a resize is followed.
 */
#include "engine/widgets/CanvasScaler.h"

#include <algorithm>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Template.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/EventSystem.h"

namespace engine {

namespace {

struct ScalerState {
    std::vector<Ref<CanvasScaler>> enabled;
};

std::vector<Ref<CanvasScaler>>& EnabledScalers() {
    return EngineContext::Get<ScalerState>(EngineContext::Part::SCALERS).enabled;
}

// A 2D affine map as a 4x4 matrix: pixel = (a x + tx, d y + ty), z kept.
Matrix4 AxisMap(float a, float tx, float d, float ty) {
    Matrix4 m;
    m.m[0][0] = a;
    m.m[0][3] = tx;
    m.m[1][1] = d;
    m.m[1][3] = ty;
    return m;
}

// A disabled scaler counts as none, so its canvas is mapped by its rectangle instead.
const CanvasScaler* ScalerOf(const Canvas& root) {
    const CanvasScaler* scaler = root.GetComponent<CanvasScaler>();
    return scaler && scaler->IsEnabled() ? scaler : nullptr;
}

}  // namespace

namespace detail {
EngineContext::PartState ScalersPart() {
    return EngineContext::Make<ScalerState>();
}
}  // namespace detail

CanvasScaler::Layout CanvasScaler::ComputeLayout(Vector2 reference, bool letterbox, int width,
                                                 int height) {
    Layout l;
    // At least one pixel each way keeps the scale above zero for a window of size 0;
    // ScreenToCanvas divides by it.
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    // Each axis falls back by itself when its reference size is zero or negative.
    const float refW = reference.x > 0 ? reference.x : 1080.0f;
    const float refH = reference.y > 0 ? reference.y : 1920.0f;
    const float byWidth = w / refW;
    const float byHeight = h / refH;
    // Reference 1080 x 1920 on a 1920 x 1080 window: byWidth is about 1.78 and byHeight 0.5625, so
    // the height decides. The canvas is then 607.5 pixels wide and starts at x = 656.25.
    if (letterbox && byHeight < byWidth) {
        // Wider than the reference: the whole reference canvas fits the height.
        l.scale = byHeight;
        l.canvasSize = {refW, refH};
        const float shown = refW * l.scale;
        l.viewport = {(w - shown) / 2, 0, shown, h};
        l.letterboxed = true;
    } else {
        // On a 540 x 1200 window the scale is 0.5 and the canvas becomes 1080 x 2400 units, taller
        // than the reference.
        l.scale = byWidth;
        l.canvasSize = {refW, h / byWidth};
        l.viewport = {0, 0, w, h};
    }
    return l;
}

CanvasScaler::Layout CanvasScaler::LayoutFor(int width, int height) const {
    return ComputeLayout(referenceResolution, letterbox, width, height);
}

CanvasScaler::Layout CanvasScaler::CurrentLayout() const {
    return LayoutFor(Screen::Width(), Screen::Height());
}

void CanvasScaler::Apply() {
    Apply(Screen::Width(), Screen::Height());
}

void CanvasScaler::Apply(int width, int height) {
    GameObject* go = GetGameObject();
    AnchoredRect* rt = go ? go->GetAnchoredRect() : nullptr;
    if (!rt) return;
    Layout l = LayoutFor(width, height);
    // With both anchors on one point the size does not depend on a parent, so sizeDelta is the
    // canvas size itself.
    rt->anchorMin = {0.5f, 0.5f};
    rt->anchorMax = {0.5f, 0.5f};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = l.canvasSize;
    rt->SetLocalScale({l.scale, l.scale, 1});
    rt->SetLocalEulerAngles({0, 0, 0});
    // At the top of the tree the canvas centre sits at the window centre, so
    // world space is the window in pixels (y up).
    if (!rt->GetParent())
        rt->anchoredPosition = {static_cast<float>(width) / 2, static_cast<float>(height) / 2};
}

void CanvasScaler::ApplyAll() {
    for (auto& ref : EnabledScalers())
        if (CanvasScaler* s = ref.Get()) s->Apply();
}

Vector2 CanvasScaler::ScreenToCanvas(Vector2 pixel) const {
    Layout l = CurrentLayout();
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // On a 540 x 960 window the scale is 0.5, and the pixel (0, 0) becomes (-540, 960), the top
    // left corner of the canvas.
    return {(pixel.x - w / 2) / l.scale, (h / 2 - pixel.y) / l.scale};
}

Vector2 CanvasScaler::CanvasToScreen(Vector2 canvas) const {
    Layout l = CurrentLayout();
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    return {w / 2 + canvas.x * l.scale, h / 2 - canvas.y * l.scale};
}

Vector2 CanvasScaler::ReferenceToScreen(Vector2 reference) const {
    // Moves the origin from the top left to the centre and turns y up. The reference area is
    // centred in a taller canvas: on a 1080 x 2400 window, reference (0, 0) lands on pixel (0,
    // 240).
    return CanvasToScreen(
        {reference.x - referenceResolution.x / 2, referenceResolution.y / 2 - reference.y});
}

Vector2 CanvasScaler::ScreenToReference(Vector2 pixel) const {
    Vector2 c = ScreenToCanvas(pixel);
    return {c.x + referenceResolution.x / 2, referenceResolution.y / 2 - c.y};
}

CanvasScaler* CanvasScaler::Active() {
    for (auto& ref : EnabledScalers())
        if (CanvasScaler* s = ref.Get())
            if (s->IsActiveAndEnabled())
                if (auto* c = s->GetComponent<Canvas>(); c && c->IsRootCanvas()) return s;
    return nullptr;
}

Matrix4 CanvasScaler::CanvasToPixelMatrix(const Canvas& root, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (const CanvasScaler* scaler = ScalerOf(root)) {
        float s = scaler->LayoutFor(width, height).scale;
        // The canvas origin goes to the window centre, and the negative y factor turns y up into y
        // down.
        return AxisMap(s, w / 2, -s, h / 2);
    }
    // No scaler: the canvas rectangle covers the window.
    Rect r{0, 0, w, h};
    if (auto* rt = root.GetGameObject()->GetAnchoredRect()) r = rt->GetRect();
    // The left edge r.x lands on pixel 0, the bottom edge r.y on h and the top edge on 0. A
    // rectangle without width or height gets the factor 1 instead of a division by zero.
    float sx = r.width != 0 ? w / r.width : 1;
    float sy = r.height != 0 ? h / r.height : 1;
    return AxisMap(sx, -r.x * sx, -sy, h + r.y * sy);
}

Matrix4 CanvasScaler::WorldToPixelMatrix(const Canvas& root, int width, int height) {
    // Read from right to left: world space to the canvas's own space first, then to pixels.
    return CanvasToPixelMatrix(root, width, height) * root.GetTransform()->WorldToLocalMatrix();
}

Vector2 CanvasScaler::PixelToWorld(const Canvas& root, Vector2 pixel) {
    Matrix4 m = WorldToPixelMatrix(root, Screen::Width(), Screen::Height()).Inverse();
    return m.MultiplyPoint({pixel.x, pixel.y, 0}).XY();
}

Vector2 CanvasScaler::WorldToPixel(const Canvas& root, Vector3 world) {
    return WorldToPixelMatrix(root, Screen::Width(), Screen::Height()).MultiplyPoint(world).XY();
}

void CanvasScaler::InstallScreenMapping() {
    // These functions look up the screen size and the active scaler at each call, so they stay
    // right after a resize and hold no pointer to the scaler that installed them.
    EventSystem::SetScreenMapping(
        [](const Canvas& root, Vector2 pixel) { return PixelToWorld(root, pixel); },
        [](const Canvas& root, Vector3 world) { return WorldToPixel(root, world); });
    Input::SetReferenceMapping(
        [](Vector2 reference) {
            if (CanvasScaler* s = Active()) return s->ReferenceToScreen(reference);
            // With no active scaler the reference area is stretched over the window, each axis on
            // its own.
            return Vector2{
                reference.x * static_cast<float>(Screen::Width()) / Input::REFERENCE_WIDTH,
                reference.y * static_cast<float>(Screen::Height()) / Input::REFERENCE_HEIGHT};
        },
        [](Vector2 pixel) {
            if (CanvasScaler* s = Active()) return s->ScreenToReference(pixel);
            return Vector2{
                pixel.x * Input::REFERENCE_WIDTH / static_cast<float>(Screen::Width()),
                pixel.y * Input::REFERENCE_HEIGHT / static_cast<float>(Screen::Height())};
        });
}

void CanvasScaler::Configure(const Json& fields, TemplateContext& context) {
    Component::Configure(fields, context);
    ReadVector2(fields, "referenceResolution", referenceResolution);
    ReadBool(fields, "letterbox", letterbox);
}

void CanvasScaler::Awake() {
    if (!GetGameObject()->GetAnchoredRect() || !GetComponent<Canvas>())
        Log::Warning("A canvas scaler needs a canvas with a rectangle transform: " + GetName());
    // Runs even after the warning; without a rectangle transform it returns at once.
    Apply();
}

void CanvasScaler::OnEnable() {
    auto& list = EnabledScalers();
    // Drops the entries of destroyed scalers and keeps the order of the rest, on which Active's
    // choice depends.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Ref<CanvasScaler>& r) { return !r.Get(); }),
               list.end());
    list.emplace_back(this);
    InstallScreenMapping();
    Apply();
}

void CanvasScaler::OnDisable() {
    // Only the list changes here. The installed mappings stay, and they use their fallback when
    // Active finds no scaler.
    auto& list = EnabledScalers();
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](const Ref<CanvasScaler>& r) { return !r.Get() || r.Get() == this; }),
        list.end());
}

void CanvasScaler::Update() {
    // Other code's changes to the fields that Apply sets last only until this call.
    Apply();
}

}  // namespace engine
