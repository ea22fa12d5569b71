#!/usr/bin/env python3
"""Checks that every #include and every link between the CMake libraries runs
downwards through the layers, so no folder or library depends on one above it
and none closes a cycle.

The layers, lowest first (the README's "Layers" section says the same):
  synth           the synthesizer, with the extended-precision arithmetic and
                  the floating-point set-up that the player's camera shares.
  player          the player; uses only the synthesizer's arithmetic.
                  Neither engine uses the content, a platform layer or a tool;
                  each declares the records it reads and its platform needs.
  content         the show's and the song's data, written against the engines'
                  record types.
  app             the entry sequence: hands the content to the engines and runs
                  the start-up, the frame loop and the song render.
  platform        the platform layers: implement the engines' platform needs
                  and call the entry sequence; they never read the content.
  tools, bench    the developer tool and the benchmarks.
  tests           anything.

usage: check_layers.py [ROOT]   (ROOT defaults to the repository)
Exit 0 when every include and link runs downwards, 1 with one line per fault.
"""
import os
import re
import sys

# Folder -> the folders its files may include (besides its own).
ALLOWED = {
    "synth": set(),
    "player": {"synth"},
    "content": {"synth", "player"},
    "app": {"content", "player", "synth"},
    "platform": {"app", "player", "synth"},
    "tools": {"app", "content", "player", "synth", "platform"},
    "bench": {"app", "content", "player", "synth"},
    "tests": {"app", "content", "player", "synth", "platform", "tools"},
}

# CMake library -> the folder it is built from.
LIBRARY_FOLDER = {"synth": "synth", "player": "player", "player_dev": "player", "content": "content", "app": "app", "app_dev": "app", "headless": "platform"}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def find_cycle(graph):
    """A list of nodes forming a cycle in {node: set(nodes)}, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if state.get(nxt) is None:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if state.get(node) is None:
            found = visit(node)
            if found:
                return found
    return None


def check_includes(root, faults):
    edges = {}
    for folder in sorted(os.listdir(root)):
        base = os.path.join(root, folder)
        if not os.path.isdir(base) or folder.startswith(".") or folder.startswith("build"):
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or "/" not in m.group(1):
                            continue
                        target = m.group(1).split("/")[0]
                        if target == folder or not os.path.isdir(os.path.join(root, target)):
                            continue
                        edges.setdefault(folder, set()).add(target)
                        if folder not in ALLOWED:
                            faults.append(f"{rel}:{number}: folder {folder}/ is in no layer")
                        elif target not in ALLOWED[folder]:
                            faults.append(f"{rel}:{number}: includes {m.group(1)}: {folder}/ may not use {target}/")
    cycle = find_cycle(edges)
    if cycle:
        faults.append("folders include each other in a cycle: " + " -> ".join(cycle))


def check_libraries(root, faults):
    path = os.path.join(root, "CMakeLists.txt")
    if not os.path.exists(path):
        return
    text = open(path, encoding="utf-8").read()
    links = {}
    for m in re.finditer(r"target_link_libraries\(\s*(\w+)([^)]*)\)", text):
        lib = m.group(1)
        if lib not in LIBRARY_FOLDER:
            continue
        for dep in m.group(2).split():
            if dep in LIBRARY_FOLDER:
                links.setdefault(lib, set()).add(dep)
                mine, theirs = LIBRARY_FOLDER[lib], LIBRARY_FOLDER[dep]
                if theirs != mine and theirs not in ALLOWED.get(mine, set()):
                    faults.append(f"CMakeLists.txt: library {lib} links {dep}: {mine}/ may not use {theirs}/")
    cycle = find_cycle(links)
    if cycle:
        faults.append("CMake libraries link in a cycle: " + " -> ".join(cycle))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = []
    cycle = find_cycle(ALLOWED)
    if cycle:
        faults.append("the layer table itself has a cycle: " + " -> ".join(cycle))
    check_includes(root, faults)
    check_libraries(root, faults)
    for fault in faults:
        print(fault)
    if not faults:
        print("layers: every include and library link runs downwards")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
