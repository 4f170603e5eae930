#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/Random.h"
#include "progress/GalleryModel.h"
#include "progress/SaveModel.h"

namespace {

using engine::Json;
using engine::LogCapture;
using engine::LogLevel;

std::vector<int> Ids(const std::vector<GalleryData>& list) {
    std::vector<int> ids;
    for (const auto& g : list) ids.push_back(g.id);
    return ids;
}

class GalleryModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Random::Seed(11);
        coretest::UseConfig(coretest::SmallConfig());
        coretest::ResetProgress();
        SaveModel::DeSerialize();  // owns and uses 1, 2, 3
    }
    void TearDown() override {
        coretest::ResetProgress();
        Config::Destory();
        engine::Log::SetEchoToStderr(true);
    }
    static Json Stored() { return Json::parse(engine::Prefs::GetString("USER_SAVE")); }
};

TEST_F(GalleryModelTest, UnlockOwnsAndSwitchesOnAtOnce) {
    EXPECT_FALSE(GalleryModel::HaveThisGallery(5));
    GalleryModel::UnlockGallery(5);
    EXPECT_TRUE(GalleryModel::HaveThisGallery(5));
    EXPECT_TRUE(GalleryModel::GalleryUsed(5));
    EXPECT_EQ(Stored()["galleryIds"], Json::parse("[1,2,3,5]"));
    EXPECT_EQ(Stored()["currentGalleryIds"], Json::parse("[1,2,3,5]"));
    EXPECT_EQ(Ids(GalleryModel::galleryData), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(GalleryModelTest, UseGalleryOnlySwitchesOnOwnedSetsThatAreOff) {
    std::string before = engine::Prefs::GetString("USER_SAVE");
    GalleryModel::UseGallery(4);  // not owned
    GalleryModel::UseGallery(2);  // already on
    EXPECT_EQ(engine::Prefs::GetString("USER_SAVE"), before);
    EXPECT_FALSE(GalleryModel::GalleryUsed(4));

    SaveModel::player->galleryIds.push_back(4);
    GalleryModel::Refresh();
    GalleryModel::UseGallery(4);
    EXPECT_TRUE(GalleryModel::GalleryUsed(4));
    EXPECT_EQ(Stored()["currentGalleryIds"], Json::parse("[1,2,3,4]"));
}

TEST_F(GalleryModelTest, SwitchingOffKeepsTheMinimum) {
    EXPECT_FALSE(GalleryModel::UnloadGallery(2));  // three on, minimum 3
    GalleryModel::UnlockGallery(4);
    EXPECT_FALSE(GalleryModel::UnloadGallery(6));  // not owned
    EXPECT_TRUE(GalleryModel::UnloadGallery(2));
    EXPECT_EQ(Ids(GalleryModel::currentGalleryData), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(Stored()["currentGalleryIds"], Json::parse("[1,3,4]"));
    EXPECT_FALSE(GalleryModel::UnloadGallery(3));
    EXPECT_EQ(Ids(GalleryModel::currentGalleryData), (std::vector<int>{1, 3, 4}));
}

TEST_F(GalleryModelTest, ListsFollowConfigurationOrder) {
    SaveModel::player->currentGalleryIds = {3, 1, 3, 77};
    SaveModel::ForceStorageSave();
    GalleryModel::Refresh();
    EXPECT_EQ(Ids(GalleryModel::currentGalleryData), (std::vector<int>{1, 3}));
}

TEST_F(GalleryModelTest, RandomGalleryDrawsFromTheSetsInUse) {
    std::map<int, int> seen;
    for (int i = 0; i < 300; ++i) ++seen[GalleryModel::GetRandomGallery()];
    EXPECT_EQ(seen.size(), 3u);
    for (auto [id, count] : seen) {
        EXPECT_TRUE(id >= 1 && id <= 3) << id;
        EXPECT_GT(count, 50) << id;
    }
}

TEST_F(GalleryModelTest, RandomGalleryWithNoneOnFallsBack) {
    SaveModel::player->currentGalleryIds.clear();
    SaveModel::player->galleryIds = {5, 2};
    GalleryModel::Refresh();
    LogCapture capture;
    EXPECT_EQ(GalleryModel::GetRandomGallery(), 2);  // first owned, in configuration order
    EXPECT_EQ(capture.Count(LogLevel::WARNING), 1);

    SaveModel::player->galleryIds.clear();
    GalleryModel::Refresh();
    EXPECT_EQ(GalleryModel::GetRandomGallery(), 1);  // first configured
}

TEST_F(GalleryModelTest, PictureTypesFoldIntoTheSet) {
    struct Case {
        int gallery, type;
        std::string sprite;
        int itemType;
    };
    // Gallery 1 ("fruit") has 10 pictures.
    for (const auto& c : std::vector<Case>{{1, 3, "img_fruit_3", 3},
                                           {1, 13, "img_fruit_3", 3},
                                           {1, 10, "img_fruit_10", 10},
                                           {1, 11, "img_fruit_1", 1},
                                           {1, 20, "img_fruit_10", 10},
                                           {1, -1, "", -1},
                                           {2, 13, "img_animal_13", 13},
                                           // The ends of int neither wrap nor trap.
                                           {1, INT_MAX, "img_fruit_7", 7},
                                           {1, INT_MIN, "img_fruit_-8", -8}}) {
        int itemType = 0;
        EXPECT_EQ(GalleryModel::GetImgByType(c.gallery, c.type, itemType), c.sprite) << c.type;
        EXPECT_EQ(itemType, c.itemType) << c.type;
    }
    int itemType = 0;
    EXPECT_EQ(GalleryModel::GetImgByType(99, 4, itemType), "");
    EXPECT_FALSE(GalleryModel::GetGalleryById(99).has_value());
    EXPECT_EQ(GalleryModel::GetGalleryById(4)->gold, 300);
}

}  // namespace
