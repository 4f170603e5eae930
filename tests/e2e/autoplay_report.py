#!/usr/bin/env python3
# The child run of the level checker: --autoplay-report plays one level by
# itself and prints exactly one JSON line about it on standard output.
import json
import os
import subprocess

from pairlink_driver import Failure, run, work_dir

FIELDS = ["level", "won", "lost", "secondsUsed", "timeLimit", "size", "rows", "cols",
          "moveType", "haveBomb", "bombDefused", "reshuffles", "frames"]


def check(condition, message):
    if not condition:
        raise Failure(message)


def child(binary, level, *extra, seed=7):
    data = work_dir()
    args = [binary, "--headless", "--autoplay", "--autoplay-report", "--level", str(level),
            "--seed", str(seed), "--data-dir", data] + list(extra)
    proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=300)
    check(proc.returncode == 0, "%s exited %d; stderr: %s" % (args, proc.returncode,
                                                               proc.stderr[-2000:]))
    lines = proc.stdout.splitlines()
    check(len(lines) == 1 and proc.stdout.endswith("\n"),
          "not one line on standard output: %r" % proc.stdout[:500])
    report = json.loads(lines[0])
    check(list(report) == FIELDS, "fields: %s" % list(report))
    return report, data, proc.stderr


def stored_level(data):
    with open(os.path.join(data, "prefs.json")) as f:
        return json.loads(json.load(f)["USER_SAVE"])["level"]


def body(binary):
    # Level 1, played to the end: won, the record moved on to level 2.
    r, data, _ = child(binary, 1)
    check(r["level"] == 1 and r["won"] is True and r["lost"] is False, "level 1: %s" % r)
    check(r["timeLimit"] == 120 and r["size"] == "1" and (r["rows"], r["cols"]) == (6, 4),
          "level 1 row: %s" % r)
    check(r["moveType"] == 0 and r["haveBomb"] is False and r["bombDefused"] is None,
          "level 1 rules: %s" % r)
    check(isinstance(r["secondsUsed"], (int, float)) and 0 < r["secondsUsed"] < r["timeLimit"],
          "seconds used: %s" % r["secondsUsed"])
    check(isinstance(r["reshuffles"], int) and r["reshuffles"] >= 0, "reshuffles: %s" % r)
    # 12 pairs take at least two frames each, and the win form waits for the stars.
    check(isinstance(r["frames"], int) and 24 < r["frames"] < 120 * 60, "frames: %s" % r)
    check(stored_level(data) == 2, "the won level was not stored")
    # The same seed plays the same game.
    again, _, _ = child(binary, 1)
    check(again == r, "a second run differs: %s / %s" % (again, r))

    # A bomb level: the bomb's pair goes first and the level is won.
    r, _, _ = child(binary, 9)
    check(r["won"] is True and r["haveBomb"] is True and r["bombDefused"] is True,
          "level 9: %s" % r)

    # Frames that run out end the run with the level still open (after 3
    # frames the bomb guide has only just been tapped).
    r, _, _ = child(binary, 9, "--frames", "3")
    check(r["won"] is False and r["lost"] is False and r["frames"] == 3, "3 frames: %s" % r)
    check(r["secondsUsed"] == 0, "the clock ran before a removal: %s" % r)
    check(r["bombDefused"] is False, "a ticking bomb counts as not defused: %s" % r)

    # A player too slow for the bomb: it goes off after 40 s, the revive is
    # declined and the level is lost at once (a revive would play on for minutes).
    r, _, err = child(binary, 9, "--autoplay-delay", "50")
    check(r["won"] is False and r["lost"] is True and r["bombDefused"] is False,
          "bomb gone off: %s" % r)
    check(40 * 60 < r["frames"] < 50 * 60, "lost after %d frames" % r["frames"])
    check("RebornUI/CloseBtn" in err, "the revive was not declined")
    check(0 <= r["secondsUsed"] <= r["timeLimit"], "seconds used: %s" % r)


run(body)
