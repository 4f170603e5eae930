#pragma once

// A game screen on the built asset tree: the forms framework with its real
// canvas, the game's templates and sprites, a level table the test shapes, a
// virtual wall clock, and the screen's pop-up hooks counting their calls (every
// hook is reset with coretest::ResetProgress, that is ResetHooks).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "EngineFixture.h"
#include "FormsReset.h"
#include "app/GameComponents.h"
#include "board/BoardHooks.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "core/IndexManager.h"
#include "core/MessageCenter.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "progress/GalleryModel.h"
#include "progress/ProgressHooks.h"
#include "progress/SaveModel.h"
#include "services/AudioManager.h"
#include "services/TaskRunner.h"
#include "services/TextTimer.h"
#include "ui/UIManager.h"
#include "ui/UIMaskMgr.h"

namespace gametest {

using engine::Json;
using Grid = std::vector<std::vector<int>>;

// One board size and one level row, used for every level; picture sets 1-3
// owned and switched on ("fruit" 10 pictures, "animal" and "food" 20).
struct Level {
    int rows = 6;
    int cols = 4;
    int time = 100;
    bool haveBomb = false;
    int moveType = 0;
    std::string size = "1";
};

inline Json GameConfig(const Level& level) {
    Json data = coretest::SmallConfig(3);
    data["LevelConfig"]["size"] = Json::object();
    for (const char* id : {"1", "2", "3", "4"})
        data["LevelConfig"]["size"][id] = {{"row", level.rows}, {"col", level.cols}};
    Json rows = Json::array();
    for (int i = 1; i <= 3; ++i)
        rows.push_back({{"level", i},
                        {"size", level.size},
                        {"time", level.time},
                        {"haveBomb", level.haveBomb},
                        {"moveType", level.moveType}});
    data["LevelConfig"]["level"] = rows;
    return data;
}

class GameUITest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameComponents();
        engine::RegisterAudioComponents();
        engine::Tweens::Install();
        engine::Input::Install();
        engine::Input::Reset();
        clock = std::make_shared<engine::VirtualClock>();
        engine::Time::SetClock(clock);
        engine::Random::Seed(5);
        ResetForms();
        assets = std::make_unique<coretest::AssetRoot>(PAIRLINK_ASSET_ROOT);
        UseLevel(Level{});
        coretest::ResetProgress();
        SaveModel::CreateSave();
        AudioManager::playedEffects.clear();
        GameUI::reshuffleLimit = 50;
        board::hooks.openPauseUI = [this](GameUI::BackToGameAction back) {
            ++opened["pause"];
            backToGame = std::move(back);
        };
        board::hooks.openRebornUI = [this](GameUI::BackToGameAction back) {
            ++opened["reborn"];
            backToGame = std::move(back);
        };
        board::hooks.openWinUI = [this](int score, int useTime) {
            ++opened["win"];
            winScore = score;
            winUseTime = useTime;
        };
        board::hooks.openLoseUI = [this] { ++opened["lose"]; };
        board::hooks.openGuideUI = [this](engine::GameObject* target, std::function<void()>,
                                          const std::string&) {
            ++opened["guide"];
            guideTarget = target;
        };
        progress::hooks.openGoldNotEnoughUI = [this] { ++opened["goldShop"]; };
    }

    void TearDown() override {
        engine::Tweens::KillAll();
        game.reset();
        ResetForms();
        EngineTest::TearDown();
        engine::Input::Reset();
        engine::Screen::Reset();
        engine::Time::SetClock(nullptr);
        GameUI::reshuffleLimit = 50;
        assets.reset();
        coretest::ResetProgress();
        Config::Destory();
    }

    static void ResetForms() { formstest::ResetFormsFramework(); }

    void UseLevel(const Level& level) {
        coretest::UseConfig(GameConfig(level));
        current = level;
    }

    Save& Player() { return SaveModel::GetPlayer(); }

    // Stores `tiles` (rows of picture types, -1 for a cell stored as empty) as
    // the level in progress, so that the next screen resumes it.
    void StoreBoard(const Grid& tiles, int galleryId = 1, int bombPos = -1, int bombTime = 0) {
        const int rows = static_cast<int>(tiles.size());
        const int cols = rows ? static_cast<int>(tiles[0].size()) : 0;
        CurrentLevel level;
        level.level = Player().level;
        level.galleryId = galleryId;
        level.bobmPos = bombPos;
        level.bobmTime = bombTime;
        for (int i = 0; i < rows + 2; ++i)
            for (int j = 0; j < cols + 2; ++j) {
                bool border = i == 0 || j == 0 || i == rows + 1 || j == cols + 1;
                level.itemTypeList.push_back(border ? -1 : tiles[i - 1][j - 1]);
            }
        Player().currentLevel = level;
        SaveModel::ForceStorageSave();
    }

    // A level of the board's size, resumed from `tiles`.
    GameUI* OpenBoard(const Grid& tiles, Level level = Level{}) {
        level.rows = static_cast<int>(tiles.size());
        level.cols = static_cast<int>(tiles[0].size());
        UseLevel(level);
        StoreBoard(tiles);
        return Open();
    }

    GameUI* Open() {
        game = GameUI::Create();
        Frames(1);
        return game.get();
    }

    // The board as the snapshot shows it: a picture type where a tile stands.
    static Grid Board(const GameUI* ui) {
        Grid grid;
        for (const auto& line : ui->itemList) {
            grid.emplace_back();
            for (const auto& ref : line) {
                const Item* cell = ref.Get();
                grid.back().push_back(cell && cell->hasItem ? cell->itemType : -1);
            }
        }
        return grid;
    }

    // Taps the tile of cell (i, j) through the pointer, as a finger does.
    void Tap(int i, int j) {
        Item* cell = game->CellAt(i, j);
        ASSERT_NE(cell, nullptr) << i << "," << j;
        engine::Vector2 pixel;
        ASSERT_TRUE(engine::EventSystem::CenterPixel(cell->GetTransform(), pixel));
        engine::Input::InjectPointerDown(pixel);
        Frames(1);
        engine::Input::InjectPointerUp(pixel);
        Frames(1);
    }

    // Frames of 1/60 s, the wall clock moving with them as in a headless run.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock->Advance(engine::Loop::FIXED_DT);
            engine::Loop::Step(1);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

    // Presses and releases at the centre of the object, as a finger does.
    void TapAt(engine::Transform* target) {
        ASSERT_NE(target, nullptr);
        engine::Vector2 pixel;
        ASSERT_TRUE(engine::EventSystem::CenterPixel(target, pixel));
        engine::Input::InjectPointerDown(pixel);
        Frames(1);
        engine::Input::InjectPointerUp(pixel);
        Frames(1);
    }

    float ClockLeft() const {
        const TextTimer* timer = game->textTimer.Get();
        return timer ? timer->getTime() / 10000.0f : -1;
    }
    std::string GoldLabel() const { return game->goldText ? game->goldText->text : "?"; }

    std::shared_ptr<engine::VirtualClock> clock;
    std::unique_ptr<coretest::AssetRoot> assets;
    std::shared_ptr<GameUI> game;
    Level current;
    std::map<std::string, int> opened;
    GameUI::BackToGameAction backToGame;
    int winScore = -1;
    int winUseTime = -1;
    engine::GameObject* guideTarget = nullptr;
};

}  // namespace gametest
