#!/usr/bin/env python3
# A first start: the loading bar hands over to the lobby scene "Hall" with the
# lobby form showing, a new record stored and the banner asked for; the first
# Play opens the tutorial, and after a restart Play opens the game.
from pairlink_driver import Game, run

def body(binary):
    g = Game(binary)
    s = g.state()
    g.check(s["scene"] == "Loading", "the first scene is %s" % s["scene"])
    g.lobby()
    s = g.state()
    g.check(s["scene"] == "Hall", "the lobby scene is %s" % s["scene"])
    g.check("USER_SAVE" in s["prefs"], "no record stored at the first start")
    g.check(s["player"]["level"] == 1 and s["player"]["guide"] is False, "not a new record")
    g.check(s["native"] == ["ShowBanner"], "native requests: %s" % s["native"])
    g.check(s["music"]["clip"] == "Sound/bg" and s["music"]["playing"], "no music: %s" % s["music"])
    g.tap("MainUI/PlayBtn")
    g.wait_for("NoviceGuide", timeout=2)
    g.check(g.state()["player"]["guide"] is True, "the tutorial is not remembered")
    g.check(g.quit() == 0, "exit code")

    again = Game(binary, data=g.data)
    again.lobby()
    again.tap("MainUI/PlayBtn")
    again.wait_for("GameUI", timeout=2)
    again.check("NoviceGuide" not in again.showing(), "the tutorial came back")
    again.check(again.quit() == 0, "exit code")

run(body)
