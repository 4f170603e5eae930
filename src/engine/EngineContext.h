#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace engine {

// The state of one run of the engine: every subsystem's state lives here, made
// in one fixed order when the context starts and freed in the reverse order
// when it shuts down. The subsystems keep their own interfaces (World, Prefs,
// Input, Tweens, ...); each reaches its state through the context.
//
// Start order (shutdown runs it backwards), after the upward links (the
// scene host, the pointer receiver, the draw order source) are installed:
//   log, random, time, screen, loop, assets, world, preferences, input,
//   events, canvas scalers, tweens, tasks, audio, fonts, renderer, browser,
//   automation.
//
// Start makes every part at once, so which subsystem is touched first never
// changes what exists. A subsystem used while no context runs (a test or a
// tool that never calls Start, or any use after Shutdown) starts one first:
// the same fresh engine that Start makes. Start while one runs does nothing.
//
// Shutdown first lets each part, backwards, let go of what it holds while all
// the others still exist: the renderer, the fonts and the audio release their
// SDL handles and devices; the tasks, the tweens, the objects of both scenes
// and the asset cache are dropped quietly, without any notification, as the
// end of the process drops them. Then it frees the parts' states, backwards. A
// sound device left open for the end of the process (Audio::ShutdownForExit)
// stays open until the process ends or the mixer opens again.
//
// What a program registers once for itself is not part of a run and stays:
// the component kinds, the command-line options and the application's name.
// Like the subsystems, the context belongs to the main thread.
class EngineContext {
  public:
    enum class Part {
        LOG,
        RANDOM,
        TIME,
        SCREEN,
        LOOP,
        ASSETS,
        WORLD,
        PREFS,
        INPUT,
        EVENTS,
        SCALERS,
        TWEENS,
        TASKS,
        AUDIO,
        FONTS,
        RENDERER,
        BROWSER,
        AUTOMATION,
        COUNT
    };
    static constexpr size_t PART_COUNT = static_cast<size_t>(Part::COUNT);

    // Makes a fresh engine when none runs.
    static void Start();
    // Ends the running engine; nothing when none runs.
    static void Shutdown();
    static bool Running() { return current != nullptr; }
    // How many engines have started in this process.
    static int Starts();
    // The part's name ("log", "world", ...); the enum lists the parts in start order.
    static const char* PartName(Part part);

    // A subsystem's own state, for that subsystem's unit alone; starts the
    // context when none runs.
    template <class T>
    static T& Get(Part part) {
        void* state = current ? current->states[static_cast<size_t>(part)] : nullptr;
        if (!state) state = Reach(part);
        return *static_cast<T*>(state);
    }
    // The same without starting anything: null when no context runs or the
    // part is already freed (for what may outlive the engine).
    template <class T>
    static T* Find(Part part) {
        return current ? static_cast<T*>(current->states[static_cast<size_t>(part)]) : nullptr;
    }

    // What a subsystem's unit hands over when its part starts: the state, and
    // what the part does at shutdown before any state is freed.
    struct PartState {
        std::shared_ptr<void> state;
        void (*stop)() = nullptr;
    };
    template <class T>
    static PartState Make(void (*stop)() = nullptr) {
        return {std::make_shared<T>(), stop};
    }

  private:
    static void* Reach(Part part);

    std::array<void*, PART_COUNT> states{};
    std::array<PartState, PART_COUNT> parts;
    bool stopping = false;

    static inline EngineContext* current = nullptr;
};

}  // namespace engine
