/*
 * Exercises the life cycle of the process-wide engine: starting it, dirtying its state, shutting
 * it down and starting it again within one process. The fixture shuts the engine down before and
 * after each of its tests, so a test begins with none running, and either Start() or the first use
 * of a part brings one up. Tests compare EngineContext::Starts() with a value read earlier,
 * because the count outlives a single engine. Later tests remove the hooks that connect the
 * engine's units and check that a start puts them back, or that the engine carries on without
 * them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Components.h"
#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Screen.h"
#include "engine/Tasks.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// A global, since Watched::OnDestroy has no route to the fixture. SetUp zeroes it so that no count
// carries over between tests.
int destroyNotices = 0;

// Counts the notification a component gets when its object is destroyed.
class Watched : public Component {
    PL_COMPONENT(Watched)
  protected:
    void OnDestroy() override { ++destroyNotices; }
};

// Counts what the world can reach. An object created while no scene host is installed is left out,
// and the scene host case below relies on that when it expects 3.
int ObjectCount() {
    int count = 0;
    World::ForEachObject(true, [&](GameObject*) { ++count; });
    return count;
}

class EngineContextTest : public ::testing::Test {
  protected:
    // The shutdown comes before the counter is zeroed, so nothing it does can show up in the
    // count. The process id keeps test processes that run side by side out of each other's
    // directory, and remove_all clears leftovers of an earlier process with the same id.
    void SetUp() override {
        EngineContext::Shutdown();
        dataDir = fs::temp_directory_path() / ("pairlink-context-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        destroyNotices = 0;
    }
    void TearDown() override {
        EngineContext::Shutdown();
        fs::remove_all(dataDir);
    }

    // An engine in use: objects in both scenes, a tween, a task, a stored
    // value, a seed, moved time, a press, a log sink and a loop system.
    void UseEverything() {
        RegisterEngineComponents();
        GameObject* mover = GameObject::Create("mover");
        moverRef = mover;
        mover->AddComponent<Watched>();
        GameObject* kept = GameObject::Create("kept");
        KeepAcrossScenes(kept);
        Transform* t = mover->GetTransform();
        // The lambdas copy the pointer t, because the tween is still active after this function
        // has returned; capturing the local by reference would dangle.
        Tweens::To<float>([t] { return t->GetLocalPosition().x; },
                          [t](float x) {
                              t->SetLocalPosition({x, 0, 0});
                          },
                          10.0f, 1.0f, mover);
        // The lambda must stay without captures. The coroutine outlives this local closure, and a
        // captured value would be read through the dead closure once the function returns.
        auto wait = []() -> Routine { co_await WaitSeconds{5}; };
        Scheduler::Start(mover->GetComponent<Watched>(), wait());
        Prefs::Open(dataDir.string());
        Prefs::SetString("name", "kept on disk");
        Prefs::Save();
        Random::Seed(7);
        Screen::SetSize(100, 200);
        Loop::AddSystem(FrameSlot::UPDATE, [] {});
        Log::AddSink([](const LogLine&) {});
        // Order matters: the input system has to be in the loop before Step runs, and the press is
        // injected before that step so that the button reads as held afterwards.
        Input::Install();
        Input::InjectPointerDown({3, 4});
        Loop::Step(1);
    }

    fs::path dataDir;
    // Watches mover across the shutdown: Get() gives nullptr once the object is gone, where a raw
    // pointer would dangle.
    Ref<GameObject> moverRef;
};

TEST_F(EngineContextTest, ARestartAfterShutdownIsAFreshEngine) {
    EngineContext::Start();
    const int starts = EngineContext::Starts();
    // Read before UseEverything() seeds with 7, as the restarted engine must come back to this
    // value.
    const std::uint64_t firstSeed = Random::GetSeed();
    UseEverything();
    // These assertions prove that the state really is dirty. Without them the zeros expected after
    // the restart could pass without showing anything.
    ASSERT_EQ(ObjectCount(), 2);
    ASSERT_EQ(Tweens::ActiveCount(), 1);
    ASSERT_EQ(Scheduler::RunningCount(), 1);
    ASSERT_TRUE(Input::GetMouseButton(0));
    ASSERT_EQ(Time::FrameCount(), 1);

    EngineContext::Shutdown();
    EXPECT_FALSE(EngineContext::Running());
    // The objects went as the end of the process takes them: unnotified.
    EXPECT_EQ(destroyNotices, 0);
    EXPECT_EQ(moverRef.Get(), nullptr);

    EngineContext::Start();
    EXPECT_TRUE(EngineContext::Running());
    EXPECT_EQ(EngineContext::Starts(), starts + 1);
    // Zero covers "kept" as well: surviving a scene change does not mean surviving a shutdown.
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(World::ActiveScene()->name, "Untitled");
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(Scheduler::RunningCount(), 0);
    EXPECT_EQ(Random::GetSeed(), firstSeed);
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_EQ(Time::GameTime(), 0);
    EXPECT_EQ(Screen::Width(), Screen::DEFAULT_WIDTH);
    EXPECT_FALSE(Input::GetMouseButton(0));
    Loop::Step(1);  // no input system runs until it is installed again
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Time::FrameCount(), 1);
    // The saved file is still on disk, but the new engine has no data directory until Prefs::Open
    // names one, so no key shows yet.
    EXPECT_TRUE(Prefs::Keys().empty());
    EXPECT_EQ(Prefs::DataDir(), "");
    // The store opened again reads back what the first engine saved.
    Prefs::Open(dataDir.string());
    EXPECT_EQ(Prefs::GetString("name"), "kept on disk");
    // The count belongs to the new engine: the first engine's Save is not in it, and opening and
    // reading add nothing.
    EXPECT_EQ(Prefs::Writes(), 0);
}

TEST_F(EngineContextTest, TheFirstUseStartsAnEngineAndStartWhileRunningKeepsIt) {
    ASSERT_FALSE(EngineContext::Running());
    const int starts = EngineContext::Starts();
    Prefs::SetString("early", "yes");
    EXPECT_TRUE(EngineContext::Running());
    EXPECT_EQ(EngineContext::Starts(), starts + 1);
    // A fresh engine would have lost the value, as the restart test shows, so reading "yes" back
    // proves that the running one was kept.
    EngineContext::Start();
    EXPECT_EQ(EngineContext::Starts(), starts + 1);
    EXPECT_EQ(Prefs::GetString("early"), "yes");
}

TEST_F(EngineContextTest, ShutdownWithoutAnEngineDoesNothing) {
    EngineContext::Shutdown();
    const int starts = EngineContext::Starts();
    // This call is certain to meet no engine, whatever the first one found.
    EngineContext::Shutdown();
    EXPECT_FALSE(EngineContext::Running());
    EXPECT_EQ(EngineContext::Starts(), starts);
}

TEST_F(EngineContextTest, TheMixerClosesAndAClipMayOutliveTheEngine) {
    ASSERT_TRUE(Audio::Init(true));
    // Owned by the test, so it is destroyed after the shutdown. If its destructor used an engine
    // part, that use could start a new engine, and Running() would then be true.
    auto clip = std::make_shared<AudioClip>();
    EngineContext::Shutdown();
    // The clip's end reaches for no engine.
    clip.reset();
    EXPECT_FALSE(EngineContext::Running());
    EXPECT_FALSE(Audio::IsOpen());
    ASSERT_TRUE(Audio::Init(true));
    EXPECT_TRUE(Audio::IsOpen());
}

TEST_F(EngineContextTest, AMixerKeptForTheExitStaysOpenUntilTheMixerOpensAgain) {
    ASSERT_TRUE(Audio::Init(true));
    Audio::ShutdownForExit();
    EngineContext::Shutdown();
    // The next engine's mixer closes what the first one kept, then opens anew.
    EXPECT_TRUE(Audio::Init(true));
    EXPECT_TRUE(Audio::IsOpen());
}

// A 100 x 100 screen, an event system and one button that covers the screen
// on a canvas.
Button* ScreenButton() {
    RegisterEngineComponents();
    RegisterInputComponents();
    Screen::SetSize(100, 100);
    Input::Install();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = GameObject::Create("Canvas", true);
    canvas->GetAnchoredRect()->pivot = {0, 0};
    canvas->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Button", true);
    go->GetTransform()->SetParent(canvas->GetTransform(), false);
    AnchoredRect* rt = go->GetAnchoredRect();
    // Equal anchors keep the button from stretching with the canvas, and zero pivots put the
    // corners of both at the same point, so a press at (50, 50) lands inside the button.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    // The only graphic in this set-up, which is why the draw order is expected to hold exactly one
    // entry.
    go->AddComponent<Image>();
    return go->AddComponent<Button>();
}

TEST_F(EngineContextTest, EveryStartInstallsTheLinksToTheUnitsAbove) {
    // Taken away between two engines, the object model's scene host, input's
    // pointer receiver and the canvases' draw order come back with the start.
    EngineContext::Start();
    EngineContext::Shutdown();
    SetSceneHost(nullptr);
    Input::SetPointerReceiver({});
    Canvas::SetDrawOrderSource({});
    EngineContext::Start();
    // Begins after the links are back, so it hears only the new engine in use. The messages about
    // a missing link, listed in the next test, all contain "installed", the word searched for at
    // the end.
    LogCapture log;

    Button* button = ScreenButton();
    GameObject* go = button->GetGameObject();
    EXPECT_EQ(go->GetScene(), World::ActiveScene());
    EXPECT_EQ(ObjectCount(), 3);
    EXPECT_EQ(Canvas::CollectGraphicsInDrawOrder(),
              std::vector<Graphic*>{go->GetComponent<Image>()});
    // One press needs both restored input links: the receiver passes it on to the UI during the
    // step, and the draw order lets the raycast find the button.
    Input::InjectPointerDown({50, 50});
    Loop::Step();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(EventSystem::Current()->currentSelectedObject.Get(), go);
    EXPECT_FALSE(log.Contains("installed"));
}

TEST_F(EngineContextTest, ALinkTakenAwayWhileRunningIsLoggedOnceAndHarmless) {
    // One row for each link: how to remove it, a use that depends on it, and the level and text of
    // the line which that use must log.
    struct Case {
        const char* link;
        std::function<void()> takeAway;
        // Runs twice; the second time logs nothing new.
        std::function<void(Button*)> use;
        LogLevel level;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"scene host", [] { SetSceneHost(nullptr); },
         [](Button*) {
             // Kept outside every scene: no lifecycle, nothing to find.
             GameObject* stray = GameObject::Create("Stray");
             GameObject* child = GameObject::Create("Child");
             ASSERT_NE(stray, nullptr);
             child->GetTransform()->SetParent(stray->GetTransform(), false);
             // Detached before its parent is destroyed, so the child does not go with it. It is in
             // no scene, so the count below stays at the three objects of ScreenButton(), on the
             // second run too.
             child->GetTransform()->SetParent(nullptr, false);
             Destroy(stray);
             Loop::Step();
             EXPECT_EQ(stray->GetScene(), nullptr);
             EXPECT_EQ(GameObject::FindWithTag("Untagged"), nullptr);
             EXPECT_EQ(ObjectCount(), 3);
         },
         LogLevel::ERROR, "no scene host is installed"},
        {"pointer receiver", [] { Input::SetPointerReceiver({}); },
         [](Button* button) {
             // Input still sees the pointer; the UI does not.
             Input::InjectPointerDown({50, 50});
             Loop::Step();
             EXPECT_TRUE(Input::GetMouseButton(0));
             EXPECT_FALSE(button->IsPressed());
             // Releasing leaves no button held, so the second run begins with a new press.
             Input::InjectPointerUp({50, 50});
             Loop::Step();
         },
         LogLevel::WARNING, "no pointer receiver is installed"},
        {"draw order", [] { Canvas::SetDrawOrderSource({}); },
         [](Button*) {
             EXPECT_TRUE(Canvas::CollectGraphicsInDrawOrder().empty());
             // The raycast works from the draw order, so with an empty order it hits nothing,
             // although the button covers this point.
             EXPECT_EQ(EventSystem::Raycast({50, 50}), nullptr);
         },
         LogLevel::WARNING, "no draw order source is installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EngineContext::Start();
        {
            LogCapture log;
            Button* button = ScreenButton();
            // Removed only after the button is built, so the set-up runs with every link in place
            // and the message can come only from the use.
            c.takeAway();
            c.use(button);
            c.use(button);
            // Contains() tells whether a line was logged but not how often, so the repeats are
            // counted by hand.
            int lines = 0;
            for (const LogLine& line : log.Lines())
                if (line.text.find(c.line) != std::string::npos) ++lines;
            EXPECT_EQ(lines, 1);
            EXPECT_TRUE(log.Contains(c.level, c.line));
        }
        // The next start installs the link again.
        EngineContext::Shutdown();
    }
}

TEST(EngineContextOrder, ThePartsStartInTheDocumentedOrder) {
    const std::vector<std::string> expected = {
        "log",   "random",      "time",  "screen",   "loop",           "assets",
        "world", "preferences", "input", "events",   "canvas scalers", "tweens",
        "tasks", "audio",       "fonts", "renderer", "browser",        "automation"};
    std::vector<std::string> names;
    // Walks the parts by their numeric value, so the enum's own order is what gets compared. A
    // part that is added, removed or moved fails here until the list above follows.
    for (size_t i = 0; i < EngineContext::PART_COUNT; ++i)
        names.emplace_back(EngineContext::PartName(static_cast<EngineContext::Part>(i)));
    EXPECT_EQ(names, expected);
}

}  // namespace
