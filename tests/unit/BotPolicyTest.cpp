// The bot's choice of a pair on plain boards, its reading of the game screen
// and its play through the pointer.
#include <optional>
#include <random>

#include "GameUITestFixture.h"
#include "app/Bot.h"
#include "board/GameModel.h"

namespace {

// The same board as flags for the path finder, built apart from BotBoard's own answer.
TileGrid Flags(const BotBoard& board) {
    TileGrid grid(board.rows, board.cols);
    for (int i = 0; i < board.rows; ++i)
        for (int j = 0; j < board.cols; ++j) grid.Set(i, j, board.cells[i * board.cols + j] >= 0);
    return grid;
}

bool PairLinks(const BotBoard& board, const BotPair& p) {
    const int a = board.At(p.first.x, p.first.y);
    const int b = board.At(p.second.x, p.second.y);
    return a >= 0 && a == b && !(p.first == p.second) &&
           !GameModel::CheckLink(p.first, p.second, Flags(board)).empty();
}

// Every pair of cells of one picture that the path finder joins, row-major.
std::vector<BotPair> AllLinking(const BotBoard& board) {
    std::vector<Point> tiles;
    for (int i = 0; i < board.rows; ++i)
        for (int j = 0; j < board.cols; ++j)
            if (board.At(i, j) >= 0) tiles.emplace_back(i, j);
    std::vector<BotPair> pairs;
    for (size_t a = 0; a < tiles.size(); ++a)
        for (size_t b = a + 1; b < tiles.size(); ++b)
            if (PairLinks(board, {tiles[a], tiles[b]})) pairs.emplace_back(tiles[a], tiles[b]);
    return pairs;
}

BotPair P(int r1, int c1, int r2, int c2) {
    return {Point(r1, c1), Point(r2, c2)};
}

// a at two diagonal cells, every way out of the lower one blocked; no other
// picture twice.
const std::vector<const char*> NOTHING_LINKS = {"#####", "#abc#", "#dae#", "#fgh#", "#####"};
// The b pair in the top row opens the most; the a column pair opens less.
const std::vector<const char*> OPENS_MOST = {"######", "#abbc#", "#bcdb#", "#aaad#", "######"};
// Every removal leaves four pairs; only the a pair of the bottom row frees the
// b in the bottom right corner.
const std::vector<const char*> FREES_CORNER = {"######", "#bbac#", "#bdad#", "#acab#", "######"};
// Without a slide the a pair on the right keeps most; sliding down, the b
// pair of the bottom row does.
const std::vector<const char*> SLIDE_MATTERS = {"######", "#bbac#", "#dada#", "#bcba#", "######"};

TEST(BotPolicyTest, LinkablePairsAreExactlyThePairsOfOnePictureThatLink) {
    const std::vector<std::vector<const char*>> boards = {
        NOTHING_LINKS,
        OPENS_MOST,
        FREES_CORNER,
        SLIDE_MATTERS,
        // A gap (a cell that never held a tile) is empty for the path finder.
        {"######", "#a#.b#", "#b.#a#", "#abba#", "######"},
        {"#####", "#aa.#", "#.aa#", "#####"}};
    for (const auto& picture : boards) {
        const BotBoard board = BotBoard::FromRows(picture);
        EXPECT_EQ(Bot::LinkablePairs(board), AllLinking(board)) << picture[1] << picture[2];
    }
}

TEST(BotPolicyTest, ChoosesNothingWhenNoPairLinks) {
    const BotBoard board = BotBoard::FromRows(NOTHING_LINKS);
    EXPECT_TRUE(Bot::LinkablePairs(board).empty());
    EXPECT_EQ(Bot::ChoosePair(board), std::nullopt);
}

struct ChoiceCase {
    const char* name;
    std::vector<const char*> board;
    int moveType;
    std::optional<Point> bomb;
    BotPair expected;
};

TEST(BotPolicyTest, ChoosesByTheStatedOrder) {
    const std::vector<ChoiceCase> cases = {
        // The removal that keeps the most pairs linkable afterwards (5 against 4, 3, 2).
        {"keeps most", OPENS_MOST, 0, std::nullopt, P(1, 2, 1, 3)},
        // A ticking bomb's pair goes first; of its three, the one that keeps most.
        {"bomb pair first", OPENS_MOST, 0, Point(3, 1), P(1, 1, 3, 1)},
        // A bomb that links nowhere: the one pair after which it links.
        {"frees the bomb", FREES_CORNER, 0, Point(3, 4), P(3, 1, 3, 3)},
        // Five pairs tie at four: the first in row-major order.
        {"tie goes to the first", FREES_CORNER, 0, std::nullopt, P(1, 1, 1, 2)},
        // The level's slide is part of the look ahead.
        {"no slide", SLIDE_MATTERS, 0, std::nullopt, P(2, 4, 3, 4)},
        {"sliding down", SLIDE_MATTERS, 1, std::nullopt, P(3, 1, 3, 3)},
        // The rotating rule slides down first.
        {"rotating", SLIDE_MATTERS, 5, std::nullopt, P(3, 1, 3, 3)},
        // A lone pair, diagonal across free cells.
        {"lone pair", {"####", "#a.#", "#.a#", "####"}, 0, std::nullopt, P(1, 1, 2, 2)},
    };
    for (const ChoiceCase& c : cases) {
        BotBoard board = BotBoard::FromRows(c.board);
        board.moveType = c.moveType;
        if (c.bomb) {
            board.bombTicking = true;
            board.bomb = *c.bomb;
            board.bombSeconds = 30;
        }
        const std::optional<BotPair> choice = Bot::ChoosePair(board);
        ASSERT_TRUE(choice.has_value()) << c.name;
        EXPECT_EQ(*choice, c.expected) << c.name;
    }
}

TEST(BotPolicyTest, SlidesAsTheGameSlides) {
    struct SlideCase {
        int rule;
        std::vector<const char*> before, after;
    };
    const std::vector<SlideCase> cases = {
        // One column, down: the tiles keep their order against the bottom.
        {1, {"###", "#a#", "#.#", "#b#", "#.#", "###"}, {"###", "#.#", "#.#", "#a#", "#b#", "###"}},
        {3, {"###", "#.#", "#a#", "#.#", "#b#", "###"}, {"###", "#a#", "#b#", "#.#", "#.#", "###"}},
        {2, {"######", "#.a.b#", "######"}, {"######", "#ab..#", "######"}},
        {4, {"######", "#a.b.#", "######"}, {"######", "#..ab#", "######"}},
        // A gap neither moves nor takes a tile; the tiles pass over it.
        {1, {"###", "#a#", "###", "#b#", "#.#", "###"}, {"###", "#.#", "###", "#a#", "#b#", "###"}},
        {2, {"#######", "#.#a.b#", "#######"}, {"#######", "#a#b..#", "#######"}},
        // No slide.
        {0, {"####", "#.a#", "####"}, {"####", "#.a#", "####"}},
    };
    for (const SlideCase& c : cases) {
        BotBoard board = BotBoard::FromRows(c.before);
        Bot::Slide(board, c.rule);
        EXPECT_EQ(board.cells, BotBoard::FromRows(c.after).cells) << "rule " << c.rule;
    }
}

TEST(BotPolicyTest, RotatingRuleStepsOnFromTheLastSlide) {
    BotBoard board = BotBoard::FromRows({"####", "#ab#", "#ab#", "####"});
    board.moveType = 5;
    std::vector<int> rules;
    for (int n = 0; n < 5; ++n) {
        rules.push_back(Bot::NextRule(board));
        board.moveTypeNow = rules.back();
    }
    EXPECT_EQ(rules, (std::vector<int>{1, 2, 3, 4, 1}));
    board.moveType = 3;
    EXPECT_EQ(Bot::NextRule(board), 3);
}

TEST(BotPolicyTest, TheBombTravelsWithItsTileAndGoesWithIt) {
    BotBoard board = BotBoard::FromRows({"####", "#ab#", "#.c#", "#ac#", "####"});
    board.moveType = 1;
    board.bombTicking = true;
    board.bomb = Point(1, 2);  // the b, above the c pair
    BotBoard next = Bot::AfterRemoval(board, P(2, 2, 3, 2));
    EXPECT_TRUE(next.bombTicking);
    EXPECT_EQ(next.bomb, Point(3, 2));
    EXPECT_EQ(next.At(3, 2), 2);
    next = Bot::AfterRemoval(board, P(1, 1, 3, 1));
    EXPECT_EQ(next.bomb, Point(1, 2));
    board.bomb = Point(1, 1);
    EXPECT_FALSE(Bot::AfterRemoval(board, P(1, 1, 3, 1)).bombTicking);
}

// Random boards of every rule, with gaps and bombs, played out pair by pair:
// every choice links at the moment it is made, and there is a choice exactly
// when some pair links.
TEST(BotPolicyTest, NeverChoosesAPairThatDoesNotLink) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 60; ++round) {
        const int tileRows = 2 + static_cast<int>(random() % 5);
        const int tileCols = 2 + static_cast<int>(random() % 5);
        BotBoard board(tileRows + 2, tileCols + 2);
        std::vector<Point> cells;
        for (int i = 1; i <= tileRows; ++i)
            for (int j = 1; j <= tileCols; ++j)
                if (random() % 8 != 0) cells.emplace_back(i, j);  // some gaps
        std::shuffle(cells.begin(), cells.end(), random);
        const int pictures = 1 + static_cast<int>(random() % 6);
        for (size_t k = 0; k + 1 < cells.size(); k += 2) {
            const int type = 1 + static_cast<int>((k / 2) % static_cast<size_t>(pictures));
            board.Set(cells[k].x, cells[k].y, type);
            board.Set(cells[k + 1].x, cells[k + 1].y, type);
        }
        board.moveType = static_cast<int>(random() % 6);
        if (!cells.empty() && random() % 2) {
            board.bombTicking = true;
            board.bomb = cells.front();
        }
        for (int move = 0; move < 40; ++move) {
            const std::optional<BotPair> choice = Bot::ChoosePair(board);
            ASSERT_EQ(choice.has_value(), !AllLinking(board).empty()) << "round " << round;
            if (!choice) break;
            ASSERT_TRUE(PairLinks(board, *choice)) << "round " << round << " move " << move;
            board = Bot::AfterRemoval(board, *choice);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- on the screen

namespace gametest {
namespace {

class BotOnScreenTest : public GameUITest {
  protected:
    // Runs the bot one frame at a time until `done` or the frames run out.
    template <class Done>
    int Play(Bot& bot, int maxFrames, Done done) {
        int frames = 0;
        while (frames < maxFrames && !done()) {
            bot.Update(*game);
            Frames(1);
            ++frames;
        }
        return frames;
    }
};

TEST_F(BotOnScreenTest, ReadsTheBoardAsTheScreenShowsIt) {
    UseLevel(Level{2, 3, 100, true, 5, "1"});
    // Row 1: 1 2 1, row 2: 2 (stored empty) 3; the bomb on the first 2.
    StoreBoard({{1, 2, 1}, {2, -1, 3}}, 1, 1 * 5 + 2, 25);
    Open();
    BotBoard board = Bot::ReadBoard(*game);
    ASSERT_EQ(board.rows, 4);
    ASSERT_EQ(board.cols, 5);
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(board.At(0, j), BotBoard::NONE);
        EXPECT_EQ(board.At(3, j), BotBoard::NONE);
    }
    EXPECT_EQ(board.At(1, 1), game->CellAt(1, 1)->itemType);
    EXPECT_EQ(board.At(1, 1), board.At(1, 3));
    EXPECT_EQ(board.At(2, 2), BotBoard::NONE);
    EXPECT_EQ(board.moveType, 5);
    EXPECT_EQ(board.moveTypeNow, 0);
    EXPECT_TRUE(board.bombTicking);
    EXPECT_EQ(board.bomb, Point(1, 2));
    EXPECT_NEAR(board.bombSeconds, 25, 0.1);

    // The outer pair goes: its cells read as free.
    Tap(1, 1);
    Tap(1, 3);
    board = Bot::ReadBoard(*game);
    EXPECT_EQ(board.TileCount(), 3);
}

TEST_F(BotOnScreenTest, PredictsTheBoardTheGameLeavesAfterARemoval) {
    // The 1 pair in the middle column goes; the second board has a stored-empty
    // cell at the end of the middle row.
    const std::vector<Grid> boards = {{{3, 1, 4}, {5, 1, 6}, {7, 8, 9}},
                                      {{3, 1, 4}, {5, 1, -1}, {7, 8, 9}}};
    for (const Grid& tiles : boards)
        for (int rule : {0, 1, 2, 3, 4}) {
            Level level;
            level.moveType = rule;
            GameUI* ui = OpenBoard(tiles, level);
            const BotBoard before = Bot::ReadBoard(*ui);
            const BotPair pair = P(1, 2, 2, 2);
            ASSERT_TRUE(PairLinks(before, pair));
            Tap(1, 2);
            Tap(2, 2);
            const BotBoard after = Bot::ReadBoard(*game);
            EXPECT_EQ(after.TileCount(), before.TileCount() - 2);
            EXPECT_EQ(after.cells, Bot::AfterRemoval(before, pair).cells) << "rule " << rule;
        }
}

TEST_F(BotOnScreenTest, WaitsWhileTheTilesGlide) {
    Level level;
    level.moveType = 1;
    GameUI* ui = OpenBoard({{3, 4}, {1, 1}, {5, 6}}, level);
    EXPECT_TRUE(Bot::TakesInput(*ui));
    Tap(2, 1);
    EXPECT_FALSE(Bot::TakesInput(*ui)) << "one tile is selected";
    Tap(2, 2);
    // The top row slides into the removed cells after half a second, for 0.2 s.
    Seconds(0.3);
    EXPECT_FALSE(Bot::TilesAtRest(*ui));
    EXPECT_FALSE(Bot::TakesInput(*ui));
    Seconds(0.5);
    EXPECT_TRUE(Bot::TilesAtRest(*ui));
    EXPECT_TRUE(Bot::TakesInput(*ui));
}

TEST_F(BotOnScreenTest, ClearsADealtBoardThroughThePointer) {
    for (int rule : {0, 1, 5}) {
        Level level;
        level.moveType = rule;
        UseLevel(level);
        Open();
        const int pairs = Bot::ReadBoard(*game).TileCount() / 2;
        Bot bot(0.1);
        Play(bot, 60 * 60, [&] { return opened["win"] > 0; });
        EXPECT_EQ(opened["win"], 1) << "rule " << rule;
        EXPECT_TRUE(game->win);
        // Every pair it went for was removed by its second tap.
        EXPECT_EQ(bot.Removals(), pairs) << "rule " << rule;
        EXPECT_EQ(bot.Update(*game), Bot::Status::OVER);
        opened.clear();
    }
}

TEST_F(BotOnScreenTest, TakesTheBombPairFirstOnTheScreen) {
    UseLevel(Level{2, 4, 100, true, 0, "1"});
    // The bomb on the 2 at (2,3); its partner is on its left.
    StoreBoard({{1, 1, 3, 3}, {4, 2, 2, 4}}, 1, 2 * 6 + 3, 30);
    Open();
    Bot bot;
    Play(bot, 120, [&] { return bot.Removals() > 0; });
    ASSERT_EQ(bot.Removals(), 1);
    EXPECT_FALSE(game->CellAt(2, 2)->hasItem);
    EXPECT_FALSE(game->CellAt(2, 3)->hasItem);
    EXPECT_TRUE(game->CellAt(1, 1)->hasItem);
}

TEST_F(BotOnScreenTest, TapsNothingWhileInputIsBlockedAndStopsWhenTheLevelEnds) {
    UseLevel(Level{});
    Open();
    UIManager::GetInstance()->ShowBlock();
    Bot bot;
    Play(bot, 60, [] { return false; });
    EXPECT_EQ(bot.Removals(), 0);
    EXPECT_TRUE(game->clickList.empty());
    UIManager::GetInstance()->HideBlock();
    Play(bot, 60, [&] { return bot.Removals() > 0; });
    EXPECT_EQ(bot.Removals(), 1);

    game->GameOver();  // out of time: the revive hook only counts
    ASSERT_EQ(opened["reborn"], 1);
    Play(bot, 60, [] { return false; });
    EXPECT_EQ(bot.Removals(), 1);
    EXPECT_EQ(bot.Update(*game), Bot::Status::OVER);
}

}  // namespace
}  // namespace gametest
