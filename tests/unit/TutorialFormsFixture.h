#pragma once

// The tutorial and the help page on the built asset tree: a game screen's
// world (see FormScreensFixture.h) with a player who has not seen the tutorial.

#include <memory>
#include <string>

#include "FormScreensFixture.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Text.h"
#include "services/PlatformHelper.h"
#include "ui/UIManager.h"

namespace tutorialtest {

class TutorialFormsTest : public gametest::FormScreensTest {
  protected:
    void SetUp() override {
        FormScreensTest::SetUp();
        Player().guide = false;
        SaveModel::ForceStorageSave();
    }

    // The record as the preference store holds it.
    static engine::Json StoredRecord() {
        return engine::Json::parse(engine::Prefs::GetString(SaveModel::SAVE_KEY, "{}"));
    }

    static int StateOf(const std::shared_ptr<UIBase>& form) {
        auto* animator = form && form->root
                             ? form->root->GetGameObject()->GetComponent<engine::Animator>()
                             : nullptr;
        return animator ? animator->GetInteger("State") : -1;
    }
};

}  // namespace tutorialtest
