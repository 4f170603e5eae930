#include "services/AudioAutomation.h"

#include "engine/Audio.h"
#include "engine/Automation.h"
#include "engine/Json.h"
#include "services/AudioManager.h"

namespace {

using engine::Json;

Json SoundsMember() {
    Json sounds = Json::array();
    for (const std::string& path : AudioManager::playedEffects) sounds.push_back(path);
    return sounds;
}

// What the music channel holds: a missing music asset leaves it without a clip,
// so "clip" stays null even after PlayBGM was asked for one.
Json MusicMember() {
    Json music = Json::object();
    AudioManager* audio = AudioManager::Peek();
    engine::AudioSource* source = audio ? audio->musicSource.Get() : nullptr;
    if (source && source->clip)
        music["clip"] = source->clip->path;
    else
        music["clip"] = nullptr;
    music["playing"] = audio != nullptr && audio->IsMusicPlaying();
    music["muted"] = source != nullptr && source->mute;
    music["paused"] = audio != nullptr && audio->IsMusicPaused();
    return music;
}

}  // namespace

void InstallAudioAutomation() {
    engine::Automation::AddStateMember("sounds", SoundsMember);
    engine::Automation::AddStateMember("soundsDropped",
                                       [] { return Json(AudioManager::droppedEffects); });
    engine::Automation::AddStateMember("music", MusicMember);
}
