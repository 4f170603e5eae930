#!/usr/bin/env python3
# "locate" answers an object's rectangle in screen pixels: the rectangles lie
# on the screen, a click at a rectangle's centre presses that object, and a
# command that names nothing is refused.
from pairlink_driver import Game, run

WIDTH, HEIGHT = 540, 960  # the default --size, half the 1080 x 1920 reference canvas

def body(binary):
    g = Game(binary)
    g.lobby()
    rects = {}
    for path in ["MainUI/PlayBtn", "MainUI/SetBtn"]:
        r = g.send({"cmd": "locate", "path": path})
        g.check(r["ok"] and r["active"], "locate %s: %s" % (path, r))
        g.check(r["width"] > 0 and r["height"] > 0, "empty rectangle for %s: %s" % (path, r))
        g.check(r["x"] >= 0 and r["y"] >= 0 and r["x"] + r["width"] <= WIDTH and
                r["y"] + r["height"] <= HEIGHT, "%s lies off the screen: %s" % (path, r))
        rects[path] = r
    play, setting = rects["MainUI/PlayBtn"], rects["MainUI/SetBtn"]
    g.check(setting["y"] + setting["height"] <= play["y"], "the settings button is not above PLAY")
    x = (setting["x"] + setting["width"] / 2) * 1080 / WIDTH
    y = (setting["y"] + setting["height"] / 2) * 1920 / HEIGHT
    hit = g.send({"cmd": "click", "x": x, "y": y})
    g.check(hit["ok"] and "SetBtn" in hit["hit"], "a click at the centre of SetBtn hit %s" % hit)
    for bad in [{"cmd": "locate"}, {"cmd": "locate", "path": "MainUI/NoSuchThing"}]:
        r = g.send(bad)
        g.check(r["ok"] is False and r["error"], "accepted: %s -> %s" % (bad, r))
    g.check(g.quit() == 0, "exit code")

run(body)
