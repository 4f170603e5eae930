#pragma once

// The gallery, hint and confirmation forms on the built asset tree: a game
// screen's world (see FormScreensFixture.h) with the shipped picture sets, so
// that every card finds its pictures; a bridge object on the desktop stand-in
// in manual mode, so a video is paid only when a test calls back; the gold
// shop hook and the REFRESH_RES messages counted; and the colour and the
// picture of a child.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FormScreensFixture.h"
#include "NativeReset.h"
#include "core/Config.h"
#include "core/MessageCenter.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "progress/GalleryModel.h"
#include "screens/GalleryUI.h"
#include "services/PlatformHelper.h"
#include "services/native/AdsManager.h"
#include "services/native/DesktopBridge.h"
#include "ui/UIManager.h"

namespace gallerytest {

using engine::Json;

class GalleryFormsTest : public gametest::FormScreensTest {
  protected:
    void SetUp() override {
        FormScreensTest::SetUp();
        ForgetNativeSide();
        std::ifstream file(std::string(PAIRLINK_ASSET_ROOT) + "/Config/Gallery.json");
        std::stringstream text;
        text << file.rdbuf();
        Config::Instance()->data["Gallery"] = Json::parse(text.str());
        GalleryModel::Reset();
        ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        MessageCenter::AddMsgListener(
            MyMessageType::GAME_UI,
            MessageCenter::DelMessageDelivery::Anonymous([this](const KeyValuesUpdate& kv) {
                if (kv.Key() == MyMessage::REFRESH_RES) ++goldRefreshes;
            }));
    }
    void TearDown() override {
        FormScreensTest::TearDown();
        ForgetNativeSide();
    }

    // Owned sets and those of them in use, as the record holds them.
    void Own(std::vector<int> owned, std::vector<int> used) {
        Player().galleryIds = std::move(owned);
        Player().currentGalleryIds = std::move(used);
        SaveModel::ForceStorageSave();
        GalleryModel::Refresh();
    }

    static Json StoredRecord() {
        return Json::parse(engine::Prefs::GetString(SaveModel::SAVE_KEY, "{}"));
    }
    static std::vector<int> StoredIds(const char* member) {
        std::vector<int> ids;
        const Json record = StoredRecord();
        for (const auto& id : record[member]) ids.push_back(id.get<int>());
        return ids;
    }

    static engine::Color ColourOf(gametest::ViewRoot parent, const std::string& path) {
        engine::Transform* child = Child(parent, path);
        auto* label = child ? child->GetGameObject()->GetComponent<engine::Text>() : nullptr;
        return label ? label->color : engine::Color::Clear();
    }
    static std::string SpriteOf(gametest::ViewRoot parent, const std::string& path) {
        engine::Transform* child = Child(parent, path);
        auto* image = child ? child->GetGameObject()->GetComponent<engine::Image>() : nullptr;
        return image && image->sprite ? image->sprite->path : "<no sprite " + path + ">";
    }

    // Waits out the opening punch of the pop-up, which moves the cards near
    // its edges further than a finger's press and release may drift.
    std::shared_ptr<GalleryUI> OpenGallery() {
        auto gallery = GalleryUI::Create();
        Seconds(0.5);
        return gallery;
    }

    AdsManager* ads = nullptr;
    int goldRefreshes = 0;
};

}  // namespace gallerytest
