#!/usr/bin/env python3
# The lose form's video pays its 120 gold once, however often the native side
# reports it, and the gold pop-up shows over the retried level.
from pairlink_driver import Game, run

ROWS, COLS = 6, 4  # level 1


def board():
    cells = [[-1] * (COLS + 2) for _ in range(ROWS + 2)]
    for pair, (r, c) in enumerate(((1, 1), (3, 1), (5, 1))):
        cells[r][c] = cells[r][c + 1] = pair + 1
    return [t for row in cells for t in row]


# A level resumed with 3 s on its clock.
RECORD = {"name": "e2e", "level": 1, "guide": True,
          "currentLevel": {"level": 1, "itemTypeList": board(), "galleryId": 1,
                           "levelRemainTime": 3}}


def body(binary):
    g = Game(binary, level=1, record=RECORD)
    g.step(2)
    g.remove_pair()
    g.wait_for("RebornUI", timeout=5)
    g.tap("RebornUI/CloseBtn")
    g.wait_for("LoseUI", timeout=2)
    gold = g.gold()
    g.tap("LoseUI/AdBtn")
    g.native("OnJavaBack")
    g.native("OnJavaBack")
    g.step(2)
    s = g.state()
    shown = g.showing(s)
    g.check(s["player"]["gold"] == gold + 120, "the video paid %d" % (s["player"]["gold"] - gold))
    g.check(shown == ["GameUI", "GetGoldUI"], "after the video: %s" % shown)
    g.check(s["popMask"]["active"], "no mask under the gold pop-up")
    g.check(s["game"]["level"] == 1 and s["game"]["score"] == 0, "not a fresh level 1")
    g.check(s["native"].count("OnInsertScreen") == 1, "requests: %s" % s["native"])
    g.check(g.quit() == 0, "exit code")


run(body)
