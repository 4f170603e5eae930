// The view-template loader: the input is a view template's JSON text, built
// into a tree of objects with every component kind of the game and woken for
// a few frames, then thrown away. Nested templates name the shipped ones.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "app/GameComponents.h"
#include "engine/Assets.h"
#include "engine/Components.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Loop.h"
#include "engine/Tasks.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::Assets::SetRoot(fuzz::AssetRoot());
    engine::RegisterEngineComponents();
    RegisterGameComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Json description;
    if (!engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size),
                           description))
        return 0;
    engine::GameObject* root = engine::BuildFromTemplate(description);
    if (root) FUZZ_CHECK(root->GetTransform() != nullptr, "a root without a transform");
    engine::Loop::Step(2);
    engine::World::Reset();
    engine::Tweens::KillAll();
    engine::Scheduler::StopAll();
    engine::Time::Reset();
    return 0;
}
