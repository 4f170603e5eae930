#pragma once

// Simulated players of several skills, for the level check.
//
// A player plays a dealt board on the game's own board model (the rules the
// game screen itself decides with: links, slides, the deadlock reshuffle) and
// keeps the level's clocks as the game does: the level clock runs from the
// first removal, the bomb's from the deal. Each move costs the time a person
// needs to find it and tap it:
//
//   search = (tiles / (linkable pairs + 1)) * secondsPerTileScanned
//          + turns of the chosen link * secondsPerTurn
//          + cells of the link * secondsPerPathCell
//          + tiles that changed cell or picture since the last look * secondsPerTileMoved
//   move   = search * a log-normal factor (searchSpread) + tapSeconds
//            (+ the tiles' glide when the last removal made them slide)
//
// The first term is the expected length of a serial search that stops at the
// first of k targets among n items, (n + 1) / (k + 1): the fewer pairs link,
// the longer the look. A wrong tap happens with a chance that grows from
// mistakeChance to mistakeChanceLate as the clock (or a ticking bomb) runs
// low; each costs mistakeSeconds. The pair taken follows the player's
// strategy: the first one spotted (straight links are seen before bent ones),
// the nearest one, or the bot's look-ahead (Bot::ChoosePair).
//
// Every draw comes from the game's one seeded random source, so a check with
// one seed repeats exactly.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/CheckedLevel.h"
#include "board/BoardModel.h"

// One kind of player; the numbers come from the players file a designer edits.
struct PlayerProfile {
    std::string name;
    std::string strategy = "first-spotted";  // "first-spotted", "nearest" or "look-ahead"
    double secondsPerTileScanned = 0.3;
    double secondsPerTurn = 0.4;
    double secondsPerPathCell = 0.05;
    double secondsPerTileMoved = 0.1;
    double tapSeconds = 0.8;    // both taps of a pair
    double searchSpread = 0.3;  // standard deviation of the search time's logarithm
    double mistakeChance = 0.02;
    double mistakeChanceLate = 0.2;
    double pressureShare = 0.25;  // the clock's share left below which pressure grows
    double mistakeSeconds = 1.5;
    // Takes the bomb's pair as soon as it links, and until then a pair after
    // which it links.
    bool bombFirst = true;
};

// A point of the target curve: from this level on (until the next point) the
// casual player should pass about this share of deals; between points the
// share runs straight.
struct TargetPoint {
    int level = 1;
    double passRate = 0.9;
};

// The players file: the players in the order the reports show them, which of
// them the curve is about, and the curve.
struct PlayerSet {
    std::vector<PlayerProfile> players;
    std::string curvePlayer = "casual";
    std::vector<TargetPoint> targetCurve;
};

// Reads a players file; false with a message naming the file, the member and
// what is wrong (nothing is read then).
bool LoadPlayerSet(const std::string& path, PlayerSet& out, std::string& error);
bool ParsePlayerSet(const std::string& text, PlayerSet& out, std::string& error);
// assets/Checker/Players.json of the asset tree.
std::string DefaultPlayersFile();
// The target pass rate of a level on the curve.
double TargetPassRate(const std::vector<TargetPoint>& curve, int level);

// A fresh deal of a level: the board as the game deals it (pairs of pictures
// drawn from a picture set, shuffled, the bomb placed), before the game's
// first deadlock check.
BoardModel DealBoard(const CheckedLevel& level, int typeCount);

// One player's play of one deal.
struct PlayerRun {
    bool won = false;
    double secondsUsed = 0;  // on the level clock; the whole limit when it ran out
    int moves = 0;
    int forcedMoves = 0;  // moves with one linkable pair on the board
    int reshuffles = 0;
    int mistakes = 0;
    std::optional<bool> bombDefused;  // none: no bomb
};

// Plays the board: timeLimit seconds on the level clock (the level's own, or
// another one to try); draws from the game's random source as it goes.
PlayerRun PlayBoard(const BoardModel& dealt, const PlayerProfile& player, int timeLimit);

// Whether the board can be cleared without any reshuffle: an exact search over
// every order of removals (slides included), stopped after nodeBudget boards.
enum class Clearable { YES, NO, UNKNOWN };
Clearable ClearableWithoutReshuffle(const BoardModel& board, long nodeBudget);

// One player's figures over a level's deals.
struct PlayerVerdict {
    std::string player;
    int deals = 0;
    int passes = 0;
    std::optional<double> medianSeconds;  // over every deal
    double lowSeconds = 0;                // the quartiles of seconds used: the spread
    double highSeconds = 0;
    double forcedPerPlay = 0;
    double reshufflesPerPlay = 0;
    int bombPlays = 0;
    int bombsDefused = 0;
    double PassRate() const { return deals > 0 ? static_cast<double>(passes) / deals : 0; }
};

// A level's predictions.
struct LevelPrediction {
    CheckedLevel level;
    std::vector<PlayerVerdict> players;  // in the order of the players file
    int clearYes = 0;                    // deals that clear without a reshuffle
    int clearNo = 0;
    int clearUnknown = 0;     // past the search's budget
    bool curveBreak = false;  // harder for the curve's player than the two levels after it
    double target = 0;        // the curve's pass rate for the level
    // --suggest-times: the limit giving the curve's player the target pass
    // rate; none when no limit does (a bomb that goes off first).
    std::optional<int> suggestedTime;
};

struct PredictionSettings {
    int deals = 20;                      // deals per level
    uint64_t seed = 1;                   // of the first deal
    long nodeBudget = 4000;              // per deal for the exact search; 0: no search
    std::vector<int> typeCounts = {24};  // picture sets a new player has; one drawn per deal
    bool suggestTimes = false;
    // Worker processes the levels are shared out among (forked; the random
    // source is one per process); 1: all in this process.
    int workers = 1;
};

// Deal d of a level is drawn from a seed made of the seed, the level and d,
// so every player faces the same deals and a level's deals do not depend on
// which other levels are checked.
uint64_t DealSeed(uint64_t seed, int level, int deal);

// Every level's predictions, with the curve's breaks flagged.
std::vector<LevelPrediction> PredictLevels(const std::vector<CheckedLevel>& levels,
                                           const PlayerSet& players,
                                           const PredictionSettings& settings);

// The same in two steps, so that other work runs while the workers play:
// StartPredictions forks the workers (call it while this process has one
// thread only: a fork copies no other thread, and a lock another thread held
// would stay locked in the copy); FinishPredictions collects their figures
// (and plays here whatever they did not answer).
struct PredictionJob {
    struct Worker {
        int pid = -1;
        int fd = -1;  // the worker's figures, read end
    };
    std::vector<CheckedLevel> levels;
    PlayerSet players;
    PredictionSettings settings;
    std::vector<Worker> workers;
};
PredictionJob StartPredictions(const std::vector<CheckedLevel>& levels, const PlayerSet& players,
                               const PredictionSettings& settings);
std::vector<LevelPrediction> FinishPredictions(PredictionJob& job);
// Sets curveBreak: the player's pass rate on a level is lower than on both
// of the next two levels by more than BREAK_MARGIN.
inline constexpr double BREAK_MARGIN = 0.05;
void FlagCurveBreaks(std::vector<LevelPrediction>& predictions, size_t player);
// Which player of the set the curve is about (the first when none is named so).
size_t CurvePlayerIndex(const PlayerSet& players);
