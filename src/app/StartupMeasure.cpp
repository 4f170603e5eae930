#include "app/StartupMeasure.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/Loop.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "ui/UIManager.h"

namespace {

bool LobbyTakesInput() {
    auto lobby = UIManager::Registry().Get(UIManager::LobbyUIName);
    const UIManager* manager = UIManager::Peek();
    return lobby && lobby->IsShowing() && manager && manager->blockCount == 0;
}

void DrawAndEnd(const char* what) {
    engine::Renderer::DrawOffscreen(engine::Screen::Width(), engine::Screen::Height());
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "startup: %s %lld %lld\n", what,
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                 static_cast<long long>(engine::Time::FrameCount()));
    std::fflush(stderr);
    engine::Loop::Quit();
}

}  // namespace

bool MeasuringLobbyStart() {
    const char* setting = std::getenv("PAIRLINK_MEASURE_START");
    return setting && std::string(setting) == "lobby";
}

void InstallStartupMeasure() {
    const char* setting = std::getenv("PAIRLINK_MEASURE_START");
    const std::string what = setting ? setting : "";
    if (what == "frame") {
        engine::Loop::AddSystem(engine::FrameSlot::END_OF_FRAME, [] { DrawAndEnd("frame"); });
    } else if (what == "lobby") {
        engine::Loop::AddSystem(engine::FrameSlot::END_OF_FRAME, [] {
            if (LobbyTakesInput()) DrawAndEnd("lobby");
        });
    }
}
