#!/usr/bin/env python3
"""Checks that source/'s layers only point down and that no files include each other.

    scripts/check-includes.py [source-dir]

Reads every quoted #include under source/ and reports:
  - a folder including one above it (engine < presets < processor < ui; the editor's
    layer is the top, and engine includes nothing of the others);
  - inside engine, a part including one above it or beside it: core (maths, MIDI) at
    the bottom, then the tables and the effects, the parameters and the records they
    fill, the voice and the arpeggiator, and the render path in engine/ itself on top;
  - the editor reaching into the processor past the model it is given
    (processor/EditorModel.h; the FM algorithm names are plain data beside it);
  - a cycle between files;
  - a cycle between units (a header and its .cpp counted as one, and a class's private
    part, Name + "Impl", counted with it): two classes that lean on each other through
    their sources.
Exits 1 when any of them is found.
"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "source")
root = os.path.normpath(root)
rank = {"engine": 0, "presets": 1, "processor": 2, "ui": 3}
# What the editor's layer may include of the processor's.
editorSees = {os.path.join("processor", "EditorModel.h"), os.path.join("processor", "FmAlgorithms.h")}
# Parts of the same rank are independent of each other. "" is engine/ itself.
engineRank = {"core": 0, "wavetable": 1, "fx": 1, "params": 2, "voice": 3, "arp": 3, "": 4}
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

files = {}
for folder, _, names in os.walk(root):
    for name in names:
        if name.endswith((".h", ".cpp")):
            path = os.path.relpath(os.path.join(folder, name), root)
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                files[path] = include.findall(f.read())


def resolve(path, target):
    local = os.path.normpath(os.path.join(os.path.dirname(path), target))
    if local in files:
        return local
    return os.path.normpath(target) if os.path.normpath(target) in files else None


graph = {p: sorted({r for t in targets if (r := resolve(p, t))}) for p, targets in files.items()}
faults = []



def enginePart(path):
    """The part of engine a file belongs to, or None outside engine."""
    parts = path.split(os.sep)
    if parts[0] != "engine":
        return None
    return parts[1] if len(parts) > 2 else ""


for path, targets in sorted(graph.items()):
    for target in targets:
        a, b = path.split(os.sep)[0], target.split(os.sep)[0]
        if a in rank and b in rank and rank[b] > rank[a]:
            faults.append(f"layer: {path} includes {target}")
        if a == "ui" and b == "processor" and target not in editorSees:
            faults.append(f"editor: {path} includes {target}, not the model the editor is given")
        pa, pb = enginePart(path), enginePart(target)
        if pa is None or pb is None or pa == pb:
            continue
        if pa not in engineRank or pb not in engineRank:
            faults.append(f"engine part: {path} includes {target}, a part of unknown order")
        elif engineRank[pb] >= engineRank[pa]:
            faults.append(f"engine part: {path} ({pa or 'engine'}) includes {target} ({pb or 'engine'})")


def cycles(edges):
    """Strongly connected components of more than one node, or with a self-edge."""
    index, low, stack, on, found, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1 or v in edges.get(v, ()):
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


for component in cycles(graph):
    faults.append("file cycle: " + " <-> ".join(component))



def unitOf(path):
    stem = os.path.splitext(path)[0]
    return stem[: -len("Impl")] if stem.endswith("Impl") and len(os.path.basename(stem)) > 4 else stem


units = {}
for path, targets in graph.items():
    unit = unitOf(path)
    units.setdefault(unit, set()).update(unitOf(t) for t in targets if unitOf(t) != unit)
faults += ["unit cycle: " + " <-> ".join(c) for c in cycles({u: sorted(t) for u, t in units.items()})]

for line in faults:
    print(line)
print(f"{len(files)} files, {sum(map(len, graph.values()))} includes: "
      + ("no faults" if not faults else f"{len(faults)} fault(s)"))
sys.exit(1 if faults else 0)
