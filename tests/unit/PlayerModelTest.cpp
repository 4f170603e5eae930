/*
 * Checks the forecast of how simulated players fare on levels, from the player file through
 * dealing and play to the printed table. Most tests build levels with Level and options with
 * Settings, hand both to PredictLevels with the shipped players, and compare the verdicts.
 * Predictions come back in the order of the levels, and the verdicts inside each one in the order
 * of the players, so indexes carry over. The other tests call single steps directly: the exact
 * search, the dealer, the target curve, the break flags and the parser.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/LevelChecker.h"
#include "app/PlayerModel.h"
#include "engine/Random.h"

namespace {

// The players a designer ships, from the asset tree.
PlayerSet ShippedPlayers() {
    PlayerSet set;
    std::string error;
    // EXPECT and not ASSERT: a fatal assertion needs a function that returns void, so a failed
    // load is recorded and the set is still returned.
    EXPECT_TRUE(
        LoadPlayerSet(std::string(PAIRLINK_ASSET_ROOT) + "/Checker/Players.json", set, error))
        << error;
    return set;
}

// With the defaults, moveType 0 and no bomb, this is the plain board that the slide rules and the
// bomb are compared with. The time is in seconds, the unit of medianSeconds.
CheckedLevel Level(int number, int rows, int cols, int time, int moveType = 0, bool bomb = false) {
    CheckedLevel level;
    level.level = number;
    level.rows = rows;
    level.cols = cols;
    level.timeLimit = time;
    level.moveType = moveType;
    level.haveBomb = bomb;
    return level;
}

// The fixed seed makes runs repeatable, so two predictions can be compared without luck coming in.
// The number of deals is also the number of games in each verdict.
PredictionSettings Settings(int deals = 12) {
    PredictionSettings settings;
    settings.deals = deals;
    settings.seed = 7;
    settings.nodeBudget = 300;
    settings.typeCounts = {24, 26};
    return settings;
}

}  // namespace

TEST(PlayerModelTest, ShippedPlayersAreNoviceCasualAndExpertWithCasualOnTheCurve) {
    const PlayerSet set = ShippedPlayers();
    // Fatal, because the lines below index the three players.
    ASSERT_EQ(set.players.size(), 3u);
    EXPECT_EQ(set.players[0].name, "novice");
    EXPECT_EQ(set.players[1].name, "casual");
    EXPECT_EQ(set.players[2].name, "expert");
    EXPECT_EQ(set.players[CurvePlayerIndex(set)].name, "casual");
    EXPECT_EQ(set.players[2].strategy, "look-ahead");
}

TEST(PlayerModelTest, OnePairWithALongClockPassesForEveryPlayer) {
    const PlayerSet set = ShippedPlayers();
    // A 1x2 board holds a single pair, side by side, so no deal can get stuck and 600 seconds
    // leave ample room even for the slowest player.
    const auto predictions = PredictLevels({Level(1, 1, 2, 600)}, set, Settings());
    ASSERT_EQ(predictions.size(), 1u);
    for (const PlayerVerdict& v : predictions[0].players) {
        EXPECT_EQ(v.passes, v.deals) << v.player;
        EXPECT_EQ(v.deals, 12) << v.player;
    }
    EXPECT_EQ(predictions[0].clearYes, 12);
}

TEST(PlayerModelTest, ClockThatCannotSufficePassesForNoPlayer) {
    const PlayerSet set = ShippedPlayers();
    // 12 x 7 is 84 tiles or 42 pairs; 4 seconds leave less than a tenth of a second for each pair.
    const auto predictions = PredictLevels({Level(1, 12, 7, 4)}, set, Settings());
    for (const PlayerVerdict& v : predictions[0].players) {
        EXPECT_EQ(v.passes, 0) << v.player;
        // The median is optional, so it must be there before it is read. A lost game counts with
        // the full limit, and with every game lost the median is exactly 4.
        ASSERT_TRUE(v.medianSeconds) << v.player;
        EXPECT_DOUBLE_EQ(*v.medianSeconds, 4) << v.player;  // the whole clock used
    }
}

TEST(PlayerModelTest, SlideRuleOrBombChangesTheCasualPrediction) {
    const PlayerSet set = ShippedPlayers();
    const size_t casual = CurvePlayerIndex(set);
    // One board size and limit; only the slide rule or the bomb differs.
    const std::vector<CheckedLevel> levels = {
        Level(1, 10, 6, 200),    Level(2, 10, 6, 200, 1),       Level(3, 10, 6, 200, 2),
        Level(4, 10, 6, 200, 5), Level(5, 10, 6, 200, 0, true), Level(6, 10, 6, 200, 1, true)};
    const auto predictions = PredictLevels(levels, set, Settings());
    // Different: another pass count, or a median at least a second apart.
    auto differ = [&](size_t i, size_t k) {
        const PlayerVerdict& a = predictions[i].players[casual];
        const PlayerVerdict& b = predictions[k].players[casual];
        // With equal pass counts, medians of 150.2 and 150.9 count as the same, 150.2 and 151.3 as
        // different.
        return a.passes != b.passes || std::fabs(*a.medianSeconds - *b.medianSeconds) >= 1;
    };
    // k starts after i, so each pair of levels is compared once: 15 comparisons for six levels.
    for (size_t i = 0; i < levels.size(); ++i)
        for (size_t k = i + 1; k < levels.size(); ++k)
            EXPECT_TRUE(differ(i, k)) << "levels " << i + 1 << " and " << k + 1;
    // A bomb on the same board is harder, not easier.
    EXPECT_LE(predictions[4].players[casual].passes, predictions[0].players[casual].passes);
}

TEST(PlayerModelTest, OneSeedRepeatsExactlyWhateverTheWorkers) {
    const PlayerSet set = ShippedPlayers();
    const std::vector<CheckedLevel> levels = {Level(1, 6, 4, 120), Level(2, 8, 5, 140, 3),
                                              Level(3, 10, 6, 170, 5, true)};
    PredictionSettings one = Settings(8);
    // Switched on before the copy below, so that the suggested times are compared too and the two
    // settings differ in nothing but the workers.
    one.suggestTimes = true;
    PredictionSettings many = one;
    many.workers = 3;
    // Comparing the printed table checks all its columns at once, and text leaves no tolerance for
    // small differences.
    const std::string first = FormatPredictionTable(PredictLevels(levels, set, one), 1, true);
    EXPECT_EQ(first, FormatPredictionTable(PredictLevels(levels, set, one), 1, true));
    EXPECT_EQ(first, FormatPredictionTable(PredictLevels(levels, set, many), 1, true));
    // The counter-check: if the seed had no effect, the equalities above would hold for the wrong
    // reason.
    PredictionSettings other = one;
    other.seed = 8;
    EXPECT_NE(first, FormatPredictionTable(PredictLevels(levels, set, other), 1, true));
}

TEST(PlayerModelTest, SuggestedTimeMeetsTheTargetAndFiveSecondsLessDoesNot) {
    PlayerSet set = ShippedPlayers();
    // One point makes the target 0.75 at level 1. With 12 deals that takes 9 passes, since 8 of 12
    // is only about 0.67.
    set.targetCurve = {{1, 0.75}};
    PredictionSettings settings = Settings(12);
    settings.suggestTimes = true;
    const CheckedLevel level = Level(1, 8, 5, 150, 1);
    const auto predictions = PredictLevels({level}, set, settings);
    ASSERT_TRUE(predictions[0].suggestedTime);
    const int suggested = *predictions[0].suggestedTime;
    // Suggestions are multiples of five seconds, so five seconds less is the next lower time that
    // could have been suggested.
    EXPECT_EQ(suggested % 5, 0);
    const size_t casual = CurvePlayerIndex(set);
    // Same seed and number of deals as the run that made the suggestion; otherwise a rate near the
    // target could fall on either side by chance.
    PredictionSettings plain = Settings(12);
    CheckedLevel at = level, below = level;
    at.timeLimit = suggested;
    below.timeLimit = suggested - 5;
    EXPECT_GE(PredictLevels({at}, set, plain)[0].players[casual].PassRate(), 0.75);
    EXPECT_LT(PredictLevels({below}, set, plain)[0].players[casual].PassRate(), 0.75);
}

TEST(PlayerModelTest, ExactSearchAnswersYesNoOrUnknown) {
    // Two crossed pairs on a 2x2 board: no link at all.
    const BoardModel crossed = BoardModel::FromRows({"####", "#ab#", "#ba#", "####"});
    const BoardModel pair = BoardModel::FromRows({"####", "#aa#", "####"});
    // The two b tiles touch and can go first, which leaves the a pair alone in its row.
    const BoardModel row = BoardModel::FromRows({"######", "#abba#", "######"});
    EXPECT_EQ(ClearableWithoutReshuffle(crossed, 100), Clearable::NO);
    EXPECT_EQ(ClearableWithoutReshuffle(pair, 100), Clearable::YES);
    EXPECT_EQ(ClearableWithoutReshuffle(row, 100), Clearable::YES);
    // The same board that was just solved: with no budget left the answer must be UNKNOWN, not NO,
    // which is kept for a search that ran to its end.
    EXPECT_EQ(ClearableWithoutReshuffle(row, 0), Clearable::UNKNOWN);
    // DealBoard takes no seed and draws from the shared generator, so seeding here makes the board
    // independent of the tests that ran before.
    engine::Random::Seed(3);
    const BoardModel big = DealBoard(Level(1, 12, 7, 200), 24);
    EXPECT_EQ(ClearableWithoutReshuffle(big, 1), Clearable::UNKNOWN);
}

TEST(PlayerModelTest, DealHasPairsInsideTheRingAndTheBombOffTheLastRowAndColumn) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        engine::Random::Seed(seed);
        const BoardModel board = DealBoard(Level(1, 8, 5, 100, 0, true), 24);
        EXPECT_EQ(board.TileCells().size(), 40u);
        // 25 slots cover the picture numbers 0 to 24 for the 24 types asked for.
        std::vector<int> counts(25, 0);
        for (int v : board.Pictures()) ++counts[static_cast<size_t>(v)];
        // Tiles leave in pairs, so an odd count could never be cleared. Zero is even and passes:
        // 40 tiles make 20 pairs, so at least 4 of the 24 types are absent.
        for (int c : counts) EXPECT_EQ(c % 2, 0);
        ASSERT_TRUE(board.bombTicking);
        // Coordinates start at 1 because the ring takes index 0. x runs over the 8 rows and y over
        // the 5 columns, so the bomb may lie in rows 1 to 7 and columns 1 to 4.
        EXPECT_GE(board.bomb.x, 1);
        EXPECT_LT(board.bomb.x, 8);
        EXPECT_GE(board.bomb.y, 1);
        EXPECT_LT(board.bomb.y, 5);
    }
}

TEST(PlayerModelTest, TargetCurveRunsStraightBetweenItsPoints) {
    const std::vector<TargetPoint> curve = {{1, 0.9}, {11, 0.8}, {21, 0.6}};
    const std::pair<int, double> table[] = {{1, 0.9},  {6, 0.85}, {11, 0.8},
                                            {16, 0.7}, {21, 0.6}, {40, 0.6}};
    // Level 6 is halfway from 1 to 11, so its rate is halfway from 0.9 to 0.8, that is 0.85. Level
    // 40 lies past the last point and keeps that point's 0.6.
    for (const auto& [level, rate] : table) EXPECT_NEAR(TargetPassRate(curve, level), rate, 1e-9);
}

TEST(PlayerModelTest, LevelHarderThanBothNextLevelsIsABreak) {
    // Pass rates of the one player by level; where the breaks are.
    const std::vector<std::pair<std::vector<int>, std::vector<bool>>> table = {
        {{10, 10, 10, 10}, {false, false, false, false}},
        {{5, 9, 9, 9}, {true, false, false, false}},
        {{5, 9, 4, 9}, {false, false, false, false}},  // the second next is harder still
        {{9, 5, 8, 8}, {false, true, false, false}},
        {{10, 10, 5, 10}, {false, false, false, false}},  // too near the end to tell
    };
    for (const auto& [passes, breaks] : table) {
        std::vector<LevelPrediction> predictions;
        for (int p : passes) {
            LevelPrediction lp;
            PlayerVerdict v;
            // Out of 10 deals, a table entry of 5 stands for a pass rate of one half.
            v.deals = 10;
            v.passes = p;
            lp.players.push_back(v);
            predictions.push_back(lp);
        }
        // The second argument is the index of the player to judge by, here the only one.
        FlagCurveBreaks(predictions, 0);
        for (size_t i = 0; i < passes.size(); ++i)
            EXPECT_EQ(predictions[i].curveBreak, breaks[i]) << "level " << i + 1;
    }
}

TEST(PlayerModelTest, PlayersFileIsCheckedWithClearErrors) {
    // A valid player. Each bad player in the table below changes one thing in it, so the expected
    // message can be traced to that change.
    const std::string player =
        R"({"name": "p", "strategy": "nearest", "bombFirst": true,
            "secondsPerTileScanned": 0.3, "secondsPerTurn": 0.4, "secondsPerPathCell": 0.05,
            "secondsPerTileMoved": 0.1, "tapSeconds": 0.8, "searchSpread": 0.3,
            "mistakeChance": 0.02, "mistakeChanceLate": 0.2, "pressureShare": 0.25,
            "mistakeSeconds": 1.5})";
    // Puts the brackets around the players itself, so an empty string gives an empty list, which
    // is refused with the same message as a missing one would need: a list is required.
    auto file = [&](const std::string& players, const std::string& rest) {
        return "{\"players\": [" + players + "], " + rest + "}";
    };
    const std::string curve =
        R"("curvePlayer": "p", "targetCurve": [{"level": 1, "passRate": 0.9}])";
    PlayerSet set;
    std::string error;
    // The unchanged text must parse first; otherwise the failures below could come from a mistake
    // in the text itself.
    ASSERT_TRUE(ParsePlayerSet(file(player, curve), set, error)) << error;
    EXPECT_EQ(set.players[0].strategy, "nearest");

    // The searched text must occur in the player, as std::string::replace throws when find returns
    // npos. Only the first occurrence changes.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = player;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::pair<std::string, std::string> table[] = {
        {"{", "not JSON"},
        {file("", curve), "\"players\" must be a list"},
        {file(replaced("\"nearest\"", "\"greedy\""), curve), "\"strategy\" is \"greedy\""},
        {file(replaced("\"tapSeconds\": 0.8", "\"tapSeconds\": -1"), curve),
         "\"tapSeconds\" is -1, outside 0 .. 10"},
        {file(replaced("\"tapSeconds\": 0.8", "\"tapSeconds\": \"slow\""), curve),
         "\"tapSeconds\" must be a number"},
        {file(replaced("\"tapSeconds\"", "\"tapSecond\""), curve), "unknown member \"tapSecond\""},
        {file(player + "," + player, curve), "the name \"p\" is taken twice"},
        {file(player, R"("curvePlayer": "q", "targetCurve": [{"level": 1, "passRate": 0.9}])"),
         "\"curvePlayer\" is \"q\", which is none of the players"},
        {file(player, R"("curvePlayer": "p", "targetCurve": [{"level": 5, "passRate": 0.9},
                                                             {"level": 5, "passRate": 0.8}])"),
         "targetCurve[1]: the levels must rise"},
        {file(player, R"("curvePlayer": "p", "targetCurve": [{"level": 1, "passRate": 1.5}])"),
         "\"passRate\" must be above 0 and at most 1"},
    };
    for (const auto& [text, expected] : table) {
        PlayerSet untouched;
        std::string why;
        EXPECT_FALSE(ParsePlayerSet(text, untouched, why)) << text;
        // A substring is enough, so the message may name the place of the error around it.
        EXPECT_NE(why.find(expected), std::string::npos) << why;
        // A refused file must leave the caller's set as it was.
        EXPECT_TRUE(untouched.players.empty());
    }
    EXPECT_FALSE(LoadPlayerSet("/nonexistent/Players.json", set, error));
    EXPECT_NE(error.find("/nonexistent/Players.json cannot be read"), std::string::npos) << error;
}
