/*
 * Lets the automation driver see and play the board: one function writes the open game screen into
 * a JSON snapshot, and two commands tap a grid cell or tell its rectangle on the screen.
 * InstallGameAutomation registers all three under fixed names. Each of them looks up the open
 * screen anew when it runs, so no state is kept here between calls. With no screen open the
 * snapshot is null, while the commands answer with a failure.
 */
#include "board/GameAutomation.h"

#include "board/GameUI.h"
#include "board/Item.h"
#include "board/Star.h"
#include "engine/Automation.h"
#include "engine/Json.h"
#include "engine/widgets/Text.h"
#include "progress/SaveModel.h"
#include "services/TextTimer.h"
#include "ui/UIManager.h"

namespace {

using engine::Json;

// Written as [x, y], which is [row, column]: row 2, column 5 gives [2,5].
Json Cell(Point p) {
    return Json::array({p.x, p.y});
}

Json GameMember() {
    std::shared_ptr<GameUI> game = FindOpenGameUI();
    if (!game) return Json(nullptr);
    Json g = Json::object();
    g["level"] = game->nowLevel;
    g["size"] = game->config.size;
    g["rows"] = game->row;
    g["cols"] = game->col;
    g["time"] = game->config.time;
    g["haveBomb"] = game->config.haveBomb;
    g["moveType"] = game->config.moveType;
    // The screen has a moveType of its own beside the one in config, so the two go out under
    // separate keys.
    g["moveTypeNow"] = game->moveType;
    g["galleryId"] = game->galleryId;

    Json grid = Json::array();
    for (const auto& line : game->itemList) {
        Json cells = Json::array();
        for (const auto& ref : line) {
            const Item* cell = ref.Get();
            // A cell whose Item is gone and one whose hasItem is false both read -1, so this grid
            // does not tell a gap from a removed tile as TileGrid does with NONE and EMPTY.
            cells.push_back(cell && cell->hasItem ? cell->itemType : -1);
        }
        grid.push_back(cells);
    }
    g["grid"] = grid;

    if (const Item* bomb = game->bombItem.Get()) {
        Json b = Json::object();
        b["row"] = bomb->pos.x;
        b["col"] = bomb->pos.y;
        b["seconds"] = bomb->nowSec;
        b["isBomb"] = bomb->isBomb;
        b["hasItem"] = bomb->hasItem;
        g["bomb"] = b;
    } else {
        g["bomb"] = nullptr;
    }

    Json clock = Json::object();
    const TextTimer* timer = game->textTimer.Get();
    // Dividing by a float keeps the fraction: 125000 reads as 12.5. A missing timer reads as 0.
    clock["secondsLeft"] = timer ? timer->getTime() / 10000.0f : 0.0f;
    clock["running"] = game->IsTiming;
    g["clock"] = clock;

    g["score"] = game->_score;
    g["needAddStarCount"] = game->needAddStarCount;
    g["addStarCount"] = game->addStarCount;
    g["win"] = game->win;

    Json selected = Json::array();
    for (const auto& ref : game->clickList)
        if (const Item* cell = ref.Get()) selected.push_back(Cell(cell->pos));
    g["selected"] = selected;

    // The hint is null only when there are neither tiles nor a path; with just one of them, the
    // other goes out as an empty array.
    if (game->tipItem.empty() && game->HintPath().empty()) {
        g["hint"] = nullptr;
    } else {
        Json hint = Json::object();
        Json tiles = Json::array();
        for (const auto& ref : game->tipItem)
            if (const Item* cell = ref.Get()) tiles.push_back(Cell(cell->pos));
        Json path = Json::array();
        for (const Point& p : game->HintPath()) path.push_back(Cell(p));
        hint["tiles"] = tiles;
        hint["path"] = path;
        g["hint"] = hint;
    }

    Json canLink = Json::array();
    for (const auto& pair : game->canLinkList) {
        // The size is tested before each index, and a pair with a missing or vanished half is
        // dropped, so this list can be shorter than canLinkList.
        const Item* a = pair.size() > 0 ? pair[0].Get() : nullptr;
        const Item* b = pair.size() > 1 ? pair[1].Get() : nullptr;
        if (a && b) canLink.push_back(Json::array({Cell(a->pos), Cell(b->pos)}));
    }
    g["canLink"] = canLink;

    int stars = 0;
    // A star marked for destruction can still hang under the content, so it is left out of the
    // count.
    if (engine::GameObject* content = game->itemContent.Get())
        for (Star* star : content->GetComponentsInChildren<Star>(true))
            if (!star->GetGameObject()->IsPendingDestroy()) ++stars;
    g["stars"] = stars;

    const engine::Text* gold = game->goldText.Get();
    g["goldText"] = gold ? gold->text : "";
    return g;
}

// Taps the centre of a cell. The checks run in order and the first to fail answers with its
// reason, before any tap is made. Testing contains first keeps an absent key from being read.
Json TapCell(const Json& cmd) {
    // 32-bit integers only: a wider number would wrap round onto another cell.
    if (!cmd.contains("row") || engine::KindOf(cmd["row"]) != engine::JsonKind::INT32 ||
        !cmd.contains("col") || engine::KindOf(cmd["col"]) != engine::JsonKind::INT32)
        return engine::Automation::Fail("\"row\" and \"col\" must be integers");
    std::shared_ptr<GameUI> game = FindOpenGameUI();
    if (!game) return engine::Automation::Fail("no game screen is open");
    const int r = cmd["row"].get<int>();
    const int c = cmd["col"].get<int>();
    Item* cell = game->CellAt(r, c);
    if (!cell)
        return engine::Automation::Fail("no cell at row " + std::to_string(r) + ", column " +
                                        std::to_string(c));
    engine::Vector2 pixel;
    auto& hooks = engine::Automation::GetHooks();
    // A hook may be unset, so it is tested before it is called; pixel holds a usable place only
    // after the hook has answered true.
    if (!hooks.centerPixel || !hooks.centerPixel(cell->GetTransform(), pixel))
        return engine::Automation::Fail("the cell has no place on the screen");
    return engine::Automation::TapPixel(pixel, cell->GetTransform());
}

// The screen rectangle of grid cell (R, C), as "locate" answers an object's.
Json LocateCell(const Json& cmd) {
    if (!cmd.contains("row") || engine::KindOf(cmd["row"]) != engine::JsonKind::INT32 ||
        !cmd.contains("col") || engine::KindOf(cmd["col"]) != engine::JsonKind::INT32)
        return engine::Automation::Fail("\"row\" and \"col\" must be integers");
    std::shared_ptr<GameUI> game = FindOpenGameUI();
    if (!game) return engine::Automation::Fail("no game screen is open");
    Item* cell = game->CellAt(cmd["row"].get<int>(), cmd["col"].get<int>());
    if (!cell) return engine::Automation::Fail("no cell there");
    engine::Rect r;
    auto& hooks = engine::Automation::GetHooks();
    if (!hooks.rectPixels || !hooks.rectPixels(cell->GetTransform(), r))
        return engine::Automation::Fail("the cell has no place on the screen");
    Json reply = Json::object();
    reply["ok"] = true;
    reply["x"] = r.x;
    reply["y"] = r.y;
    reply["width"] = r.width;
    reply["height"] = r.height;
    // An inactive cell is no failure: its rectangle is still answered with ok true, and the caller
    // has to look at this flag.
    reply["active"] = cell->GetGameObject()->ActiveInHierarchy();
    return reply;
}

}  // namespace

// The first match in registry order wins. Forms of another type fail the cast and are skipped, and
// a game screen whose view is gone does not end the search, so a later one can still be found.
std::shared_ptr<GameUI> FindOpenGameUI() {
    for (const auto& form : UIManager::Registry().Forms())
        if (auto game = std::dynamic_pointer_cast<GameUI>(form))
            if (game->ViewAlive()) return game;
    return nullptr;
}

// No game needs to be open at this point. The strings are the names the driver's callers use, so
// changing one breaks their requests.
void InstallGameAutomation() {
    engine::Automation::AddStateMember("game", GameMember);
    engine::Automation::AddCommand("tapCell", TapCell);
    engine::Automation::AddCommand("locateCell", LocateCell);
}
