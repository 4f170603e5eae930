#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "board/BoardTypes.h"
#include "board/BombCountdown.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/widgets/EventSystem.h"
#include "progress/SaveModel.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
}  // namespace engine

class GameUI;
class TextTimer;

// The game screen a tile hands its taps to. It is made from a pointer to the
// screen (item->gameUI = this) or to anything else with a ClickItem(Item*)
// method, such as a stand-in screen in tests. The screen's class needs to be
// complete only where the pointer is given, so the tile does not depend on it.
// When the screen is a shared object the handle notices that it is gone and
// then hands nothing over.
class GameUIRef {
  public:
    GameUIRef() = default;
    GameUIRef(std::nullptr_t) {}
    template <class Screen>
    GameUIRef(Screen* screen) {
        if (!screen) return;
        _screen = static_cast<const void*>(screen);
        if constexpr (std::is_same_v<std::remove_cv_t<Screen>, GameUI>) _gameUI = screen;
        if constexpr (requires { screen->weak_from_this(); }) {
            auto weak = screen->weak_from_this();
            if (!weak.expired()) {
                _alive = weak;
                _tracked = true;
            }
        }
        _click = [screen](Item* item) {
            if constexpr (requires { screen->ClickItem(item); })
                screen->ClickItem(item);
            else
                screen->ClickItem(*item);
        };
    }
    template <class Screen>
    GameUIRef(const std::shared_ptr<Screen>& screen) : GameUIRef(screen.get()) {}

    // The game screen, when the handle was made from one and it is still there.
    GameUI* Get() const { return Alive() ? _gameUI : nullptr; }
    operator GameUI*() const { return Get(); }
    GameUI* operator->() const { return Get(); }
    // A screen was given and is still there.
    bool Alive() const { return _screen && (!_tracked || !_alive.expired()); }
    // Made from this object.
    bool Is(const void* screen) const { return screen && Alive() && _screen == screen; }

    // Hands the tile to the screen's ClickItem; false when there is no screen.
    bool ClickItem(Item* item) const {
        if (!Alive() || !_click) return false;
        _click(item);
        return true;
    }

  private:
    const void* _screen = nullptr;
    GameUI* _gameUI = nullptr;
    std::weak_ptr<const void> _alive;
    bool _tracked = false;
    std::function<void(Item*)> _click;
};

// The tile component that sits on every cell of the board grid, border cells
// included, on the root of a "GameItem" view. It shows the tile picture, the
// selection mark and, on a bomb tile, the countdown digits and ring; it turns
// taps into ClickItem calls of the game screen, plays the press, hint blink
// and picture change animations, keeps the stored bomb countdown up to date
// and announces the bomb's expiry on the game screen's message channel.
class Item : public engine::Component, public engine::PressHandler, public engine::ReleaseHandler {
    PL_COMPONENT(Item)

  public:
    static constexpr float SCALE_SMALL = 0.8f;  // while pressed
    static constexpr float SCALE_BIG = 1.0f;    // at rest
    static constexpr int TOTAL_TIME =
        BombCountdown::TOTAL_TIME;  // bomb seconds when none are given
    static constexpr int TIP_TIME =
        BombCountdown::TIP_TIME;  // the bomb shows its digits below this

    // Picture type within the current picture set, 1..typeCount; -1 for a
    // border cell or a cell stored as empty.
    std::int32_t itemType = -1;
    engine::Ref<engine::Image> image;         // "Image": the picture, named after its sprite
    engine::Ref<engine::Image> bg;            // "Bg": the tile body
    engine::Ref<engine::Button> uiBtn;        // the button on the tile's root
    engine::Ref<engine::AnchoredRect> rect;   // the root's rectangle
    Point pos;         // the grid cell the tile stands in, kept equal to its place in itemList
    GameUIRef gameUI;  // the screen that owns the tile
    engine::Ref<engine::GameObject> checkMark;  // "CheckMark": the selection mark
    engine::Ref<TextTimer> textTimer;           // the bomb countdown, on a bomb tile only
    std::int32_t totalSce = TOTAL_TIME;         // full bomb time for the ring
    engine::Ref<engine::Image> progress;        // "Progress": the bomb ring
    float nowSec = 0;                           // bomb seconds remaining
    float lastSec = 0;                          // bomb seconds remaining when last stored
    engine::TweenHandle twinkleTween;           // the running step of the hint blink
    bool hasItem = false;  // a tile stands in this cell (false for border cells and removed tiles)
    // Carries a bomb countdown; stays set when the tile is linked away and is
    // cleared when the bomb goes off.
    bool isBomb = false;

    Item() = default;
    // A copy (an instantiated tile) keeps the cell's data and finds its own
    // view parts when it wakes up.
    Item(const Item& other);

    // Shows picture `type` of picture set `typeIndex` (folded into the set's
    // range) and stores the shown type in itemType. Type -1 makes the whole
    // tile inactive; an inactive tile is never made active here.
    void SetItemType(int typeIndex, int type);
    // The root becomes a square of side floor(s).
    void SetItemSize(float s);
    // Hides the tile: its opacity becomes 0 whatever value is passed.
    void SetAlpha(float alpha);
    // Fades the tile out and back in with the picture of another set, after a
    // random delay of up to half a second.
    void ChangeGallery(int galleryId, int type);
    // The tile's own click: shows the mark and hands the tile to the screen.
    void OnClickItem();
    // Hides the mark and sets the scale back to 1 at once.
    void CancleClick();
    // Hint blink: scale 0.7 and back, half a second each way, until stopped.
    void Twinkle();
    void StopTwinkle();
    // A removed tile vanishes at once.
    void fly();
    // Makes the tile a bomb with bombTime seconds (40 when not above 0), or not.
    void IsBomb(bool isBomb, int bombTime);
    // Every frame of the bomb countdown: ring, digits, stored seconds.
    void BombCallback();
    // The bomb went off: the marker goes and the screen hears TIME_OUT.
    void SendGameOverMessage();

    void OnPointerDown(engine::PointerEvent& eventData) override;
    void OnPointerUp(engine::PointerEvent& eventData) override;
    // Press entry point a view may call; only writes a log line.
    void MyClick(const engine::PointerEvent& data);

  protected:
    void Awake() override;

  private:
    // Finds the parts of the view and hooks the click, once.
    void Bind();
    engine::CanvasGroup* Group();

    bool _bound = false;
};

// The board as the player record keeps it: each cell's picture type, row by
// row (-1 where no tile stands), and the bomb tile's place and whole seconds.
StoredBoard ToStoredBoard(const ItemList& board);

// The piece's object, or one above it, is being destroyed: its game screen
// went (a new attempt replaced it this frame), so what it still reports
// belongs to no board and must not reach the screen that follows.
bool PieceLeaving(const engine::Component* piece);
