#!/usr/bin/env python3
# A tap answers where the press really landed: over a pop-up, a tap on the
# lobby's button (or on a tile under the pause form) is not ok and names what
# received the press.
from pairlink_driver import Game, run


def body(binary):
    g = Game(binary)
    g.lobby()
    g.tap("MainUI/SetBtn")
    g.wait_for("SettingUI")
    g.wait(0.5)
    reply = g.send({"cmd": "tap", "path": "MainUI/PlayBtn"})
    g.check(reply["ok"] is False and reply["hit"].startswith("SettingUI"),
            "a tap on the lobby under the settings: %s" % reply)
    g.check("MainUI/PlayBtn" in reply["error"], "the error names the target: %s" % reply)
    g.check("SettingUI" in g.showing() and "GameUI" not in g.showing(), "the press went through")
    # A child of the target counts as the target.
    g.tap("SettingUI/Sound/SwitchBtn")
    g.check(g.quit() == 0, "exit code")

    game = Game(binary, level=1)
    game.wait_for("GameUI")
    game.wait(0.5)
    r, c = game.game()["canLink"][0][0]
    game.tap("GameUI/PauseBtn")
    game.wait_for("PauseUI")
    game.wait(0.5)
    reply = game.send({"cmd": "tapCell", "row": r, "col": c})
    game.check(reply["ok"] is False and not reply["hit"].startswith("GameUI"),
               "a tile under the pause form: %s" % reply)
    game.check(game.game()["selected"] == [], "the tile took the press")
    game.check(game.quit() == 0, "exit code")


run(body)
