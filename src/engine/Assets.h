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

// A picture; borders (left, bottom, right, top in pixels) for nine-slice drawing.
class Sprite : public Asset {
    PL_ASSET(Sprite)
  public:
    Sprite() = default;
    ~Sprite() override;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    SDL_Surface* surface = nullptr;  // RGBA32, owned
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
    // The default root: the "assets" folder next to the running program.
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
