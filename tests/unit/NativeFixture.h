#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "NativeReset.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "services/native/AdsManager.h"
#include "services/native/DesktopBridge.h"
#include "services/native/NativeBridge.h"
#include "services/native/NativeCallbacks.h"

// A lobby scene holding the bridge object, the desktop stand-in in manual
// mode with nothing recorded, and no native side fetched or installed.
class NativeTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ForgetNativeSide();
        engine::World::RegisterScene("Hall", [] {});
        engine::World::RegisterScene("Other", [] {});
        engine::World::LoadScene("Hall");
        ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    }
    void TearDown() override {
        EngineTest::TearDown();
        ForgetNativeSide();
    }
    using Methods = std::vector<std::string>;
    AdsManager* ads = nullptr;
};
