// The music and sound effects of the game over the mixer's dummy driver.
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "CoreTestSupport.h"
#include "EngineFixture.h"
#include "app/GameComponents.h"
#include "core/iResourceManager.h"
#include "engine/Audio.h"
#include "engine/Automation.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "services/AudioAutomation.h"
#include "services/AudioManager.h"
#include "services/RecentList.h"

namespace {

class AudioManagerTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameComponents();
        engine::RegisterAudioComponents();
        ASSERT_TRUE(engine::Audio::Init(true));
        assets = std::make_unique<coretest::AssetRoot>(PAIRLINK_ASSET_ROOT);
        coretest::UseConfig(coretest::SmallConfig());
        coretest::ResetProgress();
        SaveModel::CreateSave();
        AudioManager::playedEffects.clear();
        AudioManager::droppedEffects = 0;
        audio = AudioManager::Instance();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Audio::Shutdown();
        assets.reset();
        coretest::ResetProgress();
        Config::Destory();
    }
    std::unique_ptr<coretest::AssetRoot> assets;
    AudioManager* audio = nullptr;
};

TEST_F(AudioManagerTest, SetsUpOneMusicAndTwoEffectSources) {
    ASSERT_EQ(audio->audioSourceList.size(), 3u);
    EXPECT_EQ(audio->musicSource.Get(), audio->audioSourceList[0].Get());
    EXPECT_EQ(audio->effectSource.Get(), audio->audioSourceList[1].Get());
    EXPECT_EQ(audio->effectSource1.Get(), audio->audioSourceList[2].Get());
    EXPECT_TRUE(audio->musicSource->loop);
    EXPECT_EQ(AudioManager::Instance(), audio);
}

// Every sound is made with its peak just under full scale, so the sources
// share the mix: the music and both effect channels sounding their loudest at
// the same instant still stay under full scale.
TEST_F(AudioManagerTest, MusicAndBothEffectsTogetherStayUnderFullScale) {
    EXPECT_FLOAT_EQ(audio->musicSource->mixLevel, AudioManager::MUSIC_MIX_LEVEL);
    EXPECT_FLOAT_EQ(audio->effectSource->mixLevel, AudioManager::EFFECT_MIX_LEVEL);
    EXPECT_FLOAT_EQ(audio->effectSource1->mixLevel, AudioManager::EFFECT_MIX_LEVEL);

    auto peak = [](const char* path) {
        auto clip = iResourceManager::Load<engine::AudioClip>(path);
        EXPECT_TRUE(clip && clip->EnsureLoaded()) << path;
        if (!clip || !clip->chunk) return 1.0;
        int channels = 0, frequency = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        EXPECT_EQ(format, AUDIO_S16SYS);
        const auto* samples = reinterpret_cast<const Sint16*>(clip->chunk->abuf);
        int loudest = 0;
        for (Uint32 i = 0; i < clip->chunk->alen / 2; ++i)
            loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
        return loudest / 32768.0;
    };
    const double music = peak("Sound/bg");
    std::vector<double> effects = {peak("Sound/click"), peak("Sound/clear"),
                                   peak("Sound/gameFinish")};
    std::sort(effects.rbegin(), effects.rend());
    // What the channels are given: the level of each, in the mixer's steps.
    audio->PlayBGM("Sound/bg");
    audio->PlaySingle("Sound/clear");
    audio->PlaySingle("Sound/gameFinish");
    auto level = [](engine::AudioSource* source) {
        return Mix_Volume(source->Channel(), -1) / static_cast<double>(MIX_MAX_VOLUME);
    };
    const double worst = music * level(audio->musicSource.Get()) +
                         effects[0] * level(audio->effectSource.Get()) +
                         effects[1] * level(audio->effectSource1.Get());
    EXPECT_LT(worst, 0.95) << "music " << music << ", effects " << effects[0] << ", " << effects[1];
    // Still well audible: the effects above the music.
    EXPECT_GT(level(audio->effectSource.Get()), level(audio->musicSource.Get()));
    EXPECT_GT(level(audio->musicSource.Get()), 0.2);
}

TEST_F(AudioManagerTest, EffectsTakeTheFreeChannelAndFollowTheSoundSwitch) {
    audio->PlaySingle("Sound/clear");
    audio->PlaySingle("Sound/gameFinish");
    auto third = audio->PlaySingle("Sound/clear");
    EXPECT_EQ(audio->effectSource->clip->path, "Sound/clear");
    EXPECT_EQ(audio->effectSource1->clip, third);  // the second was cut off
    EXPECT_EQ(AudioManager::playedEffects,
              (std::vector<std::string>{"Sound/clear", "Sound/gameFinish", "Sound/clear"}));

    SaveModel::SoundSwith(false);
    auto silent = audio->PlaySingle("Sound/click");
    ASSERT_NE(silent, nullptr);  // still loaded and copied
    EXPECT_EQ(AudioManager::playedEffects.size(), 3u);

    engine::LogCapture log;
    EXPECT_EQ(audio->PlaySingle("Sound/none"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "声音数据没有读取到：Sound/none"));
}

TEST_F(AudioManagerTest, EffectVolumeOutsideZeroToOnePlaysAtFull) {
    auto clip = iResourceManager::Load<engine::AudioClip>("Sound/click");
    ASSERT_NE(clip, nullptr);
    for (auto [given, played] : {std::pair{1.5f, 1.0f}, {-0.2f, 1.0f}, {0.3f, 0.3f}}) {
        audio->effectSource->Stop();
        audio->PlaySingle(clip, given);
        EXPECT_FLOAT_EQ(audio->effectSource->volume, played) << given;
    }
}

TEST_F(AudioManagerTest, MusicStartsOnceAndTheSwitchOnlyMutesIt) {
    audio->PlayBGM("Sound/bg");
    ASSERT_TRUE(audio->IsMusicPlaying());
    const int channel = audio->musicSource->Channel();
    audio->PlayBGM("Sound/bg");
    EXPECT_EQ(audio->musicSource->Channel(), channel);
    EXPECT_TRUE(audio->IsMusicPlaying());

    SaveModel::MusicSwith(false);
    audio->SetMusicOn(SaveModel::MusicSwith());
    EXPECT_TRUE(audio->musicSource->mute);
    EXPECT_TRUE(audio->IsMusicPlaying());
    EXPECT_TRUE(audio->isAnySoundOn());  // the effect sources are not muted
    audio->SetMusicOn(true);
    EXPECT_FALSE(audio->musicSource->mute);

    audio->SetSoundOn(false);
    EXPECT_EQ(engine::Prefs::GetString("UseSound"), "no");
    EXPECT_TRUE(audio->effectSource->mute);
    EXPECT_TRUE(audio->effectSource1->mute);
}

// The list's names are looked up under "Sounds/"; a tree holds "Sounds/first"
// (0.8 s), "Sounds/second" and, beside them, "Sound/second", which a list never
// reaches.
TEST_F(AudioManagerTest, ListPlaysOneAfterAnotherAndSkipsMissingNames) {
    namespace fs = std::filesystem;
    const fs::path built = fs::path(PAIRLINK_ASSET_ROOT) / "Sound";
    const fs::path tree =
        fs::temp_directory_path() / ("pairlink_sound_list_" + std::to_string(::getpid()));
    fs::remove_all(tree);
    fs::create_directories(tree / "Sounds");
    fs::create_directories(tree / "Sound");
    fs::copy_file(built / "clear.wav", tree / "Sounds" / "first.wav");
    fs::copy_file(built / "click.wav", tree / "Sounds" / "second.wav");
    fs::copy_file(built / "click.wav", tree / "Sound" / "third.wav");
    {
        coretest::AssetRoot soundsTree(tree.string());
        engine::LogCapture log;
        audio->PlayAList({"first", "missing", "third", "second"});
        engine::Loop::Step(1);
        EXPECT_EQ(AudioManager::playedEffects, (std::vector<std::string>{"Sounds/first"}));
        engine::Loop::Step(40);  // about 0.68 s: the first clip is still playing
        EXPECT_EQ(AudioManager::playedEffects.size(), 1u);
        engine::Loop::Step(15);  // past 0.8 s: the missing names are skipped at once
        EXPECT_EQ(AudioManager::playedEffects,
                  (std::vector<std::string>{"Sounds/first", "Sounds/second"}));
        EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "first"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "No Sound file!!:missing"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "No Sound file!!:third"));
    }
    fs::remove_all(tree);
}

// The snapshot's "sounds" and "music" follow what the player really did.
TEST_F(AudioManagerTest, SnapshotListsPlayedEffectsAndTheMusicChannel) {
    InstallAudioAutomation();
    auto member = [](const char* name) { return engine::Automation::Snapshot()[name]; };
    const engine::Json silence =
        engine::Json::parse(R"({"clip":null,"playing":false,"muted":false,"paused":false})");
    EXPECT_EQ(member("sounds"), engine::Json::array());
    EXPECT_EQ(member("music"), silence);

    audio->PlayBGM("Sound/bg");
    audio->PlaySingle("Sound/click");
    SaveModel::SoundSwith(false);
    audio->PlaySingle("Sound/clear");  // not heard, so not listed
    SaveModel::SoundSwith(true);
    audio->PlaySingle("Sound/gameFinish");
    audio->PlaySingle("Sound/none");  // no such sound
    SaveModel::MusicSwith(false);
    audio->SetMusicOn(SaveModel::MusicSwith());
    EXPECT_EQ(member("sounds"), engine::Json::parse(R"(["Sound/click","Sound/gameFinish"])"));
    EXPECT_EQ(
        member("music"),
        engine::Json::parse(R"({"clip":"Sound/bg","playing":true,"muted":true,"paused":false})"));

    audio->SetMusicOn(true);
    EXPECT_EQ(member("music")["muted"], false);
    EXPECT_EQ(member("music")["playing"], true);
    audio->PauseMusic();
    EXPECT_EQ(member("music")["playing"], false);
    EXPECT_EQ(member("music")["paused"], true);
    audio->ResumeMusic();
    EXPECT_EQ(member("music")["playing"], true);
    EXPECT_EQ(member("music")["paused"], false);

    // Without a player the music is silent; the effects played stay listed.
    engine::Destroy(audio->GetGameObject());
    engine::Loop::Step(1);
    ASSERT_EQ(AudioManager::Peek(), nullptr);
    EXPECT_EQ(member("music"), silence);
    EXPECT_EQ(member("sounds").size(), 2u);
}

// A run of days keeps the snapshot as small as a run of minutes: the list
// holds the latest effects and says how many older ones it let go.
TEST_F(AudioManagerTest, TheSnapshotKeepsTheLatestEffectsAndCountsTheRest) {
    InstallAudioAutomation();
    auto member = [](const char* name) { return engine::Automation::Snapshot()[name]; };
    EXPECT_EQ(member("soundsDropped"), 0);
    const size_t played = RecentList::KEEP + 44;
    for (size_t i = 0; i < played; ++i) {
        audio->effectSource->Stop();
        audio->effectSource1->Stop();
        audio->PlaySingle(i + 1 == played ? "Sound/gameFinish" : "Sound/clear");
    }
    const engine::Json sounds = member("sounds");
    ASSERT_EQ(sounds.size(), RecentList::KEEP);
    EXPECT_EQ(sounds.back(), "Sound/gameFinish");
    EXPECT_EQ(member("soundsDropped"), 44);
}

}  // namespace
