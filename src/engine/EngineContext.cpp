#include "engine/EngineContext.h"

namespace engine {

// Each subsystem's unit makes its own part (its state stays private to it).
namespace detail {
EngineContext::PartState LogPart();
EngineContext::PartState RandomPart();
EngineContext::PartState TimePart();
EngineContext::PartState ScreenPart();
EngineContext::PartState LoopPart();
EngineContext::PartState AssetsPart();
EngineContext::PartState WorldPart();
EngineContext::PartState PrefsPart();
EngineContext::PartState InputPart();
EngineContext::PartState EventsPart();
EngineContext::PartState ScalersPart();
EngineContext::PartState TweensPart();
EngineContext::PartState TasksPart();
EngineContext::PartState AudioPart();
EngineContext::PartState FontsPart();
EngineContext::PartState RendererPart();
EngineContext::PartState BrowserPart();
EngineContext::PartState AutomationPart();

// Where a unit reaches one above it through a hook, the upper unit installs
// itself here, at every start, so that no link depends on what was linked in.
void InstallSceneHost();        // the world, for the object model
void InstallPointerReceiver();  // the event system, for input
void InstallDrawOrderSource();  // the draw list, for the canvases
}  // namespace detail

namespace {

using Part = EngineContext::Part;

struct PartEntry {
    Part part;
    const char* name;
    EngineContext::PartState (*make)();
};

// The start order; shutdown walks it backwards.
constexpr PartEntry PARTS[] = {
    {Part::LOG, "log", detail::LogPart},
    {Part::RANDOM, "random", detail::RandomPart},
    {Part::TIME, "time", detail::TimePart},
    {Part::SCREEN, "screen", detail::ScreenPart},
    {Part::LOOP, "loop", detail::LoopPart},
    {Part::ASSETS, "assets", detail::AssetsPart},
    {Part::WORLD, "world", detail::WorldPart},
    {Part::PREFS, "preferences", detail::PrefsPart},
    {Part::INPUT, "input", detail::InputPart},
    {Part::EVENTS, "events", detail::EventsPart},
    {Part::SCALERS, "canvas scalers", detail::ScalersPart},
    {Part::TWEENS, "tweens", detail::TweensPart},
    {Part::TASKS, "tasks", detail::TasksPart},
    {Part::AUDIO, "audio", detail::AudioPart},
    {Part::FONTS, "fonts", detail::FontsPart},
    {Part::RENDERER, "renderer", detail::RendererPart},
    {Part::BROWSER, "browser", detail::BrowserPart},
    {Part::AUTOMATION, "automation", detail::AutomationPart},
};
static_assert(std::size(PARTS) == EngineContext::PART_COUNT, "every part has its place");

constexpr bool InOrder() {
    for (size_t i = 0; i < std::size(PARTS); ++i)
        if (static_cast<size_t>(PARTS[i].part) != i) return false;
    return true;
}
static_assert(InOrder(), "the parts are listed in the order of the enum");

// A destructor that reaches a part freed before it makes that part again
// inside the dying context; the next pass frees it too.
constexpr int MAX_FREE_PASSES = 4;

int startCount = 0;

}  // namespace

void EngineContext::Start() {
    if (current) return;
    ++startCount;
    current = new EngineContext();
    detail::InstallSceneHost();
    detail::InstallPointerReceiver();
    detail::InstallDrawOrderSource();
    for (size_t i = 0; i < PART_COUNT; ++i)
        if (!current->states[i]) Reach(PARTS[i].part);
}

void* EngineContext::Reach(Part part) {
    if (!current) Start();
    const size_t i = static_cast<size_t>(part);
    if (!current->states[i]) {
        // Made here when a part's making or freeing reaches a part not made
        // (or already freed); in a started context every part exists.
        PartState made = PARTS[i].make();
        current->states[i] = made.state.get();
        current->parts[i] = std::move(made);
    }
    return current->states[i];
}

void EngineContext::Shutdown() {
    EngineContext* context = current;
    if (!context || context->stopping) return;
    context->stopping = true;
    for (size_t i = PART_COUNT; i-- > 0;)
        if (context->parts[i].stop) context->parts[i].stop();
    for (int pass = 0; pass < MAX_FREE_PASSES; ++pass) {
        bool freed = false;
        for (size_t i = PART_COUNT; i-- > 0;) {
            if (!context->parts[i].state) continue;
            std::shared_ptr<void> state = std::move(context->parts[i].state);
            context->parts[i] = PartState{};
            context->states[i] = nullptr;
            state.reset();
            freed = true;
        }
        if (!freed) break;
    }
    current = nullptr;
    delete context;
}

int EngineContext::Starts() {
    return startCount;
}

const char* EngineContext::PartName(Part part) {
    const size_t i = static_cast<size_t>(part);
    return i < std::size(PARTS) ? PARTS[i].name : "";
}

}  // namespace engine
