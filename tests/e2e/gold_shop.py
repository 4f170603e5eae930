#!/usr/bin/env python3
# The game screen's gold counter opens the gold shop; its video pays "adGold"
# (100) once with the gold pop-up and the counter counts up to the new gold.
from pairlink_driver import Game, run

def body(binary):
    g = Game(binary, level=1)
    g.step(2)
    gold0 = g.gold()
    g.tap("GameUI/Gold")
    g.wait_for("GoldNotEnoughUI")
    g.tap("GoldNotEnoughUI/AdBtn")
    g.tap("GoldNotEnoughUI/AdBtn")
    g.check(g.state()["native"].count("showRewardedVideo") == 2, "two video requests expected")
    # The native side reports the one video twice: it pays once, with one
    # gold pop-up, and the mask stays under it.
    g.native("OnJavaBack")
    g.native("OnJavaBack")
    g.step(2)
    s = g.state()
    g.check(s["player"]["gold"] == gold0 + 100, "one watched video paid %d" % (s["player"]["gold"] - gold0))
    shown = g.showing(s)
    g.check("GoldNotEnoughUI" not in shown and shown.count("GetGoldUI") == 1, "after the video: %s" % shown)
    g.check(s["popMask"]["active"], "the gold pop-up stands on the bare board")
    counting = int(s["game"]["goldText"])
    g.check(gold0 <= counting < gold0 + 100, "the gold label did not count: %s" % counting)
    g.wait(3.5)
    g.check(g.game()["goldText"] == str(gold0 + 100), "the gold label ended at %s" % g.game()["goldText"])
    g.check(g.quit() == 0, "exit code")

run(body)
