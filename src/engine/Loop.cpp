#include "engine/Loop.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/Replay.h"
#include "engine/Tasks.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

namespace {
struct LoopState {
    struct Entry {
        int id;
        Loop::System system;
    };
    // Per slot, in the order added. Removal only clears the entry; the list is
    // compacted when no slot is running, so a system may add or remove systems
    // while the slot runs without anything being copied each frame.
    std::map<FrameSlot, std::vector<Entry>> slots;
    int nextId = 1;
    int running = 0;
    bool dirty = false;
    bool quit = false;
    bool redraw = false;
};
LoopState& State() {
    return EngineContext::Get<LoopState>(EngineContext::Part::LOOP);
}

void Compact(LoopState& s) {
    if (!s.dirty || s.running > 0) return;
    for (auto& [slot, entries] : s.slots)
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const LoopState::Entry& e) { return e.id == 0; }),
                      entries.end());
    s.dirty = false;
}

void RunSlot(FrameSlot slot) {
    LoopState& s = State();
    auto it = s.slots.find(slot);
    if (it == s.slots.end()) return;
    ++s.running;
    // Index walk: systems added while the slot runs start with the next frame.
    const size_t count = it->second.size();
    for (size_t i = 0; i < count; ++i) {
        auto& entries = s.slots[slot];
        if (i >= entries.size() || entries[i].id == 0) continue;
        Loop::System system = entries[i].system;
        system();
    }
    --s.running;
    Compact(s);
}
}  // namespace

namespace detail {
EngineContext::PartState LoopPart() {
    return EngineContext::Make<LoopState>();
}
}  // namespace detail

int Loop::AddSystem(FrameSlot slot, System system) {
    LoopState& s = State();
    int id = s.nextId++;
    s.slots[slot].push_back({id, std::move(system)});
    return id;
}

void Loop::RemoveSystem(int id) {
    LoopState& s = State();
    for (auto& [slot, entries] : s.slots)
        for (auto& e : entries)
            if (e.id == id) {
                e.id = 0;
                e.system = nullptr;
                s.dirty = true;
            }
    Compact(s);
}

void Loop::Frame(double dt) {
    // A replay decides how long each frame lasts; a recording writes it down.
    dt = Replay::BeginFrame(dt, FIXED_DT);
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
    if (Replay::Finished()) Quit();
}

void Loop::Step(int frames) {
    for (int i = 0; i < frames; ++i) Frame(FIXED_DT);
}

void Loop::Quit() {
    State().quit = true;
}
bool Loop::QuitRequested() {
    return State().quit;
}
void Loop::ClearQuit() {
    State().quit = false;
}

void Loop::MarkDirty() {
    State().redraw = true;
}
bool Loop::IsDirty() {
    return State().redraw;
}
void Loop::ClearDirty() {
    State().redraw = false;
}

}  // namespace engine
