#!/usr/bin/env python3
# Each slide rule seen on the board after removals: none leaves the holes,
# down / left / up / right pack the tiles that way, rotating turns through the
# four directions one removal at a time.
from pairlink_driver import Game, run

RULES = {1: 0, 4: 1, 5: 2, 6: 3, 7: 4, 10: 5}  # level: slide rule
NONE, DOWN, LEFT, UP, RIGHT, ROTATING = range(6)

def lanes(grid, rows, cols, direction):
    """The lanes of the tile area, each listed toward the side tiles pack to."""
    if direction in (DOWN, UP):
        lane = [[grid[r][c] for r in range(1, rows + 1)] for c in range(1, cols + 1)]
        return [l[::-1] for l in lane] if direction == DOWN else lane
    lane = [[grid[r][c] for c in range(1, cols + 1)] for r in range(1, rows + 1)]
    return [l[::-1] for l in lane] if direction == RIGHT else lane

def packed(grid, rows, cols, direction):
    for lane in lanes(grid, rows, cols, direction):
        seen_hole = False
        for t in lane:
            if t == -1:
                seen_hole = True
            elif seen_hole:
                return False
    return True

def body(binary):
    for level, rule in RULES.items():
        g = Game(binary, level=level, record={"name": "e2e", "level": 1, "guide": True, "bobmGuide": True})
        g.step(2)
        start = g.game()
        g.check(start["moveType"] == rule, "level %d has rule %d" % (level, start["moveType"]))
        rows, cols = start["rows"], start["cols"]
        expected_now = 0
        for removal in range(3):
            before = g.game()["grid"]
            pair = g.remove_pair()
            game = g.game()
            grid = game["grid"]
            if rule == NONE:
                changed = [(r, c) for r in range(rows + 2) for c in range(cols + 2) if grid[r][c] != before[r][c]]
                g.check(sorted(changed) == sorted(map(tuple, pair)), "level %d: no slide moved %s" % (level, changed))
                continue
            if rule == ROTATING:
                expected_now = expected_now % 4 + 1
                g.check(game["moveTypeNow"] == expected_now,
                        "level %d removal %d: rule now %d, expected %d" % (level, removal, game["moveTypeNow"], expected_now))
                direction = expected_now
            else:
                direction = rule
            g.check(packed(grid, rows, cols, direction),
                    "level %d removal %d: not packed toward rule %d:\n%s" % (level, removal, direction, grid))
            g.check(sum(t != -1 for row in grid for t in row) == rows * cols - 2 * (removal + 1),
                    "level %d: tiles lost or gained" % level)
        g.check(g.quit() == 0, "exit code")

run(body)
