#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "board/BoardModel.h"
#include "board/BoardTypes.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class GameUI;
class Item;
class UIBase;

// The board as a player sees it on the game screen: the board model of the
// game itself (every cell with the picture standing in it, the slide rule of
// the level, the bomb's place and seconds), read from the screen.
using BotBoard = BoardModel;

// Two cells, first tapped first.
using BotPair = TilePair;

// One tap of the primary pointer through the ordinary input path, spread over
// frames as a finger makes it: the press is queued in one frame and lands in
// the next frame's input slot, which hands it to the event system; the
// release follows one frame later. Advance once a frame after Begin, from a
// slot that runs after the input slot.
class FingerTap {
  public:
    // Queues the press at a screen pixel.
    void Begin(engine::Vector2 pixel);
    // Queues the release once the press has landed; answers true in the frame
    // in which the release has landed too (the tap is complete).
    bool Advance();
    bool Busy() const { return _stage != Stage::IDLE; }
    // What received the press (null when nothing did, or it is gone).
    engine::GameObject* Pressed() const { return _pressed.Get(); }

  private:
    enum class Stage { IDLE, PRESSING, RELEASING };
    Stage _stage = Stage::IDLE;
    engine::Vector2 _pixel;
    engine::Ref<engine::GameObject> _pressed;
};

// A careful player of one game screen at a time.
//
// Reading: the bot looks at the board as the screen holds it (which picture
// stands in which cell, the slide rule, the bomb's place and seconds), never
// at the screen's own list of linkable pairs.
//
// Policy, on that plain copy of the grid, with the game's own path finder:
//  1. Only pairs of one picture that GameModel::CheckLink joins are ever
//     candidates; with none the bot waits (the board reshuffles itself).
//  2. While a bomb ticks and its tile links to a partner, one of the bomb's
//     pairs is taken, whatever its seconds.
//  3. While a bomb ticks but its tile links to nothing, the pairs after whose
//     removal (and slide) the bomb tile links come first.
//  4. Among the pairs left by 2 and 3, the one that leaves the most linkable
//     pairs once it is removed and the remaining tiles have slid by the
//     level's rule (one move ahead).
//  5. Ties go to the pair that comes first in row-major order (first tile,
//     then second).
//
// Playing: once the board takes input again (no tile gliding, no input block,
// no pop-up or guide over the board, nothing selected, the level not over)
// and the pause since its last tap has passed, the bot chooses a pair and
// taps its two tiles at their centre pixels through the ordinary input path,
// half the pause apart, then waits for the board again, until the level is
// won or lost.
class Bot {
  public:
    enum class Status {
        WAITING,  // the board does not take input yet, or the pause runs
        TAPPING,  // a tap is on its way
        NO_PAIR,  // the board takes input but no pair links
        OVER,     // the level is won or lost
    };

    // --- the policy, on plain boards

    // The board model's rules, as the bot uses them (BoardModel tells each).
    static std::vector<BotPair> LinkablePairs(const BotBoard& board) {
        return board.LinkablePairs();
    }
    static int NextRule(const BotBoard& board) { return board.NextRule(); }
    static void Slide(BotBoard& board, int rule) { board.Slide(rule); }
    static BotBoard AfterRemoval(const BotBoard& board, const BotPair& pair) {
        return board.AfterRemoval(pair);
    }
    // The pair the policy above takes, or none when nothing links.
    static std::optional<BotPair> ChoosePair(const BotBoard& board);

    // --- the screen

    // The board as the screen shows it (GameUI::ReadModel).
    static BotBoard ReadBoard(const GameUI& game);
    // The board takes a tap: its view shows and is not leaving, the level is
    // not over, no tile glides, the input block is down, no pop-up or guide
    // covers it and nothing is selected.
    static bool TakesInput(const GameUI& game);
    // Nothing may be tapped: the input block is up, the waiting panel or a
    // stand-in video shows.
    static bool InputHeld();
    // Every tile stands still in its cell.
    static bool TilesAtRest(const GameUI& game);

    // `pause`: seconds of game time between two actions (half of it between
    // the two taps of a pair).
    explicit Bot(double pause = 0) : _pause(pause) {}

    // One frame of play on the open game screen; a different screen than the
    // last one starts afresh.
    Status Update(GameUI& game);
    // A tap of the bot is on its way (it must be finished before anything
    // else presses the pointer).
    bool Tapping() const { return _tap.Busy(); }
    // The screen went away: a tap on its way is still released, nothing else
    // carries over.
    void Abandon();
    // Pairs this bot has removed.
    int Removals() const { return _removals; }

  private:
    enum class Phase { CHOOSE, FIRST, BETWEEN, SECOND };
    void Restart();
    bool BeginTap(GameUI& game, Point cell);

    double _pause = 0;
    std::weak_ptr<const UIBase> _game;  // the screen being played
    Phase _phase = Phase::CHOOSE;
    FingerTap _tap;
    engine::Ref<Item> _target;  // the tile the tap on its way is for
    BotPair _pair;
    double _lastAction = -1e9;  // game time when the last tap completed
    double _readySince = -1;    // game time since which the board takes input
    int _removals = 0;
};
