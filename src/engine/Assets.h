#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"

struct SDL_Surface;

namespace engine {

class GameObject;
class Transform;

// Something loaded from the asset store.
class Asset {
  public:
    virtual ~Asset() = default;
    std::string path;  // the asset path, without extension
    virtual const char* KindName() const = 0;
};

#define PL_ASSET(Type)                         \
  public:                                      \
    static constexpr const char* KIND = #Type; \
    const char* KindName() const override {    \
        return #Type;                          \
    }

class TextAsset : public Asset {
    PL_ASSET(TextAsset)
  public:
    std::string text;
};

// The pixels of a sprite: an RGBA32 surface, owned, used like a plain
// SDL_Surface pointer. A picture from the asset store is decoded from its file
// the first time its pixels are asked for (a picture nobody draws is never
// decoded); one made in memory has them from the start. Testing it for
// presence does not decode it.
class SpritePixels {
  public:
    SpritePixels() = default;
    ~SpritePixels();
    SpritePixels(const SpritePixels&) = delete;
    SpritePixels& operator=(const SpritePixels&) = delete;

    // Takes the surface (RGBA32) and forgets any file.
    SpritePixels& operator=(SDL_Surface* surface);
    // The pixels, decoded first when they are not in memory yet; null when
    // there are none or the file cannot be decoded (logged once).
    SDL_Surface* Get() const;
    operator SDL_Surface*() const { return Get(); }
    SDL_Surface* operator->() const { return Get(); }
    // True when there are pixels in memory or a file to decode them from.
    explicit operator bool() const { return _surface || (!_file.empty() && !_failed); }

    // Pixels are decoded from this file when first needed.
    void SetFile(const std::string& file);
    const std::string& File() const { return _file; }
    bool InMemory() const { return _surface != nullptr; }
    // Lets go of decoded pixels that can be decoded again from their file;
    // false (and nothing changes) for pixels made in memory.
    bool Release();
    // The file turned out not to decode (already logged): no more tries.
    void MarkUnreadable() { _failed = true; }

  private:
    mutable SDL_Surface* _surface = nullptr;
    std::string _file;
    mutable bool _failed = false;
};

// A picture; borders (left, bottom, right, top in pixels) for nine-slice drawing.
class Sprite : public Asset {
    PL_ASSET(Sprite)
  public:
    Sprite() = default;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    SpritePixels surface;  // RGBA32; from the asset store: decoded on first use
    int width = 0;
    int height = 0;
    float border[4] = {0, 0, 0, 0};
    // Bumped when the pixels change, so the renderer re-uploads.
    int version = 0;
    // Makes a sprite from pixels in memory (tests, generated pictures).
    static std::shared_ptr<Sprite> FromSurface(SDL_Surface* surface, const std::string& path = "");
};

// A view template: a tree of objects described in JSON.
class ViewTemplate : public Asset {
    PL_ASSET(ViewTemplate)
  public:
    Json root;
    // Builds the tree (done by the template builder, engine/Template.cpp).
    GameObject* Instantiate(Transform* parent = nullptr) const;
};

// The asset store: assets by path without extension under one root folder.
// Each path is loaded once per kind and kept while something refers to it.
class Assets {
  public:
    using Loader =
        std::function<std::shared_ptr<Asset>(const std::string& file, const std::string& path)>;

    static void SetRoot(const std::string& root);
    static const std::string& Root();
    // The default root: the "assets" folder next to the running program, else
    // the installed asset tree beside the library (share/pairlink), else the
    // one of the prefix the build installs to; the first that exists.
    static std::string DefaultRoot();

    // Kinds: a name, the file extensions tried in order, and how to load a file.
    static void RegisterKind(const std::string& kind, std::vector<std::string> extensions,
                             Loader loader);
    static bool KnowsKind(const std::string& kind);

    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadKind(T::KIND, path));
    }
    // Null when the kind is unknown or nothing is stored under the path.
    static std::shared_ptr<Asset> LoadKind(const std::string& kind, const std::string& path);
    // The file an asset path maps to for a kind, or "" when none exists.
    static std::string FindFile(const std::string& kind, const std::string& path);
    // Forgets every asset that only the store still refers to.
    static void UnloadUnusedAssets();
    // How many files were read from disk so far (tests).
    static int FileLoads();
    static int CachedCount();
    // Registers the built-in kinds (text, sprites, view templates).
    static void RegisterBuiltinKinds();
};

}  // namespace engine
