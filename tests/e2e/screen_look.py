#!/usr/bin/env python3
# The lobby, the settings (opening and open) and the gallery as the player
# sees them at the window sizes the game is played at, also with a notch and
# side insets: every button and panel lies inside the screen and inside the
# insets, and no sliced button shows a one-pixel seam between its pieces.
import os

from pairlink_driver import Game, read_png, run

SCREENS = [
    ("540x960", None),
    ("720x1280", None),
    ("900x1600", None),
    ("1080x1920", None),
    ("1440x2560", None),
    ("540x960", (30, 120, 0, 60)),
    ("720x1280", (0, 0, 40, 0)),
    ("900x1600", (0, 90, 0, 0)),
]
# Only what shows on the desktop: "No Ads", RATE and SHARE are hidden here.
LOBBY = ["MainUI/TopArea/SetBtn", "MainUI/TopArea/Gold", "MainUI/PlayBtn", "MainUI/GalleryBtn",
         "MainUI/HelpBtn"]
SETTINGS = ["SettingUI/Panel", "SettingUI/Panel/CloseBtn", "SettingUI/Panel/Sound",
            "SettingUI/Panel/Music", "SettingUI/Panel/Notify", "SettingUI/Panel/PrivacyBtn",
            "SettingUI/Panel/TermsBtn"]
GALLERY = ["GalleryUI/Panel", "GalleryUI/Panel/CloseBtn", "GalleryUI/Panel/TitleBar",
           "GalleryUI/Panel/Gold"]
# Panels, wells and counters carry one-pixel highlight lines of their own
# art; the buttons' faces are smooth, so a line through one is a seam.
SMOOTH = [p for p in LOBBY + SETTINGS + GALLERY if p.endswith("Btn")]


class Picture:
    def __init__(self, path):
        self.width, self.height, self.channels, self.data = read_png(path)

    def at(self, x, y):
        i = (y * self.width + x) * self.channels
        return self.data[i], self.data[i + 1], self.data[i + 2]


def differ(a, b):
    return sum(abs(p - q) for p, q in zip(a, b))


def seams(picture, rect):
    """Lines one pixel wide, across most of the rectangle, that break from
    both neighbours while the neighbours agree: the background showing
    between two pieces of a sliced picture. Answers [(kind, where)]."""
    x0, y0 = int(rect["x"]) + 3, int(rect["y"]) + 3
    x1, y1 = int(rect["x"] + rect["width"]) - 4, int(rect["y"] + rect["height"]) - 4
    found = []
    if x1 - x0 < 4 or y1 - y0 < 4:
        return found
    for x in range(x0 + 1, x1):
        hits = sum(1 for y in range(y0, y1)
                   if differ(picture.at(x - 1, y), picture.at(x + 1, y)) <= 12 and
                   differ(picture.at(x, y), picture.at(x - 1, y)) >= 36)
        if hits >= 8 and hits >= 0.3 * (y1 - y0):
            found.append(("column", x))
    for y in range(y0 + 1, y1):
        hits = sum(1 for x in range(x0, x1)
                   if differ(picture.at(x, y - 1), picture.at(x, y + 1)) <= 12 and
                   differ(picture.at(x, y), picture.at(x, y - 1)) >= 36)
        if hits >= 8 and hits >= 0.3 * (x1 - x0):
            found.append(("row", y))
    return found


def body(binary):
    problems = []
    for size, insets in SCREENS:
        width, height = (int(v) for v in size.split("x"))
        extra = ["--size", size]
        left = top = right = bottom = 0
        if insets:
            left, top, right, bottom = insets
            extra += ["--safe-area", "%d,%d,%d,%d" % insets]
        g = Game(binary, *extra, seed=3)
        g.lobby()
        g.wait(0.5)

        def look(scene, paths, bounds=True):
            shot = os.path.join(g.work, "%s-%s.png" % (scene, size))
            reply = g.send({"cmd": "screenshot", "file": shot})
            g.check(reply.get("ok") and reply["width"] == width and reply["height"] == height,
                    "screenshot: %s" % reply)
            picture = Picture(shot)
            for path in paths:
                rect = g.send({"cmd": "locate", "path": path})
                g.check(rect.get("ok") and rect["active"], "locate %s: %s" % (path, rect))
                where = "%s %s%s: %s" % (size, "insets %s " % (insets,) if insets else "", path,
                                          {k: round(rect[k], 1) for k in ("x", "y", "width", "height")})
                if bounds and (rect["x"] < left - 0.5 or rect["y"] < top - 0.5 or
                        rect["x"] + rect["width"] > width - right + 0.5 or
                        rect["y"] + rect["height"] > height - bottom + 0.5):
                    problems.append("cut off or under an inset: " + where)
                for kind, at in seams(picture, rect) if path in SMOOTH else []:
                    problems.append("a seam (%s %d) through %s in %s" % (kind, at, where, shot))

        look("lobby", LOBBY)
        g.tap("MainUI/SetBtn")
        # While the pop-up's opening punch scales it between whole pixels.
        g.step(4)
        look("settings-opening", SETTINGS, bounds=False)
        g.wait_for("SettingUI")
        g.wait(1)
        look("settings", SETTINGS)
        g.tap("SettingUI/CloseBtn")
        g.wait(1)
        g.tap("MainUI/GalleryBtn")
        g.wait_for("GalleryUI")
        g.wait(1)
        look("gallery", GALLERY)
        g.check(g.quit() == 0, "exit code")
    g.check(not problems, "\n  ".join([""] + problems))


run(body)
