#!/usr/bin/env python3
# The data directory under attack and under sharing, with real processes:
#   - a second copy of the game on a directory in use exits at once (status 1)
#     and changes nothing there; headless with --lock-wait it waits for the
#     first copy and then plays; a window never waits;
#   - links planted in the directory, before the start and between saves, are
#     never followed: what they lead to outside keeps its text and its mode,
#     a dangling one is never made;
#   - SIGTERM and SIGINT end a headless run at a frame boundary with status
#     128 + the signal, the store whole; a window quits as when it is closed.
import json
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

from pairlink_driver import Failure, Game

BINARY = sys.argv[1]
RECORD = {"name": "guard", "level": 3, "gold": 120, "guide": True, "bobmGuide": True}


def check(condition, message):
    if not condition:
        raise Failure(message)


def listing(directory):
    """Every entry with its kind, mode, time of change and text (or target)."""
    entries = {}
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        st = os.lstat(path)
        if stat.S_ISLNK(st.st_mode):
            body = "-> " + os.readlink(path)
        elif stat.S_ISREG(st.st_mode):
            with open(path, "rb") as f:
                body = f.read()
        else:
            body = "kind %o" % stat.S_IFMT(st.st_mode)
        entries[name] = (stat.S_IMODE(st.st_mode), st.st_mtime_ns, st.st_ctime_ns, body)
    return entries


def plain(*args, timeout=120, **popen):
    """A run that is not driven: its exit code and its log."""
    try:
        done = subprocess.run([BINARY] + list(args), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              timeout=timeout, **popen)
    except subprocess.TimeoutExpired:
        raise Failure("hung: %s" % (args,))
    return done.returncode, done.stderr


def store(data):
    with open(os.path.join(data, "prefs.json")) as f:
        whole = json.load(f)
    return json.loads(whole["USER_SAVE"])


def into_level(g):
    g.lobby()
    g.tap("MainUI/PlayBtn")
    g.wait_for("GameUI", timeout=3)
    g.step(2)


def quit_cleanly(g):
    code = g.quit()
    check(code == 0, "exit %s: %s" % (code, g.stderr()[-1500:]))
    return g.stderr()


class Outside:
    """Files outside the data directory that links lead to."""

    def __init__(self, work):
        self.dir = os.path.join(work, "outside")
        os.makedirs(self.dir)

    def file(self, name, text="outside the data directory\n"):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o644)
        return path

    def missing(self, name):
        return os.path.join(self.dir, name)

    def untouched(self, path, text="outside the data directory\n"):
        with open(path) as f:
            check(f.read() == text, "%s was written" % path)
        check(stat.S_IMODE(os.stat(path).st_mode) == 0o644,
              "%s is now %o" % (path, stat.S_IMODE(os.stat(path).st_mode)))

    def never_made(self, path):
        check(not os.path.lexists(path), "%s was made through a dangling link" % path)


# -- one process per data directory ---------------------------------------------

def second_copy_is_refused(work):
    first = Game(BINARY, data=os.path.join(work, "data"), record=RECORD)
    into_level(first)
    first.remove_pair()
    first.state()
    data = first.data
    with open(os.path.join(data, "prefs.lock")) as f:
        check(f.read().strip() == str(first.proc.pid), "the lock does not name the first copy")
    before = listing(data)
    for args in (["--headless", "--frames", "5"], ["--headless", "--autoplay", "--frames", "300"],
                 ["--headless", "--script", "-"], ["--lock-wait", "60"]):
        code, err = plain("--data-dir", data, *args, timeout=20)
        check(code == 1, "a second copy %s exited %s: %s" % (args, code, err[-1500:]))
        check("Another copy of the game (process %d) is using the data directory %s; only one "
              "may run on it at a time" % (first.proc.pid, data) in err,
              "no clear message: %s" % err[-1500:])
        check(listing(data) == before, "the second copy %s changed the directory" % args)
    # The first copy plays on, its store whole.
    first.remove_pair()
    s = first.state()
    check(json.loads(s["prefs"]["USER_SAVE"]) == store(data), "the store lags the first copy")
    quit_cleanly(first)


def second_copy_waits_headless(work):
    data = os.path.join(work, "data")
    first = Game(BINARY, data=data, record=RECORD)
    into_level(first)
    waiting = subprocess.Popen([BINARY, "--headless", "--frames", "120", "--data-dir", data,
                                "--lock-wait", "600"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        # It says that it waits, then waits: the first copy goes on saving.
        said = ""
        while "waiting for it" not in said:
            line = waiting.stderr.readline()
            check(line, "the waiting copy ended without waiting: %s" % said[-1500:])
            said += line
        check("is using the data directory %s; waiting for it" % data in said,
              "the waiting copy said %r" % said)
        first.remove_pair()
        board = json.loads(first.state()["prefs"]["USER_SAVE"])["currentLevel"]
        check(waiting.poll() is None, "the second copy did not wait")
        quit_cleanly(first)
        err = said + waiting.communicate(timeout=120)[1]
    finally:
        if waiting.poll() is None:
            waiting.kill()
    check(waiting.returncode == 0, "the waiting copy exited %s: %s"
          % (waiting.returncode, err[-1500:]))
    check(store(data)["currentLevel"] == board, "the second copy lost the first one's board")
    with open(os.path.join(data, "prefs.lock")) as f:
        check(f.read().strip() == str(waiting.pid), "the second copy did not take the lock")


# -- links ----------------------------------------------------------------------

def links_before_the_start(work):
    out = Outside(work)
    data = os.path.join(work, "data")
    os.makedirs(data)
    not_a_store = out.file("not-a-store")
    a_store = out.file("a-store", json.dumps({"USER_SAVE": json.dumps(RECORD)}))
    tmp_target = out.file("tmp-target")
    lock_target = out.file("lock-target")
    os.symlink(not_a_store, os.path.join(data, "prefs.json"))
    os.symlink(tmp_target, os.path.join(data, "prefs.json.tmp"))
    os.symlink(out.missing("tmp-nowhere"), os.path.join(data, "prefs.json.tmp-1"))
    os.symlink(lock_target, os.path.join(data, "prefs.lock"))
    g = Game(BINARY, data=data)
    g.lobby()
    s = g.state()
    check(s["player"]["level"] == 1, "the store was read through its link")
    err = quit_cleanly(g)
    for text in ("Preference file is a symbolic link, not followed: ",
                 "Preference file unreadable, moved to: %s/prefs.json.broken-1" % data,
                 "Preference temporary file from an interrupted save removed: %s/prefs.json.tmp"
                 % data,
                 "The data directory's lock file is a symbolic link; it is not followed and was "
                 "moved to: %s/prefs.lock.broken-1" % data):
        check(text in err, "no line %r: %s" % (text, err[-2000:]))
    out.untouched(not_a_store)
    out.untouched(tmp_target)
    out.untouched(lock_target)
    out.never_made(out.missing("tmp-nowhere"))
    check(os.readlink(os.path.join(data, "prefs.json.broken-1")) == not_a_store,
          "the link was not moved aside as it is")
    for name in ("prefs.json", "prefs.lock"):
        check(stat.S_ISREG(os.lstat(os.path.join(data, name)).st_mode), "%s is no file" % name)
    check(store(data)["level"] == 1, "no new record")

    # A link to a whole store is not read either; and a broken record is kept
    # in a file of its own, never through the links under the copies' names.
    os.remove(os.path.join(data, "prefs.json"))
    os.symlink(a_store, os.path.join(data, "prefs.json"))
    g = Game(BINARY, data=data)
    g.lobby()
    check(g.state()["player"]["name"] != RECORD["name"], "the store was read through its link")
    quit_cleanly(g)
    out.untouched(a_store, json.dumps({"USER_SAVE": json.dumps(RECORD)}))

    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump({"USER_SAVE": "[1, 2]"}, f)
    copy_target = out.file("copy-target")
    os.symlink(out.missing("copy-nowhere"), os.path.join(data, "USER_SAVE.broken-1.txt"))
    os.symlink(copy_target, os.path.join(data, "USER_SAVE.broken-2.txt"))
    g = Game(BINARY, data=data)
    g.lobby()
    err = quit_cleanly(g)
    out.never_made(out.missing("copy-nowhere"))
    out.untouched(copy_target)
    with open(os.path.join(data, "USER_SAVE.broken-3.txt")) as f:
        check(f.read() == "[1, 2]", "the broken record was not kept in a file of its own")
    check("its text is kept in the preference USER_SAVE_BROKEN and the file %s/USER_SAVE.broken-3.txt"
          % data in err, "no line about the copy: %s" % err[-2000:])
    check("A symbolic link beside the store is left alone, not followed: %s/USER_SAVE.broken-1.txt"
          % data in err, "no line about the link: %s" % err[-2000:])


def links_between_saves(work):
    out = Outside(work)
    g = Game(BINARY, data=os.path.join(work, "data"), record=RECORD)
    data = g.data
    into_level(g)
    own_temp = os.path.join(data, "prefs.json.tmp-%d" % g.proc.pid)
    temp_target = out.file("temp-target")
    store_copy = out.file("store-copy")
    plain_target = out.file("plain-target")
    steps = [
        ("its temporary name, to a file", own_temp, temp_target),
        ("its temporary name, dangling", own_temp, out.missing("temp-nowhere")),
        ("the old temporary name", os.path.join(data, "prefs.json.tmp"), plain_target),
        ("the store's own name", os.path.join(data, "prefs.json"), store_copy),
    ]
    for what, name, target in steps:
        if os.path.lexists(name):
            os.remove(name)
        os.symlink(target, name)
        g.remove_pair()
        s = g.state()
        stored = json.loads(s["prefs"]["USER_SAVE"])
        check(store(data) == stored, "%s: the store on disk is not the last save" % what)
        check(stored["currentLevel"]["itemTypeList"] == [t for row in s["game"]["grid"] for t in row],
              "%s: the board was not saved" % what)
        check(stat.S_ISREG(os.lstat(os.path.join(data, "prefs.json")).st_mode),
              "%s: prefs.json is no plain file" % what)
    err = quit_cleanly(g)
    check("A symbolic link took the preference temporary name; it is not followed: %s" % own_temp
          in err, "no line about the link: %s" % err[-2000:])
    for path in (temp_target, store_copy, plain_target):
        out.untouched(path)
    out.never_made(out.missing("temp-nowhere"))


# -- signals --------------------------------------------------------------------

def signal_ends_frames(work):
    data = os.path.join(work, "data")
    # Headless both end the frames with 128 + the signal; a window (SDL's
    # dummy video driver here) quits as when it is closed.
    for sig, args, status in ((signal.SIGTERM, ["--headless", "--frames", "100000000"], 143),
                              (signal.SIGINT, ["--headless", "--frames", "100000000"], 130),
                              (signal.SIGTERM, [], 0)):
        proc = subprocess.Popen([BINARY, "--autoplay", "--data-dir", data] + args,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        try:
            # The lobby asks for its banner: the run is well under way (in a
            # window, SDL has taken the signals by then).
            said = ""
            while "[info] Banner" not in said:
                line = proc.stderr.readline()
                check(line, "the game ended before the lobby: %s" % said[-1500:])
                said += line
            time.sleep(0.5)
            proc.send_signal(sig)
            err = said + proc.communicate(timeout=60)[1]
        finally:
            if proc.poll() is None:
                proc.kill()
        check(proc.returncode == status, "%s ended %s with %s: %s"
              % (sig.name, args or "a window", proc.returncode, err[-1500:]))
        check(("Stopped by signal %d" % sig in err) == (status != 0), "the line about the signal")
        store(data)
        check(not [n for n in os.listdir(data) if n.startswith("prefs.json.tmp")],
              "a save was cut short")


def signal_ends_script(work):
    g = Game(BINARY, data=os.path.join(work, "data"), record=RECORD)
    into_level(g)
    g.remove_pair()
    saved = json.loads(g.state()["prefs"]["USER_SAVE"])
    # Waiting for the next command: at once.
    g.proc.send_signal(signal.SIGINT)
    g.proc.wait(timeout=60)
    check(g.proc.returncode == 128 + signal.SIGINT, "SIGINT while waiting ended it with %s"
          % g.proc.returncode)
    check(store(g.data) == saved, "the store is not the last save")

    # In the middle of a long wait (game time goes on, the clock saves).
    g = Game(BINARY, data=g.data)
    into_level(g)
    g.proc.stdin.write(json.dumps({"cmd": "wait", "seconds": 100000}) + "\n")
    g.proc.stdin.flush()
    time.sleep(1.0)
    g.proc.send_signal(signal.SIGTERM)
    g.proc.wait(timeout=60)
    check(g.proc.returncode == 128 + signal.SIGTERM, "SIGTERM in a wait ended it with %s: %s"
          % (g.proc.returncode, g.stderr()[-1500:]))
    check(store(g.data)["currentLevel"]["itemTypeList"], "the level was not kept")
    check(not [n for n in os.listdir(g.data) if n.startswith("prefs.json.tmp")],
          "a save was cut short")


CASES = [
    ("a second copy on a directory in use", second_copy_is_refused),
    ("a second copy waiting with --lock-wait", second_copy_waits_headless),
    ("links planted before the start", links_before_the_start),
    ("links planted between saves", links_between_saves),
    ("SIGTERM and SIGINT in headless frames and in a window", signal_ends_frames),
    ("SIGINT and SIGTERM in a script", signal_ends_script),
]


def run_case(name, body):
    work = tempfile.mkdtemp(prefix="pairlink-guard-")
    try:
        body(work)
        subprocess.run(["rm", "-rf", work])
        return None
    except Exception as error:
        return "%s: %s: %s (files in %s)" % (name, type(error).__name__, error, work)


def main():
    with ThreadPoolExecutor(max_workers=3) as pool:
        results = list(pool.map(lambda case: run_case(*case), CASES))
    failures = [r for r in results if r]
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("%d cases held" % len(CASES))
    print("ok")


main()
