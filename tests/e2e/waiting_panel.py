#!/usr/bin/env python3
# The waiting panel shows only while something is waited for: from the first
# frame on, it never covers the lobby, and a tap on the lobby's very first
# frame lands on its button.
from pairlink_driver import Game, run


def body(binary):
    g = Game(binary)
    frames = 0
    while True:
        g.step(1)
        frames += 1
        s = g.state()
        g.check(frames < 900, "the lobby never came")
        if "MainUI" in s["forms"]["showing"]:
            break
        g.check(s["waiting"]["active"] == (s["waiting"]["reference"] > 0),
                "frame %d: waiting panel %s" % (frames, s["waiting"]))
    g.check(not s["waiting"]["active"], "the waiting panel covers the new lobby: %s" % s["waiting"])
    reply = g.tap("MainUI/PlayBtn")
    g.check(reply["hit"] == "MainUI/PlayBtn", "the first tap landed on %s" % reply["hit"])
    g.wait_for("NoviceGuide")
    g.check(g.quit() == 0, "exit code")


run(body)
