// Every form of the game opens from its real template without a single
// warning or error, on its layer and with its show mode, and every child its
// code reaches is there with the component it needs: one table over all forms.
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "FormScreensFixture.h"
#include "NativeReset.h"
#include "app/GameHooks.h"
#include "core/Config.h"
#include "engine/Log.h"
#include "progress/GalleryModel.h"
#include "screens/ConfirmDialogUI.h"
#include "screens/GalleryUI.h"
#include "screens/GetGoldUI.h"
#include "screens/GoldNotEnoughUI.h"
#include "screens/GuideUI.h"
#include "screens/HintUI.h"
#include "screens/IntroductionUI.h"
#include "screens/LoseUI.h"
#include "screens/MainUI.h"
#include "screens/NoviceGuideUI.h"
#include "screens/PauseUI.h"
#include "screens/RebornUI.h"
#include "screens/SettingUI.h"
#include "screens/SurpriseRewardUI.h"
#include "screens/WinUI.h"
#include "services/native/AdsManager.h"

namespace {

// One requirement on a form's view: a child that must be found at the path, counted from the
// form's root, and what it must carry. Both members are raw pointers to string literals, so a
// copied table keeps them valid.
struct PathCase {
    const char* path;
    const char* kind;  // a component the code needs there, or "" for the object alone
};

// One row of the table: how to open a form and what must hold once it is open. The name is
// compared with the form's uiName and also ends the test's name, so it has to be unique and made
// of letters, digits or underscores.
struct FormCase {
    const char* name;
    // Opened over a level being played (the guide points at one of its tiles).
    bool overBoard;
    // Makes and shows the form. The argument is null unless overBoard is set, so an opener that
    // reads the board needs that flag in its row; GuideUI's is the one that does.
    std::function<std::shared_ptr<UIBase>(GameUI* board)> open;
    // Checked in this order. A child that is not found ends the case there, while a missing
    // component is recorded and the rest of the list is still checked.
    std::vector<PathCase> paths;
    // Compared twice: with the type the form states for itself, and with the layer node its root
    // really hangs under.
    UIFormsType layer;
    UIFormsShowMode mode;
};

// The form's name, so a failing case says which form it was.
[[maybe_unused]] void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

// The table is built when the parameterised tests are registered, before a SetUp has run, so there
// is no world or asset root to open a form in yet. That is why each row holds a lambda and the
// form is made only inside its own test. A form added to the game is covered by adding a row here.
std::vector<FormCase> Forms() {
    // Layer and show mode are separate enums that both have a PopUp value. Eleven of the fifteen
    // rows take this pair; MainUI, GuideUI, HintUI and NoviceGuide spell out theirs.
    const auto popUp = UIFormsType::PopUp;
    const auto popUpMode = UIFormsShowMode::PopUp;
    // The first entry of a row is the name the form registers under, which need not be its class
    // name: NoviceGuideUI opens as "NoviceGuide".
    return {
        {"MainUI",
         false,
         [](GameUI*) { return MainUI::Create(); },
         {{"Gold", "Button"},
          {"Gold/Text", "Text"},
          {"SetBtn", "Button"},
          {"ClearBtn", "Button"},
          {"PlayBtn", "Button"},
          {"GalleryBtn", "Button"},
          {"GalleryBtn/Text", "Text"},
          {"NoadBtn", "Button"},
          {"NoadBtn/Text", "Text"},
          {"HelpBtn", "Button"},
          {"HelpBtn/Text", "Text"}},
         UIFormsType::Normal,
         UIFormsShowMode::Normal},
        {"SettingUI",
         false,
         [](GameUI*) { return SettingUI::Create(); },
         {{"CloseBtn", "Button"},           {"TitleText", "Text"},
          {"Sound/Text", "Text"},           {"Music/Text", "Text"},
          {"Notify/Text", "Text"},          {"Sound/SwitchBtn", "Button"},
          {"Music/SwitchBtn", "Button"},    {"Notify/SwitchBtn", "Button"},
          {"Sound/SwitchBtn/OnImage", ""},  {"Sound/SwitchBtn/OffImage", ""},
          {"Music/SwitchBtn/OnImage", ""},  {"Music/SwitchBtn/OffImage", ""},
          {"Notify/SwitchBtn/OnImage", ""}, {"Notify/SwitchBtn/OffImage", ""},
          {"PrivacyBtn", "Button"},         {"PrivacyBtn/Text", "Text"},
          {"TermsBtn", "Button"},           {"TermsBtn/Text", "Text"},
          {"ScoreBtn", "Button"},           {"ScoreBtn/Text", "Text"},
          {"ShareBtn", "Button"},           {"ShareBtn/Text", "Text"}},
         popUp,
         popUpMode},
        {"PauseUI",
         true,
         [](GameUI*) { return PauseUI::Create(nullptr); },
         {{"TitleText", "Text"},
          {"Sound/Text", "Text"},
          {"Music/Text", "Text"},
          {"ContinueBtn", "Button"},
          {"HomeBtn", "Button"},
          {"ReStarBtn", "Button"},
          {"Sound/SwitchBtn", "Button"},
          {"Music/SwitchBtn", "Button"},
          {"Sound/SwitchBtn/OnImage", ""},
          {"Sound/SwitchBtn/OffImage", ""},
          {"Music/SwitchBtn/OnImage", ""},
          {"Music/SwitchBtn/OffImage", ""}},
         popUp,
         popUpMode},
        {"RebornUI",
         true,
         [](GameUI*) { return RebornUI::Create(nullptr); },
         {{"TitleText", "Text"},
          {"HintText", "Text"},
          {"CloseBtn/Text", "Text"},
          {"AdRebornBtn/Text", "Text"},
          {"AdRebornBtn", "Button"},
          {"CloseBtn", "Button"},
          {"Heart/Image", "Image"}},
         popUp,
         popUpMode},
        {"GetGoldUI",
         true,
         [](GameUI*) { return GetGoldUI::Create(5); },
         {{"Bg", ""}, {"Value", "Text"}, {"", "Button"}},
         popUp,
         popUpMode},
        {"GuideUI",
         true,
         [](GameUI* board) {
             // The guide takes the object it points at, here the tile in cell (1, 1). This
             // dereferences the board, so the row relies on overBoard being true.
             return GuideUI::Create(board->CellAt(1, 1)->GetGameObject(), nullptr, "tip");
         },
         {{"GuideTipLabel", "Text"}, {"GuideTip", ""}, {"Button", "Button"}, {"Hand", ""}},
         UIFormsType::NoviceGuide,
         UIFormsShowMode::NoviceGuide},
        {"GalleryUI",
         false,
         [](GameUI*) { return GalleryUI::Create(); },
         {{"CloseBtn", "Button"}, {"HintText", "Text"}, {"Gold/Text", "Text"}, {"Content", ""}},
         popUp,
         popUpMode},
        {"HintUI",
         false,
         [](GameUI*) { return HintUI::Create("hint"); },
         {{"Content", "Text"}},
         UIFormsType::Front,
         UIFormsShowMode::Simple},
        {"ConfirmDialogUI",
         false,
         [](GameUI*) { return ConfirmDialogUI::Create()->SetTitle("t")->SetContent("c"); },
         {{"BtnClose", "Button"},
          {"BtnConfirm", "Button"},
          {"TextContent", "Text"},
          {"TextTitle", "Text"}},
         popUp,
         popUpMode},
        {"NoviceGuide",
         false,
         [](GameUI*) { return NoviceGuideUI::Create(); },
         {{"", "Animator"},
          {"Title", "Text"},
          {"ErrTipLabel", "Text"},
          {"TipLabel", "Text"},
          {"Step1/Item2", "Button"},
          {"Step1/Item3", "Button"},
          {"Step2/Item1", "Button"},
          {"Step2/Item4", "Button"},
          {"Step3/Item2", "Button"},
          {"Step3/Item3", "Button"},
          {"OKBtn", "Button"},
          {"Step1/Hand", ""},
          {"Step2/Hand", ""},
          {"Step3/Hand", ""},
          {"Step1/Line", "CanvasGroup"},
          {"Step2/Line", "CanvasGroup"},
          {"Step3/Line", "CanvasGroup"}},
         UIFormsType::Normal,
         UIFormsShowMode::Normal},
        {"IntroductionUI",
         false,
         [](GameUI*) { return IntroductionUI::Create(); },
         {{"CloseBtn", "Button"},
          {"HintRow/Price/Text", "Text"},
          {"ResetRow/Price/Text", "Text"},
          {"ImageRow/Price/Text", "Text"},
          {"Bomb/Text", "Text"}},
         popUp,
         popUpMode},
        {"WinUI",
         true,
         [](GameUI*) { return WinUI::Create(30, 95); },
         {{"Panel", ""},
          {"TitleText", "Text"},
          {"CheckPointText", "Text"},
          {"StarBg/StarValue", "Text"},
          {"StarBg/GoldValue", "Text"},
          {"TimeBg/TimeValue", "Text"},
          {"TimeBg/GoldValue", "Text"},
          {"AdBtn", "Button"},
          {"AdBtn/Text", "Text"},
          {"ReStartBtn", "Button"},
          {"ReStartBtn/Text", "Text"},
          {"EvaluateBtn", "Button"},
          {"NoAdBtn", "Button"},
          {"ShareBtn", "Button"}},
         popUp,
         popUpMode},
        {"LoseUI",
         true,
         [](GameUI*) { return LoseUI::Create(); },
         {{"Panel", ""},
          {"TitleText", "Text"},
          {"CheckPointText", "Text"},
          {"TimeOutText", "Text"},
          {"AdBtn", "Button"},
          {"AdBtn/Text", "Text"},
          {"ReStartBtn", "Button"},
          {"ReStartBtn/Text", "Text"},
          {"EvaluateBtn", "Button"},
          {"NoAdBtn", "Button"},
          {"ShareBtn", "Button"}},
         popUp,
         popUpMode},
        {"GoldNotEnoughUI",
         true,
         [](GameUI*) { return GoldNotEnoughUI::Create(); },
         {{"Panel", ""},
          {"TitleText", "Text"},
          {"HintText", "Text"},
          {"CloseBtn", "Button"},
          {"AdBtn", "Button"},
          {"AdBtn/Text", "Text"}},
         popUp,
         popUpMode},
        {"SurpriseRewardUI",
         true,
         [](GameUI*) { return SurpriseRewardUI::Create(); },
         {{"Panel", ""},
          {"TitleText", "Text"},
          {"HintText", "Text"},
          {"Gift1", "Button"},
          {"Gift2", "Button"},
          {"Gift3", "Button"}},
         popUp,
         popUpMode},
    };
}

// With the shipped picture sets (so that every gallery card finds its
// pictures), the game's hooks and a bridge object on the desktop stand-in.
class FormTemplateTest : public gametest::FormScreensTest,
                         public ::testing::WithParamInterface<FormCase> {
  protected:
    // The base fixture goes first because the bridge object at the end is created in the world it
    // sets up. The gallery data is in Config before GalleryModel is reset and before a form can
    // ask for it.
    void SetUp() override {
        FormScreensTest::SetUp();
        ForgetNativeSide();
        // The picture sets come from the shipped asset tree and not from a test copy, so a set
        // whose pictures are missing there shows up as a warning in the case that draws it. If the
        // file can't be opened, the text stays empty and the parser gets an empty string.
        std::ifstream file(std::string(PAIRLINK_ASSET_ROOT) + "/Config/Gallery.json");
        std::stringstream text;
        text << file.rdbuf();
        // Replaces this one entry of the shared Config and leaves its other entries as the base
        // fixture set them.
        Config::Instance()->data["Gallery"] = engine::Json::parse(text.str());
        GalleryModel::Reset();
        InstallHooks();
        engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    }
    // The native side is forgotten after the case as well as before it, so a case neither inherits
    // state from its neighbour nor hands its own on. This comes last, once the base fixture has
    // taken its part down.
    void TearDown() override {
        FormScreensTest::TearDown();
        ForgetNativeSide();
    }
};

// Opens the row's form, lets one frame pass, then checks the log, the form's identity and place,
// and its children. Checks that later lines depend on are ASSERTs, which end the case; the others
// are EXPECTs, so one run reports as many faults of a template as possible.
TEST_P(FormTemplateTest, OpensWithEveryChildItsCodeUses) {
    const FormCase& c = GetParam();
    GameUI* board = nullptr;
    if (c.overBoard) {
        // Set before Open() so that the level starts with the flag already up; set afterwards, it
        // would come too late for what is decided while the board opens.
        Player().bobmGuide = true;
        board = Open();
    }
    // Starts listening after the board is open, so what the board logs while opening is not
    // charged to the form under test.
    engine::LogCapture log;
    std::shared_ptr<UIBase> form = c.open(board);
    // One frame gives work the form leaves for its next step a chance to run, and to log, before
    // the lines are read.
    Frames(1);
    // The log is read before the null check below, so a form that failed to open still reports the
    // messages that say why. ADD_FAILURE doesn't stop the loop, so every line above INFO level is
    // listed.
    for (const auto& line : log.Lines())
        if (line.level != engine::LogLevel::INFO) ADD_FAILURE() << line.text;
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->root);
    EXPECT_EQ(form->uiName, c.name);
    EXPECT_EQ(form->CurrentUIType().UIForms_Type, c.layer);
    EXPECT_EQ(form->CurrentUIType().UIForms_ShowMode, c.mode);
    // The stated layer alone would not prove the form was attached there, so the parent of its
    // root is compared with the manager's own node.
    EXPECT_EQ(form->root->GetParent(), UIManager::GetInstance()->LayerNode(c.layer));
    for (const auto& p : c.paths) {
        // The form converts to a ViewRoot, which starts the lookup at its root.
        engine::Transform* child = Child(form, p.path);
        ASSERT_NE(child, nullptr) << p.path;
        // Tests the first character, so an empty kind skips the component check: {"Bg", ""} only
        // has to exist, {"Value", "Text"} must also have a Text.
        if (*p.kind) {
            EXPECT_NE(child->GetGameObject()->GetComponentByName(p.kind), nullptr)
                << p.path << " " << p.kind;
        }
    }
}

// Makes one test out of each row, so a broken template fails under its own name and can be run
// alone with a filter.
INSTANTIATE_TEST_SUITE_P(EveryForm, FormTemplateTest, ::testing::ValuesIn(Forms()),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                             // Replaces the default numeric suffix: the first row becomes
                             // EveryForm/FormTemplateTest.OpensWithEveryChildItsCodeUses/MainUI
                             // instead of ending in /0.
                             return std::string(info.param.name);
                         });

}  // namespace
