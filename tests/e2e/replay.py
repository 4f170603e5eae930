#!/usr/bin/env python3
# --record writes a run down and --replay plays it again: a random play, a
# script's taps and a window run (on an X server of its own) replay headless to
# the same store, byte for byte; a file of another version or a damaged one,
# and options that clash with a replay, are refused by name without a crash.
import json
import os
import shutil
import subprocess
import tempfile

from pairlink_driver import Failure, Game, run

SANITIZER_REPORTS = ("AddressSanitizer", "LeakSanitizer", "runtime error:")
WORK = tempfile.mkdtemp(prefix="pairlink-replay-e2e-")


def check(condition, message):
    if not condition:
        raise Failure(message)


def game(binary, *args, env=None, timeout=300):
    proc = subprocess.run([binary] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=timeout, env=dict(os.environ, **(env or {})))
    for report in SANITIZER_REPORTS:
        check(report not in proc.stderr, "%s: %s" % (args, proc.stderr[-3000:]))
    return proc


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def lines(path):
    return [json.loads(line) for line in read(path).splitlines()]


def replay_headless(binary, replay, name):
    """Replays headless into a fresh data directory; answers its store's bytes."""
    data = os.path.join(WORK, name)
    proc = game(binary, "--headless", "--replay", replay, "--data-dir", data)
    check(proc.returncode == 0, "replay %s exited %d: %s" % (replay, proc.returncode,
                                                             proc.stderr[-2000:]))
    check("Replay reached the recorded store" in proc.stderr,
          "replay %s: %s" % (replay, proc.stderr[-2000:]))
    return read(os.path.join(data, "prefs.json"), "rb")


def random_play(binary):
    # The game playing itself through several levels, seeded.
    data, replay = os.path.join(WORK, "auto"), os.path.join(WORK, "auto.replay")
    proc = game(binary, "--headless", "--autoplay", "--frames", "4000", "--seed", "5",
                "--data-dir", data, "--record", replay)
    check(proc.returncode == 0, "autoplay exited %d: %s" % (proc.returncode, proc.stderr[-2000:]))
    recorded = lines(replay)
    check(recorded[0]["seed"] == 5 and recorded[0]["window"] is False and
          recorded[0]["store"] is None, "header: %s" % recorded[0])
    check(recorded[-1]["t"] == "end" and recorded[-1]["f"] == 4000, "end: %s" % recorded[-1])
    taps = [r for r in recorded[1:] if r["t"] == "down"]
    check(len(taps) > 50, "only %d presses recorded" % len(taps))
    check(not any(r["t"] == "step" for r in recorded[1:]), "headless frames need no steps")
    stored = read(os.path.join(data, "prefs.json"), "rb")
    level = json.loads(json.loads(stored)["USER_SAVE"])["level"]
    check(level >= 3, "the autoplay reached level %d only" % level)
    check(replay_headless(binary, replay, "auto-again") == stored,
          "the replayed store differs from the recorded one")

    # The level checker's child run records itself as it reports.
    data, replay = os.path.join(WORK, "child"), os.path.join(WORK, "child.replay")
    proc = game(binary, "--headless", "--autoplay", "--autoplay-report", "--level", "2", "--seed",
                "4", "--data-dir", data, "--record", replay)
    check(proc.returncode == 0 and len(proc.stdout.splitlines()) == 1,
          "child run: %d %r" % (proc.returncode, proc.stdout))
    report = json.loads(proc.stdout)
    check(lines(replay)[-1]["f"] == report["frames"], "the replay ends where the level did")
    check(replay_headless(binary, replay, "child-again") ==
          read(os.path.join(data, "prefs.json"), "rb"), "the child's replay differs")


def script_play(binary):
    # A script's taps, a native report and a pause, from a given record.
    replay = os.path.join(WORK, "script.replay")
    g = Game(binary, "--record", replay, seed=11, record={"guide": True, "gold": 40})
    start = read(os.path.join(g.data, "prefs.json"))
    try:
        g.lobby()
        g.tap("MainUI/PlayBtn")
        g.wait_for("GameUI")
        for _ in range(3):
            g.remove_pair()
        g.native("OnJavaMassage", "{}")
        g.wait(2.5)
    finally:
        check(g.quit() == 0, "the scripted run failed: " + g.stderr()[-2000:])
    recorded = lines(replay)
    check(recorded[0]["store"] == start, "the start store is not in the header")
    check([r["name"] for r in recorded[1:] if r["t"] == "call"] == ["OnJavaMassage"],
          "the native report was not recorded")
    stored = read(os.path.join(g.data, "prefs.json"), "rb")
    check(replay_headless(binary, replay, "script-again") == stored,
          "the replayed store differs from the scripted one")
    return replay


def start_x_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        display = f.readline().strip()
    check(display, "Xvfb did not start")
    return server, ":" + display


def window_play(binary):
    check(shutil.which("Xvfb"), "Xvfb is missing (scripts/setup.sh installs it)")
    server, display = start_x_server()
    # The window's drawing threads do not stand the slow unwinder of the
    # sanitizer's allocation traces; leaks of the system's GL are not ours.
    env = {"DISPLAY": display, "SDL_VIDEODRIVER": "x11", "SDL_RENDER_DRIVER": "software",
           "ASAN_OPTIONS": "detect_leaks=0:fast_unwind_on_malloc=1:abort_on_error=0"}
    try:
        data, replay = os.path.join(WORK, "window"), os.path.join(WORK, "window.replay")
        proc = game(binary, "--autoplay", "--autoplay-report", "--level", "1", "--autoplay-delay",
                    "0.05", "--data-dir", data, "--record", replay, env=env)
        check(proc.returncode == 0, "window run exited %d: %s" % (proc.returncode,
                                                                  proc.stderr[-2000:]))
        check(json.loads(proc.stdout)["won"] is True, "level 1 not won: %s" % proc.stdout)
        recorded = lines(replay)
        steps = [r for r in recorded[1:] if r["t"] == "step"]
        check(recorded[0]["window"] is True and len(steps) == recorded[-1]["f"],
              "a window run has one step per frame")
        check(len({r["dt"] for r in steps}) > 1, "the steps are the window's own")
        stored = read(os.path.join(data, "prefs.json"), "rb")
        check(replay_headless(binary, replay, "window-again") == stored,
              "the headless replay of the window run differs")
        # And in a window, at the recorded pace.
        again = os.path.join(WORK, "window-watched")
        proc = game(binary, "--replay", replay, "--data-dir", again, env=env)
        check(proc.returncode == 0 and "Replay reached the recorded store" in proc.stderr,
              "window replay: %d %s" % (proc.returncode, proc.stderr[-2000:]))
        check(read(os.path.join(again, "prefs.json"), "rb") == stored,
              "the window replay's store differs")
    finally:
        server.kill()
        server.wait()


def refusals(binary, good):
    text = read(good)
    rows = text.splitlines(keepends=True)
    header = json.loads(rows[0])
    version = header["version"]

    def with_header(**changes):
        h = dict(header, **changes)
        return json.dumps(h) + "\n" + "".join(rows[1:])

    def without(member):
        h = dict(header)
        del h[member]
        return json.dumps(h) + "\n" + "".join(rows[1:])

    entries = [i for i in range(1, len(rows) - 1)]
    first, last = entries[0], entries[-1]
    swapped = list(rows)
    swapped[first], swapped[last] = swapped[last], swapped[first]
    damaged = [
        ("another version", with_header(version="0.0.0-other"),
         "line 1: recorded by PairLink 0.0.0-other; this is PairLink " + version),
        ("another format", with_header(format=99), "line 1: a replay of format 99"),
        ("no end line", "".join(rows[:-1]), "the replay is cut short: it has no end line"),
        ("cut inside a line", text[:len(text) - len(rows[-1]) // 2], "not valid JSON"),
        ("a line that is not JSON", rows[0] + "{oops\n" + "".join(rows[1:]),
         "line 2: not valid JSON"),
        ("frames out of order", "".join(swapped), "comes after frame"),
        ("the seed missing", without("seed"), "line 1: the member \"seed\" is missing"),
        ("the game's options damaged", with_header(game={"ads": 3}),
         "line 1: the game's options are damaged"),
        ("empty", "", "the file is empty"),
        ("not a replay", "\x89PNG\r\n\x1a\n", "line 1: not a PairLink replay"),
    ]
    for name, content, message in damaged:
        path = os.path.join(WORK, "damaged.replay")
        with open(path, "w") as f:
            f.write(content)
        data = os.path.join(WORK, "refused-" + name.replace(" ", "-"))
        proc = game(binary, "--headless", "--replay", path, "--data-dir", data)
        check(proc.returncode == 1, "%s: exit %d" % (name, proc.returncode))
        check(("the replay %s is refused: " % path) in proc.stderr and message in proc.stderr,
              "%s: %s" % (name, proc.stderr[-1000:]))
        check(not os.path.exists(data), "%s: the refused replay made its data directory" % name)
    proc = game(binary, "--headless", "--replay", os.path.join(WORK, "missing.replay"))
    check(proc.returncode == 1 and "cannot be read" in proc.stderr, "missing: %s" % proc.stderr)

    # A replay never writes over a store that is there.
    data = os.path.join(WORK, "has-store")
    os.makedirs(data)
    with open(os.path.join(data, "prefs.json"), "w") as f:
        f.write('{"USER_SAVE":"{}"}')
    proc = game(binary, "--headless", "--replay", good, "--data-dir", data)
    check(proc.returncode == 1 and "holds one already" in proc.stderr, "store: %s" % proc.stderr)
    check(read(os.path.join(data, "prefs.json")) == '{"USER_SAVE":"{}"}', "the store was touched")

    # What the replay brings itself does not go with it.
    for option in (["--seed", "3"], ["--size", "600x900"], ["--frames", "10"],
                   ["--script", "-"], ["--record", os.path.join(WORK, "x")], ["--autoplay"],
                   ["--level", "2"], ["--ads", "off"], ["--check-levels"]):
        proc = game(binary, "--headless", "--replay", good, *option)
        check(proc.returncode == 2 and ("does not go with " + option[0]) in proc.stderr,
              "%s: %d %s" % (option, proc.returncode, proc.stderr[-500:]))


def body(binary):
    try:
        random_play(binary)
        good = script_play(binary)
        refusals(binary, good)
        window_play(binary)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    run(body)
