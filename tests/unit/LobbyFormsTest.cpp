// The lobby and the settings pop-up: their views, labels and buttons, the
// lobby's gold label and its one message, the three switches and the two
// pages the settings open.
#include <filesystem>
#include <fstream>
#include <functional>

#include "LobbyFormsFixture.h"
#include "engine/Log.h"
#include "screens/GalleryUI.h"
#include "screens/GoldNotEnoughUI.h"
#include "screens/IntroductionUI.h"
#include "screens/NoviceGuideUI.h"
#include "services/AudioManager.h"
#include "services/Toast.h"
#include "services/native/DesktopBridge.h"
#include "services/native/NativeBridge.h"

using namespace lobbytest;

namespace {

// ------------------------------------------------------------------ building

TEST_F(LobbyFormsTest, FormsTakeTheirLayersAndShowModes) {
    auto lobby = OpenLobby();
    ASSERT_NE(lobby, nullptr);
    auto settings = SettingUI::Create();
    struct Case {
        std::shared_ptr<UIBase> form;
        UIFormsType layer;
        UIFormsShowMode mode;
    };
    for (const Case& c : {Case{lobby, UIFormsType::Normal, UIFormsShowMode::Normal},
                          Case{settings, UIFormsType::PopUp, UIFormsShowMode::PopUp}}) {
        SCOPED_TRACE(c.form->uiName);
        EXPECT_EQ(c.form->CurrentUIType().UIForms_Type, c.layer);
        EXPECT_EQ(c.form->CurrentUIType().UIForms_ShowMode, c.mode);
        EXPECT_EQ(c.form->root->GetParent(), UIManager::GetInstance()->LayerNode(c.layer));
        EXPECT_TRUE(c.form->IsShowing());
    }
    EXPECT_EQ(CurrentScreen(), "MainUI");
    EXPECT_EQ(PopUps(), Names{"SettingUI"});
}

// ------------------------------------------------------------------ lobby

TEST_F(LobbyFormsTest, TheManagersLobbyIsTheLobbyForm) {
    auto lobby = OpenLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(UIManager::GetInstance()->GetLobbyView(), lobby);
    EXPECT_EQ(TextOf(lobby, "GalleryBtn/Text"), "GALLERY");
    EXPECT_EQ(TextOf(lobby, "NoadBtn/Text"), "No Ads");
    EXPECT_EQ(TextOf(lobby, "HelpBtn/Text"), "HELP");
    EXPECT_EQ(TextOf(lobby, "Gold/Text"), std::to_string(Player().gold));
    ASSERT_TRUE(lobby->goldText);
    EXPECT_EQ(lobby->goldText->GetTransform(), Child(lobby, "Gold/Text"));
}

// The developer's button that wipes the record is shown by the template and
// hidden by the lobby, on every rebuild.
TEST_F(LobbyFormsTest, TheClearButtonIsHiddenThoughTheTemplateShowsIt) {
    std::ifstream file(std::filesystem::path(PAIRLINK_ASSET_ROOT) / "Prefabs/UI/MainUI.json");
    const engine::Json view = engine::Json::parse(file);
    bool shownInTemplate = false;
    std::function<void(const engine::Json&)> visit = [&](const engine::Json& node) {
        if (node.value("name", "") == "ClearBtn") shownInTemplate = node.value("active", true);
        for (const auto& child : node.value("children", engine::Json::array())) visit(child);
    };
    visit(view);
    ASSERT_TRUE(shownInTemplate);

    auto lobby = OpenLobby();
    EXPECT_FALSE(Active(lobby, "ClearBtn"));
    lobby->Redisplay();
    Frames(1);
    EXPECT_FALSE(Active(lobby, "ClearBtn"));
    EXPECT_TRUE(Active(lobby, "PlayBtn"));
}

TEST_F(LobbyFormsTest, TheClearActionStartsANewRecord) {
    auto lobby = OpenLobby();
    Player().gold = 5;
    Player().level = 9;
    const std::string name = Player().name;
    SaveModel::ForceStorageSave();
    lobby->OnClickClear();
    EXPECT_NE(Player().name, name);
    EXPECT_EQ(Player().level, 1);
    EXPECT_EQ(StoredRecord()["name"].get<std::string>(), Player().name);
}

// Only a gold change re-reads the gold; the other messages of the channel,
// and the same key on another channel, leave the label alone.
TEST_F(LobbyFormsTest, OnlyAGoldChangeRefreshesTheGoldLabel) {
    auto lobby = OpenLobby();
    const std::string before = TextOf(lobby, "Gold/Text");
    Player().gold = 4321;
    struct Case {
        int channel;
        int key;
        const char* shown;
    };
    for (const Case& c : {Case{MyMessageType::GAME_UI, MyMessage::TIME_OUT, before.c_str()},
                          Case{MyMessageType::GAME_UI, MyMessage::REFRESH_STAR, before.c_str()},
                          Case{MyMessageType::HINT_UI, MyMessage::REFRESH_RES, before.c_str()},
                          Case{MyMessageType::GAME_UI, MyMessage::REFRESH_RES, "4321"}}) {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.key));
        MessageCenter::SendMessage(c.channel, c.key, 100);
        EXPECT_EQ(TextOf(lobby, "Gold/Text"), c.shown);
        EXPECT_EQ(CurrentScreen(), "MainUI");
        EXPECT_TRUE(PopUps().empty());
    }
}

// A rebuilt view listens once, through its new label; a view that goes takes
// its listener with it.
TEST_F(LobbyFormsTest, TheLobbyListensOnceWhileItsViewLives) {
    const size_t others = GameUiListeners();
    auto lobby = OpenLobby();
    EXPECT_EQ(GameUiListeners(), others + 1);
    lobby->Redisplay();
    lobby->Redisplay();
    Frames(2);
    EXPECT_EQ(GameUiListeners(), others + 1);
    Player().gold = 77;
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, 7);
    EXPECT_EQ(TextOf(lobby, "Gold/Text"), "77");

    lobby->Destroy();
    Frames(1);
    EXPECT_FALSE(lobby->root);
    EXPECT_EQ(GameUiListeners(), others);
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, 7);
}

// Lobby, a level, and home again: one lobby on screen, listening once, its
// gold label current.
TEST_F(LobbyFormsTest, GoingHomeFromALevelShowsTheLobbyAgain) {
    const size_t others = GameUiListeners();
    Player().guide = true;
    auto lobby = OpenLobby();
    TapChild(lobby, "PlayBtn");
    ASSERT_EQ(CurrentScreen(), "GameUI");
    auto game = Form<GameUI>("GameUI");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(lobby->root);

    engine::LogCapture log;
    game->BackToMainUI();
    Frames(1);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
    EXPECT_EQ(CurrentScreen(), "MainUI");
    EXPECT_FALSE(game->root);  // the level's view went; the form stays as history
    auto home = Form<MainUI>("MainUI");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->IsShowing());
    EXPECT_EQ(GameUiListeners(), others + 1);
    Player().gold = 1234;
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_RES, 1);
    EXPECT_EQ(TextOf(home, "Gold/Text"), "1234");
}

// A gold change made by the gold shop's video reaches the lobby's label.
TEST_F(LobbyFormsTest, GoldFromTheShopShowsInTheLobby) {
    ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    auto lobby = OpenLobby();
    const int gold = Player().gold;
    TapChild(lobby, "Gold");
    ASSERT_EQ(PopUps(), Names{"GoldNotEnoughUI"});
    Seconds(0.5);  // the shop's opening punch
    TapChild(Form<UIBase>("GoldNotEnoughUI"), "AdBtn");
    ads->OnJavaBack();
    Frames(1);
    EXPECT_EQ(Player().gold, gold + 100);
    EXPECT_EQ(TextOf(lobby, "Gold/Text"), std::to_string(gold + 100));
}

struct ButtonCase {
    const char* button;
    bool guide;
    // What the tap opened: the current screen, the pop-ups, and the form whose
    // placeholder may answer instead while that form is not built.
    std::string screen;
    Names popUps;
    std::string formOrPlaceholder;
};

// Each lobby button opens its form; the tutorial comes before the first game.
TEST_F(LobbyFormsTest, EachButtonOpensItsForm) {
    const std::vector<ButtonCase> cases = {
        {"Gold", false, "MainUI", {"GoldNotEnoughUI"}, ""},
        {"SetBtn", false, "MainUI", {"SettingUI"}, ""},
        {"PlayBtn", true, "GameUI", {}, ""},
        {"PlayBtn", false, "", {}, "NoviceGuide"},
        {"GalleryBtn", false, "", {}, "GalleryUI"},
        {"HelpBtn", false, "", {}, "IntroductionUI"},
        {"NoadBtn", false, "MainUI", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.guide ? " after the tutorial" : ""));
        ResetForms();
        Player().guide = c.guide;
        auto lobby = OpenLobby();
        ASSERT_NE(lobby, nullptr);
        engine::LogCapture log;
        TapChild(lobby, c.button);
        Frames(1);
        if (c.formOrPlaceholder.empty()) {
            EXPECT_EQ(CurrentScreen(), c.screen);
            EXPECT_EQ(PopUps(), c.popUps);
            EXPECT_EQ(log.Count(engine::LogLevel::WARNING), 0);
        } else {
            EXPECT_TRUE(Registered(c.formOrPlaceholder) ||
                        log.Contains(engine::LogLevel::WARNING, "not built yet"))
                << c.formOrPlaceholder;
            EXPECT_FALSE(Registered("GameUI"));
        }
        EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
        EXPECT_TRUE(browsed.empty());
    }
}

// ------------------------------------------------------------------ settings

TEST_F(LobbyFormsTest, SettingsShowTheirTexts) {
    OpenLobby();
    auto settings = SettingUI::Create();
    const std::vector<std::pair<const char*, const char*>> labels = {
        {"TitleText", "设置"},     {"Sound/Text", "Sound"},        {"Music/Text", "Music"},
        {"Notify/Text", "Notify"}, {"PrivacyBtn/Text", "PRIVACY"}, {"TermsBtn/Text", "TERMS"},
        {"ScoreBtn/Text", "RATE"}, {"ShareBtn/Text", "SHARE"},
    };
    for (const auto& [path, text] : labels) EXPECT_EQ(TextOf(settings, path), text) << path;
}

// On the desktop RATE and SHARE are hidden: PRIVACY and TERMS take their row
// and the panel ends under them, once however often the view is attached.
TEST_F(LobbyFormsTest, SettingsWithoutTheirLastRowEndUnderPrivacyAndTerms) {
    OpenLobby();
    auto settings = SettingUI::Create();
    auto rectOf = [&](const char* path) {
        return Child(settings, path)->GetGameObject()->GetAnchoredRect();
    };
    EXPECT_FALSE(Active(settings, "ScoreBtn"));
    EXPECT_FALSE(Active(settings, "ShareBtn"));
    const float panelHeight = rectOf("Panel")->sizeDelta.y;
    const float row = rectOf("ScoreBtn")->anchoredPosition.y;
    EXPECT_EQ(rectOf("PrivacyBtn")->anchoredPosition.y, row);
    EXPECT_EQ(rectOf("TermsBtn")->anchoredPosition.y, row);
    EXPECT_LT(panelHeight, 920.0f);
    settings->Attach();
    EXPECT_EQ(rectOf("Panel")->sizeDelta.y, panelHeight);
    EXPECT_EQ(rectOf("PrivacyBtn")->anchoredPosition.y, row);
}

// Whatever the record holds, each switch shows exactly the image of its value.
TEST_F(LobbyFormsTest, EachSwitchShowsExactlyOneImageOfItsValue) {
    OpenLobby();
    for (int bits = 0; bits < 8; ++bits) {
        const bool sound = bits & 1, music = bits & 2, notify = bits & 4;
        SCOPED_TRACE(std::to_string(bits));
        Player().soundSwitch = sound;
        Player().musicSwitch = music;
        Player().notifySwitch = notify;
        auto settings = SettingUI::Create();
        for (const auto& [row, on] : std::vector<std::pair<std::string, bool>>{
                 {"Sound", sound}, {"Music", music}, {"Notify", notify}}) {
            EXPECT_EQ(Active(settings, row + "/SwitchBtn/OnImage"), on) << row;
            EXPECT_EQ(Active(settings, row + "/SwitchBtn/OffImage"), !on) << row;
        }
        settings->Close();
        Frames(1);
    }
}

struct SwitchCase {
    const char* row;
    const char* recordKey;
    std::function<bool()> value;
    bool storedAtOnce;
};

// Two taps bring each switch back; each tap flips only its own value and its
// images. Sound and music reach the stored record at once, the notification
// switch with the record's next save.
TEST_F(LobbyFormsTest, EachSwitchTogglesTwiceBackAndStoresItsValue) {
    const std::vector<SwitchCase> cases = {
        {"Sound", "soundSwitch", [] { return SaveModel::SoundSwith(); }, true},
        {"Music", "musicSwitch", [] { return SaveModel::MusicSwith(); }, true},
        {"Notify", "notifySwitch", [] { return SaveModel::NotifySwitch(); }, false},
    };
    OpenLobby();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        SaveModel::CreateSave();
        auto settings = OpenSettings();
        const std::string row = c.row;
        const bool first = c.value();
        for (bool expected : {!first, first}) {
            SCOPED_TRACE(expected);
            const engine::Json storedBefore = StoredRecord();
            TapChild(settings, row + "/SwitchBtn");
            EXPECT_EQ(c.value(), expected);
            EXPECT_EQ(Active(settings, row + "/SwitchBtn/OnImage"), expected);
            EXPECT_EQ(Active(settings, row + "/SwitchBtn/OffImage"), !expected);
            if (c.storedAtOnce) {
                EXPECT_EQ(StoredRecord()[c.recordKey].get<bool>(), expected);
            } else {
                EXPECT_EQ(StoredRecord(), storedBefore);
                SaveModel::ForceStorageSave();
                EXPECT_EQ(StoredRecord()[c.recordKey].get<bool>(), expected);
            }
            // The other switches keep their values and images.
            for (const char* other : {"Sound", "Music", "Notify"}) {
                if (row == other) continue;
                EXPECT_TRUE(Active(settings, std::string(other) + "/SwitchBtn/OnImage")) << other;
                EXPECT_FALSE(Active(settings, std::string(other) + "/SwitchBtn/OffImage")) << other;
            }
        }
        EXPECT_EQ(c.value(), first);
        settings->Close();
        Frames(1);
    }
}

// The music switch silences and resumes the background music at once; the
// sound switch leaves the music playing.
TEST_F(LobbyFormsTest, OnlyTheMusicSwitchActsOnTheMusic) {
    OpenLobby();
    AudioManager* audio = AudioManager::Instance();
    audio->PlayBGM("Sound/bg");
    auto settings = OpenSettings();
    TapChild(settings, "Sound/SwitchBtn");
    TapChild(settings, "Notify/SwitchBtn");
    EXPECT_FALSE(audio->musicSource->mute);
    for (bool on : {false, true}) {
        TapChild(settings, "Music/SwitchBtn");
        EXPECT_EQ(audio->musicSource->mute, !on);
    }
}

TEST_F(LobbyFormsTest, TheDefaultPagesShipInTheAssetTree) {
    for (const char* page : {"Web/privacy.html", "Web/terms.html"})
        EXPECT_NE(engine::Browser::AssetPageUrl(page), "") << page;
    for (const std::string& address : {SettingUI::PrivacyUrl(), SettingUI::TermsUrl()})
        EXPECT_TRUE(engine::Browser::IsWebAddress(address) ||
                    !engine::Browser::AssetPageUrl(address).empty())
            << address;
}

// PRIVACY and TERMS open the pages the build names; RATE and SHARE are not shown.
TEST_F(LobbyFormsTest, ThePageButtonsOpenTheConfiguredPages) {
    auto handedOn = [](const std::string& address) {
        return engine::Browser::IsWebAddress(address) ? address
                                                      : engine::Browser::AssetPageUrl(address);
    };
    struct Case {
        const char* button;
        Names pages;
    };
    const std::vector<Case> cases = {
        {"PrivacyBtn", {handedOn(SettingUI::PrivacyUrl())}},
        {"TermsBtn", {handedOn(SettingUI::TermsUrl())}},
        {"ScoreBtn", {}},
        {"ShareBtn", {}},
    };
    EXPECT_NE(handedOn(SettingUI::PrivacyUrl()), handedOn(SettingUI::TermsUrl()));
    OpenLobby();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        browsed.clear();
        auto settings = OpenSettings();
        const engine::Json record = StoredRecord();
        engine::LogCapture log;
        // RATE and SHARE are not shown here, and their place is PRIVACY's
        // and TERMS's: a hidden button is not pressed at all.
        if (c.pages.empty()) {
            EXPECT_FALSE(Active(settings, c.button));
            settings->Close();
            Frames(1);
            continue;
        }
        TapChild(settings, c.button);
        EXPECT_EQ(browsed, c.pages);
        EXPECT_EQ(log.Count(engine::LogLevel::WARNING), 0);
        for (const auto& page : browsed) EXPECT_FALSE(page.empty());
        // The pop-up stays, and nothing else happens.
        EXPECT_EQ(PopUps(), Names{"SettingUI"});
        EXPECT_EQ(StoredRecord(), record);
        EXPECT_TRUE(DesktopBridge::Requests().empty());
        settings->Close();
        Frames(1);
    }
}

TEST_F(LobbyFormsTest, TheCloseButtonClosesTheSettings) {
    auto lobby = OpenLobby();
    auto settings = OpenSettings();
    TapChild(settings, "CloseBtn");
    Frames(1);
    EXPECT_FALSE(Registered("SettingUI"));
    EXPECT_TRUE(PopUps().empty());
    EXPECT_FALSE(settings->root);
    EXPECT_TRUE(lobby->IsShowing());
}

}  // namespace

namespace {

// A phone's native side, as far as rating goes: it is mobile and notes calls.
class PhoneBridge : public NativeBridge {
  public:
    void Call(const std::string& method) override { calls.push_back(method); }
    bool IsMobile() const override { return true; }
    std::vector<std::string> calls;
};

// Every button answers, or is not there: a page that cannot be opened says so
// in a toast; No Ads and SHARE never can do anything and are hidden, RATE is
// shown where a native side can rate (a phone) and asks it to.
TEST_F(LobbyFormsTest, EveryButtonAnswersOrIsNotShown) {
    auto lobby = OpenLobby();
    EXPECT_FALSE(Active(lobby, "NoadBtn"));
    EXPECT_TRUE(Active(lobby, "HelpBtn"));

    struct Case {
        const char* name;
        bool phone;
        bool rateShown;
    };
    for (const Case& c : {Case{"desktop", false, false}, Case{"phone", true, true}}) {
        SCOPED_TRACE(c.name);
        ForgetNativeSide();
        auto phone = std::make_shared<PhoneBridge>();
        engine::GameObject* native = nullptr;
        if (c.phone) {
            native = engine::GameObject::Create("AdsManager");
            native->AddComponent<AdsManager>();
            AdsManager::_androidBridge = phone;
        }
        auto settings = OpenSettings();
        EXPECT_EQ(Active(settings, "ScoreBtn"), c.rateShown);
        EXPECT_FALSE(Active(settings, "ShareBtn"));
        if (c.rateShown) {
            TapChild(settings, "ScoreBtn");
            EXPECT_EQ(phone->calls, std::vector<std::string>{"Appraise"});
        }
        settings->Close();
        Frames(2);
        if (native) engine::Destroy(native);
        Frames(1);
    }
    ForgetNativeSide();

    // A page that cannot be opened: the player is told, and each tap answers.
    engine::Browser::SetOpener([](const std::string&) { return false; });
    auto settings = OpenSettings();
    for (const char* button : {"PrivacyBtn", "TermsBtn"}) {
        SCOPED_TRACE(button);
        Frames(int(Toast::SECONDS * 60) + 2);
        EXPECT_EQ(Toast::ShowingText(), "");
        TapChild(settings, button);
        EXPECT_EQ(Toast::ShowingText(), SettingUI::PAGE_NOT_OPENED);
        Frames(int(Toast::SECONDS * 60) + 2);
        EXPECT_EQ(Toast::ShowingText(), "");
    }
}

}  // namespace
