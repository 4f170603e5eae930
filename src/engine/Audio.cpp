#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "engine/EngineContext.h"
#include "engine/LazyLibraries.h"  // SDL_mixer, loaded on first use
#include "engine/Log.h"
#include "engine/RegularFile.h"
#include "engine/Template.h"

namespace engine {

namespace {

constexpr int FREQUENCY = 44100;
constexpr int OUTPUT_CHANNELS = 2;
// The dummy driver throws its output away: one channel spares converting every
// mono sound to stereo, and half the memory its samples take.
constexpr int DUMMY_CHANNELS = 1;
constexpr int CHUNK_SIZE = 1024;
constexpr size_t MAX_ONE_SHOTS = 8;      // per source; the oldest is cut beyond that
constexpr size_t MAX_PLAYED_LOG = 1000;  // oldest entries are dropped beyond that
constexpr float MIN_PITCH = 0.1f;
constexpr float MAX_PITCH = 4.0f;
// A recording that makes no progress for this long is no longer waited for.
constexpr Uint32 RECORDING_STALL_MS = 2000;

struct AudioState {
    bool open = false;
    bool openOnFirstUse = false;  // InitOnFirstUse was asked and not carried out yet
    bool firstUseDummy = false;
    bool warned = false;  // the "sound is off" warning is written once
    int session = 0;      // grows with every opening of the mixer
    std::string driver;
    int frequency = FREQUENCY;
    Uint16 format = MIX_DEFAULT_FORMAT;
    int channels = OUTPUT_CHANNELS;
    std::vector<bool> channelUsed;
    std::set<AudioClip*> clips;
    std::set<AudioSource*> sources;
    std::vector<std::string> played;
    bool recording = false;  // the "disk" driver writes the mix to a file
    // Mixed seconds less game seconds at the first followed frame (below zero
    // when the mixer opened with that frame); NaN before it.
    double recordingOrigin = std::numeric_limits<double>::quiet_NaN();
    bool stalled = false;  // the recording stopped advancing; no more waits
    // The channels PauseOutput silenced (those paused already stay paused).
    std::vector<int> held;
    bool outputPaused = false;
};

// Output frames mixed since the mixer opened, counted on the audio thread.
std::atomic<uint64_t> mixedFrames{0};

AudioState& State() {
    return EngineContext::Get<AudioState>(EngineContext::Part::AUDIO);
}

// The state once the mixer was opened, if a start asked to open it on first use.
AudioState& Opened() {
    AudioState& s = State();
    if (s.openOnFirstUse) {
        s.openOnFirstUse = false;
        Audio::Init(s.firstUseDummy);
    }
    return s;
}

// The device and the mixer that ShutdownForExit kept belong to the process,
// not to one run of the engine: whichever run opens the mixer next closes them.
bool mixerLeftOpen = false;

int BytesPerFrame() {
    const AudioState& s = State();
    return std::max(1, static_cast<int>(SDL_AUDIO_BITSIZE(s.format)) / 8 * s.channels);
}

// Counts what the mixer hands to the device (runs on the audio thread).
void SDLCALL CountMixed(void*, Uint8*, int bytes) {
    mixedFrames += static_cast<uint64_t>(std::max(bytes, 0) / BytesPerFrame());
}

float ChunkSeconds(const Mix_Chunk* chunk) {
    if (!chunk) return 0;
    return static_cast<float>(chunk->alen) / static_cast<float>(BytesPerFrame()) /
           static_cast<float>(State().frequency);
}

// A chunk that Mix_FreeChunk releases completely (the buffer and the chunk).
Mix_Chunk* NewChunk(Uint32 bytes) {
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!chunk) return nullptr;
    chunk->abuf = static_cast<Uint8*>(SDL_malloc(std::max<Uint32>(bytes, 1)));
    if (!chunk->abuf) {
        SDL_free(chunk);
        return nullptr;
    }
    chunk->allocated = 1;
    chunk->alen = bytes;
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

template <class T>
void ResampleFrames(const T* in, size_t inFrames, T* out, size_t outFrames, int channels,
                    double step) {
    for (size_t i = 0; i < outFrames; ++i) {
        double pos = static_cast<double>(i) * step;
        size_t k = std::min(static_cast<size_t>(pos), inFrames - 1);
        size_t next = std::min(k + 1, inFrames - 1);
        double f = pos - static_cast<double>(k);
        for (int c = 0; c < channels; ++c) {
            double a = in[k * channels + c];
            double b = in[next * channels + c];
            out[i * channels + c] = static_cast<T>(a + (b - a) * f);
        }
    }
}

// The chunk played faster (pitch > 1) or slower, by linear interpolation; null
// when the output format is not one we resample.
Mix_Chunk* Resample(const Mix_Chunk* in, float pitch) {
    const AudioState& s = State();
    if (!in || (s.format != AUDIO_S16SYS && s.format != AUDIO_F32SYS)) return nullptr;
    const size_t frameBytes = static_cast<size_t>(BytesPerFrame());
    const size_t inFrames = in->alen / frameBytes;
    if (inFrames < 2) return nullptr;
    const double step = std::clamp(static_cast<double>(pitch), static_cast<double>(MIN_PITCH),
                                   static_cast<double>(MAX_PITCH));
    const size_t outFrames =
        std::max<size_t>(1, static_cast<size_t>(static_cast<double>(inFrames) / step));
    Mix_Chunk* out = NewChunk(static_cast<Uint32>(outFrames * frameBytes));
    if (!out) return nullptr;
    if (s.format == AUDIO_S16SYS)
        ResampleFrames(reinterpret_cast<const Sint16*>(in->abuf), inFrames,
                       reinterpret_cast<Sint16*>(out->abuf), outFrames, s.channels, step);
    else
        ResampleFrames(reinterpret_cast<const float*>(in->abuf), inFrames,
                       reinterpret_cast<float*>(out->abuf), outFrames, s.channels, step);
    return out;
}

int AcquireChannel() {
    AudioState& s = State();
    for (size_t i = 0; i < s.channelUsed.size(); ++i)
        if (!s.channelUsed[i]) {
            s.channelUsed[i] = true;
            return static_cast<int>(i);
        }
    int have = static_cast<int>(s.channelUsed.size());
    int now = Mix_AllocateChannels(have + 8);
    if (now <= have) {
        Log::Warning("No free sound channel");
        return -1;
    }
    s.channelUsed.resize(static_cast<size_t>(now), false);
    s.channelUsed[static_cast<size_t>(have)] = true;
    return have;
}

void ReleaseChannel(int channel) {
    AudioState& s = State();
    if (channel < 0 || channel >= static_cast<int>(s.channelUsed.size())) return;
    Mix_HaltChannel(channel);
    Mix_Resume(channel);
    Mix_Volume(channel, MIX_MAX_VOLUME);
    s.channelUsed[static_cast<size_t>(channel)] = false;
}

// The driver SDL is asked for, "" when none is named.
std::string AskedDriver() {
    const char* asked = SDL_getenv("SDL_AUDIODRIVER");
    return asked ? asked : "";
}

bool TryOpen(int channels, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(FREQUENCY, MIX_DEFAULT_FORMAT, channels, CHUNK_SIZE) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// How long a ".wav" file lasts, read without a mixer; -1 when it is not a WAV file.
float ProbeWavSeconds(const std::string& file) {
    SDL_AudioSpec wavSpec;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    std::string error;
    SDL_RWops* stream = OpenRegularStream(file, error);
    if (!stream) {
        SDL_SetError("%s", error.c_str());
        return -1;
    }
    if (!SDL_LoadWAV_RW(stream, 1, &wavSpec, &buffer, &bytes)) return -1;
    SDL_FreeWAV(buffer);
    int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(wavSpec.format)) / 8 * wavSpec.channels;
    if (frameBytes <= 0 || wavSpec.freq <= 0) return 0;
    return static_cast<float>(bytes) / static_cast<float>(frameBytes) /
           static_cast<float>(wavSpec.freq);
}

bool EndsWith(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    return std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

std::shared_ptr<Asset> LoadClip(const std::string& file, const std::string& path) {
    auto clip = std::make_shared<AudioClip>();
    clip->file = file;
    clip->path = path;
    if (Opened().open) {
        if (!clip->EnsureLoaded()) return nullptr;
    } else if (EndsWith(file, ".wav")) {
        float seconds = ProbeWavSeconds(file);
        if (seconds < 0) {
            Log::Error("Sound could not be read: " + file + " " + SDL_GetError());
            return nullptr;
        }
        clip->length = seconds;
    }
    return clip;
}

}  // namespace

// ---------------------------------------------------------------- AudioClip

AudioClip::AudioClip() {
    State().clips.insert(this);
}

AudioClip::~AudioClip() {
    // A clip kept by the game may outlive the engine (its samples went with
    // the mixer then).
    if (AudioState* s = EngineContext::Find<AudioState>(EngineContext::Part::AUDIO)) {
        s->clips.erase(this);
        if (chunk && s->open) Mix_FreeChunk(chunk);
    }
    chunk = nullptr;
}

std::shared_ptr<AudioClip> AudioClip::Copy() const {
    auto copy = std::make_shared<AudioClip>();
    copy->path = path;
    copy->file = file;
    copy->length = length;
    if (chunk && State().open) {
        copy->chunk = NewChunk(chunk->alen);
        if (copy->chunk) {
            std::memcpy(copy->chunk->abuf, chunk->abuf, chunk->alen);
            copy->chunk->volume = chunk->volume;
        }
    }
    return copy;
}

bool AudioClip::EnsureLoaded() {
    if (chunk) return true;
    if (!Opened().open || file.empty()) return false;
    // The mixer leaves the stream open when a file is not a sound; we close it.
    std::string error;
    SDL_RWops* stream = OpenRegularStream(file, error);
    if (stream) {
        chunk = Mix_LoadWAV_RW(stream, 0);
        SDL_RWclose(stream);
    }
    if (!chunk) {
        Log::Error("Sound could not be read: " + file + " " + (stream ? Mix_GetError() : error));
        return false;
    }
    // The mixer converts in a buffer several times the size of the result
    // and keeps all of it: give the rest back.
    if (chunk->allocated && chunk->alen > 0)
        if (auto* smaller = static_cast<Uint8*>(SDL_realloc(chunk->abuf, chunk->alen)))
            chunk->abuf = smaller;
    length = ChunkSeconds(chunk);
    // A clip made in an earlier run of the engine is known to this one's
    // mixer from now on, so that it frees the samples when it closes.
    State().clips.insert(this);
    return true;
}

// ---------------------------------------------------------------- Audio

void Audio::Install() {
    if (Assets::KnowsKind(AudioClip::KIND)) return;
    Assets::RegisterKind(AudioClip::KIND, {".wav", ".ogg"}, LoadClip);
}

namespace {
// The device and mixer that ShutdownForExit left, closed after all.
void CloseLeftOpen() {
    if (!mixerLeftOpen) return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerLeftOpen = false;
}
}  // namespace

namespace detail {
EngineContext::PartState AudioPart() {
    // At shutdown the mixer closes, unless it was kept for the end of the process.
    return EngineContext::Make<AudioState>([] {
        if (!mixerLeftOpen) Audio::Shutdown();
    });
}
}  // namespace detail

void Audio::InitOnFirstUse(bool dummyDriver) {
    Install();
    AudioState& s = State();
    if (s.open) return;
    s.openOnFirstUse = true;
    s.firstUseDummy = dummyDriver;
}

bool Audio::Init(bool dummyDriver) {
    Install();
    AudioState& s = State();
    s.openOnFirstUse = false;
    if (s.open) return true;
    std::string error;
    if (!LoadMixer(error)) {
        if (!s.warned) Log::Warning("Sound is off: the mixer could not be loaded: " + error);
        s.warned = true;
        return false;
    }
    CloseLeftOpen();
    // A file of the mix is no sound device: headless runs may record too.
    const bool record = AskedDriver() == "disk";
    bool opened = (!dummyDriver || record) && TryOpen(OUTPUT_CHANNELS, error);
    if (!opened) {
        if (!dummyDriver)
            Log::Info("No sound device (" + error + "), using the dummy audio driver");
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        opened = TryOpen(DUMMY_CHANNELS, error);
    }
    if (!opened) {
        if (!s.warned) Log::Warning("Sound is off: the mixer could not be opened: " + error);
        s.warned = true;
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    s.open = true;
    ++s.session;
    const char* driver = SDL_GetCurrentAudioDriver();
    s.driver = driver ? driver : "";
    if (!Mix_QuerySpec(&s.frequency, &s.format, &s.channels)) {
        s.frequency = FREQUENCY;
        s.format = MIX_DEFAULT_FORMAT;
        s.channels = OUTPUT_CHANNELS;
    }
    s.channelUsed.assign(static_cast<size_t>(std::max(0, Mix_AllocateChannels(-1))), false);
    s.recording = s.driver == "disk";
    s.recordingOrigin = std::numeric_limits<double>::quiet_NaN();
    s.stalled = false;
    mixedFrames = 0;
    Mix_SetPostMix(CountMixed, nullptr);
    if (s.recording) {
        const char* file = SDL_getenv("SDL_DISKAUDIOFILE");
        Log::Info(std::string("Recording the mix to ") + (file ? file : "sdlaudio.raw"));
    }
    return true;
}

bool Audio::IsRecording() {
    // A mixer not opened yet records only when the disk driver is asked for.
    if (State().openOnFirstUse && AskedDriver() != "disk") return false;
    return Opened().open && State().recording;
}

double Audio::MixedSeconds() {
    const AudioState& s = Opened();
    if (!s.open) return 0;
    return static_cast<double>(mixedFrames.load()) / static_cast<double>(s.frequency);
}

void Audio::FollowGameTime(double gameSeconds) {
    AudioState& s = State();
    if (!IsRecording() || s.stalled) return;
    if (std::isnan(s.recordingOrigin)) s.recordingOrigin = MixedSeconds() - gameSeconds;
    const double target = s.recordingOrigin + gameSeconds;
    double last = MixedSeconds();
    Uint32 lastProgress = SDL_GetTicks();
    while (MixedSeconds() < target) {
        SDL_Delay(1);
        const double now = MixedSeconds();
        if (now > last) {
            last = now;
            lastProgress = SDL_GetTicks();
        } else if (SDL_GetTicks() - lastProgress > RECORDING_STALL_MS) {
            Log::Warning(
                "The recording of the mix stopped advancing; frames no longer wait for it");
            s.stalled = true;
            return;
        }
    }
}

// Everything made with the mixer is released while it is still open; with
// nothing left on a channel the mixer's thread touches none of it any more.
void Audio::ReleaseEverything() {
    AudioState& s = State();
    for (AudioSource* source : std::vector<AudioSource*>(s.sources.begin(), s.sources.end()))
        source->ReleaseAll();
    Mix_HaltChannel(-1);
    for (AudioClip* clip : s.clips)
        if (clip->chunk) {
            Mix_FreeChunk(clip->chunk);
            clip->chunk = nullptr;
        }
}

void Audio::ShutdownForExit() {
    AudioState& s = State();
    s.openOnFirstUse = false;
    if (!s.open) return;
    ReleaseEverything();
    Mix_SetPostMix(nullptr, nullptr);
    // The device, its thread and the mixer go with the process.
    s.open = false;
    mixerLeftOpen = true;
    s.driver.clear();
    s.channelUsed.clear();
}

void Audio::Shutdown() {
    AudioState& s = State();
    s.openOnFirstUse = false;
    CloseLeftOpen();
    if (!s.open) return;
    ReleaseEverything();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
    s.driver.clear();
    s.channelUsed.clear();
}

void Audio::PauseOutput() {
    AudioState& s = State();
    if (s.outputPaused) return;
    s.outputPaused = true;
    if (!s.open) return;
    const int count = Mix_AllocateChannels(-1);
    for (int channel = 0; channel < count; ++channel)
        if (Mix_Playing(channel) && !Mix_Paused(channel)) {
            Mix_Pause(channel);
            s.held.push_back(channel);
        }
}

void Audio::ResumeOutput() {
    AudioState& s = State();
    if (!s.outputPaused) return;
    s.outputPaused = false;
    if (s.open)
        for (int channel : s.held) Mix_Resume(channel);
    s.held.clear();
}

bool Audio::OutputPaused() {
    return State().outputPaused;
}

bool Audio::IsOpen() {
    return Opened().open;
}

std::string Audio::DriverName() {
    return Opened().driver;
}

const std::vector<std::string>& Audio::PlayedLog() {
    return State().played;
}

void Audio::ClearPlayedLog() {
    State().played.clear();
}

void Audio::RecordPlayed(const std::string& path) {
    auto& played = State().played;
    if (played.size() >= MAX_PLAYED_LOG) played.erase(played.begin());
    played.push_back(path);
}

// ---------------------------------------------------------------- AudioSource

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      mixLevel(other.mixLevel),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake) {}

AudioSource::~AudioSource() {
    ReleaseAll();
}

bool AudioSource::SessionAlive() const {
    const AudioState& s = State();
    return s.open && _session == s.session;
}

void AudioSource::SyncSession() {
    const AudioState& s = State();
    if (!s.open || _session == s.session) return;
    // Channels of an earlier mixer went with it.
    _main = Voice{};
    _oneShots.clear();
    _session = s.session;
}

bool AudioSource::StartVoice(Voice& voice, const std::shared_ptr<AudioClip>& sound, float scale,
                             bool looping) {
    AudioState& s = Opened();
    if (!s.open || !sound || !sound->EnsureLoaded()) return false;
    s.sources.insert(this);
    if (voice.channel < 0) voice.channel = AcquireChannel();
    if (voice.channel < 0) return false;
    const int channel = voice.channel;
    HaltVoice(voice);
    Mix_Chunk* play = sound->chunk;
    if (std::fabs(pitch - 1.0f) > 0.001f) {
        voice.pitched = Resample(sound->chunk, pitch);
        if (voice.pitched) play = voice.pitched;
    }
    voice.clip = sound;
    voice.chunk = play;
    voice.scale = scale;
    ApplyVolume();
    Mix_Resume(channel);
    if (Mix_PlayChannel(channel, play, looping ? -1 : 0) < 0) {
        Log::Warning(std::string("A sound could not start: ") + Mix_GetError());
        voice.chunk = nullptr;
        return false;
    }
    return true;
}

bool AudioSource::VoicePlaying(const Voice& voice) const {
    return voice.channel >= 0 && voice.chunk && Mix_Playing(voice.channel) &&
           Mix_GetChunk(voice.channel) == voice.chunk;
}

void AudioSource::HaltVoice(Voice& voice) {
    if (SessionAlive()) {
        if (voice.channel >= 0) Mix_HaltChannel(voice.channel);
        if (voice.pitched) Mix_FreeChunk(voice.pitched);
    }
    voice.pitched = nullptr;
    voice.chunk = nullptr;
    voice.clip.reset();
}

void AudioSource::ReleaseAll() {
    AudioState& s = State();
    bool alive = SessionAlive();
    for (Voice* voice : [&] {
             std::vector<Voice*> all{&_main};
             for (auto& v : _oneShots) all.push_back(&v);
             return all;
         }()) {
        HaltVoice(*voice);
        if (alive) ReleaseChannel(voice->channel);
        voice->channel = -1;
    }
    _oneShots.clear();
    _paused = false;
    s.sources.erase(this);
}

void AudioSource::Play() {
    if (!clip) return;
    Audio::RecordPlayed(clip->path);
    _paused = false;
    SyncSession();
    // One-shots keep their own channels; only this source's clip restarts.
    StartVoice(_main, clip, 1, loop);
}

void AudioSource::Stop() {
    HaltVoice(_main);
    for (auto& v : _oneShots) HaltVoice(v);
    _paused = false;
}

void AudioSource::Pause() {
    if (!SessionAlive()) return;
    if (_main.channel >= 0) Mix_Pause(_main.channel);
    for (auto& v : _oneShots)
        if (v.channel >= 0) Mix_Pause(v.channel);
    _paused = true;
}

void AudioSource::UnPause() {
    if (!SessionAlive()) return;
    if (_main.channel >= 0) Mix_Resume(_main.channel);
    for (auto& v : _oneShots)
        if (v.channel >= 0) Mix_Resume(v.channel);
    _paused = false;
}

bool AudioSource::IsPlaying() const {
    if (!SessionAlive() || _paused) return false;
    if (VoicePlaying(_main)) return true;
    return std::any_of(_oneShots.begin(), _oneShots.end(),
                       [&](const Voice& v) { return VoicePlaying(v); });
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("PlayOneShot was called without a clip");
        return;
    }
    Audio::RecordPlayed(oneShot->path);
    if (!Opened().open) return;
    SyncSession();
    Voice* voice = nullptr;
    for (auto& v : _oneShots)
        if (!VoicePlaying(v)) {
            voice = &v;
            break;
        }
    if (!voice && _oneShots.size() < MAX_ONE_SHOTS) {
        _oneShots.emplace_back();
        voice = &_oneShots.back();
    }
    if (!voice) {
        // All busy: the oldest one-shot makes way.
        std::rotate(_oneShots.begin(), _oneShots.begin() + 1, _oneShots.end());
        voice = &_oneShots.back();
    }
    StartVoice(*voice, oneShot, std::max(0.0f, volumeScale), false);
}

void AudioSource::SetVolume(float value) {
    volume = value;
    ApplyVolume();
}

void AudioSource::SetMute(bool value) {
    mute = value;
    ApplyVolume();
}

void AudioSource::ApplyVolume() {
    if (!SessionAlive()) return;
    auto level = [&](float scale) {
        if (mute) return 0;
        float v = std::clamp(volume, 0.0f, 1.0f) * std::clamp(mixLevel, 0.0f, 1.0f) * scale *
                  static_cast<float>(MIX_MAX_VOLUME);
        return std::clamp(static_cast<int>(std::lround(v)), 0, MIX_MAX_VOLUME);
    };
    if (_main.channel >= 0) Mix_Volume(_main.channel, level(_main.scale));
    for (auto& v : _oneShots)
        if (v.channel >= 0) Mix_Volume(v.channel, level(v.scale));
}

void AudioSource::Configure(const Json& fields, TemplateContext& context) {
    Component::Configure(fields, context);
    std::string clipPath;
    if (ReadString(fields, "clip", clipPath)) {
        Audio::Install();
        clip = Assets::Load<AudioClip>(clipPath);
        if (!clip) Log::Warning("Sound not found: " + clipPath);
    }
    ReadFloat(fields, "volume", volume);
    ReadFloat(fields, "pitch", pitch);
    ReadFloat(fields, "mixLevel", mixLevel);
    ReadBool(fields, "loop", loop);
    ReadBool(fields, "mute", mute);
    ReadBool(fields, "playOnAwake", playOnAwake);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    ReleaseAll();
}

void AudioSource::LateUpdate() {
    // Fields set directly reach the channels once a frame.
    ApplyVolume();
}

void RegisterAudioComponents() {
    Audio::Install();
    ComponentRegistry::Register<AudioSource>();
}

}  // namespace engine
