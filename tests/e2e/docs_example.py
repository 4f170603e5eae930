#!/usr/bin/env python3
# The example of docs/automation.md works as written: its shell block is run
# as it stands (only the program's path and the example folder are those of
# this build and of a folder of the test's own), and every reply is ok.
import json
import os
import re
import subprocess
import sys

from pairlink_driver import Failure, run, work_dir


def example_block(docs):
    text = open(os.path.join(docs, "automation.md"), encoding="utf-8").read()
    section = text[text.index("## Example"):]
    section = section[:section.index("\n## ", 1)]
    match = re.search(r"```sh\n(.*?)\n```", section, re.S)
    if not match:
        raise Failure("docs/automation.md has no example block")
    return match.group(1)


def body(binary):
    docs = os.path.join(sys.argv[2], "..", "docs")
    block = example_block(docs)
    folder = work_dir()
    for needed in ("build/pairlink ", "/tmp/pairlink-example"):
        if needed not in block:
            raise Failure("the example no longer uses %r" % needed)
    script = block.replace("build/pairlink ", binary + " ").replace("/tmp/pairlink-example", folder)
    done = subprocess.run(["bash", "-e", "-c", script], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise Failure("the example exits %d: %s" % (done.returncode, done.stderr[-2000:]))
    replies = [json.loads(line) for line in done.stdout.splitlines()]
    commands = [line for line in block.splitlines() if line.startswith('{"cmd"')]
    if len(replies) != len(commands):
        raise Failure("%d replies to %d commands: %s" % (len(replies), len(commands), done.stdout))
    for command, reply in zip(commands, replies):
        if not reply.get("ok"):
            raise Failure("%s answered %s" % (command, reply))
    state = next(r for r in replies if "forms" in r)
    if not state["game"] or "GameUI" not in [n.split("&&")[0] for n in state["forms"]["showing"]]:
        raise Failure("the example's state shows no board: %s" % state["forms"])
    if not os.path.getsize(os.path.join(folder, "board.png")):
        raise Failure("the example's screenshot is empty")


run(body)
