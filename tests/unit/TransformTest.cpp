/*
 * Checks the transform tree: path lookup, sibling order, reparenting and component queries over
 * children. Each test builds a small hierarchy from GameObject::Create and reads the results back
 * through Transform. Several tests change the same tree step by step, so later expectations rest
 * on the order and parents left by earlier calls.
 */
#include "EngineFixture.h"
#include "engine/GameObject.h"

using namespace engine;

namespace {

class TransformTest : public EngineTest {
  protected:
    GameObject* Child(GameObject* parent, const std::string& name) {
        auto* go = GameObject::Create(name);
        // Passing false keeps the local values as they are. Children are appended, so creation
        // order is sibling order, which the index and path tests rely on.
        go->GetTransform()->SetParent(parent->GetTransform(), false);
        return go;
    }
};

TEST_F(TransformTest, RelativePathsMatchDirectChildrenInSiblingOrder) {
    auto* root = GameObject::Create("root");
    auto* a1 = Child(root, "A");
    auto* a2 = Child(root, "A");
    auto* b = Child(a2, "B");  // only under the second "A"
    auto* deep = Child(Child(a1, "X"), "B");
    (void)deep;

    Transform* t = root->GetTransform();
    EXPECT_EQ(t->Find(""), t);
    EXPECT_EQ(t->Find("A"), a1->GetTransform());
    // Each step takes the first match only: "A" is a1, which has no direct "B".
    EXPECT_EQ(t->Find("A/B"), nullptr);
    EXPECT_EQ(t->Find("B"), nullptr);  // never deeper than direct children
    EXPECT_EQ(a2->GetTransform()->Find("B"), b->GetTransform());
    EXPECT_EQ(t->Find("A/X/B"), deep->GetTransform());
    EXPECT_EQ(t->Find("missing/B"), nullptr);
}

TEST_F(TransformTest, SiblingIndexReadSetAndLast) {
    auto* root = GameObject::Create("root");
    auto* a = Child(root, "a");
    auto* b = Child(root, "b");
    auto* c = Child(root, "c");
    EXPECT_EQ(b->GetTransform()->GetSiblingIndex(), 1);
    // Moving a to the end shifts the others down: a, b, c becomes b, c, a.
    a->GetTransform()->SetAsLastSibling();
    EXPECT_EQ(root->GetTransform()->GetChild(0), b->GetTransform());
    EXPECT_EQ(root->GetTransform()->GetChild(2), a->GetTransform());
    // Taken from b, c, a, this gives c, b, a.
    c->GetTransform()->SetSiblingIndex(0);
    EXPECT_EQ(root->GetTransform()->GetChild(0), c->GetTransform());
    EXPECT_EQ(root->GetTransform()->GetChild(1), b->GetTransform());
    c->GetTransform()->SetSiblingIndex(99);  // clamped to the end
    EXPECT_EQ(c->GetTransform()->GetSiblingIndex(), 2);
}

TEST_F(TransformTest, ReparentKeepsOrDropsWorldPosition) {
    auto* p = GameObject::Create("p");
    p->GetTransform()->SetLocalPosition({10, 0, 0});
    p->GetTransform()->SetLocalScale({2, 2, 1});
    auto* q = GameObject::Create("q");
    q->GetTransform()->SetLocalPosition({0, 5, 0});

    auto* kept = GameObject::Create("kept");
    kept->GetTransform()->SetLocalPosition({4, 4, 0});
    kept->GetTransform()->SetParent(p->GetTransform(), true);
    EXPECT_NEAR(kept->GetTransform()->GetPosition().x, 4, 1e-4);
    EXPECT_NEAR(kept->GetTransform()->GetLocalPosition().x, -3, 1e-4);  // (4 - 10) / 2
    // The parent's scale of 2 is cancelled by a local scale of 0.5, which keeps the world size at
    // 1.
    EXPECT_NEAR(kept->GetTransform()->GetLocalScale().x, 0.5, 1e-4);

    auto* local = GameObject::Create("local");
    local->GetTransform()->SetLocalPosition({4, 4, 0});
    local->GetTransform()->SetParent(p->GetTransform(), false);
    EXPECT_EQ(local->GetTransform()->GetLocalPosition(), Vector3(4, 4, 0));
    // The local position is kept, so the parent's scale and offset now apply: 10 + 2 * 4 = 18.
    EXPECT_NEAR(local->GetTransform()->GetPosition().x, 18, 1e-4);

    // Rotation composes into world positions.
    q->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    // The local (4, 4) turned by 90 degrees is (-4, 4), and q's offset of (0, 5) makes it (-4, 9).
    local->GetTransform()->SetParent(q->GetTransform(), false);
    Vector3 w = local->GetTransform()->GetPosition();
    EXPECT_NEAR(w.x, -4, 1e-4);
    EXPECT_NEAR(w.y, 9, 1e-4);

    // A parent cannot go under its own child.
    p->GetTransform()->SetParent(kept->GetTransform());
    // kept became a child of p above, so accepting the call would close a loop; p has to remain a
    // root.
    EXPECT_EQ(p->GetTransform()->GetParent(), nullptr);
}

TEST_F(TransformTest, ComponentLookupsByTypeAndByKindName) {
    auto* root = GameObject::Create("root", true);
    auto* child = GameObject::Create("child", true);
    child->GetTransform()->SetParent(root->GetTransform());
    child->SetActive(false);
    EXPECT_NE(root->GetComponent<AnchoredRect>(), nullptr);
    EXPECT_NE(root->GetComponentByName("Transform"), nullptr);  // a base kind matches
    EXPECT_EQ(root->GetComponentByName("NoSuchKind"), nullptr);
    // The object asked counts itself. The inactive child is left out with false, giving 1, and
    // included with true, giving 2.
    EXPECT_EQ(root->GetComponentsInChildren<Transform>(false).size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Transform>(true).size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildrenByName("AnchoredRect", true).size(), 2u);
}

}  // namespace
