/*
 * Checks the tween engine by feeding it chosen time steps and comparing the animated values with
 * hand-worked ones. Most tests build a node, start a tween or a sequence on it, and move time on
 * through Tweens::Update, either directly or through the fixture's RunTo, which turns absolute
 * times into steps. Tweens live in one global list, so the fixture and the table-driven tests
 * clear it between runs to keep one case from showing up in the next. Two tests step the engine
 * loop instead, to cover the loop hook and the destruction of targets.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

using namespace engine;

namespace {

// Tolerance for values in mid-flight. End values are often compared with EXPECT_EQ instead, since
// a finished tween has to land exactly on its target.
constexpr float EPS = 1e-4f;

// Clears the global tween list on both sides of a test, so that neither leftovers from before nor
// tweens left running here affect another test's ActiveCount or values.
class TweenTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Tweens::KillAll();
        Tweens::Update(0);
    }
    void TearDown() override {
        Tweens::KillAll();
        EngineTest::TearDown();
    }

    // It has to be static: the case tables below call it from lambdas that capture nothing. A
    // parent is attached with false, so the node's local position stays at zero.
    static Transform* Node(const std::string& name, Transform* parent = nullptr) {
        auto* go = GameObject::Create(name);
        if (parent) go->GetTransform()->SetParent(parent, false);
        return go->GetTransform();
    }

    // Advances the tweens to an absolute time since the test began.
    void RunTo(double time) {
        const double dt = time - now;
        // Set before the update so that callbacks recording now see the time being moved to, not
        // the previous one.
        now = time;
        Tweens::Update(dt);
    }

    // The time of the last RunTo. Tests set it back to 0 when they start a new tween, so that
    // sample times count from that tween's start. Direct calls to Tweens::Update do not move it.
    double now = 0;
};

// ------------------------------------------------------------------ eases

TEST(TweenEase, SamplesAndExactEnds) {
    struct Sample {
        Ease ease;
        float t;
        float expected;
    };
    // Samples are picked where the curve is easy to work out: OUT_QUAD at 0.5 is 1 - 0.5 * 0.5 =
    // 0.75, OUT_SINE at 1/3 is the sine of 30 degrees, and OUT_BOUNCE at 1 / 2.75 is where its
    // first arc touches 1.
    const Sample samples[] = {
        {Ease::LINEAR, 0.3f, 0.3f},
        {Ease::OUT_QUAD, 0.5f, 0.75f},
        {Ease::IN_QUAD, 0.5f, 0.25f},
        {Ease::IN_OUT_QUAD, 0.25f, 0.125f},
        {Ease::IN_OUT_QUAD, 0.75f, 0.875f},
        {Ease::OUT_CUBIC, 0.5f, 0.875f},
        {Ease::OUT_CIRC, 0.5f, std::sqrt(0.75f)},
        {Ease::IN_CIRC, 0.5f, 1 - std::sqrt(0.75f)},
        {Ease::OUT_SINE, 1.0f / 3, 0.5f},
        {Ease::IN_OUT_SINE, 0.5f, 0.5f},
        {Ease::OUT_BOUNCE, 1 / 2.75f, 1.0f},
    };
    for (const auto& s : samples)
        EXPECT_NEAR(EvaluateEase(s.ease, s.t), s.expected, EPS)
            << "ease " << static_cast<int>(s.ease) << " at " << s.t;

    // Walks the enum by number, so it covers the eases from LINEAR through IN_OUT_BOUNCE; one
    // added outside that range would not be checked here. The ends must be exact because final
    // values depend on them.
    for (int e = static_cast<int>(Ease::LINEAR); e <= static_cast<int>(Ease::IN_OUT_BOUNCE); ++e) {
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(e), 0), 0.0f) << "ease " << e;
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(e), 1), 1.0f) << "ease " << e;
    }
    // The back eases leave the 0 to 1 range on purpose, so the eased result must not be clamped.
    EXPECT_GT(EvaluateEase(Ease::OUT_BACK, 0.7f), 1.0f);
    EXPECT_LT(EvaluateEase(Ease::IN_BACK, 0.2f), 0.0f);
}

// --------------------------------------------------------- values by kind

TEST_F(TweenTest, ValuesAtChosenTimesForEachKind) {
    struct Case {
        const char* name;
        // Builds the objects and the tween; answers the value to watch.
        std::function<std::function<float()>()> make;
        // Pairs of time and expected value. Times must rise within a case, because RunTo passes
        // the difference on as the step.
        std::vector<std::pair<double, float>> samples;
    };
    const std::vector<Case> cases = {
        {"local move, default ease",
         [] {
             // With no ease set the curve is OUT_QUAD: halfway in time gives 100 * 0.75 = 75. The
             // sample at 2 shows that the value holds after the end.
             auto* t = Node("a");
             LocalMoveTo(t, {100, 50, 0}, 1);
             return std::function<float()>([t] { return t->GetLocalPosition().x; });
         },
         {{0.5, 75}, {1, 100}, {2, 100}}},
        {"local move y",
         [] {
             auto* t = Node("a");
             t->SetLocalPosition({0, 10, 0});
             LocalMoveTo(t, {100, 50, 0}, 1).SetEase(Ease::LINEAR);
             return std::function<float()>([t] { return t->GetLocalPosition().y; });
         },
         {{0.25, 20}, {1, 50}}},
        {"world move under a moved parent",
         [] {
             // The target is given in world space; under a parent at 10, world 110 is local 100,
             // so the halfway value is 50.
             auto* parent = Node("p");
             parent->SetLocalPosition({10, 0, 0});
             auto* t = Node("a", parent);
             MoveTo(t, {110, 0, 0}, 1).SetEase(Ease::LINEAR);
             return std::function<float()>([t] { return t->GetLocalPosition().x; });
         },
         {{0.5, 50}, {1, 100}}},
        {"one axis leaves the other alone",
         [] {
             auto* t = Node("a");
             // The callback raises y by 1 on each update while the tween drives x. The reader
             // folds both into one number, so 2040 means x = 40 and y = 2. A tween that wrote the
             // whole position would undo the change to y.
             LocalMoveXTo(t, 40, 1).SetEase(Ease::LINEAR).OnUpdate([t] {
                 auto p = t->GetLocalPosition();
                 t->SetLocalPosition({p.x, p.y + 1, 0});
             });
             return std::function<float()>(
                 [t] { return t->GetLocalPosition().x + 1000 * t->GetLocalPosition().y; });
         },
         {{0.5, 20 + 1000}, {1, 40 + 2000}}},
        {"scale by a number",
         [] {
             // A single number applies to the three axes, which is why z is the one watched.
             auto* t = Node("a");
             ScaleTo(t, 0.7f, 0.5f).SetEase(Ease::LINEAR);
             return std::function<float()>([t] { return t->GetLocalScale().z; });
         },
         {{0.25, 0.85f}, {0.5, 0.7f}}},
        {"scale by a vector",
         [] {
             auto* t = Node("a");
             ScaleTo(t, Vector3{2, 3, 1}, 1).SetEase(Ease::LINEAR);
             return std::function<float()>([t] { return t->GetLocalScale().y; });
         },
         {{0.5, 2}, {1, 3}}},
        {"full turn beyond 360, endless",
         [] {
             // One turn takes 3 s, so 4.5 s is halfway through the second round (180) and 6.75 s
             // is a quarter into the third (90).
             auto* t = Node("a");
             RotateTo(t, {0, 0, 360}, 3, RotateMode::FAST_BEYOND_360)
                 .SetEase(Ease::LINEAR)
                 .SetLoops(-1);
             return std::function<float()>([t] { return t->GetLocalEulerAngles().z; });
         },
         {{1.5, 180}, {2.25, 270}, {4.5, 180}, {6.75, 90}}},
        {"shortest way across 0 lands on the angle asked for",
         [] {
             auto* t = Node("a");
             // From 350 to 10 the short way is +20 degrees, so the midpoint reads 360. At the end
             // the angle is the 10 that was asked for, not 370.
             t->SetLocalEulerAngles({0, 0, 350});
             RotateTo(t, {0, 0, 10}, 1, RotateMode::FAST).SetEase(Ease::LINEAR);
             return std::function<float()>([t] { return t->GetLocalEulerAngles().z; });
         },
         {{0.5, 360}, {1, 10}}},
        {"added turn",
         [] {
             auto* t = Node("a");
             // The given angle is added to the start: 90 + 360 = 450. Angles read back unwrapped.
             t->SetLocalEulerAngles({0, 0, 90});
             LocalRotateTo(t, {0, 0, 360}, 1, RotateMode::LOCAL_AXIS_ADD).SetEase(Ease::LINEAR);
             return std::function<float()>([t] { return t->GetLocalEulerAngles().z; });
         },
         {{0.5, 270}, {1, 450}}},
        {"world rotation under a turned parent",
         [] {
             auto* parent = Node("p");
             // World 120 under a parent turned by 30 is local 90, so the tween passes 45 at half
             // time.
             parent->SetLocalEulerAngles({0, 0, 30});
             auto* t = Node("a", parent);
             RotateTo(t, {0, 0, 120}, 1, RotateMode::FAST).SetEase(Ease::LINEAR);
             return std::function<float()>([t] { return t->GetLocalEulerAngles().z; });
         },
         {{0.5, 45}, {1, 90}}},
        {"image alpha fade",
         [] {
             auto* img = GameObject::Create("img", true)->AddComponent<Image>();
             FadeTo(img, 0, 0.5f).SetEase(Ease::LINEAR);
             return std::function<float()>([img] { return img->color.a; });
         },
         {{0.25, 0.5f}, {0.5, 0}}},
        {"text colour",
         [] {
             auto* text = GameObject::Create("txt", true)->AddComponent<Text>();
             ColorTo(text, Color{0, 0, 0, 0.7f}, 0.15f);
             // Packs two channels into one number: red at 0 and alpha at 0.7 give 0 + 10 * 0.7 =
             // 7.
             return std::function<float()>([text] { return text->color.r + 10 * text->color.a; });
         },
         {{0.15, 7}, {0.3, 7}}},
        {"group opacity",
         [] {
             auto* group = GameObject::Create("g", true)->AddComponent<CanvasGroup>();
             group->alpha = 0;
             FadeTo(group, 1, 0.2f).SetEase(Ease::LINEAR);
             return std::function<float()>([group] { return group->alpha; });
         },
         {{0.05, 0.25f}, {0.2, 1}}},
        {"fill amount",
         [] {
             auto* img = GameObject::Create("img", true)->AddComponent<Image>();
             img->fillAmount = 0;
             FillAmountTo(img, 1, 2).SetEase(Ease::IN_QUAD);
             return std::function<float()>([img] { return img->fillAmount; });
         },
         {{1, 0.25f}, {2, 1}}},
        {"any value through a getter and a setter",
         [] {
             // Shared by the getter, the setter and the reader, so the value outlives this lambda
             // for as long as one of them is held.
             auto value = std::make_shared<float>(10);
             Tweens::To<float>([value] { return *value; }, [value](float v) { *value = v; }, 20, 1)
                 .SetEase(Ease::OUT_CIRC);
             return std::function<float()>([value] { return *value; });
         },
         {{0.5, 10 + 10 * std::sqrt(0.75f)}, {1, 20}}},
        {"relative end",
         [] {
             auto* t = Node("a");
             t->SetLocalPosition({5, 0, 0});
             // SetRelative makes 10 an offset from the start: 5 + 10 = 15.
             LocalMoveXTo(t, 10, 1).SetRelative().SetEase(Ease::LINEAR);
             return std::function<float()>([t] { return t->GetLocalPosition().x; });
         },
         {{0.5, 10}, {1, 15}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tweens::KillAll();
        now = 0;
        // Called after the list is cleared and now is reset, so the new tween's time zero matches
        // the sample times.
        auto read = c.make();
        for (auto [time, expected] : c.samples) {
            RunTo(time);
            EXPECT_NEAR(read(), expected, EPS) << "at " << time;
        }
    }
}

TEST_F(TweenTest, EndValuesAreExactAfterManyUnevenFrames) {
    auto* t = Node("a");
    auto* img = GameObject::Create("img", true)->AddComponent<Image>();
    LocalMoveTo(t, {0.1f, 123.456f, -7.7f}, 0.7f).SetEase(Ease::OUT_ELASTIC);
    FadeTo(img, 0.3f, 0.7f).SetEase(Ease::OUT_BOUNCE);
    // The uneven steps add up to about 0.81 s, past the 0.7 s duration. Elastic and bounce curves
    // would show rounding errors at the end if the final value were computed and not set as given.
    for (int i = 0; i < 100; ++i) Tweens::Update(0.0071 + 0.001 * (i % 3));
    EXPECT_EQ(t->GetLocalPosition(), (Vector3{0.1f, 123.456f, -7.7f}));
    EXPECT_EQ(img->color.a, 0.3f);
}

TEST_F(TweenTest, PunchSwingsAroundTheStartAndEndsOnIt) {
    struct Case {
        float elasticity;
        bool goesBelowStart;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.elasticity);
        auto* t = Node("pop");
        // Starting at 2 and not 1 shows that the punch is added to the current scale; its peak can
        // be 2.1 at most.
        t->SetLocalScale({2, 2, 2});
        PunchScale(t, {0.1f, 0.1f, 0.1f}, 0.3f, 8, c.elasticity);
        float lowest = 2, highest = 2;
        int crossings = 0;
        float previous = 2;
        for (int frame = 0; frame < 18; ++frame) {
            Tweens::Update(1.0 / 60);
            float s = t->GetLocalScale().x;
            lowest = std::min(lowest, s);
            highest = std::max(highest, s);
            // The product is negative when two neighbouring frames lie on opposite sides of the
            // start scale.
            if ((previous - 2) * (s - 2) < 0) ++crossings;
            previous = s;
        }
        // The 18 frames add up to the 0.3 s duration only to within rounding, so one more step
        // makes sure that the punch has ended.
        Tweens::Update(0.1);
        EXPECT_EQ(t->GetLocalScale(), (Vector3{2, 2, 2}));
        EXPECT_GT(highest, 2.05f);
        EXPECT_LE(highest, 2.1f + EPS);
        if (c.goesBelowStart) {
            EXPECT_LT(lowest, 1.98f);
            EXPECT_GE(crossings, 3);
        } else {
            EXPECT_GE(lowest, 2 - EPS);
        }
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

// ----------------------------------------------------- start, delay, loops

TEST_F(TweenTest, StartValuesAreReadWhenTheTweenBegins) {
    auto* t = Node("a");
    int completed = 0;
    LocalMoveXTo(t, 100, 1).SetEase(Ease::LINEAR);
    // Moved after the tween was made but before its first update: it starts here.
    t->SetLocalPosition({50, 0, 0});
    RunTo(0.5);
    EXPECT_NEAR(t->GetLocalPosition().x, 75, EPS);

    auto* d = Node("delayed");
    // Restarts the test's time for the delayed tween, whose own time begins now.
    now = 0;
    LocalMoveXTo(d, 100, 1).SetEase(Ease::LINEAR).SetDelay(0.5f).OnComplete([&] { ++completed; });
    RunTo(0.25);
    EXPECT_EQ(d->GetLocalPosition().x, 0);
    d->SetLocalPosition({20, 0, 0});  // during the delay: the start is read after it
    RunTo(1.0);
    // The delay ends at 0.5, where the start is read as 20; at 1.0 it is halfway to 100, which is
    // 60. The end falls at 0.5 + 1 = 1.5.
    EXPECT_NEAR(d->GetLocalPosition().x, 60, EPS);
    RunTo(1.49);
    EXPECT_EQ(completed, 0);
    RunTo(1.5);
    EXPECT_EQ(d->GetLocalPosition().x, 100);
    EXPECT_EQ(completed, 1);
    RunTo(3);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, LoopKinds) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<std::pair<double, float>> samples;
        double endsAt;  // < 0: never
    };
    // Round two of a yoyo runs backwards, so 1.25 gives 10 - 2.5 = 7.5; an incremental one goes on
    // from 10, so 1.5 gives 15. A finite restart rests on its end value at 2, whereas an endless
    // one at 40 has already wrapped to the start of the next round.
    const Case cases[] = {
        {"restart twice", 2, LoopType::RESTART, {{0.5, 5}, {1.25, 2.5}, {1.75, 7.5}, {2, 10}}, 2},
        {"yoyo twice", 2, LoopType::YOYO, {{0.5, 5}, {1.25, 7.5}, {1.75, 2.5}, {2, 0}}, 2},
        {"yoyo three times", 3, LoopType::YOYO, {{1.5, 5}, {2.5, 5}, {3, 10}}, 3},
        {"incremental twice", 2, LoopType::INCREMENTAL, {{0.5, 5}, {1.5, 15}, {2, 20}}, 2},
        {"restart without end", -1, LoopType::RESTART, {{2.5, 5}, {10.25, 2.5}, {40, 0}}, -1},
        {"yoyo without end", -1, LoopType::YOYO, {{3.25, 7.5}, {10.5, 5}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An endless tween from the previous case still refers to that case's local counter, so it
        // must go before time moves again.
        Tweens::KillAll();
        now = 0;
        auto* t = Node("a");
        int completed = 0;
        TweenHandle h =
            LocalMoveXTo(t, 10, 1).SetEase(Ease::LINEAR).SetLoops(c.loops, c.type).OnComplete([&] {
                ++completed;
            });
        for (auto [time, expected] : c.samples) {
            RunTo(time);
            EXPECT_NEAR(t->GetLocalPosition().x, expected, EPS) << "at " << time;
        }
        if (c.endsAt >= 0) {
            EXPECT_EQ(completed, 1);
            EXPECT_FALSE(h.IsActive());
        } else {
            // Runs far past the samples to show that an endless tween neither completes nor drops
            // out.
            RunTo(now + 100);
            EXPECT_EQ(completed, 0);
            EXPECT_TRUE(h.IsPlaying());
        }
    }
}

TEST_F(TweenTest, CompletionCallbackCanChainTheNextTween) {
    // The hint blink: down, then up, then down again, until stopped.
    auto* t = Node("tile");
    TweenHandle current;
    int steps = 0;
    // The lambdas refer to each other and to current by reference, so these locals must outlive
    // the chain. Each callback stores the new handle in current, which therefore names the tween
    // now running.
    std::function<void()> twinkle = [&] {
        current = ScaleTo(t, 0.7f, 0.5f).OnComplete([&] {
            ++steps;
            current = ScaleTo(t, 1, 0.5f).OnComplete([&] {
                ++steps;
                twinkle();
            });
        });
    };
    twinkle();
    // Each step of 0.5 finishes one tween, and its callback creates the next: down, up, down, up
    // makes 4 steps, with a fresh tween left waiting.
    for (int i = 0; i < 4; ++i) Tweens::Update(0.5);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    Tweens::Update(0.25);
    current.Kill();
    // Killing without completion leaves the scale wherever it was, here partway down, so it is put
    // back by hand.
    t->SetLocalScale(Vector3::One());
    for (int i = 0; i < 4; ++i) Tweens::Update(0.5);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(t->GetLocalScale(), Vector3::One());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// --------------------------------------------------------------- sequences

TEST_F(TweenTest, SequenceAppendJoinInsertTiming) {
    auto* a = Node("a");
    auto* b = Node("b");
    auto* c = Node("c");
    // Join starts together with the item appended before it, and Insert uses an absolute time. The
    // result: a and b move from 0 to 1, c from 0.5 to 1, and the scale rises from 1 to 2 and falls
    // from 2 to 3.
    Sequence s = Tweens::NewSequence();
    s.Append(LocalMoveXTo(a, 10, 1).SetEase(Ease::LINEAR))
        .Join(LocalMoveXTo(b, 20, 1).SetEase(Ease::LINEAR))
        .Append(ScaleTo(a, 2, 1).SetEase(Ease::LINEAR))
        .Append(ScaleTo(a, 1, 1).SetEase(Ease::LINEAR))  // starts from 2, read when reached
        .Insert(0.5f, LocalMoveXTo(c, 10, 0.5f).SetEase(Ease::LINEAR));
    EXPECT_FLOAT_EQ(s.Duration(), 3);
    struct Sample {
        double time;
        float ax, bx, cx, scale;
    };
    // At 0.75 c is halfway through its half second (5). At 2.5 the scale is halfway back from 2 to
    // 1.
    const Sample samples[] = {
        {0.5, 5, 10, 0, 1},      {0.75, 7.5f, 15, 5, 1},  {1.0, 10, 20, 10, 1},
        {1.5, 10, 20, 10, 1.5f}, {2.5, 10, 20, 10, 1.5f}, {3.0, 10, 20, 10, 1},
    };
    for (const auto& x : samples) {
        RunTo(x.time);
        SCOPED_TRACE(x.time);
        EXPECT_NEAR(a->GetLocalPosition().x, x.ax, EPS);
        EXPECT_NEAR(b->GetLocalPosition().x, x.bx, EPS);
        EXPECT_NEAR(c->GetLocalPosition().x, x.cx, EPS);
        EXPECT_NEAR(a->GetLocalScale().x, x.scale, EPS);
    }
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceCallbacksRunAtTheirTimesInOrder) {
    auto* t = Node("a");
    std::vector<std::string> events;
    auto mark = [&](std::string what) {
        // now is held by reference and read when the event fires; the name is copied, because the
        // parameter is gone by then.
        return [&events, &now = now, what] { events.push_back(what + "@" + std::to_string(now)); };
    };
    Sequence s = Tweens::NewSequence();
    s.AppendInterval(0.5f)
        .AppendCallback(mark("A"))
        .Append(LocalMoveXTo(t, 10, 0.5f).OnComplete(mark("move")))
        .InsertCallback(0.25f, mark("B"))
        .AppendCallback(mark("C"))
        .OnComplete(mark("done"));
    // Steps of 0.125 are exact in binary, so the sums hit 0.25, 0.5 and 1.0 precisely and the
    // recorded strings can be compared as text.
    for (double time = 0.125; time <= 1.5; time += 0.125) RunTo(time);
    const std::vector<std::string> expected = {"B@0.250000", "A@0.500000", "move@1.000000",
                                               "C@1.000000", "done@1.000000"};
    EXPECT_EQ(events, expected);

    // One long step passes everything in the same order.
    events.clear();
    now = 0;
    Sequence quick = Tweens::NewSequence();
    quick.AppendCallback(mark("1")).AppendInterval(1).AppendCallback(mark("2")).OnComplete(
        mark("3"));
    // One update covers the whole sequence, so the three events carry the same time and only their
    // order tells them apart.
    RunTo(10);
    EXPECT_EQ(events, (std::vector<std::string>{"1@10.000000", "2@10.000000", "3@10.000000"}));
}

TEST_F(TweenTest, SequenceLoops) {
    struct Case {
        LoopType type;
        std::vector<std::pair<double, float>> samples;
    };
    // The sequence lasts 2 s per round. At 2.5 a restart is back at 5, so the first move starts
    // from its original 0 again and not from the 20 just reached. The yoyo at 2.5 is at position
    // 1.5 running backwards, which gives 15.
    const Case cases[] = {
        {LoopType::RESTART, {{1.5, 15}, {2.5, 5}, {3.5, 15}, {4, 20}}},
        {LoopType::YOYO, {{1.5, 15}, {2.5, 15}, {3.5, 5}, {4, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Tweens::KillAll();
        now = 0;
        auto* t = Node("a");
        int callbacks = 0;
        Sequence s = Tweens::NewSequence();
        s.Append(LocalMoveXTo(t, 10, 1).SetEase(Ease::LINEAR))
            .Append(LocalMoveXTo(t, 20, 1).SetEase(Ease::LINEAR))
            .InsertCallback(0.5f, [&] { ++callbacks; })
            .SetLoops(2, c.type);
        for (auto [time, expected] : c.samples) {
            RunTo(time);
            EXPECT_NEAR(t->GetLocalPosition().x, expected, EPS) << "at " << time;
        }
        // The callback fires on each forward pass: twice with RESTART, but once with YOYO, whose
        // second round runs backwards.
        EXPECT_EQ(callbacks, c.type == LoopType::RESTART ? 2 : 1);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST_F(TweenTest, NestedSequencePlaysInsideItsParent) {
    auto* t = Node("a");
    std::vector<double> innerDone;
    Sequence inner = Tweens::NewSequence();
    inner.Append(LocalMoveXTo(t, 10, 1).SetEase(Ease::LINEAR))
        .SetLoops(2, LoopType::YOYO)
        .OnComplete([&] { innerDone.push_back(now); });
    Sequence outer = Tweens::NewSequence();
    outer.AppendInterval(0.5f).Append(inner).Append(LocalMoveXTo(t, 30, 1).SetEase(Ease::LINEAR));
    // 0.5 of interval, two inner rounds of 1 s, then 1 s of the last move. The inner sequence thus
    // spans 0.5 to 2.5 and ends back at 0, from where the last move starts.
    EXPECT_FLOAT_EQ(outer.Duration(), 3.5f);
    const std::pair<double, float> samples[] = {{0.25, 0}, {1, 5},  {1.75, 7.5f},
                                                {2.5, 0},  {3, 15}, {3.5, 30}};
    for (auto [time, expected] : samples) {
        RunTo(time);
        EXPECT_NEAR(t->GetLocalPosition().x, expected, EPS) << "at " << time;
    }
    EXPECT_EQ(innerDone, (std::vector<double>{2.5}));
    EXPECT_FALSE(inner.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceTakesNoItemsOnceBegunOrTweensTwice) {
    LogCapture log;
    auto* t = Node("a");
    TweenHandle move = LocalMoveXTo(t, 10, 1);
    Sequence first = Tweens::NewSequence();
    first.Append(move);
    Sequence second = Tweens::NewSequence();
    second.Append(move);
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "already in a sequence"));
    EXPECT_FLOAT_EQ(second.Duration(), 0);

    // The first update begins the sequence, and from then on it refuses further items.
    Tweens::Update(0.1);
    first.Append(ScaleTo(t, 2, 1));
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "only before it begins"));
    // Still only the move's 1 s. Of the two tweens counted next, one is this sequence and the
    // other the refused scale; the empty second sequence does not count.
    EXPECT_FLOAT_EQ(first.Duration(), 1);
    // The refused tween plays on its own; the nested one only through its sequence.
    EXPECT_EQ(Tweens::ActiveCount(), 2);
}

// -------------------------------------------------------------------- kill

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
    struct Case {
        bool complete;
        bool byTarget;
        float value;
        int callbacks;
    };
    const Case cases[] = {
        {false, false, 50, 0},
        {true, false, 100, 1},
        {false, true, 50, 0},
        {true, true, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.complete) + " by target " + std::to_string(c.byTarget));
        Tweens::KillAll();
        auto* t = Node("a");
        auto* other = Node("b");
        int callbacks = 0;
        TweenHandle h =
            LocalMoveXTo(t, 100, 1).SetEase(Ease::LINEAR).OnComplete([&] { ++callbacks; });
        ScaleTo(t, 3, 1).SetEase(Ease::LINEAR);
        LocalMoveXTo(other, 100, 1);
        Tweens::Update(0.5);
        if (c.byTarget)
            EXPECT_EQ(Tweens::Kill(t, c.complete), 2);
        else
            h.Kill(c.complete);
        // Extra time after the kill shows which tweens really stopped: a killed one keeps its
        // value while the others move on.
        Tweens::Update(0.25);
        EXPECT_FALSE(h.IsActive());
        EXPECT_EQ(t->GetLocalPosition().x, c.value);
        EXPECT_EQ(callbacks, c.callbacks);
        // The scale goes from 1 to 3. Killed by target at 0.5 it stays at 2, or jumps to 3 when
        // completed; a kill through the handle leaves it running, and 0.75 s gives 2.5.
        EXPECT_EQ(t->GetLocalScale().x, c.byTarget ? (c.complete ? 3 : 2) : 2.5f);
        EXPECT_EQ(Tweens::ActiveCount(), c.byTarget ? 1 : 2);
        EXPECT_EQ(Tweens::IsTweening(t), !c.byTarget);
        EXPECT_TRUE(Tweens::IsTweening(other));
    }
}

TEST_F(TweenTest, CompletingJumpsToTheEndBeforeTheFirstUpdateAndRunsSequenceCallbacks) {
    auto* t = Node("a");
    auto* group = GameObject::Create("g", true)->AddComponent<CanvasGroup>();
    std::vector<std::string> events;
    Sequence s = Tweens::NewSequence();
    s.Append(LocalMoveXTo(t, 10, 1))
        .AppendCallback([&] { events.push_back("mid"); })
        .Append(FadeTo(group, 0, 1))
        .OnComplete([&] { events.push_back("done"); });
    ScaleTo(t, 4, 1).SetLoops(-1, LoopType::YOYO);
    // No update has run yet, so completing has to read the start values, apply the ends and run
    // the callbacks on the way, in order.
    s.Complete();
    EXPECT_EQ(t->GetLocalPosition().x, 10);
    EXPECT_EQ(group->alpha, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"mid", "done"}));
    // An endless tween completes its current round.
    Tweens::Update(1.5);
    // At 1.5 the yoyo is in its second round, which runs from 4 back to 1, so completing that
    // round ends on 1.
    Tweens::KillAll(true);
    EXPECT_EQ(t->GetLocalScale().x, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillFromInsideCallbacks) {
    auto* t = Node("a");
    int completed = 0;
    TweenHandle h;
    h = LocalMoveXTo(t, 10, 1).SetEase(Ease::LINEAR).OnComplete([&] { ++completed; });
    // At 0.5 the value is 5, so the tween kills itself from its own update callback; it must still
    // jump to 10 and report completion just once.
    h.OnUpdate([&] {
        if (t->GetLocalPosition().x > 4) h.Kill(true);
    });
    Sequence s = Tweens::NewSequence();
    int after = 0;
    // Both callbacks sit at time 0 and fall due in the same update, so the kill in the first has
    // to stop the second.
    s.AppendCallback([&] { s.Kill(); }).AppendCallback([&] { ++after; });
    Tweens::Update(0.5);
    EXPECT_EQ(t->GetLocalPosition().x, 10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// ---------------------------------------------------------- target lifetime

TEST_F(TweenTest, DestroyedTargetEndsItsTweensSilently) {
    auto* doomed = GameObject::Create("doomed", true);
    auto* img = doomed->AddComponent<Image>();
    auto* keep = Node("keep");
    int callbacks = 0;
    TweenHandle alone = ScaleTo(doomed->GetTransform(), 2, 1).OnComplete([&] { ++callbacks; });
    FadeTo(img, 0, 1).OnComplete([&] { ++callbacks; });
    Sequence s = Tweens::NewSequence();
    TweenHandle nested = FadeTo(img, 0.5f, 1).OnComplete([&] { ++callbacks; });
    // The sequence mixes a doomed target with a surviving one. Losing one item must not end the
    // whole sequence.
    s.Append(nested).Join(LocalMoveXTo(keep, 10, 1).SetEase(Ease::LINEAR)).OnComplete([&] {
        callbacks += 100;
    });
    Loop::Step(3);
    Destroy(doomed);
    Loop::Step(1);  // destruction happens at the end of this frame
    Tweens::Update(0.5);
    EXPECT_FALSE(alone.IsActive());
    EXPECT_FALSE(nested.IsActive());
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    Tweens::Update(1);
    EXPECT_EQ(keep->GetLocalPosition().x, 10);
    // The sequence's completion adds 100 and each doomed tween would add 1, so exactly 100 proves
    // that the latter ended without calling back.
    EXPECT_EQ(callbacks, 100);

    // Objects destroyed all at once, before any update.
    auto* t = Node("t");
    LocalMoveTo(t, {1, 1, 1}, 1);
    TweenHandle late = ScaleTo(t, 2, 1);
    // Destroys the targets with no update in between, so the handle has to notice by itself that
    // its tween has ended. Kill(true) afterwards must not apply an end value to the destroyed
    // object.
    World::Reset();
    EXPECT_FALSE(late.IsActive());
    Tweens::Update(0.5);
    late.Kill(true);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// ----------------------------------------------------------------- handles

TEST_F(TweenTest, HandlesTellWhetherTheTweenPlays) {
    TweenHandle empty;
    // A handle with no tween accepts the calls and stays chainable, doing nothing.
    empty.SetEase(Ease::LINEAR).SetLoops(3).OnComplete([] {});
    empty.Kill(true);
    empty.Pause();
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_FALSE(empty.IsActive());

    auto* t = Node("a");
    TweenHandle h = LocalMoveXTo(t, 10, 1).SetEase(Ease::LINEAR).SetDelay(0.5f);
    EXPECT_TRUE(h.IsPlaying());  // waiting to begin counts as playing
    Tweens::Update(0.25);
    EXPECT_TRUE(h.IsPlaying());
    // 0.25 + 0.75 is 1 s, less the 0.5 delay: the move is halfway at 5. The 5 s spent paused do
    // not count, so another 0.5 finishes it.
    Tweens::Update(0.75);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_TRUE(h.IsActive());
    Tweens::Update(5);
    EXPECT_NEAR(t->GetLocalPosition().x, 5, EPS);
    h.Play();
    Tweens::Update(0.5);
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_EQ(t->GetLocalPosition().x, 10);

    // A tween in a sequence plays as long as its sequence does.
    TweenHandle inner = LocalMoveXTo(t, 0, 1);
    Sequence s = Tweens::NewSequence();
    s.AppendInterval(1).Append(inner);
    // The sequence is still in its interval, so inner has not begun but already counts as playing.
    // As it never gets its turn before the kill, x stays at 10.
    Tweens::Update(0.5);
    EXPECT_TRUE(inner.IsPlaying());
    s.Kill();
    EXPECT_FALSE(inner.IsPlaying());
    Tweens::Update(0.5);
    EXPECT_FALSE(inner.IsActive());
    EXPECT_EQ(t->GetLocalPosition().x, 10);
}

TEST_F(TweenTest, InstalledOnceInTheLoop) {
    Tweens::Install();
    Tweens::Install();
    auto* t = Node("a");
    LocalMoveXTo(t, 60, 1).SetEase(Ease::LINEAR);
    // Half a second of frames gives half of 60. Had the second Install added another update per
    // frame, the tween would have covered the full distance by now.
    Loop::Step(30);
    EXPECT_NEAR(t->GetLocalPosition().x, 30, 0.01f);
    Loop::Step(40);
    EXPECT_EQ(t->GetLocalPosition().x, 60);
}

}  // namespace
