#!/usr/bin/env bash
# Plays level 1 headless to a win: opens the board with --level 1, reads the
# grid from the state snapshot, taps the first linkable pair with tapCell until
# the board is empty, lets the stars land and checks the won level.
set -u
bin="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v python3 >/dev/null || fail "python3 is needed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$bin" "$work" <<'PY' || fail "see above"
import json, subprocess, sys

binary, work = sys.argv[1], sys.argv[2]
proc = subprocess.Popen(
    [binary, "--headless", "--level", "1", "--seed", "7", "--data-dir", work + "/data", "--script", "-"],
    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(work + "/err", "w"), text=True)

def send(cmd):
    proc.stdin.write(json.dumps(cmd) + "\n")
    proc.stdin.flush()
    line = proc.stdout.readline()
    if not line:
        sys.exit("the game stopped answering; stderr: " + open(work + "/err").read()[-2000:])
    return json.loads(line)

def check(condition, message):
    if not condition:
        send({"cmd": "quit"})
        sys.exit(message)

send({"cmd": "step", "frames": 2})
state = send({"cmd": "state"})
game = state["game"]
check(game is not None, "no game screen after --level 1")
check(game["level"] == 1 and state["player"]["level"] == 1, "not level 1: %s" % game["level"])
rows, cols = game["rows"], game["cols"]
check(len(game["grid"]) == rows + 2 and all(len(r) == cols + 2 for r in game["grid"]),
      "grid is not %d x %d" % (rows + 2, cols + 2))
tiles = sum(1 for r in game["grid"] for t in r if t != -1)
check(tiles == rows * cols, "expected %d tiles, saw %d" % (rows * cols, tiles))
check(not game["clock"]["running"], "the clock runs before the first removal")

removed = 0
for move in range(rows * cols):
    game = send({"cmd": "state"})["game"]
    if all(t == -1 for r in game["grid"] for t in r):
        break
    check(game["canLink"], "no linkable pair on a board that is not empty: %s" % game["grid"])
    (r1, c1), (r2, c2) = game["canLink"][0]
    check(game["grid"][r1][c1] == game["grid"][r2][c2] != -1, "a listed pair does not match")
    for r, c in ((r1, c1), (r2, c2)):
        reply = send({"cmd": "tapCell", "row": r, "col": c})
        check(reply.get("ok") and reply.get("hit", "").startswith("GameUI/"), "tap failed: %s" % reply)
    after = send({"cmd": "state"})["game"]
    check(after["grid"][r1][c1] == -1 and after["grid"][r2][c2] == -1,
          "pair (%d,%d)-(%d,%d) was not removed" % (r1, c1, r2, c2))
    check(after["clock"]["running"] or after["win"], "the clock did not start with a removal")
    removed += 1
check(removed * 2 == rows * cols, "removed %d pairs of %d tiles" % (removed, rows * cols))

send({"cmd": "wait", "seconds": 3})
state = send({"cmd": "state"})
game = state["game"]
check(game["win"], "the level is not won")
check(game["stars"] == 0, "stars still flying: %d" % game["stars"])
check(game["addStarCount"] == game["needAddStarCount"] > 0, "stars: %d of %d landed" %
      (game["addStarCount"], game["needAddStarCount"]))
check(game["score"] == game["needAddStarCount"], "score %d, stars %d" % (game["score"], game["needAddStarCount"]))
check(state["player"]["level"] == 2, "the player's level did not rise: %s" % state["player"]["level"])
check(state["player"]["currentLevel"]["itemTypeList"] == [], "the stored board was not dropped")
check(state["sounds"].count("Sound/clear") == removed, "clear sounds: %s" % state["sounds"])
stored = json.loads(state["prefs"]["USER_SAVE"])
check(stored["level"] == 2, "the stored record has level %s" % stored["level"])
send({"cmd": "quit"})
proc.wait(timeout=30)
check(proc.returncode == 0, "exit code %d" % proc.returncode)
PY
echo ok
