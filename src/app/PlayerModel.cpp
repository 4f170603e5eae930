// The simulated players: their file, a deal, one play, the exact search and
// the predictions per level.
#include "app/PlayerModel.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_set>

#include "app/Bot.h"
#include "app/CheckStatistics.h"
#include "board/GameModel.h"
#include "board/GameUI.h"
#include "engine/Assets.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace {

// ---------------------------------------------------------------- the players file

struct NumberField {
    // The member name in the JSON text; it serves the search for unknown members, the lookup and
    // the error messages.
    const char* key;
    // A pointer to member lets one loop in ParsePlayer fill every number of the profile.
    double PlayerProfile::*field;
    // Both bounds are themselves allowed values.
    double low;
    double high;
};

// Each number listed here is required and any other key is refused, so a new number in the file
// needs a row here before it can be read.
constexpr NumberField NUMBER_FIELDS[] = {
    {"secondsPerTileScanned", &PlayerProfile::secondsPerTileScanned, 0, 10},
    {"secondsPerTurn", &PlayerProfile::secondsPerTurn, 0, 10},
    {"secondsPerPathCell", &PlayerProfile::secondsPerPathCell, 0, 10},
    {"secondsPerTileMoved", &PlayerProfile::secondsPerTileMoved, 0, 10},
    {"tapSeconds", &PlayerProfile::tapSeconds, 0, 10},
    {"searchSpread", &PlayerProfile::searchSpread, 0, 2},
    {"mistakeChance", &PlayerProfile::mistakeChance, 0, 0.9},
    {"mistakeChanceLate", &PlayerProfile::mistakeChanceLate, 0, 0.9},
    {"pressureShare", &PlayerProfile::pressureShare, 0, 1},
    {"mistakeSeconds", &PlayerProfile::mistakeSeconds, 0, 60},
};

// Choose compares against the same spellings and treats whatever it does not recognise as
// first-spotted, so a new name needs a branch there, and the messages in ParsePlayer list the
// names by hand.
const char* const STRATEGIES[] = {"first-spotted", "nearest", "look-ahead"};

// Stream formatting keeps messages short: 0.9 stays 0.9, where std::to_string would give 0.900000.
std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Stops at the first problem and describes it in error. The player may be half filled by then, so
// the caller must drop it on false.
bool ParsePlayer(const engine::Json& node, const std::string& where, PlayerProfile& player,
                 std::string& error) {
    if (!node.is_object()) {
        error = where + " is not an object";
        return false;
    }
    // Unknown keys are looked for before missing ones, so a misspelt member is reported under the
    // spelling it has in the file.
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        bool known = key == "name" || key == "strategy" || key == "bombFirst";
        for (const NumberField& f : NUMBER_FIELDS) known = known || key == f.key;
        if (!known) {
            error = where + " has an unknown member \"" + key + "\"";
            return false;
        }
    }
    auto name = node.find("name");
    if (name == node.end() || !name->is_string() || name->get<std::string>().empty()) {
        error = where + ": \"name\" must be a text that is not empty";
        return false;
    }
    player.name = name->get<std::string>();
    const std::string who = where + " (" + player.name + ")";
    auto strategy = node.find("strategy");
    if (strategy == node.end() || !strategy->is_string()) {
        error = who + ": \"strategy\" must be one of first-spotted, nearest, look-ahead";
        return false;
    }
    player.strategy = strategy->get<std::string>();
    if (std::find(std::begin(STRATEGIES), std::end(STRATEGIES), player.strategy) ==
        std::end(STRATEGIES)) {
        error = who + ": \"strategy\" is \"" + player.strategy +
                "\", not one of first-spotted, nearest, look-ahead";
        return false;
    }
    for (const NumberField& f : NUMBER_FIELDS) {
        auto it = node.find(f.key);
        if (it == node.end() || !it->is_number()) {
            error = who + ": \"" + f.key + "\" must be a number";
            return false;
        }
        const double value = it->get<double>();
        // The finite test is needed because NaN compares false with both bounds and would pass the
        // range check.
        if (!std::isfinite(value) || value < f.low || value > f.high) {
            error = who + ": \"" + f.key + "\" is " + Number(value) + ", outside " + Number(f.low) +
                    " .. " + Number(f.high);
            return false;
        }
        player.*f.field = value;
    }
    // PlayBoard moves from the first chance to the late one as pressure grows; a lower late chance
    // would make pressure reduce mistakes. Equal values are fine and switch the effect off.
    if (player.mistakeChanceLate < player.mistakeChance) {
        error = who + ": \"mistakeChanceLate\" is below \"mistakeChance\"";
        return false;
    }
    auto bomb = node.find("bombFirst");
    if (bomb == node.end() || !bomb->is_boolean()) {
        error = who + ": \"bombFirst\" must be true or false";
        return false;
    }
    player.bombFirst = bomb->get<bool>();
    return true;
}

// Appends to the curve and insists on strictly rising levels, which TargetPassRate needs for its
// search and for a divisor that is not zero.
bool ParseCurve(const engine::Json& node, std::vector<TargetPoint>& curve, std::string& error) {
    if (!node.is_array() || node.empty()) {
        error = "\"targetCurve\" must be a list of {\"level\", \"passRate\"} that is not empty";
        return false;
    }
    for (size_t i = 0; i < node.size(); ++i) {
        const engine::Json& p = node[i];
        const std::string where = "targetCurve[" + std::to_string(i) + "]";
        // Presence is tested before type, so the lookups only touch members that exist.
        if (!p.is_object() || !p.contains("level") || !p["level"].is_number_integer() ||
            !p.contains("passRate") || !p["passRate"].is_number()) {
            error = where + " must be {\"level\": a whole number, \"passRate\": a number}";
            return false;
        }
        TargetPoint point{p["level"].get<int>(), p["passRate"].get<double>()};
        if (point.level < 1) {
            error = where + ": \"level\" must be 1 or more";
            return false;
        }
        // Phrased as a negated range so that NaN is refused too.
        if (!(point.passRate > 0 && point.passRate <= 1)) {
            error = where + ": \"passRate\" must be above 0 and at most 1";
            return false;
        }
        if (!curve.empty() && point.level <= curve.back().level) {
            error = where + ": the levels must rise";
            return false;
        }
        curve.push_back(point);
    }
    return true;
}

// ---------------------------------------------------------------- seeds

uint64_t Mix(uint64_t x) {
    // One splitmix64 step: the addition keeps zero from mapping to zero, and the shifts and
    // multiplications spread each input bit, so neighbouring seeds give unlike results. The
    // unsigned arithmetic wraps by definition.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Depends on the deal and on the player's position in the list, not on the name or the time limit.
// A player therefore repeats the same draws under another limit, while reordering the players
// changes their plays.
uint64_t PlayerSeed(uint64_t dealSeed, size_t player) {
    return Mix(dealSeed ^ Mix(0x706C6179ull + player));
}

// ---------------------------------------------------------------- one play

// A standard normal draw (Box-Muller) from the game's random source.
double Normal() {
    // The floor keeps log away from zero, where it would be minus infinity, and caps the result at
    // about 7.4 in size. Each call uses two draws.
    const double u = std::max(engine::Random::Value(), 1e-12);
    const double v = engine::Random::Value();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
}

// Counts the places where one step differs from the step before. The cells (1,1), (1,2), (1,3),
// (2,3) give steps (0,1), (0,1), (1,0), so one turn; a path of fewer than three cells has none.
int Turns(const PathList& path) {
    int turns = 0;
    for (size_t k = 2; k < path.size(); ++k) {
        const int dx1 = path[k - 1].x - path[k - 2].x, dy1 = path[k - 1].y - path[k - 2].y;
        const int dx2 = path[k].x - path[k - 1].x, dy2 = path[k].y - path[k - 1].y;
        if (dx1 != dx2 || dy1 != dy2) ++turns;
    }
    return turns;
}

// The bomb's cell only means something while the bomb ticks, hence the flag is tested first.
bool HasBomb(const BoardModel& board, const TilePair& p) {
    return board.bombTicking && (p.first == board.bomb || p.second == board.bomb);
}

// The pair the player takes among the linkable ones.
TilePair Choose(const BoardModel& board, const std::vector<TilePair>& pairs,
                const PlayerProfile& player) {
    // The list of pairs must not be empty, since front() is taken here and below; PlayBoard leaves
    // its loop before calling with an empty one.
    if (player.strategy == "look-ahead") {
        if (std::optional<TilePair> pair = Bot::ChoosePair(board)) return *pair;
        return pairs.front();
    }
    // A player who minds the bomb takes its pair once it links, and until then
    // the pairs after which it links.
    std::vector<TilePair> pool;
    // The pool narrows the choice to pairs that help with the bomb; the player's own strategy then
    // picks within it.
    if (player.bombFirst && board.bombTicking) {
        for (const TilePair& p : pairs)
            if (HasBomb(board, p)) pool.push_back(p);
        if (pool.empty())
            for (const TilePair& p : pairs) {
                // Each candidate is tried on a board of its own, and the bomb is looked up on that
                // resulting board. This costs a full link search per pair, so it only runs when no
                // bomb pair links yet.
                const BoardModel after = board.AfterRemoval(p);
                const std::vector<TilePair> next = after.LinkablePairs();
                if (std::any_of(next.begin(), next.end(),
                                [&](const TilePair& q) { return HasBomb(after, q); }))
                    pool.push_back(p);
            }
    }
    // Reached with an empty pool when the bomb plays no part or when no single removal frees it;
    // every pair is then open.
    if (pool.empty()) pool = pairs;
    if (player.strategy == "nearest") {
        // Points into the pool, which must not change before the return.
        const TilePair* best = &pool.front();
        size_t bestCells = SIZE_MAX;
        int bestTurns = 0;
        for (const TilePair& p : pool) {
            const PathList path = GameModel::CheckLink(p.first, p.second, board);
            const int turns = Turns(path);
            // Fewer cells win, and turns only break a tie: 4 cells with one turn beat 5 cells with
            // none. Among full ties the first pair stays.
            if (path.size() < bestCells || (path.size() == bestCells && turns < bestTurns)) {
                best = &p;
                bestCells = path.size();
                bestTurns = turns;
            }
        }
        return *best;
    }
    // First spotted: a straight link is seen before a bent one (weights 1, 1/2, 1/3).
    std::vector<double> weights;
    double total = 0;
    for (const TilePair& p : pool) {
        const double w = 1.0 / (1 + Turns(GameModel::CheckLink(p.first, p.second, board)));
        weights.push_back(w);
        total += w;
    }
    // A weighted draw: with weights 1 and 1/2 the total is 1.5, a random value of 0.8 gives 1.2,
    // subtracting 1 leaves 0.2, and subtracting 1/2 goes below zero, so the second pair is taken.
    double draw = engine::Random::Value() * total;
    for (size_t k = 0; k < pool.size(); ++k) {
        draw -= weights[k];
        if (draw <= 0) return pool[k];
    }
    // Rounding can leave a tiny positive rest after the last weight.
    return pool.back();
}

// The game's deadlock check, without its log lines.
BoardModel::Unblocking Unblock(BoardModel& board) {
    // The earlier setting is remembered and put back, so a caller that had the echo off does not
    // find it switched on.
    const bool echo = engine::Log::EchoesToStderr();
    engine::Log::SetEchoToStderr(false);
    // Works on the caller's board in place; the result carries the pairs that link afterwards and
    // what it took to get them.
    BoardModel::Unblocking done = board.KeepLinkable(GameUI::reshuffleLimit, nullptr);
    engine::Log::SetEchoToStderr(echo);
    return done;
}

// The glide of tiles after a slide (ITEM_MOVE_TIME after the half-second pause).
constexpr double SLIDE_SETTLE_SECONDS = 0.7;
// Wrong taps in a row before the right one, at most.
constexpr int MISTAKES_IN_A_ROW = 5;

}  // namespace

// ---------------------------------------------------------------- the file

bool ParsePlayerSet(const std::string& text, PlayerSet& out, std::string& error) {
    engine::Json root;
    std::string parseError;
    if (!engine::ParseJson(text, root, &parseError)) {
        error = "not JSON: " + parseError;
        return false;
    }
    if (!root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Everything is gathered in a local set and moved out at the very end, so a failure leaves the
    // caller's set untouched.
    PlayerSet set;
    auto players = root.find("players");
    if (players == root.end() || !players->is_array() || players->empty()) {
        error = "\"players\" must be a list of players that is not empty";
        return false;
    }
    for (size_t i = 0; i < players->size(); ++i) {
        PlayerProfile player;
        if (!ParsePlayer((*players)[i], "players[" + std::to_string(i) + "]", player, error))
            return false;
        // Names must be unique because curvePlayer refers to a player by name and CurvePlayerIndex
        // stops at the first match.
        for (const PlayerProfile& other : set.players)
            if (other.name == player.name) {
                error = "players[" + std::to_string(i) + "]: the name \"" + player.name +
                        "\" is taken twice";
                return false;
            }
        set.players.push_back(player);
    }
    auto curvePlayer = root.find("curvePlayer");
    if (curvePlayer == root.end() || !curvePlayer->is_string()) {
        error = "\"curvePlayer\" must name one of the players";
        return false;
    }
    set.curvePlayer = curvePlayer->get<std::string>();
    // Checked after all players are read, so that CurvePlayerIndex need not fall back to the first
    // player for a parsed set.
    if (std::none_of(set.players.begin(), set.players.end(),
                     [&](const PlayerProfile& p) { return p.name == set.curvePlayer; })) {
        error = "\"curvePlayer\" is \"" + set.curvePlayer + "\", which is none of the players";
        return false;
    }
    auto curve = root.find("targetCurve");
    if (curve == root.end()) {
        error = "\"targetCurve\" is missing";
        return false;
    }
    if (!ParseCurve(*curve, set.targetCurve, error)) return false;
    out = std::move(set);
    return true;
}

bool LoadPlayerSet(const std::string& path, PlayerSet& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the players file " + path + " cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The parser's message is kept and gets the path in front, so both layers share one error
    // string.
    if (!ParsePlayerSet(text.str(), out, error)) {
        error = "the players file " + path + ": " + error;
        return false;
    }
    return true;
}

std::string DefaultPlayersFile() {
    return engine::Assets::Root() + "/Checker/Players.json";
}

// Follows the curve in straight lines between its points and stays flat before the first and after
// the last. An empty curve gives 0.
double TargetPassRate(const std::vector<TargetPoint>& curve, int level) {
    if (curve.empty()) return 0;
    if (level <= curve.front().level) return curve.front().passRate;
    for (size_t k = 1; k < curve.size(); ++k)
        if (level <= curve[k].level) {
            const TargetPoint& a = curve[k - 1];
            const TargetPoint& b = curve[k];
            // With points (10, 0.9) and (20, 0.7), level 15 gives t = 0.5 and a rate of 0.8. The
            // cast comes before the division, which would otherwise drop the fraction.
            const double t = static_cast<double>(level - a.level) / (b.level - a.level);
            return a.passRate + (b.passRate - a.passRate) * t;
        }
    return curve.back().passRate;
}

// ---------------------------------------------------------------- a deal

BoardModel DealBoard(const CheckedLevel& level, int typeCount) {
    // The board has a ring of one extra cell on each side; tiles fill rows 1 to rows and columns 1
    // to cols. Sizes below 1 are raised to 1.
    const int rows = std::max(1, level.rows), cols = std::max(1, level.cols);
    BoardModel board(rows + 2, cols + 2);
    board.moveType = level.moveType;
    board.moveTypeNow = SlideRule::First(level.moveType);
    // Pairs while fewer than half the tiles, as the game deals them.
    std::vector<int> types;
    typeCount = std::max(1, typeCount);
    // The half is compared as a fraction, so an odd board rounds up: 3x3 runs for 0 to 4 and
    // yields ten types for nine cells. The list therefore never runs out while the cells are
    // filled.
    for (int pairs = 0; pairs < rows * cols * 0.5; ++pairs) {
        const int type = engine::Random::Range(1, typeCount + 1);
        types.push_back(type);
        types.push_back(type);
    }
    BoardModel::RandomList(types);
    size_t next = 0;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) board.Set(i, j, types[next++]);
    // The bomb is drawn after the tiles, so it does not disturb them: one seed lays the same tiles
    // with or without it. The order of column and row is part of what a seed means.
    if (level.haveBomb) {
        // Never in the last tile row or column.
        const int col = engine::Random::Range(1, cols);
        const int row = engine::Random::Range(1, rows);
        board.bombTicking = true;
        board.bomb = Point(row, col);
        board.bombSeconds = static_cast<float>(BombCountdown::TOTAL_TIME);
    }
    return board;
}

// ---------------------------------------------------------------- one play

PlayerRun PlayBoard(const BoardModel& dealt, const PlayerProfile& player, int timeLimit) {
    // Plays a copy of the dealt board, one pair per round: unblock, choose, work out the time,
    // test for a loss, remove, slide. The dealt board stays as it was, ready for the next player
    // or limit.
    PlayerRun run;
    BoardModel board = dealt;
    // Remembers that the deal had a bomb, since the board's own flag goes off once the bomb is
    // removed.
    const bool bomb = board.bombTicking;
    // Holding false rather than nothing is what makes the play count as a bomb play later.
    if (bomb) run.bombDefused = false;
    const double limit = std::max(0, timeLimit);
    const double bombEnd = bomb ? board.bombSeconds : 0;  // since the deal
    double now = 0;                                       // seconds since the deal
    // Negative means not started, as real times are never below zero. The search for the first
    // pair is thus free on the level clock but not on the bomb's.
    double clockStart = -1;  // when the first removal started the level clock
    int moved = 0;           // tiles to read again before the next look
    for (;;) {
        const BoardModel::Unblocking unblocked = Unblock(board);
        run.reshuffles += unblocked.reshuffles + (unblocked.forced ? 1 : 0);
        // After a reshuffle the player has to read the whole board again, which replaces the count
        // left by the last slide.
        if (unblocked.reshuffles > 0 || unblocked.forced)
            moved = static_cast<int>(board.TileCells().size());
        const std::vector<TilePair>& pairs = unblocked.pairs;
        if (pairs.empty()) break;  // nothing left twice: cannot be cleared
        if (pairs.size() == 1) ++run.forcedMoves;

        const TilePair pair = Choose(board, pairs, player);
        const PathList path = GameModel::CheckLink(pair.first, pair.second, board);
        const double tiles = static_cast<double>(board.TileCells().size());
        // With k linkable pairs among n tiles, about n / (k + 1) tiles are scanned before one is
        // found: 60 tiles and 5 pairs make 10. Length and bends of the link and tiles that have
        // moved add to it.
        const double search =
            tiles / static_cast<double>(pairs.size() + 1) * player.secondsPerTileScanned +
            Turns(path) * player.secondsPerTurn +
            static_cast<double>(path.size()) * player.secondsPerPathCell +
            moved * player.secondsPerTileMoved;
        // The factor is log-normal: it is always positive, has a median of 1, and is exactly 1 for
        // a spread of 0. The tap itself is not scattered.
        double take = search * std::exp(player.searchSpread * Normal()) + player.tapSeconds;

        // Wrong taps, likelier as the clock or a ticking bomb runs low.
        auto pressure = [&](double at) {
            double p = 0;
            if (clockStart >= 0 && limit > 0 && player.pressureShare > 0) {
                // The share of the clock still left. With a limit of 100 s, a pressureShare of 0.3
                // and 85 s gone, 0.15 is left and the pressure is (0.3 - 0.15) / 0.3 = 0.5.
                const double share = 1 - (at - clockStart) / limit;
                p = std::clamp((player.pressureShare - share) / player.pressureShare, 0.0, 1.0);
            }
            if (board.bombTicking) {
                // Rises from 0 when TIP_TIME is left to 1 when the bomb goes off; the stronger of
                // the two pressures counts.
                const double left = bombEnd - at;
                const double tip = BombCountdown::TIP_TIME;
                p = std::max(p, std::clamp((tip - left) / tip, 0.0, 1.0));
            }
            return p;
        };
        // Every wrong tap lengthens the turn, and the next chance is taken at that later moment,
        // so mistakes near the end feed on each other. The cap bounds the streak.
        for (int k = 0; k < MISTAKES_IN_A_ROW; ++k) {
            const double p =
                player.mistakeChance +
                (player.mistakeChanceLate - player.mistakeChance) * pressure(now + take);
            if (engine::Random::Value() >= p) break;
            take += player.mistakeSeconds;
            ++run.mistakes;
        }

        const double done = now + take;
        // A removal at the very moment of the explosion comes too late. The bomb is timed from the
        // deal, so its end is converted to the level clock: an end at 30 s with the clock started
        // at 4 s gives 26 s, capped at the limit.
        if (board.bombTicking && done >= bombEnd) {
            run.secondsUsed = clockStart < 0 ? 0 : std::min(limit, bombEnd - clockStart);
            return run;
        }
        // Unlike the bomb, the clock allows a removal exactly at the limit. The first removal
        // cannot fail here, whatever the limit.
        if (clockStart >= 0 && done - clockStart > limit) {
            run.secondsUsed = limit;
            return run;
        }
        if (clockStart < 0) clockStart = done;  // the clock runs from the first removal
        now = done;

        board.Remove(pair);
        // The flag going off on removal is the sign that the bomb's tile was in the pair.
        if (bomb && !board.bombTicking) run.bombDefused = true;
        moved = 0;
        if (board.moveType != SlideRule::NONE) {
            // The rule has to advance before the slide, which is carried out with it.
            board.moveTypeNow = board.NextRule();
            for (const SlideMove& move : board.Slide(board.moveTypeNow)) {
                // The bomb is kept as a cell, not as a tile, so it must follow the move or HasBomb
                // would look at the wrong place.
                if (board.bombTicking && move.from == board.bomb) board.bomb = move.to;
                ++moved;
            }
            // Charged once per slide, however many tiles move. It may carry the time past the
            // limit, which the next round's test then catches.
            if (moved > 0) now += SLIDE_SETTLE_SECONDS;
        }
        ++run.moves;
        if (board.TileCells().empty()) {
            run.won = true;
            // The wait for a last glide is taken off again, so a win is timed at its final
            // removal.
            run.secondsUsed = now - clockStart - (moved > 0 ? SLIDE_SETTLE_SECONDS : 0);
            return run;
        }
    }
    // Reached only when the deadlock check finds no pair; the run ends without being marked as
    // won.
    run.secondsUsed = clockStart < 0 ? 0 : now - clockStart;
    return run;
}

// ---------------------------------------------------------------- the exact search

Clearable ClearableWithoutReshuffle(const BoardModel& start, long nodeBudget) {
    // Without a budget no board is looked at, so nothing can be said.
    if (nodeBudget <= 0) return Clearable::UNKNOWN;
    std::unordered_set<std::string> dead;  // boards known not to clear
    long nodes = 0;
    bool outOfBudget = false;
    auto key = [](const BoardModel& b) {
        // The raw bytes of the cells with an explicit length, so zero bytes do not cut the key
        // short. The current slide rule is added because the same tiles can clear under one rule
        // and not under another.
        std::string k(reinterpret_cast<const char*>(b.cells.data()), b.cells.size() * sizeof(int));
        k.push_back(static_cast<char>(b.moveTypeNow));
        return k;
    };
    // A depth-first search through a std::function, as a lambda cannot call itself by name. Each
    // level of recursion removes a pair, so the depth is at most half the number of tiles.
    std::function<bool(const BoardModel&)> clears = [&](const BoardModel& board) -> bool {
        if (board.TileCells().empty()) return true;
        // Counted before the lookup of dead boards, so meeting a known board again uses up budget
        // as well.
        if (++nodes > nodeBudget) {
            outOfBudget = true;
            return false;
        }
        std::string k = key(board);
        if (dead.count(k)) return false;
        for (const TilePair& p : board.LinkablePairs()) {
            if (clears(board.AfterRemoval(p))) return true;
            // Must come before the board is marked as dead: a search cut short has proved nothing
            // about it.
            if (outOfBudget) return false;
        }
        // Every pair has failed, or there was none, so this board need not be searched again when
        // another order of removals leads to it.
        dead.insert(std::move(k));
        return false;
    };
    if (clears(start)) return Clearable::YES;
    // NO needs a search that ran to its end; a solution that was found counts even under a tight
    // budget.
    return outOfBudget ? Clearable::UNKNOWN : Clearable::NO;
}

// ---------------------------------------------------------------- predictions

uint64_t DealSeed(uint64_t seed, int level, int deal) {
    // The level sits above the lowest 20 bits, so deals below 1048576 cannot run into another
    // level's: level 3, deal 5 gives 3145728 + 5.
    return Mix(Mix(seed) ^ Mix(static_cast<uint64_t>(level) << 20 ^ static_cast<uint64_t>(deal)));
}

// A set that did not come through ParsePlayerSet may lack the name; it then gets index 0, even
// when the list is empty, so callers still compare the index with the size.
size_t CurvePlayerIndex(const PlayerSet& players) {
    for (size_t i = 0; i < players.players.size(); ++i)
        if (players.players[i].name == players.curvePlayer) return i;
    return 0;
}

namespace {

// One dealt board shared by all players and all time limits, which makes their results comparable.
struct ShownDeal {
    BoardModel board;  // after the game's first deadlock check
    // Spent before play begins; Play adds it to each run.
    int reshuffles = 0;
    uint64_t seed = 0;
};

// The type count, the tiles and the deadlock check draw from one seeded source in this order, so
// swapping steps or adding a draw changes every board.
ShownDeal Deal(const CheckedLevel& level, const PredictionSettings& settings, int d) {
    ShownDeal deal;
    deal.seed = DealSeed(settings.seed, level.level, d);
    engine::Random::Seed(deal.seed);
    const std::vector<int>& counts = settings.typeCounts;
    // The upper end of Range is excluded, so it fits an index. An empty list means one type and
    // uses no draw.
    const int typeCount = counts.empty() ? 1
                                         : counts[static_cast<size_t>(engine::Random::Range(
                                               0, static_cast<int>(counts.size())))];
    deal.board = DealBoard(level, typeCount);
    const BoardModel::Unblocking done = Unblock(deal.board);
    deal.reshuffles = done.reshuffles + (done.forced ? 1 : 0);
    return deal;
}

PlayerRun Play(const ShownDeal& deal, const PlayerProfile& player, size_t index, int limit) {
    // Seeding anew for each play cuts it loose from how many draws the deal, the search or other
    // players used.
    engine::Random::Seed(PlayerSeed(deal.seed, index));
    PlayerRun run = PlayBoard(deal.board, player, limit);
    run.reshuffles += deal.reshuffles;
    return run;
}

// The pass rate of a player over the deals with another time limit.
double PassRate(const std::vector<ShownDeal>& deals, const PlayerProfile& player, size_t index,
                int limit) {
    // Avoids dividing by zero when there are no deals.
    if (deals.empty()) return 0;
    int passes = 0;
    for (const ShownDeal& deal : deals)
        if (Play(deal, player, index, limit).won) ++passes;
    return static_cast<double>(passes) / static_cast<double>(deals.size());
}

// The shortest limit, in steps of 5 s, that gives the target pass rate.
std::optional<int> SuggestTime(const std::vector<ShownDeal>& deals, const PlayerProfile& player,
                               size_t index, double target, int today) {
    constexpr int STEP = 5;
    // The search starts at four times today's limit, or four times 60 s if that is more, rounded
    // up to a step: 62 gives 248 and then 250.
    int high = std::max(STEP, (std::max(today, 60) * 4 + STEP - 1) / STEP * STEP);
    // If even the longest limit misses the target there is nothing to suggest. The small allowance
    // keeps rounding from failing a rate that equals the target.
    if (PassRate(deals, player, index, high) + 1e-9 < target) return std::nullopt;
    int low = 0;  // fails the target (or is no limit at all)
    // Bisection between a limit that passes and one that does not, both multiples of 5: from 0 and
    // 240 it tries 120, then 60 or 180. It relies on more time not lowering the pass rate.
    while (high - low > STEP) {
        const int mid = (low + high) / 2 / STEP * STEP;
        if (mid <= low) break;
        if (PassRate(deals, player, index, mid) + 1e-9 >= target)
            high = mid;
        else
            low = mid;
    }
    return high;
}

}  // namespace

// Marks a level whose pass rate lies more than BREAK_MARGIN below both of the next two. One easier
// level after it is not enough.
void FlagCurveBreaks(std::vector<LevelPrediction>& predictions, size_t player) {
    for (size_t i = 0; i < predictions.size(); ++i) {
        predictions[i].curveBreak = false;
        // The last two levels lack two successors and stay unmarked. Adding to i avoids size() -
        // 2, which would wrap around for short lists.
        if (i + 2 >= predictions.size()) continue;
        auto rate = [&](size_t k) {
            // A player index beyond the list counts as a rate of 0, so such an index marks
            // nothing.
            const auto& players = predictions[k].players;
            return player < players.size() ? players[player].PassRate() : 0.0;
        };
        predictions[i].curveBreak =
            rate(i) + BREAK_MARGIN < rate(i + 1) && rate(i) + BREAK_MARGIN < rate(i + 2);
    }
}

namespace {

LevelPrediction PredictLevel(const CheckedLevel& level, const PlayerSet& players,
                             const PredictionSettings& settings) {
    const size_t curve = CurvePlayerIndex(players);
    LevelPrediction prediction;
    prediction.level = level;
    prediction.target = TargetPassRate(players.targetCurve, level.level);
    std::vector<ShownDeal> deals;
    // Dealt once and then used for the exact search, for every player and for the suggested time.
    for (int d = 0; d < settings.deals; ++d) deals.push_back(Deal(level, settings, d));
    for (const ShownDeal& deal : deals) {
        switch (ClearableWithoutReshuffle(deal.board, settings.nodeBudget)) {
            case Clearable::YES:
                ++prediction.clearYes;
                break;
            case Clearable::NO:
                ++prediction.clearNo;
                break;
            case Clearable::UNKNOWN:
                ++prediction.clearUnknown;
                break;
        }
    }
    for (size_t p = 0; p < players.players.size(); ++p) {
        const PlayerProfile& player = players.players[p];
        PlayerVerdict v;
        v.player = player.name;
        std::vector<double> seconds;
        double forced = 0, reshuffles = 0;
        for (const ShownDeal& deal : deals) {
            const PlayerRun run = Play(deal, player, p, level.timeLimit);
            ++v.deals;
            if (run.won) ++v.passes;
            seconds.push_back(run.secondsUsed);
            forced += run.forcedMoves;
            reshuffles += run.reshuffles;
            // Tests whether there was a bomb at all; whether it was defused is the value inside.
            if (run.bombDefused) {
                ++v.bombPlays;
                if (*run.bombDefused) ++v.bombsDefused;
            }
        }
        v.medianSeconds = Median(seconds);
        v.lowSeconds = Quantile(seconds, 0.25);
        v.highSeconds = Quantile(seconds, 0.75);
        // Without deals the averages keep their defaults instead of dividing by zero.
        if (v.deals > 0) {
            v.forcedPerPlay = forced / v.deals;
            v.reshufflesPerPlay = reshuffles / v.deals;
        }
        prediction.players.push_back(v);
    }
    // Only the curve's player decides the suggestion, and each limit tried replays all the deals,
    // hence the switch in the settings.
    if (settings.suggestTimes && curve < players.players.size())
        prediction.suggestedTime =
            SuggestTime(deals, players.players[curve], curve, prediction.target, level.timeLimit);
    return prediction;
}

// A level's figures as plain numbers through a pipe (the names are the parent's).
std::vector<double> Flatten(const LevelPrediction& p) {
    // The order is a contract with Unflatten. A missing time travels as -1, which cannot be
    // mistaken for a suggestion, since those are 5 s or more.
    std::vector<double> out = {static_cast<double>(p.clearYes), static_cast<double>(p.clearNo),
                               static_cast<double>(p.clearUnknown),
                               p.suggestedTime ? static_cast<double>(*p.suggestedTime) : -1.0};
    for (const PlayerVerdict& v : p.players) {
        out.insert(out.end(),
                   {static_cast<double>(v.deals), static_cast<double>(v.passes),
                    v.medianSeconds ? *v.medianSeconds : -1.0, v.lowSeconds, v.highSeconds,
                    v.forcedPerPlay, v.reshufflesPerPlay, static_cast<double>(v.bombPlays),
                    static_cast<double>(v.bombsDefused)});
    }
    return out;
}

// These two counts must match what Flatten writes. Records carry no length of their own, so a
// mismatch would shift every number after it.
constexpr size_t LEVEL_NUMBERS = 4;
constexpr size_t PLAYER_NUMBERS = 9;

// Expects one verdict per player in place already and fills in only the figures; names, level and
// target do not travel.
void Unflatten(const std::vector<double>& in, LevelPrediction& p) {
    p.clearYes = static_cast<int>(in[0]);
    p.clearNo = static_cast<int>(in[1]);
    p.clearUnknown = static_cast<int>(in[2]);
    if (in[3] >= 0) p.suggestedTime = static_cast<int>(in[3]);
    for (size_t k = 0; k < p.players.size(); ++k) {
        const double* n = &in[LEVEL_NUMBERS + k * PLAYER_NUMBERS];
        PlayerVerdict& v = p.players[k];
        v.deals = static_cast<int>(n[0]);
        v.passes = static_cast<int>(n[1]);
        v.medianSeconds = n[2] >= 0 ? std::optional<double>(n[2]) : std::nullopt;
        v.lowSeconds = n[3];
        v.highSeconds = n[4];
        v.forcedPerPlay = n[5];
        v.reshufflesPerPlay = n[6];
        v.bombPlays = static_cast<int>(n[7]);
        v.bombsDefused = static_cast<int>(n[8]);
    }
}

// Repeats because a pipe may accept only part of the data, and because a signal can interrupt the
// call before anything is written.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the writer has closed its end. A record cut off in the middle also ends here,
        // and the caller then drops it.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Starts the worker processes and returns without waiting. The job must go to FinishPredictions,
// which empties the pipes, closes them and collects the children; with one worker nothing is
// started and all the work is done there.
PredictionJob StartPredictions(const std::vector<CheckedLevel>& levels, const PlayerSet& players,
                               const PredictionSettings& settings) {
    PredictionJob job;
    job.levels = levels;
    job.players = players;
    job.settings = settings;
    const size_t workers =
        std::min(levels.size(), static_cast<size_t>(std::max(1, settings.workers)));
    if (workers <= 1) return job;
    for (size_t w = 0; w < workers; ++w) {
        int fds[2];
        // A failure here or in fork just leaves fewer workers. The levels they would have taken
        // stay open, and FinishPredictions works them out itself.
        if (::pipe2(fds, O_CLOEXEC) != 0) break;
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            break;
        }
        if (pid == 0) {
            ::close(fds[0]);
            // Levels are dealt out in turn: with 4 workers, worker 1 takes 1, 5, 9 and so on. The
            // step is the planned number of workers, even if fewer could be started.
            for (size_t i = w; i < levels.size(); i += workers) {
                const std::vector<double> out = Flatten(PredictLevel(levels[i], players, settings));
                const uint64_t index = i;
                // The index goes first, so the parent can place the record. The child leaves
                // through _exit, which skips the exit handlers and buffered output it inherited
                // from the parent.
                if (!WriteAll(fds[1], &index, sizeof index) ||
                    !WriteAll(fds[1], out.data(), out.size() * sizeof(double)))
                    ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // The parent's write end is closed by now. If it stayed open, the parent would never see
        // the end of the data, and later children would inherit it.
        job.workers.push_back({pid, fds[0]});
    }
    return job;
}

std::vector<LevelPrediction> FinishPredictions(PredictionJob& job) {
    const std::vector<CheckedLevel>& levels = job.levels;
    const PlayerSet& players = job.players;
    std::vector<LevelPrediction> predictions;
    for (const CheckedLevel& level : levels) {
        LevelPrediction p;
        p.level = level;
        p.target = TargetPassRate(players.targetCurve, level.level);
        for (const PlayerProfile& player : players.players) {
            PlayerVerdict v;
            v.player = player.name;
            p.players.push_back(v);
        }
        predictions.push_back(std::move(p));
    }
    // Each level's deals are seeded by the level alone, so the figures are the
    // same however the levels were shared out among the workers.
    std::vector<bool> done(levels.size(), false);
    // The length of one record in doubles; it depends on the same list of players the workers were
    // started with.
    const size_t numbers = LEVEL_NUMBERS + PLAYER_NUMBERS * players.players.size();
    // The pipes are emptied one after another. A worker whose pipe is full waits for its turn,
    // which cannot lock up, as each writes only to its own pipe.
    for (const PredictionJob::Worker& worker : job.workers) {
        uint64_t index = 0;
        std::vector<double> in(numbers);
        while (ReadAll(worker.fd, &index, sizeof index) &&
               ReadAll(worker.fd, in.data(), in.size() * sizeof(double)))
            if (index < levels.size()) {
                // Runs only after both reads succeeded, so half a record never reaches a
                // prediction.
                Unflatten(in, predictions[index]);
                done[index] = true;
            }
        ::close(worker.fd);
        int status = 0;
        // Repeated when a signal interrupts it. The exit status is not looked at, since done
        // already tells which levels arrived.
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // The descriptors are closed and the children collected, so the job must not offer them again.
    job.workers.clear();
    // Whatever no worker answered (all of it without workers) is done here.
    for (size_t i = 0; i < levels.size(); ++i)
        if (!done[i]) predictions[i] = PredictLevel(levels[i], players, job.settings);
    // Has to wait until every level has its figures, because each mark depends on the two levels
    // after it.
    FlagCurveBreaks(predictions, CurvePlayerIndex(players));
    return predictions;
}

std::vector<LevelPrediction> PredictLevels(const std::vector<CheckedLevel>& levels,
                                           const PlayerSet& players,
                                           const PredictionSettings& settings) {
    // The blocking form for callers with nothing to do in between.
    PredictionJob job = StartPredictions(levels, players, settings);
    return FinishPredictions(job);
}
