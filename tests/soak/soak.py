#!/usr/bin/env python3
# The soak run, by hand: the bot plays level after level headless in one
# process (--autoplay), from a first start, until LEVELS levels are won. The
# resident memory once level WARM is won and once the last is won must lie
# within 5 % of each other, and the log must hold no error.
#
#   python3 tests/soak/soak.py BINARY [--levels 300] [--warm 20] [--seed 1]
#
# Use a Release build (./run builds one in build/): the sanitizers' own
# bookkeeping grows with every allocation and says nothing of the game's.
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "lib"))
from pairlink_driver import Failure, Game  # noqa: E402

CHUNK = 600  # frames between looks at the game


def arg(name, default):
    if name in sys.argv:
        return int(sys.argv[sys.argv.index(name) + 1])
    return default


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure("no VmRSS for %d" % pid)


def main():
    binary = sys.argv[1]
    levels = arg("--levels", 300)
    warm = arg("--warm", 20)
    seed = arg("--seed", 1)
    data = tempfile.mkdtemp(prefix="pairlink-soak-")
    g = Game(binary, "--autoplay", seed=seed, data=os.path.join(data, "data"))
    started = time.monotonic()
    errors, warnings, frames = [], 0, 0
    rss = {}
    try:
        while True:
            g.step(CHUNK)
            frames += CHUNK
            s = g.state()
            for line in s["log"]:
                if line["level"] == "error":
                    errors.append(line["text"])
                elif line["level"] == "warning":
                    warnings += 1
            won = s["player"]["level"] - 1  # the level reached less the one being played
            for mark in (warm, levels):
                if won >= mark and mark not in rss:
                    rss[mark] = rss_kib(g.proc.pid)
                    print("level %d won: %d KiB resident, frame %d, %.0f s"
                          % (mark, rss[mark], s["frame"], time.monotonic() - started), flush=True)
            if won >= levels:
                break
            if frames > levels * 20000:
                raise Failure("only %d levels won in %d frames" % (won, frames))
        growth = (rss[levels] - rss[warm]) / rss[warm] * 100
        print("resident memory: %d KiB after level %d, %d KiB after level %d (%+.1f %%)"
              % (rss[warm], warm, rss[levels], levels, growth))
        print("log: %d error(s), %d warning(s)" % (len(errors), warnings))
        for text in errors[:10]:
            print("  error: " + text)
        g.check(g.quit() == 0, "exit code")
        ok = abs(growth) <= 5 and not errors
        print("soak: %s" % ("ok" if ok else "FAILED"))
        sys.exit(0 if ok else 1)
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
    finally:
        if g.proc.poll() is None:
            g.proc.kill()
        shutil.rmtree(data, ignore_errors=True)
        shutil.rmtree(g.work, ignore_errors=True)


main()
