#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/App.h"

namespace engine {

// What the program on the engine calls itself.
struct AppIdentity {
    std::string title = "Application";     // the window title
    std::string dataName = "application";  // the folder of the default data directory
};

// Sets up the engine's services from the command line and runs the main loop.
class Application {
  public:
    // start runs once everything is set up (it loads the first scene). Answers
    // the exit code: 1 when the start fails (another process holds the data
    // directory, the store may not be read, start answers false), 128 + the
    // signal when a headless run was ended by SIGINT or SIGTERM.
    static int Run(const AppOptions& options, const std::function<bool()>& start);
    // Run in three steps, for a host that drives the frames itself: Start sets
    // everything up and calls start (false: nothing is left running), RunLoop
    // runs the script, the headless frames or the window, Shutdown ends it all
    // (the engine context with it: a later Start begins a fresh engine).
    static bool Start(const AppOptions& options, const std::function<bool()>& start);
    static int RunLoop();
    // exiting: the process ends next, so the sound device is silenced and left
    // to the end of the process rather than closed (closing waits for the
    // audio thread to finish its buffer, tens of milliseconds).
    static void Shutdown(bool exiting = false);
    // Starts the engine context (when none runs) and prepares time, randomness,
    // the preference store and the asset root without opening a window (also
    // used by tests and tools). False when the store is there but may not be
    // read (Prefs::Open). Start takes the data directory's lock first
    // (DataDirLock); SetUp alone does not.
    static bool SetUp(const AppOptions& options);
    static const AppOptions& Options();

    // A window that a host application drives, frame by frame, on its own
    // thread. window: an SDL_Window the host made (it stays the host's);
    // else nativeHandle: the host's own window, seen through SDL; else the
    // engine opens a window of its own at the options' size.
    struct HostWindow {
        void* window = nullptr;
        const void* nativeHandle = nullptr;
    };
    // After Start: starts SDL's video (for the engine's share; the host's
    // stays), takes the window's renderer or makes one, and draws each frame
    // of HostFrame into it. False, with the reason in the log, when it cannot.
    static bool OpenHostWindow(const HostWindow& window);
    // Gives the window back (Shutdown does it too): the engine's renderer and
    // window, if it made them, are destroyed.
    static void CloseHostWindow();
    static bool HasHostWindow();
    // One frame of dt seconds: readEvents takes SDL's event queue into the
    // input first (the back key and a quit event end the run, and no frame
    // runs then); the picture is presented when it changed.
    static void HostFrame(double dt, bool readEvents);
    // The screen changed size: with a host window its drawing size is read
    // again, else the screen takes width x height; the safe area follows.
    static void Resize(int width, int height);
    // Insets of the safe area from each edge in pixels (none: the whole
    // screen); they follow the screen's size from then on.
    static void SetSafeAreaInsets(const std::optional<SafeAreaInsets>& insets);
    // Lets go of what is drawn or read again on need: the renderer's
    // textures, the offscreen target, assets nothing uses.
    static void ReleaseCaches();
    // Before Run or SetUp: the window title and the default data folder's name.
    static void SetIdentity(const AppIdentity& identity);
    // Called right after each frame a window has presented (start-up
    // measures); an empty function removes it.
    static void SetPresentHook(std::function<void()> hook);
};

}  // namespace engine
