#!/usr/bin/env python3
# Pause then continue keeps the clock; pause then restart deals a fresh board;
# the pause form's switches: sound silences effects, music only mutes the music.
from pairlink_driver import Game, run

def body(binary):
    g = Game(binary, level=1, record={"name": "e2e", "level": 1, "guide": True})
    g.step(2)
    g.remove_pair()
    clock = g.game()["clock"]
    g.check(clock["running"], "the clock does not run after the first removal")

    g.tap("GameUI/PauseBtn")
    g.wait_for("PauseUI")
    paused = g.game()["clock"]
    g.check(not paused["running"], "the clock runs behind the pause form")
    g.wait(2)
    g.check(abs(g.game()["clock"]["secondsLeft"] - paused["secondsLeft"]) < 1e-6,
            "the clock moved while paused")
    s = g.state()
    g.check(s["popMask"]["active"], "no mask behind the pause form")

    # Sound off: the next removal makes no clear sound; music off mutes only the music.
    g.tap("PauseUI/Sound/SwitchBtn")
    g.tap("PauseUI/Music/SwitchBtn")
    s = g.state()
    g.check(s["player"]["soundSwitch"] is False and s["player"]["musicSwitch"] is False,
            "the switches did not change the record: %s" % s["player"])
    g.check(s["music"]["muted"] and s["music"]["playing"], "music not muted but running: %s" % s["music"])
    g.tap("PauseUI/ContinueBtn")
    g.step(2)
    s = g.state()
    g.check("PauseUI" not in g.showing(s), "the pause form is still showing")
    g.check(s["game"]["clock"]["running"], "continue did not start the clock again")
    g.check(s["game"]["clock"]["secondsLeft"] <= paused["secondsLeft"], "the clock jumped")
    clears = s["sounds"].count("Sound/clear")
    g.remove_pair()
    s = g.state()
    g.check(s["sounds"].count("Sound/clear") == clears, "a clear sound with the sound switch off")

    # Home: the lobby, which keeps the level for Play to resume.
    before = g.game()
    g.tap("GameUI/PauseBtn")
    g.wait_for("PauseUI")
    g.tap("PauseUI/HomeBtn")
    g.lobby()
    g.check(g.showing() == ["MainUI"], "after home: %s" % g.showing())
    g.tap("MainUI/PlayBtn")
    g.wait_for("GameUI")
    s = g.state()
    g.check(s["game"]["grid"] == before["grid"] and s["game"]["score"] == before["score"],
            "going home did not keep the level")
    g.check(not s["game"]["clock"]["running"], "a resumed level runs before its next removal")
    g.remove_pair()

    # Restart: a fresh board of the same level, score 0, the full time, clock stopped.
    g.tap("GameUI/PauseBtn")
    g.wait_for("PauseUI")
    g.tap("PauseUI/Sound/SwitchBtn")
    g.tap("PauseUI/ReStarBtn")
    g.step(2)
    s = g.state()
    game = s["game"]
    g.check("PauseUI" not in g.showing(s), "the pause form is still showing after restart")
    g.check(game["score"] == 0, "score %d after restart" % game["score"])
    g.check(not game["clock"]["running"], "the clock runs on a fresh board")
    g.check(abs(game["clock"]["secondsLeft"] - game["time"]) < 1e-6,
            "restart left %s of %s s" % (game["clock"]["secondsLeft"], game["time"]))
    tiles = sum(1 for r in game["grid"] for t in r if t != -1)
    g.check(tiles == game["rows"] * game["cols"], "the fresh board has %d tiles" % tiles)
    g.remove_pair()
    g.check(g.state()["sounds"].count("Sound/clear") == clears + 1, "sound on again, but no clear sound")
    g.check(g.quit() == 0, "exit code")

run(body)
