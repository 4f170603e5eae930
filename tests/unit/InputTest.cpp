/*
 * Feeds pointer, touch and key events into the engine and checks which object receives them and in
 * which frame. An injected or SDL event takes effect in the next Loop::Step: a raycast picks the
 * topmost graphic, the nearest handler at or above it is called, and only then do components see
 * the new state in Update. The fixture builds canvases and boxes at known positions, so each
 * expected hit can be worked out from the numbers in the test. World, Input and Screen are global,
 * which is why they are reset around each test.
 */
#include <SDL.h>

#include <string>
#include <tuple>
#include <vector>

#include "EngineFixture.h"
#include "app/DemoScreen.h"
#include "engine/Assets.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Template.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

using namespace engine;

namespace {

// Writes down every pointer event it receives, with the frame it came in.
class PointerProbe : public Component,
                     public PressHandler,
                     public ReleaseHandler,
                     public ClickHandler {
    PL_COMPONENT(PointerProbe)
  public:
    std::vector<std::string> events;
    // -1 until the first press; a later press overwrites it.
    int64_t downFrame = -1;
    void OnPointerDown(PointerEvent&) override {
        events.push_back("down");
        downFrame = Time::FrameCount();
    }
    void OnPointerUp(PointerEvent&) override { events.push_back("up"); }
    void OnPointerClick(PointerEvent&) override { events.push_back("click"); }
};

// What Update saw of the primary pointer and the back key, frame by frame.
class FrameProbe : public Component {
    PL_COMPONENT(FrameProbe)
  public:
    // One entry per Update, so the position in the list is the number of frames since the
    // component started. The flags are read during Update, after the pointer handlers of that
    // frame have run.
    struct Seen {
        int64_t frame;
        bool down, held, up, back;
    };
    std::vector<Seen> seen;

  protected:
    void Update() override {
        seen.push_back({Time::FrameCount(), Input::GetMouseButtonDown(0), Input::GetMouseButton(0),
                        Input::GetMouseButtonUp(0), Input::GetKeyDown(KeyCode::ESCAPE)});
    }
};

// The screen is 1080 x 1920 and every root canvas covers it at scale 1 with
// its origin at the bottom left, so canvas point (x, y) is pixel (x, 1920 - y).
class InputTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The component types are registered before anything is built from them, as the template
        // test creates its Image and Button by type name.
        RegisterInputComponents();
        Screen::SetSize(1080, 1920);
        Input::Install();
        // Clears buttons and keys that an earlier test may have left held.
        Input::Reset();
        // Presses and releases reach objects through the event system, so a test that resets the
        // world has to make a new one.
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    // Input and screen are put back before the base class takes down the engine beneath them.
    void TearDown() override {
        Input::Reset();
        Screen::Reset();
        EngineTest::TearDown();
    }

    static GameObject* RootCanvas(const std::string& name, int sortingOrder) {
        GameObject* go = GameObject::Create(name, true);
        AnchoredRect* rt = go->GetAnchoredRect();
        // With the pivot in the corner, positions inside the canvas count from its bottom left,
        // which the formula in Pixel relies on.
        rt->pivot = {0, 0};
        rt->sizeDelta = {1080, 1920};
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        // The raycaster makes the canvas's graphics available to pointer hits.
        go->AddComponent<GraphicRaycaster>();
        return go;
    }
    // A rectangle at canvas position (x, y) (its bottom left corner), y up.
    static GameObject* Box(GameObject* parent, const std::string& name, Rect r) {
        GameObject* go = GameObject::Create(name, true);
        go->GetTransform()->SetParent(parent->GetTransform(), false);
        AnchoredRect* rt = go->GetAnchoredRect();
        // Anchors and pivot all sit in the bottom left corner, so sizeDelta is the plain size and
        // anchoredPosition the offset from the parent's corner. {300, 300, 400, 400} covers 300 to
        // 700 on both axes.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = {r.width, r.height};
        rt->anchoredPosition = {r.x, r.y};
        return go;
    }
    // The image gives the raycast something to hit; a bare Box holds no graphic and cannot be hit
    // itself.
    static GameObject* ImageBox(GameObject* parent, const std::string& name, Rect r) {
        GameObject* go = Box(parent, name, r);
        go->AddComponent<Image>();
        return go;
    }
    static Button* ButtonBox(GameObject* parent, const std::string& name, Rect r, int* clicks) {
        GameObject* go = ImageBox(parent, name, r);
        auto* b = go->AddComponent<Button>();
        // The listener keeps the pointer, so the counter must live for as long as the button can
        // be clicked.
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // A canvas point to the pixel that shows it.
    static Vector2 Pixel(float x, float y) { return {x, 1920 - y}; }

    // Asks the raycast directly without running a frame. An empty name means that nothing was hit.
    static std::string HitAt(Vector2 pixel) {
        Graphic* g = EventSystem::Raycast(pixel);
        return g ? g->GetName() : "";
    }
    // Press and release come in separate frames, so a tap advances the loop by two frames and both
    // states are seen by Update.
    static void Tap(Vector2 pixel) {
        Input::InjectPointerDown(pixel);
        Loop::Step();
        Input::InjectPointerUp(pixel);
        Loop::Step();
    }
};

TEST_F(InputTest, RaycastGoesFromTheHighestSortingOrderAndTheLastDrawnDown) {
    // The higher canvas comes first in the hierarchy, so hierarchy order alone
    // would pick the lower one.
    GameObject* high = RootCanvas("High", 5);
    GameObject* low = RootCanvas("Low", 0);
    // OnHigh covers 100 to 500 and OnLow 300 to 700 on both axes, so (400, 400) lies in both,
    // (150, 150) only in the first and (600, 600) only in the second.
    ImageBox(high, "OnHigh", {100, 100, 400, 400});
    ImageBox(low, "OnLow", {300, 300, 400, 400});
    ImageBox(low, "LowFirst", {800, 800, 200, 200});
    // It shares the square from 850 to 1000 with LowFirst, where (900, 900) lies; (820, 820) is in
    // LowFirst alone.
    GameObject* second = ImageBox(low, "LowSecond", {850, 850, 200, 200});
    // A nested canvas with its own higher order beats later siblings of its parent.
    GameObject* nested = Box(low, "Nested", {0, 1400, 400, 400});
    nested->GetTransform()->SetAsFirstSibling();
    // This canvas gets no raycaster of its own, and OnNested must still be found through it.
    auto* nestedCanvas = nested->AddComponent<Canvas>();
    nestedCanvas->overrideSorting = true;
    nestedCanvas->sortingOrder = 9;
    ImageBox(nested, "OnNested", {0, 0, 400, 400});
    // Lies wholly inside the area of OnNested and comes later in the hierarchy, so only the nested
    // canvas's order of 9 can put OnNested on top.
    ImageBox(low, "UnderNested", {100, 1500, 100, 100});

    struct Case {
        Vector2 pixel;
        const char* expected;
    } cases[] = {
        {Pixel(400, 400), "OnHigh"},     // overlap of the two canvases
        {Pixel(600, 600), "OnLow"},      // only the low canvas
        {Pixel(150, 150), "OnHigh"},     // only the high canvas
        {Pixel(900, 900), "LowSecond"},  // overlap in one canvas: the later sibling
        {Pixel(820, 820), "LowFirst"},   // only the first sibling
        {Pixel(150, 1550), "OnNested"},  // nested canvas with override sorting
        {Pixel(1050, 100), ""},          // nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitAt(c.pixel), c.expected) << "at pixel " << c.pixel.x << "," << c.pixel.y;

    // Turning the sibling order round turns the result round, which shows that the order and not
    // the name or time of creation decides.
    second->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(HitAt(Pixel(900, 900)), "LowFirst");
    // Without its own sorting the nested canvas takes its place in the parent's order. It comes
    // before UnderNested there, so the later sibling wins.
    nestedCanvas->overrideSorting = false;
    EXPECT_EQ(HitAt(Pixel(150, 1550)), "UnderNested");
}

// A cover image lies over a button; depending on its state it catches the
// pointer (the button gets nothing) or lets it through.
TEST_F(InputTest, WhatCoversAButtonCatchesThePointerOnlyWhenItTakesPart) {
    struct Case {
        const char* name;
        void (*prepare)(GameObject* cover);
        bool blocks;
    } cases[] = {
        {"active mask", [](GameObject*) {}, true},
        {"invisible mask", [](GameObject* c) { c->GetComponent<Image>()->color = Color::Clear(); },
         true},
        {"inactive mask", [](GameObject* c) { c->SetActive(false); }, false},
        {"disabled image", [](GameObject* c) { c->GetComponent<Image>()->SetEnabled(false); },
         false},
        {"not a raycast target",
         [](GameObject* c) { c->GetComponent<Image>()->raycastTarget = false; }, false},
        {"group without raycasts",
         [](GameObject* c) { c->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, false},
        {"disabled raycaster",
         [](GameObject* c) {
             // With a canvas of its own the mask answers to that canvas's raycaster. Although
             // order 3 puts it above the button, the disabled raycaster takes it out of the hit
             // test and the button below is reached.
             auto* canvas = c->AddComponent<Canvas>();
             canvas->overrideSorting = true;
             canvas->sortingOrder = 3;
             c->AddComponent<GraphicRaycaster>()->SetEnabled(false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's objects, and with them the event system made in SetUp, so a
        // new one follows.
        World::Reset();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* canvas = RootCanvas("Canvas", 0);
        int clicks = 0;
        ButtonBox(canvas, "Button", {100, 100, 300, 200}, &clicks);
        // A later sibling the size of the whole screen, so it lies above the button wherever the
        // tap goes.
        GameObject* mask = ImageBox(canvas, "Mask", {0, 0, 1080, 1920});
        c.prepare(mask);
        // Lets a frame pass with the changed cover before the tap.
        Loop::Step();

        Tap(Pixel(200, 200));
        EXPECT_EQ(clicks, c.blocks ? 0 : 1);
        // The name of the pressed object tells a tap caught by the mask from one that got lost;
        // both would leave the click count at 0.
        GameObject* pressed = EventSystem::LastPressed();
        EXPECT_EQ(pressed ? pressed->name : "", c.blocks ? "Mask" : "Button");
    }
}

TEST_F(InputTest, AnInactiveOrDestroyedObjectReceivesNothing) {
    GameObject* canvas = RootCanvas("Canvas", 0);
    GameObject* target = ImageBox(canvas, "Target", {0, 0, 500, 500});
    auto* probe = target->AddComponent<PointerProbe>();
    target->SetActive(false);
    Tap(Pixel(100, 100));
    EXPECT_TRUE(probe->events.empty());
    EXPECT_EQ(EventSystem::LastPressed(), nullptr);

    // Made inactive between press and release: no release, no click.
    target->SetActive(true);
    Input::InjectPointerDown(Pixel(100, 100));
    Loop::Step();
    target->SetActive(false);
    Input::InjectPointerUp(Pixel(100, 100));
    Loop::Step();
    // The single "down" is from the second press. The tap on the inactive object added nothing,
    // nor did the release after it was switched off.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"down"}));

    // Destroyed between press and release: the release goes nowhere (and
    // touches no freed memory).
    target->SetActive(true);
    Input::InjectPointerDown(Pixel(100, 100));
    Loop::Step();
    // The frame after this carries out the destruction. From then on target and probe are
    // dangling, so the last check asks the raycast and not the probe.
    Destroy(target);
    Loop::Step();
    Input::InjectPointerUp(Pixel(100, 100));
    Loop::Step();
    EXPECT_EQ(EventSystem::Raycast(Pixel(100, 100)), nullptr);
}

TEST_F(InputTest, EventsGoToTheNearestHandlerAndClicksNeedTheSameObject) {
    GameObject* canvas = RootCanvas("Canvas", 0);
    GameObject* left = ImageBox(canvas, "Left", {0, 0, 400, 400});
    auto* leftProbe = left->AddComponent<PointerProbe>();
    // The icon covers 50 to 150 and is the topmost graphic at (100, 100), so the raycast returns
    // it. Since it handles nothing, the event climbs to Left.
    GameObject* icon = ImageBox(left, "Icon", {50, 50, 100, 100});  // no handler of its own
    GameObject* right = ImageBox(canvas, "Right", {600, 0, 400, 400});
    auto* rightProbe = right->AddComponent<PointerProbe>();
    (void)icon;

    Tap(Pixel(100, 100));  // on the icon: its parent handles it
    EXPECT_EQ(leftProbe->events, (std::vector<std::string>{"down", "up", "click"}));

    leftProbe->events.clear();
    Input::InjectPointerDown(Pixel(100, 100));
    Loop::Step();
    // The release still goes to the object that was pressed. No click follows because the pointer
    // is now over Right, and Right hears nothing since the press did not start there.
    Input::InjectPointerUp(Pixel(700, 100));  // released over another object
    Loop::Step();
    EXPECT_EQ(leftProbe->events, (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(rightProbe->events.empty());
}

TEST_F(InputTest, ButtonListenersAfterRemovingAndAdding) {
    GameObject* canvas = RootCanvas("Canvas", 0);
    // The template brings one listener that writes to the log. The ones added by code below are a
    // second kind, which can be removed on its own.
    Json description = Json::parse(R"({
        "name": "Ok", "rect": {"anchor": [0, 0], "pivot": [0, 0], "size": [300, 200], "pos": [100, 100]},
        "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"log": "ok pressed"}]}]
    })");
    GameObject* go = BuildFromTemplate(description, canvas->GetTransform());
    auto* button = go->GetComponent<Button>();
    std::vector<std::string> calls;
    button->onClick.AddListener([&] { calls.push_back("code"); });
    LogCapture log;

    Tap(Pixel(200, 200));
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "ok pressed"));
    EXPECT_EQ(calls, (std::vector<std::string>{"code"}));

    // A copy keeps what the template gave, not what code added.
    GameObject* copy = Instantiate(go, canvas->GetTransform());
    EXPECT_EQ(copy->GetComponent<Button>()->onClick.ListenerCount(), 1);

    // Two listeners become one: "code" goes and the template's log entry stays. RemoveAllListeners
    // then takes that one as well, leaving only "new" to answer the next tap.
    button->onClick.RemoveAddedListeners();
    EXPECT_EQ(button->onClick.ListenerCount(), 1);
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([&] { calls.push_back("new"); });
    log.Clear();
    calls.clear();
    // The copy sits in the same place as the original and later in the hierarchy, so it would
    // catch the tap. The step lets the destruction happen first.
    Destroy(copy);
    Loop::Step();
    Tap(Pixel(200, 200));
    EXPECT_FALSE(log.Contains("ok pressed"));
    EXPECT_EQ(calls, (std::vector<std::string>{"new"}));

    // Not interactable, by its own flag or by a group above it: no click, and
    // the press selects nothing.
    calls.clear();
    button->interactable = false;
    Tap(Pixel(200, 200));
    // The press also clears an earlier selection, so the button that answered the previous tap is
    // no longer selected.
    EXPECT_EQ(EventSystem::Current()->currentSelectedObject.Get(), nullptr);
    // The button's own flag is restored so that the second tap tests the group alone.
    button->interactable = true;
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    Tap(Pixel(200, 200));
    EXPECT_TRUE(calls.empty());
}

TEST_F(InputTest, PressedThisFrameHoldsForExactlyTheFrameOfThePress) {
    GameObject* canvas = RootCanvas("Canvas", 0);
    int clicks = 0;
    Button* button = ButtonBox(canvas, "Button", {0, 0, 500, 500}, &clicks);
    auto* pointer = button->GetGameObject()->AddComponent<PointerProbe>();
    auto* frames = GameObject::Create("Watcher")->AddComponent<FrameProbe>();
    // This step gives the first entry in seen, with no flag set. The three pairs of steps below
    // add six more, which makes the seven rows compared.
    Loop::Step();  // the watcher starts

    Input::InjectPointerDown(Pixel(100, 100));
    Loop::Step(2);
    Input::InjectPointerUp(Pixel(100, 100));
    Loop::Step(2);
    // The key is never released, yet GetKeyDown is true in one frame only. It marks the moment of
    // the press and not the state of the key.
    Input::InjectKeyDown(KeyCode::ESCAPE);
    Loop::Step(2);

    using S = std::tuple<bool, bool, bool, bool>;
    std::vector<S> seen;
    // Frame numbers are left out of the comparison, as they depend on where the frame count stood
    // when the test began.
    for (auto& f : frames->seen) seen.emplace_back(f.down, f.held, f.up, f.back);
    EXPECT_EQ(seen, (std::vector<S>{{false, false, false, false},
                                    {true, true, false, false},
                                    {false, true, false, false},
                                    {false, false, true, false},
                                    {false, false, false, false},
                                    {false, false, false, true},
                                    {false, false, false, false}}));
    // The handlers ran in the input slot of the press frame, before Update.
    EXPECT_EQ(pointer->downFrame, frames->seen[1].frame);
    EXPECT_EQ(clicks, 1);
    // The selection made by the press outlasts the release and the frames after it.
    EXPECT_EQ(EventSystem::Current()->currentSelectedObject.Get(), button->GetGameObject());

    // A press on something that handles nothing clears the selection.
    ImageBox(canvas, "Background", {600, 0, 400, 400});
    Tap(Pixel(700, 100));
    EXPECT_EQ(EventSystem::Current()->currentSelectedObject.Get(), nullptr);
}

TEST_F(InputTest, WindowEventsTakeTheSamePath) {
    Screen::SetSize(540, 960);
    auto* frames = GameObject::Create("Watcher")->AddComponent<FrameProbe>();
    auto send = [](SDL_Event e) { Input::HandleEvent(e); };

    // Finger positions are fractions of the window: 0.5 * 540 = 270 and 0.25 * 960 = 240, which is
    // the pixel expected below.
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    send(e);
    SDL_Event second = e;  // a second finger is not the pointer
    second.tfinger.fingerId = 8;
    second.tfinger.x = 0.9f;
    send(second);
    // Were it taken for a real mouse, the pointer would jump to x = 10 and each touch would count
    // twice.
    SDL_Event fromTouch{};  // the mouse SDL makes up from a finger
    fromTouch.type = SDL_MOUSEBUTTONDOWN;
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    fromTouch.button.button = SDL_BUTTON_LEFT;
    fromTouch.button.x = 10;
    send(fromTouch);
    Loop::Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), (Vector2{270, 240}));

    // Lifting the second finger must not release the pointer, which belongs to the first one until
    // that is lifted too.
    second.type = SDL_FINGERUP;
    send(second);
    Loop::Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    e.type = SDL_FINGERUP;
    send(e);
    Loop::Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // The phone's back key arrives as ESCAPE, the same key the injected events use.
    key.key.keysym.sym = SDLK_AC_BACK;
    send(key);
    Loop::Step();
    EXPECT_TRUE(frames->seen.back().back);
    EXPECT_TRUE(Input::GetKey(KeyCode::ESCAPE));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    send(quit);
    // No step is needed here, since the request is noted as soon as the event is handled.
    EXPECT_TRUE(Loop::QuitRequested());
    // The request lives in the global loop and would still stand when the next test runs.
    Loop::ClearQuit();
}

TEST_F(InputTest, PixelsMapToAScaledCanvasAndBack) {
    // A canvas placed the way a scaler places one on a half-size screen.
    Screen::SetSize(540, 960);
    GameObject* canvas = GameObject::Create("Canvas", true);
    canvas->GetAnchoredRect()->sizeDelta = {1080, 1920};
    // At half scale, and moved to the middle of the 540 x 960 screen, the 1080 x 1920 canvas
    // covers it exactly.
    canvas->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
    canvas->GetTransform()->SetLocalPosition({270, 480, 0});
    canvas->AddComponent<Canvas>();
    int clicks = 0;
    // Its centre is (900, 1750) on the canvas. Halved, that is (450, 875) from the bottom left, so
    // the pixel is 875 above the lower edge and 85 below the upper one.
    Button* button = ButtonBox(canvas, "Button", {800, 1700, 200, 100}, &clicks);

    Vector2 centre;
    ASSERT_TRUE(EventSystem::CenterPixel(button->GetTransform(), centre));
    EXPECT_NEAR(centre.x, 450, 1e-3);  // (800 + 100) / 2
    EXPECT_NEAR(centre.y, 960 - 875, 1e-3);
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    // Reference coordinates are twice the pixels here. The far corner maps to the far corner, so
    // unlike canvas points they are not flipped in y.
    EXPECT_EQ(Input::ReferenceToPixel({1080, 1920}), (Vector2{540, 960}));
    EXPECT_EQ(Input::PixelToReference({270, 480}), (Vector2{540, 960}));
}

TEST_F(InputTest, TheDemoScreenAnswersTapsAndItsMaskBlocksThem) {
    Screen::SetSize(540, 960);
    // The asset root is shared by the whole process, so it is kept here and put back at the end.
    const std::string previousRoot = Assets::Root();
    Assets::SetRoot(PAIRLINK_ASSET_ROOT);
    World::Reset();  // the demo brings its own event system
    GameObject* demo = BuildDemoScreen();
    ASSERT_NE(demo, nullptr);
    Loop::Step();
    // The position is looked up at each tap, so the test does not depend on the demo's layout. The
    // ASSERT leaves only this lambda, so the test itself carries on after a wrong path.
    auto tap = [&](const char* path) {
        Vector2 pixel;
        ASSERT_TRUE(EventSystem::CenterPixel(demo->GetTransform()->Find(path), pixel)) << path;
        Tap(pixel);
    };
    // Reads the object's own flag, whatever the state of its parents.
    auto active = [&](const char* path) {
        return demo->GetTransform()->Find(path)->GetGameObject()->ActiveSelf();
    };
    LogCapture log;

    tap("ClickButton");
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "Demo button clicked"));
    EXPECT_EQ(EventSystem::LastPressed()->name, "ClickButton");

    tap("Toggle");
    // The tap sets State to 1, and within the same two frames the On picture must have replaced
    // the Off one.
    EXPECT_EQ(
        demo->GetTransform()->Find("Toggle")->GetGameObject()->GetComponent<Animator>()->GetInteger(
            "State"),
        1);
    EXPECT_TRUE(active("Toggle/On"));
    EXPECT_FALSE(active("Toggle/Off"));

    tap("MaskButton");
    ASSERT_TRUE(active("Mask"));
    // The first click already wrote this message, so the log is emptied to make the next checks
    // see new lines only.
    log.Clear();
    tap("ClickButton");
    EXPECT_FALSE(log.Contains("Demo button clicked"));
    // The tap was aimed at the button's centre, yet the mask lying over it took the press.
    EXPECT_EQ(EventSystem::LastPressed()->name, "Mask");
    // The close button is a child of the mask and drawn above it, so it can be reached while the
    // mask holds off the rest.
    tap("Mask/CloseMask");
    EXPECT_FALSE(active("Mask"));
    tap("ClickButton");
    EXPECT_TRUE(log.Contains("Demo button clicked"));

    // The badge's own canvas sorts above the later radial image it overlaps.
    GameObject* canvas = demo->GetTransform()->GetParent()->GetGameObject();
    // Takes a point 100 units above the origin of Radial, in that object's own space, through the
    // world to a pixel. The canvas is passed along because the mapping depends on it.
    Vector2 overlap = EventSystem::WorldToPixel(
        *canvas->GetComponent<Canvas>(),
        demo->GetTransform()->Find("Radial")->LocalToWorldMatrix().MultiplyPoint({0, 100, 0}));
    EXPECT_EQ(HitAt(overlap), "Overlay");
    Assets::SetRoot(previousRoot);
}

}  // namespace
