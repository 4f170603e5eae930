/*
 * Checks that the audio shutdown used on exit stops all sound and frees the clips' data while
 * leaving SDL's audio subsystem running, and that audio can be opened again afterwards. The
 * fixture writes a generated WAV file under a temporary asset root and opens audio before the test
 * body runs.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "EngineFixture.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class AudioExitTest : public EngineTest {
  protected:
    fs::path root;
    std::string previousRoot;
    void SetUp() override {
        EngineTest::SetUp();
        RegisterAudioComponents();
        root = fs::temp_directory_path() /
               ("pairlink-audio-exit-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "Sound");
        previousRoot = Assets::Root();
        Assets::SetRoot(root.string());
        // A mono 16-bit tone of two seconds.
        const uint32_t rate = 22050, frames = rate * 2, bytes = frames * 2;
        std::string wav;
        // Appends the lowest n bytes of v, low byte first, as WAV requires. With v = 22050
        // (0x5622) and n = 4 it writes 22 56 00 00 in hex.
        auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
        };
        wav += "RIFF";
        // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 88200
        // of samples give 88236.
        put(36 + bytes, 4);
        wav += "WAVEfmt ";
        put(16, 4);
        // Format 1 is plain PCM, and the next value is the channel count.
        put(1, 2);
        put(1, 2);
        put(rate, 4);
        // Bytes per second, at two bytes for each mono frame. The next two values are the bytes
        // per frame and the bits per sample.
        put(rate * 2, 4);
        put(2, 2);
        put(16, 2);
        wav += "data";
        put(bytes, 4);
        for (uint32_t i = 0; i < frames; ++i)
            put(static_cast<uint16_t>(static_cast<int16_t>(std::sin(i * 0.1) * 6000)), 2);
        // Binary mode keeps sample bytes that look like a newline from being translated on some
        // platforms.
        std::ofstream(root / "Sound/tone.wav", std::ios::binary) << wav;
        ASSERT_TRUE(Audio::Init(true));
    }
    void TearDown() override {
        EngineTest::TearDown();
        Audio::Shutdown();
        Assets::UnloadUnusedAssets();
        Assets::SetRoot(previousRoot);
        fs::remove_all(root);
    }
};

TEST_F(AudioExitTest, ShuttingDownForExitSilencesAndFreesWithoutClosingTheDevice) {
    auto clip = Assets::Load<AudioClip>("Sound/tone");
    ASSERT_TRUE(clip);
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->clip = clip;
    // Looping keeps the source from finishing on its own, so silence after the shutdown can only
    // come from the shutdown.
    source->loop = true;
    source->Play();
    auto shot = clip->Copy();
    source->PlayOneShot(shot, 1);
    ASSERT_TRUE(source->IsPlaying());

    Audio::ShutdownForExit();
    EXPECT_FALSE(Audio::IsOpen());
    EXPECT_EQ(Audio::DriverName(), "");
    EXPECT_FALSE(source->IsPlaying());
    // The test still holds both clips, so the shutdown must free the sound data inside them and
    // null the pointers, for the copy as well as the original.
    EXPECT_EQ(clip->chunk, nullptr);
    EXPECT_EQ(shot->chunk, nullptr);
    // The device is still there, with nothing left to play.
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(Mix_Playing(-1), 0);
    // Sources and clips stay safe to use in silence.
    source->Play();
    source->Stop();
    EXPECT_TRUE(clip->Copy());

    // Opening again closes what was left first and plays as before.
    ASSERT_TRUE(Audio::Init(true));
    // Playing again has to give the emptied clip its sound data back.
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NE(clip->chunk, nullptr);
    // The full shutdown does end SDL audio, unlike the one for exit. TearDown calls it a second
    // time, so it must tolerate being repeated.
    Audio::Shutdown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
