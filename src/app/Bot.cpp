#include "app/Bot.h"

#include <cmath>
#include <utility>
#include <vector>

#include "board/GameUI.h"
#include "board/Item.h"
#include "engine/Automation.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/widgets/EventSystem.h"
#include "services/native/DesktopVideoOverlay.h"
#include "ui/UIManager.h"
#include "ui/WaitingPanel.h"

namespace {

constexpr float AT_REST = 0.5f;  // canvas units a resting tile may be off its cell's place
// A selection the bot did not finish is taken over after this long.
constexpr double STALE_SELECTION = 1.0;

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
    return game.ReadModel();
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
    if (DesktopVideoOverlay::current.Get()) return true;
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
        if (!ReadyButSelection(game) || !board.Links(_pair.first, _pair.second)) {
            Restart();
            return Status::WAITING;
        }
        _phase = Phase::SECOND;
        if (!BeginTap(game, _pair.second)) Restart();
        return Status::TAPPING;
    }

    // Choosing: the pause must have passed and the board must take input.
    // While nothing is selected the pause is looked at first: it is cheap,
    // and the board's readiness only matters once it has passed.
    if (game.clickList.empty() && now - _lastAction < _pause) {
        _readySince = -1;
        return Status::WAITING;
    }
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
