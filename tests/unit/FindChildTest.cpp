/*
 * Checks the lookup, conversion and list helpers of PlatformHelper and ObjectExtentions against a
 * small object tree that is built anew for each test on top of the engine fixture. Two objects
 * named Target at different depths, and a branch below an inactive object, make the returned
 * pointer reveal which search rule was applied. PlatformHelper::FindTheChild searches the whole
 * subtree, while ObjectExtentions::FindChild follows only the path it is given. Lookups that fail
 * are expected to give null or an empty list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "services/ObjectExtentions.h"
#include "services/PlatformHelper.h"

namespace {

using engine::GameObject;
using engine::Transform;

// Children keep the order in which they are added, so the order of these calls in SetUp decides
// both the search order and the child indexes.
GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::Create(name, true);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    return go;
}

// root
//   A
//     A1
//       Target   (deep in the first child's subtree)
//     Shared
//   B
//     Target     (a direct child of the second child)
//     Inner (inactive)
//       Hidden
class FindChildTest : public EngineTest {
  protected:
    // The base SetUp has to run first: it starts the engine and resets the world, which would take
    // away objects created earlier.
    void SetUp() override {
        EngineTest::SetUp();
        root = GameObject::Create("root", true);
        a = Child(root, "A");
        a1 = Child(a, "A1");
        deepTarget = Child(a1, "Target");
        Child(a, "Shared");
        b = Child(root, "B");
        bTarget = Child(b, "Target");
        inner = Child(b, "Inner");
        hidden = Child(inner, "Hidden");
        // Only Inner is switched off. Hidden keeps its own active state and is inactive just
        // through its parent.
        inner->SetActive(false);
    }
    Transform* T(GameObject* go) { return go->GetTransform(); }
    // Plain pointers that own nothing; the world reset in the base TearDown removes the objects.
    GameObject *root, *a, *a1, *deepTarget, *b, *bTarget, *inner, *hidden;
};

TEST_F(FindChildTest, SearchOrder) {
    // An empty name stands for the start object itself.
    EXPECT_EQ(PlatformHelper::FindTheChild(root, ""), T(root));
    // The first child's whole subtree comes before the second child's children.
    EXPECT_EQ(PlatformHelper::FindTheChild(root, "Target"), T(deepTarget));
    // A direct match wins over anything deeper.
    EXPECT_EQ(PlatformHelper::FindTheChild(b, "Target"), T(bTarget));
    // Added last, behind A and B, yet the query that gave deepTarget above now gives this object:
    // all direct children are tried before any subtree is entered.
    GameObject* direct = Child(root, "Target");
    EXPECT_EQ(PlatformHelper::FindTheChild(root, "Target"), T(direct));
    EXPECT_EQ(PlatformHelper::FindTheChild(root, "B/Target"), T(bTarget));
    EXPECT_EQ(PlatformHelper::FindTheChild(root, "A1/Target"), T(deepTarget));  // path below A
    EXPECT_EQ(PlatformHelper::FindTheChild(root, "Hidden"), T(hidden));         // inactive too
    EXPECT_EQ(PlatformHelper::FindTheChild(root, "Nowhere"), nullptr);
    EXPECT_EQ(PlatformHelper::FindTheChild(static_cast<GameObject*>(nullptr), "A"), nullptr);
}

TEST_F(FindChildTest, ComponentHelpers) {
    auto* text = bTarget->AddComponent<engine::Text>();
    EXPECT_EQ(PlatformHelper::GetTheChildComponent<engine::Text>(b, "Target"), text);
    EXPECT_EQ(ObjectExtentions::FindAChild<engine::Text>(T(b), "Target"), text);
    EXPECT_EQ(ObjectExtentions::FindAChildByType(T(b), "Target", "Text"), text);
    // A type name matches derived types too: Text is found as a "Graphic", but not as a "Button".
    EXPECT_EQ(ObjectExtentions::FindAChildByType(T(b), "Target", "Graphic"), text);
    EXPECT_EQ(ObjectExtentions::FindAChildByType(T(b), "Target", "Button"), nullptr);

    text->text = "old";
    // Replaces instead of adding: the old Text is gone from the component list at once, without a
    // loop step in between.
    auto* fresh = PlatformHelper::AddTheChildComponent<engine::Text>(b, "Target");
    EXPECT_NE(fresh, text);
    EXPECT_EQ(bTarget->GetComponents<engine::Text>(), std::vector<engine::Text*>{fresh});
    EXPECT_EQ(PlatformHelper::AddTheChildComponent<engine::Text>(b, "Nope"), nullptr);

    GameObject* loose = GameObject::Create("loose", true);
    // Position, scale and rotation all start away from their defaults, so that each reset made by
    // AddChildToParent can be seen.
    loose->GetTransform()->SetLocalPosition({5, 6, 7});
    loose->GetTransform()->SetLocalScale({2, 2, 2});
    loose->GetTransform()->SetLocalEulerAngles({0, 0, 30});
    PlatformHelper::AddChildToParent(T(a), T(loose));
    EXPECT_EQ(T(loose)->GetParent(), T(a));
    EXPECT_EQ(T(loose)->GetLocalPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(T(loose)->GetLocalScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(T(loose)->GetLocalEulerAngles(), (engine::Vector3{0, 0, 0}));
}

TEST_F(FindChildTest, ObjectConversions) {
    auto* image = a->AddComponent<engine::Image>();
    EXPECT_EQ(ObjectExtentions::GetTransform(a), T(a));
    EXPECT_EQ(ObjectExtentions::GetTransform(T(a)), T(a));
    EXPECT_EQ(ObjectExtentions::GetTransform(image), T(a));
    EXPECT_EQ(ObjectExtentions::GetTransform(nullptr), nullptr);
    EXPECT_EQ(ObjectExtentions::GetSceneObject(image), a);
    EXPECT_EQ(ObjectExtentions::GetSceneObject(T(a)), a);
    EXPECT_EQ(ObjectExtentions::GetChildSceneObject(root, 1), b);
    // Indexes start at zero and root has two children, so 2 is one past the end and gives null.
    EXPECT_EQ(ObjectExtentions::GetChildSceneObject(root, 2), nullptr);
    EXPECT_EQ(ObjectExtentions::GetComponent<engine::Image>(image), image);
    EXPECT_EQ(ObjectExtentions::GetComponent<engine::Image>(T(a)), image);
    // Image is already there, so the existing one comes back and no second is added. This differs
    // from AddTheChildComponent, which replaces.
    EXPECT_EQ(ObjectExtentions::AddComponent<engine::Image>(image), image);
    auto* button = ObjectExtentions::AddComponent<engine::Button>(a);
    EXPECT_EQ(a->GetComponent<engine::Button>(), button);
}

TEST_F(FindChildTest, DirectLookupsByName) {
    EXPECT_EQ(ObjectExtentions::FindChild(root, ""), T(root));
    EXPECT_EQ(ObjectExtentions::FindChild(root, "B/Target"), T(bTarget));
    EXPECT_EQ(ObjectExtentions::FindChild(root, "Target"), nullptr);  // no deep search
    auto* label = hidden->AddComponent<engine::Text>();
    // A path leads through the inactive Inner without trouble.
    EXPECT_EQ(ObjectExtentions::GetChildByName(root, "B/Inner/Hidden", "Text"), label);
    EXPECT_EQ(ObjectExtentions::GetSceneObjectByName(root, "B/Inner"), inner);

    // The last argument decides whether inactive objects count. The only Text below B sits on
    // Hidden, so false finds nothing and true finds the label.
    EXPECT_TRUE(ObjectExtentions::GetChildrenByName(root, "B", "Text", "game", false).empty());
    EXPECT_EQ(ObjectExtentions::GetChildrenByName(root, "B", "Text", "game", true),
              std::vector<engine::Component*>{label});
    EXPECT_TRUE(ObjectExtentions::GetChildrenByName(root, "Nope", "Text", "game", true).empty());
    // Keeps the expected error off stderr while the capture still receives it. The checks that
    // follow use EXPECT, which does not leave the test, so the echo is switched on again even when
    // one fails.
    engine::Log::SetEchoToStderr(false);
    engine::LogCapture capture;
    EXPECT_TRUE(ObjectExtentions::GetChildrenByName(root, "B", "Widget", "game", true).empty());
    EXPECT_TRUE(capture.Contains(engine::LogLevel::ERROR,
                                 "Invalid component, name: Widget, assembly: game"));
    engine::Log::SetEchoToStderr(true);
}

TEST_F(FindChildTest, ListsAsStacksAndLayers) {
    // The back of the vector is the top of the stack. Peek and Pop on an empty one give null and
    // leave it unchanged.
    std::vector<GameObject*> stack;
    EXPECT_EQ(ObjectExtentions::Peek(stack), nullptr);
    EXPECT_EQ(ObjectExtentions::Pop(stack), nullptr);
    EXPECT_TRUE(stack.empty());
    ObjectExtentions::Push(stack, a);
    ObjectExtentions::Push(stack, b);
    EXPECT_EQ(ObjectExtentions::Peek(stack), b);
    EXPECT_EQ(ObjectExtentions::At(stack, 0), a);
    // With two entries, index 2 is past the end and gives null, where the vector's own operator[]
    // would be undefined.
    EXPECT_EQ(ObjectExtentions::At(stack, 2), nullptr);
    EXPECT_EQ(ObjectExtentions::Pop(stack), b);
    EXPECT_EQ(stack, std::vector<GameObject*>{a});

    // The layer reaches Hidden, two levels down and inactive, while B's sibling A stays at 0.
    ObjectExtentions::SetLayerWithChildren(b, "UI");
    EXPECT_EQ(b->layer, 5);
    EXPECT_EQ(hidden->layer, 5);
    EXPECT_EQ(a->layer, 0);
}

TEST_F(FindChildTest, OrthographicBoundsFollowTheScreenAspect) {
    engine::Screen::SetSize(600, 1200);
    auto* camera = a->AddComponent<engine::Camera>();
    camera->orthographicSize = 4;
    T(a)->SetLocalPosition({3, -2, -10});
    // The height is twice the orthographic size, 2 * 4 = 8. The aspect is 600 / 1200 = 0.5, so the
    // width is 8 * 0.5 = 4. The depth is 0, and the center is the camera's position with its z
    // kept.
    ObjectExtentions::Bounds box = ObjectExtentions::OrthographicBounds(camera);
    // The box is already computed, so resetting the screen here does not affect the checks below.
    engine::Screen::Reset();
    EXPECT_EQ(box.center, (engine::Vector3{3, -2, -10}));
    EXPECT_EQ(box.size, (engine::Vector3{4, 8, 0}));
    ObjectExtentions::Bounds none = ObjectExtentions::OrthographicBounds(nullptr);
    EXPECT_EQ(none.size, (engine::Vector3{0, 0, 0}));
}

}  // namespace
