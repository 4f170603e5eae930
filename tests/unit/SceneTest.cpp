/*
 * Loads small scenes both directly and in the background and looks at which objects are left
 * afterwards. Each scene's builder creates one object with a telling name, so a lookup by name
 * shows whose content is alive. A direct load takes effect at once outside a frame, but waits for
 * the frame's end when a component asks for it during Update.
 */
#include "EngineFixture.h"
#include "engine/GameObject.h"

using namespace engine;

namespace {

// Asks for the change from inside a frame; its own object belongs to the scene that is replaced,
// so it goes too.
struct Loader : Component {
    PL_COMPONENT(Loader)
  protected:
    void Update() override { World::LoadScene("Two"); }
};

class SceneTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::RegisterScene("One", [] { GameObject::Create("fromOne"); });
        World::RegisterScene("Two", [] { GameObject::Create("fromTwo"); });
    }
    static bool Exists(const std::string& name) {
        bool found = false;
        World::ForEachObject(true, [&](GameObject* go) { found = found || go->name == name; });
        return found;
    }
};

TEST_F(SceneTest, ChangeKeepsOnlyPersistentObjects) {
    World::LoadScene("One");
    EXPECT_TRUE(Exists("fromOne"));
    auto* keep = GameObject::Create("keep");
    auto* keepChild = GameObject::Create("keepChild");
    keepChild->GetTransform()->SetParent(keep->GetTransform());
    KeepAcrossScenes(keepChild);  // marks the root
    // The Ref can be asked after the change whether its object still exists; a raw pointer could
    // not.
    Ref<GameObject> ordinary(GameObject::Create("ordinary"));

    World::LoadScene("Two");
    EXPECT_FALSE(ordinary);
    EXPECT_FALSE(Exists("fromOne"));
    EXPECT_TRUE(Exists("fromTwo"));
    EXPECT_TRUE(Exists("keep"));
    EXPECT_TRUE(Exists("keepChild"));
    EXPECT_EQ(World::ActiveScene()->name, "Two");
}

TEST_F(SceneTest, LoadInsideAFrameHappensAtItsEnd) {
    World::LoadScene("One");
    GameObject::Create("loader")->AddComponent<Loader>();
    Loop::Step(1);
    EXPECT_TRUE(Exists("fromTwo"));
    EXPECT_FALSE(Exists("loader"));
}

TEST_F(SceneTest, BackgroundLoadWaitsForActivation) {
    World::LoadScene("One");
    auto op = World::LoadSceneAsync("Two");
    op->allowSceneActivation = false;
    // Starting below zero lets a first progress of 0 pass the not-decreasing check.
    float last = -1;
    for (int i = 0; i < 10; ++i) {
        Loop::Step(1);
        EXPECT_GE(op->progress, last);
        last = op->progress;
    }
    // Progress stops at 0.9 while activation is withheld, however many frames pass; the last tenth
    // comes with the switch.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_TRUE(Exists("fromOne"));
    op->allowSceneActivation = true;
    Loop::Step(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_TRUE(Exists("fromTwo"));
    EXPECT_FALSE(Exists("fromOne"));
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndIgnored) {
    World::LoadScene("One");
    World::LoadScene("Nope");
    EXPECT_EQ(World::ActiveScene()->name, "One");
}

}  // namespace
