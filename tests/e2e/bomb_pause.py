#!/usr/bin/env python3
# A paused bomb level stays paused until "continue": the bomb's countdown waits
# under the pause form (so no revive form opens over it) and runs on after.
from pairlink_driver import Game, run

PLAYER = {"name": "e2e", "level": 1, "guide": True, "bobmGuide": True}

def body(binary):
    g = Game(binary, level=9, record=PLAYER)
    g.step(2)
    g.wait(1)
    bomb = g.game()["bomb"]
    g.check(bomb and bomb["isBomb"] and bomb["hasItem"], "no ticking bomb on level 9: %s" % bomb)
    g.tap("GameUI/PauseBtn")
    g.wait_for("PauseUI")
    paused = g.game()
    g.wait(paused["bomb"]["seconds"] + 3)
    s = g.state()
    shown = g.showing(s)
    g.check("RebornUI" not in shown and "PauseUI" in shown, "under the pause form: %s" % shown)
    g.check(abs(s["game"]["bomb"]["seconds"] - paused["bomb"]["seconds"]) < 0.05,
            "the bomb counted under the pause form: %s -> %s" %
            (paused["bomb"]["seconds"], s["game"]["bomb"]["seconds"]))
    g.check(not s["game"]["clock"]["running"] and
            s["game"]["clock"]["secondsLeft"] == paused["clock"]["secondsLeft"],
            "the clock ran under the pause form")

    g.tap("PauseUI/ContinueBtn")
    g.wait(2)
    s = g.state()
    g.check(s["game"]["clock"]["running"], "continue did not start the clock")
    g.check(s["game"]["bomb"]["seconds"] < paused["bomb"]["seconds"] - 1.5,
            "the bomb does not count after continue: %s" % s["game"]["bomb"])
    g.check(g.quit() == 0, "exit code")

run(body)
