// The text the native side sends to OnJavaMassage: straight to the bridge
// object, and through the queue the native side posts into (delivered on the
// next frame). A text that is not a message must leave IsOn false and call
// nobody; one that is must reach the waiting receiver once.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/Components.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Loop.h"
#include "engine/World.h"
#include "services/native/AdsManager.h"
#include "services/native/NativeCallbacks.h"

namespace {

AdsManager* ads = nullptr;

AdsManager& Bridge() {
    if (!ads || !AdsManager::instance) {
        engine::World::Reset();
        engine::World::RegisterScene("Hall", [] {});
        engine::World::LoadScene("Hall");
        ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    }
    return *ads;
}

// What the bridge must make of the text.
bool Expected(const std::string& text, bool& isOn) {
    engine::Json parsed;
    if (!engine::ParseJson(text, parsed) || !parsed.is_object()) {
        isOn = false;
        return false;
    }
    auto it = parsed.find("IsOn");
    isOn = it != parsed.end() && it->is_boolean() && it->get<bool>();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::RegisterEngineComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool isOn = false;
    const bool message = Expected(text, isOn);

    AdsManager& bridge = Bridge();
    int calls = 0;
    bool received = false;
    bridge.javaMassage.IsOn = !isOn;
    bridge.onJavaMassageAction = [&](JavaMassage m) {
        ++calls;
        received = m.IsOn;
    };
    bridge.OnJavaMassage(text);
    FUZZ_CHECK(bridge.javaMassage.IsOn == isOn, text);
    FUZZ_CHECK(calls == (message ? 1 : 0), text);
    if (message) FUZZ_CHECK(received == isOn, text);
    bridge.onJavaMassageAction = nullptr;

    // The way the native side delivers it: posted, then read on the next frame.
    bridge.javaMassage.IsOn = !isOn;
    NativeCallbacks::Post("OnJavaMassage", text);
    engine::Loop::Step(1);
    FUZZ_CHECK(bridge.javaMassage.IsOn == isOn, text);
    return 0;
}
