#!/usr/bin/env python3
# The desktop's stand-in video is a video: it covers the whole screen (nothing
# of the pop-up under it shows through), holds the music while it runs and lets
# it go on afterwards, then pays.
from pairlink_driver import Game, read_png, run

BACKDROP = (0x3A, 0x24, 0x14)
SCREEN = (0x1E, 0x12, 0x0A)
WHITE = (255, 255, 255)


def on_segment(pixel, a, b, tolerance=10):
    """The pixel is a blend of colours a and b (antialiased edges, text)."""
    span = sum((bb - aa) ** 2 for aa, bb in zip(a, b))
    t = sum((p - aa) * (bb - aa) for p, aa, bb in zip(pixel, a, b)) / span
    t = min(max(t, 0.0), 1.0)
    return all(abs(p - (aa + t * (bb - aa))) <= tolerance for p, aa, bb in zip(pixel, a, b))


def body(binary):
    g = Game(binary, "--ads", "simulate", "--size", "270x480")
    g.lobby()
    g.tap("MainUI/Gold")
    g.wait_for("GoldNotEnoughUI")
    g.wait(0.5)
    gold = g.gold()
    g.check(g.state()["music"]["playing"], "no music before the video")
    g.tap("GoldNotEnoughUI/AdBtn")
    g.wait(0.5)
    s = g.state()
    g.check(s["music"]["paused"] and not s["music"]["playing"],
            "the music plays on under the video: %s" % s["music"])
    shot = g.work + "/video.png"
    g.check(g.send({"cmd": "screenshot", "file": shot}).get("ok"), "no screenshot")
    width, height, channels, pixels = read_png(shot)
    foreign = 0
    for i in range(0, len(pixels), channels):
        p = pixels[i:i + 3]
        if not (on_segment(p, BACKDROP, SCREEN) or on_segment(p, SCREEN, WHITE)):
            foreign += 1
    g.check(foreign == 0, "%d of %d pixels are not the video's" % (foreign, width * height))

    g.wait(3.2)
    s = g.state()
    g.check(not s["music"]["paused"] and s["music"]["playing"],
            "the music did not come back: %s" % s["music"])
    g.check(s["player"]["gold"] == gold + 100, "the video did not pay: %s" % s["player"]["gold"])
    g.check(g.quit() == 0, "exit code")


run(body)
