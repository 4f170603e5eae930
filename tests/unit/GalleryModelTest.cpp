/*
 * Checks how GalleryModel answers which picture sets are owned, switched on, affordable or drawn
 * at random, against a small configuration of six sets. Tests begin from a fresh record that owns
 * and uses sets 1, 2 and 3. A test then either calls GalleryModel's own methods or writes to
 * SaveModel::player directly and calls Refresh, which brings the model's lists back in line with
 * the record. What was saved is read back from the USER_SAVE preference, apart from the in-memory
 * player.
 */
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

// Reduces a list to its ids in list order, so one comparison covers membership, order and
// duplicates.
std::vector<int> Ids(const std::vector<GalleryData>& list) {
    std::vector<int> ids;
    for (const auto& g : list) ids.push_back(g.id);
    return ids;
}

class GalleryModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        // A fixed seed repeats the same random sequence on each run, so the draw counts below
        // cannot pass once and fail the next time.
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
    // Parses the preference anew on each call, so it shows what was written to storage and not
    // what the player object holds in memory.
    static Json Stored() { return Json::parse(engine::Prefs::GetString("USER_SAVE")); }
};

TEST_F(GalleryModelTest, UnlockOwnsAndSwitchesOnAtOnce) {
    EXPECT_FALSE(GalleryModel::HaveThisGallery(5));
    GalleryModel::UnlockGallery(5);
    EXPECT_TRUE(GalleryModel::HaveThisGallery(5));
    EXPECT_TRUE(GalleryModel::GalleryUsed(5));
    EXPECT_EQ(Stored()["galleryIds"], Json::parse("[1,2,3,5]"));
    EXPECT_EQ(Stored()["currentGalleryIds"], Json::parse("[1,2,3,5]"));
    // galleryData lists all the configured sets, owned or not; sets 4 and 6 are still in it.
    EXPECT_EQ(Ids(GalleryModel::galleryData), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(GalleryModelTest, UseGalleryOnlySwitchesOnOwnedSetsThatAreOff) {
    // Comparing the whole stored text shows that neither refused call changed the saved record.
    std::string before = engine::Prefs::GetString("USER_SAVE");
    GalleryModel::UseGallery(4);  // not owned
    GalleryModel::UseGallery(2);  // already on
    EXPECT_EQ(engine::Prefs::GetString("USER_SAVE"), before);
    EXPECT_FALSE(GalleryModel::GalleryUsed(4));

    // Ownership is written straight into the record because UnlockGallery would switch the set on
    // as well, leaving UseGallery nothing to do.
    SaveModel::player->galleryIds.push_back(4);
    GalleryModel::Refresh();
    GalleryModel::UseGallery(4);
    EXPECT_TRUE(GalleryModel::GalleryUsed(4));
    EXPECT_EQ(Stored()["currentGalleryIds"], Json::parse("[1,2,3,4]"));
}

TEST_F(GalleryModelTest, SwitchingOffKeepsTheMinimum) {
    EXPECT_FALSE(GalleryModel::UnloadGallery(2));  // three on, minimum 3
    GalleryModel::UnlockGallery(4);
    // Four sets are on by now, so the minimum is not what refuses set 6.
    EXPECT_FALSE(GalleryModel::UnloadGallery(6));  // not owned
    EXPECT_TRUE(GalleryModel::UnloadGallery(2));
    EXPECT_EQ(Ids(GalleryModel::currentGalleryData), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(Stored()["currentGalleryIds"], Json::parse("[1,3,4]"));
    // The switch-off before this left exactly three sets on, so the minimum applies again and the
    // list must stay as it was.
    EXPECT_FALSE(GalleryModel::UnloadGallery(3));
    EXPECT_EQ(Ids(GalleryModel::currentGalleryData), (std::vector<int>{1, 3, 4}));
}

TEST_F(GalleryModelTest, ListsFollowConfigurationOrder) {
    // The double 3 collapses, 77 is dropped because no configured set has that id, and 1 comes
    // before 3 although the record lists 3 first.
    SaveModel::player->currentGalleryIds = {3, 1, 3, 77};
    SaveModel::ForceStorageSave();
    GalleryModel::Refresh();
    EXPECT_EQ(Ids(GalleryModel::currentGalleryData), (std::vector<int>{1, 3}));
}

TEST_F(GalleryModelTest, RandomGalleryDrawsFromTheSetsInUse) {
    std::map<int, int> seen;
    // An even draw gives about 100 hits per set in 300 tries; the limit of 50 leaves wide room for
    // chance. Three distinct ids, all within 1 to 3, mean that each set in use was drawn.
    for (int i = 0; i < 300; ++i) ++seen[GalleryModel::GetRandomGallery()];
    EXPECT_EQ(seen.size(), 3u);
    for (auto [id, count] : seen) {
        EXPECT_TRUE(id >= 1 && id <= 3) << id;
        EXPECT_GT(count, 50) << id;
    }
}

TEST_F(GalleryModelTest, RandomGalleryWithNoneOnFallsBack) {
    SaveModel::player->currentGalleryIds.clear();
    // The record names 5 first, so an answer of 2 proves that the fallback follows the
    // configuration and not the record.
    SaveModel::player->galleryIds = {5, 2};
    GalleryModel::Refresh();
    LogCapture capture;
    EXPECT_EQ(GalleryModel::GetRandomGallery(), 2);  // first owned, in configuration order
    EXPECT_EQ(capture.Count(LogLevel::WARNING), 1);

    SaveModel::player->galleryIds.clear();
    GalleryModel::Refresh();
    EXPECT_EQ(GalleryModel::GetRandomGallery(), 1);  // first configured
}

TEST_F(GalleryModelTest, StatesOfEverySetInOneAnswer) {
    // Sets 1 to 4 are bought ("pay"; 4 costs 300, the others nothing), 5 and 6
    // come with a video. Each flag string reads sets 1 to 6 left to right.
    struct Case {
        std::vector<int> owned, used;
        int gold;
        std::string ownedFlags, usedFlags, affordableFlags;
    };
    // Only set 4 can be out of reach: 250 and 299 fall short of its price of 300, while exactly
    // 300 is enough. Owning it makes no difference, as the first case owns set 4 and still expects
    // a 0 for it.
    const std::vector<Case> cases{
        {{1, 2, 3, 4, 5}, {1, 3, 4}, 250, "111110", "101100", "111011"},
        {{1, 2, 3}, {1, 2, 3}, 300, "111000", "111000", "111111"},
        {{1, 2, 3}, {1, 2, 3}, 299, "111000", "111000", "111011"},
        // Record order and unknown ids do not matter; configuration order does.
        {{6, 2, 99}, {6, 2}, 0, "010001", "010001", "111011"},
    };
    const std::vector<int> prices{0, 0, 0, 300, 0, 0};
    for (const Case& c : cases) {
        SaveModel::player->galleryIds = c.owned;
        SaveModel::player->currentGalleryIds = c.used;
        SaveModel::player->gold = c.gold;
        GalleryModel::Refresh();
        const std::vector<GalleryState> states = GalleryModel::GetGalleryStates();
        // Stops here on a wrong size, since the loop indexes the flag strings and prices by the
        // same i.
        ASSERT_EQ(states.size(), 6u);
        for (size_t i = 0; i < states.size(); ++i) {
            const GalleryState& state = states[i];
            const int id = static_cast<int>(i) + 1;
            SCOPED_TRACE("gold " + std::to_string(c.gold) + ", set " + std::to_string(id));
            EXPECT_EQ(state.gallery.id, id);
            EXPECT_EQ(state.owned, c.ownedFlags[i] == '1');
            EXPECT_EQ(state.used, c.usedFlags[i] == '1');
            EXPECT_EQ(state.pay, id <= 4);
            EXPECT_EQ(state.price, prices[i]);
            EXPECT_EQ(state.affordable, c.affordableFlags[i] == '1');
            // The one answer agrees with the questions about one set.
            EXPECT_EQ(state.owned, GalleryModel::HaveThisGallery(id));
            EXPECT_EQ(state.used, GalleryModel::GalleryUsed(id));
        }
    }
}

TEST_F(GalleryModelTest, StatesFollowTheRulesAndChangeNothing) {
    const std::string before = engine::Prefs::GetString("USER_SAVE");
    GalleryModel::GetGalleryStates();
    EXPECT_EQ(engine::Prefs::GetString("USER_SAVE"), before);

    GalleryModel::UnlockGallery(5);
    // Unlocking 5 brought the count to four, so set 2 can go without breaking the minimum of
    // three.
    ASSERT_TRUE(GalleryModel::UnloadGallery(2));
    const std::vector<GalleryState> states = GalleryModel::GetGalleryStates();
    ASSERT_EQ(states.size(), 6u);
    // Index 1 is set 2, owned but switched off; index 4 is set 5, switched on by the unlock.
    EXPECT_TRUE(states[1].owned);
    EXPECT_FALSE(states[1].used);
    EXPECT_TRUE(states[4].owned);
    EXPECT_TRUE(states[4].used);
}

TEST_F(GalleryModelTest, StatesBeforeTheListsAreFilledFillThem) {
    // After Reset no Refresh is called, so GetGalleryStates has to fill the lists itself.
    GalleryModel::Reset();
    const std::vector<GalleryState> states = GalleryModel::GetGalleryStates();
    ASSERT_EQ(states.size(), 6u);
    for (const GalleryState& s : states)
        EXPECT_EQ(s.owned && s.used, s.gallery.id <= 3) << s.gallery.id;
    EXPECT_EQ(Ids(GalleryModel::galleryData), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// The results match the remainder by the picture count, with 0 read as the count: 13 % 10 gives 3,
// 20 % 10 gives 0 and so 10. The remainder keeps its sign in C++, so INT_MAX gives 7 and INT_MIN
// gives -8. Type -1 stands apart, with an empty sprite name.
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
        // Starts at 0, which no case expects, so a call that leaves it unwritten fails.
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
