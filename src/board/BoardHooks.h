#pragma once

#include <functional>
#include <string>

namespace engine {
class GameObject;
}  // namespace engine

namespace board {

// What a pop-up of the game screen calls on its way out, with one of the
// GameModel::BACK_GAME_ words.
using BackToGameAction = std::function<void(const std::string& param)>;

// The pop-ups the game screen opens. The composition root fills them
// (InstallHooks in app/GameHooks.cpp); unset, the step that opens one ends
// there.
struct BoardHooks {
    std::function<void(BackToGameAction)> openPauseUI;   // pause form
    std::function<void(BackToGameAction)> openRebornUI;  // revive form
    std::function<void(int score, int useTime)> openWinUI;
    std::function<void()> openLoseUI;
    std::function<void(engine::GameObject* target, std::function<void()> callback,
                       const std::string& text)>
        openGuideUI;
};

inline BoardHooks hooks;

}  // namespace board
