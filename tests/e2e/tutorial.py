#!/usr/bin/env python3
# The tutorial then the game: the first Play opens the three steps, each step
# moves on once both of its marked tiles are tapped, and the finish button
# opens the level.
from pairlink_driver import Game, run

def body(binary):
    g = Game(binary)
    g.lobby()
    g.tap("MainUI/PlayBtn")
    g.wait_for("NoviceGuide", timeout=2)
    g.wait(0.5)
    # Each step's pair links when both of its tiles are tapped: one tile (even
    # tapped twice) keeps the step on show, so its partner is still there.
    for first, second in (("Step1/Item2", "Step1/Item3"), ("Step2/Item4", "Step2/Item1"),
                          ("Step3/Item2", "Step3/Item3")):
        for tile in (first, first, second):
            reply = g.tap("NoviceGuide/" + tile)
            g.check(reply["hit"] == "NoviceGuide/" + tile, "tap %s hit %s" % (tile, reply["hit"]))
            g.wait(0.3)
        g.check("GameUI" not in g.showing(), "the game opened before the tutorial ended")
    g.tap("NoviceGuide/OKBtn")
    g.wait_for("GameUI", timeout=2)
    s = g.state()
    g.check(s["game"]["level"] == 1 and s["player"]["guide"] is True, "after the tutorial: %s" % s["game"]["level"])
    g.remove_pair()
    g.check(g.game()["clock"]["running"], "the first level does not play")
    g.check(g.quit() == 0, "exit code")

run(body)
