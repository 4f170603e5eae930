/*
 * Supplies two kinds of test form, one that builds a new view on each redisplay and one that
 * builds it once, together with helpers that open them and read the manager's registry and stacks
 * back as plain name lists. SetUp writes the asset tree, points the engine at it and only then
 * resets the framework, so that nothing cached from another root is used. TearDown goes the other
 * way and deletes the tree last. A form's name doubles as its template's name, so it has to be in
 * the index that SetUp writes.
 */
#pragma once

// A clean forms framework per test: a temporary asset tree with the framework's
// own templates and one small view template for every test form, and empty
// registry and stacks.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "FormsReset.h"
#include "app/GameComponents.h"
#include "core/Config.h"
#include "core/IndexManager.h"
#include "core/MessageCenter.h"
#include "core/Singleton.h"
#include "core/iResourceManager.h"
#include "engine/Assets.h"
#include "engine/Tween.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"
#include "ui/UIMaskMgr.h"

namespace formstest {

namespace fs = std::filesystem;

// A form that rebuilds its view on every redisplay, like the game's screens.
class RebuildingForm : public UIBase {
    PL_FORM(RebuildingForm)
  public:
    std::string templateName;
    // Redisplays so far, the first opening included; a form opened once and redisplayed once
    // stands at 2.
    int attached = 0;
    // Views taken down so far. Together with attached it shows whether each view built was also
    // destroyed.
    int destroyedRoots = 0;
    RebuildingForm(std::string name, UIFormsType type, UIFormsShowMode mode)
        : templateName(std::move(name)) {
        CurrentUIType().UIForms_Type = type;
        CurrentUIType().UIForms_ShowMode = mode;
    }
    // Doesn't call the base redisplay: building and attaching a new root is what shows the form.
    // The manager calls this again when the form comes back to the top, and each call makes
    // another view.
    void Redisplay() override {
        CreateAndAttachRoot(templateName);
        ++attached;
    }
    void OnDestroyRoot() override {
        UIBase::OnDestroyRoot();
        ++destroyedRoots;
    }
};

// A form that builds its view once and keeps the base redisplay.
class InitialisingForm : public UIBase {
    PL_FORM(InitialisingForm)
  public:
    // Only sets the form up; nothing is shown before Open(). A test can therefore change the
    // UIType in between, or put the form on a stack without a view.
    InitialisingForm(const std::string& name, UIFormsType type, UIFormsShowMode mode) {
        CurrentUIType().UIForms_Type = type;
        CurrentUIType().UIForms_ShowMode = mode;
        templateName = name;
    }
    void Open() { CreateAndAttachRoot(templateName); }
    std::string templateName;
};

class FormsTest : public EngineTest {
  protected:
    fs::path root;
    std::string previousRoot;

    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameComponents();
        // The process id and the test's name keep test processes running side by side out of each
        // other's trees, as in pairlink-forms-4711-BulkOperations.
        root = fs::temp_directory_path() /
               ("pairlink-forms-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left.
        fs::remove_all(root);
        fs::create_directories(root / "Config/Index");
        fs::create_directories(root / "Prefabs/Test");
        fs::copy(fs::path(PAIRLINK_ASSET_ROOT) / "Prefabs/UIBase", root / "Prefabs/UIBase",
                 fs::copy_options::recursive);
        // The waiting panel's spinner is the one picture the framework's own
        // templates draw; a missing picture is said in the log.
        fs::create_directories(root / "Images");
        fs::copy_file(fs::path(PAIRLINK_ASSET_ROOT) / "Images/ui_spinner.png",
                      root / "Images/ui_spinner.png");
        engine::Json index = engine::Json::object();
        for (const char* name : {"MainUI", "GameUI", "PauseUI", "WinUI", "GetGoldUI", "HintUI",
                                 "GuideUI", "FixedUI", "MixUI", "OtherUI"}) {
            // The index maps a name to a path without its extension: MainUI gives
            // Prefabs/Test/MainUI, while the file written below is MainUI.json.
            index[name] = std::string("Prefabs/Test/") + name;
            // The stream is a temporary, so the file is flushed and closed at the end of the
            // statement, before anything can load it.
            std::ofstream(root / "Prefabs/Test" / (std::string(name) + ".json"))
                << R"({"name": ")" << name
                << R"(", "rect": {"anchorMin": [0,0], "anchorMax": [1,1], "size": [0,0]},
                      "components": [{"type": "Image", "color": [1,1,1,1]}]})";
        }
        index["BackImage"] = "Prefabs/UIBase/BackImage";
        std::ofstream(root / "Config/Index/PrefabPathJson.json") << index.dump();
        std::ofstream(root / "Config/Index/SpriteIndex.json") << "{}";
        previousRoot = engine::Assets::Root();
        // The root changes before the reset, so the index and the assets dropped there are next
        // read from this tree.
        engine::Assets::SetRoot(root.string());
        ResetFramework();
        engine::Tweens::Install();
    }

    // The forms go while the engine still stands. The old asset root is put back before the tree
    // is deleted, so the engine is not left pointing at a removed directory.
    void TearDown() override {
        ResetFramework();
        EngineTest::TearDown();
        engine::Tweens::KillAll();
        engine::Assets::SetRoot(previousRoot);
        fs::remove_all(root);
    }

    static void ResetFramework() { ResetFormsFramework(); }

    static std::vector<std::string> Registry() { return UIManager::Registry().Names(); }
    static std::vector<std::string> Names(const std::vector<std::shared_ptr<UIBase>>& list) {
        std::vector<std::string> names;
        for (auto& f : list) names.push_back(f->uiName);
        return names;
    }
    static std::vector<std::string> NormalStack() { return Names(UIManager::NormalStack()); }
    static std::vector<std::string> PopUpStack() { return Names(UIManager::PopUpStack()); }

    static std::shared_ptr<RebuildingForm> OpenNormal(const std::string& name) {
        auto form =
            std::make_shared<RebuildingForm>(name, UIFormsType::Normal, UIFormsShowMode::Normal);
        form->Redisplay();
        return form;
    }
    static std::shared_ptr<RebuildingForm> OpenPopUp(const std::string& name) {
        auto form =
            std::make_shared<RebuildingForm>(name, UIFormsType::PopUp, UIFormsShowMode::PopUp);
        form->Redisplay();
        return form;
    }
    static std::shared_ptr<InitialisingForm> OpenInitialising(
        const std::string& name, UIFormsType type = UIFormsType::PopUp,
        UIFormsShowMode mode = UIFormsShowMode::PopUp) {
        auto form = std::make_shared<InitialisingForm>(name, type, mode);
        form->Open();
        return form;
    }
    // Answers -1 when there is no camera, which can't be mistaken for the 100 and 200 the tests
    // expect.
    static float CameraDepth() {
        auto* m = UIManager::GetInstance();
        return m->uiCamera ? m->uiCamera->depth : -1;
    }
    static engine::GameObject* PopMask() { return UIMaskMgr::GetInstance()->_GoPopLayerMask.Get(); }
};

}  // namespace formstest
