#!/usr/bin/env python3
# The game's own mix, recorded through SDL's disk audio driver: the lobby's
# music, every clear of the first level and the win fanfare over the music
# never reach full scale. Headless, each frame waits for the recording to catch
# up with the game's clock, so the file holds every sound at its game time.
import array
import os
import sys

from pairlink_driver import Game, run, work_dir

RATE = 44100
FULL_SCALE = 32767


def body(binary):
    work = work_dir()
    raw = os.path.join(work, "mix.raw")
    g = Game(binary, record={"guide": True},
             env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw})
    g.lobby()
    g.wait(1.5)  # the music alone
    g.tap("MainUI/PlayBtn")
    g.wait_for("GameUI")
    clears = g.clear_board()
    g.wait_for("WinUI", 10)
    g.wait(2.5)  # the whole fanfare
    s = g.state()
    g.check(s["sounds"].count("Sound/clear") == clears and "Sound/gameFinish" in s["sounds"],
            "sounds played: %s" % s["sounds"])
    g.check(s["music"]["playing"] and not s["music"]["muted"], "music: %s" % s["music"])
    game_seconds = s["time"]
    g.check(g.quit() == 0, "exit code")
    g.check("Recording the mix to " + raw in g.stderr(), "the mix was not recorded")

    samples = array.array("h")
    with open(raw, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    seconds = len(samples) / 2 / RATE
    # Start-up comes before the first frame; the frames then kept pace.
    g.check(seconds >= game_seconds - 0.1,
            "%.2f s recorded for %.2f s of game time" % (seconds, game_seconds))
    peak = max(abs(v) for v in samples)
    full = sum(1 for v in samples if v >= FULL_SCALE or v <= -FULL_SCALE)
    g.check(peak > FULL_SCALE // 10, "the recording is nearly silent (peak %d)" % peak)
    g.check(full == 0, "%d full-scale samples (peak %d) in %.1f s with %d clears"
            % (full, peak, seconds, clears))
    print("peak %.1f dBFS over %.1f s, %d clears" % (
        20 * __import__("math").log10(peak / 32768), seconds, clears))


run(body)
