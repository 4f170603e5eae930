#!/usr/bin/env python3
# The bomb guide points at the first bomb tile once per player, never again.
from pairlink_driver import Game, run

def body(binary):
    g = Game(binary, level=9)
    g.step(2)
    s = g.state()
    g.check(s["game"]["haveBomb"] and s["game"]["bomb"], "level 9 has no bomb")
    g.check("GuideUI" in g.showing(s), "no bomb guide: %s" % g.showing(s))
    g.check(s["player"]["bobmGuide"] is True, "the guide is not remembered")
    g.tap("GuideUI/Button")
    g.step(2)
    g.check("GuideUI" not in g.showing(), "the guide stays after its button")
    g.tap("GameUI/PauseBtn")
    g.wait_for("PauseUI")
    g.tap("PauseUI/ReStarBtn")
    g.step(2)
    g.check("GuideUI" not in g.showing(), "the guide came back")
    g.check(g.quit() == 0, "exit code")

run(body)
