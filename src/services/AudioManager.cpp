/*
 * Plays music on one audio source and effects on two others, all on the manager's own object.
 * Awake collects or adds the sources, and the play methods then load clips through the resource
 * manager and hand them to a source. The player record's switches act differently: with sound off
 * PlaySingle starts nothing, while with music off the track runs on muted. Effects that start with
 * a clip are noted in a static list, which outlives any single manager.
 */
#include "services/AudioManager.h"

#include "core/iResourceManager.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "progress/SaveModel.h"
#include "services/RecentList.h"
#include "services/TaskRunner.h"

// Only the pitch range and the music permission are carried over; the source handles, the music
// path and the started and paused flags begin at their defaults.
AudioManager::AudioManager(const AudioManager& other)
    : PersistentSingleton<AudioManager>(other),
      low_pitch_range(other.low_pitch_range),
      high_pitch_range(other.high_pitch_range),
      enableBGM(other.enableBGM) {}

void AudioManager::Awake() {
    PersistentSingleton<AudioManager>::Awake();
    // An object already marked for destruction must not set up sources.
    if (GetGameObject()->IsPendingDestroy()) return;
    audioSourceList.clear();
    // Sources already on the object are reused in the order they are found, the first for music
    // and the next two for effects; three new ones are added only when there are none.
    for (engine::AudioSource* source : GetGameObject()->GetComponents<engine::AudioSource>())
        audioSourceList.emplace_back(source);
    if (audioSourceList.empty())
        for (int i = 0; i < 3; ++i)
            audioSourceList.emplace_back(GetGameObject()->AddComponent<engine::AudioSource>());
    // An object set up with fewer than three sources shares the last one.
    auto at = [&](size_t i) {
        return audioSourceList[i < audioSourceList.size() ? i : audioSourceList.size() - 1];
    };
    musicSource = at(0);
    effectSource = at(1);
    effectSource1 = at(2);
    if (engine::AudioSource* music = musicSource.Get()) music->loop = true;
    for (auto* source : {effectSource.Get(), effectSource1.Get()})
        if (source) source->mixLevel = EFFECT_MIX_LEVEL;
    if (engine::AudioSource* music = musicSource.Get()) music->mixLevel = MUSIC_MIX_LEVEL;
}

void AudioManager::PlayBGM(const std::string& bgmPath) {
    if (!enableBGM) return;
    engine::AudioSource* music = musicSource.Get();
    if (!music) return;
    auto clip = iResourceManager::Load<engine::AudioClip>(bgmPath);
    // Asking for the track that is already loaded does not restart it; only its mute state is
    // brought in line with the switch.
    if (music->clip && clip && music->clip->path == clip->path) {
        SetMusicOn(SaveModel::MusicSwith());
        return;
    }
    music->clip = clip;
    music->loop = true;
    music->Play();
    musicPath = bgmPath;
    // Stays false when the clip failed to load; IsMusicPlaying goes by this flag when no sound
    // device is open.
    _musicStarted = clip != nullptr;
    SetMusicOn(SaveModel::MusicSwith());
}

std::shared_ptr<engine::AudioClip> AudioManager::PlaySingle(const std::string& audioPath) {
    auto clip = iResourceManager::Load<engine::AudioClip>(audioPath);
    if (!clip) {
        engine::Log::Info("声音数据没有读取到：" + audioPath);
        return nullptr;
    }
    std::shared_ptr<engine::AudioClip> copy = clip->Copy();
    PlaySingle(copy, 1);
    return copy;
}

void AudioManager::PlaySingle(const std::shared_ptr<engine::AudioClip>& clip) {
    PlaySingle(clip, 1);
}

void AudioManager::PlaySingle(const std::shared_ptr<engine::AudioClip>& clip, float volume) {
    if (!SaveModel::SoundSwith()) return;
    engine::AudioSource* source = effectSource.Get();
    // Two effects can overlap. A third one started while both sources are busy takes the second
    // source and replaces what it was playing.
    if (source && source->IsPlaying()) source = effectSource1.Get();
    if (!source) return;
    source->clip = clip;
    // A volume out of range becomes full volume and is not clamped to the nearer end: 1.5 and -0.2
    // both play at 1.
    source->volume = (volume < 0 || volume > 1) ? 1.0f : volume;
    source->Play();
    if (clip) RecentList::Push(playedEffects, clip->path, droppedEffects);
}

void AudioManager::SetMusicOn(bool music_on) {
    // Muting does not stop the source, so music switched back on is heard from where it has got
    // to.
    if (engine::AudioSource* music = musicSource.Get()) music->SetMute(!music_on);
}

void AudioManager::SetSoundOn(bool sound_on) {
    engine::Prefs::SetString("UseSound", sound_on ? "yes" : "no");
    engine::Prefs::Save();
    for (auto* source : {effectSource.Get(), effectSource1.Get()})
        if (source) source->SetMute(!sound_on);
}

// Goes by the mute flags alone: an idle source that is not muted counts as on, and so does the
// music source.
bool AudioManager::isAnySoundOn() const {
    for (const auto& ref : audioSourceList)
        if (engine::AudioSource* source = ref.Get())
            if (!source->mute) return true;
    return false;
}

void AudioManager::SetMusicPitch(float pitch) {
    if (engine::AudioSource* music = musicSource.Get()) music->pitch = pitch;
}

void AudioManager::PlayButtonSound(std::function<void()> action) {
    TaskRunner::Instance()->WaitForSeconds(1, std::move(action));
}

void AudioManager::PlayAList(std::vector<std::string> names) {
    StartTask(PlayListRoutine(std::move(names)));
}

// The names are taken by value because the routine outlives the call that starts it; a reference
// could dangle after the first wait.
engine::Routine AudioManager::PlayListRoutine(std::vector<std::string> names) {
    for (const std::string& name : names) {
        engine::Log::Info(name);
        auto clip = iResourceManager::Load<engine::AudioClip>("Sounds/" + name);
        if (!clip) {
            engine::Log::Warning("No Sound file!!:" + name);
            continue;
        }
        std::shared_ptr<engine::AudioClip> copy = clip->Copy();
        PlaySingle(copy, 1);
        // Waiting for the clip's length keeps the sounds from overlapping. The wait also runs when
        // the sound switch kept the clip silent, while a missing file is skipped without one.
        co_await engine::WaitSeconds{static_cast<double>(copy->length)};
    }
}

void AudioManager::Randomize_sound_fax(
    const std::vector<std::shared_ptr<engine::AudioClip>>& clips) {
    if (clips.empty()) return;
    // The integer range leaves out its upper bound, so with three clips the index is 0, 1 or 2.
    int index = engine::Random::Range(0, static_cast<int>(clips.size()));
    float pitch = engine::Random::Range(low_pitch_range, high_pitch_range);
    engine::AudioSource* source = effectSource.Get();
    if (!source) return;
    source->pitch = pitch;
    source->clip = clips[static_cast<size_t>(index)];
    source->Play();
    if (source->clip) RecentList::Push(playedEffects, source->clip->path, droppedEffects);
}

void AudioManager::PauseMusic() {
    _musicPaused = true;
    if (engine::AudioSource* music = musicSource.Get()) music->Pause();
}

void AudioManager::ResumeMusic() {
    // A resume without a pause before it does nothing, and one resume ends the hold however many
    // pauses came before.
    if (!_musicPaused) return;
    _musicPaused = false;
    if (engine::AudioSource* music = musicSource.Get()) music->UnPause();
}

bool AudioManager::IsMusicPlaying() const {
    engine::AudioSource* music = musicSource.Get();
    if (!music || !music->clip || _musicPaused) return false;
    // Without a sound device nothing is heard, but the music counts as running.
    return engine::Audio::IsOpen() ? music->IsPlaying() : _musicStarted;
}
