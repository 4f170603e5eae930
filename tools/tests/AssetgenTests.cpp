// Tests of the asset generator: the build's asset tree holds every picture and
// sound the game asks for, in the expected sizes and levels, and the generator
// gives the same bytes on every run and clear errors when it cannot work.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AssetLayout.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Both folders come in as build macros. ASSET_ROOT is the generated tree under examination.
// SOURCE_ASSETS holds the JSON documents (gallery, sprite index, loading view) that the tree is
// compared with.
const fs::path ASSET_ROOT = PAIRLINK_ASSET_ROOT;
const fs::path SOURCE_ASSETS = PAIRLINK_SOURCE_ASSETS;

// A file that cannot be opened gives an empty string, not an error, so callers see it as a
// document that does not parse or a header that is too short. Binary mode keeps PNG and WAV bytes
// unchanged for the byte comparisons.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

ordered_json ReadJson(const fs::path& path) {
    // The last argument turns exceptions off: malformed or empty text yields a discarded value,
    // for which is_object() is false.
    return ordered_json::parse(ReadFile(path), nullptr, false);
}

struct RunResult {
    // Stays -1 when the command could not be started. Exit statuses run from 0 to 255, so -1
    // cannot be mistaken for one.
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Runs the generator with the arguments (already quoted), optionally with
// environment assignments in front.
RunResult RunGenerator(const std::string& arguments, const std::string& environment = "") {
    // The assignments must come before the program name for the shell to put them in that one
    // command's environment. popen reads only standard output, so 2>&1 is what brings the error
    // messages into the result.
    std::string command =
        environment + " '" + std::string(PAIRLINK_ASSETGEN) + "' " + arguments + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[512];
    // The pipe is read to its end before pclose, so a talkative generator never stalls on a full
    // pipe. Lines longer than 511 characters arrive in pieces, which appending joins again.
    while (fgets(buffer, sizeof buffer, pipe)) {
        result.output += buffer;
    }
    int status = pclose(pipe);
    // pclose gives a wait status, not the exit code itself, so the code has to be unpacked. An end
    // by signal has no exit code and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Single quotes make the shell take spaces and characters such as $ in the path literally.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A fresh folder that is removed with the object.
class TempDir {
  public:
    TempDir() {
        static int counter = 0;
        // The process id separates test processes running at the same time, and the counter
        // separates objects within one process: two TempDirs in the same test end in _0 and _1,
        // for example.
        _path = fs::temp_directory_path() / ("pairlink_assetgen_test_" + std::to_string(getpid()) +
                                             "_" + std::to_string(counter++));
        // A process that died before its destructor ran may have left a folder under the same
        // name, if its process id has been reused. Clearing it first keeps old files out of the
        // test.
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing for file system errors. An
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    const fs::path& Path() const { return _path; }

  private:
    fs::path _path;
};

// A decoded picture in straight RGBA bytes.
struct Picture {
    // Both sizes stay 0 when loading fails, which is what Loaded() tests. The pixels are packed
    // without gaps, row after row from the top, so pixel (x, y) starts at byte (y * width + x) *
    // 4.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool Loaded() const { return width > 0 && height > 0; }
    // Share of pixels that are not (almost) transparent.
    double CoveredShare() const {
        // Every fourth byte from index 3 on is an alpha value. Four pixels with alphas 0, 16, 17
        // and 255 give 2 covered out of 4, a share of 0.5. An empty picture gives 0 instead of a
        // division by zero.
        size_t covered = 0;
        for (size_t i = 3; i < rgba.size(); i += 4) {
            covered += rgba[i] > 16 ? 1 : 0;
        }
        return rgba.empty() ? 0.0 : static_cast<double>(covered) / (rgba.size() / 4);
    }
};

Picture LoadPicture(const fs::path& path) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) {
        return picture;
    }
    // A PNG may decode to a palette or to RGB without alpha. RGBA32 names the byte order R, G, B,
    // A on little- and big-endian machines alike, so the tests can index bytes directly.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        return picture;
    }
    picture.width = rgba->w;
    picture.height = rgba->h;
    // Rows are copied one by one because the surface's pitch can be larger than width * 4. Padding
    // bytes would shift the later pixels and spoil the comparisons of whole pictures.
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        picture.rgba.insert(picture.rgba.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return picture;
}

// Mono 16-bit samples of a WAV file, after checking its header.
struct Sound {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int format = 0;
    std::vector<int16_t> samples;

    // Counts each stored value as one moment in time, which holds for mono only; the format test
    // therefore expects one channel as well. A rate of 0, left by a failed load, gives 0 seconds.
    double Seconds() const { return sampleRate ? samples.size() / double(sampleRate) : 0.0; }
    // Works in int because the magnitude of -32768 is 32768, which does not fit in int16_t.
    int Peak() const {
        int peak = 0;
        for (int16_t s : samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        return peak;
    }
};

// Reads count bytes as a little-endian number, starting from the last and most significant one.
// Bytes 44 AC 00 00 (hex) give 0xAC44 = 44100. The cast to uint8_t stops bytes of 0x80 and above
// from being sign-extended. The caller makes sure that at + count lies within bytes.
uint32_t Le(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

Sound LoadSound(const fs::path& path) {
    Sound sound;
    std::string bytes = ReadFile(path);
    // The RIFF header takes 12 bytes: the tag, a size that is not used here, and the form type.
    // Anything else returns a Sound without samples, which the tests reject with their first
    // assertion.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return sound;
    }
    // Walks the chunks, each a 4-byte id and a 4-byte size followed by its body. Ids other than
    // the two handled here are stepped over, so extra chunks do no harm.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        size_t size = Le(bytes, at + 4, 4);
        size_t body = at + 8;
        if (id == "fmt " && size >= 16) {
            sound.format = static_cast<int>(Le(bytes, body, 2));
            sound.channels = static_cast<int>(Le(bytes, body + 2, 2));
            sound.sampleRate = static_cast<int>(Le(bytes, body + 4, 4));
            sound.bitsPerSample = static_cast<int>(Le(bytes, body + 14, 2));
        } else if (id == "data") {
            // The declared size is cut to the bytes that are really there, so a truncated file
            // yields the samples it has. In the loop, i + 1 < size drops an odd last byte.
            size = std::min(size, bytes.size() - body);
            for (size_t i = 0; i + 1 < size; i += 2) {
                sound.samples.push_back(static_cast<int16_t>(Le(bytes, body + i, 2)));
            }
        }
        // RIFF pads odd-sized bodies with one byte that the size does not count. A body of 5 bytes
        // at offset 20 puts the next chunk at 26, not 25.
        at = body + size + (size & 1);
    }
    return sound;
}

// A document that is missing, malformed or of another shape gives an empty list, which
// DescribesEnoughDistinctSets reports as fewer than 8 sets.
std::vector<ordered_json> Galleries() {
    ordered_json doc = ReadJson(SOURCE_ASSETS / "Config" / "Gallery.json");
    std::vector<ordered_json> out;
    if (doc.is_object() && doc.contains("gallery") && doc["gallery"].is_array()) {
        for (const auto& g : doc["gallery"]) {
            out.push_back(g);
        }
    }
    return out;
}

}  // namespace

TEST(GalleryDocument, DescribesEnoughDistinctSets) {
    std::vector<ordered_json> galleries = Galleries();
    ASSERT_GE(galleries.size(), 8u) << "the gallery document needs at least 8 sets";
    std::set<int> ids;
    std::set<std::string> names;
    for (const ordered_json& g : galleries) {
        ASSERT_TRUE(g.is_object());
        // Assertions, not expectations: the get<int>() and get<std::string>() calls further down
        // would throw on a value of another type, so the test has to stop here.
        for (const char* key : {"id", "gold", "typeCount"}) {
            ASSERT_TRUE(g.contains(key) && g[key].is_number_integer()) << key << " in " << g.dump();
        }
        for (const char* key : {"imgName", "name", "unlockType"}) {
            ASSERT_TRUE(g.contains(key) && g[key].is_string()) << key << " in " << g.dump();
        }
        // insert().second is false when the value was already in the set, so a repeated id is
        // reported at the entry that repeats it.
        EXPECT_TRUE(ids.insert(g["id"].get<int>()).second) << "id used twice: " << g.dump();
        EXPECT_TRUE(names.insert(g["imgName"].get<std::string>()).second)
            << "imgName used twice: " << g.dump();
        EXPECT_GE(g["typeCount"].get<int>(), 20) << g.dump();
        std::string unlock = g["unlockType"].get<std::string>();
        EXPECT_TRUE(unlock == "pay" || unlock == "ad") << g.dump();
        EXPECT_FALSE(g["name"].get<std::string>().empty()) << g.dump();
    }
}

TEST(GeneratedTree, HoldsEveryPictureTheGalleriesAskFor) {
    for (const ordered_json& g : Galleries()) {
        std::string imgName = g.value("imgName", std::string());
        int count = g.value("typeCount", 0);
        // Starts empty for each gallery, so pictures are compared within a set and not between
        // sets. Whole pixel arrays are the keys, so a single differing byte makes two pictures
        // distinct.
        std::set<std::vector<uint8_t>> seen;
        for (int n = 1; n <= count; ++n) {
            std::string name = assetgen::TilePictureName(imgName, n);
            Picture picture = LoadPicture(ASSET_ROOT / "Images" / (name + ".png"));
            ASSERT_TRUE(picture.Loaded()) << name << " is missing or not a PNG";
            EXPECT_EQ(picture.width, assetgen::TILE_PICTURE_SIZE) << name;
            EXPECT_EQ(picture.height, assetgen::TILE_PICTURE_SIZE) << name;
            // A picture fills a good part of its square; its corners stay clear.
            EXPECT_GT(picture.CoveredShare(), 0.05) << name << " is (nearly) empty";
            // Byte 3 is the alpha of the top left pixel. The assertion on Loaded() above
            // guarantees that it exists.
            EXPECT_EQ(picture.rgba[3], 0) << name << " has no transparent margin";
            EXPECT_TRUE(seen.insert(picture.rgba).second)
                << name << " repeats an earlier picture of its set";
        }
    }
}

TEST(GeneratedTree, BackgroundsAreFullScreenAndOpaque) {
    for (int i = 1; i <= assetgen::BACKGROUND_COUNT; ++i) {
        std::string name = assetgen::BackgroundName(i);
        Picture picture = LoadPicture(ASSET_ROOT / "Images" / (name + ".png"));
        ASSERT_TRUE(picture.Loaded()) << name;
        EXPECT_EQ(picture.width, assetgen::BACKGROUND_WIDTH) << name;
        EXPECT_EQ(picture.height, assetgen::BACKGROUND_HEIGHT) << name;
        // The share is a quotient of two counts, so it is exactly 1.0 when every pixel has an
        // alpha above 16 and smaller as soon as one has not.
        EXPECT_DOUBLE_EQ(picture.CoveredShare(), 1.0) << name;
    }
}

// The loading screen's background is the one written undecoded too, with the
// PNG's very pixels, and not older than the PNG.
TEST(GeneratedTree, TheLoadingBackgroundHasItsPixelsRawBesideIt) {
    ordered_json loading = ReadJson(SOURCE_ASSETS / "Prefabs" / "Scene" / "Loading.json");
    const std::string name = assetgen::BackgroundName(assetgen::LOADING_BACKGROUND);
    // Looks through the components of the root's direct children. Sprites are named by their path
    // in the tree without the extension, and missing keys fall back to empty values instead of
    // throwing.
    bool shown = false;
    for (const ordered_json& child : loading.value("children", ordered_json::array()))
        for (const ordered_json& component : child.value("components", ordered_json::array()))
            shown = shown || component.value("sprite", "") == "Images/" + name;
    EXPECT_TRUE(shown) << "the loading view does not show " << name;

    const fs::path png = ASSET_ROOT / "Images" / (name + ".png");
    const fs::path raw = ASSET_ROOT / "Images" / (name + assetgen::RAW_PIXELS_EXTENSION);
    Picture picture = LoadPicture(png);
    ASSERT_TRUE(picture.Loaded());
    const std::string bytes = ReadFile(raw);
    // The file is an 8-byte magic, width and height as 4-byte little-endian numbers, then 4 bytes
    // per pixel: a 2 x 2 picture would take 16 + 16 = 32 bytes. Being an assertion, this also
    // keeps the reads below inside bytes, since a missing file reads as empty.
    ASSERT_EQ(bytes.size(), 16 + picture.rgba.size());
    // The explicit length compares exactly 8 bytes, so the magic need not end in a zero byte.
    EXPECT_EQ(bytes.substr(0, 8), std::string(assetgen::RAW_PIXELS_MAGIC, 8));
    auto little = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    EXPECT_EQ(little(8), static_cast<uint32_t>(picture.width));
    EXPECT_EQ(little(12), static_cast<uint32_t>(picture.height));
    EXPECT_TRUE(std::equal(picture.rgba.begin(), picture.rgba.end(),
                           reinterpret_cast<const uint8_t*>(bytes.data()) + 16));
    EXPECT_GE(fs::last_write_time(raw), fs::last_write_time(png));
    // The other backgrounds are only PNGs.
    for (int i = 1; i <= assetgen::BACKGROUND_COUNT; ++i) {
        if (i == assetgen::LOADING_BACKGROUND) continue;
        EXPECT_FALSE(fs::exists(ASSET_ROOT / "Images" /
                                (assetgen::BackgroundName(i) + assetgen::RAW_PIXELS_EXTENSION)));
    }
}

// Every sprite the index names exists and is not empty, and every generated
// sprite other than the tile pictures is listed.
TEST(GeneratedTree, SpriteIndexAndTreeAgree) {
    ordered_json index = ReadJson(SOURCE_ASSETS / "Config" / "Index" / "SpriteIndex.json");
    ASSERT_TRUE(index.is_object());
    for (const auto& [name, path] : index.items()) {
        ASSERT_TRUE(path.is_string()) << name;
        // The index maps a bare sprite name to its path without an extension; the .png is added
        // only for loading.
        EXPECT_EQ(path.get<std::string>(), "Images/" + name);
        Picture picture = LoadPicture(ASSET_ROOT / (path.get<std::string>() + ".png"));
        ASSERT_TRUE(picture.Loaded()) << name << " is in the sprite index but not in the tree";
        EXPECT_GT(picture.CoveredShare(), 0.01) << name << " is empty";
    }
    std::set<std::string> tileSets;
    for (const ordered_json& g : Galleries()) {
        tileSets.insert(g.value("imgName", std::string()));
    }
    // The greedy group takes everything up to the last underscore before the number, so a set name
    // may contain underscores itself: img_a_b_12 gives a_b.
    const std::regex tilePicture("img_(.+)_[0-9]+");
    for (const auto& entry : fs::directory_iterator(ASSET_ROOT / "Images")) {
        std::string file = entry.path().filename().string();
        // Passes over the border sidecars and the raw background, which belong to a PNG of their
        // own and are not sprites.
        if (entry.path().extension() != ".png") {
            continue;
        }
        std::string name = entry.path().stem().string();
        std::smatch match;
        // Both conditions are needed. img_fruit_3 is excused only if some gallery has the imgName
        // fruit; a picture of that shape from an unknown set must still be in the index.
        if (std::regex_match(name, match, tilePicture) && tileSets.count(match[1].str())) {
            continue;
        }
        EXPECT_TRUE(index.contains(name)) << file << " is generated but not in the sprite index";
    }
}

TEST(GeneratedTree, NineSliceBordersFitTheirPictures) {
    int sidecars = 0;
    for (const auto& entry : fs::directory_iterator(ASSET_ROOT / "Images")) {
        std::string file = entry.path().filename().string();
        const std::string suffix = ".meta.json";
        // The length is tested first because file.size() - suffix.size() is unsigned and would
        // wrap round for a short name. path.extension() would not do here, as it returns just
        // .json.
        if (file.size() <= suffix.size() ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        ++sidecars;
        std::string name = file.substr(0, file.size() - suffix.size());
        ordered_json meta = ReadJson(entry.path());
        ASSERT_TRUE(meta.is_object() && meta.contains("border") && meta["border"].is_array() &&
                    meta["border"].size() == 4)
            << file;
        std::vector<int> b;
        for (const auto& v : meta["border"]) {
            ASSERT_TRUE(v.is_number_integer()) << file;
            b.push_back(v.get<int>());
            EXPECT_GT(b.back(), 0) << file;
        }
        Picture picture = LoadPicture(ASSET_ROOT / "Images" / (name + ".png"));
        ASSERT_TRUE(picture.Loaded()) << name;
        // left + right and bottom + top leave a middle to stretch.
        EXPECT_LT(b[0] + b[2], picture.width) << file;
        EXPECT_LT(b[1] + b[3], picture.height) << file;
    }
    // Without this count the test would pass on a folder that has no sidecars at all, since the
    // loop would check nothing.
    EXPECT_GE(sidecars, 6) << "panels and buttons come with border sidecars";
}

TEST(GeneratedSounds, HaveFormatLengthAndLevel) {
    struct Case {
        const char* name;
        double minSeconds;
        double maxSeconds;
    };
    const Case cases[] = {
        {"bg", 20.0, 60.0},
        {"click", 0.02, 0.15},
        {"clear", 0.3, 1.5},
        {"gameFinish", 1.0, 4.0},
    };
    // Turns decibels relative to full scale into a sample value, 20 dB being a factor of ten. A
    // level of -20 would give 32767 * 0.1, rounded to 3277.
    const int target =
        static_cast<int>(std::lround(32767 * std::pow(10.0, assetgen::SOUND_PEAK_DB / 20)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sound sound = LoadSound(ASSET_ROOT / "Sound" / (std::string(c.name) + ".wav"));
        ASSERT_FALSE(sound.samples.empty());
        EXPECT_EQ(sound.format, 1);  // PCM
        EXPECT_EQ(sound.channels, 1);
        EXPECT_EQ(sound.bitsPerSample, 16);
        EXPECT_EQ(sound.sampleRate, 44100);
        EXPECT_GE(sound.Seconds(), c.minSeconds);
        EXPECT_LE(sound.Seconds(), c.maxSeconds);
        // Normalised to the target peak (within half a dB), never clipped.
        EXPECT_NEAR(20 * std::log10(sound.Peak() / double(target)), 0.0, 0.5);
        EXPECT_LT(sound.Peak(), 32767);
    }
    // The music is left out because it loops and need not start or end in silence;
    // MusicLoopJoinsWithoutJump checks its ends instead.
    for (const char* effect : {"click", "clear", "gameFinish"}) {
        Sound sound = LoadSound(ASSET_ROOT / "Sound" / (std::string(effect) + ".wav"));
        ASSERT_FALSE(sound.samples.empty());
        // Effects fade in from and out to silence, so starting or cutting
        // them off makes no click.
        EXPECT_LT(std::abs(sound.samples.front()), 64) << effect;
        EXPECT_LT(std::abs(sound.samples.back()), 64) << effect;
    }
}

TEST(GeneratedSounds, MusicLoopJoinsWithoutJump) {
    Sound music = LoadSound(ASSET_ROOT / "Sound" / "bg.wav");
    const std::vector<int16_t>& s = music.samples;
    ASSERT_EQ(s.size(), static_cast<size_t>(assetgen::MUSIC_LOOP_SAMPLES));
    size_t n = s.size();
    // Wraps any index into the loop, so that at(-1) is the last sample. In C++ the remainder of a
    // negative number is not positive, hence the added n: with n = 1000, -1 becomes 999 and -2
    // becomes 998.
    auto at = [&](long i) { return static_cast<double>(s[(i % long(n) + n) % n]); };
    // The largest first and second differences inside the tune.
    double maxStep = 0.0;
    double maxBend = 0.0;
    // The bounds keep i - 1 and i + 1 inside the array, so the step over the joint never enters
    // the maxima it is measured against. For the samples 10, 20, 25 the step at the middle is 5
    // and the bend is 25 - 40 + 10 = -5.
    for (long i = 1; i + 1 < long(n); ++i) {
        maxStep = std::max(maxStep, std::fabs(at(i + 1) - at(i)));
        maxBend = std::max(maxBend, std::fabs(at(i + 1) - 2 * at(i) + at(i - 1)));
    }
    // Across the joint (last sample to first) the wave moves like it does just
    // before and just after: no jump in level and no kink in its slope.
    double joint = at(0) - at(-1);
    double before = at(-1) - at(-2);
    double after = at(1) - at(0);
    EXPECT_LE(std::fabs(joint), maxStep);
    EXPECT_LE(std::fabs(joint - before), maxBend);
    EXPECT_LE(std::fabs(after - joint), maxBend);
    // A fixed limit of about 1638 beside the relative ones: a tune with one very sharp bend inside
    // would otherwise allow an equally sharp one at the joint.
    EXPECT_LE(std::fabs(joint - before), 0.05 * 32767);
}

TEST(Generator, GivesTheSameBytesOnEveryRun) {
    TempDir first;
    TempDir second;
    // The sheet lies beside the tree and not in it, so it stays out of the comparison. Only the
    // first run asks for one, which also shows that the option does not change the tree.
    fs::path sheet = first.Path() / "sheet.png";
    std::string config = " --config " + Quoted(SOURCE_ASSETS);
    RunResult a = RunGenerator("--out " + Quoted(first.Path() / "tree") + config +
                               " --contact-sheet " + Quoted(sheet));
    ASSERT_EQ(a.exitCode, 0) << a.output;
    RunResult b = RunGenerator("--out " + Quoted(second.Path() / "tree") + config);
    ASSERT_EQ(b.exitCode, 0) << b.output;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(first.Path() / "tree")) {
        if (entry.is_regular_file()) {
            // Paths relative to each tree serve as keys, because the two runs write to different
            // folders.
            files[fs::relative(entry.path(), first.Path() / "tree").string()] =
                ReadFile(entry.path());
        }
    }
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(second.Path() / "tree")) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++count;
        std::string rel = fs::relative(entry.path(), second.Path() / "tree").string();
        ASSERT_TRUE(files.count(rel)) << rel << " appears in the second run only";
        EXPECT_TRUE(files[rel] == ReadFile(entry.path())) << rel << " differs between runs";
    }
    // The loop has shown that each file of the second tree is in the first. Equal counts then rule
    // out files that only the first run wrote.
    EXPECT_EQ(count, files.size());
    EXPECT_GT(count, 200u);

    // The contact sheet shows a picture cell for every picture of every set.
    Picture contact = LoadPicture(sheet);
    ASSERT_TRUE(contact.Loaded());
    int pictures = 0;
    for (const ordered_json& g : Galleries()) {
        pictures += g.value("typeCount", 0);
    }
    // Compares areas, a lower bound that holds however the cells are arranged. The products are
    // formed in double so that they cannot overflow an int.
    EXPECT_GE(static_cast<double>(contact.width) * contact.height,
              pictures * double(assetgen::TILE_PICTURE_SIZE) * assetgen::TILE_PICTURE_SIZE);
}

TEST(Generator, RejectsCommandLinesItDoesNotUnderstand) {
    // In turn: no arguments, an option without its value, a valid option but no --out, and an
    // unknown option after a valid one. The generator's main returns 2 before any generating
    // starts, so /tmp/x is not written to.
    for (const char* arguments : {"", "--out", "--config /tmp", "--out /tmp/x --colour red"}) {
        RunResult r = RunGenerator(arguments);
        EXPECT_EQ(r.exitCode, 2) << "arguments: " << arguments;
        EXPECT_NE(r.output.find("usage: pairlink_assetgen"), std::string::npos) << arguments;
    }
}

TEST(Generator, FailsClearlyOnABadGalleryDocument) {
    struct Case {
        // Each message is a piece of text that the error output must contain, chosen so that it
        // points at the fault: the file, the key, the set name or the count. Generate opens its
        // fonts before it reads the document, so these cases need the fonts to be installed.
        const char* document;  // nullptr: no document at all
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "Gallery.json"},
        {"{\"gallery\": 3}", "\"gallery\" array"},
        {"{\"gallery\": [{\"id\": 1, \"imgName\": \"nosuch\", \"typeCount\": 5}]}", "nosuch"},
        {"{\"gallery\": [{\"id\": 1, \"imgName\": \"fruit\", \"typeCount\": 999}]}", "999"},
        {"{\"gallery\": [{\"id\": 1, \"imgName\": \"fruit\", \"typeCount\": 0}]}", "fruit"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.document) {
            fs::create_directories(dir.Path() / "Config");
            // The temporary stream is destroyed at the end of the statement, which flushes and
            // closes the file before the generator reads it.
            std::ofstream(dir.Path() / "Config" / "Gallery.json") << c.document;
        }
        RunResult r = RunGenerator("--out " + Quoted(dir.Path() / "tree") + " --config " +
                                   Quoted(dir.Path()));
        // 1 is the status of a failed run, as opposed to 2 for a command line that is not
        // understood.
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("error"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(dir.Path() / "tree" / "Sound" / "bg.wav"))
            << "nothing is generated from a bad document";
    }
}

TEST(Generator, FailsClearlyWhenTheFontsAreMissing) {
    TempDir dir;
    // A fontconfig set-up that knows no font folders.
    fs::path conf = dir.Path() / "fonts.conf";
    // The cache folder is placed inside the temporary folder too, so fontconfig's files disappear
    // with it.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig><cachedir>"
                        << (dir.Path() / "cache").string() << "</cachedir></fontconfig>\n";
    // The output folder and the gallery folder are the same kind as in a successful run, so the
    // font set-up is the one thing that differs. FONTCONFIG_FILE makes fontconfig read this file
    // in place of the system's configuration.
    RunResult r =
        RunGenerator("--out " + Quoted(dir.Path() / "tree") + " --config " + Quoted(SOURCE_ASSETS),
                     "FONTCONFIG_FILE=" + Quoted(conf));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Noto Color Emoji"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("not installed"), std::string::npos) << r.output;
}
