/*
 * Tests the loading of assets by path and the building of object trees from JSON view templates.
 * Each test writes its own files below a temporary root, loads them by a path without extension,
 * and then looks at the returned asset, the built tree or the captured log. The asset root is
 * shared state, so the fixture saves it and puts it back. Bad input of various sorts is expected
 * to give an empty result, an untouched value or a logged error, not an exception.
 */
#include <climits>
#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class AssetsTest : public EngineTest {
  protected:
    fs::path root;
    std::string previousRoot;
    void SetUp() override {
        EngineTest::SetUp();
        // The test's name is part of the path, so tests of this fixture don't share a directory.
        root = fs::temp_directory_path() /
               ("pairlink-assets-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "Prefabs");
        previousRoot = Assets::Root();
        Assets::SetRoot(root.string());
    }
    // The engine side goes first, so that objects made by the test no longer hold assets when the
    // unused ones are released. The files are deleted last, once the root points elsewhere.
    void TearDown() override {
        EngineTest::TearDown();
        Assets::UnloadUnusedAssets();
        Assets::SetRoot(previousRoot);
        fs::remove_all(root);
    }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before a test loads it. The path may also lead out of the root, which one test uses on
    // purpose.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
};

TEST_F(AssetsTest, EachPathLoadsOnceAndUnusedAssetsAreReleased) {
    Write("Config/A.json", "{\"a\":1}");
    // The counter runs on across tests, so only differences from this starting value are compared.
    int before = Assets::FileLoads();
    auto first = Assets::Load<TextAsset>("Config/A");
    auto second = Assets::Load<TextAsset>("Config/A");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->text, "{\"a\":1}");
    EXPECT_EQ(Assets::FileLoads() - before, 1);

    // Both handles must go, because an asset that is still held counts as used. The next load then
    // has to read the file again, which brings the difference from 1 to 2.
    first.reset();
    second.reset();
    Assets::UnloadUnusedAssets();
    auto third = Assets::Load<TextAsset>("Config/A");
    EXPECT_EQ(Assets::FileLoads() - before, 2);
}

TEST_F(AssetsTest, MissingOrEscapingPathsAnswerNothing) {
    // This file really exists next to the root, so the empty answer for "../outside" comes from
    // refusing the path and not from a missing file.
    Write("../outside.json", "{}");
    EXPECT_FALSE(Assets::Load<TextAsset>("Config/Nope"));
    EXPECT_FALSE(Assets::Load<TextAsset>("../outside"));
    EXPECT_FALSE(Assets::Load<TextAsset>("/etc/hostname"));
    EXPECT_FALSE(Assets::LoadKind("NoSuchKind", "Config/A"));
    // TearDown deletes only the root directory, so the file beside it has to be removed here.
    fs::remove(root.parent_path() / "outside.json");
}

TEST_F(AssetsTest, ViewTemplateBuildsTreeWithComponentsAndInactiveChildren) {
    Write("Prefabs/Card.json", R"({
      "name": "Card", "tag": "CardTag", "rect": {"size": [200, 100]},
      "components": [{"type": "Image", "color": [1, 0, 0, 1]}],
      "children": [
        {"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
         "components": [{"type": "Text", "text": "你好 PairLink", "fontSize": 32}]},
        {"name": "Hidden", "active": false, "rect": {},
         "children": [{"name": "Deep", "rect": {}}]}
      ]})");
    auto vt = Assets::Load<ViewTemplate>("Prefabs/Card");
    ASSERT_TRUE(vt);
    GameObject* card = vt->Instantiate();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->name, "Card");
    EXPECT_EQ(card->tag, "CardTag");
    auto* image = card->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color, Color(1, 0, 0, 1));
    Transform* label = card->GetTransform()->Find("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetGameObject()->GetComponent<Text>()->text, "你好 PairLink");
    // The label's anchors span its whole parent and its own size adds nothing, so it takes the
    // card's 200 by 100.
    EXPECT_EQ(label->GetGameObject()->GetAnchoredRect()->GetSize(), Vector2(200, 100));
    Transform* deep = card->GetTransform()->Find("Hidden/Deep");
    ASSERT_NE(deep, nullptr);
    // Deep carries no active flag of its own. It is inactive because its parent Hidden is, yet
    // Find still reaches it.
    EXPECT_FALSE(deep->GetGameObject()->ActiveInHierarchy());

    // A second instance is a separate tree.
    GameObject* other = vt->Instantiate(card->GetTransform());
    EXPECT_NE(other, card);
    EXPECT_EQ(other->GetTransform()->GetParent(), card->GetTransform());
}

// A template that leads back to itself, directly or through another, is built
// once and the way back is cut with an error; a tree past the depth bound is
// cut there too. Neither runs out of stack.
TEST_F(AssetsTest, TemplatesThatNestThemselvesOrGoTooDeepAreCutOff) {
    Write("Prefabs/Self.json", R"({"name":"Self","children":[{"template":"Prefabs/Self"}]})");
    Write("Prefabs/A.json", R"({"name":"A","children":[{"template":"Prefabs/B"}]})");
    Write("Prefabs/B.json", R"({"name":"B","children":[{"template":"Prefabs/A"}]})");
    // The first loop opens 150 nested children below Top and the second closes them again, which
    // is well past the limit of 100 levels.
    std::string deep = R"({"name":"Top")";
    for (int i = 0; i < 150; ++i) deep += R"(,"children":[{"name":"n")";
    for (int i = 0; i < 150; ++i) deep += "}]";
    deep += "}";
    Write("Prefabs/Deep.json", deep);
    struct Case {
        const char* path;
        const char* error;
    };
    // For the pair, the expected message names Prefabs/B although loading starts at Prefabs/A.
    for (const Case& c : {Case{"Prefabs/Self", "View template nests itself: Prefabs/Self"},
                          Case{"Prefabs/A", "View template nests itself: Prefabs/B"},
                          Case{"Prefabs/Deep", "View template nested deeper than 100 levels"}}) {
        auto vt = Assets::Load<ViewTemplate>(c.path);
        ASSERT_TRUE(vt) << c.path;
        LogCapture capture;
        GameObject* root = vt->Instantiate();
        // Cutting a branch does not fail the whole build: the caller still gets a root object.
        ASSERT_NE(root, nullptr) << c.path;
        EXPECT_TRUE(capture.Contains(LogLevel::ERROR, c.error)) << c.path;
    }
}

// Whole numbers past int in a template leave the field as it was.
TEST_F(AssetsTest, TemplateIntegersPastIntLeaveTheFieldAlone) {
    // 2147483648 is one past the largest int, and 6e18 would still fit in 64 bits, so a check
    // against the wider type alone would not catch it.
    for (const char* number : {"6e18", "-6e18", "2147483648", "1e400"}) {
        int layer = 7;
        Json node;
        // A number that the parser itself refuses is passed over, as there is then no node to read
        // from.
        if (!ParseJson(std::string(R"({"layer":)") + number + "}", node)) continue;
        EXPECT_FALSE(ReadInt(node, "layer", layer)) << number;
        EXPECT_EQ(layer, 7) << number;
    }
    int layer = 0;
    // The lowest int is still in range and must be accepted, so the lower bound is inclusive.
    EXPECT_TRUE(ReadInt(Json{{"layer", -2147483648LL}}, "layer", layer));
    EXPECT_EQ(layer, INT_MIN);
}

TEST_F(AssetsTest, MalformedTemplateIsLoggedNotThrown) {
    Write("Prefabs/Bad.json", "{ not json");
    LogCapture capture;
    EXPECT_FALSE(Assets::Load<ViewTemplate>("Prefabs/Bad"));
    EXPECT_TRUE(capture.Contains(LogLevel::ERROR, "Prefabs/Bad"));
}

}  // namespace
