/*
 * Collects pointer and key input in a queue and applies it in one batch per frame to a shared
 * InputState, which the getters read. HandleEvent and the Inject calls append to the queue;
 * button, key and position state changes in ProcessFrame and Reset. ProcessFrame drops the last
 * frame's edges, takes the queue, records it or puts replayed input in its place, then updates the
 * state and calls the pointer receiver as it goes. Install registers ProcessFrame with the loop,
 * so without it nothing queued takes effect unless ProcessFrame is called directly. The receiver
 * is kept apart from InputState.
 */
#include "engine/Input.h"

#include <SDL.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/Automation.h"
#include "engine/EngineContext.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Replay.h"
#include "engine/Screen.h"

namespace engine {

namespace {

// Sizes the button arrays, so each index MouseButtonIndex returns, other than its -1, must stay
// below it.
constexpr int BUTTON_COUNT = 3;

// One shape serves every kind: pointer events leave key at 0 and key events leave button at 0. Key
// events also carry a pixel, which goes into recordings but is not read when the event is applied.
struct QueuedEvent {
    enum class Kind { BUTTON_DOWN, BUTTON_UP, MOVE, KEY_DOWN, KEY_UP };
    Kind kind = Kind::MOVE;
    int button = 0;
    Vector2 pixel;
    int32_t key = 0;
};

struct InputState {
    std::vector<QueuedEvent> queue;
    // held lasts from press to release, while down and up are edges that the next ProcessFrame
    // clears. A press and release in one batch leave down and up both true and held false.
    bool held[BUTTON_COUNT] = {};
    bool down[BUTTON_COUNT] = {};
    bool up[BUTTON_COUNT] = {};
    Vector2 position;
    std::set<int32_t> keysHeld, keysDown, keysUp;
    // The finger that acts as the primary pointer while it touches.
    bool fingerActive = false;
    // Meaningful only while fingerActive is true, so Reset can leave the old id in place.
    SDL_FingerID finger = 0;
    Input::Mapping toPixel, toReference;
    // Zero until Install has registered the frame system.
    int systemId = 0;
};

InputState& State() {
    return EngineContext::Get<InputState>(EngineContext::Part::INPUT);
}

void Queue(QueuedEvent::Kind kind, int button, Vector2 pixel, int32_t key = 0) {
    QueuedEvent e;
    e.kind = kind;
    e.button = button;
    e.pixel = pixel;
    e.key = key;
    State().queue.push_back(e);
}

// Mouse coordinates are in window units, which differ from the pixels drawn
// on a high-density display; the screen size is in the drawn pixels.
Vector2 WindowToPixel(Uint32 windowId, int x, int y) {
    // Without a known window or a usable window size the coordinates come back unscaled, which
    // also avoids dividing by zero. Otherwise a 400 unit wide window on an 800 pixel wide screen
    // turns x = 100 into 100 * 800 / 400 = 200.
    Vector2 p{static_cast<float>(x), static_cast<float>(y)};
    SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!window) return p;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) return p;
    return {p.x * static_cast<float>(Screen::Width()) / static_cast<float>(w),
            p.y * static_cast<float>(Screen::Height()) / static_cast<float>(h)};
}

// SDL gives finger positions as fractions of the window, so 0.5 on a 1080 pixel wide screen
// becomes 540.
Vector2 FingerToPixel(float x, float y) {
    return {x * static_cast<float>(Screen::Width()), y * static_cast<float>(Screen::Height())};
}

// SDL numbers the middle button before the right one, so the index cannot be had by subtracting
// one. Other buttons give -1, which HandleEvent drops.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

int32_t KeyFromSdl(SDL_Keycode sym) {
    if (sym == SDLK_AC_BACK) return static_cast<int32_t>(KeyCode::ESCAPE);
    return static_cast<int32_t>(sym);
}

// Lets the getters answer false for an unknown button instead of indexing outside the arrays.
bool ValidButton(int button) {
    return button >= 0 && button < BUTTON_COUNT;
}

bool ContainsKey(const std::set<int32_t>& keys, KeyCode key) {
    return keys.count(static_cast<int32_t>(key)) > 0;
}

using ReplayKind = ReplayEntry::Kind;
// Read in both directions, by ToReplay and FromReplay, so a new kind needs a row here with a
// unique value on each side. A replayed kind without a row would keep the default and turn into a
// MOVE.
constexpr std::pair<QueuedEvent::Kind, ReplayKind> REPLAY_KINDS[] = {
    {QueuedEvent::Kind::BUTTON_DOWN, ReplayKind::POINTER_DOWN},
    {QueuedEvent::Kind::BUTTON_UP, ReplayKind::POINTER_UP},
    {QueuedEvent::Kind::MOVE, ReplayKind::POINTER_MOVE},
    {QueuedEvent::Kind::KEY_DOWN, ReplayKind::KEY_DOWN},
    {QueuedEvent::Kind::KEY_UP, ReplayKind::KEY_UP},
};

// Positions are stored in drawn pixels, with no conversion to reference units.
ReplayEntry ToReplay(const QueuedEvent& e) {
    ReplayEntry entry;
    for (const auto& [queued, replayed] : REPLAY_KINDS)
        if (queued == e.kind) entry.kind = replayed;
    entry.button = e.button;
    entry.x = e.pixel.x;
    entry.y = e.pixel.y;
    entry.key = e.key;
    return entry;
}

std::vector<QueuedEvent> FromReplay(const std::vector<ReplayEntry>& entries) {
    std::vector<QueuedEvent> events;
    for (const ReplayEntry& entry : entries) {
        QueuedEvent e;
        for (const auto& [queued, replayed] : REPLAY_KINDS)
            if (replayed == entry.kind) e.kind = queued;
        e.button = entry.button;
        e.pixel = {entry.x, entry.y};
        e.key = entry.key;
        events.push_back(e);
    }
    return events;
}

}  // namespace

namespace detail {
EngineContext::PartState InputPart() {
    return EngineContext::Make<InputState>();
}
}  // namespace detail

bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && State().down[button];
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && State().up[button];
}
bool Input::GetMouseButton(int button) {
    return ValidButton(button) && State().held[button];
}
Vector2 Input::MousePosition() {
    return State().position;
}

bool Input::GetKeyDown(KeyCode key) {
    return ContainsKey(State().keysDown, key);
}
bool Input::GetKeyUp(KeyCode key) {
    return ContainsKey(State().keysUp, key);
}
bool Input::GetKey(KeyCode key) {
    return ContainsKey(State().keysHeld, key);
}

namespace {
// Built on first use, so it is ready however early a receiver is set. Reset empties InputState but
// keeps the receiver installed here.
Input::PointerReceiver& Receiver() {
    static Input::PointerReceiver receiver;
    return receiver;
}
bool warnedNoReceiver = false;

// The installed receiver. A starting engine installs the event system; when
// none is installed even then, the pointer reaches no UI and the first use is
// logged.
const Input::PointerReceiver& Pointer() {
    // pointerDown stands for the whole receiver: one that lacks it counts as not installed, even
    // if its other functions are set. The test is repeated afterwards because the start may have
    // installed one. Callers still check the function they want before calling it.
    if (!Receiver().pointerDown) EngineContext::Start();
    if (!Receiver().pointerDown && !warnedNoReceiver) {
        warnedNoReceiver = true;
        Log::Warning("Pointer input reaches no UI: no pointer receiver is installed");
    }
    return Receiver();
}
}  // namespace

void Input::SetPointerReceiver(PointerReceiver receiver) {
    Receiver() = std::move(receiver);
    // Lets the warning appear again if the new receiver turns out to be empty.
    warnedNoReceiver = false;
}

void Input::Quit() {
    Loop::Quit();
}

void Input::Install() {
    InputState& s = State();
    // A second registration would run ProcessFrame twice a frame, and the second run would clear
    // the down and up edges before the game could read them.
    if (s.systemId) return;
    s.systemId = Loop::AddSystem(FrameSlot::INPUT, [] { ProcessFrame(); });

    // The driver presses through the same queue as a finger; the defaults
    // below leave alone whatever another part has set already.
    Automation::Hooks& hooks = Automation::GetHooks();
    if (!hooks.pointerDown) hooks.pointerDown = [](Vector2 p) { InjectPointerDown(p); };
    if (!hooks.pointerUp) hooks.pointerUp = [](Vector2 p) { InjectPointerUp(p); };
    if (!hooks.backKey) hooks.backKey = [] { InjectKeyDown(KeyCode::ESCAPE); };
    if (!hooks.referenceToPixel)
        hooks.referenceToPixel = [](Vector2 r) { return ReferenceToPixel(r); };
    // This hook and the two below look the receiver up on each call, so one installed later is
    // used. A missing function answers nullptr or false.
    if (!hooks.lastPressed)
        hooks.lastPressed = []() -> GameObject* {
            return Pointer().lastPressed ? Pointer().lastPressed() : nullptr;
        };
    if (!hooks.rectPixels)
        hooks.rectPixels = [](Transform* t, Rect& r) {
            return Pointer().rectPixels && Pointer().rectPixels(t, r);
        };
    if (!hooks.centerPixel)
        hooks.centerPixel = [](Transform* t, Vector2& pixel) {
            return Pointer().centerPixel && Pointer().centerPixel(t, pixel);
        };
}

void Input::BeginFrame() {}

// Only the finger tracking changes at once, because a finger can land, move and lift before the
// next ProcessFrame. All other input waits in the queue.
void Input::HandleEvent(const SDL_Event& e) {
    InputState& s = State();
    switch (e.type) {
        case SDL_QUIT:
            Quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A finger also arrives as a made-up mouse; the finger events count.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int button = MouseButtonIndex(e.button.button);
            if (button < 0) break;
            Queue(e.type == SDL_MOUSEBUTTONDOWN ? QueuedEvent::Kind::BUTTON_DOWN
                                                : QueuedEvent::Kind::BUTTON_UP,
                  button, WindowToPixel(e.button.windowID, e.button.x, e.button.y));
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Queue(QueuedEvent::Kind::MOVE, 0,
                  WindowToPixel(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            // SDL can also report the mouse as a touch; counting that would double each press.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            if (s.fingerActive) break;  // only the first finger is the pointer
            s.fingerActive = true;
            s.finger = e.tfinger.fingerId;
            Queue(QueuedEvent::Kind::BUTTON_DOWN, 0, FingerToPixel(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // Lifting another finger does not end the press. When the primary finger lifts, one
            // still touching does not take over; the next finger to land becomes the pointer.
            if (!s.fingerActive || e.tfinger.fingerId != s.finger) break;
            s.fingerActive = false;
            Queue(QueuedEvent::Kind::BUTTON_UP, 0, FingerToPixel(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            if (!s.fingerActive || e.tfinger.fingerId != s.finger) break;
            Queue(QueuedEvent::Kind::MOVE, 0, FingerToPixel(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_KEYDOWN:
            // ProcessFrame takes each KEY_DOWN as a new press, so a repeat let through would set
            // GetKeyDown again while the key is held.
            if (e.key.repeat) break;
            Queue(QueuedEvent::Kind::KEY_DOWN, 0, s.position, KeyFromSdl(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            Queue(QueuedEvent::Kind::KEY_UP, 0, s.position, KeyFromSdl(e.key.keysym.sym));
            break;
        default:
            break;
    }
}

void Input::InjectPointerDown(Vector2 pixel) {
    Queue(QueuedEvent::Kind::BUTTON_DOWN, 0, pixel);
}
void Input::InjectPointerUp(Vector2 pixel) {
    Queue(QueuedEvent::Kind::BUTTON_UP, 0, pixel);
}
void Input::InjectPointerMove(Vector2 pixel) {
    Queue(QueuedEvent::Kind::MOVE, 0, pixel);
}
void Input::InjectKeyDown(KeyCode key) {
    Queue(QueuedEvent::Kind::KEY_DOWN, 0, State().position, static_cast<int32_t>(key));
}
void Input::InjectKeyUp(KeyCode key) {
    Queue(QueuedEvent::Kind::KEY_UP, 0, State().position, static_cast<int32_t>(key));
}

// Each axis scales on its own: x = 540 on a 1440 pixel wide screen gives 540 * 1440 / 1080 = 720.
Vector2 Input::ReferenceToPixel(Vector2 reference) {
    if (State().toPixel) return State().toPixel(reference);
    return {reference.x * static_cast<float>(Screen::Width()) / REFERENCE_WIDTH,
            reference.y * static_cast<float>(Screen::Height()) / REFERENCE_HEIGHT};
}

// The linear form undoes ReferenceToPixel, so 720 on that screen gives 540 again. It divides by
// the screen size, which must not be zero.
Vector2 Input::PixelToReference(Vector2 pixel) {
    if (State().toReference) return State().toReference(pixel);
    return {pixel.x * REFERENCE_WIDTH / static_cast<float>(Screen::Width()),
            pixel.y * REFERENCE_HEIGHT / static_cast<float>(Screen::Height())};
}

// The two directions are tested separately, so pass functions that undo each other, or two empty
// ones.
void Input::SetReferenceMapping(Mapping toPixel, Mapping toReference) {
    State().toPixel = std::move(toPixel);
    State().toReference = std::move(toReference);
}

// Edges are cleared before new events are applied, so each lasts until the next call, while held
// buttons and keys carry over. During a replay, whatever was queued is discarded, injected input
// included.
void Input::ProcessFrame() {
    InputState& s = State();
    for (int b = 0; b < BUTTON_COUNT; ++b) s.down[b] = s.up[b] = false;
    s.keysDown.clear();
    s.keysUp.clear();
    // Handlers may queue more input (a test's button pressing another); that
    // belongs to the next frame.
    std::vector<QueuedEvent> events = std::move(s.queue);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    s.queue.clear();
    // A replay feeds the recorded input instead of what came in.
    if (Replay::Playing())
        events = FromReplay(Replay::TakeInput());
    else if (Replay::Recording())
        for (const QueuedEvent& e : events) Replay::Note(ToReplay(e));
    // Events apply in order and the receiver is called in between, so a handler sees the state up
    // to its own event and not the later ones.
    for (const QueuedEvent& e : events) {
        switch (e.kind) {
            case QueuedEvent::Kind::BUTTON_DOWN:
                // Set before the receiver runs, so a handler reading MousePosition gets the point
                // of the press. Presses of the other buttons leave the position alone.
                if (e.button == 0) s.position = e.pixel;
                s.down[e.button] = true;
                s.held[e.button] = true;
                if (e.button == 0 && Pointer().pointerDown) Pointer().pointerDown(e.pixel);
                break;
            case QueuedEvent::Kind::BUTTON_UP:
                if (e.button == 0) s.position = e.pixel;
                // A release without a press (it began outside the window) is no release.
                if (!s.held[e.button]) break;
                s.up[e.button] = true;
                // Cleared before the receiver is called, so a release handler already sees the
                // button as up.
                s.held[e.button] = false;
                if (e.button == 0 && Pointer().pointerUp) Pointer().pointerUp(e.pixel);
                break;
            case QueuedEvent::Kind::MOVE:
                // Moves are not passed to the receiver; they only change what MousePosition
                // returns.
                s.position = e.pixel;
                break;
            case QueuedEvent::Kind::KEY_DOWN:
                // A second press without a release (focus lost meanwhile) is a press.
                s.keysHeld.insert(e.key);
                s.keysDown.insert(e.key);
                break;
            case QueuedEvent::Kind::KEY_UP:
                // As with buttons, a release counts only if the key was held, since erase returns
                // 0 otherwise.
                if (s.keysHeld.erase(e.key)) s.keysUp.insert(e.key);
                break;
        }
    }
}

// The installed frame system and the reference mappings stay, so Install need not run again. A
// finger still touching is ignored until a finger lands anew.
void Input::Reset() {
    InputState& s = State();
    s.queue.clear();
    for (int b = 0; b < BUTTON_COUNT; ++b) s.held[b] = s.down[b] = s.up[b] = false;
    s.keysHeld.clear();
    s.keysDown.clear();
    s.keysUp.clear();
    s.fingerActive = false;
    s.position = {};
    // Goes to Receiver() and not Pointer(), so a reset neither starts the engine nor logs the
    // missing receiver.
    if (Receiver().reset) Receiver().reset();
}

}  // namespace engine
