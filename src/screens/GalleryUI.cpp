/*
 * Lists the picture sets as cards and lets the player unlock them or switch them in and out of
 * use. Redisplay creates the view, then Attach finds the gold label and builds the cards from one
 * answer of the gallery model, and Refresh writes the gold. Taps change the model first and then
 * redraw the card from its new state, so the view holds no ownership flags of its own. Card
 * handlers keep weak references, because a tap or a video reward may arrive after the form or the
 * card has gone.
 */
#include "screens/GalleryUI.h"

#include <string>

#include "core/Const.h"
#include "core/MessageCenter.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "progress/GalleryModel.h"
#include "progress/SaveModel.h"
#include "screens/FormViews.h"
#include "screens/HintUI.h"
#include "services/ViewUtils.h"
#include "services/native/AdsManager.h"

namespace {

constexpr int PICTURES_ON_A_CARD = 5;
constexpr engine::Color AFFORDABLE{1, 1, 1, 1};
constexpr engine::Color TOO_DEAR{1, 0, 0, 1};

// The state of the card's set in the model's answer; a set the answer lacks
// shows as not owned.
GalleryState StateOf(const std::vector<GalleryState>& states, const GalleryData& gd) {
    for (const GalleryState& state : states)
        if (state.gallery.id == gd.id) return state;
    // Only the set and its price terms come from the table record; the other fields keep their
    // defaults.
    GalleryState missing;
    missing.gallery = gd;
    missing.pay = gd.unlockType == Const::UNLOCK_TYPE_PAY;
    missing.price = gd.gold;
    return missing;
}

}  // namespace

std::shared_ptr<GalleryUI> GalleryUI::Create() {
    auto form = std::make_shared<GalleryUI>();
    form->Init();
    return form;
}

void GalleryUI::Init() {
    CurrentUIType().UIForms_Type = UIFormsType::PopUp;
    CurrentUIType().UIForms_ShowMode = UIFormsShowMode::PopUp;
    Redisplay();
}

void GalleryUI::Redisplay() {
    // Order matters: Attach needs the new root, and Refresh writes to the label that Attach looks
    // up.
    CreateAndAttachRoot(FORM_NAME);
    Attach();
    Refresh();
}

void GalleryUI::Attach() {
    // Emptied before the root check, so a failed view leaves no references to cards of the
    // previous one.
    _cards.clear();
    goldText.Reset();
    if (!root) return;
    FormViews::Bind(*this, "CloseBtn", FormViews::Call(*this, &GalleryUI::Close));
    FormViews::Label(*this, "HintText", "解锁更多图片");
    goldText = engine::Ref<engine::Text>(FindAChild<engine::Text>("Gold/Text"));
    InitItems();
}

void GalleryUI::Refresh() {
    if (engine::Text* label = goldText.Get())
        label->text = std::to_string(SaveModel::GetPlayer().gold);
}

void GalleryUI::InitItems() {
    engine::Transform* content = FindAChild("Content");
    if (!content) return;
    for (const GalleryState& state : GalleryModel::GetGalleryStates()) {
        const GalleryData& gd = state.gallery;
        engine::GameObject* card =
            ViewUtils::CreateFromTemplateAndSetParent(content, "GalleryItem");
        if (!card) continue;
        // Each card is named after its set, so a script can tap "GalleryItem4".
        card->name = "GalleryItem" + std::to_string(gd.id);
        // The offset counts the cards already stored, so this one must be added only after it is
        // placed. With cards 200 high and the gap of 12, the first moves by 0 and the third by 2 *
        // 212 = 424. A card that could not be created leaves no hole.
        engine::Transform* item = card->GetTransform();
        // Cards stack downwards from where the template puts the first one.
        if (engine::AnchoredRect* rect = card->GetAnchoredRect())
            rect->anchoredPosition.y -=
                static_cast<float>(_cards.size()) * (rect->GetSize().y + CARD_GAP);
        _cards.push_back({engine::Ref<engine::Transform>(item), gd});
        DrawCard(item, state);
    }
}

template <class Method>
std::function<void()> GalleryUI::CardCall(engine::Transform* item, const GalleryData& gd,
                                          Method method) {
    // The handler holds the form weakly and copies the set's record, since the list of states it
    // came from is gone by the time of a tap.
    std::weak_ptr<UIBase> weak = weak_from_this();
    engine::Ref<engine::Transform> card(item);
    return [weak, card, gd, method] {
        auto self = weak.lock();
        engine::Transform* at = card.Get();
        if (self && at) (static_cast<GalleryUI&>(*self).*method)(at, gd);
    };
}

void GalleryUI::InitSingleItem(engine::Transform* item, const GalleryData& gd) {
    if (!item) return;
    DrawCard(item, StateOf(GalleryModel::GetGalleryStates(), gd));
}

void GalleryUI::DrawCard(engine::Transform* item, const GalleryState& state) {
    if (!item) return;
    const GalleryData& gd = state.gallery;
    const bool owned = state.owned;
    const bool used = state.used;
    const bool pay = state.pay;

    if (FindAChild<engine::Text>(item, "Title")) ViewUtils::SetText(item, "Title", gd.name);
    for (int i = 1; i <= PICTURES_ON_A_CARD; ++i) {
        const std::string slot = "ItemGroup/Item" + std::to_string(i);
        const std::string image = slot + "/Bg/Image";
        if (FindAChild<engine::Image>(item, image))
            ViewUtils::SetImage(item, image, "img_" + gd.imgName + "_" + std::to_string(i));
        // The masks cover the sample pictures until the set is owned.
        SetActive(item, slot + "/Mask", !owned);
    }
    // For example, a set owned but not in use shows "Unlock" and hides "Choose", while a gold set
    // not yet owned shows the pay button and neither the video nor the unlock button.
    SetActive(item, "Choose", used);
    SetActive(item, "Unlock", owned && !used);
    SetActive(item, "ButtonGroup/UnlockBtn", owned);
    SetActive(item, "ButtonGroup/AdBtn", !owned && !pay);
    SetActive(item, "ButtonGroup/PayBtn", pay && !owned);
    if (FindAChild<engine::Text>(item, "PayBtn/Value")) {
        // The price is written for owned sets too, but its colour is set only while the set can
        // still be bought.
        ViewUtils::SetText(item, "PayBtn/Value", std::to_string(state.price));
        if (pay && !owned)
            ViewUtils::SetTextColor(item, "PayBtn/Value", state.affordable ? AFFORDABLE : TOO_DEAR);
    }

    // Binding replaces the button's listeners, so a card drawn again keeps one each.
    if (FindAChild<engine::Button>(item, "AdBtn"))
        ViewUtils::AddButtonClick(item, "AdBtn", CardCall(item, gd, &GalleryUI::OnClickAdBtn));
    if (FindAChild<engine::Button>(item, "PayBtn"))
        ViewUtils::AddButtonClick(item, "PayBtn", CardCall(item, gd, &GalleryUI::OnClickPay));
    if (FindAChild<engine::Button>(item, ""))
        ViewUtils::AddButtonClick(item, "", CardCall(item, gd, &GalleryUI::OnClickItem));
}

void GalleryUI::OnClickItem(engine::Transform* item, const GalleryData& gd) {
    // A tap toggles the set. When the model refuses to take it out of use, the hint explains the
    // minimum; the redraw below runs in either case and shows what the model decided.
    if (!GalleryModel::GalleryUsed(gd.id)) {
        GalleryModel::UseGallery(gd.id);  // a set not owned stays as it is
    } else if (!GalleryModel::UnloadGallery(gd.id)) {
        HintUI::Create(MIN_GALLERY_HINT);
    }
    InitSingleItem(item, gd);
}

void GalleryUI::OnClickAdBtn(engine::Transform* item, const GalleryData& gd) {
    AdsManager* ads = AdsManager::instance.Get();
    if (!ads) return;
    // The reward may come after the form or this card has gone: the set is
    // still unlocked, and drawn wherever it shows then. The native side may
    // report one video twice; it unlocks once.
    std::weak_ptr<UIBase> weak = weak_from_this();
    engine::Ref<engine::Transform> card(item);
    // Shared by pointer, so copies of the callback see the same flag.
    auto paid = std::make_shared<bool>(false);
    ads->ShowVideo([weak, card, gd, paid] {
        if (*paid) return;
        *paid = true;
        GalleryModel::UnlockGallery(gd.id);
        auto self = std::static_pointer_cast<GalleryUI>(weak.lock());
        if (!self) return;
        engine::Transform* at = card.Get();
        // Redisplay builds new cards, so the one tapped may be gone while the form lives on; the
        // set's id then finds its successor. If there is none, the null is passed on and drawing
        // does nothing.
        if (!at) at = self->CardOf(gd.id);
        self->InitSingleItem(at, gd);
    });
}

void GalleryUI::OnClickPay(engine::Transform* item, const GalleryData& gd) {
    // UseGold has no lower bound of its own, so this check has to come first. On failure it opens
    // the gold pop-up and nothing is changed.
    if (!SaveModel::CheckGold(gd.gold, true)) return;
    SaveModel::UseGold(gd.gold);
    GalleryModel::UnlockGallery(gd.id);
    // Read after both the payment and the unlock, so the one answer serves the bought card and the
    // prices of the others.
    const std::vector<GalleryState> states = GalleryModel::GetGalleryStates();
    DrawCard(item, StateOf(states, gd));
    // The gold left shows here, on the other prices and on the screens below.
    Refresh();
    RefreshPrices(states);
    SendMsg(MyMessageType::GAME_UI, MyMessage::REFRESH_RES);
}

// Null both for a set without a card and for a card whose object no longer exists.
engine::Transform* GalleryUI::CardOf(int galleryId) const {
    for (const Card& card : _cards)
        if (card.gd.id == galleryId) return card.item.Get();
    return nullptr;
}

void GalleryUI::RefreshPrices(const std::vector<GalleryState>& states) {
    for (const Card& card : _cards) {
        engine::Transform* item = card.item.Get();
        if (!item) continue;
        const GalleryState state = StateOf(states, card.gd);
        // Sets that are owned or not sold for gold have no price to recolour.
        if (!state.pay || state.owned) continue;
        ViewUtils::SetTextColor(item, "PayBtn/Value", state.affordable ? AFFORDABLE : TOO_DEAR);
    }
}
