#pragma once

#include <cstdint>
#include <functional>

#include "engine/Math.h"

union SDL_Event;

namespace engine {

class GameObject;
class Transform;

// Keys by code. Printable keys use their ASCII code (static_cast<KeyCode>('a')).
// The platform's back key arrives as ESCAPE.
enum class KeyCode : int32_t {
    NONE = 0,
    BACKSPACE = 8,
    TAB = 9,
    RETURN = 13,
    ESCAPE = 27,
    SPACE = 32,
};

// The player's input as the game sees it once per frame: the primary pointer
// (left mouse button or the first finger down) and the keys.
//
// Events (real ones through HandleEvent, made-up ones through the Inject
// calls) are queued and take effect together in the input slot of the next
// frame, which also hands the pointer to the event system; so a component's
// Update sees "pressed this frame" in exactly one frame, the one in which the
// UI handlers of that press ran.
class Input {
  public:
    // Mouse buttons: 0 left (the primary pointer, also touch), 1 right, 2 middle.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button);
    // The primary pointer's last position in window pixels, origin at the top left.
    static Vector2 MousePosition();

    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKey(KeyCode key);

    // Ends the application after the current frame.
    static void Quit();

    // Hooks the input work into the input slot of every frame (once; later
    // calls do nothing) and offers the pointer to the automation driver.
    static void Install();
    // The window loop calls this before it polls; nothing needs doing then, as
    // the polled events only take effect in the input slot.
    static void BeginFrame();
    // Every SDL event of the window loop goes through here.
    static void HandleEvent(const SDL_Event& event);

    // Made-up input for automation and tests; queued like real events.
    static void InjectPointerDown(Vector2 pixel);
    static void InjectPointerUp(Vector2 pixel);
    static void InjectPointerMove(Vector2 pixel);
    static void InjectKeyDown(KeyCode key);
    static void InjectKeyUp(KeyCode key);

    // The reference canvas: 1080 x 1920 units, origin at the top left, y down.
    static constexpr float REFERENCE_WIDTH = 1080;
    static constexpr float REFERENCE_HEIGHT = 1920;
    static Vector2 ReferenceToPixel(Vector2 reference);
    static Vector2 PixelToReference(Vector2 pixel);
    // Replaces the linear mapping by the screen size (a letterboxing canvas
    // scaler installs its own); empty functions bring the linear one back.
    using Mapping = std::function<Vector2(Vector2)>;
    static void SetReferenceMapping(Mapping toPixel, Mapping toReference);

    // The UI's side of the primary pointer: presses and releases in the input
    // slot, the pointer's reset, and what the automation driver asks about the
    // UI. Every engine start installs the event system's; missing parts do
    // nothing, and a pointer with no receiver at all is logged once.
    struct PointerReceiver {
        std::function<void(Vector2 pixel)> pointerDown;
        std::function<void(Vector2 pixel)> pointerUp;
        std::function<void()> reset;
        std::function<GameObject*()> lastPressed;
        std::function<bool(Transform*, Rect& pixels)> rectPixels;
        std::function<bool(Transform*, Vector2& pixel)> centerPixel;
    };
    static void SetPointerReceiver(PointerReceiver receiver);

    // The input slot's work: applies the queued events and dispatches the
    // pointer to the UI. Install() runs it every frame.
    static void ProcessFrame();
    // Forgets every pressed button and key and every queued event (tests).
    static void Reset();
};

}  // namespace engine
