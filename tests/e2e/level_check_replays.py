#!/usr/bin/env python3
# The level checker keeps each level's hardest run as a replay: a small check
# leaves exactly one replay per level in --replays DIR and nothing in its
# temporary directory; the table names each replay with the command that
# watches it, and each replays headless to the store and the outcome the table
# reported. An interrupted check leaves no temporary directory behind.
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from pairlink_driver import Failure, run

SANITIZER_REPORTS = ("AddressSanitizer", "LeakSanitizer", "runtime error:")
WORK = tempfile.mkdtemp(prefix="pairlink-check-replays-e2e-")
# "  level 21: run 1 (seed 1), lost after 37.6 s: DIR/level-21.replay"
HARDEST = re.compile(r"^  level (\d+): run (\d+) \(seed (\d+)\), (won|lost|unfinished) "
                     r"(?:in|after) [0-9.]+ s: (.+)$")


def check(condition, message):
    if not condition:
        raise Failure(message)


def no_sanitizer_report(proc_stderr, what):
    for report in SANITIZER_REPORTS:
        check(report not in proc_stderr, "%s: %s" % (what, proc_stderr[-3000:]))


def private_tmp(name):
    path = os.path.join(WORK, name)
    os.makedirs(path)
    return path


def kept_check(binary):
    replays, tmp = os.path.join(WORK, "replays"), private_tmp("tmp")
    os.makedirs(replays)
    # A replay of an earlier check of level 20 is replaced. (With seed 1 the
    # bot wins level 20 and loses level 21 to its bomb today; either outcome
    # is checked against its replay.)
    with open(os.path.join(replays, "level-20.replay"), "w") as f:
        f.write("an older check's replay\n")
    proc = subprocess.run([binary, "--check-levels", "--from", "20", "--to", "21", "--runs", "1",
                           "--deals", "2", "--replays", replays],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=900,
                          env=dict(os.environ, TMPDIR=tmp))
    no_sanitizer_report(proc.stderr, "the check")
    check(proc.returncode in (0, 1), "the check exited %d: %s\n%s" % (proc.returncode,
                                                                     proc.stdout,
                                                                     proc.stderr[-2000:]))
    check(sorted(os.listdir(replays)) == ["level-20.replay", "level-21.replay"],
          "replays kept: %s" % os.listdir(replays))
    check(os.listdir(tmp) == [], "left in the temporary directory: %s" % os.listdir(tmp))

    lines = proc.stdout.splitlines()
    hardest = {}
    for i, line in enumerate(lines):
        m = HARDEST.match(line)
        if m:
            hardest[int(m.group(1))] = (m.group(4), m.group(5), lines[i + 1].strip())
    check(sorted(hardest) == [20, 21], "hardest runs in the table: %s" % proc.stdout)
    # One run a level: a level lost is a level the bot won too seldom.
    lost = any(outcome == "lost" for outcome, _, _ in hardest.values())
    check(proc.returncode == (1 if lost else 0),
          "exit %d with the hardest runs %s" % (proc.returncode, hardest))
    for level, (outcome, path, command) in sorted(hardest.items()):
        check(path == os.path.join(replays, "level-%d.replay" % level), "path: %s" % path)
        check(command.endswith(" --replay " + path) and "pairlink" in command,
              "watch command: %s" % command)
        check(outcome in ("won", "lost"), "level %d ended %s" % (level, outcome))
        # Headless, into a directory that keeps the store the replay left.
        data = os.path.join(WORK, "again-%d" % level)
        again = subprocess.run([binary, "--headless", "--replay", path, "--data-dir", data],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               timeout=600)
        no_sanitizer_report(again.stderr, "the replay of level %d" % level)
        check(again.returncode == 0 and "Replay reached the recorded store" in again.stderr,
              "replay of level %d: %d %s" % (level, again.returncode, again.stderr[-2000:]))
        with open(os.path.join(data, "prefs.json")) as f:
            record = json.loads(json.load(f)["USER_SAVE"])
        # A won level lets the player on to the next one; a lost one does not.
        expected = level + 1 if outcome == "won" else level
        check(record["level"] == expected,
              "level %d %s, but the replay's record is at level %d" % (level, outcome,
                                                                       record["level"]))


def interrupted_check(binary):
    replays, tmp = os.path.join(WORK, "replays-interrupted"), private_tmp("tmp-interrupted")
    proc = subprocess.Popen([binary, "--check-levels", "--from", "1", "--to", "6", "--runs", "3",
                             "--jobs", "1", "--deals", "1", "--replays", replays],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            env=dict(os.environ, TMPDIR=tmp))
    try:
        # Once a child records, the check is interrupted as by Ctrl-C.
        recording = False
        for _ in range(6000):
            recording = any(name.endswith(".replay")
                            for _, _, names in os.walk(tmp) for name in names)
            if recording or proc.poll() is not None:
                break
            time.sleep(0.05)
        check(recording, "no child recorded into %s" % tmp)
        proc.send_signal(signal.SIGINT)
        _, stderr = proc.communicate(timeout=300)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    no_sanitizer_report(stderr, "the interrupted check")
    check(proc.returncode == 130, "the interrupted check exited %d: %s" % (proc.returncode,
                                                                          stderr[-2000:]))
    check(os.listdir(tmp) == [], "left in the temporary directory: %s" % os.listdir(tmp))
    check(os.listdir(replays) == [], "an interrupted check kept %s" % os.listdir(replays))


def body(binary):
    try:
        kept_check(binary)
        interrupted_check(binary)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    run(body)
