// The application's start: the lobby scene's controller runs it once per run,
// every start of the lobby asks for the banner, and the game manager's watch
// clicks on buttons and quits on the back key.
#include <gtest/gtest.h>

#include "GameUITestFixture.h"
#include "NativeReset.h"
#include "app/GameManager.h"
#include "app/HallController.h"
#include "engine/Loop.h"
#include "engine/World.h"
#include "services/native/DesktopBridge.h"
#include "ui/FormsHooks.h"

namespace {

class GameManagerTest : public gametest::GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        ForgetNativeSide();
        ui::hooks.lobbyOpener = [this] { ++lobbies; };
        engine::World::RegisterScene("Hall", [] { BuildHallScene(); });
    }
    void TearDown() override {
        GameUITest::TearDown();
        ForgetNativeSide();
        engine::Loop::ClearQuit();
    }
    int lobbies = 0;
};

TEST_F(GameManagerTest, TheLobbySceneStartsTheGameOnceAndAsksForTheBannerEachTime) {
    SaveModel::player.reset();
    const std::string text = R"({"name":"n","level":4,"gold":10})";
    engine::Prefs::SetString("USER_SAVE", text);
    engine::LogCapture capture;

    engine::World::LoadScene("Hall");
    engine::Loop::Step(2);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::INFO, text)) << "the stored record is read";
    EXPECT_EQ(SaveModel::GetPlayer().level, 4);
    EXPECT_EQ(lobbies, 1);
    ASSERT_NE(AudioManager::Peek(), nullptr);
    EXPECT_EQ(AudioManager::Peek()->musicPath, "Sound/bg");
    EXPECT_EQ(DesktopBridge::Requests(), (std::vector<std::string>{"ShowBanner"}));

    // The lobby loaded again: the same record, no second lobby form, a new banner.
    SaveModel::GetPlayer().gold = 77;
    engine::World::LoadScene("Hall");
    engine::Loop::Step(2);
    EXPECT_EQ(SaveModel::GetPlayer().gold, 77);
    EXPECT_EQ(lobbies, 1);
    EXPECT_EQ(DesktopBridge::Requests(), (std::vector<std::string>{"ShowBanner", "ShowBanner"}));
}

TEST_F(GameManagerTest, TheBackKeyQuitsAtOnceWithoutWriting) {
    GameManager::Instance();
    engine::Loop::Step(1);
    const std::string stored = engine::Prefs::GetString("USER_SAVE");
    SaveModel::GetPlayer().gold = 12345;  // changed in memory, not stored
    engine::Input::InjectKeyDown(engine::KeyCode::ESCAPE);
    engine::Loop::Step(1);
    EXPECT_TRUE(engine::Loop::QuitRequested());
    EXPECT_EQ(engine::Prefs::GetString("USER_SAVE"), stored);
}

}  // namespace
