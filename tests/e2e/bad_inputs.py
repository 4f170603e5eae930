#!/usr/bin/env python3
# Hostile input, one row each: a store, a record, a configuration, an asset or
# a command line the game did not write. Every row names the input, the log
# line it must give, the default the game goes on with and what it keeps; no
# row may crash, hang, overflow (the sanitizers watch) or lose data silently.
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

from pairlink_driver import Failure, Game

BINARY = sys.argv[1]
ASSETS = os.path.join(os.path.dirname(BINARY), "assets")
INT_MAX = 2**31 - 1
INT_MIN = -2**31
SANITIZER_REPORTS = ("AddressSanitizer", "LeakSanitizer", "runtime error:")
PLAYER = {"name": "bad-inputs", "level": 3, "gold": 77, "guide": True, "bobmGuide": True}


# -- helpers -------------------------------------------------------------------

def check(condition, message):
    if not condition:
        raise Failure(message)


def level_row(level):
    """The shipped level table's row for a level and its board size."""
    with open(os.path.join(ASSETS, "Config", "LevelConfig.json")) as f:
        table = json.load(f)
    rows = table["level"]
    index = level - 1 if level <= 15 else 15 + (level - 16) % (len(rows) - 15)
    row = rows[index]
    size = table["size"][row["size"]]
    return dict(row, rows=size["row"], cols=size["col"])


def board(level, cells=None, **fields):
    """A level in progress for `level`: every tile cell filled with side by
    side pairs of pictures 1, 2, ..., or only `cells` ({(r, c): type})."""
    row = level_row(level)
    rows, cols = row["rows"] + 2, row["cols"] + 2
    grid = [[-1] * cols for _ in range(rows)]
    if cells is None:
        n = 0
        for r in range(1, rows - 1):
            for c in range(1, cols - 1):
                grid[r][c] = n // 2 % 20 + 1
                n += 1
    else:
        for (r, c), t in cells.items():
            grid[r][c] = t
    current = {"level": level, "itemTypeList": [t for line in grid for t in line],
               "bobmPos": -1, "bobmTime": 0, "star": 5, "levelRemainTime": 100, "galleryId": 1}
    current.update(fields)
    return current, grid


def record(**fields):
    r = dict(PLAYER)
    r.update(fields)
    return r


def write_store(data, store):
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "prefs.json"), "w") as f:
        f.write(store if isinstance(store, str) else json.dumps(store))


def read_store(data):
    with open(os.path.join(data, "prefs.json")) as f:
        return json.load(f)


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def clean(stderr, what):
    for report in SANITIZER_REPORTS:
        check(report not in stderr, "%s: %s\n%s" % (what, report, stderr[-3000:]))


def logged(stderr, level, text):
    check(any(line.startswith("[%s]" % level) and text in line for line in stderr.splitlines()),
          "no %s line with %r; the log ends:\n%s" % (level, text, stderr[-1500:]))


class Case:
    """One row: a fresh directory, the input written there, then checks."""

    def __init__(self, work):
        self.work = work
        self.data = os.path.join(work, "data")
        self.assets = ASSETS
        self.games = []

    def own_assets(self):
        """A copy of the asset tree that this row may damage."""
        self.assets = os.path.join(self.work, "assets")
        shutil.copytree(ASSETS, self.assets)
        return self.assets

    def plain(self, *args, env=None, timeout=60):
        """A run that is not driven; answers its exit code and log."""
        try:
            done = subprocess.run([BINARY] + list(args), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                  env=env, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("hung: %s" % (args,))
        check(done.returncode < 128 and done.returncode >= 0, "crashed: exit %s" % done.returncode)
        clean(done.stderr, "run %s" % (args,))
        return done.returncode, done.stderr

    def game(self, *extra, level=None):
        """A driven run on this row's data and assets; killed if it hangs."""
        args = list(extra) + (["--assets", self.assets] if self.assets != ASSETS else [])
        g = Game(BINARY, *args, data=self.data, level=level)
        timer = threading.Timer(90, g.proc.kill)
        timer.daemon = True
        timer.start()
        g.timer = timer
        self.games.append(g)
        return g

    def play(self, g):
        """From the lobby into the stored level."""
        g.lobby()
        g.tap("MainUI/PlayBtn")
        g.wait_for("GameUI", timeout=3)
        g.step(2)
        return g.state()

    def finish(self, g):
        code = g.quit()
        g.timer.cancel()
        check(code == 0, "exit %s: %s" % (code, g.stderr()[-2000:]))
        err = g.stderr()
        clean(err, "the game")
        return err


# -- the rows ------------------------------------------------------------------

def oversized_board(side):
    def row(case):
        write_store(case.data, {"USER_SAVE": json.dumps(record())})
        before = read_store(case.data)
        path = os.path.join(case.own_assets(), "Config", "LevelConfig.json")
        with open(path) as f:
            table = json.load(f)
        table["size"]["1"] = {"row": side, "col": side}
        with open(path, "w") as f:
            json.dump(table, f)
        code, err = case.plain("--headless", "--frames", "5", "--assets", case.assets,
                               "--data-dir", case.data)
        check(code != 0, "the start was not refused")
        check('"LevelConfig", member "size.1": %d x %d is larger than 40 x 40' % (side, side) in err,
              "no clear error: %s" % err[-800:])
        check(read_store(case.data) == before, "the refused start changed the store")
    return row


def level_past_the_top(case):
    # The top level, with one pair left on its board, then the win.
    current, _ = board(1_000_000, cells={(1, 1): 3, (1, 2): 3})
    write_store(case.data, {"USER_SAVE": json.dumps(record(level=INT_MAX, currentLevel=current))})
    g = case.game()
    s = case.play(g)
    check(s["game"]["level"] == 1_000_000, "playing level %s" % s["game"]["level"])
    check(s["player"]["level"] == 1_000_000, "record level %s" % s["player"]["level"])
    g.clear_board()
    g.wait_for("WinUI", timeout=5)
    s = g.state()
    stored = json.loads(s["prefs"]["USER_SAVE"])
    check(s["player"]["level"] == 1_000_000 and stored["level"] == 1_000_000,
          "after the win: level %s, stored %s" % (s["player"]["level"], stored["level"]))
    check(s["player"]["gold"] > PLAYER["gold"], "the win paid nothing")
    err = case.finish(g)
    logged(err, "warning", "level 2147483647 is out of range; it is repaired to 1000000")


def level_below_one(level):
    def row(case):
        write_store(case.data, {"USER_SAVE": json.dumps(record(level=level))})
        g = case.game()
        g.lobby()
        s = g.state()
        stored = json.loads(read_store(case.data)["USER_SAVE"])
        check(s["player"]["level"] == 1 and stored["level"] == 1, "level %s, stored %s"
              % (s["player"]["level"], stored["level"]))
        check(stored["gold"] == PLAYER["gold"] and stored["name"] == PLAYER["name"],
              "the rest of the record was not kept: %s" % stored)
        logged(case.finish(g), "warning",
               "level %d is out of range; it is repaired to 1" % level)
    return row


def tile_type_lowest_int(case):
    current, grid = board(3)
    current["itemTypeList"][len(grid[0]) + 1] = INT_MIN
    current["star"] = 9
    write_store(case.data, {"USER_SAVE": json.dumps(record(currentLevel=current))})
    g = case.game()
    s = case.play(g)
    game = s["game"]
    shown = [t for line in game["grid"] for t in line if t != -1]
    check(len(shown) == game["rows"] * game["cols"], "not a full fresh board: %s" % game["grid"])
    check(all(1 <= t <= 26 for t in shown), "a type outside every set: %s" % game["grid"])
    stored = json.loads(s["prefs"]["USER_SAVE"])["currentLevel"]
    check(stored["itemTypeList"] == [t for line in game["grid"] for t in line],
          "the fresh board is not stored")
    check(game["score"] == 9, "the score was not kept: %s" % game["score"])
    logged(case.finish(g), "warning", "the level is dealt afresh")


def user_save_object(case):
    current, grid = board(3)
    write_store(case.data, {"USER_SAVE": record(level=3, gold=1234, currentLevel=current)})
    g = case.game()
    s = case.play(g)
    check(s["player"]["gold"] == 1234 and s["player"]["level"] == 3, "the record was not read")
    check(s["game"]["grid"] == grid, "the stored board was not resumed")
    stored = read_store(case.data)["USER_SAVE"]
    check(isinstance(stored, str) and json.loads(stored)["gold"] == 1234,
          "the store does not hold the record as text: %r" % stored)
    logged(case.finish(g), "warning", "Preference value is not a string, kept as its JSON text: USER_SAVE")


def user_save_object_mistyped(case):
    original = {"name": "kept", "level": 4, "gold": "lots"}
    write_store(case.data, {"USER_SAVE": original})
    g = case.game()
    g.lobby()
    s = g.state()
    check(s["player"]["level"] == 4 and s["player"]["name"] == "kept", "the readable part was lost")
    check(s["player"]["gold"] == 300, "gold %s, not the default" % s["player"]["gold"])
    store = read_store(case.data)
    check(json.loads(store["USER_SAVE_BROKEN"]) == original, "the original was not kept: %s" % store)
    copy = os.path.join(case.data, "USER_SAVE.broken-1.txt")
    check(json.loads(open(copy).read()) == original, "no copy beside the store")
    check(mode(copy) == 0o600, "the copy is %o" % mode(copy))
    logged(case.finish(g), "error", "members that could not be read")


def user_save_array(case):
    write_store(case.data, {"USER_SAVE": [1, 2]})
    g = case.game()
    g.lobby()
    s = g.state()
    check(s["player"]["level"] == 1 and s["player"]["gold"] == 300, "not a new record")
    check(read_store(case.data)["USER_SAVE_BROKEN"] == "[1,2]", "the original was not kept")
    logged(case.finish(g), "error", "could not be read (not a JSON object)")


def bomb_off_the_board(case):
    current, grid = board(9, bobmPos=999_999, bobmTime=30)
    write_store(case.data, {"USER_SAVE": json.dumps(record(level=9, currentLevel=current))})
    g = case.game()
    s = case.play(g)
    game = s["game"]
    check(game["grid"] == grid, "the stored board was not kept")
    bomb = game["bomb"]
    check(bomb and bomb["hasItem"] and 1 <= bomb["row"] <= game["rows"]
          and 1 <= bomb["col"] <= game["cols"], "the bomb is not on a tile: %s" % bomb)
    stored = json.loads(s["prefs"]["USER_SAVE"])["currentLevel"]
    check(stored["bobmPos"] == bomb["row"] * (game["cols"] + 2) + bomb["col"],
          "the new bomb position is not stored: %s" % stored["bobmPos"])
    logged(case.finish(g), "warning", "The stored bomb position 999999 is not on the board")


def temp_is_a_directory(case):
    write_store(case.data, {"USER_SAVE": json.dumps(record(gold=55))})
    os.makedirs(os.path.join(case.data, "prefs.json.tmp", "inside"))
    g = case.game()
    g.lobby()
    g.tap("MainUI/PlayBtn")
    g.wait_for("GameUI", timeout=3)
    g.remove_pair()
    g.state()
    err = case.finish(g)
    check(not os.path.isdir(os.path.join(case.data, "prefs.json.tmp")), "the directory stays")
    stored = json.loads(read_store(case.data)["USER_SAVE"])
    check(stored["gold"] == 55 and stored["currentLevel"]["itemTypeList"], "saving stopped")
    logged(err, "info", "Preference temporary file from an interrupted save removed")


def usage_error(*args):
    def row(case):
        os.makedirs(case.data, exist_ok=True)
        code, err = case.plain(*[a.replace("DIR", case.data) for a in args])
        check(code == 2, "exit %s, not 2" % code)
        check("usage:" in err, "no usage line: %s" % err)
    return row


def private_files(case):
    g = case.game()
    g.lobby()
    case.finish(g)
    check(mode(case.data) == 0o700, "the data directory is %o" % mode(case.data))
    check(mode(os.path.join(case.data, "prefs.json")) == 0o600, "prefs.json is %o"
          % mode(os.path.join(case.data, "prefs.json")))
    write_store(case.data, "{ this is no store")
    g = case.game()
    g.lobby()
    err = case.finish(g)
    logged(err, "error", "Preference file unreadable, moved to:")
    for name in ("prefs.json", "prefs.json.broken-1"):
        check(mode(os.path.join(case.data, name)) == 0o600, "%s is %o"
              % (name, mode(os.path.join(case.data, name))))
    check(mode(case.data) == 0o700, "the data directory became %o" % mode(case.data))


def sanitizer_without_suppressions(case):
    env = {k: v for k, v in os.environ.items() if k not in ("ASAN_OPTIONS", "LSAN_OPTIONS")}
    code, err = case.plain("--headless", "--frames", "30", "--data-dir", case.data, env=env)
    check(code == 0, "a bare run of the build exited %s: %s" % (code, err[-1500:]))


def store_nested_deep(case):
    text = '{"USER_SAVE":' + "[" * 100000 + "]" * 100000 + "}"
    write_store(case.data, text)
    g = case.game()
    g.lobby()
    s = g.state()
    check(s["player"]["level"] == 1, "not a new record")
    with open(os.path.join(case.data, "prefs.json.broken-1")) as f:
        check(f.read() == text, "the unreadable store was not kept whole")
    err = case.finish(g)
    logged(err, "info", "nested deeper than 512 levels")
    logged(err, "error", "Preference file unreadable, moved to:")


def resumed_number(field, value, log, expect):
    def row(case):
        level = 9 if field == "bobmTime" else 3
        current, grid = board(level, bobmPos=1 * (level_row(level)["cols"] + 2) + 1)
        current[field] = value
        write_store(case.data, {"USER_SAVE": json.dumps(record(level=level, currentLevel=current))})
        g = case.game()
        s = case.play(g)
        check(s["game"]["grid"] == grid, "the stored board was not kept")
        expect(s["game"])
        g.remove_pair()
        g.wait(2.5)
        s = g.state()
        stored = json.loads(s["prefs"]["USER_SAVE"])["currentLevel"]
        check(abs(stored["levelRemainTime"] - s["game"]["clock"]["secondsLeft"]) <= 2,
              "the clock's resume point went astray: %s" % stored["levelRemainTime"])
        err = case.finish(g)
        if log:
            logged(err, "warning", log)
        else:
            check("out of range" not in err, "a value in range was repaired")
    return row


def screenshot_to_full_device(case):
    g = case.game(level=1)
    g.step(2)
    reply = g.send({"cmd": "screenshot", "file": "/dev/full"})
    check(reply.get("ok") is False and "/dev/full" in reply.get("error", ""),
          "a screenshot to a full device answered %s" % reply)
    check(os.path.exists("/dev/full"), "the device itself was touched")
    case.finish(g)


def self_nesting_template(case):
    path = os.path.join(case.own_assets(), "Prefabs", "UI", "MainUI.json")
    with open(path) as f:
        view = json.load(f)
    view["children"].append({"name": "Again", "active": False, "template": "Prefabs/UI/MainUI"})
    with open(path, "w") as f:
        json.dump(view, f)
    write_store(case.data, {"USER_SAVE": json.dumps(record())})
    g = case.game()
    s = case.play(g)
    check(s["game"] is not None, "the lobby no longer leads to a level")
    logged(case.finish(g), "error", "View template nests itself: Prefabs/UI/MainUI")


def refused_commands(case):
    g = case.game()
    g.lobby()
    for cmd, error in (({"cmd": "waitFor", "form": "GameUI", "timeout": 1e300}, "timeout"),
                       ({"cmd": "tapCell", "row": 2**32 + 1, "col": 1}, "must be integers"),
                       ({"cmd": "step", "frames": 1e300}, "out of range"),
                       ({"cmd": "wait", "seconds": -1}, "non-negative")):
        reply = g.send(cmd)
        check(reply.get("ok") is False and error in reply.get("error", ""),
              "%s answered %s" % (cmd, reply))
    deep = "[" * 100000 + "]" * 100000
    for arg in (deep, "not json", {"IsOn": "yes"}):
        g.native("OnJavaMassage", arg)
    check(g.state()["scene"] == "Hall", "the game lost its way")
    case.finish(g)


def mistyped_resume(case):
    current, grid = board(3)
    current["star"] = "many"
    original = record(currentLevel=current)
    write_store(case.data, {"USER_SAVE": json.dumps(original)})
    g = case.game()
    s = case.play(g)
    check(s["game"]["grid"] == grid and s["game"]["score"] == 0, "score %s" % s["game"]["score"])
    check(json.loads(s["prefs"]["USER_SAVE_BROKEN"]) == original, "the original was not kept")
    logged(case.finish(g), "error", "members that could not be read")


ROWS = [
    ("LevelConfig board 65536 x 65536", oversized_board(65536)),
    ("LevelConfig board 400 x 400", oversized_board(400)),
    ("a record at level 2147483647, then a win", level_past_the_top),
    ("a record at level -5", level_below_one(-5)),
    ("a record at level 0", level_below_one(0)),
    ("a stored tile type of -2147483648", tile_type_lowest_int),
    ("USER_SAVE stored as a JSON object", user_save_object),
    ("USER_SAVE an object with a member of the wrong kind", user_save_object_mistyped),
    ("USER_SAVE stored as a JSON array", user_save_array),
    ("a bomb position outside the board", bomb_off_the_board),
    ("prefs.json.tmp is a directory", temp_is_a_directory),
    ("--data-dir ''", usage_error("--headless", "--data-dir", "")),
    ("--script naming a directory", usage_error("--headless", "--script", "DIR")),
    ("every file of the save", private_files),
    ("the sanitizer build without the suppression file", sanitizer_without_suppressions),
    ("prefs.json nested 100000 levels deep", store_nested_deep),
    ("a stored score of 2147483647",
     resumed_number("star", INT_MAX, "The stored score 2147483647 is out of range",
                    lambda game: check(game["score"] == 1_000_000, "score %s" % game["score"]))),
    ("a stored level clock of 2147483647 s",
     resumed_number("levelRemainTime", INT_MAX, "The stored level clock 2147483647 s is out of range",
                    lambda game: check(game["clock"]["secondsLeft"] <= max(game["time"], 120),
                                       "clock %s" % game["clock"]))),
    ("a stored level clock of -2147483648 s",
     resumed_number("levelRemainTime", INT_MIN, "",
                    lambda game: check(game["clock"]["secondsLeft"] == game["time"],
                                       "clock %s" % game["clock"]))),
    ("a stored bomb time of 2147483647 s",
     resumed_number("bobmTime", INT_MAX, "The stored bomb time 2147483647 is out of range",
                    lambda game: check(game["bomb"] and game["bomb"]["seconds"] <= 40,
                                       "bomb %s" % game["bomb"]))),
    ("a stored score that is not a number", mistyped_resume),
    ("a view template that nests itself", self_nesting_template),
    ("a screenshot to /dev/full", screenshot_to_full_device),
    ("automation commands and native messages past every bound", refused_commands),
]


# -- broken assets and configuration the start-up or the run must answer -------



def huge_png():
    import struct
    import zlib
    ihdr = struct.pack(">IIBBBBB", 1_000_000, 1_000_000, 8, 6, 0, 0, 0)
    chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body
                                + struct.pack(">I", zlib.crc32(kind + body)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0"))
            + chunk(b"IEND", b""))


def edit_config(case, document, change):
    path = os.path.join(case.own_assets(), "Config", document + ".json")
    with open(path) as f:
        table = json.load(f)
    change(table)
    with open(path, "w") as f:
        json.dump(table, f)


def refused_start(case, *expected):
    """The start stops with exit 1 and a message holding every expected text;
    the store is left as it was."""
    write_store(case.data, {"USER_SAVE": json.dumps(record())})
    before = read_store(case.data)
    code, err = case.plain("--headless", "--frames", "5", "--assets", case.assets,
                           "--data-dir", case.data, timeout=30)
    check(code == 1, "exit %s, not 1: %s" % (code, err[-800:]))
    for text in expected:
        check(text in err, "no %r in: %s" % (text, err[-800:]))
    check(read_store(case.data) == before, "the refused start changed the store")


def refused_config(document, change, *expected):
    def row(case):
        edit_config(case, document, change)
        refused_start(case, *expected)
    return row


def set_member(path, value):
    """A change that sets table[a][b]... = value for the path "a.b.0.c"."""
    def change(table):
        node = table
        keys = [int(k) if k.isdigit() else k for k in path.split(".")]
        for key in keys[:-1]:
            node = node[key]
        node[keys[-1]] = value
    return change


def pictures_removed(case):
    images = os.path.join(case.own_assets(), "Images")
    for name in os.listdir(images):
        if name.startswith("img_animal_"):
            os.remove(os.path.join(images, name))
    refused_start(case, '"Gallery", member "gallery[1].typeCount": is 26, but only 0 pictures of '
                  '"animal" are found', "Images/img_animal_1")


def missing_view(path):
    def row(case):
        os.remove(os.path.join(case.own_assets(), path + ".json"))
        refused_start(case, "View template " + path, "the first screens need it")
    return row


def missing_picture_said_once(case):
    # The gold icon gone: the lobby, the game screen and the pause form ask for
    # it again and again, and it is named once, by path.
    icon = os.path.join(case.own_assets(), "Images", "icon_gold.png")
    os.remove(icon)
    write_store(case.data, {"USER_SAVE": json.dumps(record())})
    g = case.game()
    case.play(g)
    g.remove_pair()
    g.tap("GameUI/PauseBtn")
    g.wait_for("PauseUI", timeout=3)
    g.tap("PauseUI/HomeBtn")
    g.step(30)
    case.play(g)
    err = case.finish(g)
    said = [line for line in err.splitlines() if "Picture not found: " in line]
    check(said == ["[warning] Picture not found: " + icon], "the missing icon was said %s" % said)


def oversized_picture(case):
    images = os.path.join(case.own_assets(), "Images")
    for n in range(1, 7):
        with open(os.path.join(images, "img_bg_00%d.png" % n), "wb") as f:
            f.write(huge_png())
    write_store(case.data, {"USER_SAVE": json.dumps(record())})
    g = case.game()
    s = case.play(g)
    check(s["game"] is not None, "no level")
    g.remove_pair()
    g.step(5)
    logged(case.finish(g), "error",
           "Picture is larger than 4096 x 4096, drawn as missing: %s" % os.path.join(images, "img_bg_00"))


def font_is_a_pipe(case):
    fifo = os.path.join(case.work, "font.ttf")
    os.mkfifo(fifo)
    code, err = case.plain("--headless", "--frames", "5", "--font", fifo, "--data-dir", case.data,
                           timeout=30)
    check(code == 1, "exit %s, not 1" % code)
    check("No usable font: the font file could not be opened: %s (not a regular file)" % fifo in err,
          "no clear message: %s" % err[-800:])


def sound_is_a_pipe(case):
    sound = os.path.join(case.own_assets(), "Sound", "click.wav")
    os.remove(sound)
    os.mkfifo(sound)
    g = case.game()
    g.lobby()
    g.tap("MainUI/PlayBtn")
    g.step(3)
    logged(case.finish(g), "error", "Asset is not a regular file, refused: " + sound)


def slide_rule_unknown(value):
    def row(case):
        edit_config(case, "LevelConfig", set_member("level.0.moveType", value))
        g = case.game(level=1)
        g.step(2)
        s = g.state()
        check(s["game"] and s["game"]["moveType"] == 0, "slide rule %s" % (s["game"] or {}).get("moveType"))
        g.remove_pair()
        check(g.state()["game"] is not None, "the level did not go on")
        logged(case.finish(g), "warning",
               'member "level[0].moveType": %d is no slide rule (0 to 5)' % value)
    return row


def lucky_every_win(case):
    edit_config(case, "Common", set_member("luckyRewardsGameNum", -1))
    g = case.game()
    g.lobby()
    logged(case.finish(g), "warning",
           '"luckyRewardsGameNum": -1 is below 0; the lucky reward follows every win (0)')


def window_run(case):
    # The sanitizer build in a window drawn by Mesa's software OpenGL, started
    # as a player would (no sanitizer options from the tests): it plays one
    # level by itself, reports it and quits.
    if not shutil.which("xvfb-run"):
        raise Failure("xvfb-run is missing (scripts/setup.sh installs it)")
    env = {k: v for k, v in os.environ.items()
           if k not in ("ASAN_OPTIONS", "LSAN_OPTIONS", "SDL_VIDEODRIVER", "DISPLAY")}
    env["LIBGL_ALWAYS_SOFTWARE"] = "1"
    # Its own session, so that a hung run goes down with its display.
    proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 720x1280x24", BINARY,
                             "--data-dir", case.data, "--autoplay-report", "--autoplay-delay", "0"],
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=env, start_new_session=True)
    try:
        out, err = proc.communicate(timeout=240)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, 9)
        proc.communicate()
        raise Failure("a window run hung")
    clean(err, "the window run")
    check(proc.returncode == 0, "a window run exited %s: %s" % (proc.returncode, err[-1500:]))
    report = json.loads(out.strip().splitlines()[-1])
    check(report["level"] == 1 and (report["won"] or report["lost"]), "no level played: %s" % report)


ASSET_AND_CONFIG_ROWS = [
    ("the pictures of a gallery removed", pictures_removed),
    ("a gallery typeCount of 500",
     refused_config("Gallery", set_member("gallery.0.typeCount", 500),
                    '"gallery[0].typeCount": is 500, but only 24 pictures of "fruit" are found')),
    ("a gallery typeCount of 2147483647",
     refused_config("Gallery", set_member("gallery.0.typeCount", INT_MAX),
                    '"gallery[0].typeCount": is 2147483647; the largest board holds 800 pairs')),
    ("a missing picture, asked for again and again", missing_picture_said_once),
    ("--font naming a pipe", font_is_a_pipe),
    ("a sound that is a pipe", sound_is_a_pipe),
    ("pictures declaring 1000000 x 1000000 pixels", oversized_picture),
    ("the lobby's view template missing", missing_view("Prefabs/UI/MainUI")),
    ("the game screen's view template missing", missing_view("Prefabs/UI/GameUI")),
    ("the forms' canvas template missing", missing_view("Prefabs/UIBase/UICanvas")),
    ("the loading scene's view template missing", missing_view("Prefabs/Scene/Loading")),
    ("moveType 99", slide_rule_unknown(99)),
    ("moveType -1", slide_rule_unknown(-1)),
    ("minGalleryCount 100",
     refused_config("Common", set_member("minGalleryCount", 100),
                    '"Common", member "minGalleryCount": is 100, but only 11 galleries')),
    ("luckyRewardsGameNum -1", lucky_every_win),
    ("no lucky reward prize",
     refused_config("Common", set_member("rewardsProbability", []),
                    '"Common", member "rewardsProbability": holds no prize')),
    ("lucky reward weights all 0",
     refused_config("Common", lambda t: [p.update(probability=0) for p in t["rewardsProbability"]],
                    '"rewardsProbability": the weights sum to 0')),
    ("a lucky reward weight below 0",
     refused_config("Common", set_member("rewardsProbability.1.probability", -30),
                    '"rewardsProbability[1].probability": is -30; a weight cannot be below 0')),
    ("the sanitizer build in a window", window_run),
]
ROWS += ASSET_AND_CONFIG_ROWS

# -- the rows: the store's own rights and the command line's lock wait ----------

def store_not_ours_to_read(case):
    """A store the game may not read is left alone and the start refused. As
    root every file may be read, so the run drops to the user nobody, who owns
    the directory but not the store (mode 0000)."""
    write_store(case.data, {"USER_SAVE": json.dumps(record(gold=4321))})
    store = os.path.join(case.data, "prefs.json")
    os.chmod(store, 0)
    kwargs = {}
    if os.geteuid() == 0:
        nobody = 65534
        os.chmod(case.work, 0o755)
        os.chown(case.data, nobody, nobody)
        kwargs = {"user": nobody, "group": nobody, "extra_groups": []}
    before = sorted(os.listdir(case.data))
    try:
        done = subprocess.run([BINARY, "--headless", "--frames", "30", "--data-dir", case.data],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, timeout=60, **kwargs)
    except subprocess.TimeoutExpired:
        raise Failure("hung")
    except PermissionError:
        # A build inside a folder only its owner may enter (a private temporary
        # clone) cannot be run as nobody; the unit test of the store injects the
        # same refusal.
        print("note: the build cannot be run as nobody here; the store's unit test covers the rule")
        os.chmod(store, 0o600)
        return
    check(done.returncode == 1, "exit %s: %s" % (done.returncode, done.stderr[-1500:]))
    clean(done.stderr, "the refused start")
    logged(done.stderr, "error", "Preference file may not be read (Permission denied); it is "
           "left as it is: " + store)
    check(sorted(os.listdir(case.data)) == before + ["prefs.lock"] or
          sorted(os.listdir(case.data)) == before, "files came or went: %s" % os.listdir(case.data))
    os.chmod(store, 0o600)
    check(json.loads(read_store(case.data)["USER_SAVE"])["gold"] == 4321, "the store changed")


SAVE_ROWS = [
    ("prefs.json the game may not read", store_not_ours_to_read),
    ("--lock-wait -1", usage_error("--headless", "--lock-wait", "-1")),
    ("--lock-wait soon", usage_error("--headless", "--lock-wait", "soon")),
]
ROWS += SAVE_ROWS


def run_row(name, body):
    work = tempfile.mkdtemp(prefix="pairlink-bad-")
    case = Case(work)
    try:
        body(case)
        shutil.rmtree(work, ignore_errors=True)
        return None
    except Failure as failure:
        return "%s: %s (files in %s)" % (name, failure, work)
    except Exception as error:  # a broken pipe or a time-out is a finding too
        tail = case.games[-1].stderr()[-1500:] if case.games else ""
        return "%s: %s: %s\n%s (files in %s)" % (name, type(error).__name__, error, tail, work)
    finally:
        for g in case.games:
            if g.proc.poll() is None:
                g.proc.kill()
            g.timer.cancel()


def main():
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda row: run_row(*row), ROWS))
    failures = [r for r in results if r]
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("%d bad inputs answered soundly" % len(ROWS))
    print("ok")


main()
