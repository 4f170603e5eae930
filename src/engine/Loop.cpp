#include "engine/Loop.h"

#include <map>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

namespace {
struct LoopState {
    std::map<int, std::pair<FrameSlot, Loop::System>> systems;
    int nextId = 1;
    bool quit = false;
};
LoopState& State() {
    static LoopState state;
    return state;
}

void RunSlot(FrameSlot slot) {
    // Systems may add or remove systems; walk a copy.
    auto systems = State().systems;
    for (auto& [id, entry] : systems)
        if (entry.first == slot) entry.second();
}
}  // namespace

int Loop::AddSystem(FrameSlot slot, System system) {
    int id = State().nextId++;
    State().systems[id] = {slot, std::move(system)};
    return id;
}

void Loop::RemoveSystem(int id) { State().systems.erase(id); }

void Loop::Frame(double dt) {
    Time::BeginFrame(dt);
    World::SetInFrame(true);
    RunSlot(FrameSlot::INPUT);
    World::RunUpdate();
    RunSlot(FrameSlot::UPDATE);
    Scheduler::TickFrame();
    RunSlot(FrameSlot::TASKS);
    RunSlot(FrameSlot::TWEENS);
    World::RunLateUpdate();
    RunSlot(FrameSlot::LATE_UPDATE);
    RunSlot(FrameSlot::DRAW);
    Scheduler::TickEndOfFrame();
    RunSlot(FrameSlot::END_OF_FRAME);
    World::ProcessSceneChange();
    RunSlot(FrameSlot::DESTROY);
    World::ProcessDestruction();
    World::SetInFrame(false);
}

void Loop::Step(int frames) {
    for (int i = 0; i < frames; ++i) Frame(FIXED_DT);
}

void Loop::Quit() { State().quit = true; }
bool Loop::QuitRequested() { return State().quit; }
void Loop::ClearQuit() { State().quit = false; }

}  // namespace engine
