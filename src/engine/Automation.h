#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "engine/Json.h"
#include "engine/Math.h"

namespace engine {

class GameObject;
class Transform;

// Drives a headless run from a script: one JSON command per line, one JSON
// reply line per command on the output (docs/automation.md).
class Automation {
  public:
    using Command = std::function<Json(const Json& command)>;
    using Member = std::function<Json()>;

    // What the driver needs from the rest of the program; the engine fills the
    // defaults and the program refines them.
    struct Hooks {
        // The object a tap path's first segment names (else a top-level object of that name).
        std::function<Transform*(const std::string& name)> resolveRoot;
        // The name path of an object as the program names it ("Screen/Button").
        std::function<std::string(GameObject*)> namePath;
        // The screen pixel at the centre of an object.
        std::function<bool(Transform*, Vector2& pixel)> centerPixel;
        // The screen rectangle of an object in pixels (origin top left).
        std::function<bool(Transform*, Rect& pixels)> rectPixels;
        // Reference-canvas point (1080 x 1920, origin top left) to a screen pixel.
        std::function<Vector2(Vector2 reference)> referenceToPixel;
        // Writes a PNG of the current frame.
        std::function<bool(const std::string& file, int& width, int& height)> screenshot;
        // The object that received the last press (null when nothing did).
        std::function<GameObject*()> lastPressed;
        // The ordinary input path: the primary pointer and the back key.
        std::function<void(Vector2 pixel)> pointerDown;
        std::function<void(Vector2 pixel)> pointerUp;
        std::function<void()> backKey;
    };

    static Hooks& GetHooks();
    // Adds or replaces a command that the program defines beside the engine's own.
    static void AddCommand(const std::string& name, Command command);
    // Adds or replaces a member of the state snapshot. The engine's own members
    // ("ok", "frame", "time", "scene", "prefs") come first, then the added ones
    // in the order they were first added, then "log".
    static void AddStateMember(const std::string& name, Member member);

    // Runs a whole script; answers the exit code.
    static int Run(std::istream& in, std::ostream& out);
    // One line; sets quit when the run must end.
    static Json Execute(const std::string& line, bool& quit);
    static Json Snapshot();

    // Advances n frames of 1/60 s (with the virtual clock).
    static void StepFrames(int frames);
    // The child lookup the forms use: a direct path first, then depth first
    // through each child's subtree in sibling order.
    static Transform* FindTheChild(Transform* parent, const std::string& path);
    // Resolves a tap path to an object.
    static Transform* ResolvePath(const std::string& path);
    // Tap at a pixel: pointer down, one frame, pointer up, one frame. With a
    // target, a press that lands on neither the target nor one of its
    // children answers "ok":false, naming what received it in "hit".
    static Json TapPixel(Vector2 pixel, Transform* target = nullptr);

    // The names from the top-level object (or from below `from`) down to the object.
    static std::string ObjectPath(GameObject* object, const Transform* from = nullptr);

    // The reply of a command that cannot be carried out.
    static Json Fail(const std::string& error);

    // Starts capturing log lines for the snapshot's "log" member.
    static void Install();
};

}  // namespace engine
