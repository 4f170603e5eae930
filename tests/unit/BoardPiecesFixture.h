#pragma once

// A clean engine with the game's component kinds, tweens, a virtual wall clock,
// the built asset tree (view templates and sprites), two small picture sets and
// a fresh player record: what tiles and path pieces need, without a game screen.

#include <memory>
#include <string>

#include "CoreTestSupport.h"
#include "EngineFixture.h"
#include "app/GameComponents.h"
#include "core/MessageCenter.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "services/ViewUtils.h"

namespace boardtest {

// Picture sets 1 ("fruit", 5 pictures) and 2 ("animal", 8 pictures), both
// with pictures in the built asset tree.
inline engine::Json PieceConfig() {
    engine::Json data = coretest::SmallConfig(3);
    data["Gallery"] = engine::Json::parse(R"({"gallery": [
        {"id": 1, "imgName": "fruit", "name": "a", "unlockType": "pay", "gold": 0, "typeCount": 5},
        {"id": 2, "imgName": "animal", "name": "b", "unlockType": "pay", "gold": 0, "typeCount": 8}]})");
    data["Common"]["defaultGallery"] = engine::Json::array({1, 2});
    data["Common"]["minGalleryCount"] = 1;
    return data;
}

class BoardPiecesTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameComponents();
        engine::Tweens::Install();
        clock = std::make_shared<engine::VirtualClock>();
        engine::Time::SetClock(clock);
        engine::Random::Seed(11);
        coretest::UseConfig(PieceConfig());
        coretest::ResetProgress();
        MessageCenter::RemoveAllMsgListener();
        assets = std::make_unique<coretest::AssetRoot>(PAIRLINK_ASSET_ROOT);
        board = engine::GameObject::Create("ItemContent", true);
    }
    void TearDown() override {
        engine::Tweens::KillAll();
        MessageCenter::RemoveAllMsgListener();
        EngineTest::TearDown();
        engine::Time::SetClock(nullptr);
        assets.reset();
        coretest::ResetProgress();
        Config::Destory();
    }

    // Frames of 1/60 s, the wall clock moving with them as in a headless run.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock->Advance(engine::Loop::FIXED_DT);
            engine::Loop::Step(1);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

    // An instance of a board piece's view template under the board.
    engine::GameObject* Piece(const std::string& templateName) const {
        engine::GameObject* go =
            ViewUtils::CreateFromTemplateAndSetParent(board->GetTransform(), templateName);
        EXPECT_NE(go, nullptr) << templateName;
        return go;
    }

    // Counts the messages of one name on the game screen's channel.
    int* Count(int name) {
        auto counter = std::make_shared<int>(0);
        counters.push_back(counter);
        MessageCenter::AddMsgListener(
            MyMessageType::GAME_UI, DelMessageDelivery::Anonymous([counter, name](const auto& kv) {
                if (kv.Key() == name) ++*counter;
            }));
        return counter.get();
    }

    std::shared_ptr<engine::VirtualClock> clock;
    std::unique_ptr<coretest::AssetRoot> assets;
    std::vector<std::shared_ptr<int>> counters;
    engine::GameObject* board = nullptr;
};

}  // namespace boardtest
