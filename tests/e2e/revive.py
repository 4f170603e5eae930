#!/usr/bin/env python3
# A time-out opens the revive form; a watched video revives with 120 s; the
# second time the heart runs out and the lose form opens.
from pairlink_driver import Game, run

def body(binary):
    g = Game(binary, level=1)
    g.step(2)
    g.remove_pair()
    limit = g.game()["time"]
    g.wait_for("RebornUI", timeout=limit + 2)
    s = g.state()
    g.check(not s["game"]["clock"]["running"], "the clock runs behind the revive form")
    g.tap("RebornUI/AdRebornBtn")
    s = g.state()
    g.check(s["native"][-1:] == ["showRewardedVideo"], "no video asked for: %s" % s["native"])
    g.check("RebornUI" in g.showing(s), "the revive form closed before the video was watched")
    g.native("OnJavaBack")
    s = g.state()
    g.check("RebornUI" not in g.showing(s), "the revive form stays after the video")
    clock = s["game"]["clock"]
    g.check(clock["running"] and 118 < clock["secondsLeft"] <= 120,
            "revived clock: %s" % clock)
    g.check("LoseUI" not in g.showing(s), "lost after a revive")

    # The second time nobody watches: the heart drains in 5 s and the level is lost.
    g.wait_for("RebornUI", timeout=125)
    g.wait(4.5)
    g.check("RebornUI" in g.showing(), "the revive form closed before its 5 s")
    g.wait(1)
    s = g.state()
    shown = g.showing(s)
    g.check("RebornUI" not in shown and "LoseUI" in shown, "after the heart ran out: %s" % shown)
    g.check(s["native"][-2:] == ["OnInsertScreen", "ShowNative"], "lose form requests: %s" % s["native"])
    # A late video reward cannot revive a lost level.
    g.native("OnJavaBack")
    s = g.state()
    g.check("LoseUI" in g.showing(s) and not s["game"]["clock"]["running"],
            "a late reward revived a lost level")
    # Retry: the same level afresh.
    g.tap("LoseUI/ReStartBtn")
    g.step(2)
    s = g.state()
    g.check(s["game"]["level"] == 1 and s["game"]["score"] == 0, "retry: %s" % s["game"]["level"])
    g.check(s["native"][-1] == "CloseNative", "retry did not close the native panel")
    g.check(g.quit() == 0, "exit code")

run(body)
