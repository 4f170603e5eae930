/*
 * Checks the engine's audio sources and clips against SDL_mixer, using tones the tests write
 * themselves so that lengths and sample counts are known beforehand. The fixture points the asset
 * store at a temporary folder, clears the played log and opens the mixer; a test then loads clips,
 * hands them to sources and reads the outcome back from the sources, the log or the mixer's own
 * channels. Frames are stepped by hand while sounds advance in real time, so a sound's end is
 * awaited on the wall clock and not with Loop::Step. Asset root, mixer and played log outlive a
 * single test, so the order of setup and teardown matters.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "EngineFixture.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class AudioTest : public EngineTest {
  protected:
    fs::path root;
    // The asset root is global, so the one found at setup is kept here and put back in TearDown.
    std::string previousRoot;

    void SetUp() override {
        EngineTest::SetUp();
        RegisterAudioComponents();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name keeps the folders of different tests apart, since several of them write
        // another tone under the same relative path.
        root = fs::temp_directory_path() /
               (std::string("pairlink-audio-") + info->name() + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::create_directories(root);
        previousRoot = Assets::Root();
        Assets::SetRoot(root.string());
        // Tests compare the whole log, so entries left by an earlier test would fail them.
        Audio::ClearPlayedLog();
        ASSERT_TRUE(Audio::Init(true));
    }
    void TearDown() override {
        // The game objects' fixture goes down while the mixer is still open. Unused clips are
        // dropped before the old root returns, so that the next test's "Sound/tone" is read from
        // its own folder and not answered with this one's.
        EngineTest::TearDown();
        Audio::Shutdown();
        Assets::UnloadUnusedAssets();
        Assets::SetRoot(previousRoot);
        fs::remove_all(root);
    }

    // A mono 16-bit sine tone.
    void WriteTone(const std::string& rel, double seconds, int rate = 22050) {
        // The fraction of a frame is cut off: 0.25 s at 22050 Hz gives 5512 frames, not 5512.5.
        // The tolerance in the length checks covers this.
        const auto frames = static_cast<uint32_t>(seconds * rate);
        const uint32_t dataBytes = frames * 2;
        std::string wav;
        // Appends the lowest byte first, as WAV requires, whatever the byte order of the machine:
        // put(16, 4) writes 16, 0, 0, 0.
        auto put = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
        };
        wav += "RIFF";
        // The RIFF size counts all that follows it: 4 bytes of "WAVE", 24 of the format chunk, 8
        // of the data header, then the samples.
        put(36 + dataBytes, 4);
        wav += "WAVEfmt ";
        put(16, 4);
        put(1, 2);  // PCM
        put(1, 2);  // mono
        put(static_cast<uint32_t>(rate), 4);
        // Bytes per second: one channel of two bytes per frame, so 44100 at the default rate. The
        // next two fields are the bytes per frame and the bits per sample.
        put(static_cast<uint32_t>(rate * 2), 4);
        put(2, 2);
        put(16, 2);
        wav += "data";
        put(dataBytes, 4);
        for (uint32_t i = 0; i < frames; ++i) {
            double v = std::sin(2 * 3.14159265 * 440 * i / rate) * 8000;
            // Going through int16_t keeps the sign in two's complement, and the mask leaves the
            // low 16 bits: -1 becomes 0xffff.
            put(static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffff, 2);
        }
        fs::create_directories((root / rel).parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a test loads it. Binary mode keeps sample bytes that look like line ends
        // unchanged.
        std::ofstream(root / rel, std::ios::binary) << wav;
    }

    // Each source sits on a game object of its own and starts out silent. The pointer is only
    // borrowed: it must not be used once that object is destroyed.
    AudioSource* NewSource(const std::shared_ptr<AudioClip>& clip, const char* name = "Speaker") {
        auto* source = GameObject::Create(name)->AddComponent<AudioSource>();
        source->clip = clip;
        return source;
    }

    // Waits on the wall clock (the dummy driver plays in real time) until the
    // condition holds, at most a few seconds.
    template <class F>
    static bool WaitFor(F condition) {
        // The steady clock is immune to changes of the system time. The condition is tested before
        // the deadline, so it is asked at least once, and a timeout answers false instead of
        // hanging the run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(AudioTest, ClipsComeFromTheAssetStoreWithTheirLength) {
    WriteTone("Sound/tone.wav", 0.5);
    auto clip = Assets::Load<AudioClip>("Sound/tone");
    ASSERT_TRUE(clip);
    EXPECT_NE(clip->chunk, nullptr);
    EXPECT_NEAR(clip->length, 0.5, 0.01);
    EXPECT_EQ(clip->path, "Sound/tone");

    auto copy = clip->Copy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->chunk, clip->chunk);
    EXPECT_EQ(copy->path, clip->path);
    EXPECT_FLOAT_EQ(copy->length, clip->length);

    EXPECT_FALSE(Assets::Load<AudioClip>("Sound/missing"));
    // A broken file is logged and answers nothing.
    fs::create_directories(root / "Sound");
    std::ofstream(root / "Sound/broken.wav") << "not a sound";
    // Created after the load of the missing clip, so that only the broken file can account for the
    // error counted below.
    LogCapture log;
    EXPECT_FALSE(Assets::Load<AudioClip>("Sound/broken"));
    EXPECT_GE(log.Count(LogLevel::ERROR), 1);
}

TEST_F(AudioTest, PlayStopMuteAndVolume) {
    WriteTone("Sound/tone.wav", 2.0);
    auto* source = NewSource(Assets::Load<AudioClip>("Sound/tone"));
    EXPECT_FALSE(source->IsPlaying());

    source->volume = 0.5f;
    source->Play();
    ASSERT_TRUE(source->IsPlaying());
    const int channel = source->Channel();
    ASSERT_GE(channel, 0);
    // A volume of -1 asks the mixer for the channel's level without changing it. The source's 0.5
    // becomes 64 of the mixer's 128 steps.
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);

    // Mute silences without stopping; set directly it applies by the end of the frame.
    source->mute = true;
    Loop::Step(1);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    EXPECT_TRUE(source->IsPlaying());
    // Unlike the field set above, the setter reaches the channel at once, with no frame in
    // between, and the earlier half volume comes back.
    source->SetMute(false);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
    source->SetVolume(1);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
    // The source's share of the mix scales whatever the volume is.
    source->mixLevel = 0.25f;
    source->SetVolume(0.5f);
    // Volume and share multiply: 0.5 * 0.25 * 128 = 16 steps.
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 8);
    source->mixLevel = 1;
    source->SetVolume(1);

    source->Pause();
    // Mix_Playing still counts a paused channel as playing, so the source's answer cannot rest on
    // that call alone.
    EXPECT_FALSE(source->IsPlaying());
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());

    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(Mix_Playing(channel));
    // Muting, changing the volume and resuming add no entries; the one Play does.
    EXPECT_EQ(Audio::PlayedLog(), std::vector<std::string>{"Sound/tone"});
}

TEST_F(AudioTest, ShortClipEndsOnItsOwnWhileALoopKeepsGoing) {
    WriteTone("Sound/blip.wav", 0.05);
    auto clip = Assets::Load<AudioClip>("Sound/blip");
    auto* looping = NewSource(clip, "Music");
    looping->loop = true;
    auto* once = NewSource(clip, "Effect");
    // Both play the same clip and the looping one starts first, so without its loop it would be
    // over by the time the other has ended.
    looping->Play();
    once->Play();
    EXPECT_TRUE(once->IsPlaying());
    // No frames run: the sound ends in real time, not game time.
    ASSERT_TRUE(WaitFor([&] { return !once->IsPlaying(); }));
    EXPECT_TRUE(looping->IsPlaying());
    EXPECT_NE(looping->Channel(), once->Channel());
}

TEST_F(AudioTest, SourcesHaveTheirOwnChannelsAndDestroyingOneHaltsIt) {
    WriteTone("Sound/tone.wav", 2.0);
    auto clip = Assets::Load<AudioClip>("Sound/tone");
    auto* a = NewSource(clip, "A");
    auto* b = NewSource(clip, "B");
    a->Play();
    b->Play();
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());

    // The number is read now because b must not be touched after its object is destroyed.
    const int channel = b->Channel();
    Destroy(b->GetGameObject());
    Loop::Step(1);
    EXPECT_FALSE(Mix_Playing(channel));

    // The freed channel serves the next source; a copy of a source shares none.
    auto* c = NewSource(clip, "C");
    c->Play();
    EXPECT_TRUE(c->IsPlaying());
    // The stopped source a still exists, yet the channel expected here is the one the destroyed b
    // gave back.
    EXPECT_EQ(c->Channel(), channel);
    GameObject* twin = Instantiate(c->GetGameObject());
    auto* copy = twin->GetComponent<AudioSource>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->clip, clip);
    EXPECT_FALSE(copy->IsPlaying());
    // -1 means that the source has no channel; the copy has not played yet.
    EXPECT_EQ(copy->Channel(), -1);
}

TEST_F(AudioTest, OneShotsPlayAlongsideAndStopWithTheSource) {
    // Two seconds are far longer than the test takes, so the silence after Stop cannot come from a
    // sound running out.
    WriteTone("Sound/bg.wav", 2.0);
    WriteTone("Sound/click.wav", 2.0);
    auto* source = NewSource(Assets::Load<AudioClip>("Sound/bg"));
    source->loop = true;
    source->Play();
    auto click = Assets::Load<AudioClip>("Sound/click");
    source->PlayOneShot(click, 0.5f);
    source->PlayOneShot(click);
    EXPECT_TRUE(source->IsPlaying());
    // Each one-shot is logged on its own, even when the same clip is played twice.
    EXPECT_EQ(Audio::PlayedLog(),
              (std::vector<std::string>{"Sound/bg", "Sound/click", "Sound/click"}));
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    Audio::ClearPlayedLog();
    EXPECT_TRUE(Audio::PlayedLog().empty());
}

TEST_F(AudioTest, PitchResamplesTheClip) {
    WriteTone("Sound/tone.wav", 1.0);
    auto clip = Assets::Load<AudioClip>("Sound/tone");
    auto* source = NewSource(clip);
    source->pitch = 2;
    source->Play();
    ASSERT_TRUE(source->IsPlaying());
    Mix_Chunk* playing = Mix_GetChunk(source->Channel());
    ASSERT_NE(playing, nullptr);
    EXPECT_NE(playing, clip->chunk);
    // At double pitch half the samples remain. The lengths are in bytes of the mixer's output
    // format, and 8 bytes are allowed for rounding.
    EXPECT_NEAR(static_cast<double>(playing->alen), clip->chunk->alen / 2.0, 8);

    // At normal pitch the channel plays the clip's own chunk again, so no resampled one may linger
    // from the first Play.
    source->pitch = 1;
    source->Play();
    EXPECT_EQ(Mix_GetChunk(source->Channel()), clip->chunk);
}

TEST_F(AudioTest, ViewTemplateSourcePlaysOnAwake) {
    // The file has to exist before the template is built, since building loads the clip by its
    // path and starts it without a frame being run.
    WriteTone("Sound/bg.wav", 2.0);
    Json description;
    ASSERT_TRUE(ParseJson(R"({"name": "Audio", "components": [
        {"type": "AudioSource", "clip": "Sound/bg", "loop": true, "playOnAwake": true,
         "volume": 0.25, "pitch": 1}]})",
                          description));
    GameObject* object = BuildFromTemplate(description);
    ASSERT_NE(object, nullptr);
    auto* source = object->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume, 0.25f);
    EXPECT_TRUE(source->IsPlaying());
    // Disabling stops it.
    object->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, WithoutAMixerEverythingIsSilentAndSafe) {
    WriteTone("Sound/tone.wav", 0.5);
    auto* early = NewSource(Assets::Load<AudioClip>("Sound/tone"), "Early");
    // A looping sound never ends by itself, so when it stops below, the shutdown is the cause.
    early->loop = true;
    early->Play();
    ASSERT_TRUE(early->IsPlaying());
    // Keeps the clip alive past the shutdown, which takes its samples away but leaves the clip
    // object.
    auto held = early->clip;
    Audio::Shutdown();
    EXPECT_FALSE(Audio::IsOpen());
    EXPECT_EQ(held->chunk, nullptr);
    EXPECT_FALSE(early->IsPlaying());

    Assets::UnloadUnusedAssets();
    WriteTone("Sound/other.wav", 0.25);
    auto clip = Assets::Load<AudioClip>("Sound/other");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length, 0.25, 0.01);  // read from the file without a mixer
    std::ofstream(root / "Sound/broken.wav") << "not a sound";
    EXPECT_FALSE(Assets::Load<AudioClip>("Sound/broken"));
    auto* source = NewSource(clip);
    // Without a mixer these calls have to pass quietly; both kinds of play still enter the log, as
    // the comparison below shows.
    source->Play();
    source->PlayOneShot(clip, 1);
    source->SetMute(true);
    source->SetVolume(0.3f);
    source->Pause();
    source->UnPause();
    EXPECT_FALSE(source->IsPlaying());
    source->Stop();
    EXPECT_TRUE(clip->Copy());
    EXPECT_EQ(Audio::PlayedLog(),
              (std::vector<std::string>{"Sound/tone", "Sound/other", "Sound/other"}));
    Loop::Step(1);
    // This source was playing when the mixer closed, so its removal has to cope with a channel
    // that is gone.
    Destroy(early->GetGameObject());
    Loop::Step(1);

    // Once the mixer opens, clips loaded in silence read their samples on first play.
    ASSERT_TRUE(Audio::Init(true));
    source->Play();
    // The source is still muted from above; muting does not count as stopped.
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NE(clip->chunk, nullptr);
}

TEST_F(AudioTest, AMixerWantedOnFirstUseOpensWithTheFirstSound) {
    WriteTone("Sound/tone.wav", 0.25);
    // What opens it: a sound loaded, a question about the output; a shutdown
    // before either forgets the wish.
    const std::vector<std::pair<const char*, std::function<bool()>>> uses = {
        {"a sound loaded",
         [] {
             auto clip = Assets::Load<AudioClip>("Sound/tone");
             return clip && clip->chunk != nullptr;
         }},
        {"asked whether open", [] { return Audio::IsOpen(); }},
        {"asked for its driver", [] { return Audio::DriverName() == "dummy"; }},
        {"shut down first",
         [] {
             // IsOpen alone would open the mixer, as the second case shows; after a shutdown it
             // must not.
             Audio::Shutdown();
             return !Audio::IsOpen();
         }},
    };
    for (const auto& [name, use] : uses) {
        SCOPED_TRACE(name);
        // Each case starts with a closed mixer and no cached clip, as a clip kept from an earlier
        // case could be answered without opening anything.
        Audio::Shutdown();
        Assets::UnloadUnusedAssets();
        Audio::InitOnFirstUse(true);
        // Asking whether the mix is recorded opens nothing when no recording is asked for.
        EXPECT_FALSE(Audio::IsRecording());
        // Only the wish is noted so far: SDL's audio subsystem is not running.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_TRUE(use());
        // The case is recognised by its name, so renaming it in the table means changing it here
        // too.
        const bool opens = std::string(name) != "shut down first";
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO) != 0, opens);
    }
}

TEST_F(AudioTest, MissingSoundDeviceFallsBackToTheDummyDriver) {
    // The fixture's mixer is already open; it has to close before Init can choose a driver anew.
    Audio::Shutdown();
    const char* before = SDL_getenv("SDL_AUDIODRIVER");
    // Copied into a string, because the pointer may no longer be valid once the variable is
    // overwritten.
    std::string saved = before ? before : "";
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    EXPECT_TRUE(Audio::Init());
    EXPECT_EQ(Audio::DriverName(), "dummy");
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "dummy audio driver"));
    EXPECT_EQ(log.Count(LogLevel::WARNING), 0);
    // The checks above do not end the test when they fail, so the variable is restored in any
    // case. An unset or empty one becomes "dummy" for the tests that follow.
    if (saved.empty())
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    else
        SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

}  // namespace
