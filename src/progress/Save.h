#pragma once

#include <string>
#include <vector>

#include "engine/Json.h"

// The state of a level left halfway, so that it resumes where it stopped.
struct CurrentLevel {
    int level = 0;                  // the player level this belongs to; -1: start afresh
    std::vector<int> itemTypeList;  // one entry per cell, -1 for an empty cell
    int bobmPos = -1;               // index of the bomb tile in itemTypeList
    int bobmTime = 0;               // whole seconds left on the bomb
    int star = 0;
    int levelRemainTime = -1;  // whole seconds left on the level clock
    int galleryId = -1;
    PL_RECORD(level, itemTypeList, bobmPos, bobmTime, star, levelRemainTime, galleryId)
};

// The player record, stored as compact JSON with the members in this order.
struct Save {
    std::string name;  // 32 lower-case hexadecimal digits
    int level = 1;
    int gold = 300;
    bool soundSwitch = true;
    bool musicSwitch = true;
    bool notifySwitch = true;
    bool removeAD = false;
    bool bobmGuide = false;
    bool guide = false;
    CurrentLevel currentLevel;
    std::vector<int> galleryIds;         // owned sets, in the order added
    std::vector<int> currentGalleryIds;  // owned sets switched on
    PL_RECORD(name, level, gold, soundSwitch, musicSwitch, notifySwitch, removeAD, bobmGuide, guide,
              currentLevel, galleryIds, currentGalleryIds)
};
