/*
 * Pins down when the engine notifies components and when handles to destroyed objects go empty.
 * Each case in the parameter table builds objects and steps the loop, while Recorder components
 * append to one global list that is then compared with the expected sequence. The handle tests
 * keep Ref objects across a frame to show that destruction is queued first and carried out at the
 * end of the step. Raw pointers therefore stay usable only until the Loop::Step that follows
 * Destroy.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/GameObject.h"

using namespace engine;

namespace {

// Shared by every Recorder in the program and not reset by the fixture, so a test that compares it
// must clear it first.
std::vector<std::string> g_calls;

// Records every notification as "<object>.<event>".
class Recorder : public Component {
    PL_COMPONENT(Recorder)
  public:
    std::function<void(Recorder*)> onAwake;

  protected:
    void Awake() override {
        Note("Awake");
        if (onAwake) onAwake(this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

  private:
    // The object's name is read at call time, which lets one list tell several objects apart, as
    // in "p.Awake" and "c.Awake".
    void Note(const char* what) { g_calls.push_back(GetName() + "." + what); }
};

using Calls = std::vector<std::string>;

struct LifecycleCase {
    const char* name;
    // Kept as a function because the table is built at registration, before a fixture exists; the
    // objects must be created inside the running test.
    std::function<void()> run;
    Calls expected;
    // GoogleTest finds this by argument-dependent lookup and prints the case name in failures
    // instead of the raw bytes of the struct.
    friend void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }
};

class LifecycleTest : public EngineTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleTest, NotificationsComeInOrder) {
    g_calls.clear();
    GetParam().run();
    // Comparing whole vectors makes a missing, extra or swapped notification fail alike.
    EXPECT_EQ(g_calls, GetParam().expected);
}

// The active flag is set before the component is added. With false, Awake is held back until
// activation; adding the component first would let Awake run at once on the still active object.
GameObject* MakeWith(const std::string& name, bool active = true) {
    auto* go = GameObject::Create(name);
    go->SetActive(active);
    go->AddComponent<Recorder>();
    return go;
}

// The lambda at the end turns each case name into the test's suffix, so names must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleTest,
    ::testing::Values(LifecycleCase{"active_object",
                                    [] {
                                        MakeWith("a");
                                        // Start comes once, ahead of the first Update; the second
                                        // step adds just another Update.
                                        Loop::Step(2);
                                    },
                                    {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}},
                      LifecycleCase{"created_inactive_gets_nothing_until_activated",
                                    [] {
                                        auto* go = MakeWith("a", false);
                                        Loop::Step(1);
                                        // The marker proves that the step before it recorded
                                        // nothing: a notification sent too early would land in
                                        // front of "--".
                                        g_calls.push_back("--");
                                        go->SetActive(true);
                                        Loop::Step(1);
                                    },
                                    {"--", "a.Awake", "a.OnEnable", "a.Start", "a.Update"}},
                      LifecycleCase{"deactivate_and_reactivate",
                                    [] {
                                        auto* go = MakeWith("a");
                                        Loop::Step(1);
                                        go->SetActive(false);
                                        Loop::Step(1);
                                        // Reactivation repeats OnEnable but neither Awake nor
                                        // Start, since both already ran in the first step.
                                        go->SetActive(true);
                                        Loop::Step(1);
                                    },
                                    {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.OnDisable",
                                     "a.OnEnable", "a.Update"}},
                      LifecycleCase{"reparent_under_inactive_parent",
                                    [] {
                                        auto* parent = GameObject::Create("p");
                                        parent->SetActive(false);
                                        auto* child = MakeWith("c");
                                        // Moving under an inactive parent disables the child
                                        // although its own flag is untouched. No step has run yet,
                                        // so Start is still owed and arrives only after the parent
                                        // is activated.
                                        child->GetTransform()->SetParent(parent->GetTransform());
                                        Loop::Step(1);
                                        parent->SetActive(true);
                                        Loop::Step(1);
                                    },
                                    {"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable",
                                     "c.Start", "c.Update"}},
                      LifecycleCase{"destroyed_during_a_frame_stays_until_its_end",
                                    [] {
                                        auto* go = MakeWith("a");
                                        Loop::Step(1);
                                        Destroy(go);
                                        g_calls.push_back(go->name + " still here");
                                        // The first step still updates the object and then tears
                                        // it down, OnDisable before OnDestroy. The second shows
                                        // that nothing follows.
                                        Loop::Step(2);
                                    },
                                    {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a still here",
                                     "a.Update", "a.OnDisable", "a.OnDestroy"}},
                      LifecycleCase{"never_activated_object_is_destroyed_silently",
                                    [] {
                                        auto* go = MakeWith("a", false);
                                        // An object that never received Awake gets no OnDisable or
                                        // OnDestroy either, hence the empty expected list.
                                        Destroy(go);
                                        Loop::Step(1);
                                    },
                                    {}},
                      LifecycleCase{"parent_destroyed_takes_children",
                                    [] {
                                        auto* parent = MakeWith("p");
                                        auto* child = MakeWith("c");
                                        child->GetTransform()->SetParent(parent->GetTransform());
                                        // Only the parent is passed to Destroy. Both objects still
                                        // get Start and Update in that frame, then both are
                                        // disabled before either gets OnDestroy, parent first in
                                        // each round.
                                        Destroy(parent);
                                        Loop::Step(1);
                                    },
                                    {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "p.Start",
                                     "c.Start", "p.Update", "c.Update", "p.OnDisable",
                                     "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}},
                      LifecycleCase{"disabled_component_gets_no_update_and_no_start",
                                    [] {
                                        auto* go = MakeWith("a");
                                        // Disabling the component alone gives OnDisable and
                                        // postpones Start, just as deactivating its object would;
                                        // the step in between records nothing.
                                        go->GetComponent<Recorder>()->SetEnabled(false);
                                        Loop::Step(1);
                                        go->GetComponent<Recorder>()->SetEnabled(true);
                                        Loop::Step(1);
                                    },
                                    {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable",
                                     "a.Start", "a.Update"}},
                      LifecycleCase{"build_scope_wakes_parents_first_after_the_tree_is_complete",
                                    [] {
                                        {
                                            // While the scope is open, Awake and OnEnable are held
                                            // back, so "built" comes first. Closing it wakes the
                                            // parent before the child, and without a step no Start
                                            // follows.
                                            World::BuildScope scope;
                                            auto* p = MakeWith("p");
                                            auto* c = MakeWith("c");
                                            c->GetTransform()->SetParent(p->GetTransform());
                                            g_calls.push_back("built");
                                        }
                                    },
                                    {"built", "p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}}),
    [](const ::testing::TestParamInfo<LifecycleCase>& info) { return info.param.name; });

class HandleTest : public EngineTest {};

// Destroys another object from inside its own OnDestroy, which queues new work while the engine is
// already destroying.
struct Chain : Component {
    PL_COMPONENT(Chain)
  public:
    Ref<GameObject> next;

  protected:
    void OnDestroy() override { Destroy(next.Get()); }
};

TEST_F(HandleTest, ReadsEmptyAfterEndOfFrameDestruction) {
    auto* go = GameObject::Create("a");
    auto* rec = go->AddComponent<Recorder>();
    Ref<GameObject> goRef(go);
    Ref<Recorder> recRef(rec);
    Destroy(go);
    // Destroy only queues the object, so both handles still read as set until the step completes.
    EXPECT_TRUE(goRef);
    EXPECT_TRUE(recRef);
    Loop::Step(1);
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(recRef);
    // Get turns a handle to a dead object into null, whereas the raw pointer go must not be used
    // from here on.
    EXPECT_EQ(goRef.Get(), nullptr);
}

TEST_F(HandleTest, DestroyedComponentLeavesItsObject) {
    auto* go = GameObject::Create("a");
    auto* rec = go->AddComponent<Recorder>();
    Ref<Recorder> recRef(rec);
    Destroy(rec);
    // Not found any more, but usable until the end of the frame.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(recRef);
    Loop::Step(1);
    EXPECT_FALSE(recRef);
    // Destroying a component leaves its owner alive after the same step that emptied recRef.
    EXPECT_TRUE(Ref<GameObject>(go));
}

TEST_F(HandleTest, DestroyInsideOnDestroyIsHandledTheSameFrame) {
    g_calls.clear();
    auto* a = MakeWith("a");
    auto* b = MakeWith("b");
    Ref<GameObject> bRef(b);
    // Only a is destroyed directly; b goes through the Chain. A single step must finish both, so
    // work queued during destruction cannot wait for the next frame.
    a->AddComponent<Chain>()->next = bRef;
    Destroy(a);
    Loop::Step(1);
    EXPECT_FALSE(bRef);
}

TEST_F(HandleTest, InstantiateCopiesTreeAndComponents) {
    auto* root = GameObject::Create("root");
    root->tag = "T";
    auto* child = GameObject::Create("child");
    child->GetTransform()->SetParent(root->GetTransform());
    // Set after parenting, so the offset is relative to root and can be compared directly with the
    // copied child's.
    child->GetTransform()->SetLocalPosition({1, 2, 3});
    child->AddComponent<Recorder>();
    GameObject* copy = Instantiate(root);
    ASSERT_NE(copy, root);
    EXPECT_EQ(copy->tag, "T");
    Transform* c = copy->GetTransform()->Find("child");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetLocalPosition(), Vector3(1, 2, 3));
    EXPECT_NE(c->GetGameObject()->GetComponent<Recorder>(), nullptr);
    // The copy needs a Recorder of its own; a pointer equal to the original's would mean the two
    // trees share a component.
    EXPECT_NE(c->GetGameObject()->GetComponent<Recorder>(), child->GetComponent<Recorder>());
}

}  // namespace
