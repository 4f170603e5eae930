/* PairLink as a library inside a mobile host application.
 *
 * The host drives the game's main loop and is the game's native side: the
 * game's requests (advertisements, rating, vibration, ...) reach the host
 * through the callbacks it supplies, and the host reports back through
 * pairlink_host_on_java_back() and pairlink_host_on_java_massage().
 *
 * The host also owns the screen: it hands in its window (or lets the game
 * open one) and forwards touches, keys, size changes, safe-area insets and
 * the app's trips to the background through the calls further below.
 *
 * Threads: pairlink_host_set_callbacks, pairlink_host_start,
 * pairlink_host_frame, pairlink_host_stop and every window and input call
 * are made on one thread, the game's main loop; the request callbacks are
 * called on that thread, from inside pairlink_host_frame (or
 * pairlink_host_start). The two report functions may be called on any thread
 * at any time: the report is kept and handed to the game during the next
 * frame, on the main loop. A report sent while no game runs (before start or
 * after stop) is dropped, with a log line, and never reaches a later run.
 *
 * See docs/native-bridge.md for the method names and a complete example. */
#ifndef PAIRLINK_HOST_H
#define PAIRLINK_HOST_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The host's side of the requests. Every string handed to a callback is
 * UTF-8, NUL-terminated, owned by the game and valid only until the callback
 * returns; copy what must be kept. A NULL callback ignores its requests (and
 * call_string_result then answers ""). */
typedef struct pairlink_host_callbacks {
    /* Passed back unchanged as the first argument of every callback. */
    void* user_data;
    /* A request without argument: "ShowBanner", "CloseBanner", "ShowNative",
     * "CloseNative", "OnInsertScreen", "OnLoadVideo", "showRewardedVideo",
     * "Appraise", "sendAgreed", "requestPermission". */
    void (*call)(void* user_data, const char* method);
    /* A request with an integer: "Vibrate" (the value the game gave). */
    void (*call_int)(void* user_data, const char* method, int value);
    /* A request with a string: "More" (a package name). */
    void (*call_string)(void* user_data, const char* method, const char* value);
    /* A request that answers a string: "getChannel". The host writes the
     * answer into buffer, which holds capacity bytes: at most capacity - 1
     * bytes of text and a terminating NUL (nothing when capacity is 0), and
     * returns the length of its whole answer without the NUL, as snprintf
     * does. When that length is capacity or more, the game calls once more
     * with a buffer large enough. The game owns buffer; the host never frees
     * or keeps it. */
    size_t (*call_string_result)(void* user_data, const char* method, char* buffer,
                                 size_t capacity);
} pairlink_host_callbacks;

/* Makes the host the game's native side; the struct is copied. NULL goes back
 * to the desktop stand-in. Call it before pairlink_host_start; a change later
 * takes effect with the next request. */
void pairlink_host_set_callbacks(const pairlink_host_callbacks* callbacks);

/* The rewarded video asked for last was watched to the end: the game pays
 * its reward during the next frame. Any thread. */
void pairlink_host_on_java_back(void);

/* A message for the game: text is the JSON text of an object such as
 * {"IsOn":true}; it is copied before the call returns (NULL counts as "").
 * Handed to the game during the next frame. Any thread. */
void pairlink_host_on_java_massage(const char* text);

/* Starts the game with the options of the command line (argv[0] is the
 * program name, as for main). The game draws into the window given by
 * pairlink_host_set_window or pairlink_host_set_native_window, or into one of
 * its own after pairlink_host_open_own_window(1); without any of them it
 * draws nowhere. The host drives the frames; with --headless the game's clock
 * moves only with the frames. Answers 0 when the game is running and ready
 * for frames; otherwise non-zero, and the game is not running: 2 for options
 * it cannot use, 1 when it could not start (nor draw into the window given),
 * was already running or only printed --help or --version. */
int pairlink_host_start(int argc, const char* const* argv);

/* Runs one frame of the main loop lasting the given seconds of game time
 * (1.0 / 60 at sixty frames a second): the input forwarded since the last
 * frame takes effect, the game moves on and, with a window, the picture is
 * drawn and presented when it changed. It never waits for anything. Answers
 * non-zero while the game goes on and 0 once it has ended (the back key
 * quits at once); then call pairlink_host_stop. While paused a frame does
 * nothing and answers 1. */
int pairlink_host_frame(double seconds);

/* Ends the run and releases the game: every scene, form, animation, task,
 * timer, sound and self-playing driver ends, reports not yet delivered are
 * dropped, the data directory is unlocked and the SDL subsystems the game
 * started are shut down (the host's own, and its window, stay). Call it once,
 * after the last frame. A later pairlink_host_start in the same process
 * starts the game afresh, exactly as the first did. */
void pairlink_host_stop(void);

/* The window. Each of these is kept for every later start until changed, and
 * answers 0, or -1 (changing nothing) while the game runs. The game starts
 * SDL's video for its own share (SDL counts starts; the host's stays) and
 * draws on the main loop's thread, inside pairlink_host_frame. */

/* An SDL_Window* the host made with SDL_CreateWindow. The game draws with the
 * window's SDL renderer when it has one (and presents it; the host resets the
 * renderer's draw state before drawing with it itself), else makes its own
 * and destroys it at stop; the window itself stays the host's. NULL: none. */
int pairlink_host_set_window(void* sdl_window);

/* The host's own window, reached through SDL_CreateWindowFrom (an X11
 * Window, a Windows HWND, ...; on a phone SDL's own glue makes the window and
 * pairlink_host_set_window is the call to use). SDL's view of it is destroyed
 * at stop; the native window stays. NULL: none. A window given with
 * pairlink_host_set_window comes first. */
int pairlink_host_set_native_window(const void* native_window);

/* Non-zero: the game opens a window of its own (at --size) when it starts and
 * closes it at stop, as the program does; only when no window is given. */
int pairlink_host_open_own_window(int on);

/* Non-zero: each frame first reads SDL's event queue into the game (mouse,
 * touch, keys, the back key and SDL_QUIT end the run, window size changes).
 * Zero (the default): the queue is the host's, which forwards input through
 * the calls below. Kept for later starts; may change at any time. */
void pairlink_host_use_sdl_events(int on);

/* Input, forwarded by the host. Each takes effect in the next frame, through
 * the same path as the program's mouse and keys; outside a run it is
 * ignored. */

#define PAIRLINK_TOUCH_DOWN 0
#define PAIRLINK_TOUCH_MOVE 1
#define PAIRLINK_TOUCH_UP 2

/* The primary finger: action is one of PAIRLINK_TOUCH_*; x and y are in the
 * game's screen pixels (the window's drawing size), origin at the top left.
 * A down and an up is a tap, as a mouse click is in the program. */
void pairlink_host_touch(int action, float x, float y);

/* The platform's back key. */
#define PAIRLINK_KEY_BACK 27

/* A key pressed and released: PAIRLINK_KEY_BACK, or a printable key's ASCII
 * code. The back key quits at once: the next pairlink_host_frame answers 0
 * without running. */
void pairlink_host_key(int key);

/* The screen changed size. With a window the game reads its drawing size
 * again; without one the screen becomes width x height pixels. The safe
 * area's insets follow. */
void pairlink_host_resize(int width, int height);

/* The safe area's insets from each edge, in screen pixels (a notch, rounded
 * corners, the system bars), as the --safe-area option gives them; negative
 * values count as 0. They hold until the run stops; given before start, they
 * hold for the next run and win over --safe-area. */
void pairlink_host_safe_area(int left, int top, int right, int bottom);

/* The app goes to the background: the player's record and the preference
 * store are written, every sound holds where it is and the game's clocks
 * stop (the level clock loses no time while away). Frames do nothing until
 * pairlink_host_resume, which lets everything go on from where it stood. A
 * second pause, or a resume without a pause, does nothing. */
void pairlink_host_pause(void);
void pairlink_host_resume(void);

/* The system is short of memory: the game lets go of what it can read or
 * draw again on need (unused pictures and sounds, text and sprite textures,
 * the offscreen target) and writes a log line. */
void pairlink_host_low_memory(void);

#ifdef __cplusplus
}
#endif

#endif /* PAIRLINK_HOST_H */
