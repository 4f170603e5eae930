/*
 * Turns pointer positions in window pixels into press, release and click calls on components. A
 * press or release looks for the topmost graphic under the pixel, then climbs from its object to
 * the nearest one with a fitting handler. DispatchState, held in the engine context, carries the
 * press over to its release and also keeps the enabled event systems and the installed screen
 * mapping. A release without an earlier press is ignored, and a click needs the same click object
 * at both ends. InstallPointerReceiver connects these steps to the input.
 */
#include "engine/widgets/EventSystem.h"

#include <algorithm>
#include <map>

#include "engine/EngineContext.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Graphic.h"

namespace engine {

namespace {

// The targets are Refs because an object may be destroyed between press and release; Get() is
// tested before use. The one PointerEvent serves a press from down to up, so its pressPosition is
// still there at the release.
struct DispatchState {
    std::vector<Ref<EventSystem>> enabled;
    EventSystem::PixelToWorldFn toWorld;
    EventSystem::WorldToPixelFn toPixel;
    PointerEvent data;
    bool pressing = false;
    Ref<GameObject> pressTarget;
    Ref<GameObject> clickTarget;
    Ref<GameObject> lastPressed;
    bool warnedNoEventSystem = false;
};

DispatchState& State() {
    return EngineContext::Get<DispatchState>(EngineContext::Part::EVENTS);
}

template <class Handler>
bool HasHandler(const GameObject* object) {
    // Disabled handlers do not count, so FindHandlerObject goes on to an ancestor when the nearer
    // object's handler is off.
    for (auto& c : object->Components())
        if (!c->IsPendingDestroy() && c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get()))
            return true;
    return false;
}

// The object itself or its nearest ancestor with an enabled handler of the kind.
template <class Handler>
GameObject* FindHandlerObject(GameObject* from) {
    for (Transform* t = from ? from->GetTransform() : nullptr; t; t = t->GetParent())
        if (HasHandler<Handler>(t->GetGameObject())) return t->GetGameObject();
    return nullptr;
}

// Calls every enabled handler of the kind on the object; a handler may
// deactivate or destroy things, so each one is checked again before its call.
template <class Handler, class Call>
void Execute(GameObject* object, Call call) {
    if (!object || !object->ActiveInHierarchy()) return;
    // Gathered before the first call, since a handler that adds or removes components would upset
    // a loop over Components().
    std::vector<Ref<Component>> handlers;
    for (auto& c : object->Components())
        if (!c->IsPendingDestroy() && dynamic_cast<Handler*>(c.get())) handlers.emplace_back(c);
    for (auto& ref : handlers) {
        Component* c = ref.Get();
        if (!c || c->IsPendingDestroy() || !c->IsActiveAndEnabled()) continue;
        call(*dynamic_cast<Handler*>(c));
    }
}

// On a 1000 x 500 window the pixel (250, 125) gives the fractions (0.25, 0.75), which are then
// laid over the canvas rectangle, or over the window size when there is none.
Vector2 DefaultPixelToWorld(const Canvas& root, Vector2 pixel) {
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    // Fractions of the screen with y up, as the canvas has it.
    Vector2 f{pixel.x / w, 1.0f - pixel.y / h};
    Transform* t = root.GetTransform();
    Vector3 local{f.x * w, f.y * h, 0};
    if (auto* rt = root.GetGameObject()->GetAnchoredRect()) {
        Rect r = rt->GetRect();
        local = {r.x + f.x * r.width, r.y + f.y * r.height, 0};
    }
    return t->LocalToWorldMatrix().MultiplyPoint(local).XY();
}

// Takes the steps of DefaultPixelToWorld in reverse. A rectangle without width or height gives the
// fraction 0 on that axis, which avoids a division by zero.
Vector2 DefaultWorldToPixel(const Canvas& root, Vector3 world) {
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    Transform* t = root.GetTransform();
    Vector3 local = t->WorldToLocalMatrix().MultiplyPoint(world);
    Vector2 f{local.x / w, local.y / h};
    if (auto* rt = root.GetGameObject()->GetAnchoredRect()) {
        Rect r = rt->GetRect();
        f = {r.width != 0 ? (local.x - r.x) / r.width : 0,
             r.height != 0 ? (local.y - r.y) / r.height : 0};
    }
    return {f.x * w, (1.0f - f.y) * h};
}

}  // namespace

namespace detail {
EngineContext::PartState EventsPart() {
    return EngineContext::Make<DispatchState>();
}
}  // namespace detail

// ---------------------------------------------------------------- the system

void EventSystem::OnEnable() {
    auto& list = State().enabled;
    // Tested before this one joins the list; afterwards Current could return the new system
    // itself.
    if (!list.empty() && Current())
        Log::Warning("More than one event system is active; the first one stays current: " +
                     GetName());
    list.emplace_back(this);
}

void EventSystem::OnDisable() {
    auto& list = State().enabled;
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](const Ref<EventSystem>& r) { return !r.Get() || r.Get() == this; }),
        list.end());
}

// The list is in the order of enabling, so the oldest active system is used and the next one takes
// over when it is disabled.
EventSystem* EventSystem::Current() {
    for (auto& ref : State().enabled)
        if (EventSystem* es = ref.Get())
            if (es->IsActiveAndEnabled()) return es;
    return nullptr;
}

// ------------------------------------------------------------ raycasting

bool EventSystem::GroupsBlockRaycasts(const GameObject* object) {
    // A group with the flag off decides for everything below it; a nested group cannot turn it on
    // again. A null object has no groups and gives true.
    for (Transform* t = object ? object->GetTransform() : nullptr; t; t = t->GetParent())
        for (CanvasGroup* g : t->GetGameObject()->GetComponents<CanvasGroup>())
            if (g->IsEnabled() && !g->blocksRaycasts) return false;
    return true;
}

// The same climb as GroupsBlockRaycasts, for the other flag. Button asks it at each interactable
// check, so a change to a group counts at once.
bool EventSystem::GroupsInteractable(const GameObject* object) {
    for (Transform* t = object ? object->GetTransform() : nullptr; t; t = t->GetParent())
        for (CanvasGroup* g : t->GetGameObject()->GetComponents<CanvasGroup>())
            if (g->IsEnabled() && !g->interactable) return false;
    return true;
}

Canvas* EventSystem::RootCanvasOf(const Component* component) {
    Canvas* root = nullptr;
    // Goes on to the top and overwrites root on the way, so the outermost canvas remains.
    for (Transform* t = component ? component->GetTransform() : nullptr; t; t = t->GetParent())
        if (auto* c = t->GetGameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

void EventSystem::SetScreenMapping(PixelToWorldFn toWorld, WorldToPixelFn toPixel) {
    State().toWorld = std::move(toWorld);
    State().toPixel = std::move(toPixel);
}

Vector2 EventSystem::PixelToWorld(const Canvas& root, Vector2 pixel) {
    // An empty function means the default mapping, which stretches the canvas rectangle over the
    // screen.
    if (State().toWorld) return State().toWorld(root, pixel);
    return DefaultPixelToWorld(root, pixel);
}

Vector2 EventSystem::WorldToPixel(const Canvas& root, Vector3 world) {
    if (State().toPixel) return State().toPixel(root, world);
    return DefaultWorldToPixel(root, world);
}

bool EventSystem::CenterPixel(Transform* transform, Vector2& pixel) {
    auto* rt = dynamic_cast<AnchoredRect*>(transform);
    // On failure the output pixel is left as the caller had it.
    if (!rt) return false;
    Canvas* root = RootCanvasOf(rt);
    if (!root) return false;
    Vector2 centre = rt->GetRect().Center();
    pixel = WorldToPixel(*root, rt->LocalToWorldMatrix().MultiplyPoint({centre.x, centre.y, 0}));
    return true;
}

bool EventSystem::PixelRect(Transform* transform, Rect& pixels) {
    auto* rt = dynamic_cast<AnchoredRect*>(transform);
    if (!rt) return false;
    Canvas* root = RootCanvasOf(rt);
    if (!root) return false;
    const Rect r = rt->GetRect();
    const Matrix4 world = rt->LocalToWorldMatrix();
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    const Vector2 corners[4] = {
        {r.XMin(), r.YMin()}, {r.XMax(), r.YMin()}, {r.XMin(), r.YMax()}, {r.XMax(), r.YMax()}};
    // All four corners are needed because a rotated rectangle can have its extremes at any of
    // them, and y changes direction on the way to pixels. Corners at (10, 40), (50, 40), (10, 20)
    // and (50, 20) give x 10, y 20, width 40 and height 20. The first corner sets the limits, so
    // the starting zeros do not count.
    for (int i = 0; i < 4; ++i) {
        const Vector2 p = WorldToPixel(*root, world.MultiplyPoint({corners[i].x, corners[i].y, 0}));
        xMin = i == 0 ? p.x : std::min(xMin, p.x);
        yMin = i == 0 ? p.y : std::min(yMin, p.y);
        xMax = i == 0 ? p.x : std::max(xMax, p.x);
        yMax = i == 0 ? p.y : std::max(yMax, p.y);
    }
    pixels = {xMin, yMin, xMax - xMin, yMax - yMin};
    return true;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 pixel) {
    std::vector<Graphic*> graphics = Canvas::CollectGraphicsInDrawOrder();
    std::vector<Graphic*> hits;
    // Graphics under one root share the same world point, so each root's mapping is computed once
    // per call.
    std::map<const Canvas*, Vector2> worldByRoot;
    // Walked backwards: what is drawn last lies on top and has to come first in the hits.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* g = *it;
        if (!g || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        Canvas* canvas = g->GetCanvas();
        if (!canvas || !canvas->IsEnabled()) continue;
        // A canvas without a raycaster still takes input; only one that is present and disabled
        // shuts it out.
        if (auto* raycaster = canvas->GetComponent<GraphicRaycaster>();
            raycaster && !raycaster->IsEnabled())
            continue;
        if (!GroupsBlockRaycasts(g->GetGameObject())) continue;
        Canvas* root = RootCanvasOf(g);
        auto found = worldByRoot.find(root);
        if (found == worldByRoot.end())
            found = worldByRoot.emplace(root, PixelToWorld(*root, pixel)).first;
        if (g->ContainsWorldPoint(found->second)) hits.push_back(g);
    }
    return hits;
}

Graphic* EventSystem::Raycast(Vector2 pixel) {
    // The same walk as RaycastAll, stopping at the first hit.
    std::vector<Graphic*> hits = RaycastAll(pixel);
    return hits.empty() ? nullptr : hits.front();
}

// ------------------------------------------------------------ dispatch

GameObject* EventSystem::LastPressed() {
    return State().lastPressed.Get();
}

void EventSystem::ProcessPointerDown(Vector2 pixel) {
    DispatchState& s = State();
    // Cleared before the early return, so that a press with no event system leaves nothing for the
    // next release.
    s.lastPressed = nullptr;
    s.pressing = false;
    EventSystem* es = Current();
    if (!es) {
        if (!s.warnedNoEventSystem)
            Log::Warning("Pointer input reaches no UI: there is no active event system");
        s.warnedNoEventSystem = true;
        return;
    }
    Graphic* hit = Raycast(pixel);
    GameObject* hitObject = hit ? hit->GetGameObject() : nullptr;
    // The two searches are separate and may end at different objects: a press handler inside a
    // clickable parent gets the press, while the parent gets the click.
    GameObject* downObject = FindHandlerObject<PressHandler>(hitObject);
    GameObject* clickObject = FindHandlerObject<ClickHandler>(hitObject);
    GameObject* pressObject = downObject ? downObject : clickObject;

    s.data = PointerEvent{};
    s.data.position = s.data.pressPosition = pixel;
    s.data.hitObject = hitObject;
    s.data.pressedObject = pressObject;
    s.pressing = true;
    s.pressTarget = pressObject;
    s.clickTarget = clickObject;
    // Falls back to the object that was hit, so a press on a plain graphic is reported too.
    s.lastPressed = pressObject ? pressObject : hitObject;

    // A control that cannot be used (a button) is pressed but not selected.
    GameObject* selected = pressObject;
    if (selected)
        if (auto* control = selected->GetComponent<InteractableControl>();
            control && !control->IsInteractable())
            selected = nullptr;
    // Gets null when the press finds no handler or the control is not interactable.
    es->SetSelectedGameObject(selected);

    // Comes last, so that a handler calling LastPressed() already sees this press.
    Execute<PressHandler>(downObject, [&](PressHandler& h) { h.OnPointerDown(s.data); });
}

void EventSystem::ProcessPointerUp(Vector2 pixel) {
    DispatchState& s = State();
    if (!s.pressing) return;
    // Cleared before any handler runs, so a release sent from inside a handler does nothing.
    s.pressing = false;
    Graphic* hit = Raycast(pixel);
    GameObject* hitObject = hit ? hit->GetGameObject() : nullptr;
    GameObject* clickNow = FindHandlerObject<ClickHandler>(hitObject);
    s.data.position = pixel;
    s.data.hitObject = hitObject;

    // Copied because a release handler may call ResetPointer, which empties the shared one.
    Ref<GameObject> clickTarget = s.clickTarget;
    // The release goes to the object that was pressed, wherever the pointer is now; this is how a
    // button left while held clears its pressed flag.
    Execute<ReleaseHandler>(s.pressTarget.Get(), [&](ReleaseHandler& h) { h.OnPointerUp(s.data); });
    // Read after the release handlers, which may have destroyed the object. Comparing with
    // clickNow drops the click when the pointer was let go over something else.
    GameObject* clickObject = clickTarget.Get();
    if (clickObject && clickObject == clickNow)
        Execute<ClickHandler>(clickObject, [&](ClickHandler& h) { h.OnPointerClick(s.data); });

    s.pressTarget = nullptr;
    s.clickTarget = nullptr;
    s.data.pressedObject = nullptr;
}

// Forgets the press without calling a handler, and a later release finds pressing false. The
// enabled systems and the screen mapping stay.
void EventSystem::ResetPointer() {
    DispatchState& s = State();
    s.data = PointerEvent{};
    s.pressing = false;
    s.pressTarget = nullptr;
    s.clickTarget = nullptr;
    s.lastPressed = nullptr;
}

namespace detail {
// The event system takes the primary pointer from input (which lies below
// it); called by every engine start.
void InstallPointerReceiver() {
    // The functions are matched by position: press, release, reset, last pressed object, pixel
    // rectangle, centre pixel.
    Input::SetPointerReceiver({
        [](Vector2 pixel) { EventSystem::ProcessPointerDown(pixel); },
        [](Vector2 pixel) { EventSystem::ProcessPointerUp(pixel); },
        [] { EventSystem::ResetPointer(); },
        [] { return EventSystem::LastPressed(); },
        [](Transform* t, Rect& r) { return EventSystem::PixelRect(t, r); },
        [](Transform* t, Vector2& pixel) { return EventSystem::CenterPixel(t, pixel); },
    });
}
}  // namespace detail

}  // namespace engine
