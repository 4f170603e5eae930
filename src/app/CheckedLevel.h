#pragma once

// One row of the level table as the level check and its simulated players see it.

#include <string>

struct CheckedLevel {
    int level = 0;  // what --level takes: the row's position, from 1
    std::string size;
    int rows = 0;
    int cols = 0;
    int moveType = 0;
    bool haveBomb = false;
    int timeLimit = 0;  // seconds
};
