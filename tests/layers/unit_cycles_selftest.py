#!/usr/bin/env python3
"""The include-circle checker on small made-up source trees: it fails on a
circle between units and lets a tree without one pass."""

import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "unit_cycles.py")

# name, files (path: includes), expected exit code, text the report must hold
CASES = [
    ("two units include each other",
     {"core/A.h": ["core/B.h"], "core/B.h": [], "core/B.cpp": ["core/B.h", "core/A.h"]},
     1, "units in a circle: core/A, core/B"),
    ("round three units",
     {"core/A.h": ["core/B.h"], "core/B.h": ["core/C.h"], "core/C.h": [],
      "core/C.cpp": ["core/C.h", "core/A.h"]},
     1, "units in a circle: core/A, core/B, core/C"),
    ("the sources of a split class are its one unit",
     {"ui/GameUI.h": ["ui/Cell.h"], "ui/GameUISetup.cpp": ["ui/GameUI.h"],
      "ui/GameUIMoves.cpp": ["ui/GameUI.h", "ui/Cell.h"], "ui/Cell.h": [],
      "ui/Cell.cpp": ["ui/Cell.h"]},
     0, "no two include each other"),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, includes in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.writelines(f'#include "{target}"\n' for target in includes)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = 0
    for name, files, code, text in CASES:
        got, report = run(files)
        if got != code or text not in report:
            failures += 1
            print(f"FAIL {name}: exit {got} (wanted {code}), report:\n{report}")
        else:
            print(f"ok {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
