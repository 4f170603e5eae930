/*
 * Turns a kind and an extensionless path into a loaded asset, shared by all who ask for it. A
 * request goes from the cache to a file search under the root, then to the kind's loader, whose
 * result is cached under kind and path. Root, kinds and cache live in the engine context, so they
 * end with it. PNG pictures take a shorter way: loading reads only their size, and the pixels are
 * decoded when they are first asked for.
 */
#include "engine/Assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/LazyLibraries.h"  // SDL_image, loaded on first use
#include "engine/Log.h"
#include "engine/PngReader.h"
#include "engine/RegularFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct KindInfo {
    std::vector<std::string> extensions;
    Assets::Loader loader;
};
struct AssetState {
    std::string root;
    std::map<std::string, KindInfo> kinds;
    // The kind is part of the key: one .json file asked for as text and as a view template gives
    // two separate assets.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>> cache;
    // Counts loader calls, failed ones included; cache hits and the later decoding of pixels are
    // not counted.
    int fileLoads = 0;
    // Picture paths already reported as missing: each is said once.
    std::set<std::string> missingPictures;
};
AssetState& State() {
    return EngineContext::Get<AssetState>(EngineContext::Part::ASSETS);
}

bool ReadFile(const std::string& file, std::string& out) {
    std::string error;
    if (ReadRegularFile(file, out, error)) return true;
    Log::Error("Asset file could not be read: " + file + " (" + error + ")");
    return false;
}

// A picture the game could never draw whole: refused before its pixels are read.
bool TooLarge(const std::string& file, int width, int height) {
    // The limit itself is allowed on both sides; one side above it is enough to refuse.
    if (width <= PngReader::MAX_SIDE && height <= PngReader::MAX_SIDE) return false;
    Log::Error("Picture is larger than " + std::to_string(PngReader::MAX_SIDE) + " x " +
               std::to_string(PngReader::MAX_SIDE) + ", drawn as missing: " + file + " (" +
               std::to_string(width) + " x " + std::to_string(height) + ")");
    return true;
}
}  // namespace

namespace detail {
EngineContext::PartState AssetsPart() {
    // At shutdown the cache lets go of its assets while the audio still exists.
    return EngineContext::Make<AssetState>([] { State().cache.clear(); });
}
}  // namespace detail

SpritePixels::~SpritePixels() {
    if (_surface) SDL_FreeSurface(_surface);
}

SpritePixels& SpritePixels::operator=(SDL_Surface* surface) {
    // Assigning the surface already held must not free it, or the pointer kept below would dangle.
    if (_surface && _surface != surface) SDL_FreeSurface(_surface);
    _surface = surface;
    // Without a file, Release refuses to drop these pixels, which could not be read again.
    _file.clear();
    _failed = false;
    return *this;
}

SDL_Surface* SpritePixels::Get() const {
    // A failed file answers null here without another try, so a picture drawn every frame does not
    // read and log every frame.
    if (_surface || _file.empty() || _failed) return _surface;
    std::string error;
    _surface = PngReader::Decode(_file, error);
    if (!_surface) {
        _failed = true;
        Log::Error("Picture could not be read: " + _file + " " + error);
    }
    return _surface;
}

// Nothing is opened yet. The failure mark is cleared, so setting the same file again allows one
// more try.
void SpritePixels::SetFile(const std::string& file) {
    if (_surface) SDL_FreeSurface(_surface);
    _surface = nullptr;
    _file = file;
    _failed = false;
}

// Pointers handed out by Get are dangling after this. True means the pixels come from a file, even
// if none were decoded at the time.
bool SpritePixels::Release() {
    if (_file.empty()) return false;
    if (_surface) SDL_FreeSurface(_surface);
    _surface = nullptr;
    return true;
}

std::shared_ptr<Sprite> Sprite::FromSurface(SDL_Surface* surface, const std::string& path) {
    if (!surface) return nullptr;
    // The conversion makes a new surface, which the sprite owns; the one passed in stays the
    // caller's to free.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->surface = rgba;
    sprite->width = rgba->w;
    sprite->height = rgba->h;
    sprite->path = path;
    return sprite;
}

void Assets::SetRoot(const std::string& root) {
    // Assets of another tree are not this tree's: forget them.
    if (State().root != root) {
        // Assets still held elsewhere live on through their shared pointers; only the store stops
        // handing them out. Setting the same root again keeps the cache.
        State().cache.clear();
        State().missingPictures.clear();
    }
    State().root = root;
}

const std::string& Assets::Root() {
    // An empty root means none was chosen: the default is searched for once and then kept.
    if (State().root.empty()) State().root = DefaultRoot();
    return State().root;
}

std::string Assets::DefaultRoot() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    const fs::path besideProgram = exe.parent_path() / "assets";
    std::vector<fs::path> candidates{besideProgram};
#if defined(PAIRLINK_LIBRARY_TO_ASSETS) && !defined(__EMSCRIPTEN__)
    // The file that holds this code: the installed libpairlink.so, or the
    // program that links libpairlink.a.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Assets::DefaultRoot), &info) && info.dli_fname)
        candidates.push_back(fs::path(info.dli_fname).parent_path() / PAIRLINK_LIBRARY_TO_ASSETS);
#endif
#if defined(PAIRLINK_INSTALLED_ASSETS)
    candidates.push_back(PAIRLINK_INSTALLED_ASSETS);
#endif
    // With the error code passed, a candidate that cannot be examined is skipped instead of
    // throwing. Normalizing folds joined paths: lib/../share becomes share.
    for (const fs::path& candidate : candidates)
        if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
    // With no folder found the root still names a definite place, which the messages about missing
    // files can show.
    return besideProgram.string();
}

void Assets::RegisterKind(const std::string& kind, std::vector<std::string> extensions,
                          Loader loader) {
    State().kinds[kind] = KindInfo{std::move(extensions), std::move(loader)};
}

bool Assets::KnowsKind(const std::string& kind) {
    RegisterBuiltinKinds();
    return State().kinds.count(kind) > 0;
}

std::string Assets::FindFile(const std::string& kind, const std::string& path) {
    // Built-in kinds are registered on demand, so a lookup works without any set-up call before
    // it.
    RegisterBuiltinKinds();
    auto it = State().kinds.find(kind);
    if (it == State().kinds.end()) return "";
    // Asset paths never leave the root.
    fs::path rel(path);
    // Joining an absolute path to the root would replace the root altogether.
    if (path.empty() || rel.is_absolute()) return "";
    // Whole path parts are compared: "a/../b" is refused, "a..b" is not.
    for (auto& part : rel)
        if (part == "..") return "";
    for (const auto& ext : it->second.extensions) {
        // The extension is appended as text, so a dot in the name survives: "v1.2" becomes
        // "v1.2.png".
        fs::path file = fs::path(Root()) / (path + ext);
        std::error_code ec;
        const fs::file_status status = fs::status(file, ec);
        if (fs::is_regular_file(status)) return file.string();
        // A pipe or a device would stall the read: it is not an asset.
        if (fs::exists(status) && !fs::is_directory(status))
            Log::Error("Asset is not a regular file, refused: " + file.string());
    }
    return "";
}

// Only successes are cached. After a null answer the next request searches and loads again, so a
// file added meanwhile is found.
std::shared_ptr<Asset> Assets::LoadKind(const std::string& kind, const std::string& path) {
    RegisterBuiltinKinds();
    AssetState& s = State();
    auto it = s.kinds.find(kind);
    if (it == s.kinds.end()) return nullptr;
    auto key = std::make_pair(kind, path);
    auto cached = s.cache.find(key);
    if (cached != s.cache.end()) return cached->second;
    std::string file = FindFile(kind, path);
    if (file.empty()) {
        // The insert succeeds only the first time for a path, which limits the warning to one
        // until the root changes.
        if (kind == Sprite::KIND && s.missingPictures.insert(path).second)
            Log::Warning("Picture not found: " + (fs::path(Root()) / (path + ".png")).string());
        return nullptr;
    }
    ++s.fileLoads;
    auto asset = it->second.loader(file, path);
    if (!asset) {
        Log::Error("Asset could not be loaded: " + file);
        return nullptr;
    }
    asset->path = path;
    s.cache[key] = asset;
    return asset;
}

void Assets::UnloadUnusedAssets() {
    auto& cache = State().cache;
    for (auto it = cache.begin(); it != cache.end();) {
        // A count of one is the cache's own reference. An asset held by another that is erased
        // later in this pass stays until the next call.
        if (it->second.use_count() == 1)
            it = cache.erase(it);
        else
            ++it;
    }
}

int Assets::FileLoads() {
    return State().fileLoads;
}
int Assets::CachedCount() {
    return static_cast<int>(State().cache.size());
}

void Assets::RegisterBuiltinKinds() {
    AssetState& s = State();
    // The text kind stands for all three built-in ones, so repeated calls end after one lookup.
    if (s.kinds.count(TextAsset::KIND)) return;
    s.kinds[TextAsset::KIND] = {{".json", ".txt"}, [](const std::string& file, const std::string&) {
                                    auto text = std::make_shared<TextAsset>();
                                    if (!ReadFile(file, text->text))
                                        return std::shared_ptr<Asset>();
                                    return std::shared_ptr<Asset>(text);
                                }};
    s.kinds[ViewTemplate::KIND] = {
        {".json"}, [](const std::string& file, const std::string&) {
            std::string text;
            if (!ReadFile(file, text)) return std::shared_ptr<Asset>();
            auto vt = std::make_shared<ViewTemplate>();
            std::string error;
            // Valid JSON is not enough: an array or a bare number at the top is refused too.
            if (!ParseJson(text, vt->root, &error) || !vt->root.is_object()) {
                Log::Error("View template is not valid JSON: " + file + " " + error);
                return std::shared_ptr<Asset>();
            }
            return std::shared_ptr<Asset>(vt);
        }};
    s.kinds[Sprite::KIND] = {
        {".png"}, [](const std::string& file, const std::string& path) {
            std::shared_ptr<Sprite> sprite;
            int width = 0, height = 0;
            if (PngReader::ReadSize(file, width, height)) {
                if (TooLarge(file, width, height)) return std::shared_ptr<Asset>();
                // The size now, the pixels when something draws them.
                sprite = std::make_shared<Sprite>();
                sprite->surface.SetFile(file);
                sprite->width = width;
                sprite->height = height;
            } else {
                // Not a PNG inside: SDL_image may still know it, at once.
                std::string error;
                // If the library or the file cannot be opened, the stream stays null and the
                // reason is in error. The 1 passed to IMG_Load_RW makes it close the stream, even
                // on failure; afterwards the pointer is only tested for null.
                SDL_RWops* stream =
                    LoadImageLibrary(error) ? OpenRegularStream(file, error) : nullptr;
                SDL_Surface* loaded = stream ? IMG_Load_RW(stream, 1) : nullptr;
                if (!loaded) {
                    Log::Error("Picture could not be read: " + file + " " +
                               (stream ? IMG_GetError() : error));
                    return std::shared_ptr<Asset>();
                }
                // A picture that is too large leaves sprite empty; the loaded surface is freed
                // either way, since FromSurface made its own copy.
                if (!TooLarge(file, loaded->w, loaded->h))
                    sprite = Sprite::FromSurface(loaded, path);
                SDL_FreeSurface(loaded);
            }
            if (!sprite) return std::shared_ptr<Asset>();
            // Nine-slice borders live in a file beside the picture.
            std::string metaText;
            // Cuts the four characters of ".png", the only extension of this kind: "hero.png"
            // gives "hero.meta.json".
            std::string metaFile = file.substr(0, file.size() - 4) + ".meta.json";
            if (fs::exists(metaFile) && ReadFile(metaFile, metaText)) {
                Json meta;
                // Borders are optional: with a missing or malformed file the picture still loads
                // with borders of 0. An entry that is no number keeps its 0, so [8, "x", 8, 8]
                // gives 8, 0, 8, 8.
                if (ParseJson(metaText, meta) && meta.contains("border") &&
                    meta["border"].is_array() && meta["border"].size() == 4) {
                    for (int i = 0; i < 4; ++i)
                        if (meta["border"][i].is_number())
                            sprite->border[i] = meta["border"][i].get<float>();
                }
            }
            return std::shared_ptr<Asset>(sprite);
        }};
}

}  // namespace engine
