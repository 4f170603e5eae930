#!/usr/bin/env python3
# The settings form's three switches survive a restart; the music switch mutes
# the running music at once.
from pairlink_driver import Game, run

def body(binary):
    g = Game(binary)
    g.lobby()
    g.tap("MainUI/SetBtn")
    g.wait_for("SettingUI")
    g.tap("SettingUI/Notify/SwitchBtn")
    g.tap("SettingUI/Sound/SwitchBtn")
    g.tap("SettingUI/Music/SwitchBtn")
    s = g.state()
    g.check(s["music"]["muted"] and s["music"]["playing"], "music: %s" % s["music"])
    g.tap("SettingUI/CloseBtn")
    g.step(2)
    g.check("SettingUI" not in g.showing(), "the settings stay open")
    g.check(g.quit() == 0, "exit code")

    again = Game(binary, data=g.data)
    again.lobby()
    s = again.state()
    p = s["player"]
    again.check(p["soundSwitch"] is False and p["musicSwitch"] is False and p["notifySwitch"] is False,
                "switches after a restart: %s" % p)
    again.check(s["music"]["muted"], "the music plays after a restart with music off")
    again.check(again.quit() == 0, "exit code")

run(body)
