// The board's rules on plain data: the slide rules, the rotating step, a
// removal with its slide, the deadlock check and the bomb's countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "board/BoardModel.h"
#include "board/GameModel.h"
#include "engine/Random.h"

namespace {

// Number of tiles per picture. Equal maps before and after a change prove that pictures only
// changed places and none was lost or added.
std::map<int, int> PictureCounts(const BoardModel& board) {
    std::map<int, int> counts;
    for (int v : board.Pictures()) ++counts[v];
    return counts;
}

// In the rows "#" is a gap, "." a free cell and a letter a picture. Points are row, then column,
// both from 0. In the first case c drops from (3,1) to (4,1), then a from (1,1) to (3,1), the cell
// c has just left; column 2 follows with b.
TEST(BoardModelTest, EachSlideRulePacksItsLanesAndTellsEveryTilesWay) {
    struct SlideCase {
        const char* name;
        int rule;
        std::vector<const char*> before, after;
        // The order counts because a move may end on a cell that an earlier one vacated. Within a
        // lane the tile nearest the target side goes first, and a tile already in place, like c in
        // the "left" case, makes no move.
        std::vector<SlideMove> moves;  // in the order made
    };
    const std::vector<SlideCase> cases = {
        {"down",
         SlideRule::DOWN,
         {"####", "#a.#", "#.b#", "#c.#", "#..#", "####"},
         {"####", "#..#", "#..#", "#a.#", "#cb#", "####"},
         {{{3, 1}, {4, 1}}, {{1, 1}, {3, 1}}, {{2, 2}, {4, 2}}}},
        {"up",
         SlideRule::UP,
         {"###", "#.#", "#a#", "#.#", "#b#", "###"},
         {"###", "#a#", "#b#", "#.#", "#.#", "###"},
         {{{2, 1}, {1, 1}}, {{4, 1}, {2, 1}}}},
        {"left",
         SlideRule::LEFT,
         {"######", "#.a.b#", "#c...#", "######"},
         {"######", "#ab..#", "#c...#", "######"},
         {{{1, 2}, {1, 1}}, {{1, 4}, {1, 2}}}},
        {"right",
         SlideRule::RIGHT,
         {"######", "#a.b.#", "######"},
         {"######", "#..ab#", "######"},
         {{{1, 3}, {1, 4}}, {{1, 1}, {1, 3}}}},
        // A gap neither moves nor takes a tile; the tiles pass over it.
        {"down past a gap",
         SlideRule::DOWN,
         {"###", "#a#", "###", "#b#", "#.#", "###"},
         {"###", "#.#", "###", "#a#", "#b#", "###"},
         {{{3, 1}, {4, 1}}, {{1, 1}, {3, 1}}}},
        {"no slide", SlideRule::NONE, {"####", "#.a#", "####"}, {"####", "#.a#", "####"}, {}},
        {"rotating is no lane rule",
         SlideRule::ROTATING,
         {"####", "#.a#", "####"},
         {"####", "#.a#", "####"},
         {}},
        {"unknown code", 9, {"####", "#.a#", "####"}, {"####", "#.a#", "####"}, {}},
    };
    for (const SlideCase& c : cases) {
        BoardModel board = BoardModel::FromRows(c.before);
        const std::vector<SlideMove> moves = board.Slide(c.rule);
        // This relies on FromRows giving a letter the same picture in each call, wherever it first
        // appears.
        EXPECT_EQ(board.cells, BoardModel::FromRows(c.after).cells) << c.name;
        // Ends the test on a different count, so the loop below cannot read past the expected
        // moves.
        ASSERT_EQ(moves.size(), c.moves.size()) << c.name;
        for (size_t k = 0; k < moves.size(); ++k) {
            EXPECT_EQ(moves[k].from, c.moves[k].from) << c.name << " move " << k;
            EXPECT_EQ(moves[k].to, c.moves[k].to) << c.name << " move " << k;
        }
    }
}

TEST(BoardModelTest, TheRotatingRuleStepsDownLeftUpRightFromItsStart) {
    struct RuleCase {
        int level;
        int first;
        // Codes as Next returns them: 1 down, 2 left, 3 up, 4 right.
        std::vector<int> next;  // five slides in a row
    };
    // The rotating level starts from NONE, so its first slide goes down; after the fourth the turn
    // returns to 1 and not to NONE. Any other level rule, even the unknown 7, is handed back
    // unchanged each time.
    const std::vector<RuleCase> cases = {
        {SlideRule::ROTATING, SlideRule::NONE, {1, 2, 3, 4, 1}},
        {SlideRule::NONE, SlideRule::NONE, {0, 0, 0, 0, 0}},
        {SlideRule::DOWN, SlideRule::DOWN, {1, 1, 1, 1, 1}},
        {SlideRule::RIGHT, SlideRule::RIGHT, {4, 4, 4, 4, 4}},
        {7, 7, {7, 7, 7, 7, 7}},
    };
    for (const RuleCase& c : cases) {
        int rule = SlideRule::First(c.level);
        EXPECT_EQ(rule, c.first) << "level rule " << c.level;
        std::vector<int> steps;
        // Each answer is stored in rule and becomes the input of the next call, while the level's
        // own rule stays the same.
        for (int n = 0; n < 5; ++n) steps.push_back(rule = SlideRule::Next(c.level, rule));
        EXPECT_EQ(steps, c.next) << "level rule " << c.level;
    }
}

TEST(BoardModelTest, ARemovalFreesBothCellsThenSlidesByTheNextRule) {
    BoardModel board = BoardModel::FromRows({"#####", "#abc#", "#a.c#", "#bdd#", "#####"});
    // moveType is the level's rule, while moveTypeNow, checked below, is the direction of the
    // latest slide. AfterRemoval answers a new board, so this one keeps its cells and serves again
    // at the end.
    board.moveType = SlideRule::ROTATING;
    board.bombTicking = true;
    board.bomb = Point(1, 2);  // the upper b

    // Rotating from the start: down. The upper b falls to the bottom, the c
    // column packs down.
    BoardModel next = board.AfterRemoval({Point(3, 2), Point(3, 3)});
    EXPECT_EQ(next.cells,
              BoardModel::FromRows({"#####", "#a..#", "#a.c#", "#bbc#", "#####"}).cells);
    // The stored direction is what the next removal steps on from, so the result has to be carried
    // along for the rotation to advance.
    EXPECT_EQ(next.moveTypeNow, SlideRule::DOWN);
    EXPECT_TRUE(next.bombTicking);
    // The bomb is tied to its tile and not to the cell: it falls with the b from (1,2) to (3,2).
    EXPECT_EQ(next.bomb, Point(3, 2));

    // Then left; the bomb stays where it stands, and its own pair defuses it.
    next = next.AfterRemoval({Point(1, 1), Point(2, 1)});
    EXPECT_EQ(next.moveTypeNow, SlideRule::LEFT);
    // Only row 2 changes: with both a tiles gone, its c slides from column 3 to column 1. The
    // bottom row is full, so the bomb does not move.
    EXPECT_EQ(next.cells,
              BoardModel::FromRows({"#####", "#...#", "#c..#", "#bbc#", "#####"}).cells);
    EXPECT_TRUE(next.bombTicking);
    EXPECT_EQ(next.bomb, Point(3, 2));
    next = next.AfterRemoval({Point(3, 1), Point(3, 2)});
    EXPECT_FALSE(next.bombTicking);

    // Without a slide rule the cells only become free.
    board.moveType = SlideRule::NONE;
    next = board.AfterRemoval({Point(1, 1), Point(2, 1)});
    EXPECT_EQ(next.cells,
              BoardModel::FromRows({"#####", "#.bc#", "#..c#", "#bdd#", "#####"}).cells);
    EXPECT_EQ(next.moveTypeNow, 0);
}

TEST(BoardModelTest, LinkablePairsAreInRowMajorOrderOfTheFirstTileThenTheSecond) {
    const BoardModel board = BoardModel::FromRows({"######", "#abab#", "#baba#", "######"});
    // The expected list is built the slow way. The second index starts after the first, so each
    // pair appears once with its earlier tile in front. The board has no free cell and no equal
    // neighbours, so its links have to run through the gaps round the edge.
    std::vector<TilePair> expected;
    const std::vector<Point> tiles = board.TileCells();
    for (size_t m = 0; m < tiles.size(); ++m)
        for (size_t n = m + 1; n < tiles.size(); ++n)
            if (board.At(tiles[m].x, tiles[m].y) == board.At(tiles[n].x, tiles[n].y) &&
                !GameModel::CheckLink(tiles[m], tiles[n], board).empty())
                expected.emplace_back(tiles[m], tiles[n]);
    // Without this, two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(board.LinkablePairs(), expected);
    for (const TilePair& p : expected) EXPECT_TRUE(board.Links(p.first, p.second));
    EXPECT_FALSE(board.Links(Point(1, 1), Point(1, 2)));  // two pictures
    EXPECT_FALSE(board.Links(Point(1, 1), Point(1, 1)));  // one cell
}

TEST(BoardModelTest, TheDeadlockCheckReshufflesUntilAPairLinksKeepingEveryPicturesCount) {
    // Two a tiles that cannot reach each other: every reshuffle is drawn, and
    // each tells the cells it repainted.
    const BoardModel stuck = BoardModel::FromRows({"#####", "#abc#", "#dae#", "#fgh#", "#####"});
    // A limit of 0 allows no reshuffle and so goes straight to the forced exchange; 50 leaves room
    // for reshuffles first.
    for (int limit : {0, 50}) {
        // The same seed for each limit makes the shuffles repeatable.
        engine::Random::Seed(11);
        BoardModel board = stuck;
        int told = 0;
        const BoardModel::Unblocking done =
            board.KeepLinkable(limit, [&](const std::vector<Point>& cells, bool reshuffled) {
                ++told;
                // A reshuffle reports all nine tiles, the forced exchange only the two cells that
                // swap.
                EXPECT_EQ(cells.size(), reshuffled ? 9u : 2u);
            });
        EXPECT_FALSE(done.pairs.empty()) << "limit " << limit;
        // The pairs handed back must be those of the board as it stands now, not of one before the
        // last change.
        EXPECT_EQ(done.pairs, board.LinkablePairs());
        EXPECT_EQ(PictureCounts(board), PictureCounts(stuck));
        // Only the pictures move; the cells holding tiles stay the same.
        EXPECT_EQ(board.TileCells(), stuck.TileCells());
        // One call per reshuffle, plus one if the exchange was forced.
        EXPECT_EQ(told, done.reshuffles + (done.forced ? 1 : 0));
        if (limit == 0) {
            EXPECT_TRUE(done.forced);
            EXPECT_EQ(done.reshuffles, 0);
        }
    }

    // Nothing to do on a board that links, nothing possible on one without a pair.
    for (const auto& rows : std::vector<std::vector<const char*>>{{"####", "#aa#", "####"},
                                                                  {"####", "#ab#", "####"}}) {
        // The first board already has a link. The second has no two equal tiles, so no reshuffle
        // could help and it must be left alone instead of being shuffled up to the limit.
        BoardModel board = BoardModel::FromRows(rows);
        const BoardModel::Unblocking done =
            board.KeepLinkable(50, [](const std::vector<Point>&, bool) { ADD_FAILURE(); });
        EXPECT_EQ(done.reshuffles, 0);
        EXPECT_FALSE(done.forced);
        EXPECT_EQ(board.cells, BoardModel::FromRows(rows).cells);
    }
}

TEST(BoardModelTest, TheForcedExchangeMakesTheFirstTileLinkToTheFirstTileItReaches) {
    BoardModel board = BoardModel::FromRows({"#####", "#abc#", "#dae#", "#fgh#", "#####"});
    // No seed is needed, as the exchange follows from the board alone.
    const std::optional<TilePair> exchanged = board.MakeOnePairLinkable();
    ASSERT_TRUE(exchanged.has_value());
    // a at (1,1) reaches b at (1,2) first; the other a at (2,2) takes b's picture.
    EXPECT_EQ(exchanged->first, Point(1, 2));
    // The answer names the two cells that swapped pictures, not the pair that links now; that pair
    // is (1,1) and (1,2).
    EXPECT_EQ(exchanged->second, Point(2, 2));
    EXPECT_EQ(board.cells,
              BoardModel::FromRows({"#####", "#aac#", "#dbe#", "#fgh#", "#####"}).cells);
}

TEST(BoardModelTest, TheBombCountdownRule) {
    // Zero or less counts as nothing stored and starts the full time; a positive value is taken as
    // it is.
    EXPECT_EQ(BombCountdown::StartSeconds(0), BombCountdown::TOTAL_TIME);
    EXPECT_EQ(BombCountdown::StartSeconds(-3), BombCountdown::TOTAL_TIME);
    EXPECT_EQ(BombCountdown::StartSeconds(17), 17);
    // The full time itself is still accepted; one second more is too long.
    EXPECT_FALSE(BombCountdown::StoredTooLong(BombCountdown::TOTAL_TIME));
    EXPECT_TRUE(BombCountdown::StoredTooLong(BombCountdown::TOTAL_TIME + 1));
    // 0.8 s after the stored 30 nothing is due, although the whole seconds already differ (29
    // against 30); after 1.1 s it is.
    EXPECT_FALSE(BombCountdown::DueForStoring(30, 29.2f));
    EXPECT_TRUE(BombCountdown::DueForStoring(30, 28.9f));
    // The fraction is cut off, not rounded: 28.9 is stored as 28.
    EXPECT_EQ(BombCountdown::StoredSeconds(28.9f), 28);
    // Time left over total time: 10 / 40 = 0.25.
    EXPECT_FLOAT_EQ(BombCountdown::RingFill(10, 40), 0.25f);
    // The limit itself is excluded: digits appear only once the time left has dropped below it.
    EXPECT_FALSE(BombCountdown::ShowsDigits(BombCountdown::TIP_TIME));
    EXPECT_TRUE(BombCountdown::ShowsDigits(9.9f));
}

}  // namespace
