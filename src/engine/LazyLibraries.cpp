/*
 * Opens SDL_mixer and SDL_image at run time and keeps one table of function pointers for each. A
 * load finds a handle, resolves the calls into a local table and publishes that table only when it
 * is complete; the accessors then hand out the published one. The tables and their flags are plain
 * globals without a lock. The macro defined here keeps the header from redirecting the SDL names
 * inside this unit.
 */
#define PAIRLINK_LAZY_LIBRARIES_OWN
#include "engine/LazyLibraries.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <initializer_list>

namespace engine {

namespace {

MixerCalls mixer;
ImageCalls image;
bool mixerLoaded = false, imageLoaded = false;

// The library's handle: the process itself when it already holds the library
// (probed by one of its calls), else the first of the names that loads.
void* OpenLibrary(const char* probe, std::initializer_list<const char*> names, std::string& error) {
    // The program's own handle looks through everything loaded with it.
    if (void* self = dlopen(nullptr, RTLD_NOW); self && dlsym(self, probe)) return self;
    // RTLD_NOW makes a library with unresolved functions fail here rather than at a later call;
    // RTLD_LOCAL keeps its symbols out of global lookup, so they are reached through the handle.
    for (const char* name : names)
        if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return handle;
    // dlerror tells of the latest failure, so the reason concerns the last name tried.
    const char* why = dlerror();
    error = why ? why : std::string("cannot load ") + *names.begin();
    return nullptr;
}

// F is deduced from the table's field, which gives the untyped address the right signature.
template <class F>
bool Find(void* handle, const char* name, F& call, std::string& error) {
    call = reinterpret_cast<F>(dlsym(handle, name));
    if (!call) error = std::string("the library has no ") + name;
    return call != nullptr;
}

}  // namespace

bool LoadMixer(std::string& error) {
    if (mixerLoaded) return true;
    void* h = OpenLibrary("Mix_OpenAudio", {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, error);
    MixerCalls m;
    // The chain stops at the first failure, so error keeps the reason from OpenLibrary or the name
    // of the first missing call. The flag then stays false and a later call tries again.
    mixerLoaded =
        h && Find(h, "Mix_Init", m.Init, error) && Find(h, "Mix_Quit", m.Quit, error) &&
        Find(h, "Mix_OpenAudio", m.OpenAudio, error) &&
        Find(h, "Mix_CloseAudio", m.CloseAudio, error) &&
        Find(h, "Mix_QuerySpec", m.QuerySpec, error) &&
        Find(h, "Mix_AllocateChannels", m.AllocateChannels, error) &&
        Find(h, "Mix_SetPostMix", m.SetPostMix, error) &&
        Find(h, "Mix_LoadWAV_RW", m.LoadWAV_RW, error) &&
        Find(h, "Mix_FreeChunk", m.FreeChunk, error) &&
        Find(h, "Mix_PlayChannel", m.PlayChannel, error) &&
        Find(h, "Mix_HaltChannel", m.HaltChannel, error) && Find(h, "Mix_Pause", m.Pause, error) &&
        Find(h, "Mix_Resume", m.Resume, error) && Find(h, "Mix_Volume", m.Volume, error) &&
        Find(h, "Mix_Playing", m.Playing, error) && Find(h, "Mix_Paused", m.Paused, error) &&
        Find(h, "Mix_GetChunk", m.GetChunk, error);
    if (mixerLoaded) mixer = m;
    return mixerLoaded;
}

bool LoadImageLibrary(std::string& error) {
    if (imageLoaded) return true;
    void* h = OpenLibrary("IMG_Load_RW", {"libSDL2_image-2.0.so.0", "libSDL2_image.so"}, error);
    ImageCalls i;
    imageLoaded = h && Find(h, "IMG_Load_RW", i.Load_RW, error);
    if (imageLoaded) image = i;
    return imageLoaded;
}

// Until LoadMixer succeeds, the pointers in this table are null.
const MixerCalls& Mixer() {
    return mixer;
}

const ImageCalls& ImageLibrary() {
    return image;
}

}  // namespace engine

#endif
