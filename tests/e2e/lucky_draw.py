#!/usr/bin/env python3
# The lucky draw opens over the win form after every "luckyRewardsGameNum"
# (3) won levels of a run, pays one configured prize and closes.
from pairlink_driver import Game, run

def body(binary):
    g = Game(binary, level=1, seed=11)
    g.step(2)
    for won in (1, 2, 3):
        g.clear_board()
        if won < 3:
            g.wait_for("WinUI", timeout=5)
            g.check("SurpriseRewardUI" not in g.showing(), "lucky draw after %d wins" % won)
            g.tap("WinUI/ReStartBtn")
            g.step(2)
            g.check(g.game()["level"] == won + 1, "continue did not open level %d" % (won + 1))
    # The third win: the lucky draw opens above the win form.
    g.wait_for("SurpriseRewardUI", timeout=5)
    popups = [name.split("&&")[0] for name in g.state()["forms"]["popup"]]
    g.check(popups[-2:] == ["WinUI", "SurpriseRewardUI"], "pop-up stack: %s" % popups)
    before = g.gold()
    g.tap("SurpriseRewardUI/Gift2")
    g.step(2)
    s = g.state()
    prize = s["player"]["gold"] - before
    g.check(prize in (50, 100, 200), "the draw paid %d" % prize)
    g.check("SurpriseRewardUI" not in g.showing(s) and "GetGoldUI" in g.showing(s),
            "after the draw: %s" % g.showing(s))
    g.check(g.quit() == 0, "exit code")

run(body)
