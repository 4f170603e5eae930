#include "EngineFixture.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/EventSystem.h"

using namespace engine;

namespace {

class AnimatorTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterInputComponents();
    }
    GameObject* Build() {
        Json description = Json::parse(R"({
            "name": "Guide",
            "components": [{"type": "Animator", "parameters": {"State": {"default": 0, "states": {
                "0": ["Step1"], "1": ["Step2", "Shared"], "2": ["Step3/Glow", "Shared"]}}}}],
            "children": [
                {"name": "Step1", "active": false}, {"name": "Step2"}, {"name": "Shared"},
                {"name": "Step3", "children": [{"name": "Glow"}]}, {"name": "Other", "active": false}
            ]
        })");
        root = BuildFromTemplate(description);
        return root;
    }
    // Which of the listed children are active, in a fixed order.
    std::string Shown() const {
        std::string shown;
        for (const char* path : {"Step1", "Step2", "Shared", "Step3/Glow", "Other"}) {
            Transform* t = root->GetTransform()->Find(path);
            if (t && t->GetGameObject()->ActiveSelf())
                shown += std::string(shown.empty() ? "" : " ") + path;
        }
        return shown;
    }
    GameObject* root = nullptr;
};

TEST_F(AnimatorTest, EachValueShowsItsChildrenAndHidesTheOthers) {
    auto* animator = Build()->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // The default shows once the tree is woken; unlisted children keep their flags.
    EXPECT_EQ(animator->GetInteger("State"), 0);
    EXPECT_EQ(Shown(), "Step1");

    struct Case {
        int value;
        const char* shown;
    } cases[] = {
        {1, "Step2 Shared"},
        {2, "Shared Step3/Glow"},  // Shared is listed for both and stays
        {7, ""},                   // a value without a list hides every listed child
        {0, "Step1"},
    };
    for (const Case& c : cases) {
        animator->SetInteger("State", c.value);
        EXPECT_EQ(animator->GetInteger("State"), c.value);
        EXPECT_EQ(Shown(), c.shown) << "State " << c.value;
    }

    // A copy of the object carries the parameter with its current value.
    animator->SetInteger("State", 1);
    GameObject* copy = Instantiate(root);
    EXPECT_EQ(copy->GetComponent<Animator>()->GetInteger("State"), 1);

    LogCapture log;
    animator->SetInteger("Missing", 3);
    EXPECT_EQ(animator->GetInteger("Missing"), 0);
    EXPECT_EQ(log.Count(LogLevel::WARNING), 2);
    EXPECT_EQ(Shown(), "Step2 Shared");
}

}  // namespace
