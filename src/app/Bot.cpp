#include "app/Bot.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "board/GameModel.h"
#include "board/GameUI.h"
#include "board/Item.h"
#include "engine/Automation.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "services/NativeVideoOverlay.h"
#include "ui/UIManager.h"
#include "ui/WaitingPanel.h"

namespace {

constexpr int ROTATING = 5;
constexpr float AT_REST = 0.5f;  // canvas units a resting tile may be off its cell's place
// A selection the bot did not finish is taken over after this long.
constexpr double STALE_SELECTION = 1.0;

// Packs one lane (the cells of a column or a row, in index order) toward its
// start when toMin, else toward its end: the game's slide on plain cells.
void PackLane(std::vector<int*>& lane, bool toMin) {
    const int n = static_cast<int>(lane.size());
    std::deque<int> free;
    for (int step = 0; step < n; ++step) {
        const int k = toMin ? step : n - 1 - step;
        int& cell = *lane[static_cast<size_t>(k)];
        if (cell == BotBoard::NONE) continue;
        if (cell == BotBoard::EMPTY) {
            free.push_back(k);
            continue;
        }
        if (free.empty()) continue;
        const int f = free.front();
        free.pop_front();
        std::swap(*lane[static_cast<size_t>(f)], cell);
        free.push_back(k);
    }
}

// Where the cell at `from` stands after the slide by `rule`: the tiles keep
// their order in a lane, so it is the k-th tile counted from the rule's side.
Point FollowSlide(const BotBoard& before, const BotBoard& after, Point from, int rule) {
    const bool vertical = rule == 1 || rule == 3;
    const bool toMin = rule == 2 || rule == 3;
    if (!vertical && rule != 2 && rule != 4) return from;
    const int n = vertical ? before.rows : before.cols;
    auto at = [&](const BotBoard& b, int k) {
        return vertical ? b.At(k, from.y) : b.At(from.x, k);
    };
    int rank = -1;
    for (int step = 0; step < n; ++step) {
        const int k = toMin ? step : n - 1 - step;
        if (at(before, k) >= 0) ++rank;
        if ((vertical ? k == from.x : k == from.y)) break;
    }
    for (int step = 0, seen = -1; step < n; ++step) {
        const int k = toMin ? step : n - 1 - step;
        if (at(after, k) >= 0 && ++seen == rank)
            return vertical ? Point(k, from.y) : Point(from.x, k);
    }
    return from;
}

bool Links(const BotBoard& board, Point a, Point b) {
    return board.At(a.x, a.y) >= 0 && board.At(a.x, a.y) == board.At(b.x, b.y) && !(a == b) &&
           !GameModel::CheckLink(a, b, board).empty();
}

bool BombLinks(const BotBoard& board) {
    if (!board.bombTicking) return false;
    for (const BotPair& p : Bot::LinkablePairs(board))
        if (p.first == board.bomb || p.second == board.bomb) return true;
    return false;
}

bool FormCoversBoard(const UIBase& form) {
    const UIFormsType type = form.CurrentUIType().UIForms_Type;
    return form.IsShowing() && (type == UIFormsType::PopUp || type == UIFormsType::NoviceGuide);
}

bool AnythingCovers() {
    for (const auto& form : UIManager::Registry().Forms())
        if (form && FormCoversBoard(*form)) return true;
    return false;
}

}  // namespace

// ------------------------------------------------------------------ BotBoard

BotBoard::BotBoard(int gridRows, int gridCols)
    : rows(gridRows < 0 ? 0 : gridRows),
      cols(gridCols < 0 ? 0 : gridCols),
      cells(static_cast<size_t>(rows) * static_cast<size_t>(cols), NONE) {}

BotBoard BotBoard::FromRows(const std::vector<const char*>& picture) {
    const int height = static_cast<int>(picture.size());
    const int width = height ? static_cast<int>(std::strlen(picture.front())) : 0;
    BotBoard board(height, width);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width && picture[static_cast<size_t>(i)][j]; ++j) {
            const char c = picture[static_cast<size_t>(i)][j];
            int value = NONE;
            if (c == '.')
                value = EMPTY;
            else if (c >= 'a' && c <= 'z')
                value = c - 'a' + 1;
            else if (c >= '1' && c <= '9')
                value = c - '0';
            board.Set(i, j, value);
        }
    return board;
}

int BotBoard::TileCount() const {
    int count = 0;
    for (int v : cells)
        if (v >= 0) ++count;
    return count;
}

// ------------------------------------------------------------------ FingerTap

void FingerTap::Begin(engine::Vector2 pixel) {
    _pixel = pixel;
    _pressed = nullptr;
    engine::Input::InjectPointerDown(pixel);
    _stage = Stage::PRESSING;
}

bool FingerTap::Advance() {
    switch (_stage) {
        case Stage::PRESSING:
            _pressed = engine::Ref<engine::GameObject>(engine::EventSystem::LastPressed());
            engine::Input::InjectPointerUp(_pixel);
            _stage = Stage::RELEASING;
            return false;
        case Stage::RELEASING:
            _stage = Stage::IDLE;
            return true;
        case Stage::IDLE:
            break;
    }
    return false;
}

// ------------------------------------------------------------------ policy

std::vector<BotPair> Bot::LinkablePairs(const BotBoard& board) {
    // Cells by picture, each list in row-major order.
    std::map<int, std::vector<Point>> byType;
    std::vector<Point> order;
    for (int i = 0; i < board.rows; ++i)
        for (int j = 0; j < board.cols; ++j)
            if (board.HasTile(i, j)) {
                byType[board.At(i, j)].emplace_back(i, j);
                order.emplace_back(i, j);
            }
    std::vector<BotPair> pairs;
    for (const Point& a : order) {
        const auto& same = byType[board.At(a.x, a.y)];
        bool after = false;
        for (const Point& b : same) {
            if (b == a) {
                after = true;
                continue;
            }
            if (after && !GameModel::CheckLink(a, b, board).empty()) pairs.emplace_back(a, b);
        }
    }
    return pairs;
}

int Bot::NextRule(const BotBoard& board) {
    if (board.moveType == ROTATING) return (board.moveTypeNow % 4) + 1;
    return board.moveType;
}

void Bot::Slide(BotBoard& board, int rule) {
    std::vector<int*> lane;
    if (rule == 1 || rule == 3) {
        for (int j = 0; j < board.cols; ++j) {
            lane.clear();
            for (int i = 0; i < board.rows; ++i)
                lane.push_back(&board.cells[static_cast<size_t>(i * board.cols + j)]);
            PackLane(lane, rule == 3);
        }
    } else if (rule == 2 || rule == 4) {
        for (int i = 0; i < board.rows; ++i) {
            lane.clear();
            for (int j = 0; j < board.cols; ++j)
                lane.push_back(&board.cells[static_cast<size_t>(i * board.cols + j)]);
            PackLane(lane, rule == 2);
        }
    }
}

BotBoard Bot::AfterRemoval(const BotBoard& board, const BotPair& pair) {
    BotBoard next = board;
    next.Set(pair.first.x, pair.first.y, BotBoard::EMPTY);
    next.Set(pair.second.x, pair.second.y, BotBoard::EMPTY);
    const bool bombGoes =
        board.bombTicking && (pair.first == board.bomb || pair.second == board.bomb);
    if (bombGoes) next.bombTicking = false;
    if (board.moveType == 0) return next;
    const int rule = NextRule(board);
    next.moveTypeNow = rule;
    const BotBoard removed = next;
    Slide(next, rule);
    if (next.bombTicking) next.bomb = FollowSlide(removed, next, board.bomb, rule);
    return next;
}

std::optional<BotPair> Bot::ChoosePair(const BotBoard& board) {
    const std::vector<BotPair> pairs = LinkablePairs(board);
    if (pairs.empty()) return std::nullopt;

    std::vector<BotPair> candidates;
    if (board.bombTicking) {
        for (const BotPair& p : pairs)
            if (p.first == board.bomb || p.second == board.bomb) candidates.push_back(p);
        if (candidates.empty())
            for (const BotPair& p : pairs)
                if (BombLinks(AfterRemoval(board, p))) candidates.push_back(p);
    }
    if (candidates.empty()) candidates = pairs;

    const BotPair* best = nullptr;
    long bestScore = -1;
    for (const BotPair& p : candidates) {
        const long score = static_cast<long>(LinkablePairs(AfterRemoval(board, p)).size());
        if (score > bestScore) {
            bestScore = score;
            best = &p;
        }
    }
    return *best;
}

// ------------------------------------------------------------------ the screen

BotBoard Bot::ReadBoard(const GameUI& game) {
    const int height = static_cast<int>(game.itemList.size());
    const int width = height ? static_cast<int>(game.itemList.front().size()) : 0;
    BotBoard board(height, width);
    for (int i = 0; i < height; ++i) {
        const auto& line = game.itemList[static_cast<size_t>(i)];
        for (int j = 0; j < width && j < static_cast<int>(line.size()); ++j) {
            const Item* cell = line[static_cast<size_t>(j)].Get();
            int value = BotBoard::NONE;
            if (cell && cell->itemType >= 0)
                value = cell->hasItem ? cell->itemType : BotBoard::EMPTY;
            board.Set(i, j, value);
        }
    }
    board.moveType = game.config.moveType;
    board.moveTypeNow = game.moveType;
    if (const Item* bomb = game.bombItem.Get(); bomb && bomb->isBomb && bomb->hasItem) {
        board.bombTicking = true;
        board.bomb = bomb->pos;
        board.bombSeconds = bomb->nowSec;
    }
    return board;
}

bool Bot::TilesAtRest(const GameUI& game) {
    for (const auto& line : game.itemList)
        for (const auto& ref : line) {
            const Item* cell = ref.Get();
            if (!cell || !cell->hasItem) continue;
            const engine::Vector3 place = game.GetItemPos(cell->pos.x, cell->pos.y);
            const engine::Vector3 now = cell->GetTransform()->GetLocalPosition();
            if (std::fabs(now.x - place.x) > AT_REST || std::fabs(now.y - place.y) > AT_REST)
                return false;
        }
    return true;
}

bool Bot::InputHeld() {
    // A stand-in video covers the whole screen while it plays.
    if (NativeVideoOverlay::current.Get()) return true;
    UIManager* manager = UIManager::Peek();
    if (!manager) return false;
    if (manager->blockCount > 0) return true;
    WaitingPanel* panel = manager->_waitingPanel.Get();
    return panel && panel->GetGameObject()->ActiveInHierarchy();
}

namespace {
// The board takes a tap, the selection aside.
bool ReadyButSelection(const GameUI& game) {
    return game.ViewAlive() && game.IsShowing() && !game.IsLevelOver() && !game.win &&
           !Bot::InputHeld() && !AnythingCovers() && Bot::TilesAtRest(game);
}
}  // namespace

bool Bot::TakesInput(const GameUI& game) {
    return ReadyButSelection(game) && game.clickList.empty();
}

// ------------------------------------------------------------------ playing

void Bot::Restart() {
    _phase = Phase::CHOOSE;
    _target = nullptr;
    _readySince = -1;
}

void Bot::Abandon() {
    if (_tap.Busy() && _tap.Advance()) _lastAction = engine::Time::GameTime();
    if (_tap.Busy()) return;
    _game.reset();
    Restart();
}

bool Bot::BeginTap(GameUI& game, Point cell) {
    Item* item = game.CellAt(cell.x, cell.y);
    if (!item || !item->hasItem) return false;
    engine::Vector2 pixel;
    auto& hooks = engine::Automation::GetHooks();
    if (!hooks.centerPixel || !hooks.centerPixel(item->GetTransform(), pixel)) return false;
    _target = engine::Ref<Item>(item);
    _tap.Begin(pixel);
    return true;
}

Bot::Status Bot::Update(GameUI& game) {
    const double now = engine::Time::GameTime();
    if (_game.lock().get() != &game) {
        // A new screen (a new attempt or the next level): nothing carries over
        // but a tap still on its way, which finishes below.
        _game = game.weak_from_this();
        Restart();
        // A new board is looked at for a pause before its first tap.
        _lastAction = now;
    }
    if (_tap.Busy()) {
        if (!_tap.Advance()) return Status::TAPPING;
        _lastAction = now;
        Item* target = _target.Get();
        const bool hit = target && _tap.Pressed() == target->GetGameObject();
        if (_phase == Phase::FIRST) {
            // The first tile must now be the one selection.
            const bool selected =
                hit && game.clickList.size() == 1 && game.clickList.front().Get() == target;
            _phase = selected ? Phase::BETWEEN : Phase::CHOOSE;
        } else if (_phase == Phase::SECOND) {
            if (hit && !target->hasItem) ++_removals;
            Restart();
        }
        return Status::TAPPING;
    }
    if (game.IsLevelOver() || game.win) return Status::OVER;

    if (_phase == Phase::BETWEEN) {
        // Half a pause between the two taps of a pair, as a player's glance.
        if (now - _lastAction < _pause / 2) return Status::WAITING;
        const BotBoard board = ReadBoard(game);
        if (!ReadyButSelection(game) || !Links(board, _pair.first, _pair.second)) {
            Restart();
            return Status::WAITING;
        }
        _phase = Phase::SECOND;
        if (!BeginTap(game, _pair.second)) Restart();
        return Status::TAPPING;
    }

    // Choosing: the board must take input and the pause must have passed.
    if (!ReadyButSelection(game)) {
        _readySince = -1;
        return Status::WAITING;
    }
    if (_readySince < 0) _readySince = now;
    const Item* selected = game.clickList.size() == 1 ? game.clickList.front().Get() : nullptr;
    if (!game.clickList.empty() && (!selected || now - _readySince < STALE_SELECTION))
        return Status::WAITING;
    if (now - _lastAction < _pause) return Status::WAITING;

    const BotBoard board = ReadBoard(game);
    std::optional<BotPair> choice = ChoosePair(board);
    if (!choice) return Status::NO_PAIR;
    _pair = *choice;
    if (selected && (selected->pos == _pair.first || selected->pos == _pair.second)) {
        // A tile of the pair is selected already (a tap that was not followed
        // up): only its partner is left to tap.
        if (selected->pos == _pair.second) std::swap(_pair.first, _pair.second);
        _phase = Phase::SECOND;
        if (!BeginTap(game, _pair.second)) Restart();
        return Status::TAPPING;
    }
    _phase = Phase::FIRST;
    if (!BeginTap(game, _pair.first)) Restart();
    return Status::TAPPING;
}
