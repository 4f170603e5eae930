#pragma once

#include <string>

#include "engine/Json.h"

// Records read from the configuration documents. A member the document does not
// give keeps the default written here.

// One row of the level table.
struct LevelConfig {
    int level = 0;     // the level the row was written for; lookups go by position
    std::string size;  // key of the size table
    int time = 0;      // seconds
    bool haveBomb = false;
    int moveType = 0;  // how tiles slide after a removal
    PL_RECORD(level, size, time, haveBomb, moveType)
};

// One board size.
struct LevelSize {
    int row = 8;
    int col = 5;
    PL_RECORD(row, col)
};

// One set of tile pictures.
struct GalleryData {
    int id = -1;
    std::string imgName;     // sprites "img_" + imgName + "_" + n
    std::string name;        // title on the gallery screen
    std::string unlockType;  // "pay": bought with gold; otherwise by a rewarded video
    int gold = 0;            // price when bought with gold
    int typeCount = 0;       // pictures 1 .. typeCount
    PL_RECORD(id, imgName, name, unlockType, gold, typeCount)
};

// One prize of the surprise reward and its weight in the draw.
struct LuckyReward {
    int gold = 0;
    int probability = 0;
    PL_RECORD(gold, probability)
};
