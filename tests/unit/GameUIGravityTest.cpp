// The slide rules after a removal, on one column or one row.
#include "GameUITestFixture.h"

namespace gametest {
namespace {

constexpr int X = -2;  // a tile that is removed before the slide
constexpr int S = -1;  // a cell stored as empty

struct SlideCase {
    const char* name;
    int moveType;
    Grid before;  // tile rows; X marks the removed tiles
    Grid after;   // picture types where tiles stand afterwards, -1 elsewhere
};

// The case's name, so that the test lists do not show its bytes.
[[maybe_unused]] void PrintTo(const SlideCase& c, std::ostream* out) {
    *out << c.name;
}

class GameUIGravityTest : public GameUITest, public ::testing::WithParamInterface<SlideCase> {};

// Opens the board with every X as a distinct picture (so nothing pairs up and
// nothing is reshuffled), then removes the X tiles.
void RemoveMarked(GameUI* ui, const Grid& before) {
    for (size_t i = 0; i < before.size(); ++i)
        for (size_t j = 0; j < before[i].size(); ++j)
            if (before[i][j] == X) {
                Item* cell = ui->CellAt(static_cast<int>(i) + 1, static_cast<int>(j) + 1);
                cell->hasItem = false;
                cell->fly();
            }
}

Grid Stored(Grid before) {
    int spare = 6;
    for (auto& line : before)
        for (int& t : line)
            if (t == X) t = spare++;
    return before;
}

TEST_P(GameUIGravityTest, SlidesTheLaneAndTheTilesGlideThere) {
    const SlideCase& c = GetParam();
    Level level;
    level.moveType = c.moveType;
    GameUI* ui = OpenBoard(Stored(c.before), level);
    RemoveMarked(ui, c.before);
    const Grid stillBefore = Board(ui);
    ui->DoMoveAni();

    Grid inner;
    Grid now = Board(ui);
    for (size_t i = 1; i + 1 < now.size(); ++i)
        inner.emplace_back(now[i].begin() + 1, now[i].end() - 1);
    EXPECT_EQ(inner, c.after);
    // Every cell reports the cell it stands in; stored-empty cells never move.
    for (int i = 0; i < static_cast<int>(ui->itemList.size()); ++i)
        for (int j = 0; j < static_cast<int>(ui->itemList[i].size()); ++j) {
            Item* cell = ui->CellAt(i, j);
            EXPECT_EQ(cell->pos, Point(i, j));
            bool border = i == 0 || j == 0 || i + 1 == static_cast<int>(ui->itemList.size()) ||
                          j + 1 == static_cast<int>(ui->itemList[i].size());
            if (border || c.before[i - 1][j - 1] == S) {
                EXPECT_EQ(cell->itemType, -1);
            }
        }
    // The glide starts after half a second and takes 0.2 s.
    Item* moved = nullptr;
    for (int i = 1; i <= static_cast<int>(c.before.size()) && !moved; ++i)
        for (int j = 1; j <= static_cast<int>(c.before[0].size()); ++j)
            if (now[i][j] != -1 && now[i][j] != stillBefore[i][j]) moved = ui->CellAt(i, j);
    if (!moved) return;
    engine::Vector3 target = ui->GetItemPos(moved->pos.x, moved->pos.y);
    Seconds(0.45);
    EXPECT_GT(std::abs(moved->GetTransform()->GetLocalPosition().x - target.x) +
                  std::abs(moved->GetTransform()->GetLocalPosition().y - target.y),
              1.0f);
    Seconds(0.35);
    EXPECT_NEAR(moved->GetTransform()->GetLocalPosition().x, target.x, 1e-3);
    EXPECT_NEAR(moved->GetTransform()->GetLocalPosition().y, target.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, GameUIGravityTest,
    ::testing::Values(
        SlideCase{"None", 0, {{1}, {X}, {2}, {X}}, {{1}, {-1}, {2}, {-1}}},
        SlideCase{"Down", 1, {{1}, {X}, {2}, {X}}, {{-1}, {-1}, {1}, {2}}},
        SlideCase{"Up", 3, {{X}, {1}, {X}, {2}}, {{1}, {2}, {-1}, {-1}}},
        SlideCase{"Left", 2, {{X, 1, X, 2}}, {{1, 2, -1, -1}}},
        SlideCase{"Right", 4, {{1, X, 2, X}}, {{-1, -1, 1, 2}}},
        SlideCase{"FullColumnStays", 1, {{1}, {2}, {3}, {4}}, {{1}, {2}, {3}, {4}}},
        SlideCase{"AgainstTheSideStays", 1, {{X}, {X}, {1}, {2}}, {{-1}, {-1}, {1}, {2}}},
        SlideCase{"PastAStoredEmptyCell", 1, {{1}, {S}, {2}, {X}}, {{-1}, {-1}, {1}, {2}}},
        SlideCase{"LeftPastAStoredEmptyCell", 2, {{X, S, 1, X, 2}}, {{1, -1, 2, -1, -1}}}),
    [](const ::testing::TestParamInfo<SlideCase>& info) { return std::string(info.param.name); });

TEST_F(GameUITest, RotatingRuleGoesDownLeftUpRightAndStartsOverOnANewSetup) {
    Level level;
    level.moveType = 5;
    GameUI* ui = OpenBoard({{1, 2}, {3, 4}}, level);
    EXPECT_EQ(ui->moveType, 0);
    std::vector<int> rules;
    for (int n = 0; n < 5; ++n) {
        ui->DoMoveAni();
        rules.push_back(ui->moveType);
    }
    EXPECT_EQ(rules, (std::vector<int>{1, 2, 3, 4, 1}));
    ui->Redisplay();
    EXPECT_EQ(ui->moveType, 0);
}

TEST_F(GameUITest, RemovalSlidesBeforeTheBoardIsStoredAndSearched) {
    // Down: when the 1s go, the top row slides into their cells; the stored
    // board and the pair list already see the slid board.
    Level level;
    level.moveType = 1;
    OpenBoard({{2, 3}, {1, 1}, {4, 3}}, level);
    Tap(2, 1);
    Tap(2, 2);
    Grid grid = Board(game.get());
    EXPECT_EQ(grid[1][1], -1);
    EXPECT_EQ(grid[2][1], 2);
    EXPECT_EQ(grid[2][2], 3);
    EXPECT_EQ(Player().currentLevel.itemTypeList[2 * 4 + 1], 2);
    EXPECT_EQ(Player().currentLevel.itemTypeList[1 * 4 + 1], -1);
    ASSERT_EQ(game->canLinkList.size(), 1u);
    EXPECT_EQ(game->canLinkList[0][0]->pos, Point(2, 2));
    EXPECT_EQ(game->canLinkList[0][1]->pos, Point(3, 2));
}

}  // namespace
}  // namespace gametest
