/*
 * Exercises the ViewUtils helpers against live engine objects: binding clicks, setting text,
 * colour, image and active state, generating identifiers and building objects from templates. The
 * base fixture rebuilds a small tree before each test, and the tests call a helper with the tree's
 * root and a child name, then read the result from the components. A derived fixture adds a
 * temporary asset folder for the test that loads sprites and templates. Log captures open just
 * before the calls they judge, so earlier lines cannot affect the result.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "CoreTestSupport.h"
#include "EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "services/ViewUtils.h"

namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

class ViewUtilsTest : public EngineTest {
  protected:
    // Gold sits two levels below the root, under TopArea. The tests can therefore reach it both by
    // its bare name, which takes a search deeper than direct children, and by the path
    // "TopArea/Gold".
    void SetUp() override {
        EngineTest::SetUp();
        engine::Log::SetEchoToStderr(false);
        root = GameObject::Create("Form", true);
        GameObject* top = GameObject::Create("TopArea", true);
        top->GetTransform()->SetParent(root->GetTransform(), false);
        gold = GameObject::Create("Gold", true);
        gold->GetTransform()->SetParent(top->GetTransform(), false);
        label = gold->AddComponent<engine::Text>();
        button = gold->AddComponent<engine::Button>();
        image = gold->AddComponent<engine::Image>();
    }
    void TearDown() override {
        engine::Log::SetEchoToStderr(true);
        EngineTest::TearDown();
    }
    engine::Transform* Root() const { return root->GetTransform(); }

    // Plain pointers that this fixture does not delete; SetUp assigns them again for each test.
    GameObject* root = nullptr;
    GameObject* gold = nullptr;
    engine::Text* label = nullptr;
    engine::Button* button = nullptr;
    engine::Image* image = nullptr;
};

// The first listener is added directly to the button, as a template might carry one. Each bind
// must clear what was there before: three additions leave one listener, and the click yields
// "second;" alone.
TEST_F(ViewUtilsTest, BindingAButtonLeavesOnlyTheLastAction) {
    std::string clicked;
    button->onClick.AddListener([&] { clicked += "template;"; });
    ViewUtils::AddButtonClick(Root(), "Gold", [&] { clicked += "first;"; });
    ViewUtils::AddButtonClick(Root(), "TopArea/Gold", [&] { clicked += "second;"; });
    EXPECT_EQ(button->onClick.ListenerCount(), 1);
    button->onClick.Invoke();
    EXPECT_EQ(clicked, "second;");
}

// The exception must stop inside the click and turn into an error line carrying its message; the
// loop step then shows that the engine still runs.
TEST_F(ViewUtilsTest, AThrowingActionIsLoggedAndTheClickEnds) {
    ViewUtils::AddButtonClick(Root(), "Gold", [] { throw std::runtime_error("broken handler"); });
    LogCapture capture;
    EXPECT_NO_THROW(button->onClick.Invoke());
    EXPECT_TRUE(capture.Contains(LogLevel::ERROR, "broken handler"));
    EXPECT_NO_THROW(engine::Loop::Step(1));
}

TEST_F(ViewUtilsTest, SettersReachTheChildAndIgnoreMissingPaths) {
    ViewUtils::SetText(Root(), "Gold", "120");
    ViewUtils::SetTextColor(Root(), "TopArea/Gold", {1, 0, 0, 1});
    EXPECT_EQ(label->text, "120");
    EXPECT_EQ(label->color, (engine::Color{1, 0, 0, 1}));
    ViewUtils::SetActive(Root(), "Gold", false);
    EXPECT_FALSE(gold->ActiveSelf());
    ViewUtils::SetActive(Root(), "", false);
    EXPECT_FALSE(root->ActiveSelf());

    // From here each call has a missing path or a null root, and must neither log nor change
    // anything: the label still reads "120".
    LogCapture capture;
    ViewUtils::SetText(Root(), "Missing", "x");
    ViewUtils::SetTextColor(Root(), "Missing", {0, 0, 0, 1});
    ViewUtils::SetImage(Root(), "Missing", "logo");
    ViewUtils::AddButtonClick(Root(), "Missing", [] {});
    ViewUtils::SetActive(Root(), "Missing", true);
    ViewUtils::SetText(nullptr, "Gold", "x");
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(label->text, "120");
}

TEST_F(ViewUtilsTest, GeneratedIdentifiersAreLowerCaseHexAndDistinct) {
    engine::Random::Seed(3);
    const std::regex form("[0-9a-f]{32}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string id = ViewUtils::GenerateUUID();
        // regex_match has to cover the whole string, so a dash, a capital or a 33rd character
        // fails. A repeated identifier would leave the set below 1000.
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

class ViewTemplateTest : public ViewUtilsTest {
  protected:
    // The files are written before the AssetRoot is made on their folder. The indexes map a short
    // name to a path without extension, so "Card" leads to Prefabs/Card.json.
    void SetUp() override {
        ViewUtilsTest::SetUp();
        dir.Write("Config/Index/PrefabPathJson.json", R"({"Card": "Prefabs/Card"})");
        dir.Write("Config/Index/SpriteIndex.json", R"({"logo": "Art/logo"})");
        dir.Write("Prefabs/Card.json", R"({"name": "Card", "transform": {"pos": [10, 20, 0],
            "scale": [2, 2, 1]}, "children": [{"name": "Title", "components": [{"type": "Text",
            "text": "hello"}]}]})");
        // IMG_SavePNG does not create folders, so Art must exist first.
        std::filesystem::create_directories(dir.path / "Art");
        // Width and height differ (6 by 4), so the width check in the test would also notice
        // swapped sides.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 6, 4, 32, SDL_PIXELFORMAT_RGBA32);
        IMG_SavePNG(surface, (dir.path / "Art/logo.png").string().c_str());
        SDL_FreeSurface(surface);
        assets = std::make_unique<coretest::AssetRoot>(dir.path.string());
    }
    void TearDown() override {
        // Lets go of the asset root while its folder still exists; dir is removed later, with the
        // fixture.
        assets.reset();
        ViewUtilsTest::TearDown();
    }
    coretest::TempDir dir{"view-utils"};
    std::unique_ptr<coretest::AssetRoot> assets;
};

TEST_F(ViewTemplateTest, ImagesAndTemplatesByName) {
    ViewUtils::SetImage(Root(), "Gold", "logo");
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->width, 6);

    // Off the origin, so that keeping the world position would show.
    Root()->SetLocalPosition({100, 50, 0});
    // With the root at (100, 50, 0), a card that kept its world position would get the local
    // position (-90, -30, 0) instead of the template's (10, 20, 0).
    GameObject* card = ViewUtils::CreateFromTemplateAndSetParent(Root(), "Card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetTransform()->GetParent(), Root());
    EXPECT_EQ(card->GetTransform()->GetLocalPosition(), (engine::Vector3{10, 20, 0}));
    EXPECT_EQ(card->GetTransform()->GetLocalScale(), (engine::Vector3{2, 2, 1}));
    auto* title =
        card->GetTransform()->Find("Title")->GetGameObject()->GetComponent<engine::Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "hello");

    GameObject* loose = ViewUtils::CreateFromTemplate("Card");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetTransform()->GetParent(), nullptr);

    // An unknown name gives null from both functions, and the failed index lookup is logged as a
    // warning.
    LogCapture capture;
    EXPECT_EQ(ViewUtils::CreateFromTemplate("Nope"), nullptr);
    EXPECT_EQ(ViewUtils::CreateFromTemplateAndSetParent(Root(), "Nope"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::WARNING, "The jsondata dont have key:Nope"));
}

}  // namespace
