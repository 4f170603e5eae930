// A host hands the game its window and its app's life: the game draws into
// the host's window, reads SDL's queue only when let, and holds still while
// the app is in the background.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/EngineContext.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "pairlink/host.h"
#include "progress/SaveModel.h"
#include "services/AudioManager.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty data directory and puts the host settings back afterwards. Those
// settings belong to the process and not to the fixture, so a window or flag left behind would
// leak into the next test.
class HostWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::remove_all(data); }
    void TearDown() override {
        // The stop has to come first, since the window cannot be changed while the game runs. It
        // also covers tests that left early through a failed ASSERT.
        pairlink_host_stop();
        pairlink_host_set_window(nullptr);
        pairlink_host_set_native_window(nullptr);
        pairlink_host_open_own_window(0);
        pairlink_host_use_sdl_events(0);
        // With an error code the removal reports failure instead of throwing out of the tear-down.
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    // Starts the game with the common options followed by the extra ones and hands back the
    // start's answer, 0 for success.
    int Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"host",       "--headless",
                                         "--data-dir", data.string(),
                                         "--assets",   PAIRLINK_ASSET_ROOT,
                                         "--seed",     "3",
                                         "--level",    "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers are collected only once args is complete. An insert may move the strings,
        // and pointers taken earlier would then dangle.
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return pairlink_host_start(static_cast<int>(argv.size()), argv.data());
    }

    fs::path data = fs::temp_directory_path() / ("pairlink-window-" + std::to_string(::getpid()));
};

// Pixels of the window's surface that are not black.
int LitPixels(SDL_Window* window) {
    // The surface belongs to the window and must not be freed here. A window without one counts as
    // having no lit pixels, which fails the caller's check instead of crashing.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return 0;
    int lit = 0;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            Uint32 pixel = 0;
            // Rows are pitch bytes apart, which may be more than the width needs. At 4 bytes per
            // pixel, pixel (2, 1) starts at pitch + 8. Copying just BytesPerPixel bytes into a
            // zeroed value avoids unaligned reads and reading past the pixel in narrower formats.
            std::memcpy(&pixel,
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                            x * surface->format->BytesPerPixel,
                        surface->format->BytesPerPixel);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            if (r || g || b) ++lit;
        }
    SDL_UnlockSurface(surface);
    return lit;
}

void ClearSurface(SDL_Window* window) {
    // Black is what LitPixels does not count, so after this each lit pixel has been drawn anew.
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) SDL_FillRect(surface, nullptr, 0);
}

TEST_F(HostWindowTest, TheGameDrawsIntoTheHostsWindowRunAfterRunAndLeavesItTheHosts) {
    struct Case {
        const char* what;
        bool hostRenderer;
    };
    for (const Case& c :
         {Case{"the game's own renderer", false}, Case{"the host's renderer", true}}) {
        SCOPED_TRACE(c.what);
        // SDL counts the users of a subsystem. The host takes its own share here and gives it back
        // at the end of the case, so video still running after that would mean the game had kept a
        // share.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Window* window = SDL_CreateWindow("host", 0, 0, 270, 480, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_Renderer* renderer =
            c.hostRenderer ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        ASSERT_EQ(pairlink_host_set_window(window), 0);
        // The second run shows that a stop leaves the window fit for another start.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run + 1));
            fs::remove_all(data);
            // Without this the picture of the first run could still be on the surface and satisfy
            // the pixel check of the second.
            if (!c.hostRenderer) ClearSurface(window);
            ASSERT_EQ(Start(), 0);
            EXPECT_EQ(pairlink_host_set_window(nullptr), -1) << "no change while running";
            for (int i = 0; i < 30; ++i) ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
            EXPECT_EQ(engine::Screen::Width(), 270);
            EXPECT_EQ(engine::Screen::Height(), 480);
            // More than half of the window's 129600 pixels, that is over 64800, must be something
            // other than black.
            EXPECT_GT(LitPixels(window), 270 * 480 / 2) << "the board is on the host's window";
            pairlink_host_stop();
            // SDL answers 0 for a window it no longer knows.
            EXPECT_NE(SDL_GetWindowID(window), 0u) << "the window is still the host's";
            EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << "the host's video stays";
            // In the first case renderer is null, so the game must have destroyed the one it made;
            // in the second the host's own renderer must still be attached.
            EXPECT_EQ(SDL_GetRenderer(window), renderer);
        }
        // The game lets go of the window before the host destroys it, and this is accepted now
        // because the game is stopped.
        ASSERT_EQ(pairlink_host_set_window(nullptr), 0);
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "the game's share of the video is given back";
    }
}

TEST_F(HostWindowTest, AWindowTheGameCannotDrawIntoStartsNothing) {
    // SDL's dummy video reaches no native window.
    int handle = 0;
    ASSERT_EQ(pairlink_host_set_native_window(&handle), 0);
    // The start fails with 1, and the checks below make sure that it undid whatever it had already
    // set up.
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 0);
    EXPECT_FALSE(engine::EngineContext::Running()) << "nothing of the start is left";
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    // The bad handle would make the next start fail as well, so it is withdrawn first.
    ASSERT_EQ(pairlink_host_set_native_window(nullptr), 0);
    ASSERT_EQ(Start(), 0) << "the data directory is free for the next start";
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 1);
}

TEST_F(HostWindowTest, SdlsQueueIsTheGamesOnlyWhenTheHostLetsIt) {
    struct Case {
        const char* what;
        int useSdlEvents;
        int frameAnswer;  // after a back key pushed into SDL's queue
        int leftQueued;
    };
    for (const Case& c :
         {Case{"the game reads the queue", 1, 0, 0}, Case{"the queue is the host's", 0, 1, 1}}) {
        SCOPED_TRACE(c.what);
        pairlink_host_open_own_window(1);
        // Set anew for each case and before Start, because the two cases differ only in this flag.
        pairlink_host_use_sdl_events(c.useSdlEvents);
        ASSERT_EQ(Start({"--size", "300x500"}), 0);
        ASSERT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << "a window's game starts SDL's video";
        EXPECT_EQ(engine::Screen::Width(), 300);
        ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
        // Opening a window may queue events of its own. They are thrown away so that the back key
        // is the only thing left to read.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_Event back{};
        back.type = SDL_KEYDOWN;
        back.key.keysym.sym = SDLK_AC_BACK;
        ASSERT_EQ(SDL_PushEvent(&back), 1);
        EXPECT_EQ(pairlink_host_frame(1.0 / 60), c.frameAnswer);
        // Peeking with no array counts the matching events and leaves them queued. If the game
        // read the key, it ended with 0 and none is left; otherwise it goes on with 1 and the key
        // is still there for the host.
        EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN),
                  c.leftQueued);
        pairlink_host_stop();
        EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "what the game started, it shuts down";
    }
}

TEST_F(HostWindowTest, ThePausedGameIsWrittenSilentAndStillUntilItResumes) {
    ASSERT_EQ(Start(), 0);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(pairlink_host_frame(1.0 / 60), 1);
    AudioManager* audio = AudioManager::Peek();
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->musicSource && audio->musicSource->IsPlaying()) << "the music plays";
    // Mix_Paused(-1) gives the number of paused channels and not a yes or no, so later values are
    // compared with this one.
    const int pausedBefore = Mix_Paused(-1);

    // A change that waits for the next write of the record.
    SaveModel::NotifySwitch(false);
    pairlink_host_pause();
    // Pausing twice must be the same as pausing once: the single resume further down has to undo
    // both.
    pairlink_host_pause();
    // The game is still running and merely paused, so finding the change in the file shows that
    // the pause itself wrote it.
    std::ifstream file(data / "prefs.json");
    std::stringstream text;
    text << file.rdbuf();
    // The record is a JSON text stored as a string inside the JSON file, so its quotes are
    // escaped. The characters looked for are notifySwitch\":false.
    EXPECT_NE(text.str().find("notifySwitch\\\":false"), std::string::npos) << text.str();
    EXPECT_TRUE(engine::Audio::OutputPaused());
    EXPECT_GT(Mix_Paused(-1), pausedBefore) << "the music holds";

    const int64_t frame = engine::Time::FrameCount();
    const double time = engine::Time::GameTime();
    // A paused game answers 1 and not 0, so a host that stops on 0 keeps it alive. Neither the
    // frame count nor the game time may move meanwhile.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pairlink_host_frame(1.0 / 60), 1);
    EXPECT_EQ(engine::Time::FrameCount(), frame);
    EXPECT_EQ(engine::Time::GameTime(), time);

    pairlink_host_resume();
    EXPECT_FALSE(engine::Audio::OutputPaused());
    EXPECT_EQ(Mix_Paused(-1), pausedBefore);
    EXPECT_TRUE(audio->musicSource->IsPlaying());
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 1);
    // Exactly one more than before the pause: the ten frames in between were not counted, nor are
    // they made up for.
    EXPECT_EQ(engine::Time::FrameCount(), frame + 1);

    // The rest of the app's life: a low-memory notice, a rotated screen with
    // a notch; the game plays on.
    pairlink_host_low_memory();
    pairlink_host_resize(600, 1000);
    // The top inset is 80 and the bottom one 40. The safe height is therefore 1000 - 120 = 880,
    // and its y is 40 because the rectangle is measured from the bottom.
    pairlink_host_safe_area(0, 80, 0, 40);
    EXPECT_EQ(engine::Screen::Width(), 600);
    const engine::Rect safe = engine::Screen::SafeArea();
    EXPECT_EQ(safe.height, 1000 - 120);
    EXPECT_EQ(safe.y, 40) << "the safe area starts above the bottom inset";
    EXPECT_EQ(pairlink_host_frame(1.0 / 60), 1);
    // TearDown stops the game once more, so a second stop has to be harmless.
    pairlink_host_stop();
}

}  // namespace
