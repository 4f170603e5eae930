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
 * The log callback (pairlink_host_set_log) and pairlink_host_command are
 * called and call back on that same thread too; pairlink_host_version may be
 * called on any thread at any time.
 *
 * Linking: libpairlink.so or libpairlink.a, found through the CMake package
 * (find_package(pairlink): pairlink::pairlink_shared, pairlink::pairlink) or
 * pkg-config (pairlink for libpairlink.so, pairlink-static for
 * libpairlink.a). The game's assets are installed in share/pairlink beside
 * the library's lib/ and found there by default.
 *
 * See docs/native-bridge.md for the method names and a complete example. */
#ifndef PAIRLINK_HOST_H
#define PAIRLINK_HOST_H

#include <stddef.h>

#if defined(_WIN32)
#define PAIRLINK_API
#elif defined(__GNUC__)
#define PAIRLINK_API __attribute__((visibility("default")))
#else
#define PAIRLINK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The game's version, the one the program's --version prints ("0.1.0"): a
 * static string, valid for the life of the process. Any thread. */
PAIRLINK_API const char* pairlink_host_version(void);

/* The levels of the lines the log callback receives. OUTPUT is what the
 * program would print on its standard output: the --help and --version text,
 * the replies of a --script and the line of --autoplay-report. */
#define PAIRLINK_LOG_INFO 0
#define PAIRLINK_LOG_WARNING 1
#define PAIRLINK_LOG_ERROR 2
#define PAIRLINK_LOG_OUTPUT 3

/* Receives every line the game writes, one line a call, without its newline:
 * the log, the messages of a start that fails, and what the program would
 * print on standard output. line is UTF-8, owned by the game and valid only
 * until the callback returns. Called on the main loop's thread. */
typedef void (*pairlink_host_log_fn)(void* user_data, int level, const char* line);

/* Sends every line to log from now on, with user_data as its first argument;
 * NULL goes back to the default: every line on standard error, with its
 * level ("[info] text"; OUTPUT lines as they are). Under a host nothing is written to
 * standard output. Call it before pairlink_host_start to see the start's
 * lines; it stays set across runs. */
PAIRLINK_API void pairlink_host_set_log(pairlink_host_log_fn log, void* user_data);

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
PAIRLINK_API void pairlink_host_set_callbacks(const pairlink_host_callbacks* callbacks);

/* The rewarded video asked for last was watched to the end: the game pays
 * its reward during the next frame. Any thread. */
PAIRLINK_API void pairlink_host_on_java_back(void);

/* A message for the game: text is the JSON text of an object such as
 * {"IsOn":true}; it is copied before the call returns (NULL counts as "").
 * Handed to the game during the next frame. Any thread. */
PAIRLINK_API void pairlink_host_on_java_massage(const char* text);

/* Starts the game with the options of the command line (argv[0] is the
 * program name, as for main). The game draws into the window given by
 * pairlink_host_set_window or pairlink_host_set_native_window, or into one of
 * its own after pairlink_host_open_own_window(1); without any of them it
 * draws nowhere. The host drives the frames; with --headless the game's clock
 * moves only with the frames. Answers 0 when the game is running and ready
 * for frames; otherwise non-zero, and the game is not running: 2 for options
 * it cannot use, 1 when it could not start (nor draw into the window given),
 * was already running or only printed --help or --version. Every refusal
 * writes a line saying why (to the log callback), naming the option or the
 * file.
 *
 * The program's options under a host:
 *   --help, --version      the text goes to the log callback (OUTPUT); answers 1
 *   --headless, --data-dir, --lock-wait, --assets, --seed, --size, --font,
 *   --safe-area, --ads, --demo, --level, --autoplay, --autoplay-delay
 *                          as in the program (--size: the screen's size in
 *                          pixels; --assets: by default assets/ beside the
 *                          program, else the installed share/pairlink)
 *   --autoplay-report      its line goes to the log callback (OUTPUT); the
 *                          frame that writes it answers 0
 *   --memory-store         as in the program (with --headless
 *                          --autoplay-report: the store is kept in memory)
 *   --script FILE          read whole at the start (a file that cannot be
 *                          opened is refused: answers 1); the game is then
 *                          headless and each pairlink_host_frame runs the
 *                          script's next command instead of one frame (a
 *                          command runs the frames it asks for), its reply
 *                          going to the log callback (OUTPUT); once no
 *                          command is left, or after "quit" or the back key,
 *                          the frame answers 0
 *   refused (answers 2): --frames (the host runs the frames), --script -
 *   (standard input is the host's), --record and --replay (the host's input
 *   and frames are its own), --check-levels and the options that go
 *   with it (--from, --to, --runs, --chart, --csv, --jobs, --deals,
 *   --players, --suggest-times, --replays: the check runs copies of the
 *   program itself). */
PAIRLINK_API int pairlink_host_start(int argc, const char* const* argv);

/* Runs one frame of the main loop lasting the given seconds of game time
 * (1.0 / 60 at sixty frames a second): the input forwarded since the last
 * frame takes effect, the game moves on and, with a window, the picture is
 * drawn and presented when it changed. It never waits for anything. Answers
 * non-zero while the game goes on and 0 once it has ended (the back key
 * quits at once); then call pairlink_host_stop. While paused a frame does
 * nothing and answers 1. */
PAIRLINK_API int pairlink_host_frame(double seconds);

/* Ends the run and releases the game: every scene, form, animation, task,
 * timer, sound and self-playing driver ends, reports not yet delivered are
 * dropped, the data directory is unlocked and the SDL subsystems the game
 * started are shut down (the host's own, and its window, stay). Call it once,
 * after the last frame. A later pairlink_host_start in the same process
 * starts the game afresh, exactly as the first did. */
PAIRLINK_API void pairlink_host_stop(void);

/* Runs one command of the game's automation driver, the same JSON line a
 * --script holds (docs/automation.md): {"cmd":"state"} answers the snapshot,
 * {"cmd":"tap","path":"WinUI/AdBtn"} presses a button through the ordinary
 * input, {"cmd":"step","frames":N} runs N frames of 1/60 s. Call it on the
 * main loop's thread between frames, while the game runs; outside a run, from
 * inside a callback or with a NULL line the reply is {"ok":false,"error":...}.
 * The JSON reply is written into buffer as call_string_result writes its
 * answer: at most capacity - 1 bytes and a NUL (nothing when capacity is 0);
 * the return value is the length of the whole reply without the NUL. When it
 * is capacity or more, pairlink_host_last_reply fetches the same reply again
 * into a larger buffer (running a command twice would run it twice). */
PAIRLINK_API size_t pairlink_host_command(const char* line, char* buffer, size_t capacity);

/* The reply of the last pairlink_host_command, written the same way ("" before
 * the first). */
PAIRLINK_API size_t pairlink_host_last_reply(char* buffer, size_t capacity);

/* The window. Each of these is kept for every later start until changed, and
 * answers 0, or -1 (changing nothing) while the game runs. The game starts
 * SDL's video for its own share (SDL counts starts; the host's stays) and
 * draws on the main loop's thread, inside pairlink_host_frame. */

/* An SDL_Window* the host made with SDL_CreateWindow. The game draws with the
 * window's SDL renderer when it has one (and presents it; the host resets the
 * renderer's draw state before drawing with it itself), else makes its own
 * and destroys it at stop; the window itself stays the host's. NULL: none. */
PAIRLINK_API int pairlink_host_set_window(void* sdl_window);

/* The host's own window, reached through SDL_CreateWindowFrom (an X11
 * Window, a Windows HWND, ...; on a phone SDL's own glue makes the window and
 * pairlink_host_set_window is the call to use). SDL's view of it is destroyed
 * at stop; the native window stays. NULL: none. A window given with
 * pairlink_host_set_window comes first. */
PAIRLINK_API int pairlink_host_set_native_window(const void* native_window);

/* Non-zero: the game opens a window of its own (at --size) when it starts and
 * closes it at stop, as the program does; only when no window is given. */
PAIRLINK_API int pairlink_host_open_own_window(int on);

/* Non-zero: each frame first reads SDL's event queue into the game (mouse,
 * touch, keys, the back key and SDL_QUIT end the run, window size changes).
 * Zero (the default): the queue is the host's, which forwards input through
 * the calls below. Kept for later starts; may change at any time. */
PAIRLINK_API void pairlink_host_use_sdl_events(int on);

/* Input, forwarded by the host. Each takes effect in the next frame, through
 * the same path as the program's mouse and keys; outside a run it is
 * ignored. */

#define PAIRLINK_TOUCH_DOWN 0
#define PAIRLINK_TOUCH_MOVE 1
#define PAIRLINK_TOUCH_UP 2

/* The primary finger: action is one of PAIRLINK_TOUCH_*; x and y are in the
 * game's screen pixels (the window's drawing size), origin at the top left.
 * A down and an up is a tap, as a mouse click is in the program. */
PAIRLINK_API void pairlink_host_touch(int action, float x, float y);

/* The platform's back key. */
#define PAIRLINK_KEY_BACK 27

/* A key pressed and released: PAIRLINK_KEY_BACK, or a printable key's ASCII
 * code. The back key quits at once: the next pairlink_host_frame answers 0
 * without running. */
PAIRLINK_API void pairlink_host_key(int key);

/* The screen changed size. With a window the game reads its drawing size
 * again; without one the screen becomes width x height pixels. The safe
 * area's insets follow. */
PAIRLINK_API void pairlink_host_resize(int width, int height);

/* The safe area's insets from each edge, in screen pixels (a notch, rounded
 * corners, the system bars), as the --safe-area option gives them; negative
 * values count as 0. They hold until the run stops; given before start, they
 * hold for the next run and win over --safe-area. */
PAIRLINK_API void pairlink_host_safe_area(int left, int top, int right, int bottom);

/* The app goes to the background: the player's record and the preference
 * store are written, every sound holds where it is and the game's clocks
 * stop (the level clock loses no time while away). Frames do nothing until
 * pairlink_host_resume, which lets everything go on from where it stood. A
 * second pause, or a resume without a pause, does nothing. */
PAIRLINK_API void pairlink_host_pause(void);
PAIRLINK_API void pairlink_host_resume(void);

/* The system is short of memory: the game lets go of what it can read or
 * draw again on need (unused pictures and sounds, text and sprite textures,
 * the offscreen target) and writes a log line. */
PAIRLINK_API void pairlink_host_low_memory(void);

#ifdef __cplusplus
}
#endif

#endif /* PAIRLINK_HOST_H */
