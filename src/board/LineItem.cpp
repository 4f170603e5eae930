/*
 * Draws one cell's share of a link path by switching arm objects on and off. initLine must run
 * first: it stores the references that the other methods work on, blanks the piece, sizes the
 * arms, then passes the previous and next path cells to checkShowLine.
 */
#include "board/LineItem.h"

#include <string>

#include "engine/Log.h"
#include "services/PlatformHelper.h"

namespace {

engine::GameObject* Arm(engine::GameObject* root, const char* name) {
    engine::Transform* arm = PlatformHelper::FindTheChild(root, name);
    if (!arm) engine::Log::Warning(std::string("the path piece has no arm:") + name);
    return arm ? arm->GetGameObject() : nullptr;
}

void Show(const engine::Ref<engine::GameObject>& arm, bool visible) {
    if (engine::GameObject* go = arm.Get()) go->SetActive(visible);
}

}  // namespace

void LineItem::initLine(int index, const PathList& path, int height, Item* cell) {
    engine::GameObject* go = GetGameObject();
    if (!go) return;
    lineU = engine::Ref<engine::GameObject>(Arm(go, "LineU"));
    lineD = engine::Ref<engine::GameObject>(Arm(go, "LineD"));
    lineL = engine::Ref<engine::GameObject>(Arm(go, "LineL"));
    lineR = engine::Ref<engine::GameObject>(Arm(go, "LineR"));
    item = engine::Ref<Item>(cell);
    hideAllLine();

    // The halving is integer division, so a height of 75 gives 37 + 10 = 47.
    const float length = static_cast<float>(height / 2 + 10);
    // LineU's thickness is read before the loop below resizes LineU itself; without LineU it is 0.
    engine::AnchoredRect* up = lineU.Get() ? lineU->GetAnchoredRect() : nullptr;
    const float thickness = up ? up->GetSize().y : 0;
    for (const auto* arm : {&lineU, &lineD, &lineL, &lineR})
        if (engine::GameObject* a = arm->Get())
            if (engine::AnchoredRect* r = a->GetAnchoredRect()) r->SetSize({length, thickness});

    const int count = static_cast<int>(path.size());
    // Every arm is already hidden here, so a piece with a bad index stays blank.
    if (index < 0 || index >= count) {
        engine::Log::Warning("the path piece lies outside its path:" + std::to_string(index));
        return;
    }
    const auto at = [&](int k) { return path[static_cast<size_t>(k)]; };
    if (index > 0) checkShowLine(at(index), at(index - 1));
    if (index + 1 < count) checkShowLine(at(index), at(index + 1));
}

void LineItem::hideAllLine() {
    Show(lineU, false);
    Show(lineD, false);
    Show(lineL, false);
    Show(lineR, false);
}

// Point x is the row, growing downward, and y the column: from (2, 3) to (1, 3) lights LineU, to
// (2, 4) LineR. Arms already lit stay lit, so two calls build a corner.
void LineItem::checkShowLine(Point now, Point next) {
    if (next.x < now.x) Show(lineU, true);
    if (next.x > now.x) Show(lineD, true);
    if (next.y < now.y) Show(lineL, true);
    if (next.y > now.y) Show(lineR, true);
}

void LineItem::DestroyThis() {
    if (engine::GameObject* go = GetGameObject()) engine::Destroy(go);
}
