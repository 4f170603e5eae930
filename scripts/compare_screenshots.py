#!/usr/bin/env python3
"""Screenshots of two builds, compared pixel for pixel.

    scripts/compare_screenshots.py OLD_BUILD NEW_BUILD [--sizes 1080x1920,540x960]

Each build directory holds a `pairlink` binary and its `assets/`. Both run the
same headless scripts (the game screen at the largest board, the game screen
with a hint, flying stars and the pause pop-up, the lobby, the demo) at every
size; every screenshot of the new build must equal the old one's. Prints one
line per screenshot and exits 1 when any differ (with the number of pixels
and the largest difference of a channel).
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import zlib

SCENES = {
    "game": (["--level", "14"], [{"cmd": "step", "frames": 30}, "shot"]),
    "popup": (
        ["--level", "18"],
        [
            {"cmd": "step", "frames": 30},
            "shot",
            {"cmd": "tap", "path": "GuideUI/Button"},
            {"cmd": "step", "frames": 20},
            {"cmd": "tap", "path": "GameUI/BottomArea/HintBtn"},
            {"cmd": "step", "frames": 20},
            "shot",
            "tapHint",
            {"cmd": "step", "frames": 8},
            "shot",
            {"cmd": "tap", "path": "GameUI/TopArea/PauseBtn"},
            {"cmd": "step", "frames": 10},
            "shot",
            {"cmd": "step", "frames": 50},
            "shot",
        ],
    ),
    "lobby": ([], [{"cmd": "waitFor", "form": "MainUI", "timeout": 15}, {"cmd": "step", "frames": 40}, "shot"]),
    "demo": (["--demo"], [{"cmd": "step", "frames": 30}, "shot", {"cmd": "step", "frames": 45}, "shot"]),
}


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as (width, height, channels, bytes)."""
    data = open(path, "rb").read()
    pos = 8
    idat = b""
    width = height = channels = 0
    while pos < len(data):
        length = int.from_bytes(data[pos : pos + 4], "big")
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width = int.from_bytes(body[0:4], "big")
            height = int.from_bytes(body[4:8], "big")
            if body[8] != 8 or body[12] != 0:
                raise ValueError(f"{path}: only 8-bit non-interlaced pictures are read")
            channels = {2: 3, 6: 4}[body[9]]
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray(stride * height)
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        out[y * stride : (y + 1) * stride] = line
        prev = line
    return width, height, channels, bytes(out)


def compare(old, new):
    """(differing pixels, largest channel difference) of two PNG files."""
    if open(old, "rb").read() == open(new, "rb").read():
        return 0, 0
    a, b = read_png(old), read_png(new)
    if a[:3] != b[:3]:
        return -1, 255
    channels = a[2]
    pixels = set()
    worst = 0
    for i, (x, y) in enumerate(zip(a[3], b[3])):
        if x != y:
            pixels.add(i // channels)
            worst = max(worst, abs(x - y))
    return len(pixels), worst


def run(build, scene, size, out_dir):
    """Runs a scene's steps; "shot" takes a screenshot, "tapHint" removes the hinted pair."""
    args, steps = SCENES[scene]
    data = os.path.join(out_dir, "data")
    os.makedirs(data, exist_ok=True)
    for name in os.listdir(data):
        os.remove(os.path.join(data, name))
    cmd = [os.path.join(build, "pairlink"), "--headless", "--assets", os.path.join(build, "assets"),
           "--data-dir", data, "--seed", "3", "--size", size, "--script", "-"] + args
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    game = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, env=env)

    def send(command):
        game.stdin.write(json.dumps(command) + "\n")
        game.stdin.flush()
        reply = json.loads(game.stdout.readline())
        if not reply.get("ok"):
            raise RuntimeError(f"{scene}: {command} failed: {reply}")
        return reply

    shots = []
    for step in steps:
        if step == "shot":
            shot = os.path.join(out_dir, f"{scene}-{size}-{len(shots)}.png")
            shots.append(shot)
            send({"cmd": "screenshot", "file": shot})
        elif step == "tapHint":
            hint = send({"cmd": "state"})["game"]["hint"]
            for row, col in hint["tiles"]:
                send({"cmd": "tapCell", "row": row, "col": col})
        else:
            send(step)
    game.stdin.close()
    game.wait()
    return shots


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--sizes", default="1080x1920,540x960,1920x1080")
    parser.add_argument("--scenes", default=",".join(SCENES))
    parser.add_argument("--keep", help="a directory to keep the screenshots in")
    options = parser.parse_args()
    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        tmp = options.keep or scratch
        for scene in options.scenes.split(","):
            for size in options.sizes.split(","):
                old_dir = os.path.join(tmp, "old")
                new_dir = os.path.join(tmp, "new")
                os.makedirs(old_dir, exist_ok=True)
                os.makedirs(new_dir, exist_ok=True)
                old_shots = run(options.old, scene, size, old_dir)
                new_shots = run(options.new, scene, size, new_dir)
                for old, new in zip(old_shots, new_shots):
                    count, worst = compare(old, new)
                    verdict = "same" if count == 0 else f"{count} pixels differ, by up to {worst}"
                    failed = failed or count != 0
                    print(f"{os.path.basename(new)}: {verdict}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
