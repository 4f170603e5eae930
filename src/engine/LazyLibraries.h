#pragma once

// SDL_mixer and SDL_image are loaded when first needed instead of with the
// program: together they bring some thirty more shared libraries (sound and
// picture decoders, a synthesiser, sound servers) that a start would
// otherwise load, relocate and initialise before its first frame. The sound
// opens the mixer when it is first used; SDL_image serves only pictures that
// the engine's own PNG reader leaves.
//
// A unit that includes this header (it includes SDL_mixer.h and SDL_image.h
// itself) reaches the calls of theirs the engine makes through the loaded
// library; Load* must have answered true first. The browser build links
// both into its one module and calls them directly.

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <string>

namespace engine {

#if defined(__EMSCRIPTEN__)
inline bool LoadMixer(std::string&) {
    return true;
}
inline bool LoadImageLibrary(std::string&) {
    return true;
}
#else
struct MixerCalls {
    decltype(&::Mix_Init) Init = nullptr;
    decltype(&::Mix_Quit) Quit = nullptr;
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_SetPostMix) SetPostMix = nullptr;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Pause) Pause = nullptr;
    decltype(&::Mix_Resume) Resume = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_Paused) Paused = nullptr;
    decltype(&::Mix_GetChunk) GetChunk = nullptr;
};

struct ImageCalls {
    decltype(&::IMG_Load_RW) Load_RW = nullptr;
};

// Loads the library once (later calls answer at once); false, with the reason
// in error, when it cannot be loaded or lacks a call. A library already in the
// process (linked into a host or a test) is used as it is.
bool LoadMixer(std::string& error);
bool LoadImageLibrary(std::string& error);
// The calls; only after the matching Load* answered true.
const MixerCalls& Mixer();
const ImageCalls& ImageLibrary();
#endif

}  // namespace engine

#if !defined(PAIRLINK_LAZY_LIBRARIES_OWN) && !defined(__EMSCRIPTEN__)
#define Mix_Init (::engine::Mixer().Init)
#define Mix_Quit (::engine::Mixer().Quit)
#define Mix_OpenAudio (::engine::Mixer().OpenAudio)
#define Mix_CloseAudio (::engine::Mixer().CloseAudio)
#define Mix_QuerySpec (::engine::Mixer().QuerySpec)
#define Mix_AllocateChannels (::engine::Mixer().AllocateChannels)
#define Mix_SetPostMix (::engine::Mixer().SetPostMix)
#define Mix_LoadWAV_RW (::engine::Mixer().LoadWAV_RW)
#define Mix_FreeChunk (::engine::Mixer().FreeChunk)
#define Mix_PlayChannel (::engine::Mixer().PlayChannel)
#define Mix_HaltChannel (::engine::Mixer().HaltChannel)
#define Mix_Pause (::engine::Mixer().Pause)
#define Mix_Resume (::engine::Mixer().Resume)
#define Mix_Volume (::engine::Mixer().Volume)
#define Mix_Playing (::engine::Mixer().Playing)
#define Mix_Paused (::engine::Mixer().Paused)
#define Mix_GetChunk (::engine::Mixer().GetChunk)
#define IMG_Load_RW (::engine::ImageLibrary().Load_RW)
#endif
