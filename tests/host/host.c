/* A host application built from the installed library alone: it includes
 * <pairlink/host.h> and links what pkg-config (or the CMake package) names.
 *
 *   pairlink_test_host checks DATA_DIR VERSION   version, log, start-up answers
 *   pairlink_test_host video DATA_DIR            a rewarded video answered from
 *                                                a second thread, messages from
 *                                                a third, while frames run
 *   pairlink_test_host cycles DATA_DIR           three start/stop cycles give
 *                                                the same snapshot
 *
 * PAIRLINK_TEST_ASSETS, when set, is passed as --assets; otherwise the game
 * finds the installed assets itself. Results go to standard error; nothing is
 * written to standard output, so a caller can check that the game wrote
 * nothing there either. */
#ifndef _XOPEN_SOURCE
#define _XOPEN_SOURCE 700
#endif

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
static int requests_off_main = 0;
static int stop_threads = 0; /* under video_lock */
/* The main thread has seen that nothing was paid yet (under video_lock). */
static int video_go = 0;

static void on_call(void* user_data, const char* method) {
    (void)user_data;
    if (!pthread_equal(pthread_self(), main_thread)) requests_off_main = 1;
    if (strcmp(method, "showRewardedVideo") != 0) return;
    pthread_mutex_lock(&video_lock);
    ++video_requests;
    pthread_cond_signal(&video_asked);
    pthread_mutex_unlock(&video_lock);
}

/* The advertising SDK's thread: waits for the request (and for the main
 * thread to have looked at the gold before the video), reports the video
 * watched. */
static void* video_thread(void* unused) {
    (void)unused;
    pthread_mutex_lock(&video_lock);
    while ((video_requests == 0 || !video_go) && !stop_threads)
        pthread_cond_wait(&video_asked, &video_lock);
    int asked = video_requests > 0;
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
    check(gold() == gold0 + won, "nothing is paid before the video is watched");
    pthread_mutex_lock(&video_lock);
    video_go = 1;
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
    else {
        fprintf(stderr, "usage: %s checks DATA_DIR VERSION | video DATA_DIR | cycles DATA_DIR\n",
                argv[0]);
        return 2;
    }
    forget_lines();
    free(lines);
    free(reply);
    fprintf(stderr, "%s: %d failed\n", argv[1], failures);
    return failures ? 1 : 0;
}
