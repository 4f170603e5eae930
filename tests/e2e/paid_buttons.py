#!/usr/bin/env python3
# The paid buttons of the game screen: a reshuffle or a change of pictures
# takes the hint away with the pictures it joined, and on an empty board (the
# last pair just went, the win form not yet open) neither charges anything.
from pairlink_driver import Game, run

PLAYER = {"name": "e2e", "level": 2, "gold": 5000, "guide": True,
          "galleryIds": [1, 2, 3], "currentGalleryIds": [1, 2, 3]}


def tiles(game):
    return sum(1 for row in game["grid"] for t in row if t != -1)


def body(binary):
    g = Game(binary, level=2, record=PLAYER)
    g.step(2)
    for button, price in (("ResetBtn", 120), ("ImageBtn", 30)):
        g.tap("GameUI/HintBtn")
        g.step(2)
        hint = g.game()["hint"]
        g.check(hint is not None, "the hint button showed no hint")
        gold = g.gold()
        g.tap("GameUI/" + button)
        g.wait(1.5)
        s = g.state()
        g.check(s["player"]["gold"] == gold - price, "%s cost %d" % (button, gold - s["player"]["gold"]))
        g.check(s["game"]["hint"] is None, "after %s the hint still shows: %s" % (button, s["game"]["hint"]))
        # A new hint can be bought at once.
        g.tap("GameUI/HintBtn")
        g.step(2)
        g.check(g.game()["hint"] is not None, "no hint after %s" % button)
        g.check(g.gold() == gold - price - 60, "the new hint was not charged")
        g.remove_pair()

    # Down to the last pair, then both buttons right after it went.
    while tiles(g.game()) > 2:
        g.remove_pair()
    game = g.game()
    g.check(tiles(game) == 2 and game["canLink"], "not one linkable pair left: %s" % game["grid"])
    gold = g.gold()
    g.state()  # the log from here on
    for r, c in game["canLink"][0]:
        g.tap_cell(r, c)
    g.tap("GameUI/ResetBtn")
    g.tap("GameUI/ImageBtn")
    s = g.state()
    g.check("WinUI" not in g.showing(s), "the win form came before the buttons were tried")
    g.check(tiles(s["game"]) == 0 and s["game"]["win"], "the board is not cleared")
    g.check(s["player"]["gold"] == gold, "the empty board charged %d" % (gold - s["player"]["gold"]))
    errors = [line["text"] for line in s["log"] if line["level"] == "error"]
    g.check(not errors, "errors on the empty board: %s" % errors)
    g.check("GoldNotEnoughUI" not in g.showing(s), "the gold shop opened")
    g.wait_for("WinUI", timeout=5)
    g.check(g.quit() == 0, "exit code")


run(body)
