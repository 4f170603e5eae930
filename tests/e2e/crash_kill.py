#!/usr/bin/env python3
# Kills the game with SIGKILL at random moments of headless play and starts it
# again from the same data directory, over and over. After every kill:
#   - prefs.json is whole, readable JSON, and no store was moved aside;
#   - the record holds the last board the game showed before the kill (or,
#     when a removal was under way, that board less the removed pair);
#   - the stored clock is within 2 s of the clock at the moment of the kill;
# and every restart deals exactly the stored board (or, when it has no
# linkable pair, a reshuffle of the same pictures) with the stored clock.
# Every kill lands while the game holds the data directory's lock; every
# restart must take that lock over from the killed process (the lock file
# then names the new process), so a lock left by a dead process never blocks.
#
#   crash_kill.py BINARY [SOURCE_DIR] [--kills N] [--seed S]
#
# 30 kills by default (PAIRLINK_CRASH_KILLS overrides); the seed is printed so
# that a failing run can be repeated.
import json
import os
import random
import shutil
import signal
import sys
import time
from collections import Counter

from pairlink_driver import Failure, Game

RECORD = {"name": "crash", "level": 3, "guide": True, "bobmGuide": True}


def arg(name, default):
    if name in sys.argv:
        return int(sys.argv[sys.argv.index(name) + 1])
    return default


def tiles(grid):
    return Counter(t for row in grid for t in row if t != -1)


def has_link(grid):
    """Whether two tiles of one picture join by a path of at most three
    straight segments through empty cells (the ring around the board
    included): the game's own rule, worked out independently here."""
    rows, cols = len(grid), len(grid[0])
    cells = [(r, c) for r in range(rows) for c in range(cols) if grid[r][c] != -1]
    steps = [(0, 1), (1, 0), (0, -1), (-1, 0)]
    for start in cells:
        kind = grid[start[0]][start[1]]
        # Cells reachable with n segments: walk straight lines from each cell
        # reached with n - 1 segments.
        frontier, seen = [start], {start}
        for _ in range(3):
            nxt = []
            for (r, c) in frontier:
                for dr, dc in steps:
                    rr, cc = r + dr, c + dc
                    while 0 <= rr < rows and 0 <= cc < cols:
                        if grid[rr][cc] != -1:
                            if (rr, cc) != start and grid[rr][cc] == kind:
                                return True
                            break
                        if (rr, cc) not in seen:
                            seen.add((rr, cc))
                            nxt.append((rr, cc))
                        rr, cc = rr + dr, cc + dc
            frontier = nxt
    return False


def as_grid(record, rows, cols):
    flat = record["currentLevel"]["itemTypeList"]
    if len(flat) != rows * cols:
        return None
    return [flat[i * cols:(i + 1) * cols] for i in range(rows)]


def read_store(data):
    """The store as the next start finds it: it must be whole JSON with the
    record as a string, and nothing may have been moved aside as unreadable."""
    path = os.path.join(data, "prefs.json")
    with open(path, "rb") as f:
        text = f.read()
    try:
        store = json.loads(text)
    except ValueError as e:
        raise Failure("prefs.json is not readable JSON (%s): %r" % (e, text[:200]))
    if not isinstance(store, dict) or not isinstance(store.get("USER_SAVE"), str):
        raise Failure("prefs.json holds no record: %r" % text[:200])
    broken = [n for n in os.listdir(data) if ".broken" in n]
    if broken:
        raise Failure("a store was found unreadable and moved aside: %s" % broken)
    return json.loads(store["USER_SAVE"])


def same_board(stored, shown, what):
    """A shown board is the stored one, or a reshuffle of it when the stored
    one has no linkable pair."""
    if stored == shown:
        return
    if tiles(stored) == tiles(shown) and not has_link(stored):
        return
    raise Failure("%s:\nstored %s\nshown  %s" % (what, stored, shown))


class Run:
    def __init__(self, binary, kills, seed):
        self.binary = binary
        self.kills = kills
        self.rng = random.Random(seed)
        self.base = None
        self.data = None
        self.frame_seconds = 0.001  # wall time of one frame, measured as we go
        self.removal_seconds = 0.03  # wall time of the tap that removes a pair
        self.expected = None        # the record found after the last kill
        self.kinds = Counter()

    # -- one game process ------------------------------------------------------
    def start(self):
        g = Game(self.binary, seed=self.rng.randrange(1 << 30), data=self.data,
                 record=None if self.data else RECORD)
        if self.data is None:
            self.data = g.data
            self.base = g.work
        return g

    def timed(self, g, cmd, frames):
        t = time.monotonic()
        reply = g.send(cmd)
        if frames >= 20:
            per = (time.monotonic() - t) / frames
            self.frame_seconds = 0.7 * self.frame_seconds + 0.3 * per
        return reply

    def kill_during(self, g, cmd, frames, window=None):
        """Sends cmd, and kills the game at a random moment while it runs (or
        just after); window: the seconds to pick the moment from, when known."""
        g.proc.stdin.write(json.dumps(cmd) + "\n")
        g.proc.stdin.flush()
        if window is None:
            window = 1.2 * frames * self.frame_seconds + 0.002
        time.sleep(self.rng.uniform(0, window))
        self.kill(g)

    def kill(self, g):
        g.proc.send_signal(signal.SIGKILL)
        g.proc.wait(timeout=30)
        if g.proc.returncode != -signal.SIGKILL:
            raise Failure("the game ended by itself (%s) before the kill: %s"
                          % (g.proc.returncode, g.stderr()[-2000:]))
        # A temporary file left behind: the kill landed inside a save.
        if any(n.startswith("prefs.json.tmp") for n in os.listdir(self.data)):
            self.kinds["inside a save"] += 1

    def check_lock(self, g):
        """The running game holds the lock, taken over from the last one."""
        with open(os.path.join(self.data, "prefs.lock")) as f:
            holder = f.read().strip()
        g.check(holder == str(g.proc.pid), "the lock names %r, not the game (%d)"
                % (holder, g.proc.pid))
        if self.expected is not None:
            self.kinds["lock taken over"] += 1

    def done_with(self, g):
        if g.work != self.base:
            shutil.rmtree(g.work, ignore_errors=True)

    # -- checks ----------------------------------------------------------------
    def check_quiet(self, g, s):
        """At rest the store already holds what the screen shows."""
        game = s["game"]
        stored = json.loads(s["prefs"]["USER_SAVE"])
        g.check(stored["level"] == s["player"]["level"], "stored level %s, playing %s"
                % (stored["level"], s["player"]["level"]))
        if game is None or game["win"] or "RebornUI" in g.showing(s):
            return
        grid = as_grid(stored, game["rows"] + 2, game["cols"] + 2)
        g.check(grid is not None, "the shown board is not stored: %s" % stored["currentLevel"])
        same_board(grid, game["grid"], "the store lags the screen")
        self.check_clock(g, stored, game["clock"]["secondsLeft"], 0, game)

    def check_clock(self, g, stored, shown, running_for, game):
        """The stored clock is within 2 s of the clock, which may have run on
        for up to running_for seconds after `shown`."""
        remain = stored["currentLevel"]["levelRemainTime"]
        if remain == -1:  # never stored: the clock has not run
            g.check(abs(shown - game["time"]) < 0.5, "no stored clock, but it shows %s" % shown)
            return
        low, high = shown - running_for - 2, shown + 2
        g.check(low <= remain <= high, "stored clock %s, shown %s (ran on up to %.2f s)"
                % (remain, shown, running_for))

    def check_after_kill(self, g, last, removal, running_for):
        stored = read_store(self.data)
        game = last["game"]
        g.check(stored["level"] == last["player"]["level"],
                "stored level %s, was %s" % (stored["level"], last["player"]["level"]))
        level = stored["currentLevel"]
        if game is None or game["win"] or "RebornUI" in g.showing(last):
            g.check(level["itemTypeList"] == [] or level["level"] != stored["level"],
                    "a finished level is still stored: %s" % level)
            return stored
        grid = as_grid(stored, game["rows"] + 2, game["cols"] + 2)
        g.check(grid is not None, "no board stored for the level: %s" % level)
        shown = game["grid"]
        if removal is None or grid == shown or tiles(grid) == tiles(shown):
            same_board(grid, shown, "the board before the kill is not the stored one")
        else:
            # The removal reached the store: the same pictures less that pair
            # (slid, and reshuffled when nothing was left to link).
            self.kinds["removal stored"] += 1
            kind = shown[removal[0][0]][removal[0][1]]
            g.check(tiles(grid) == tiles(shown) - Counter({kind: 2}),
                    "the stored board is neither the board before the removal nor after it:\n"
                    "stored %s\nshown  %s\npair %s" % (grid, shown, removal))
        self.check_clock(g, stored, game["clock"]["secondsLeft"], running_for, game)
        return stored

    def check_restart(self, g, s):
        """A restart deals the stored board with the stored clock."""
        stored = self.expected
        game = s["game"]
        level = stored["currentLevel"]
        if not level["itemTypeList"] or level["level"] != stored["level"]:
            return  # a level dealt afresh
        grid = as_grid(stored, game["rows"] + 2, game["cols"] + 2)
        g.check(grid is not None, "the stored board does not fit the level")
        same_board(grid, game["grid"], "the restart did not deal the stored board")
        remain = level["levelRemainTime"]
        if remain > 0:
            g.check(abs(game["clock"]["secondsLeft"] - remain) <= 2,
                    "restart clock %s, stored %s" % (game["clock"], remain))

    # -- one life of the game ----------------------------------------------------
    def life(self):
        g = self.start()
        if self.expected is not None and self.rng.random() < 0.15:
            # Killed while it starts (loading screen, lobby, the record's repair).
            self.kinds["start-up"] += 1
            # The process itself takes a while to come up: the whole of it counts.
            self.kill_during(g, {"cmd": "wait", "seconds": 1.5}, 90, window=0.6)
            stored = read_store(self.data)
            g.check(stored == self.expected, "the start-up changed the record:\n%s\n%s"
                    % (stored, self.expected))
            self.done_with(g)
            return
        g.lobby()
        self.check_lock(g)
        g.tap("MainUI/PlayBtn")
        g.wait_for("GameUI", timeout=3)
        g.step(2)
        if "GuideUI" in g.showing():
            g.tap("GuideUI/Button")
        s = g.state()
        if self.expected is not None:
            self.check_restart(g, s)
        self.check_quiet(g, s)

        for _ in range(self.rng.randint(0, 3)):
            if not self.playing(g, s):
                break
            if s["game"]["canLink"] and self.rng.random() < 0.7:
                self.remove_pair(g, s)
            else:
                seconds = self.safe_wait(s, 2.0)
                self.timed(g, {"cmd": "wait", "seconds": seconds}, int(seconds * 60))
            s = g.state()
            self.check_quiet(g, s)

        removal = None
        running_for = 0.0
        game = s["game"]
        pairs_left = sum(tiles(game["grid"]).values()) // 2 if game else 0
        choice = self.rng.random()
        if self.playing(g, s) and game["canLink"] and pairs_left > 1 and choice < 0.45:
            # Killed while a pair goes: the second tap is under way.
            self.kinds["removal"] += 1
            removal = game["canLink"][self.rng.randrange(len(game["canLink"]))]
            g.tap_cell(*removal[0])
            self.kill_during(g, {"cmd": "tapCell", "row": removal[1][0], "col": removal[1][1]}, 2,
                             window=1.3 * self.removal_seconds)
            running_for = 5 / 60  # both taps, two frames each
        elif choice < 0.9:
            # Killed while time runs: clock and bomb saves.
            self.kinds["clock"] += 1
            seconds = self.safe_wait(s, 3.0) if self.playing(g, s) else 3.0
            self.kill_during(g, {"cmd": "wait", "seconds": seconds}, int(seconds * 60))
            running_for = seconds
        else:
            # Killed while it waits for the next command.
            self.kinds["idle"] += 1
            self.kill(g)
        self.expected = self.check_after_kill(g, s, removal, running_for)
        self.done_with(g)

    def remove_pair(self, g, s):
        """As the driver's remove_pair, timing the tap that removes the pair."""
        game = s["game"]
        pair = game["canLink"][0]
        bomb = game["bomb"]
        if bomb and bomb["hasItem"]:
            pair = next((p for p in game["canLink"] if [bomb["row"], bomb["col"]] in p), pair)
        g.tap_cell(*pair[0])
        t = time.monotonic()
        g.tap_cell(*pair[1])
        self.removal_seconds = 0.7 * self.removal_seconds + 0.3 * (time.monotonic() - t)
        g.wait(0.8)

    def playing(self, g, s):
        game = s["game"]
        return game is not None and not game["win"] and "RebornUI" not in g.showing(s) \
            and any(t != -1 for row in game["grid"] for t in row)

    def safe_wait(self, s, most):
        """A wait that leaves the level's clock and its bomb running."""
        game = s["game"]
        limit = most
        if game:
            limit = min(limit, game["clock"]["secondsLeft"] - 1.5)
            bomb = game["bomb"]
            if bomb and bomb["isBomb"] and bomb["hasItem"]:
                limit = min(limit, bomb["seconds"] - 1.5)
        return max(0.05, self.rng.uniform(0.05, max(0.05, limit)))

    def main(self):
        started = time.monotonic()
        for n in range(self.kills):
            try:
                self.life()
            except Failure as failure:
                raise Failure("kill %d: %s (the data directory is kept: %s)"
                              % (n + 1, failure, self.data))
        shutil.rmtree(self.base, ignore_errors=True)
        print("%d kills survived in %.1f s (%s); the last record: level %s"
              % (self.kills, time.monotonic() - started,
                 ", ".join("%s %d" % kv for kv in sorted(self.kinds.items())),
                 self.expected["level"] if self.expected else "?"))


def main():
    binary = sys.argv[1]
    kills = arg("--kills", int(os.environ.get("PAIRLINK_CRASH_KILLS", "30")))
    seed = arg("--seed", int(os.environ.get("PAIRLINK_CRASH_SEED", str(random.randrange(1 << 31)))))
    print("crash_kill: %d kills, seed %d" % (kills, seed))
    try:
        Run(binary, kills, seed).main()
    except Failure as failure:
        print("FAIL (seed %d): %s" % (seed, failure), file=sys.stderr)
        sys.exit(1)
    print("ok")


main()
