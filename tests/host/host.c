/* A host application built from the installed library alone: it includes
 * <pairlink/host.h> and links what pkg-config (or the CMake package) names,
 * with SDL2 (pkg-config sdl2) for a window of its own.
 *
 *   pairlink_test_host checks DATA_DIR VERSION   version, log, start-up answers
 *   pairlink_test_host video DATA_DIR            a rewarded video answered from
 *                                                a second thread, messages from
 *                                                a third, while frames run
 *   pairlink_test_host cycles DATA_DIR           three start/stop cycles give
 *                                                the same snapshot
 *   pairlink_test_host window DATA_DIR           the game in the host's own SDL
 *                                                window (drawn by the game's
 *                                                renderer, then by the
 *                                                host's): taps link a pair,
 *                                                the window gets pixels,
 *                                                pause holds the game, the
 *                                                back key ends it
 *
 * The window run needs a display (tests/host/window.sh gives it an Xvfb).
 * PAIRLINK_TEST_ASSETS, when set, is passed as --assets; otherwise the game
 * finds the installed assets itself. Results go to standard error; nothing is
 * written to standard output, so a caller can check that the game wrote
 * nothing there either. */
#ifndef _XOPEN_SOURCE
#define _XOPEN_SOURCE 700
#endif

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <ftw.h>
#include <pairlink/host.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failures = 0;

static void check(int ok, const char* format, ...) {
    va_list args;
    va_start(args, format);
    fprintf(stderr, ok ? "ok: " : "FAIL: ");
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    if (!ok) ++failures;
}

/* ---- the log callback: every line kept, main thread only ---------------- */

typedef struct {
    int level;
    char* text;
} line_t;

static line_t* lines = NULL;
static size_t line_count = 0;
static size_t line_capacity = 0;
static pthread_t main_thread;
static int log_off_main = 0;

static void on_log(void* user_data, int level, const char* line) {
    (void)user_data;
    if (!pthread_equal(pthread_self(), main_thread)) log_off_main = 1;
    if (line_count == line_capacity) {
        line_capacity = line_capacity ? 2 * line_capacity : 256;
        lines = realloc(lines, line_capacity * sizeof *lines);
        if (!lines) abort();
    }
    lines[line_count].level = level;
    lines[line_count].text = strdup(line);
    ++line_count;
}

static void forget_lines(void) {
    for (size_t i = 0; i < line_count; ++i) free(lines[i].text);
    line_count = 0;
}

/* A line of that level (any level when level < 0) that contains the text. */
static int logged(int level, const char* text) {
    for (size_t i = 0; i < line_count; ++i)
        if ((level < 0 || lines[i].level == level) && strstr(lines[i].text, text)) return 1;
    return 0;
}

/* ---- starting the game -------------------------------------------------- */

static int start(const char* const* options, int count) {
    const char* argv[32];
    int argc = 0;
    argv[argc++] = "pairlink_test_host";
    for (int i = 0; i < count && argc < 30; ++i) argv[argc++] = options[i];
    const char* assets = getenv("PAIRLINK_TEST_ASSETS");
    if (assets && *assets) {
        argv[argc++] = "--assets";
        argv[argc++] = assets;
    }
    return pairlink_host_start(argc, argv);
}

static int remove_entry(const char* path, const struct stat* st, int flag, struct FTW* ftw) {
    (void)st;
    (void)flag;
    (void)ftw;
    return remove(path);
}

static void fresh_dir(const char* dir) {
    nftw(dir, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

/* ---- the automation driver ---------------------------------------------- */

static char* reply = NULL;
static size_t reply_capacity = 0;

/* Runs one command; the reply stays in `reply` until the next one. */
static const char* command(const char* line) {
    if (!reply) {
        reply_capacity = 1 << 16;
        reply = malloc(reply_capacity);
        if (!reply) abort();
    }
    size_t length = pairlink_host_command(line, reply, reply_capacity);
    if (length >= reply_capacity) {
        reply_capacity = length + 1;
        reply = realloc(reply, reply_capacity);
        if (!reply) abort();
        pairlink_host_last_reply(reply, reply_capacity);
    }
    return reply;
}

static int replied_ok(const char* text) {
    return strncmp(text, "{\"ok\":true", 10) == 0;
}

/* The number after "key": that follows the anchor in the text; -1 when none. */
static long number_after(const char* text, const char* anchor, const char* key) {
    const char* at = anchor ? strstr(text, anchor) : text;
    if (!at) return -1;
    at = strstr(at, key);
    if (!at) return -1;
    return strtol(at + strlen(key), NULL, 10);
}

static long gold(void) {
    return number_after(command("{\"cmd\":\"state\"}"), "\"player\":{", "\"gold\":");
}

static int showing(const char* form) {
    const char* s = command("{\"cmd\":\"state\"}");
    const char* list = strstr(s, "\"showing\":[");
    if (!list) return 0;
    const char* end = strchr(list, ']');
    const char* found = strstr(list, form);
    return found && end && found < end;
}

/* Taps the first linkable pair; 0 when the board has none. */
static int link_first_pair(void) {
    const char* s = command("{\"cmd\":\"state\"}");
    const char* pairs = strstr(s, "\"canLink\":[");
    int r1, c1, r2, c2;
    if (!pairs || sscanf(pairs + 11, "[[%d,%d],[%d,%d]]", &r1, &c1, &r2, &c2) != 4) return 0;
    char tap[96];
    snprintf(tap, sizeof tap, "{\"cmd\":\"tapCell\",\"row\":%d,\"col\":%d}", r1, c1);
    command(tap);
    snprintf(tap, sizeof tap, "{\"cmd\":\"tapCell\",\"row\":%d,\"col\":%d}", r2, c2);
    command(tap);
    command("{\"cmd\":\"wait\",\"seconds\":0.8}");
    return 1;
}

/* ---- checks: version, log, start-up answers ------------------------------ */

typedef struct {
    const char* options[4];
    int count;
    int answer; /* what pairlink_host_start answers */
    int level;  /* the level of the line that says why */
    const char* says;
} start_case;

static int run_checks(const char* data_dir, const char* version) {
    check(strcmp(pairlink_host_version(), version) == 0, "version %s (expected %s)",
          pairlink_host_version(), version);

    char expected_version[64];
    snprintf(expected_version, sizeof expected_version, "pairlink %s", version);
    const start_case cases[] = {
        {{"--version"}, 1, 1, PAIRLINK_LOG_OUTPUT, expected_version},
        {{"--help"}, 1, 1, PAIRLINK_LOG_OUTPUT, "--headless"},
        {{"--headless", "--script", "/nonexistent/pairlink/script.jsonl"},
         3,
         1,
         PAIRLINK_LOG_ERROR,
         "/nonexistent/pairlink/script.jsonl"},
        {{"--headless", "--frames", "5"}, 3, 2, PAIRLINK_LOG_ERROR, "--frames"},
        {{"--headless", "--script", "-"}, 3, 2, PAIRLINK_LOG_ERROR, "--script -"},
        {{"--check-levels"}, 1, 2, PAIRLINK_LOG_ERROR, "--check-levels"},
        {{"--no-such-option"}, 1, 2, PAIRLINK_LOG_ERROR, "--no-such-option"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const start_case* c = &cases[i];
        char name[160] = "";
        for (int k = 0; k < c->count; ++k) {
            strncat(name, " ", sizeof name - strlen(name) - 1);
            strncat(name, c->options[k], sizeof name - strlen(name) - 1);
        }
        forget_lines();
        int answer = start(c->options, c->count);
        check(answer == c->answer, "start%s answers %d (expected %d)", name, answer, c->answer);
        check(logged(c->level, c->says), "start%s writes \"%s\" at level %d", name, c->says,
              c->level);
        check(pairlink_host_frame(1.0 / 60) == 0, "start%s leaves no game running", name);
    }

    /* A script runs one command a frame; its replies come to the log. */
    char script[512];
    snprintf(script, sizeof script, "%s.script", data_dir);
    FILE* f = fopen(script, "w");
    if (!f) abort();
    fputs("{\"cmd\":\"step\",\"frames\":3}\n{\"cmd\":\"state\"}\n", f);
    fclose(f);
    fresh_dir(data_dir);
    forget_lines();
    const char* scripted[] = {"--headless", "--seed",   "2",   "--data-dir",
                              data_dir,     "--script", script};
    check(start(scripted, 7) == 0, "a script that can be read starts the game");
    check(pairlink_host_frame(1.0 / 60) == 1 && logged(PAIRLINK_LOG_OUTPUT, "\"frame\":3"),
          "the first frame runs the first command and its reply is logged");
    check(pairlink_host_frame(1.0 / 60) == 1 && logged(PAIRLINK_LOG_OUTPUT, "\"scene\":"),
          "the second frame answers the snapshot");
    check(pairlink_host_frame(1.0 / 60) == 0, "the game ends with the script");
    check(logged(PAIRLINK_LOG_INFO, ""), "the game's own log lines reach the callback");
    pairlink_host_stop();
    remove(script);
    check(!replied_ok(command("{\"cmd\":\"state\"}")), "no command runs after the stop");
    return 0;
}

/* ---- video: the native side answers from other threads ------------------- */

static pthread_mutex_t video_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t video_asked = PTHREAD_COND_INITIALIZER;
static int video_requests = 0;
static int video_answered = 0; /* under video_lock */
static int video_ended = 0;    /* under video_lock: the player has watched it */
static int requests_off_main = 0;
static int stop_threads = 0; /* under video_lock */

static void on_call(void* user_data, const char* method) {
    (void)user_data;
    if (!pthread_equal(pthread_self(), main_thread)) requests_off_main = 1;
    if (strcmp(method, "showRewardedVideo") != 0) return;
    pthread_mutex_lock(&video_lock);
    ++video_requests;
    pthread_cond_signal(&video_asked);
    pthread_mutex_unlock(&video_lock);
}

/* The advertising SDK's thread: waits for the request, then for the video to
 * be watched to the end (the main thread says when), and reports it. */
static void* video_thread(void* unused) {
    (void)unused;
    pthread_mutex_lock(&video_lock);
    while ((video_requests == 0 || !video_ended) && !stop_threads)
        pthread_cond_wait(&video_asked, &video_lock);
    int asked = video_requests > 0 && video_ended;
    pthread_mutex_unlock(&video_lock);
    if (!asked) return NULL;
    pairlink_host_on_java_back();
    pthread_mutex_lock(&video_lock);
    video_answered = 1;
    pthread_mutex_unlock(&video_lock);
    return NULL;
}

/* Another native thread that keeps sending messages while frames run, until
 * the main thread says stop (at least a thousand, at most twenty thousand). */
static int messages_sent = 0;

static void* message_thread(void* unused) {
    (void)unused;
    for (;;) {
        pthread_mutex_lock(&video_lock);
        const int stop = stop_threads;
        pthread_mutex_unlock(&video_lock);
        if ((stop && messages_sent >= 1000) || messages_sent >= 20000) break;
        pairlink_host_on_java_massage("{\"IsOn\":true}");
        ++messages_sent;
    }
    return NULL;
}

static void stop_the_threads(void) {
    pthread_mutex_lock(&video_lock);
    stop_threads = 1;
    pthread_cond_signal(&video_asked);
    pthread_mutex_unlock(&video_lock);
}

static int answered(void) {
    pthread_mutex_lock(&video_lock);
    int done = video_answered;
    pthread_mutex_unlock(&video_lock);
    return done;
}

static int run_video(const char* data_dir) {
    pairlink_host_callbacks callbacks;
    memset(&callbacks, 0, sizeof callbacks);
    callbacks.call = on_call;
    pairlink_host_set_callbacks(&callbacks);

    fresh_dir(data_dir);
    const char* options[] = {"--headless", "--seed", "5", "--data-dir", data_dir, "--level", "1"};
    if (start(options, 7) != 0) {
        check(0, "the game starts at level 1");
        return 1;
    }
    pthread_t video, messages;
    pthread_create(&video, NULL, video_thread, NULL);
    pthread_create(&messages, NULL, message_thread, NULL);
    for (int i = 0; i < 10; ++i) pairlink_host_frame(1.0 / 60);
    const long gold0 = gold();
    check(gold0 >= 0, "the snapshot shows the player's gold (%ld)", gold0);

    int pairs = 0;
    while (pairs < 500 && link_first_pair()) ++pairs;
    command("{\"cmd\":\"waitFor\",\"form\":\"WinUI\",\"timeout\":5}");
    check(showing("WinUI"), "level 1 won after %d pairs", pairs);
    const long won = gold() - gold0;
    check(won > 0, "the win paid %ld gold", won);

    check(replied_ok(command("{\"cmd\":\"tap\",\"path\":\"WinUI/AdBtn\"}")),
          "the win form's video button is pressed");
    check(video_requests == 1, "the host was asked for the rewarded video");
    for (int i = 0; i < 30; ++i) pairlink_host_frame(1.0 / 60);
    check(gold() == gold0 + won, "nothing is paid before the video is watched");
    pthread_mutex_lock(&video_lock);
    video_ended = 1;
    pthread_cond_signal(&video_asked);
    pthread_mutex_unlock(&video_lock);
    /* Frames go on while the other thread answers. */
    long frames = 0;
    while (!answered() && frames < 10000000) {
        pairlink_host_frame(1.0 / 60);
        ++frames;
    }
    pairlink_host_frame(1.0 / 60);
    pairlink_host_frame(1.0 / 60);
    check(gold() == gold0 + 2 * won,
          "the watched video paid the win again (gold %ld, expected %ld)", gold(), gold0 + 2 * won);
    stop_the_threads();
    pthread_join(messages, NULL);
    for (int i = 0; i < 3; ++i) pairlink_host_frame(1.0 / 60);
    check(messages_sent >= 1000, "%d messages came from another thread while frames ran",
          messages_sent);
    check(!requests_off_main && !log_off_main, "requests and log lines come on the main thread");
    check(logged(PAIRLINK_LOG_INFO, "Video"), "the log callback saw the video request");

    command("{\"cmd\":\"key\",\"key\":\"back\"}");
    check(pairlink_host_frame(1.0 / 60) == 0, "the back key ends the game");
    pairlink_host_stop();
    pthread_join(video, NULL);
    pairlink_host_set_callbacks(NULL);
    fresh_dir(data_dir);
    return 0;
}

/* ---- cycles: a second start in the process is like the first ------------ */

/* A game that plays itself for 3000 frames (the lobby, the tutorial, a few
 * levels) gives one snapshot; every later start in the same process must give
 * the same. */
static int run_cycles(const char* data_dir) {
    char* first = NULL;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        fresh_dir(data_dir);
        const char* options[] = {"--headless", "--seed", "11",
                                 "--data-dir", data_dir, "--autoplay"};
        if (start(options, 6) != 0) {
            check(0, "cycle %d starts", cycle);
            break;
        }
        for (int i = 0; i < 3000; ++i) pairlink_host_frame(1.0 / 60);
        const char* snapshot = command("{\"cmd\":\"state\"}");
        pairlink_host_stop();
        if (!first) {
            first = strdup(snapshot);
            check(replied_ok(first) && strstr(first, "\"level\":"), "cycle 1 reaches a level");
            continue;
        }
        size_t at = 0;
        while (first[at] && first[at] == snapshot[at]) ++at;
        if (first[at] == snapshot[at]) {
            fprintf(stderr, "ok: cycle %d gives the snapshot of cycle 1\n", cycle);
            continue;
        }
        size_t from = at > 80 ? at - 80 : 0;
        fprintf(
            stderr,
            "FAIL: cycle %d differs from cycle 1 at %zu:\n  cycle 1: %.200s\n  cycle %d: %.200s\n",
            cycle, at, first + from, cycle, snapshot + from);
        ++failures;
    }
    free(first);
    fresh_dir(data_dir);
    return 0;
}

/* ---- window: the game in the host's own SDL window ---------------------- */

static double double_after(const char* text, const char* anchor, const char* key) {
    const char* at = anchor ? strstr(text, anchor) : text;
    if (!at) return -1;
    at = strstr(at, key);
    if (!at) return -1;
    return strtod(at + strlen(key), NULL);
}

/* The board of the open game screen: (rows + 2) x (cols + 2) picture types,
 * -1 where no tile stands. Answers the number of columns with the border
 * (0 when no game screen is open). */
enum { MAX_CELLS = 1024 };

static int read_grid(const char* s, int grid[MAX_CELLS]) {
    const long rows = number_after(s, "\"game\":{", "\"rows\":");
    const long cols = number_after(s, "\"game\":{", "\"cols\":");
    const char* at = strstr(s, "\"grid\":[");
    if (rows <= 0 || cols <= 0 || !at || (rows + 2) * (cols + 2) > MAX_CELLS) return 0;
    at += 8;
    for (long i = 0; i < (rows + 2) * (cols + 2); ++i) {
        while (*at == '[' || *at == ']' || *at == ',' || *at == ' ') ++at;
        char* end = NULL;
        grid[i] = (int)strtol(at, &end, 10);
        if (end == at) return 0;
        at = end;
    }
    return (int)cols + 2;
}

typedef struct {
    int row[2];
    int col[2];
} pair_t;

/* The first linkable pair whose two tiles show the same picture. */
static int find_pair(const char* s, const int grid[MAX_CELLS], int width, pair_t* pair) {
    const char* at = strstr(s, "\"canLink\":[");
    if (!at || !width) return 0;
    at += 11;
    int r1, c1, r2, c2, used = 0;
    while (sscanf(at, "[[%d,%d],[%d,%d]]%n", &r1, &c1, &r2, &c2, &used) == 4 && used > 0) {
        const int a = grid[r1 * width + c1], b = grid[r2 * width + c2];
        if (a >= 0 && a == b) {
            *pair = (pair_t){{r1, r2}, {c1, c2}};
            return 1;
        }
        at += used;
        if (*at == ',') ++at;
    }
    return 0;
}

/* Frames as an app's loop runs them: the host's queue read first (it is the
 * host's: the game is not let read it). Answers the last frame's answer. */
static int host_frames(int count) {
    int answer = 1;
    for (int i = 0; i < count; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        answer = pairlink_host_frame(1.0 / 60);
    }
    return answer;
}

typedef struct {
    double x, y, width, height;
} rect_t;

/* Where the tile of the cell is on the window, in its pixels. */
static int locate_cell(int row, int col, rect_t* rect) {
    char line[96];
    snprintf(line, sizeof line, "{\"cmd\":\"locateCell\",\"row\":%d,\"col\":%d}", row, col);
    const char* at = command(line);
    *rect = (rect_t){double_after(at, NULL, "\"x\":"), double_after(at, NULL, "\"y\":"),
                     double_after(at, NULL, "\"width\":"), double_after(at, NULL, "\"height\":")};
    const int found = replied_ok(at) && rect->width > 0 && rect->height > 0;
    check(found, "cell (%d, %d) is at %.0f,%.0f %.0fx%.0f", row, col, rect->x, rect->y, rect->width,
          rect->height);
    return found;
}

/* A tap at the middle of the rectangle, as a finger gives it. */
static void tap(const rect_t* rect) {
    const float x = (float)(rect->x + rect->width / 2), y = (float)(rect->y + rect->height / 2);
    pairlink_host_touch(PAIRLINK_TOUCH_DOWN, x, y);
    host_frames(1);
    pairlink_host_touch(PAIRLINK_TOUCH_UP, x, y);
    host_frames(1);
}

/* What the window shows, read back on the host's side as 32-bit pixels
 * (NULL when it cannot be read): through the host's renderer when it has
 * one, else from the window's surface, which the game's software renderer
 * draws into. */
static Uint32* read_window(SDL_Window* window, SDL_Renderer* renderer, int width, int height) {
    Uint32* pixels = malloc((size_t)width * height * 4);
    if (!pixels) abort();
    int error = -1;
    if (renderer) {
        SDL_SetRenderTarget(renderer, NULL);
        error = SDL_RenderReadPixels(renderer, NULL, SDL_PIXELFORMAT_ARGB8888, pixels, width * 4);
    } else {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface && surface->w == width && surface->h == height)
            error = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels,
                                      surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels, width * 4);
    }
    check(error == 0, "the host reads its window's pixels back%s%s", error ? ": " : "",
          error ? SDL_GetError() : "");
    if (error == 0) return pixels;
    free(pixels);
    return NULL;
}

/* The host's renderer starts the window black. Without one the window is
 * left alone: asking SDL for its surface now would give it a renderer of
 * SDL's own making, which the game would then draw with. */
static void clear_window(SDL_Renderer* renderer) {
    if (!renderer) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

/* The window holds a picture: most of it lit, in many colours. */
static void check_picture(const Uint32* pixels, int width, int height) {
    Uint32 colours[64];
    int colour_count = 0;
    long lit = 0;
    for (long i = 0; pixels && i < (long)width * height; ++i) {
        const Uint32 rgb = pixels[i] & 0xffffff;
        if (rgb) ++lit;
        int known = 0;
        for (int k = 0; k < colour_count && !known; ++k) known = colours[k] == rgb;
        if (!known && colour_count < 64) colours[colour_count++] = rgb;
    }
    check(lit > (long)width * height / 2 && colour_count >= 16,
          "the game drew into the host's window (%ld of %d pixels lit, %s%d colours)", lit,
          width * height, colour_count == 64 ? "at least " : "", colour_count);
}

/* The pixels of the rectangle that differ between two pictures of the window. */
static long changed_pixels(const Uint32* before, const Uint32* after, int width, int height,
                           const rect_t* rect) {
    long changed = 0;
    for (int y = (int)rect->y; before && after && y < (int)(rect->y + rect->height); ++y)
        for (int x = (int)rect->x; x < (int)(rect->x + rect->width); ++x)
            if (x >= 0 && y >= 0 && x < width && y < height &&
                (before[y * width + x] & 0xffffff) != (after[y * width + x] & 0xffffff))
                ++changed;
    return changed;
}

static int window_case(const char* data_dir, int host_renderer) {
    const int width = 360, height = 640;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        check(0, "the host starts SDL's video: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("PairLink test host", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window && host_renderer ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : NULL;
    if (!window || (host_renderer && !renderer)) {
        check(0, "the host makes its window%s: %s", host_renderer ? " and renderer" : "",
              SDL_GetError());
        SDL_Quit();
        return 1;
    }
    clear_window(renderer);
    check(pairlink_host_set_window(window) == 0, "the host hands in its window");

    fresh_dir(data_dir);
    const char* options[] = {"--seed", "7", "--data-dir", data_dir, "--level", "1", "--ads", "off"};
    if (start(options, 8) != 0) {
        check(0, "the game starts at level 1 in the host's window");
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    check(pairlink_host_set_window(NULL) == -1, "the window stays while the game runs");

    /* The board, once the game screen is open. */
    int grid[MAX_CELLS];
    int waited = 0;
    for (; waited < 600 && !showing("GameUI"); waited += 10) host_frames(10);
    host_frames(30);
    const char* s = command("{\"cmd\":\"state\"}");
    const int grid_width = read_grid(s, grid);
    pair_t pair;
    if (!grid_width || !find_pair(s, grid, grid_width, &pair)) {
        check(0, "level 1's board has a pair of tiles that link (after %d frames)", waited);
        pairlink_host_stop();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    const int picture = grid[pair.row[0] * grid_width + pair.col[0]];
    fprintf(stderr, "ok: cells (%d, %d) and (%d, %d) show picture %d and link\n", pair.row[0],
            pair.col[0], pair.row[1], pair.col[1], picture);

    /* Taps at the window's pixels, as a finger would. */
    rect_t first, second;
    if (!locate_cell(pair.row[0], pair.col[0], &first) ||
        !locate_cell(pair.row[1], pair.col[1], &second)) {
        pairlink_host_stop();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    Uint32* before = read_window(window, renderer, width, height);
    check_picture(before, width, height);
    tap(&first);
    char selected[64];
    snprintf(selected, sizeof selected, "\"selected\":[[%d,%d]]", pair.row[0], pair.col[0]);
    check(strstr(command("{\"cmd\":\"state\"}"), selected) != NULL,
          "the first tap selects its tile");
    tap(&second);
    check(host_frames(60) == 1, "frames run on after the second tap");
    s = command("{\"cmd\":\"state\"}");
    int after[MAX_CELLS];
    const int after_width = read_grid(s, after);
    check(after_width == grid_width && after[pair.row[0] * grid_width + pair.col[0]] == -1 &&
              after[pair.row[1] * grid_width + pair.col[1]] == -1,
          "the pair has left the board");
    Uint32* linked = read_window(window, renderer, width, height);
    const long area = (long)(second.width * second.height);
    const long changed = changed_pixels(before, linked, width, height, &second);
    check(changed > area / 4, "the window shows the tile gone (%ld of %ld pixels changed)", changed,
          area);
    free(before);
    free(linked);

    /* In the background the game holds still, however many frames the app runs. */
    const double clock0 = double_after(s, "\"clock\":{", "\"secondsLeft\":");
    const char* running = strstr(s, "\"clock\":{");
    running = running ? strstr(running, "\"running\":") : NULL;
    check(running && strncmp(running, "\"running\":true", 14) == 0,
          "the level clock runs (%.2f s left)", clock0);
    const long frame0 = number_after(s, NULL, "\"frame\":");
    const double time0 = double_after(s, NULL, "\"time\":");
    pairlink_host_pause();
    /* Real time passes too, as it does while an app is away. */
    int all_one = 1;
    for (int i = 0; i < 30; ++i) {
        all_one &= host_frames(1) == 1;
        SDL_Delay(2);
    }
    s = command("{\"cmd\":\"state\"}");
    check(all_one, "paused frames answer 1");
    check(number_after(s, NULL, "\"frame\":") == frame0 &&
              double_after(s, NULL, "\"time\":") == time0 &&
              double_after(s, "\"clock\":{", "\"secondsLeft\":") == clock0,
          "paused, the game's frame, time and level clock stand still (%.3f s, %.2f s left)",
          double_after(s, NULL, "\"time\":"), double_after(s, "\"clock\":{", "\"secondsLeft\":"));
    pairlink_host_resume();
    check(host_frames(30) == 1, "frames run on after the resume");
    s = command("{\"cmd\":\"state\"}");
    const double time1 = double_after(s, NULL, "\"time\":");
    const double clock1 = double_after(s, "\"clock\":{", "\"secondsLeft\":");
    check(time1 > time0 && clock1 < clock0,
          "resumed, the game goes on (%.3f s -> %.3f s, %.2f -> %.2f s left)", time0, time1, clock0,
          clock1);

    /* The back key ends the game at once. */
    pairlink_host_key(PAIRLINK_KEY_BACK);
    check(host_frames(1) == 0, "the back key ends the game: the next frame answers 0");
    pairlink_host_stop();
    check(SDL_GetWindowID(window) != 0 && SDL_WasInit(SDL_INIT_VIDEO),
          "after the stop the window and SDL's video are still the host's");
    check(SDL_GetRenderer(window) == renderer, "the window keeps the renderer it had");
    check(pairlink_host_set_window(NULL) == 0, "the host takes its window back");
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    fresh_dir(data_dir);
    return 0;
}

/* Once drawn by a renderer the game makes for the window, once by the
 * host's own: two runs in one process. */
static int run_window(const char* data_dir) {
    const struct {
        const char* what;
        int host_renderer;
    } cases[] = {{"the game's renderer", 0}, {"the host's renderer", 1}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        fprintf(stderr, "-- the window drawn by %s\n", cases[i].what);
        window_case(data_dir, cases[i].host_renderer);
    }
    return 0;
}

int main(int argc, char** argv) {
    main_thread = pthread_self();
    pairlink_host_set_log(on_log, NULL);
    if (argc == 4 && strcmp(argv[1], "checks") == 0) {
        /* Standard output is caught in a file: the game must write nothing there. */
        fflush(stdout);
        const int saved = dup(1);
        FILE* caught = tmpfile();
        if (saved < 0 || !caught || dup2(fileno(caught), 1) < 0) abort();
        run_checks(argv[2], argv[3]);
        fflush(stdout);
        const long written = lseek(1, 0, SEEK_END);
        dup2(saved, 1);
        close(saved);
        fclose(caught);
        check(written == 0, "nothing was written on standard output (%ld bytes)", written);
    } else if (argc == 3 && strcmp(argv[1], "video") == 0)
        run_video(argv[2]);
    else if (argc == 3 && strcmp(argv[1], "cycles") == 0)
        run_cycles(argv[2]);
    else if (argc == 3 && strcmp(argv[1], "window") == 0)
        run_window(argv[2]);
    else {
        fprintf(stderr,
                "usage: %s checks DATA_DIR VERSION | video DATA_DIR | cycles DATA_DIR | window "
                "DATA_DIR\n",
                argv[0]);
        return 2;
    }
    forget_lines();
    free(lines);
    free(reply);
    fprintf(stderr, "%s: %d failed\n", argv[1], failures);
    return failures ? 1 : 0;
}
