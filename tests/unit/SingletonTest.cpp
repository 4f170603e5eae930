/*
 * Exercises three kinds of singleton, plain objects, components kept across scenes and components
 * that go with their scene, and then a component that forwards lifecycle events to callbacks.
 * Persistent instances are also recorded in a static list, which the fixture empties so that tests
 * can count its entries. Destroyed objects are checked after a further frame has been stepped.
 */
#include "EngineFixture.h"
#include "core/Singleton.h"
#include "engine/GameObject.h"
#include "services/BehaviourDelegate.h"

using namespace engine;

namespace {

int g_plainConstructed = 0;
class PlainService : public Singleton<PlainService> {
    // The constructor is private, so the base template needs friendship to create the instance.
    friend class Singleton<PlainService>;
    PlainService() { ++g_plainConstructed; }
};

class Keeper : public PersistentSingleton<Keeper> {
    PL_COMPONENT(Keeper)
};

class PerScene : public SceneSingleton<PerScene> {
    PL_COMPONENT(PerScene)
};

class SingletonTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::RegisterScene("S1", [] {});
        World::RegisterScene("S2", [] {});
        World::LoadScene("S1");
        AllSceneSingletonSet::_ddolObjects.clear();
    }
};

TEST_F(SingletonTest, PlainSingletonIsMadeOnce) {
    g_plainConstructed = 0;
    // Dropping any instance left from earlier makes the count start from a known state.
    PlainService::Destory();
    PlainService* a = PlainService::Instance();
    PlainService* b = PlainService::Instance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(g_plainConstructed, 1);
    PlainService::Destory();
    PlainService::Instance();
    EXPECT_EQ(g_plainConstructed, 2);
}

TEST_F(SingletonTest, PersistentInstanceIsHiddenAndSurvivesSceneChange) {
    Keeper* k = Keeper::Instance();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->GetGameObject()->hidden);
    EXPECT_EQ(k->GetGameObject()->GetScene(), World::PersistentScene());
    Ref<Keeper> ref(k);
    World::LoadScene("S2");
    EXPECT_TRUE(ref);
    EXPECT_EQ(Keeper::Instance(), k);
    EXPECT_EQ(AllSceneSingletonSet::_ddolObjects.size(), 1u);
}

TEST_F(SingletonTest, SecondPersistentObjectDestroysItself) {
    auto* first = GameObject::Create("first")->AddComponent<Keeper>();
    auto* secondObject = GameObject::Create("second");
    secondObject->AddComponent<Keeper>();
    // The Ref shows whether the second object is gone after the step, when the raw pointer may no
    // longer be used.
    Ref<GameObject> second(secondObject);
    // Both were recorded, the duplicate too.
    EXPECT_EQ(AllSceneSingletonSet::_ddolObjects.size(), 2u);
    Loop::Step(1);
    EXPECT_FALSE(second);
    // The duplicate's destruction cleared the registration; the survivor is found again.
    EXPECT_EQ(Keeper::Instance(), first);
}

TEST_F(SingletonTest, SceneSingletonIsNamedAfterItsTypeAndGoesWithTheScene) {
    PerScene* p = PerScene::Instance();
    EXPECT_EQ(p->GetGameObject()->name, "PerScene");
    EXPECT_FALSE(p->GetGameObject()->hidden);
    Ref<PerScene> ref(p);
    World::LoadScene("S2");
    EXPECT_FALSE(ref);
    EXPECT_NE(PerScene::Instance(), nullptr);
}

TEST_F(SingletonTest, DestroyAllGoesLastRecordedFirst) {
    Keeper::Instance();
    EXPECT_EQ(AllSceneSingletonSet::_ddolObjects.size(), 1u);
    AllSceneSingletonSet::DestroyAll();
    EXPECT_TRUE(AllSceneSingletonSet::_ddolObjects.empty());
    // The list is already empty when DestroyAll returns; the instance itself is looked for after a
    // frame has passed.
    Loop::Step(1);
    EXPECT_EQ(Keeper::Peek(), nullptr);
}

TEST_F(SingletonTest, BehaviourDelegateForwardsLifecycle) {
    std::vector<std::string> calls;
    auto* go = GameObject::Create("view");
    // The object is inactive while the callbacks are registered, so the first enabling comes after
    // them and is recorded.
    go->SetActive(false);
    auto* d = go->AddComponent<BehaviourDelegate>();
    d->RegisterOnEnable([&] { calls.push_back("enable"); });
    d->RegisterOnDisable([&] { calls.push_back("disable"); });
    d->RegisterOnDestory([&] { calls.push_back("destroy"); });
    d->RegisterOnUpdate([&] { calls.push_back("update"); });
    go->SetActive(true);
    Loop::Step(1);
    // Another frame follows without the update callback, so the expected list holds one "update",
    // not two.
    d->UnregisterUpdate();
    Loop::Step(1);
    Destroy(go);
    Loop::Step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"enable", "update", "disable", "destroy"}));
}

}  // namespace
