#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "board/BoardTypes.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class GameUI;
class Item;
class UIBase;

// The board as a player sees it on the game screen, as plain data: every cell
// of the grid (the ring around the board included) with the picture standing
// in it, the slide rule of the level, and the bomb's place and seconds.
struct BotBoard {
    static constexpr int EMPTY = -1;  // a free cell (a removed tile)
    static constexpr int NONE = -2;   // a cell that never holds a tile (the ring, a gap)
    // Any other value is the picture type of the tile standing there.

    int rows = 0;            // grid rows, the ring included (tile rows + 2)
    int cols = 0;            // grid columns, the ring included (tile columns + 2)
    std::vector<int> cells;  // row-major
    int moveType = 0;  // the level's slide rule: 0 none, 1 down, 2 left, 3 up, 4 right, 5 rotating
    int moveTypeNow = 0;       // the rule the last slide used (the rotating rule steps on from it)
    bool bombTicking = false;  // a bomb tile stands and counts down
    Point bomb;                // its cell
    float bombSeconds = 0;     // its seconds left

    BotBoard() = default;
    // A board of the given grid size, every cell NONE.
    BotBoard(int gridRows, int gridCols);
    // Rows of a picture: a row of text per grid row, a cell per character:
    // '#' NONE, '.' EMPTY, a letter or digit the tile of that picture
    // ('a' = 1, 'b' = 2, ... / '1' = 1, ...).
    static BotBoard FromRows(const std::vector<const char*>& rows);

    int Rows() const { return rows; }
    int Cols() const { return cols; }
    int At(int i, int j) const { return cells[Index(i, j)]; }
    void Set(int i, int j, int value) { cells[Index(i, j)] = value; }
    bool HasTile(int i, int j) const { return At(i, j) >= 0; }
    int TileCount() const;

  private:
    size_t Index(int i, int j) const {
        return static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j);
    }
};

// Two cells, first tapped first.
using BotPair = std::pair<Point, Point>;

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

    // Every pair of one picture that links, in row-major order of the first
    // tile, then of the second.
    static std::vector<BotPair> LinkablePairs(const BotBoard& board);
    // The rule the next slide uses (the rotating rule steps on by one).
    static int NextRule(const BotBoard& board);
    // The remaining tiles slide by a rule (1 down, 2 left, 3 up, 4 right; any
    // other value: no slide), as the game slides them: each lane keeps the
    // order of its tiles and packs them into its free cells toward the rule's
    // side; NONE cells neither move nor take a tile, and tiles pass over them.
    static void Slide(BotBoard& board, int rule);
    // The board after the pair is removed and the tiles have slid by the next
    // rule (moveTypeNow follows; a bomb tile that slides takes its place along).
    static BotBoard AfterRemoval(const BotBoard& board, const BotPair& pair);
    // The pair the policy above takes, or none when nothing links.
    static std::optional<BotPair> ChoosePair(const BotBoard& board);

    // --- the screen

    // The board as the screen shows it.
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
