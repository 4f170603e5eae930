#!/usr/bin/env python3
# Restarting from the pause form while the stars of a removal are still in the
# air: stars that land in the very frame of the restart belong to the board
# that went, so the fresh attempt starts at score 0 with nothing launched, and
# played to the end it opens one win form.
from pairlink_driver import Game, run

ROWS, COLS = 6, 4  # level 1


def board():
    # A pair at the top and the bottom of column 1 (a straight link through
    # every row, so its stars land row by row over many frames) and a pair
    # side by side in column 4 that keeps the board from emptying.
    cells = [[-1] * (COLS + 2) for _ in range(ROWS + 2)]
    cells[1][1] = cells[ROWS][1] = 1
    cells[1][COLS] = cells[2][COLS] = 2
    return [t for row in cells for t in row]


RECORD = {"name": "e2e", "level": 1, "guide": True,
          "currentLevel": {"level": 1, "itemTypeList": board(), "galleryId": 1}}


def open_and_pause(binary):
    g = Game(binary, level=1, record=RECORD)
    g.step(2)
    g.tap_cell(1, 1)
    g.tap_cell(ROWS, 1)
    g.tap("GameUI/PauseBtn")
    return g


def landings(binary):
    """The frames after the pause tap in which stars land (seen by the score)."""
    g = open_and_pause(binary)
    frames, score = [], g.game()["score"]
    g.check(score == 0, "stars landed before the pause form opened")
    for frame in range(1, 240):
        g.step(1)
        now = g.game()["score"]
        if now > score:
            frames.append(frame)
            score = now
    g.check(score == ROWS, "the link scored %d, expected %d" % (score, ROWS))
    g.check(g.quit() == 0, "exit code")
    return frames


def body(binary):
    first = landings(binary)[0]
    # The restart's click comes on the second frame of the tap; around the
    # first landing, one of these waits puts it in the landing's frame.
    for wait in (first - 3, first - 2, first - 1):
        g = open_and_pause(binary)
        g.step(wait)
        g.tap("PauseUI/ReStarBtn")
        g.wait(1.5)
        s = g.state()
        game = s["game"]
        g.check(game["score"] == 0 and game["addStarCount"] == 0 and game["needAddStarCount"] == 0,
                "restart after %d frames: score %d, stars %d of %d" %
                (wait, game["score"], game["addStarCount"], game["needAddStarCount"]))
        g.check(s["player"]["currentLevel"]["star"] == 0,
                "the stored score is %d" % s["player"]["currentLevel"]["star"])
        if wait == first - 2:
            g.clear_board()
            g.wait_for("WinUI", timeout=5)
            g.wait(2)
            s = g.state()
            wins = [n for n in s["forms"]["registry"] if n.split("&&")[0] == "WinUI"]
            g.check(len(wins) == 1, "win forms: %s" % wins)
            g.check(s["native"].count("OnInsertScreen") == 1,
                    "interstitials asked: %s" % s["native"])
        g.check(g.quit() == 0, "exit code")


run(body)
