// The frame steps call only the components whose kind overrides Start, Update
// or LateUpdate, in tree order, and choose them as each step begins.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/Image.h"

using namespace engine;

namespace {

// Records which component callbacks the engine's loop makes, and in what order, by having small
// test components append to one shared list that the tests compare with an expected sequence. A
// first group asks detached components which steps they need, a second counts the listed ones, and
// a third runs whole frames while an action changes the tree halfway through. The last test
// replaces fixed expectations with a walk of a randomly changed tree. The list outlives each test,
// so it has to be emptied before the frames being judged.
std::vector<std::string> g_calls;

// Notes "<object>.<step>" for Start, Update and LateUpdate; a step may also
// run an action once.
class Stepper : public Component {
    PL_COMPONENT(Stepper)
  public:
    std::function<void()> onUpdate;

  protected:
    void Start() override { Note("Start"); }
    // The note comes before the action, so a's own Update is in the list ahead of anything the
    // action causes.
    void Update() override {
        Note("Update");
        // Moving the action into a local takes it out of the member, which keeps it to one run,
        // and the callable stays alive on the stack whatever it does to this component or its
        // object.
        if (auto action = std::move(onUpdate)) action();
    }
    void LateUpdate() override { Note("LateUpdate"); }

  private:
    // The step follows the last dot, which is where the random test splits the entry again.
    void Note(const char* step) { g_calls.push_back(GetName() + "." + step); }
};

class Plain : public Component {
    PL_COMPONENT(Plain)
};

class StartOnly : public Component {
    PL_COMPONENT(StartOnly)
  protected:
    void Start() override { g_calls.push_back(GetName() + ".Start"); }
};

class LateOnly : public Component {
    PL_COMPONENT(LateOnly)
  protected:
    void LateUpdate() override { g_calls.push_back(GetName() + ".LateUpdate"); }
};

class UpdateOnly : public Component {
    PL_COMPONENT(UpdateOnly)
  protected:
    void Update() override { g_calls.push_back(GetName() + ".Update"); }
};

// Keeps the Update of its base.
class InheritsUpdate : public UpdateOnly {
    // The kind is declared but overrides nothing itself, so the expected FRAME_UPDATE shows that
    // an override inherited from a base counts as well.
    PL_COMPONENT(InheritsUpdate)
};

// Derived without a declaration of its own: it is called for everything.
class Undeclared : public Plain {
  protected:
    // Only Update is overridden, yet the kind is expected to answer FRAME_ALL: without its own
    // declaration it must not pass for Plain, whose answer is 0, or this Update would never be
    // called.
    void Update() override { g_calls.push_back(GetName() + ".Update"); }
};

struct WorkCase {
    const char* name;
    // A factory rather than a component, because the parameter values are built when the tests are
    // registered, before any fixture has run SetUp.
    std::function<std::shared_ptr<Component>()> make;
    unsigned expected;
    // GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
    // raw bytes of the struct.
    friend void PrintTo(const WorkCase& c, std::ostream* os) { *os << c.name; }
};

class PerFrameWorkTest : public EngineTest, public ::testing::WithParamInterface<WorkCase> {};

TEST_P(PerFrameWorkTest, KindsAnswerWhatTheyOverride) {
    // The component is asked without ever being added to an object, so the answer has to come from
    // its kind alone and not from an owner or its flags.
    EXPECT_EQ(GetParam().make()->PerFrameWork(), GetParam().expected);
}

template <class T>
std::function<std::shared_ptr<Component>()> Factory() {
    return [] { return std::make_shared<T>(); };
}

GameObject* Make(const std::string& name, Transform* parent = nullptr) {
    auto* go = GameObject::Create(name);
    // Without a parent the object stays where Create put it.
    if (parent) go->GetTransform()->SetParent(parent);
    return go;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PerFrameWorkTest,
    ::testing::Values(
        WorkCase{"nothing", Factory<Plain>(), 0},
        WorkCase{"start", Factory<StartOnly>(), Component::FRAME_START},
        WorkCase{"update", Factory<UpdateOnly>(), Component::FRAME_UPDATE},
        WorkCase{"late_update", Factory<LateOnly>(), Component::FRAME_LATE_UPDATE},
        WorkCase{"all_three", Factory<Stepper>(), Component::FRAME_ALL},
        WorkCase{"inherited_update", Factory<InheritsUpdate>(), Component::FRAME_UPDATE},
        WorkCase{"undeclared_derived_kind", Factory<Undeclared>(), Component::FRAME_ALL},
        WorkCase{"transform", Factory<Transform>(), 0},
        WorkCase{"rect_transform", Factory<AnchoredRect>(), 0},
        WorkCase{"image", Factory<Image>(), 0},
        WorkCase{"canvas_scaler", Factory<CanvasScaler>(), Component::FRAME_UPDATE},
        WorkCase{"audio_source", Factory<AudioSource>(), Component::FRAME_LATE_UPDATE}),
    [](const ::testing::TestParamInfo<WorkCase>& info) { return info.param.name; });

class FrameListsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Entries left by an earlier test in the same process would otherwise stand at the front
        // of this test's list.
        g_calls.clear();
    }
};

TEST_F(FrameListsTest, OnlyComponentsWithUpdateOrLateUpdateAreListed) {
    auto* root = Make("root");
    for (int i = 0; i < 20; ++i) Make("leaf", root->GetTransform())->AddComponent<Plain>();
    // Twenty components that override nothing add nothing to the count.
    EXPECT_EQ(World::PerFrameCount(), 0);

    auto* updater = Make("u", root->GetTransform())->AddComponent<UpdateOnly>();
    Make("l", root->GetTransform())->AddComponent<LateOnly>();
    Make("s")->AddComponent<StartOnly>();
    // Listed whatever its flags.
    auto* off = Make("off", root->GetTransform());
    // Counted although both its own flag and its object are off: u, l and off make 3, while s has
    // only a Start and is left out.
    off->AddComponent<Stepper>()->SetEnabled(false);
    off->SetActive(false);
    EXPECT_EQ(World::PerFrameCount(), 3);

    Destroy(updater);
    // The count is read after a frame because Destroy only asks for removal; the frame carries it
    // out. Here just the component goes, so 3 becomes 2.
    Loop::Step(1);
    EXPECT_EQ(World::PerFrameCount(), 2);
    // Takes l and off along as children, which brings 2 down to 0; s is outside this tree but was
    // never counted.
    Destroy(root);
    Loop::Step(1);
    EXPECT_EQ(World::PerFrameCount(), 0);
}

TEST_F(FrameListsTest, AStartOnlyOrLateOnlyKindIsStartedOnceAndAnUndeclaredOneIsUpdated) {
    Make("s")->AddComponent<StartOnly>();
    Make("l")->AddComponent<LateOnly>();
    Make("x")->AddComponent<Undeclared>();
    Loop::Step(2);
    // Frame one gives s.Start, x.Update and l.LateUpdate, frame two only x.Update and
    // l.LateUpdate. The order follows the steps, not the creation order, in which l came before x.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"s.Start", "x.Update", "l.LateUpdate", "x.Update",
                                                 "l.LateUpdate"}));
}

// What one step does to the frame that follows it.
struct StepCase {
    const char* name;
    // Builds a, b (each with a Stepper, in that tree order) and more; returns
    // the action a's first Update runs.
    std::function<std::function<void()>(GameObject* a, GameObject* b)> arrange;
    std::vector<std::string> expected;  // the calls of two frames
    friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class FrameStepTest : public FrameListsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FrameStepTest, ComponentsAreChosenAsEachStepBegins) {
    auto* a = Make("a");
    auto* b = Make("b");
    auto* aStep = a->AddComponent<Stepper>();
    b->AddComponent<Stepper>();
    // The arrangement runs here, before the first frame, so what it does directly already affects
    // Start; only the function it returns waits for a's first Update.
    aStep->onUpdate = GetParam().arrange(a, b);
    Loop::Step(2);
    EXPECT_EQ(g_calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameStepTest,
    ::testing::Values(
        StepCase{"nothing_happens",
                 [](GameObject*, GameObject*) { return [] {}; },
                 {"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                  "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
        StepCase{"enabled_by_an_earlier_update_waits_for_the_next_frame",
                 [](GameObject*, GameObject* b) {
                     // Disabled before the first frame, so b misses Start. When a's Update enables
                     // it, b is not yet started, and so even the LateUpdate of that frame leaves
                     // it out; frame two begins with b.Start.
                     b->GetComponent<Stepper>()->SetEnabled(false);
                     return [b] { b->GetComponent<Stepper>()->SetEnabled(true); };
                 },
                 {"a.Start", "a.Update", "a.LateUpdate", "b.Start", "a.Update", "b.Update",
                  "a.LateUpdate", "b.LateUpdate"}},
        StepCase{"added_during_update_starts_next_frame",
                 [](GameObject*, GameObject* b) {
                     // The new object hangs under b and so comes after b in tree order. Its Start
                     // opens frame two, and a and b are not started again.
                     return [b] { Make("c", b->GetTransform())->AddComponent<Stepper>(); };
                 },
                 {"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                  "c.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate",
                  "c.LateUpdate"}},
        StepCase{"deactivated_by_an_earlier_update_is_passed_by",
                 [](GameObject*, GameObject* b) { return [b] { b->SetActive(false); }; },
                 {"a.Start", "b.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}},
        StepCase{"destroyed_by_an_earlier_update_finishes_its_frame",
                 [](GameObject*, GameObject* b) { return [b] { Destroy(b); }; },
                 {"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                  "a.Update", "a.LateUpdate"}},
        StepCase{"freed_during_the_update_step_is_not_called",
                 [](GameObject*, GameObject* b) {
                     // Unlike the case above, the object is really freed while the Update step is
                     // under way. That step had already chosen b, so it must notice that b is gone
                     // instead of calling through a dead pointer.
                     return [b] {
                         Destroy(b);
                         World::ProcessDestruction();
                     };
                 },
                 {"a.Start", "b.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}},
        StepCase{"moved_before_its_sibling_takes_its_new_place_the_same_frame",
                 [](GameObject* a, GameObject* b) {
                     // Both move under p in the order a, b, so Start and the first Update still
                     // run a first. The swap happens inside that Update step, which finishes in
                     // its old order and calls b once; LateUpdate chooses afresh and puts b first.
                     auto* parent = Make("p");
                     a->GetTransform()->SetParent(parent->GetTransform());
                     b->GetTransform()->SetParent(parent->GetTransform());
                     return [b] { b->GetTransform()->SetAsFirstSibling(); };
                 },
                 {"a.Start", "b.Start", "a.Update", "b.Update", "b.LateUpdate", "a.LateUpdate",
                  "b.Update", "a.Update", "b.LateUpdate", "a.LateUpdate"}},
        StepCase{"kept_across_scenes_runs_after_the_active_scene",
                 [](GameObject* a, GameObject*) {
                     // Done before the first frame, so even Start runs b first although a was
                     // created earlier.
                     KeepAcrossScenes(a);
                     return [] {};
                 },
                 {"b.Start", "a.Start", "b.Update", "a.Update", "b.LateUpdate", "a.LateUpdate",
                  "b.Update", "a.Update", "b.LateUpdate", "a.LateUpdate"}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// Against a walk of the whole tree: after random changes to the tree, every
// frame calls Update and LateUpdate on exactly the active, enabled steppers in
// the order of the walk.
TEST_F(FrameListsTest, AgreesWithAWalkOfTheTreeAfterRandomChanges) {
    // A fixed seed makes a failing frame repeatable with the same standard library.
    std::mt19937 random(20250101u);
    // Destroyed objects are never taken out of this list, so it holds references that can be asked
    // whether their object still exists.
    std::vector<Ref<GameObject>> objects;
    int made = 0;
    // Gives null while nothing is alive, as in the first frame, so the cases below check for it.
    // Objects already marked for destruction are skipped because they linger until the changes of
    // the frame are done.
    auto pick = [&]() -> GameObject* {
        std::vector<GameObject*> alive;
        for (auto& ref : objects)
            if (GameObject* go = ref.Get(); go && !go->IsPendingDestroy()) alive.push_back(go);
        if (alive.empty()) return nullptr;
        return alive[std::uniform_int_distribution<std::size_t>(0, alive.size() - 1)(random)];
    };
    auto walk = [] {
        std::vector<std::string> order;
        // The callback tests only the component's own flag; leaving out inactive objects is up to
        // ForEachObject.
        World::ForEachObject(false, [&](GameObject* go) {
            for (auto& c : go->Components())
                if (c->IsEnabled() && dynamic_cast<Stepper*>(c.get())) order.push_back(go->name);
        });
        return order;
    };
    auto calls = [](const char* step) {
        std::vector<std::string> names;
        for (const std::string& call : g_calls) {
            const auto dot = call.rfind('.');
            // Compares everything after the dot, not just the ending: "o12.LateUpdate" splits at 3
            // and does not match "Update", though it ends in it.
            if (call.compare(dot + 1, std::string::npos, step) == 0)
                names.push_back(call.substr(0, dot));
        }
        return names;
    };

    std::size_t largest = 0;
    for (int frame = 0; frame < 300; ++frame) {
        const int changes = std::uniform_int_distribution<int>(1, 4)(random);
        for (int k = 0; k < changes; ++k) {
            GameObject* go = pick();
            // May be the same object as the first pick, or null.
            GameObject* other = pick();
            switch (std::uniform_int_distribution<int>(0, 11)(random)) {
                // Four of the twelve values create an object, against one that destroys one, so
                // the tree tends to grow.
                case 0:
                case 10:
                case 11:
                case 1: {
                    auto* fresh =
                        Make("o" + std::to_string(made++), other ? other->GetTransform() : nullptr);
                    // About two in three objects get a Stepper, and half get a Plain that must
                    // never show up in the order.
                    if (random() % 3 != 0) fresh->AddComponent<Stepper>();
                    if (random() % 2 == 0) fresh->AddComponent<Plain>();
                    objects.emplace_back(fresh);
                    break;
                }
                case 2:
                    // A parent from go's own subtree would close a loop in the tree.
                    if (go && other && !other->GetTransform()->IsChildOf(go->GetTransform()))
                        go->GetTransform()->SetParent(other->GetTransform());
                    break;
                case 3:
                    if (go) go->GetTransform()->SetParent(nullptr);
                    break;
                case 4:
                    if (go)
                        go->GetTransform()->SetSiblingIndex(
                            std::uniform_int_distribution<int>(0, 4)(random));
                    break;
                case 5:
                    // Flips the object's own flag only, so an object under an inactive parent may
                    // be switched without becoming active.
                    if (go) go->SetActive(!go->ActiveSelf());
                    break;
                case 6:
                    if (go)
                        if (auto* s = go->GetComponent<Stepper>()) s->SetEnabled(!s->IsEnabled());
                    break;
                case 7:
                    // Leaves only, so that the tree keeps growing.
                    if (go && go->GetTransform()->ChildCount() == 0) Destroy(go);
                    break;
                case 8:
                    if (go)
                        if (auto* s = go->GetComponent<Stepper>()) Destroy(s);
                    break;
                case 9:
                    if (go) KeepAcrossScenes(go);
                    break;
            }
        }
        // Destruction asked for outside a frame happens with the next one's end.
        World::ProcessDestruction();
        // Taken after the destruction and just before the frame. The steppers here carry no
        // action, so nothing changes during the frame and one list serves both steps; a stepper
        // added a moment ago must start and appear in it at once.
        const std::vector<std::string> expected = walk();
        // Remembers the longest order seen, so that a run over nearly empty trees cannot pass.
        largest = std::max(largest, expected.size());
        g_calls.clear();
        Loop::Step(1);
        // Stops at the first frame that differs, since later ones would build on the same
        // disagreement.
        ASSERT_EQ(calls("Update"), expected) << "frame " << frame;
        ASSERT_EQ(calls("LateUpdate"), expected) << "frame " << frame;
    }
    // The tree grew big enough to mean something.
    EXPECT_GE(largest, 20u) << largest;
}

}  // namespace
