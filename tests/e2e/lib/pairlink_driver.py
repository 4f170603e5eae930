"""A small driver for the end-to-end scripts: starts the game headless on a
script read from standard input and speaks the automation commands."""

import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile


def work_dir():
    """A fresh folder for one game's files, removed when the script ends (a
    later game of the same script may start on an earlier one's data).
    PAIRLINK_E2E_KEEP=1 keeps them for a look after a failure."""
    path = tempfile.mkdtemp(prefix="pairlink-e2e-")
    if os.environ.get("PAIRLINK_E2E_KEEP") != "1":
        atexit.register(shutil.rmtree, path, True)
    return path


class Failure(Exception):
    pass


class Game:
    def __init__(self, binary, *extra, seed=7, data=None, level=None, record=None, env=None):
        self.work = work_dir()
        self.data = data or os.path.join(self.work, "data")
        if record is not None:
            # Start from a given player record (missing fields take their defaults).
            os.makedirs(self.data, exist_ok=True)
            with open(os.path.join(self.data, "prefs.json"), "w") as f:
                json.dump({"USER_SAVE": json.dumps(record)}, f)
        args = [binary, "--headless", "--seed", str(seed), "--data-dir", self.data, "--script", "-"]
        if level is not None:
            args += ["--level", str(level)]
        args += list(extra)
        self.err_path = os.path.join(self.work, "err")
        environment = dict(os.environ, **(env or {}))
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=open(self.err_path, "w"), text=True, env=environment)
        self.log = []  # every log line the snapshots returned, oldest first

    # -- plumbing -----------------------------------------------------------
    def send(self, cmd):
        self.proc.stdin.write(json.dumps(cmd) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise Failure("the game stopped answering; stderr: " + self.stderr()[-2000:])
        return json.loads(line)

    def stderr(self):
        with open(self.err_path) as f:
            return f.read()

    def check(self, condition, message):
        if not condition:
            raise Failure(message)

    def quit(self):
        try:
            self.send({"cmd": "quit"})
        except (Failure, BrokenPipeError):
            pass
        self.proc.wait(timeout=30)
        return self.proc.returncode

    # -- commands -----------------------------------------------------------
    def state(self):
        s = self.send({"cmd": "state"})
        self.log += s.get("log", [])
        return s

    def step(self, frames=1):
        return self.send({"cmd": "step", "frames": frames})

    def wait(self, seconds):
        return self.send({"cmd": "wait", "seconds": seconds})

    def tap(self, path):
        """Taps the object; the press must land on it or one of its children."""
        reply = self.send({"cmd": "tap", "path": path})
        self.check(reply.get("ok"), "tap %s failed: %s" % (path, reply))
        return reply

    def tap_blocked(self, path):
        """Taps the object where something else lies over it; answers the
        name path of what received the press instead."""
        reply = self.send({"cmd": "tap", "path": path})
        self.check(not reply.get("ok") and reply.get("hit"),
                   "tap %s was expected to land elsewhere: %s" % (path, reply))
        return reply["hit"]

    def tap_cell(self, row, col):
        reply = self.send({"cmd": "tapCell", "row": row, "col": col})
        self.check(reply.get("ok"), "tapCell %d,%d failed: %s" % (row, col, reply))
        return reply

    def wait_for(self, form, timeout=5):
        reply = self.send({"cmd": "waitFor", "form": form, "timeout": timeout})
        self.check(reply.get("ok"), "%s did not show within %s s" % (form, timeout))
        return reply

    def lobby(self, timeout=10):
        """Waits for the lobby form, then lets its first frames pass."""
        self.wait_for("MainUI", timeout)
        self.wait(0.5)

    def native(self, call, arg=None):
        cmd = {"cmd": "native", "call": call}
        if arg is not None:
            cmd["arg"] = arg
        reply = self.send(cmd)
        self.check(reply.get("ok"), "native %s failed: %s" % (call, reply))
        self.step(1)
        return reply

    # -- what a script asks often --------------------------------------------
    def showing(self, state=None):
        return [name.split("&&")[0] for name in (state or self.state())["forms"]["showing"]]

    def game(self):
        g = self.state()["game"]
        self.check(g is not None, "no game screen is open")
        return g

    def remove_pair(self):
        """Taps the first linkable pair (the bomb's pair first while a bomb
        stands) and lets the removal settle; answers the pair."""
        g = self.game()
        self.check(g["canLink"], "no linkable pair: %s" % g["grid"])
        pair = g["canLink"][0]
        bomb = g["bomb"]
        if bomb and bomb["hasItem"]:
            for p in g["canLink"]:
                if [bomb["row"], bomb["col"]] in p:
                    pair = p
                    break
        for r, c in pair:
            self.tap_cell(r, c)
        self.wait(0.8)
        return pair

    def clear_board(self):
        """Removes pairs until the board is empty; answers how many."""
        removed = 0
        while True:
            g = self.game()
            if all(t == -1 for row in g["grid"] for t in row):
                return removed
            self.remove_pair()
            removed += 1
            self.check(removed < 500, "the board never empties")

    def gold(self):
        return self.state()["player"]["gold"]


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as (width, height, channels, bytes),
    read by the screenshot comparison's own reader (scripts/)."""
    scripts = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts")
    if scripts not in sys.path:
        sys.path.insert(0, scripts)
    from compare_screenshots import read_png as read  # noqa: E402
    try:
        return read(path)
    except ValueError as error:
        raise Failure(str(error))


def run(body):
    """Runs body(binary) and turns a failure into exit status 1."""
    binary = sys.argv[1]
    try:
        body(binary)
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
    print("ok")
