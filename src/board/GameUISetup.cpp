// Building a level: the level table row, the board container, the grid of
// tiles (fresh or resumed from the stored record) and the bomb.
#include <algorithm>
#include <cmath>
#include <string>

#include "board/GameUI.h"
#include "board/Item.h"
#include "core/Config.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "progress/GalleryModel.h"
#include "progress/SaveModel.h"
#include "services/PlatformHelper.h"
#include "services/ViewUtils.h"

namespace {
// The view's containers are named ItemContent1 to ItemContent4; InitLevel hides them all before it
// shows the one in use.
constexpr int CONTAINER_COUNT = 4;
constexpr int BACKGROUND_COUNT = 6;
}  // namespace

GameUI::GameUI() = default;

// The record has to be matched to the player's level before Redisplay, because the setup reads the
// score, the clock and the board through currentLevel. The form must be held by a shared_ptr, or
// WeakSelf could not work.
std::shared_ptr<GameUI> GameUI::Create() {
    auto form = std::make_shared<GameUI>();
    form->initCurrentLevel();
    form->Redisplay();
    return form;
}

void GameUI::Redisplay() {
    CreateAndAttachRoot(FORM_NAME);
    if (!root) {
        engine::Log::Error("The game screen has no view; the level cannot be set up");
        return;
    }
    Attach();
    InitGame();
}

std::weak_ptr<GameUI> GameUI::WeakSelf() {
    return std::static_pointer_cast<GameUI>(shared_from_this());
}

// An object marked for destruction can still be reached through its reference, so both the
// reference and the mark are checked.
bool GameUI::ViewAlive() const {
    engine::Transform* view = root.Get();
    return view && !view->GetGameObject()->IsPendingDestroy();
}

// Indices count the ring around the tiles: row 0 and column 0 belong to the ring, and the first
// tile is at 1, 1.
Item* GameUI::CellAt(int i, int j) const {
    if (i < 0 || i >= static_cast<int>(itemList.size())) return nullptr;
    const auto& line = itemList[static_cast<size_t>(i)];
    if (j < 0 || j >= static_cast<int>(line.size())) return nullptr;
    return line[static_cast<size_t>(j)].Get();
}

// The result is a copy: what the model decides reaches the screen when ApplySlide or ShowPictures
// carries it over.
BoardModel GameUI::ReadModel() const {
    const int height = static_cast<int>(itemList.size());
    const int width = height ? static_cast<int>(itemList.front().size()) : 0;
    BoardModel model(height, width);
    for (int i = 0; i < height; ++i) {
        const auto& line = itemList[static_cast<size_t>(i)];
        for (int j = 0; j < width && j < static_cast<int>(line.size()); ++j) {
            const Item* cell = line[static_cast<size_t>(j)].Get();
            int value = BoardModel::NONE;
            // A removed tile keeps its itemType and loses hasItem, which tells EMPTY from the NONE
            // of a cell with a negative type.
            if (cell && cell->itemType >= 0)
                value = cell->hasItem ? cell->itemType : BoardModel::EMPTY;
            model.Set(i, j, value);
        }
    }
    model.moveType = config.moveType;
    model.moveTypeNow = moveType;
    // A bomb whose tile has been removed is left out, so the model sees no ticking bomb.
    if (const Item* bomb = bombItem.Get(); bomb && bomb->isBomb && bomb->hasItem) {
        model.bombTicking = true;
        model.bomb = bomb->pos;
        model.bombSeconds = bomb->nowSec;
    }
    return model;
}

void GameUI::initCurrentLevel() {
    Save& player = SaveModel::GetPlayer();
    _droppedLevel.reset();
    currentLevel = &player.currentLevel;
    // A record of another level is overwritten in place, so currentLevel stays valid. A restart
    // relies on this: BackToGame sets the level to -1, which differs from the player's, and a
    // fresh level results.
    if (currentLevel->level != player.level) {
        CurrentLevel fresh;
        fresh.level = player.level;
        player.currentLevel = fresh;
    }
}

void GameUI::DropCurrentLevel() {
    // The record now holds a new, empty level; the screen goes on with a copy
    // of the one it played, which is no longer stored.
    _droppedLevel = std::make_unique<CurrentLevel>(currentLevel ? *currentLevel : CurrentLevel{});
    // Clearing has to follow the copy, because currentLevel may still point into the record.
    SaveModel::ClearCurrentLevel();
    currentLevel = _droppedLevel.get();
}

// Each step builds on earlier ones: the configuration names the container, the container gives the
// tile size, the size places the tiles, and the deadlock check fills the pairs that the automatic
// hint picks from.
void GameUI::InitGame() {
    // A level set up anew (also on a rebuilt view) is running again, so its
    // next time-out opens the revive form.
    _levelOver = false;
    InitScore();
    InitConfig();
    InitLevel();
    RefreshGold(-1);
    InitStartPos();
    InitTime();
    CreateItems();
    CheckHaveCanLink();
    AutoHint(true);
    Guide();
}

void GameUI::InitScore() {
    ClearScore();
    // A score belonging to another level is not carried over; the level then starts from the
    // cleared score.
    if (!currentLevel || currentLevel->level != SaveModel::GetPlayer().level) return;
    const int stored = currentLevel->star;
    const int score = std::clamp(stored, 0, MAX_STORED_SCORE);
    if (score != stored)
        engine::Log::Warning("The stored score " + std::to_string(stored) +
                             " is out of range; the level resumes with " + std::to_string(score));
    AddScore(score, false);
}

void GameUI::InitConfig() {
    nowLevel = SaveModel::GetPlayer().level;
    config = Config::Instance()->GetLevelConfigByLevel(nowLevel);
    LevelSize size = Config::Instance()->GetLevelSizeConfigById(config.size);
    row = size.row;
    col = size.col;
    haveBomb = config.haveBomb;
    // The slide rule in force starts at the first one of the level's rule; DoMoveAni steps it on
    // before every slide.
    moveType = SlideRule::First(config.moveType);
}

void GameUI::InitLevel() {
    engine::Transform* view = root.Get();
    if (!view) return;
    const std::string wanted = "ItemContent" + config.size;
    engine::Transform* content = PlatformHelper::FindTheChild(view, wanted);
    for (int n = 1; n <= CONTAINER_COUNT; ++n)
        if (engine::Transform* other =
                PlatformHelper::FindTheChild(view, "ItemContent" + std::to_string(n)))
            other->GetGameObject()->SetActive(false);
    if (!content) {
        // A size id without a container of its own: the tiles go into the
        // first container there is, measured as it is.
        engine::Log::Error("没有找到此节点: " + wanted);
        content = PlatformHelper::FindTheChild(view, "ItemContent1");
    }
    // May be null when the view has no container at all; InitStartPos and CreateItem both allow
    // for that.
    itemContent = content ? content->GetGameObject() : nullptr;
    if (content) content->GetGameObject()->SetActive(true);
    ViewUtils::SetText(view, "TopArea/Level/Text", std::to_string(nowLevel));
    // The upper end is exclusive, so this gives 1 to 6; a draw of 3 shows img_bg_003.
    bgIndex = engine::Random::Range(1, BACKGROUND_COUNT + 1);
    ViewUtils::SetImage(view, "Bg", "img_bg_00" + std::to_string(bgIndex));
}

void GameUI::InitStartPos() {
    engine::GameObject* content = itemContent.Get();
    engine::AnchoredRect* rect = content ? content->GetAnchoredRect() : nullptr;
    // Also keeps the division by col below from dividing by zero; with size 0 all cells land on
    // the origin.
    if (!rect || col <= 0) {
        itemSize = 0;
        startX = startY = 0;
        return;
    }
    engine::Rect r = rect->GetRect();
    const float w = r.width;
    const float h = r.height;
    // The tiles are placed in the container's own space, so its centre is the
    // origin of the grid.
    const engine::Vector2 centre = r.Center();
    // The width alone sets the size: 700 units over 7 columns give tiles of 100, whatever the
    // number of rows.
    itemSize = w / static_cast<float>(col);
    // The start is the centre of ring cell 0, 0, half a tile outside the container's top left
    // corner. For a width of 700 centred on 0 and 7 columns, startX is -350 - 50 = -400, which
    // puts column 1 at -300 and column 7 at 300.
    startX = centre.x - w / 2 - itemSize / 2;
    startY = centre.y + h / 2 + itemSize / 2;
}

// Columns run to the right and rows downwards, so y falls as i grows. Ring cells are drawn in by a
// quarter tile: with tiles of 100, ring column 0 moves from -400 to -375, so a line through the
// ring runs closer to the tiles.
engine::Vector3 GameUI::GetItemPos(int i, int j) const {
    const float s = itemSize;
    const float q = s / 4;
    float x = startX + s * static_cast<float>(j);
    if (j == 0) x += q;
    if (j == col + 1) x -= q;
    float y = startY - s * static_cast<float>(i);
    if (i == 0) y -= q;
    if (i == row + 1) y += q;
    return {x, y, 0};
}

void GameUI::RandomType() {
    // Stays 0 when the set is not found; the clamp then raises it to 1 so that there is a type to
    // draw.
    int typeCount = 0;
    if (auto gallery = GalleryModel::GetGalleryById(galleryId)) typeCount = gallery->typeCount;
    // The configuration check bounds it already; the draw's end must not wrap.
    typeCount = std::clamp(typeCount, 1, Config::MAX_TYPE_COUNT);
    const int tiles = row * col;
    // Types go in two at a time so that every picture has a partner: 6 rows of 7 make 42 tiles,
    // thus 21 pairs.
    for (int pairs = 0; pairs < tiles * 0.5; ++pairs) {
        int type = engine::Random::Range(1, typeCount + 1);
        typeList.push_back(type);
        typeList.push_back(type);
    }
    // The partners were added side by side, so without this they would be dealt next to each
    // other.
    RandomSort1(typeList);
}

void GameUI::RandomSort1(std::vector<int>& list) {
    BoardModel::RandomList(list);
}

// The indices are not checked; both must lie inside the list.
void GameUI::Swap(std::vector<int>& list, int i, int j) {
    std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
}

// Settles the picture set, then whether the stored board can be resumed or a new one is dealt,
// then the bomb's cell, and only then builds the grid. It needs currentLevel, the tile size and
// the container to be set.
void GameUI::CreateItems() {
    engine::Log::Info(std::to_string(currentLevel->galleryId));
    // A locked set is treated like none chosen (-1), and a set is drawn in its place. The choice
    // is written to the record, so the level keeps it when resumed.
    if (!SaveModel::IsGalleryUnlock(currentLevel->galleryId)) currentLevel->galleryId = -1;
    if (currentLevel->galleryId == -1) currentLevel->galleryId = GalleryModel::GetRandomGallery();
    galleryId = currentLevel->galleryId;

    // One ring cell on every side: 6 by 7 tiles make a grid of 8 by 9, and the stored list must
    // then have 72 entries.
    const int rows = row + 2;
    const int cols = col + 2;
    bool fresh = static_cast<int>(currentLevel->itemTypeList.size()) != rows * cols;
    // Asked only when the length matches, because StoredBoardFits indexes the list without
    // checking it.
    if (!fresh && !StoredBoardFits(rows, cols)) {
        engine::Log::Warning(
            "The stored board does not fit the level or its picture set; the "
            "level is dealt afresh");
        fresh = true;
    }
    if (fresh) RandomType();

    // -1 matches no cell, so a level without a bomb marks none.
    int bombRow = -1;
    int bombCol = -1;
    if (haveBomb) {
        if (fresh) {
            // Never in the last tile row or column.
            bombCol = engine::Random::Range(1, col);
            bombRow = engine::Random::Range(1, row);
        } else {
            // The stored position counts row by row over the grid with its ring: with 9 columns,
            // 31 is row 3, column 4.
            bombRow = currentLevel->bobmPos / cols;
            bombCol = currentLevel->bobmPos % cols;
        }
        // A stored countdown longer than a bomb's whole time can only be damage.
        if (BombCountdown::StoredTooLong(currentLevel->bobmTime)) {
            engine::Log::Warning("The stored bomb time " + std::to_string(currentLevel->bobmTime) +
                                 " is out of range; the bomb starts with " +
                                 std::to_string(Item::TOTAL_TIME) + " seconds");
            currentLevel->bobmTime = Item::TOTAL_TIME;
        }
        // A stored bomb off the board's tiles is placed afresh, as on a new level.
        const int stored = fresh ? 0 : currentLevel->bobmPos;
        // Ring cells are refused too: with 9 columns, position 8 is row 0, column 8.
        if (stored < 0 || bombRow < 1 || bombRow > row || bombCol < 1 || bombCol > col) {
            engine::Log::Warning("The stored bomb position " + std::to_string(stored) +
                                 " is not on the board; the bomb is placed afresh");
            bombCol = engine::Random::Range(1, col);
            bombRow = engine::Random::Range(1, row);
        }
    }

    itemList.clear();
    bombItem = nullptr;
    // Advances for tile cells alone; the ring takes nothing from the dealt list.
    size_t next = 0;
    for (int i = 0; i < rows; ++i) {
        itemList.emplace_back();
        for (int j = 0; j < cols; ++j) {
            int type = -1;
            if (fresh) {
                const bool border = i == 0 || j == 0 || i == rows - 1 || j == cols - 1;
                if (!border) type = next < typeList.size() ? typeList[next++] : -1;
            } else {
                type = currentLevel->itemTypeList[static_cast<size_t>(i * cols + j)];
            }
            const bool isBomb = i == bombRow && j == bombCol;
            Item* item = CreateItem(i, j, type, isBomb);
            itemList.back().emplace_back(item);
            if (isBomb) bombItem = item;
        }
    }
    // Stored before the first move, so a level left untouched resumes with the pictures dealt
    // here.
    SaveModel::ResetItemList(ToStoredBoard(itemList));
}

// The stored list must hold rows * cols entries. A single bad cell rejects the whole board, and
// CreateItems deals a new one.
bool GameUI::StoredBoardFits(int rows, int cols) const {
    // A board stored under another picture set is folded into this one's range,
    // so any type of a configured set is fine; others can only be damage.
    int typeCount = 0;
    for (const GalleryData& gallery : Config::Instance()->GetGalleryData())
        typeCount = std::max(typeCount, gallery.typeCount);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const int type = currentLevel->itemTypeList[static_cast<size_t>(i * cols + j)];
            const bool border = i == 0 || j == 0 || i == rows - 1 || j == cols - 1;
            // No tile is allowed anywhere, in the ring as well as among the tiles.
            if (type == -1) continue;
            if (border || type < 1 || type > typeCount) return false;
        }
    return true;
}

// Builds one cell, including ring and empty ones, so that rows and columns of itemList keep
// matching the board.
Item* GameUI::CreateItem(int i, int j, int type, bool isBomb) {
    engine::GameObject* content = itemContent.Get();
    engine::GameObject* go = ViewUtils::CreateFromTemplateAndSetParent(
        content ? content->GetTransform() : nullptr, "GameItem");
    if (!go) {
        // Without the template the cell still exists, empty, so the grid keeps its shape.
        engine::Log::Error("The tile template GameItem could not be built");
        go = engine::GameObject::Create("GameItem", true);
        if (content) go->GetTransform()->SetParent(content->GetTransform(), false);
    }
    go->GetTransform()->SetLocalPosition(GetItemPos(i, j));
    Item* item = go->GetComponent<Item>();
    if (!item) item = go->AddComponent<Item>();
    item->IsBomb(isBomb, currentLevel->bobmTime);
    item->SetItemSize(itemSize);
    item->SetItemType(galleryId, type);
    item->gameUI = this;
    // This must equal the cell's place in itemList, since taps and hints pass it to CheckLink;
    // ApplySlide renews it after a slide.
    item->pos = Point(i, j);
    // A cell of type -1 stands in the grid without a tile, so links can be led through it.
    item->hasItem = type != -1;
    return item;
}
