#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "app/GameComponents.h"
#include "app/GameHooks.h"
#include "core/IndexManager.h"
#include "core/iResourceManager.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/render/Fonts.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasScaler.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "screens/LoadingScene.h"
#include "screens/LoadingUI.h"
#include "screens/ScreenHooks.h"
#include "services/SafeAreaView.h"

namespace {

// What the bar showed at each step, and when.
struct Shown {
    float progress;
    std::string label;
    float fill;
    double time;
};
std::vector<Shown> shown;
int hallBuilds = 0;

// The loading logic, noting every step it shows.
class RecordingLoadingUI : public LoadingUI {
    PL_COMPONENT(RecordingLoadingUI)
  public:
    // The base class runs first, so the label and fill noted here are the ones this step has just
    // produced. A missing label or image is recorded as "<no label>" or -1, values no correct step
    // gives, so the checks fail instead of dereferencing null.
    void OnProgress(float progress) override {
        LoadingUI::OnProgress(progress);
        shown.push_back({progress, progressLabel ? progressLabel->text : "<no label>",
                         progressImg ? progressImg->fillAmount : -1, engine::Time::GameTime()});
    }
};

class LoadingUITest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameComponents();
        engine::ComponentRegistry::Register<SafeAreaView>();
        engine::ComponentRegistry::Register<LoadingUI>();
        // The root is read before it is replaced, because TearDown puts this value back for the
        // tests that follow.
        previousRoot = engine::Assets::Root();
        engine::Assets::SetRoot(PAIRLINK_ASSET_ROOT);
        iResourceManager::UnLoad();
        engine::Screen::Reset();
        engine::World::RegisterScene("Loading", [] { BuildLoadingScene(); });
        // A bare object is enough here: the tests ask whether and how often the lobby is opened,
        // not what it contains.
        engine::World::RegisterScene("Hall", [] {
            ++hallBuilds;
            engine::GameObject::Create("HallController");
        });
        ResetHooks();
        shown.clear();
        hallBuilds = 0;
    }
    void TearDown() override {
        ResetHooks();
        EngineTest::TearDown();
        // Registers the plain component again, since RecordSteps may have put the recording
        // factory under the same kind and that would carry over into later tests.
        engine::ComponentRegistry::Register<LoadingUI>();
        iResourceManager::UnLoad();
        engine::Assets::SetRoot(previousRoot);
    }

    // The template's LoadingUI becomes the recording one.
    static void RecordSteps() {
        // Works by replacing the factory stored under LoadingUI's own kind, so it has to run
        // before the scene is loaded. The match uses dynamic_cast, so a recording instance still
        // counts as a LoadingUI when one is looked up.
        engine::ComponentRegistry::Add(
            LoadingUI::KIND, [] { return std::make_shared<RecordingLoadingUI>(); },
            [](const engine::Component* c) {
                return dynamic_cast<const LoadingUI*>(c) != nullptr;
            });
    }
    // Frames until the lobby scene has been built, at most a minute of game time.
    static void RunUntilHall() {
        // Reaching the limit ends the loop without a failure, so the caller has to check
        // hallBuilds itself.
        for (int i = 0; i < 3600 && hallBuilds == 0; ++i) engine::Loop::Step(1);
    }
    static engine::Transform* View() {
        auto* ui = engine::FindFirstOfKind<LoadingUI>();
        return ui ? ui->GetTransform() : nullptr;
    }
    // A missing view, path or text component all give "<no label>", so a comparison fails with a
    // readable value rather than a crash.
    static std::string TextAt(const std::string& path) {
        engine::Transform* t = View() ? View()->Find(path) : nullptr;
        auto* label = t ? t->GetGameObject()->GetComponent<engine::Text>() : nullptr;
        return label ? label->text : "<no label>";
    }
    // Drops the last character and parses the rest, so "57%" gives 57.
    static int Percent(const std::string& label) {
        EXPECT_FALSE(label.empty());
        EXPECT_EQ(label.back(), '%') << label;
        return std::stoi(label.substr(0, label.size() - 1));
    }

    std::string previousRoot;
};

TEST_F(LoadingUITest, TheSceneHasItsViewWithEveryReferenceSet) {
    // Capturing starts before the load, so that warnings logged while the scene is being built are
    // caught too.
    engine::LogCapture log;
    engine::World::LoadScene("Loading");
    for (const auto& line : log.Lines())
        if (line.level != engine::LogLevel::INFO) ADD_FAILURE() << line.text;

    EXPECT_NE(engine::FindFirstOfKind<engine::EventSystem>(), nullptr);
    auto* ui = engine::FindFirstOfKind<LoadingUI>();
    ASSERT_NE(ui, nullptr);
    // On a root canvas that matches the width.
    engine::Transform* canvas = ui->GetTransform()->GetParent();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetParent(), nullptr);
    EXPECT_NE(canvas->GetGameObject()->GetComponent<engine::Canvas>(), nullptr);
    auto* scaler = canvas->GetGameObject()->GetComponent<engine::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_FALSE(scaler->letterbox);

    engine::Transform* view = ui->GetTransform();
    ASSERT_TRUE(ui->progressLabel);
    ASSERT_TRUE(ui->loadingLabel);
    ASSERT_TRUE(ui->tipsLabel);
    ASSERT_TRUE(ui->progressImg);
    EXPECT_EQ(ui->progressLabel.Get(),
              view->Find("Content/Bar/Percent")->GetGameObject()->GetComponent<engine::Text>());
    EXPECT_EQ(ui->loadingLabel.Get(), view->Find("Content/LoadingText"));
    EXPECT_EQ(ui->tipsLabel.Get(),
              view->Find("Content/Tips")->GetGameObject()->GetComponent<engine::Text>());
    EXPECT_EQ(ui->progressImg.Get(),
              view->Find("Content/Bar/Fill")->GetGameObject()->GetComponent<engine::Image>());
    EXPECT_EQ(ui->progressImg->type, engine::Image::ImageType::FILLED);
    EXPECT_EQ(ui->progressImg->fillMethod, engine::Image::FillMethod::HORIZONTAL);
    EXPECT_NE(ui->progressImg->sprite, nullptr);
    EXPECT_NE(view->Find("Content/Title"), nullptr);

    // Created: the first step has run, one tip is shown, the label reads "Loading".
    EXPECT_EQ(TextAt("Content/LoadingText"), "Loading");
    EXPECT_NE(std::find(LoadingUI::TIPS.begin(), LoadingUI::TIPS.end(), ui->tipsLabel->text),
              LoadingUI::TIPS.end())
        << ui->tipsLabel->text;
    EXPECT_GE(ui->currentProgress, 0);
    EXPECT_LE(ui->currentProgress, 0.05f);
    EXPECT_FLOAT_EQ(ui->progressImg->fillAmount, ui->currentProgress);
    // The percentage is rounded down, not to the nearest: a progress of 0.037 reads "3%".
    EXPECT_EQ(ui->progressLabel->text,
              std::to_string(static_cast<int>(std::floor(ui->currentProgress * 100))) + "%");
    EXPECT_EQ(ui->targetProgress, 0);

    // Its content is the fitted area of the screen.
    auto* fit = view->GetGameObject()->GetComponent<SafeAreaView>();
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->areas.size(), 1u);
    EXPECT_EQ(fit->areas[0].Get(), view->Find("Content"));
}

// Every tip, wrapped by its label at the sizes the game is played at, ends on
// a line of at least two characters (never one character and its full stop).
TEST_F(LoadingUITest, NoTipEndsOnALineOfOneCharacter) {
    ASSERT_TRUE(engine::Fonts::EnsureReady());
    engine::World::LoadScene("Loading");
    auto* ui = engine::FindFirstOfKind<LoadingUI>();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->tipsLabel);
    const engine::Text& label = *ui->tipsLabel;
    ASSERT_TRUE(label.wrap);
    const float width = label.GetGameObject()->GetAnchoredRect()->GetRect().width;
    const std::u32string punctuation = U"。，、：:！？!?.,";
    for (const std::string& tip : LoadingUI::TIPS)
        for (const int screenWidth : {540, 720, 900, 1080, 1242, 1440}) {
            // Sizes are laid out for a width of 1080, so a 540 pixel screen has a unit of 0.5 and
            // halves both the font size and the wrap width. The two are rounded separately, so
            // their ratio shifts slightly between screens and a tip can break differently on each;
            // that is why several widths are tried.
            const float unit = static_cast<float>(screenWidth) / 1080.0f;
            const int pixels =
                static_cast<int>(std::lround(static_cast<float>(label.fontSize) * unit));
            const int wrap = static_cast<int>(std::lround(width * unit));
            const std::vector<std::string> lines =
                engine::Fonts::BreakLines(tip, pixels, label.bold, wrap);
            ASSERT_FALSE(lines.empty()) << tip;
            // A tip that fits on one line has no wrapped remainder to judge.
            if (lines.size() < 2) continue;
            int characters = 0;
            // Decoding first makes a multi-byte character count once; counting the bytes would let
            // a single Chinese character pass as three.
            for (char32_t c : engine::Fonts::DecodeUtf8(lines.back()))
                if (c != ' ' && punctuation.find(c) == std::u32string::npos) ++characters;
            EXPECT_GE(characters, 2)
                << screenWidth << " px: \"" << lines.back() << "\" ends " << tip;
        }
}

TEST_F(LoadingUITest, ASeededRunFillsTheBarOnceAndOpensTheLobbyOnce) {
    RecordSteps();
    std::set<std::string> tipsSeen;
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 7u, 11u, 42u, 99u, 123u, 2024u, 31337u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::World::Reset();
        engine::Time::Reset();
        shown.clear();
        hallBuilds = 0;
        // The draws in their order: the first step and its pause, then the tip.
        engine::Random::Seed(seed);
        // The results of these two draws are dropped; they only move the generator on to where the
        // tip is drawn. If LoadingUI draws in another order or number, this rehearsal has to
        // change with it.
        engine::Random::Range(0.0f, 0.05f);
        engine::Random::Range(0.0f, 0.2f);
        const std::string expectedTip =
            LoadingUI::TIPS[engine::Random::Range(0, static_cast<int>(LoadingUI::TIPS.size()))];

        // Seeding again rewinds the generator, so the scene repeats the draws just rehearsed.
        // Nothing may draw between this line and the load.
        engine::Random::Seed(seed);
        engine::World::LoadScene("Loading");
        ASSERT_EQ(shown.size(), 1u);
        const std::string tip = TextAt("Content/Tips");
        EXPECT_EQ(tip, expectedTip);
        tipsSeen.insert(tip);

        int framesBeforeHall = 0;
        while (hallBuilds == 0 && framesBeforeHall < 3600) {
            engine::Loop::Step(1);
            ++framesBeforeHall;
            // The tip never changes while the bar fills.
            if (hallBuilds == 0) {
                // Checked only while the hall is not built, because afterwards the loading view is
                // gone and the lookup would give "<no label>".
                EXPECT_EQ(TextAt("Content/Tips"), tip);
            }
        }
        ASSERT_EQ(hallBuilds, 1);
        // Twenty steps reach 1 only if every one is the full 0.05, so a random run takes at least
        // 21.
        ASSERT_GE(shown.size(), 21u);  // at most 0.05 a step

        // Starting at -1 lets a first label of "0%" pass. Equal neighbours are allowed, as a step
        // from 0.031 to 0.038 stays at "3%".
        int lastPercent = -1;
        for (size_t i = 0; i < shown.size(); ++i) {
            const Shown& s = shown[i];
            const int percent = Percent(s.label);
            EXPECT_LE(percent, 100) << "step " << i;
            EXPECT_GE(percent, lastPercent) << "step " << i;
            lastPercent = percent;
            // The progress itself may pass 1, as 0.98 plus 0.04 does, while the fill stops at 1.
            EXPECT_FLOAT_EQ(s.fill, std::min(s.progress, 1.0f)) << "step " << i;
            const bool last = i + 1 == shown.size();
            // The lobby is asked for at the first step that reaches 1, and only then.
            EXPECT_EQ(s.progress >= 1, last) << "step " << i << " at " << s.progress;
            if (i == 0) continue;
            const float step = s.progress - shown[i - 1].progress;
            EXPECT_GE(step, 0) << "step " << i;
            EXPECT_LE(step, 0.05f + 1e-6f) << "step " << i;
            // The pause before it lasted at most 0.2 s (and the frame it ends in).
            EXPECT_LE(s.time - shown[i - 1].time, 0.2 + engine::Loop::FIXED_DT + 1e-9)
                << "step " << i;
        }
        EXPECT_EQ(shown.back().label, "100%");
        EXPECT_FLOAT_EQ(shown.back().fill, 1);

        // The loading scene is gone with its component; nothing asks again.
        engine::Loop::Step(60);
        EXPECT_EQ(hallBuilds, 1);
        EXPECT_EQ(engine::World::ActiveScene()->name, "Hall");
        EXPECT_EQ(engine::FindFirstOfKind<LoadingUI>(true), nullptr);
    }
    // Every tip of the list comes up for some seed.
    EXPECT_EQ(tipsSeen.size(), LoadingUI::TIPS.size());
}

TEST_F(LoadingUITest, ScriptedStepsShowTheirPercentages) {
    RecordSteps();
    struct Case {
        const char* what;
        std::vector<float> steps;  // the last one repeats
        std::vector<std::string> labels;
        std::vector<float> fills;
    };
    // Labels round down while fills keep the exact sum. In the last case 0.3 three times and
    // 0.0999 give 0.9999, shown as "99%" with a fill of 0.9999; the next 0.01 makes 1.0099, shown
    // as "100%" with a fill of 1.
    const std::vector<Case> cases = {
        // A step of 0 leaves the progress where it was; the loading still ends.
        {"zero steps first",
         {0, 0, 0, 0.25f},
         {"0%", "0%", "0%", "25%", "50%", "75%", "100%"},
         {0, 0, 0, 0.25f, 0.5f, 0.75f, 1}},
        {"a zero step in the middle", {0.5f, 0, 0.5f}, {"50%", "50%", "100%"}, {0.5f, 0.5f, 1}},
        // Past 1: still 100 % and a full bar.
        {"overshoot", {0.99f, 0.04f}, {"99%", "100%"}, {0.99f, 1}},
        {"just under",
         {0.3f, 0.3f, 0.3f, 0.0999f, 0.01f},
         {"30%", "60%", "90%", "99%", "100%"},
         {0.3f, 0.6f, 0.9f, 0.9999f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World::Reset();
        shown.clear();
        hallBuilds = 0;
        std::vector<float> steps = c.steps;
        size_t next = 0;
        // The script and its position are held by value, so each case starts at its first step.
        // The index stops at the last entry, so {0, 0, 0, 0.25} goes on adding 0.25 until the bar
        // is full. It has to be set before the load, which already takes the first step.
        screens::hooks.drawStep = [steps, next]() mutable {
            const float step = steps[std::min(next, steps.size() - 1)];
            ++next;
            return step;
        };
        engine::World::LoadScene("Loading");
        RunUntilHall();
        EXPECT_EQ(hallBuilds, 1);
        // Fatal on a mismatch, since the loop below indexes the expected lists by the recorded
        // steps.
        ASSERT_EQ(shown.size(), c.labels.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].label, c.labels[i]) << "step " << i;
            // Repeated float additions such as 0.3 three times are not exact, hence the tolerance.
            EXPECT_NEAR(shown[i].fill, c.fills[i], 1e-5) << "step " << i;
        }
    }
}

}  // namespace
