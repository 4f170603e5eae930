#!/usr/bin/env python3
# A won level pays stars / 3 + seconds / 6 gold at once, a watched video pays
# it again, and the next level follows.
from pairlink_driver import Game, run

def body(binary):
    g = Game(binary, level=1)
    g.step(2)
    gold0 = g.gold()
    g.clear_board()
    g.wait_for("WinUI", timeout=5)
    s = g.state()
    game = s["game"]
    used = game["time"] - int(game["clock"]["secondsLeft"])
    total = game["score"] // 3 + used // 6
    g.check(s["player"]["gold"] == gold0 + total,
            "win paid %d, expected %d (score %d, %d s)" % (s["player"]["gold"] - gold0, total,
                                                            game["score"], used))
    g.check(s["player"]["level"] == 2, "the level did not rise")
    g.check("Sound/gameFinish" in s["sounds"], "no finish sound")
    native = s["native"]
    g.check("OnInsertScreen" in native and "ShowNative" in native and
            native.index("OnInsertScreen") < native.index("ShowNative"),
            "interstitial then native panel: %s" % native)

    g.tap("WinUI/AdBtn")
    s = g.state()
    g.check(s["native"][-2:] == ["showRewardedVideo", "CloseNative"], "video request: %s" % s["native"])
    g.check(s["player"]["gold"] == gold0 + total, "paid before the video was watched")
    g.native("OnJavaBack")
    g.step(2)
    s = g.state()
    shown = g.showing(s)
    g.check(s["player"]["gold"] == gold0 + 2 * total, "the video did not double the gold")
    # The gold pop-up it opens is bound to the finished game screen and goes
    # with it when the next level's screen opens.
    g.check(shown == ["GameUI"], "after the video: %s" % shown)
    g.check(s["game"]["level"] == 2 and s["game"]["score"] == 0, "not a fresh level 2")
    g.check(s["game"]["goldText"] == str(gold0 + 2 * total), "gold label %s" % s["game"]["goldText"])
    g.check(g.quit() == 0, "exit code")

run(body)
