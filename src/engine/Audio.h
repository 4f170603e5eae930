#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"

struct Mix_Chunk;

namespace engine {

// A sound from the asset store (".wav" or ".ogg"), decoded into the mixer's
// output format. While the mixer is closed a clip has no samples yet; they are
// read from its file the first time it is played with the mixer open.
class AudioClip : public Asset {
    PL_ASSET(AudioClip)
  public:
    AudioClip();
    ~AudioClip() override;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    Mix_Chunk* chunk = nullptr;  // owned; null while the mixer is closed
    float length = 0;            // seconds (0 when unknown: an ".ogg" read without a mixer)
    std::string file;            // where the samples come from

    // A private copy with its own samples (same path, file and length).
    std::shared_ptr<AudioClip> Copy() const;
    // Reads the samples when the mixer is open and they are not there yet.
    bool EnsureLoaded();
};

// Sound output over SDL2_mixer. Without a sound device it falls back to SDL's
// "dummy" driver, and when even that cannot open everything keeps working in
// silence: sources never play, nothing fails.
class Audio {
  public:
    // Registers the "AudioClip" asset kind; safe to call more than once.
    static void Install();
    // Opens the mixer (44100 Hz, stereo). dummyDriver skips the real device.
    // True when some output is open (a real device or the dummy driver).
    static bool Init(bool dummyDriver = false);
    // Init, put off until something first needs the mixer (a sound loaded or
    // played, a question about the output): a start that shows its first
    // frame before any sound neither loads the mixer's libraries nor opens a
    // device before that frame. Shutdown forgets a wish not yet carried out.
    static void InitOnFirstUse(bool dummyDriver = false);
    static void Shutdown();
    // For the end of the process: stops every sound and frees every sample as
    // Shutdown does, but leaves the device and the mixer open instead of
    // waiting for the audio thread to finish its buffer. Sound counts as off
    // afterwards; the process is expected to end.
    static void ShutdownForExit();
    static bool IsOpen();
    // Silences everything that plays, where it is, until ResumeOutput (an
    // app in the background); what was paused before stays paused after.
    static void PauseOutput();
    static void ResumeOutput();
    static bool OutputPaused();
    // The name of the SDL audio driver in use, "" when silent.
    static std::string DriverName();

    // True while the mix goes to a file through SDL's "disk" driver
    // (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=...). Headless runs use it
    // instead of the dummy driver when it is asked for.
    static bool IsRecording();
    // Seconds of output mixed since the mixer opened (0 when silent).
    static double MixedSeconds();
    // Headless runs that record call this after every frame: it waits until
    // the recording has caught up with the game's clock (counted from the
    // first call), so that the file holds each sound at its game time, to
    // within one mix buffer. Does nothing unless recording.
    static void FollowGameTime(double gameSeconds);

    // Every clip started by AudioSource::Play or PlayOneShot, by asset path,
    // oldest first; kept whether or not anything is heard.
    static const std::vector<std::string>& PlayedLog();
    static void ClearPlayedLog();

  private:
    friend class AudioClip;
    friend class AudioSource;
    static void RecordPlayed(const std::string& path);
    static void ReleaseEverything();
};

// A sound source on a scene object. Its sounds play on mixer channels that
// belong to it alone; stopping or destroying it silences them.
// pitch resamples the clip when it starts (a pitch change applies from the
// next Play); volume and mute apply to what is playing at once through
// SetVolume/SetMute, or at the end of the frame when the fields are set.
class AudioSource : public Component {
    PL_COMPONENT(AudioSource)
  public:
    AudioSource() = default;
    // A copy takes the settings, never the channels or what is playing.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // 1 = normal speed; kept within 0.1..4 when playing
    // The source's share of the mix, 0..1: what it plays is heard at
    // volume x mixLevel. A program that gives its sources levels summing to at
    // most 1 never drives the mix past its loudest clip's peak.
    float mixLevel = 1;
    bool loop = false;
    bool mute = false;  // silent but still playing
    bool playOnAwake = false;

    // Starts clip from the beginning (restarting it when already playing).
    void Play();
    // Halts the clip and every one-shot of this source.
    void Stop();
    void Pause();
    void UnPause();
    // True while this source's clip or one of its one-shots is heard (or
    // would be, when muted); false while paused and after the sound ended.
    bool IsPlaying() const;
    bool IsPaused() const { return _paused; }
    // Plays another clip alongside, once, at volume × volumeScale; the
    // source's clip is not interrupted.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);

    void SetVolume(float value);
    void SetMute(bool value);
    // Pushes volume and mute to the channels now.
    void ApplyVolume();
    // The mixer channel of this source's clip; -1 until it first plays.
    int Channel() const { return _main.channel; }

    void Configure(const Json& fields, TemplateContext& context) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

  private:
    friend class Audio;
    struct Voice {
        int channel = -1;
        std::shared_ptr<AudioClip> clip;  // keeps the samples alive while they play
        Mix_Chunk* chunk = nullptr;       // what the channel was given
        Mix_Chunk* pitched = nullptr;     // owned resampled copy, when pitch != 1
        float scale = 1;
    };
    Voice _main;
    std::vector<Voice> _oneShots;
    bool _paused = false;
    int _session = 0;  // the mixer session the channels belong to

    bool StartVoice(Voice& voice, const std::shared_ptr<AudioClip>& sound, float scale,
                    bool looping);
    bool VoicePlaying(const Voice& voice) const;
    void HaltVoice(Voice& voice);
    void ReleaseAll();
    bool SessionAlive() const;
    void SyncSession();
};

// Registers the audio component kinds by name (view templates, lookups).
void RegisterAudioComponents();

}  // namespace engine
