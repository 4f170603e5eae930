#pragma once

#include <gtest/gtest.h>

#include "engine/Components.h"
#include "engine/EngineContext.h"
#include "engine/Loop.h"
#include "engine/Tasks.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"

// A clean engine for every test: no objects, time at zero. The engine ends
// with the test, so that every part's shutdown runs under the sanitizers.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::EngineContext::Start();
        engine::World::Reset();
        engine::Tweens::KillAll();
        engine::Time::Reset();
        engine::RegisterEngineComponents();
    }
    void TearDown() override {
        engine::World::Reset();
        engine::Tweens::KillAll();
        engine::Scheduler::StopAll();
        engine::Time::Reset();
        engine::EngineContext::Shutdown();
    }
};
