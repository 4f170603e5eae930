/*
 * Checks the pieces that draw a connecting line along a path of grid cells, and the stars that
 * show the same line before flying to an anchor. Helpers turn row and column pairs into paths and
 * cells, initLine sets up a piece for one path index, and the visible arms are read back as
 * letters. The star tests advance simulated time in stages: wait, take-off, flight, then a landing
 * seen through a message and an emptied Ref.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "BoardPiecesFixture.h"
#include "board/Item.h"
#include "board/LineItem.h"
#include "board/Star.h"
#include "core/Const.h"
#include "services/PlatformHelper.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class LineItemTest : public boardtest::BoardPiecesTest {
  protected:
    // A bare grid cell at (i, j); only its pos matters to the pieces.
    Item* Cell(int i, int j) {
        // Point holds the row in x and the column in y, while the board has columns running right
        // and rows running down, 128 units apart. Cell(1, 2) therefore sits at (256, -128).
        GameObject* go = GameObject::Create("Cell", true);
        go->GetTransform()->SetParent(board->GetTransform(), false);
        go->GetTransform()->SetLocalPosition({128.0f * j, -128.0f * i, 0});
        Item* cell = go->AddComponent<Item>();
        cell->pos = Point(i, j);
        return cell;
    }
    // The index must lie inside the path, because it also picks the cell. A test for a bad index
    // has to call initLine itself.
    LineItem* Tip(int index, const PathList& path, int height = 129) {
        GameObject* go = Piece("TipItem");
        auto* piece = go->AddComponent<LineItem>();
        piece->initLine(
            index, path, height,
            Cell(path[static_cast<size_t>(index)].x, path[static_cast<size_t>(index)].y));
        return piece;
    }
    // The arms shown, as letters in the order U, D, L, R.
    static std::string Arms(const LineItem* piece) {
        // The fixed order makes the result comparable as a string: a corner open to the left and
        // below always reads "DL", whichever neighbour comes first in the path.
        std::string shown;
        if (piece->lineU->ActiveSelf()) shown += 'U';
        if (piece->lineD->ActiveSelf()) shown += 'D';
        if (piece->lineL->ActiveSelf()) shown += 'L';
        if (piece->lineR->ActiveSelf()) shown += 'R';
        return shown;
    }
    static PathList Path(std::initializer_list<std::pair<int, int>> cells) {
        PathList path;
        for (auto [x, y] : cells) path.emplace_back(x, y);
        return path;
    }
};

TEST_F(LineItemTest, EachPieceShowsTheArmsTowardItsPathNeighbours) {
    struct Case {
        const char* name;
        PathList path;
        std::vector<std::string> arms;  // per path index
    };
    // An arm points to the previous and the next path cell, so end pieces have one arm and inner
    // pieces two. In "one turn", index 2 is (1, 3): its neighbours (1, 2) and (2, 3) lie left and
    // below, giving "DL".
    const std::vector<Case> cases = {
        {"neighbours in a row", Path({{1, 1}, {1, 2}}), {"R", "L"}},
        {"neighbours in a column, upward", Path({{3, 2}, {2, 2}}), {"U", "D"}},
        {"straight across empty cells",
         Path({{2, 4}, {2, 3}, {2, 2}, {2, 1}}),
         {"L", "LR", "LR", "R"}},
        {"one turn", Path({{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}}), {"R", "LR", "DL", "UD", "U"}},
        {"around the top",
         Path({{1, 1}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}}),
         {"U", "DR", "LR", "LR", "DL", "U"}},
        {"two turns below", Path({{4, 2}, {5, 2}, {5, 3}, {4, 3}}), {"D", "UR", "UL", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must stop the test on a mismatch, since the loop indexes arms by path position.
        ASSERT_EQ(c.path.size(), c.arms.size());
        for (size_t k = 0; k < c.path.size(); ++k) {
            LineItem* piece = Tip(static_cast<int>(k), c.path);
            EXPECT_EQ(Arms(piece), c.arms[k]) << "index " << k;
            EXPECT_EQ(piece->item->pos, c.path[k]);
        }
    }
}

TEST_F(LineItemTest, ArmsReachJustPastTheCellEdgeAndKeepTheirThickness) {
    const PathList path = Path({{1, 1}, {1, 2}, {2, 2}});
    // The lengths fit integer height / 2 plus 10: 129 gives 64 + 10 = 74, and 8 gives 4 + 10 = 14.
    // With 128-unit cells, 74 reaches 10 past the edge, which is 64 from the centre.
    for (auto [height, length] :
         std::vector<std::pair<int, float>>{{129, 74}, {101, 60}, {8, 14}}) {
        SCOPED_TRACE(height);
        LineItem* piece = Tip(1, path, height);
        for (const auto* arm : {&piece->lineU, &piece->lineD, &piece->lineL, &piece->lineR}) {
            // Length is read from x for the vertical arms too, and y stays 24 whatever the height.
            engine::Vector2 size = (*arm)->GetAnchoredRect()->GetSize();
            EXPECT_EQ(size.x, length);
            EXPECT_EQ(size.y, 24);
        }
    }
}

TEST_F(LineItemTest, HidingAndDestroying) {
    const PathList path = Path({{1, 1}, {1, 2}, {2, 2}});
    LineItem* piece = Tip(1, path);
    EXPECT_EQ(Arms(piece), "DL");
    piece->hideAllLine();
    EXPECT_EQ(Arms(piece), "");
    // The first point is the piece's own cell and the second the neighbour to reach; row 0 is
    // above row 1, so only the upper arm appears.
    piece->checkShowLine(Point(1, 2), Point(0, 2));
    EXPECT_EQ(Arms(piece), "U");

    engine::Ref<GameObject> go(piece->GetGameObject());
    piece->DestroyThis();
    EXPECT_TRUE(go.Get());  // gone at the end of the frame
    Frames(1);
    EXPECT_FALSE(go.Get());
}

TEST_F(LineItemTest, AnIndexOutsideThePathShowsNothing) {
    // Has to be in place before initLine runs, or the warning would be missed.
    engine::LogCapture capture;
    const PathList path = Path({{1, 1}, {1, 2}});
    GameObject* go = Piece("TipItem");
    auto* piece = go->AddComponent<LineItem>();
    // Index 2 is one past the end of a two-cell path. The cell passed in is real, so the index is
    // the only invalid input.
    piece->initLine(2, path, 129, Cell(1, 3));
    EXPECT_EQ(Arms(piece), "");
    EXPECT_TRUE(capture.Contains(engine::LogLevel::WARNING, "path"));
}

// Reuses the line helpers, which works because a Star can be passed wherever a LineItem is
// expected.
class StarTest : public LineItemTest {
  protected:
    Star* MakeStar(int index, const PathList& path, Vector3 target, Item* cell) {
        GameObject* go = Piece("StarItem");
        go->GetTransform()->SetLocalPosition(cell->GetTransform()->GetLocalPosition());
        auto* star = go->AddComponent<Star>();
        star->initLine(index, path, 129, target, cell);
        return star;
    }
    // Reads the scale of the child named "Star", not of the piece, so the pop animation is
    // measured apart from the line. The child must exist, as the result is dereferenced unchecked.
    static float StarScale(Star* star) {
        return PlatformHelper::FindTheChild(star->GetGameObject(), "Star")->GetLocalScale().x;
    }
};

TEST_F(StarTest, FlightTakesLongerTheLowerTheRow) {
    struct Case {
        int row;
        float seconds;
    };
    // Flight time is 0.5 s plus 0.05 s per row, so row 9 gives 0.5 + 0.45 = 0.95.
    for (const Case& c : std::vector<Case>{{0, 0.5f}, {1, 0.55f}, {3, 0.65f}, {9, 0.95f}}) {
        Item* cell = Cell(c.row, 2);
        Star* star = MakeStar(0, Path({{c.row, 2}, {c.row, 3}}), {}, cell);
        EXPECT_FLOAT_EQ(star->FlyTime(), c.seconds) << c.row;
    }
    EXPECT_FLOAT_EQ(Const::STAR_STAY_TIME, 0.5f);
}

TEST_F(StarTest, StarsWaitShowingTheLineThenLandRowByRowAndReportEachLanding) {
    int* landed = Count(MyMessage::REFRESH_STAR);
    // Six cells through the top border; the last cell slides one row down
    // before the stars take off, so they fly from rows 2, 1, 0, 0, 1 and 3.
    const PathList path = Path({{2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}});
    GameObject* anchor = GameObject::Create("StarNode", true);
    anchor->GetTransform()->SetPosition({400, 900, 0});
    const Vector3 target = anchor->GetTransform()->GetPosition();

    std::vector<Item*> cells;
    // Handles rather than raw pointers, because the stars are destroyed at different times while
    // the loop below still visits them.
    std::vector<engine::Ref<Star>> stars;
    for (size_t k = 0; k < path.size(); ++k) {
        cells.push_back(Cell(path[k].x, path[k].y));
        stars.emplace_back(MakeStar(static_cast<int>(k), path, target, cells.back()));
    }
    // Index 2 is (0, 1), with (1, 1) below it and (0, 2) to its right.
    EXPECT_EQ(Arms(stars[2].Get()), "DR");
    EXPECT_EQ(stars[3]->index, 3);
    EXPECT_TRUE(stars[0]->flyFlag);
    EXPECT_EQ(StarScale(stars[0].Get()), 0);
    cells[5]->pos.x = 3;  // a slide after the removal: the row counts at take-off

    // The star pops up past full size and settles.
    Seconds(0.3);
    EXPECT_NEAR(StarScale(stars[0].Get()), 1.2f, 1e-3);
    Seconds(0.15);
    EXPECT_NEAR(StarScale(stars[0].Get()), 1.0f, 1e-3);
    EXPECT_EQ(Arms(stars[2].Get()), "DR");  // the line still shows

    // Landing times from the moment the stars were placed, by piece.
    std::map<size_t, double> landing;
    // Continues from the 0.3 s and 0.15 s already simulated.
    double now = 0.45;
    // The last landing is due at 1.15 s; the limit lets a star that never lands fail the count
    // below instead of looping forever.
    while (now < 2.0) {
        Frames(1);
        now += engine::Loop::FIXED_DT;
        for (size_t k = 0; k < stars.size(); ++k) {
            if (landing.count(k)) continue;
            Star* star = stars[k].Get();
            // An emptied handle is the sign of a landing, and the first frame that sees it is the
            // one recorded.
            if (!star) {
                landing[k] = now;
                continue;
            }
            // Take-off is due at 0.5 s; the margin avoids judging the line and the flag right at
            // that boundary.
            if (now > 0.55) {
                EXPECT_FALSE(star->flyFlag);
                EXPECT_EQ(Arms(star), "");
            }
        }
    }
    // Checked before the lookups below, because operator[] on a map would insert a zero time for a
    // missing star.
    ASSERT_EQ(landing.size(), 6u);
    EXPECT_EQ(*landed, 6);
    // The last entry is 3 although the path says 2, because that cell was moved. Its star is due
    // at 0.5 + 0.5 + 0.15 = 1.15 s instead of 1.10 s.
    const int rows[] = {2, 1, 0, 0, 1, 3};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(landing[k], 0.5 + 0.5 + 0.05 * rows[k], 0.04) << "piece " << k;
    EXPECT_LT(landing[2], landing[1]);
    EXPECT_LT(landing[1], landing[0]);
    EXPECT_LT(landing[0], landing[5]);
}

TEST_F(StarTest, AStarEndsItsFlightAtTheAnchorWhenItReports) {
    GameObject* anchor = GameObject::Create("StarNode", true);
    anchor->GetTransform()->SetPosition({-300, 700, 0});
    const Vector3 target = anchor->GetTransform()->GetPosition();
    Item* cell = Cell(4, 3);
    Star* star = MakeStar(0, Path({{4, 3}, {4, 4}}), target, cell);
    engine::Ref<Star> ref(star);

    std::vector<Vector3> seen;
    MessageCenter::AddMsgListener(MyMessageType::GAME_UI,
                                  DelMessageDelivery::Anonymous([&](const KeyValuesUpdate& kv) {
                                      // The position is captured while the message is being
                                      // delivered, since the star is gone once the step is over.
                                      if (kv.Key() == MyMessage::REFRESH_STAR && ref.Get())
                                          seen.push_back(ref->GetTransform()->GetPosition());
                                  }));
    Seconds(0.5);
    // Taken when the 0.5 s wait ends, so it is the point the flight starts from.
    const Vector3 start = star->GetTransform()->GetPosition();
    Seconds(0.1);
    // On its way and moving fast at first (circular ease-out).
    const Vector3 early = star->GetTransform()->GetPosition();
    const float travelled = std::hypot(early.x - start.x, early.y - start.y);
    const float whole = std::hypot(target.x - start.x, target.y - start.y);
    // Row 4 flies for 0.7 s, so 0.1 s is a seventh of the way in time. Circular ease-out has
    // covered about 0.51 of the distance by then, while linear motion would show only 0.14 and
    // fail.
    EXPECT_GT(travelled / whole, 0.4f);
    EXPECT_LT(travelled / whole, 1.0f);
    Seconds(1);
    // Exactly one report is required, and stopping here keeps seen[0] from being read on an empty
    // vector.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].x, target.x, 1e-3);
    EXPECT_NEAR(seen[0].y, target.y, 1e-3);
    EXPECT_FALSE(ref.Get());
}

}  // namespace
