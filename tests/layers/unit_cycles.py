#!/usr/bin/env python3
"""Fails when two units of src/ include each other, directly or round a circle.

A unit is a header and the sources that implement it: "Foo.h" with "Foo.cpp",
and a class split over several sources ("GameUI.h" with "GameUISetup.cpp",
"GameUIMoves.cpp", ...) counts once. A source without a header of its own
belongs to the header in its folder whose name is the longest prefix of the
source's name; with none it is a unit by itself. Includes are read as written
("layer/File.h", from src/ or include/); anything else is ignored.

A circle listed in KNOWN below is reported and let pass until it is taken
apart; any other circle, and any circle grown beyond its listed units, fails.

usage: unit_cycles.py [source root]   (default: the src/ next to tests/)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_ENDINGS = (".h", ".cpp")

# Circles not yet taken apart, each as "layer/Unit" names (the folders between
# the layer and the file do not matter, so moving a file keeps its entry).
KNOWN = [
    # {"layer/UnitA", "layer/UnitB"},  -- with the reason the circle is still there
]


def list_files(root):
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(SOURCE_ENDINGS):
                files.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return sorted(files)


def unit_of(path, headers):
    """The unit name of a file: its folder and the stem of its header."""
    folder, name = path.rsplit("/", 1) if "/" in path else ("", path)
    stem = name.rsplit(".", 1)[0]
    prefix = folder + "/" if folder else ""
    # A split class's private header ("LevelCheckerParts.h") is one of its files.
    if name.endswith("Parts.h") and prefix + stem[: -len("Parts")] + ".h" in headers:
        return prefix + stem[: -len("Parts")]
    if name.endswith(".h") or prefix + stem + ".h" in headers:
        return prefix + stem
    owners = [
        h[len(prefix):-2]
        for h in headers
        if h.startswith(prefix) and "/" not in h[len(prefix):] and stem.startswith(h[len(prefix):-2])
        and stem[len(h[len(prefix):-2]):][:1].isupper()
    ]
    return prefix + max(owners, key=len) if owners else prefix + stem


def include_graph(root):
    files = list_files(root)
    headers = {f for f in files if f.endswith(".h")}
    units = {f: unit_of(f, headers) for f in files}
    graph = {u: {} for u in units.values()}
    for path, unit in units.items():
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for target in INCLUDE.findall(text):
            other = units.get(target)
            if other and other != unit:
                graph[unit].setdefault(other, path + " -> " + target)
    return graph


def strong_components(graph):
    """Tarjan's algorithm, iteratively; components of two or more units."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def one_circle(graph, component):
    """A shortest circle through the first unit of the component."""
    members = set(component)
    start = component[0]
    came_from = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(graph[node]):
            if child not in members:
                continue
            if child == start:
                path = [node]
                while came_from[path[-1]] is not None:
                    path.append(came_from[path[-1]])
                path.reverse()
                return path + [start]
            if child not in came_from:
                came_from[child] = node
                queue.append(child)
    return [start]


def short_name(unit):
    parts = unit.split("/")
    return parts[0] + "/" + parts[-1]


def known_entry(component):
    names = {short_name(unit) for unit in component}
    for entry in KNOWN:
        if names <= entry:
            return entry
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "src")
    graph = include_graph(os.path.normpath(root))
    components = strong_components(graph)
    failures = 0
    seen = []
    for component in components:
        entry = known_entry(component)
        seen.append(entry)
        circle = one_circle(graph, component)
        print(("known circle, not yet taken apart: " if entry else "units in a circle: ") +
              ", ".join(component))
        for a, b in zip(circle, circle[1:]):
            print("  " + graph[a][b])
        if not entry:
            failures += 1
    for entry in KNOWN:
        if not any(entry is found for found in seen):
            print("no longer found as listed (taken apart or grown), update KNOWN: " + ", ".join(sorted(entry)))
    if failures:
        print(f"{failures} circle(s) of includes between units")
        return 1
    print(f"{len(graph)} units, no two include each other round a circle beyond the known ones")
    return 0


if __name__ == "__main__":
    sys.exit(main())
