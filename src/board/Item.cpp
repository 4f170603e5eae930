/*
 * Runs one board tile: its picture, its tap and press feedback, its hint blink and, on a bomb, the
 * countdown. Setup passes through a one-time lookup of the view's parts, which the entry points
 * repeat because they may run before the tile wakes. A tap goes to the owning screen through
 * gameUI, while an expired bomb is announced as a message on the screen's channel. During the
 * countdown the remaining seconds are written into the player record. Both bomb callbacks first
 * check that the tile's view is not being torn down, and a free function turns the whole grid into
 * its stored form.
 */
#include "board/Item.h"

#include <cmath>

#include "core/MessageCenter.h"
#include "core/iResourceManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "progress/GalleryModel.h"
#include "progress/SaveModel.h"
#include "services/PlatformHelper.h"
#include "services/TextTimer.h"
#include "services/ViewUtils.h"

namespace {

constexpr float BLINK_SCALE = 0.7f;      // the hint blink's small end
constexpr float BLINK_STEP_TIME = 0.5f;  // each way
constexpr float PRESS_TIME = 0.1f;
constexpr float FADE_IN_TIME = 0.2f;  // picture change
constexpr float FADE_IN_MAX_DELAY = 0.5f;
constexpr float BOMB_HINT_ALPHA = 0.5f;  // the bomb hint's dim end
constexpr float BOMB_HINT_STEP_TIME = 0.5f;

template <class T>
T* ChildComponent(const engine::GameObject* root, const char* path) {
    return PlatformHelper::GetTheChildComponent<T>(root, path);
}

}  // namespace

// Leaves out the widget references, the timer, the blink handle and _bound, so the copy looks up
// its own parts instead of driving the source tile's. A copied bomb keeps its seconds but has no
// running countdown until IsBomb is called on it.
Item::Item(const Item& other)
    : engine::Component(other),
      engine::PressHandler(other),
      engine::ReleaseHandler(other),
      itemType(other.itemType),
      pos(other.pos),
      gameUI(other.gameUI),
      totalSce(other.totalSce),
      nowSec(other.nowSec),
      lastSec(other.lastSec),
      hasItem(other.hasItem),
      isBomb(other.isBomb) {}

void Item::Awake() {
    Bind();
}

void Item::Bind() {
    if (_bound) return;
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    // Set only once a game object exists, so a call that comes too early can be repeated later.
    // After that it keeps the click from being hooked twice, which would hand one tap to the
    // screen two times.
    _bound = true;
    uiBtn = engine::Ref<engine::Button>(go->GetComponent<engine::Button>());
    image = engine::Ref<engine::Image>(ChildComponent<engine::Image>(go, "Image"));
    bg = engine::Ref<engine::Image>(ChildComponent<engine::Image>(go, "Bg"));
    rect = engine::Ref<engine::AnchoredRect>(go->GetAnchoredRect());
    engine::Transform* mark = PlatformHelper::FindTheChild(go, "CheckMark");
    checkMark = engine::Ref<engine::GameObject>(mark ? mark->GetGameObject() : nullptr);
    ViewUtils::AddButtonClick(go->GetTransform(), "", [this] { OnClickItem(); });
}

engine::CanvasGroup* Item::Group() {
    engine::GameObject* go = GetGameObject();
    if (!go) return nullptr;
    auto* group = go->GetComponent<engine::CanvasGroup>();
    // Added on first use, so callers get null only when the tile has no game object.
    return group ? group : go->AddComponent<engine::CanvasGroup>();
}

void Item::SetItemType(int typeIndex, int type) {
    Bind();
    std::string name = GalleryModel::GetImgByType(typeIndex, type, itemType);
    engine::Image* picture = image.Get();
    if (picture) picture->GetGameObject()->name = name;
    // GetImgByType has filled in itemType by now, so this tests the resolved type and not the one
    // passed in.
    if (itemType == -1) {
        if (GetGameObject()) GetGameObject()->SetActive(false);
        return;
    }
    if (picture) picture->sprite = iResourceManager::LoadSprite(name);
}

void Item::SetItemSize(float s) {
    Bind();
    float side = std::floor(s);
    if (engine::AnchoredRect* r = rect.Get()) r->SetSize({side, side});
}

void Item::SetAlpha(float) {
    if (engine::CanvasGroup* group = Group()) group->alpha = 0;
}

void Item::ChangeGallery(int galleryId, int type) {
    engine::CanvasGroup* group = Group();
    if (!group) return;
    // A fade still running from an earlier change would go on writing the opacity against the new
    // one.
    engine::Tweens::Kill(group);
    group->alpha = 0;
    SetAlpha(0);
    SetItemType(galleryId, type);
    // Each tile draws its own delay, so the board reappears scattered. With the longest delay a
    // tile is fully visible after 0.5 + 0.2 = 0.7 seconds.
    float delay = engine::Random::Range(0.0f, FADE_IN_MAX_DELAY);
    engine::FadeTo(group, 1, FADE_IN_TIME).SetDelay(delay);
}

void Item::OnClickItem() {
    Bind();
    if (engine::GameObject* mark = checkMark.Get()) mark->SetActive(true);
    gameUI.ClickItem(this);
}

void Item::CancleClick() {
    Bind();
    if (engine::GameObject* mark = checkMark.Get()) mark->SetActive(false);
    if (engine::Transform* t = GetTransform()) t->SetLocalScale({1, 1, 1});
}

void Item::Twinkle() {
    engine::Transform* t = GetTransform();
    if (!t) return;
    // Each half starts the next when it completes, and twinkleTween is overwritten each time, so
    // StopTwinkle can reach whichever half is running.
    twinkleTween = engine::ScaleTo(t, BLINK_SCALE, BLINK_STEP_TIME).OnComplete([this, t] {
        twinkleTween =
            engine::ScaleTo(t, SCALE_BIG, BLINK_STEP_TIME).OnComplete([this] { Twinkle(); });
    });
}

void Item::StopTwinkle() {
    if (twinkleTween.IsActive()) twinkleTween.Kill(false);
    twinkleTween.Reset();
    // The blink may be cut off at any size between 0.7 and 1, so the scale is put back by hand.
    if (engine::Transform* t = GetTransform()) t->SetLocalScale({1, 1, 1});
}

// Changes visibility only. hasItem, itemType and isBomb stay as they are, and ToStoredBoard goes
// by hasItem, so the caller has to clear that for the cell to be stored as empty.
void Item::fly() {
    if (GetGameObject()) GetGameObject()->SetActive(false);
}

void Item::IsBomb(bool bomb, int bombTime) {
    Bind();
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    ViewUtils::SetActive(go->GetTransform(), "Bg/Bomb", bomb);
    isBomb = bomb;
    if (!bomb) return;

    int seconds = BombCountdown::StartSeconds(bombTime);
    // Both start equal, so the first store is judged against the full starting time.
    nowSec = lastSec = static_cast<float>(seconds);

    TextTimer* timer = PlatformHelper::AddTheChildComponent<TextTimer>(go, "BombText");
    textTimer = engine::Ref<TextTimer>(timer);
    if (timer) {
        timer->setTextShow(false);
        timer->setFormat("{1}");
        timer->startTimingBySeconds(static_cast<int>(std::lround(nowSec)));
        timer->setUpdataCallback([this] { BombCallback(); });
        timer->setCallback([this] { SendGameOverMessage(); });
    } else {
        engine::Log::Warning("the tile has no bomb countdown label:" + go->name);
    }

    progress = engine::Ref<engine::Image>(ChildComponent<engine::Image>(go, "Progress"));

    if (auto* hint = ChildComponent<engine::Image>(go, "BombHint")) {
        // Ends the endless loop of an earlier call, so that two loops never drive the same image's
        // opacity.
        engine::Tweens::Kill(hint);
        engine::Tweens::NewSequence()
            .Append(engine::FadeTo(hint, BOMB_HINT_ALPHA, BOMB_HINT_STEP_TIME))
            .Append(engine::FadeTo(hint, 1, BOMB_HINT_STEP_TIME))
            .SetLoops(-1)
            .SetTarget(hint);
    }
}

void Item::BombCallback() {
    TextTimer* timer = textTimer.Get();
    // The record's bomb seconds now belong to the next attempt's board.
    if (!timer || PieceLeaving(this)) return;
    nowSec = timer->getTime() / 10000.0f;
    // Saving forces a storage write, so it happens only when enough has changed since lastSec and
    // not on each update.
    if (BombCountdown::DueForStoring(lastSec, nowSec)) {
        lastSec = nowSec;
        SaveModel::GetPlayer().currentLevel.bobmTime = BombCountdown::StoredSeconds(nowSec);
        SaveModel::ForceStorageSave();
    }
    if (engine::Image* ring = progress.Get())
        ring->fillAmount = BombCountdown::RingFill(nowSec, totalSce);
    if (BombCountdown::ShowsDigits(nowSec)) timer->showText = true;
}

void Item::SendGameOverMessage() {
    if (PieceLeaving(this)) return;
    // Cleared before the message goes out, so a board stored from here on no longer records this
    // tile as a bomb.
    isBomb = false;
    if (engine::GameObject* go = GetGameObject())
        ViewUtils::SetActive(go->GetTransform(), "Bg/Bomb", false);
    MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::TIME_OUT);
    if (TextTimer* timer = textTimer.Get()) timer->stopTiming();
}

void Item::OnPointerDown(engine::PointerEvent&) {
    if (engine::Transform* t = GetTransform()) engine::ScaleTo(t, SCALE_SMALL, PRESS_TIME);
}

void Item::OnPointerUp(engine::PointerEvent&) {
    if (engine::Transform* t = GetTransform()) engine::ScaleTo(t, SCALE_BIG, PRESS_TIME);
}

void Item::MyClick(const engine::PointerEvent&) {
    engine::Log::Info("点击");
}

bool PieceLeaving(const engine::Component* piece) {
    if (!piece || piece->IsPendingDestroy() || piece->IsDestroyed()) return true;
    // Walks up to the root because a view can be marked for destruction at a higher object while
    // the tile itself is not marked yet. A null piece counts as leaving.
    for (const engine::Transform* t = piece->GetTransform(); t; t = t->GetParent()) {
        const engine::GameObject* go = t->GetGameObject();
        if (!go || go->IsPendingDestroy() || go->IsDestroyed()) return true;
    }
    return false;
}

StoredBoard ToStoredBoard(const ItemList& board) {
    StoredBoard stored;
    for (const auto& line : board)
        for (const auto& cell : line) {
            const Item* tile = cell.Get();
            // Removed tiles keep their itemType, so hasItem decides whether the cell is stored as
            // -1.
            stored.itemTypeList.push_back(tile && tile->hasItem ? tile->itemType : -1);
            if (tile && tile->isBomb) {
                // The cell was just appended, so its flat index is the size less one: with rows of
                // 10, the third cell of the second row is entry 13 and gets index 12. If several
                // tiles carry a bomb, the last one wins.
                stored.bobmPos = static_cast<int>(stored.itemTypeList.size()) - 1;
                stored.bobmTime = BombCountdown::StoredSeconds(tile->nowSec);
            }
        }
    return stored;
}
