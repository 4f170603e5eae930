#pragma once

#include "board/LineItem.h"
#include "engine/Math.h"

// A path piece of a removal: it shows its part of the line for a moment, then
// turns into a star that flies to the score counter and reports its landing
// (REFRESH_STAR on the game screen's channel), worth one point. Sits on the
// root of a "StarItem" view, whose descendant "Star" is the star picture.
class Star : public LineItem {
    PL_COMPONENT(Star)

  public:
    engine::Vector3 flyPos;  // world position of the score counter's anchor
    bool flyFlag = false;    // waiting on its cell
    float timer = 0;         // seconds waited
    int index = 0;           // place along the path

    // As the plain piece, then the star pops up and waits to fly to flyPos.
    void initLine(int index, const PathList& path, int height, engine::Vector3 flyPos, Item* item);
    // Hides the arms and flies to flyPos, longer the lower the cell's row;
    // on landing the piece goes and the landing is reported.
    void fly();
    // Seconds the flight from the cell takes.
    float FlyTime() const;

  protected:
    void Update() override;
};
