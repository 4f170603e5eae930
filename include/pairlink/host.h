/* PairLink as a library inside a mobile host application.
 *
 * The host drives the game's main loop and is the game's native side: the
 * game's requests (advertisements, rating, vibration, ...) reach the host
 * through the callbacks it supplies, and the host reports back through
 * pairlink_host_on_java_back() and pairlink_host_on_java_massage().
 *
 * Threads: pairlink_host_set_callbacks, pairlink_host_start,
 * pairlink_host_frame and pairlink_host_stop are called on one thread, the
 * game's main loop; the request callbacks are called on that thread, from
 * inside pairlink_host_frame (or pairlink_host_start). The two report
 * functions may be called on any thread at any time: the report is kept and
 * handed to the game during the next frame, on the main loop.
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
 * program name, as for main). The game opens no window: the host owns the
 * screen and drives the frames; with --headless the game's clock moves only
 * with the frames. Answers 0 when the game is running and ready for frames;
 * otherwise non-zero, and the game is not running: 2 for options it cannot
 * use, 1 when it could not start, was already running or only printed
 * --help or --version. */
int pairlink_host_start(int argc, const char* const* argv);

/* Runs one frame of the main loop lasting the given seconds of game time
 * (1.0 / 60 at sixty frames a second). Answers non-zero while the game goes
 * on and 0 once it has ended (the back key quits at once); then call
 * pairlink_host_stop. */
int pairlink_host_frame(double seconds);

/* Ends the run and releases the game. Call it once, after the last frame. */
void pairlink_host_stop(void);

#ifdef __cplusplus
}
#endif

#endif /* PAIRLINK_HOST_H */
