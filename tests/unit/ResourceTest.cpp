/*
 * Checks how assets are found and cached, using a small asset tree written to a temporary
 * directory for each test. Loading by path goes through one cache keyed by path, which also
 * remembers failures until UnLoad empties it. Sprite names are first turned into paths by the
 * index files, and names missing there are looked for under "Images/" without entering that cache.
 * Several tests capture the log, because the number and wording of messages are part of what they
 * check.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>

#include "CoreTestSupport.h"
#include "core/IndexManager.h"
#include "core/iResourceManager.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// An asset kind nobody registers.
class Mystery : public engine::Asset {
    PL_ASSET(Mystery)
};

// A small opaque picture written as PNG.
inline void WritePicture(const std::filesystem::path& file, int width, int height) {
    // IMG_SavePNG does not create missing directories.
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 10, 10, 255));
    IMG_SavePNG(surface, file.string().c_str());
    SDL_FreeSurface(surface);
}

class ResourceTest : public ::testing::Test {
  protected:
    // The tests provoke errors and warnings on purpose, so echoing is off until TearDown. The
    // files are written before the asset root is pointed at them.
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        dir.Write("Config/A.json", R"({"a": 1})");
        dir.Write("Config/Index/SpriteIndex.json", R"({"logo": "Art/logo"})");
        dir.Write("Config/Index/PrefabPathJson.json", R"({"Card": "Prefabs/Card"})");
        WritePicture(dir.path / "Art/logo.png", 4, 2);
        WritePicture(dir.path / "Images/img_fruit_1.png", 3, 3);
        root = std::make_unique<coretest::AssetRoot>(dir.path.string());
    }
    void TearDown() override {
        root.reset();
        engine::Log::SetEchoToStderr(true);
    }
    coretest::TempDir dir{"resources"};
    // Declared after dir, so it is destroyed first and the root never outlasts its directory.
    std::unique_ptr<coretest::AssetRoot> root;
};

TEST_F(ResourceTest, EachPathIsLoadedOnce) {
    // The counter may already have moved, so only the difference counts: two loads that add one
    // file read mean the second was answered from the cache.
    int before = engine::Assets::FileLoads();
    auto first = iResourceManager::Load<engine::TextAsset>("Config/A");
    auto second = iResourceManager::Load<engine::TextAsset>("Config/A");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(engine::Assets::FileLoads(), before + 1);
    EXPECT_EQ(first->text, R"({"a": 1})");
}

TEST_F(ResourceTest, NotFoundIsRememberedUntilUnLoad) {
    // The miss itself becomes a cache entry. That is why the file written next stays invisible
    // until UnLoad clears the whole map.
    EXPECT_FALSE(iResourceManager::Load<engine::TextAsset>("Config/Later"));
    dir.Write("Config/Later.json", "{}");
    EXPECT_FALSE(iResourceManager::Load<engine::TextAsset>("Config/Later"));
    EXPECT_EQ(iResourceManager::resourceCache.count("Config/Later"), 1u);
    iResourceManager::UnLoad();
    EXPECT_TRUE(iResourceManager::resourceCache.empty());
    EXPECT_TRUE(iResourceManager::Load<engine::TextAsset>("Config/Later"));
}

TEST_F(ResourceTest, UnknownKindsAndMismatchedKindsAnswerNothing) {
    LogCapture capture;
    EXPECT_FALSE(iResourceManager::Load<Mystery>("Config/A"));
    EXPECT_TRUE(capture.Contains(LogLevel::ERROR, "Can not find type:Mystery"));
    EXPECT_EQ(iResourceManager::resourceCache.count("Config/A"), 0u);  // nothing cached
    EXPECT_EQ(iResourceManager::GetAssemblyType("Mystery"), "");
    EXPECT_EQ(iResourceManager::GetAssemblyType("Sprite"), "Sprite");

    // The cache goes by path alone: the first kind asked for stays.
    ASSERT_TRUE(iResourceManager::Load<engine::TextAsset>("Config/A"));
    capture.Clear();
    // The cached text is not a sprite, so the typed call gives nothing and logs one error.
    // LoadFromResource with the same path and kind does not compare kinds and hands back the text.
    EXPECT_FALSE(iResourceManager::Load<engine::Sprite>("Config/A"));
    EXPECT_EQ(capture.Count(LogLevel::ERROR), 1);
    EXPECT_TRUE(iResourceManager::LoadFromResource("Config/A", "Sprite"));  // the cached text
}

TEST_F(ResourceTest, SpritesByName) {
    // The index maps "logo" to "Art/logo", and the cache entry is stored under that path, not
    // under the name.
    auto logo = iResourceManager::LoadSprite("logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width, 4);
    EXPECT_EQ(iResourceManager::resourceCache.count("Art/logo"), 1u);

    // Not in the index: straight from "Images/", past the cache.
    auto tile = iResourceManager::LoadSprite("img_fruit_1");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->height, 3);
    EXPECT_EQ(iResourceManager::resourceCache.count("Images/img_fruit_1"), 0u);

    // A picture that is nowhere is said once, by the path it was looked for at.
    LogCapture capture;
    EXPECT_FALSE(iResourceManager::LoadSprite("img_fruit_99"));
    EXPECT_FALSE(iResourceManager::LoadSprite("img_fruit_99"));
    EXPECT_EQ(coretest::Lines(capture, LogLevel::WARNING),
              std::vector<std::string>{"Picture not found: " +
                                       (dir.path / "Images/img_fruit_99.png").string()});
    capture.Clear();
    EXPECT_FALSE(iResourceManager::LoadSprite(""));
    EXPECT_EQ(coretest::Lines(capture, LogLevel::WARNING),
              std::vector<std::string>{"cant find sprite:"});
}

TEST_F(ResourceTest, IndexPaths) {
    IndexManager* index = IndexManager::Instance();
    LogCapture capture;
    // A name containing a slash or backslash counts as a path already and comes back unchanged,
    // with no index entry needed.
    EXPECT_EQ(index->getSpritePath("a/b", true), "a/b");
    EXPECT_EQ(index->getSpritePath("a\\b", true), "a\\b");
    EXPECT_EQ(index->getSpritePath("logo", true), "Art/logo");
    EXPECT_EQ(index->getSpritePath("unlisted", false), "");
    EXPECT_EQ(capture.Count(LogLevel::WARNING), 0);
    // Only the result is checked for this call. The capture is cleared further down so that the
    // last check sees just the template warning.
    EXPECT_EQ(index->getSpritePath("unlisted", true), "");
    EXPECT_EQ(index->getTemplatePath("Card"), "Prefabs/Card");
    EXPECT_EQ(index->getTemplatePath("Prefabs/Other"), "Prefabs/Other");
    capture.Clear();
    EXPECT_EQ(index->getTemplatePath("Nope"), "");
    EXPECT_EQ(coretest::Lines(capture, LogLevel::WARNING),
              std::vector<std::string>{"The jsondata dont have key:Nope"});
}

}  // namespace
