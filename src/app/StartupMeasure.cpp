#include "app/StartupMeasure.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/Application.h"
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

void Stamp(const char* what) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "startup: %s %lld %lld\n", what,
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                 static_cast<long long>(engine::Time::FrameCount()));
    std::fflush(stderr);
    engine::Loop::Quit();
}

// Without a window the frame is drawn offscreen, as a headless run would draw it.
void DrawAndEnd(const char* what) {
    engine::Renderer::DrawOffscreen(engine::Screen::Width(), engine::Screen::Height());
    Stamp(what);
}

}  // namespace

bool MeasuringLobbyStart() {
    const char* setting = std::getenv("PAIRLINK_MEASURE_START");
    return setting && std::string(setting) == "lobby";
}

void InstallStartupMeasure() {
    const char* setting = std::getenv("PAIRLINK_MEASURE_START");
    const std::string what = setting ? setting : "";
    // A window stamps once its frame is on the screen: right after the present.
    if (!engine::Application::Options().headless) {
        if (what == "frame") engine::Application::SetPresentHook([] { Stamp("frame"); });
        if (what == "lobby") {
            engine::Application::SetPresentHook([] {
                if (LobbyTakesInput()) Stamp("lobby");
            });
            // The frame the lobby first takes input in may look like the one
            // before: the next is drawn and presented in any case.
            engine::Loop::AddSystem(engine::FrameSlot::END_OF_FRAME, [] {
                if (LobbyTakesInput()) engine::Loop::MarkDirty();
            });
        }
        return;
    }
    if (what == "frame") {
        engine::Loop::AddSystem(engine::FrameSlot::END_OF_FRAME, [] { DrawAndEnd("frame"); });
    } else if (what == "lobby") {
        engine::Loop::AddSystem(engine::FrameSlot::END_OF_FRAME, [] {
            if (LobbyTakesInput()) DrawAndEnd("lobby");
        });
    }
}
