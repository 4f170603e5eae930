#!/usr/bin/env python3
# A won level pays stars / 3 + seconds / 6 gold at once (the game screen's
# gold label shows it), a watched video pays it again, once, with the gold
# pop-up over the next level's screen.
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
    # The silent credit shows on the game screen's gold label below the form.
    g.check(game["goldText"] == str(s["player"]["gold"]),
            "gold label %s, record %d" % (game["goldText"], s["player"]["gold"]))
    g.check("Sound/gameFinish" in s["sounds"], "no finish sound")
    native = s["native"]
    g.check("OnInsertScreen" in native and "ShowNative" in native and
            native.index("OnInsertScreen") < native.index("ShowNative"),
            "interstitial then native panel: %s" % native)

    g.tap("WinUI/AdBtn")
    s = g.state()
    g.check(s["native"][-2:] == ["showRewardedVideo", "CloseNative"], "video request: %s" % s["native"])
    g.check(s["player"]["gold"] == gold0 + total, "paid before the video was watched")
    # The native side reports the one video twice: it pays once.
    g.native("OnJavaBack")
    g.native("OnJavaBack")
    g.step(2)
    s = g.state()
    shown = g.showing(s)
    g.check(s["player"]["gold"] == gold0 + 2 * total,
            "the video paid %d, expected %d" % (s["player"]["gold"] - gold0 - total, total))
    # The gold pop-up shows over the next level's screen.
    g.check(shown == ["GameUI", "GetGoldUI"], "after the video: %s" % shown)
    g.check(s["popMask"]["active"], "no mask under the gold pop-up")
    g.check(s["game"]["level"] == 2 and s["game"]["score"] == 0, "not a fresh level 2")
    g.wait(3.5)
    g.check(g.game()["goldText"] == str(gold0 + 2 * total), "gold label %s" % g.game()["goldText"])
    g.tap("GetGoldUI")
    g.step(2)
    g.check(g.showing() == ["GameUI"], "after the gold pop-up: %s" % g.showing())
    g.check(g.quit() == 0, "exit code")

run(body)
