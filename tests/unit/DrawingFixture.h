#pragma once

// A clean engine on a 540 x 960 screen; afterwards the screen mappings that
// canvas scalers install and the offscreen target are dropped again.

#include "EngineFixture.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/EventSystem.h"

class DrawingTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetSize(540, 960);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Renderer::ReleaseOffscreen();
        engine::EventSystem::SetScreenMapping(nullptr, nullptr);
        engine::Input::SetReferenceMapping(nullptr, nullptr);
        engine::Screen::Reset();
    }
};
