#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Audio.h"
#include "engine/Tasks.h"

// The background music and the short sound effects: one source for music and
// two for effects on its own object, so that a new effect can start while
// another is still playing. The player record's switches decide what is heard.
class AudioManager : public PersistentSingleton<AudioManager> {
    PL_COMPONENT(AudioManager)

  public:
    static constexpr const char* MAIN_BGM = "Sounds/music/main_BGM";
    static constexpr const char* PLAY_BGM = "Sounds/Game/play_BGM";
    static constexpr const char* BUTTON_SOUND = "Sounds/music/button";
    // Every sound is made loud (its peak just under full scale), so the three
    // sources share the mix: music and both effects at once stay under the
    // loudest clip's peak and never clip. Effects sit above the music.
    static constexpr float MUSIC_MIX_LEVEL = 0.3f;
    static constexpr float EFFECT_MIX_LEVEL = 0.35f;

    engine::Ref<engine::AudioSource> effectSource;
    engine::Ref<engine::AudioSource> effectSource1;
    engine::Ref<engine::AudioSource> musicSource;
    std::vector<engine::Ref<engine::AudioSource>> audioSourceList;
    float low_pitch_range = 0.95f;
    float high_pitch_range = 1.05f;
    bool enableBGM = true;

    // The latest effects that really started, by asset path, oldest first
    // (nothing is added while the sound switch is off): at most
    // RecentList::KEEP, the older ones counted in droppedEffects.
    static inline std::vector<std::string> playedEffects;
    static inline long long droppedEffects = 0;
    // The asset path of the music that was last started, "" before any.
    std::string musicPath;

    AudioManager() = default;
    // A copy starts without sources of its own; Awake collects or adds them.
    AudioManager(const AudioManager& other);

    void PlayBGM(const std::string& bgmPath);
    // Loads the clip, plays a private copy at volume 1 and returns the copy;
    // null (and a log line) when there is no such sound.
    std::shared_ptr<engine::AudioClip> PlaySingle(const std::string& audioPath);
    void PlaySingle(const std::shared_ptr<engine::AudioClip>& clip);
    void PlaySingle(const std::shared_ptr<engine::AudioClip>& clip, float volume);
    void SetMusicOn(bool music_on);
    void SetSoundOn(bool sound_on);
    bool isAnySoundOn() const;
    void SetMusicPitch(float pitch);
    // Runs the action one second later; plays nothing.
    void PlayButtonSound(std::function<void()> action);
    void PlayButtonSound() {}
    // Plays "Sounds/" + each name, one after another.
    void PlayAList(std::vector<std::string> names);
    // One of the clips at a slightly random pitch on the first effect source,
    // whatever the sound switch says.
    void Randomize_sound_fax(const std::vector<std::shared_ptr<engine::AudioClip>>& clips);

    // The music source is running (muted or not) and not held.
    bool IsMusicPlaying() const;
    // Holds the music where it is (while a video plays, say) and lets it go
    // on from there; the music switch is untouched. Holds do not nest.
    void PauseMusic();
    void ResumeMusic();
    bool IsMusicPaused() const { return _musicPaused; }

  protected:
    void Awake() override;

  private:
    engine::Routine PlayListRoutine(std::vector<std::string> names);
    bool _musicStarted = false;
    bool _musicPaused = false;
};
