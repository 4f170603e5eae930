#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class AssetsTest : public EngineTest {
  protected:
    fs::path root;
    std::string previousRoot;
    void SetUp() override {
        EngineTest::SetUp();
        root = fs::temp_directory_path() /
               ("pairlink-assets-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "Prefabs");
        previousRoot = Assets::Root();
        Assets::SetRoot(root.string());
    }
    void TearDown() override {
        EngineTest::TearDown();
        Assets::UnloadUnusedAssets();
        Assets::SetRoot(previousRoot);
        fs::remove_all(root);
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
};

TEST_F(AssetsTest, EachPathLoadsOnceAndUnusedAssetsAreReleased) {
    Write("Config/A.json", "{\"a\":1}");
    int before = Assets::FileLoads();
    auto first = Assets::Load<TextAsset>("Config/A");
    auto second = Assets::Load<TextAsset>("Config/A");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->text, "{\"a\":1}");
    EXPECT_EQ(Assets::FileLoads() - before, 1);

    first.reset();
    second.reset();
    Assets::UnloadUnusedAssets();
    auto third = Assets::Load<TextAsset>("Config/A");
    EXPECT_EQ(Assets::FileLoads() - before, 2);
}

TEST_F(AssetsTest, MissingOrEscapingPathsAnswerNothing) {
    Write("../outside.json", "{}");
    EXPECT_FALSE(Assets::Load<TextAsset>("Config/Nope"));
    EXPECT_FALSE(Assets::Load<TextAsset>("../outside"));
    EXPECT_FALSE(Assets::Load<TextAsset>("/etc/hostname"));
    EXPECT_FALSE(Assets::LoadKind("NoSuchKind", "Config/A"));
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
    EXPECT_EQ(label->GetGameObject()->GetRectTransform()->GetSize(), Vector2(200, 100));
    Transform* deep = card->GetTransform()->Find("Hidden/Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_FALSE(deep->GetGameObject()->ActiveInHierarchy());

    // A second instance is a separate tree.
    GameObject* other = vt->Instantiate(card->GetTransform());
    EXPECT_NE(other, card);
    EXPECT_EQ(other->GetTransform()->GetParent(), card->GetTransform());
}

TEST_F(AssetsTest, MalformedTemplateIsLoggedNotThrown) {
    Write("Prefabs/Bad.json", "{ not json");
    LogCapture capture;
    EXPECT_FALSE(Assets::Load<ViewTemplate>("Prefabs/Bad"));
    EXPECT_TRUE(capture.Contains(LogLevel::ERROR, "Prefabs/Bad"));
}

}  // namespace
