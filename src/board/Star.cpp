/*
 * Runs a path piece through its later life as a flying star. initLine arms a wait that Update
 * counts down, fly then starts the move, and the move's completion destroys the piece and sends
 * the score message.
 */
#include "board/Star.h"

#include "core/Const.h"
#include "core/MessageCenter.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "services/PlatformHelper.h"

namespace {

constexpr float POP_SCALE = 1.2f;
constexpr float POP_TIME = 0.3f;
constexpr float SETTLE_TIME = 0.1f;

}  // namespace

void Star::initLine(int at, const PathList& path, int height, engine::Vector3 target, Item* cell) {
    LineItem::initLine(at, path, height, cell);
    index = at;
    flyPos = target;
    flyFlag = true;
    // Without a "Star" child only the pop is skipped, as the flight is already armed.
    engine::Transform* star = PlatformHelper::FindTheChild(GetGameObject(), "Star");
    if (!star) return;
    star->SetLocalScale({0, 0, 0});
    engine::ScaleTo(star, POP_SCALE, POP_TIME).OnComplete([star] {
        engine::ScaleTo(star, 1, SETTLE_TIME);
    });
}

void Star::Update() {
    if (!flyFlag) return;
    timer += engine::Time::DeltaTime();
    if (timer >= Const::STAR_STAY_TIME) {
        // Cleared before the launch, so later frames cannot start a second flight.
        flyFlag = false;
        fly();
    }
}

// A piece without a cell counts as row 0; row 3 adds three intervals to the base time.
float Star::FlyTime() const {
    const Item* cell = item.Get();
    const int row = cell ? cell->pos.x : 0;
    return Const::STAR_FLY_TIME + Const::STAR_FLY_INTERVAL_TIME * static_cast<float>(row);
}

void Star::fly() {
    hideAllLine();
    engine::Transform* t = GetTransform();
    if (!t) return;
    engine::MoveTo(t, flyPos, FlyTime()).SetEase(engine::Ease::OUT_CIRC).OnComplete([this] {
        // A star of a board that went this frame scores on no other board.
        const bool leaving = PieceLeaving(this);
        // `leaving` is taken before this call, while the piece can still be asked.
        DestroyThis();
        if (!leaving) MessageCenter::SendMessage(MyMessageType::GAME_UI, MyMessage::REFRESH_STAR);
    });
}
