#!/usr/bin/env python3
# Leaving a level for the lobby, quitting with the back key and starting again
# finds the same board, score, clock (within 2 s) and bomb; the back key in the
# middle of a level quits at once without writing anything.
import os
from pairlink_driver import Game, run

def record(data):
    with open(os.path.join(data, "prefs.json"), "rb") as f:
        return f.read()

def body(binary):
    # A player past the tutorial, on a bomb level.
    g = Game(binary, level=9, record={"name": "e2e", "level": 1, "guide": True})
    g.step(2)
    if "GuideUI" in g.showing():
        g.tap("GuideUI/Button")
    for _ in range(2):
        g.remove_pair()
    g.wait(3)
    before = g.game()
    g.tap("GameUI/PauseBtn")
    g.wait_for("PauseUI")
    g.tap("PauseUI/HomeBtn")
    g.lobby()
    g.check("GameUI" not in g.showing(), "the board stays over the lobby")
    stored = record(g.data)
    reply = g.send({"cmd": "key", "key": "back"})
    g.check(reply.get("quit") is True, "the back key did not quit: %s" % reply)
    g.proc.wait(timeout=30)
    g.check(g.proc.returncode == 0, "exit code %s" % g.proc.returncode)
    g.check(record(g.data) == stored, "the back key wrote the store")

    again = Game(binary, data=g.data)
    again.lobby()
    again.tap("MainUI/PlayBtn")
    again.wait_for("GameUI", timeout=2)
    after = again.game()
    again.check(after["level"] == before["level"], "level %s, was %s" % (after["level"], before["level"]))
    again.check(after["grid"] == before["grid"], "the board changed:\n%s\n%s" % (before["grid"], after["grid"]))
    again.check(after["score"] == before["score"], "score %s, was %s" % (after["score"], before["score"]))
    again.check(abs(after["clock"]["secondsLeft"] - before["clock"]["secondsLeft"]) <= 2,
                "clock %s, was %s" % (after["clock"], before["clock"]))
    if before["bomb"]:
        again.check(after["bomb"] and abs(after["bomb"]["seconds"] - before["bomb"]["seconds"]) <= 1.5,
                    "bomb %s, was %s" % (after["bomb"], before["bomb"]))

    # The back key in the middle of a level: at once, nothing written.
    again.remove_pair()
    again.wait(0.5)
    stored = record(again.data)
    again.send({"cmd": "key", "key": "back"})
    again.proc.wait(timeout=30)
    again.check(record(again.data) == stored, "the back key wrote the store mid-level")

run(body)
