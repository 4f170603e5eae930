#!/usr/bin/env python3
# A bomb level: the bomb's pair removed in time defuses it and the level goes
# on; a bomb left alone goes off when its countdown ends and the level is lost.
from pairlink_driver import Game, run

PLAYER = {"name": "e2e", "level": 1, "guide": True, "bobmGuide": True}

def body(binary):
    g = Game(binary, level=9, record=PLAYER)
    g.step(2)
    bomb = g.game()["bomb"]
    g.check(bomb and bomb["isBomb"] and bomb["hasItem"], "no bomb on level 9: %s" % bomb)
    # Pairs go, the bomb's pair as soon as it links, until the bomb is gone.
    for _ in range(40):
        now = g.game()["bomb"]
        if not now or not now["hasItem"]:
            break
        g.remove_pair()
    now = g.game()["bomb"]
    g.check(not now or not now["hasItem"], "the bomb was never removed: %s" % now)
    g.wait(bomb["seconds"] + 2)
    s = g.state()
    g.check("RebornUI" not in g.showing(s) and "LoseUI" not in g.showing(s),
            "a defused bomb still ended the level: %s" % g.showing(s))
    g.check(s["game"]["clock"]["running"], "the level stopped after the bomb was defused")
    g.check(g.quit() == 0, "exit code")

    g = Game(binary, level=9, record=PLAYER)
    g.step(2)
    seconds = g.game()["bomb"]["seconds"]
    g.wait(seconds - 1)
    g.check("RebornUI" not in g.showing(), "the bomb went off early")
    g.wait(2)
    s = g.state()
    g.check("RebornUI" in g.showing(s), "the bomb did not go off: %s" % g.showing(s))
    g.check(not s["game"]["clock"]["running"], "the clock runs after the bomb went off")
    g.check(s["player"]["currentLevel"]["itemTypeList"] == [], "the lost level is still stored")
    g.check(g.quit() == 0, "exit code")

run(body)
