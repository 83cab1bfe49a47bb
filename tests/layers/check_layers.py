#!/usr/bin/env python3
"""Fails when a library includes a header of a library above it in the layer order.

Layer numbers follow the subsystem order. A lower layer may name a header of a higher one only
where that header is a neighbour-service interface listed in allowed.txt
("<including dir> <included header>" per line)."""
import os
import re
import sys

LAYERS = [
    ("foundation", 1), ("expr", 2), ("script", 3), ("properties", 4),
    ("ui/toolkit", 5), ("ui/docking", 6), ("project", 7), ("build", 8),
    ("target", 10), ("probe", 11), ("arm/isa", 12), ("arm/target", 13),
    ("debugger", 14), ("ide/editor", 18), ("ide/langs", 19), ("ide/explorer", 20),
    ("ide/debugviews", 21), ("ide/targetviews", 22), ("ide/packages", 23),
    ("ide/navigation", 24), ("ide/history", 25), ("ide/help", 26), ("ide/wizards", 27),
    ("ide/tools", 28), ("ide/forth", 29), ("ide/mainwindow", 30), ("ide/startup", 31),
    ("programs", 40), ("plugins", 41), ("setup", 42), ("targetlib", 50),
    ("tests", 99), ("bench", 99),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    best = None
    for prefix, number in LAYERS:
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, number)
    return best


def main(root):
    allowed = set()
    allowed_file = os.path.join(os.path.dirname(os.path.abspath(__file__)), "allowed.txt")
    if os.path.exists(allowed_file):
        for line in open(allowed_file, encoding="utf-8"):
            line = line.split("#", 1)[0].strip()
            if line:
                src, hdr = line.split()
                allowed.add((src, hdr))
    errors = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        top = rel_dir.split(os.sep, 1)[0]
        if top in (".git", "_build") or top.startswith("build-"):
            dirnames[:] = []
            continue
        for name in filenames:
            if not name.endswith((".h", ".cpp", ".c", ".hpp")):
                continue
            rel = os.path.normpath(os.path.join(rel_dir, name))
            own = layer_of(rel)
            if own is None:
                continue
            # A library's tests may include anything below the tests themselves.
            if "/tests/" in "/" + rel:
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = layer_of(m.group(1))
                    if target is None or target[1] <= own[1]:
                        continue
                    if (own[0], m.group(1)) in allowed:
                        continue
                    errors.append(f"{rel}:{number}: {own[0]} (layer {own[1]}) includes "
                                  f"{m.group(1)} (layer {target[1]})")
    for e in errors:
        print(e)
    print(f"{0 if errors else 1} passed, {1 if errors else 0} failed")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
