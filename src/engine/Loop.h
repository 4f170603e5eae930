#pragma once

#include <functional>

namespace engine {

// The slots of one frame, in order.
enum class FrameSlot { INPUT, UPDATE, TASKS, TWEENS, LATE_UPDATE, DRAW, END_OF_FRAME, DESTROY };

// The one main loop. A frame: input, per-frame steps of components, step-wise
// tasks, tweens, late work, drawing, end-of-frame tasks, scene change and
// destruction.
class Loop {
  public:
    using System = std::function<void()>;
    // Extra work in a slot (input polling, tweens, drawing); returns an id.
    static int AddSystem(FrameSlot slot, System system);
    static void RemoveSystem(int id);

    // Runs one frame of dt seconds of game time.
    static void Frame(double dt);
    // Runs n frames of 1/60 s.
    static void Step(int frames = 1);

    static constexpr double FIXED_DT = 1.0 / 60.0;

    // Quitting: the app loop ends after the current frame.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuit();

    // Redrawing: a window draws a frame only when its picture would differ
    // from the one on screen (see FrameWatch). A mark makes the next frame draw
    // whatever it looks like, for changes the scene does not show: the window
    // was uncovered or resized, the renderer lost its target.
    static void MarkDirty();
    static bool IsDirty();
    static void ClearDirty();
};

}  // namespace engine
