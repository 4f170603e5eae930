#!/usr/bin/env python3
# --autoplay plays the whole game from a first start: the loading bar, the
# lobby, the tutorial, the levels and the win forms, headless as fast as the
# frames allow.
import json
import os
import subprocess

from pairlink_driver import Failure, run, work_dir


def check(condition, message):
    if not condition:
        raise Failure(message)


def body(binary):
    data = work_dir()
    args = [binary, "--headless", "--autoplay", "--frames", "3000", "--seed", "2",
            "--data-dir", data]
    proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=300)
    check(proc.returncode == 0, "exit %d; stderr: %s" % (proc.returncode, proc.stderr[-2000:]))
    check(proc.stdout == "", "standard output: %r" % proc.stdout[:500])
    with open(os.path.join(data, "prefs.json")) as f:
        record = json.loads(json.load(f)["USER_SAVE"])
    check(record["guide"] is True, "the tutorial was not shown")
    check(record["level"] >= 3, "reached only level %d" % record["level"])
    pressed = [line.split("Autoplay presses ", 1)[1] for line in proc.stderr.splitlines()
               if "Autoplay presses " in line]
    # Each tutorial step takes both tiles of its pair.
    check(pressed[:8] == ["MainUI/PlayBtn", "NoviceGuide/Step1/Item2", "NoviceGuide/Step1/Item3",
                          "NoviceGuide/Step2/Item1", "NoviceGuide/Step2/Item4",
                          "NoviceGuide/Step3/Item2", "NoviceGuide/Step3/Item3", "NoviceGuide/OKBtn"],
          "lobby and tutorial: %s" % pressed[:8])
    check(pressed.count("WinUI/ReStartBtn") >= 2, "win forms continued: %s" % pressed)


run(body)
