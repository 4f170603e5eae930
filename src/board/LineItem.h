#pragma once

#include "board/BoardTypes.h"
#include "board/Item.h"
#include "engine/GameObject.h"

// One cell's piece of a drawn link path: up to four arms, one toward each
// neighbouring path cell, so that the pieces of a path join into one line from
// the first tile to the second. Sits on the root of a "TipItem" or "StarItem"
// view, whose direct children "LineU", "LineD", "LineL" and "LineR" are the arms.
class LineItem : public engine::Component {
    PL_COMPONENT(LineItem)

  public:
    engine::Ref<engine::GameObject> lineU;  // arm toward the cell above
    engine::Ref<engine::GameObject> lineD;  // arm toward the cell below
    engine::Ref<engine::GameObject> lineL;  // arm toward the cell on the left
    engine::Ref<engine::GameObject> lineR;  // arm toward the cell on the right
    engine::Ref<Item> item;                 // the grid cell the piece stands on

    // Binds the piece to cell `index` of the path and shows the arms toward the
    // cells before and after it. Every arm gets the length height / 2 + 10 and
    // keeps LineU's thickness, so that neighbouring pieces overlap a little.
    void initLine(int index, const PathList& path, int height, Item* item);
    void hideAllLine();
    // Shows the arm of `now` that points toward its neighbour `next`.
    void checkShowLine(Point now, Point next);
    void DestroyThis();
};
