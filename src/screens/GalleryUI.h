#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/ConfigRecords.h"
#include "engine/GameObject.h"
#include "engine/widgets/Text.h"
#include "ui/UIBase.h"

struct GalleryState;

// The picture-set pop-up: one card per configured set, in table order, with
// five sample pictures, the title, whether the set is in use or only owned,
// and the ways to unlock it (gold or a rewarded video). Tapping an owned card
// puts it into use or takes it out; the gallery rules decide what is allowed.
class GalleryUI : public UIBase {
    PL_FORM(GalleryUI)

  public:
    static constexpr const char* MIN_GALLERY_HINT = "至少需要选择3个地图集";
    // Vertical space between two cards in the list.
    static constexpr float CARD_GAP = 12;

    engine::Ref<engine::Text> goldText;

    static std::shared_ptr<GalleryUI> Create();
    void Init();
    void Redisplay() override;
    void Attach();
    void Refresh();

    // One card per set under "Content", all drawn from one answer of the
    // gallery rules.
    void InitItems();
    // Draws the card of the set again from the rules (called after every change).
    void InitSingleItem(engine::Transform* item, const GalleryData& gd);

    void OnClickItem(engine::Transform* item, const GalleryData& gd);
    void OnClickAdBtn(engine::Transform* item, const GalleryData& gd);
    void OnClickPay(engine::Transform* item, const GalleryData& gd);

    // The card of the set in the view now showing, or null.
    engine::Transform* CardOf(int galleryId) const;

  private:
    struct Card {
        engine::Ref<engine::Transform> item;
        GalleryData gd;
    };
    std::vector<Card> _cards;

    // A card's handler that runs while both the form and the card exist.
    template <class Method>
    std::function<void()> CardCall(engine::Transform* item, const GalleryData& gd, Method method);
    // Draws one card from the state of its set.
    void DrawCard(engine::Transform* item, const GalleryState& state);
    // The price labels of the locked sets follow the gold left.
    void RefreshPrices(const std::vector<GalleryState>& states);
};
