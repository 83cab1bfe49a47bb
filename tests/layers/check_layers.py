#!/usr/bin/env python3
"""Fails when a library reaches a library above it in the layer order, by link or by include.

Usage: check_layers.py <source dir> <link graph>

The link graph is written by CMake (dravo_write_link_graph): the layer order (DRAVO_FOLDERS of
the top CMakeLists.txt) and every target with its folder and direct link items. A folder's layer
is its position in that order; a file or target belongs to the longest listed folder that holds
it, and tests/, bench/ and tools/ sit above every layer.

Checked:
- every library made by dravo_library links only targets of its own layer or below;
- every other target of a listed folder (its tests, tools and plug-ins) links only targets of its
  own layer or below, or the test helpers of tests/;
- the libraries' link graph has no cycle (within one layer either);
- no file of a listed folder includes "<dir>/..." of a higher layer; files in its tests/
  directories may also include the test helpers of tests/ (tests/common, tests/emulated).

So a test that needs a library above its own lives with the lowest library that sees both.

allowed.txt may list exceptions, one per line: "<from folder> <to>  <reason>", where <to> is an
included header path or a linked target. The reason is required, and a line that no include or
link uses fails too, so the list cannot go stale."""
import os
import re
import sys

TOP_FOLDERS = ("tests", "bench", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")


class Layers:
    def __init__(self, folders):
        self.order = {folder: i for i, folder in enumerate(folders)}
        top = len(folders)
        for folder in TOP_FOLDERS:
            self.order.setdefault(folder, top)

    def folder_of(self, path):
        """The longest listed folder holding the path, or None."""
        best = None
        for folder in self.order:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best):
                    best = folder
        return best

    def layer(self, folder):
        return self.order[folder]


def read_graph(path):
    """(folders, {target: (type, folder, layered, [links])})."""
    folders = []
    targets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            fields = line.split("\t")
            if fields[0] == "folders":
                folders = [x for x in fields[1].split(";") if x]
                continue
            name, kind, folder, layered = fields[:4]
            links = [clean_link(x) for x in (fields[4].split(";") if len(fields) > 4 else [])]
            # A public link is both a link and an interface link: keep each once.
            targets[name] = (kind, folder, layered.upper() in ("ON", "TRUE", "1"),
                             list(dict.fromkeys(x for x in links if x)))
    return folders, targets


def clean_link(item):
    """The target name of a link item: $<LINK_ONLY:x> is x, a directory tag goes, other
    generator expressions name nothing."""
    item = item.strip()
    m = re.fullmatch(r"\$<LINK_ONLY:([^>]+)>", item)
    if m:
        item = m.group(1)
    if item.startswith("$<") or item.startswith("-"):
        return ""
    return item.split("::@", 1)[0]


def read_allowed(path):
    """[(line number, from, to, reason)] and the errors of malformed lines."""
    entries, errors = [], []
    if not os.path.exists(path):
        return entries, errors
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.split("#", 1)[0].strip()
            if not text:
                continue
            parts = text.split(None, 2)
            if len(parts) < 3:
                errors.append(f"allowed.txt:{number}: '{text}' gives no reason")
                continue
            entries.append((number, parts[0], parts[1], parts[2]))
    return entries, errors


def check_links(layers, targets, allowed, used):
    errors = []
    libraries = {n: t for n, t in targets.items() if t[2]}
    for name, (_, folder, layered, links) in sorted(targets.items()):
        own = layers.folder_of(folder)
        if own is None:
            if layered:
                errors.append(f"library {name} is defined in {folder}, which is no folder of the layer order")
            continue
        if not layered and own in TOP_FOLDERS:
            continue  # the test helpers and benchmarks themselves
        what = "library" if layered else "target"
        for link in links:
            if link not in targets:
                continue  # an outside library (Qt, zlib, ...)
            other = layers.folder_of(targets[link][1])
            if other is None or layers.layer(other) <= layers.layer(own):
                continue
            if not layered and other in TOP_FOLDERS:
                continue  # a test linking the test helpers
            key = (own, link)
            if key in allowed:
                used.add(key)
                continue
            errors.append(f"{what} {name} ({own}, layer {layers.layer(own)}) links {link} "
                          f"({other}, layer {layers.layer(other)})")
    errors.extend(find_cycles(libraries))
    return errors


def find_cycles(libraries):
    """One message per cycle found by a depth-first walk of the library links."""
    errors = []
    state = {}  # 1: on the walk's path, 2: done
    path = []

    def visit(name):
        state[name] = 1
        path.append(name)
        for link in libraries[name][3]:
            if link not in libraries:
                continue
            if state.get(link) == 1:
                cycle = path[path.index(link):] + [link]
                errors.append("link cycle: " + " -> ".join(cycle))
            elif link not in state:
                visit(link)
        path.pop()
        state[name] = 2

    for name in sorted(libraries):
        if name not in state:
            visit(name)
    return errors


def check_includes(root, layers, allowed, used):
    errors = []
    for folder in sorted(layers.order):
        if folder in TOP_FOLDERS:
            continue
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
            # A nested listed folder is walked itself.
            dirnames[:] = sorted(d for d in dirnames if not d.startswith(".")
                                 and layers.folder_of(f"{rel_dir}/{d}") == folder)
            in_tests = "tests" in rel_dir[len(folder):].split("/")
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                rel = f"{rel_dir}/{name}"
                with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(1)
                        target = layers.folder_of(header)
                        if target is None or layers.layer(target) <= layers.layer(folder):
                            continue
                        if in_tests and target in TOP_FOLDERS:
                            continue
                        key = (folder, header)
                        if key in allowed:
                            used.add(key)
                            continue
                        errors.append(f"{rel}:{number}: {folder} (layer {layers.layer(folder)}) includes "
                                      f"{header} ({target}, layer {layers.layer(target)})")
    return errors


def check(root, graph, allowed_file):
    folders, targets = read_graph(graph)
    if not folders:
        return [f"{graph}: no layer order"]
    layers = Layers(folders)
    entries, errors = read_allowed(allowed_file)
    allowed = {(e[1], e[2]): e for e in entries}
    used = set()
    errors += check_links(layers, targets, allowed, used)
    errors += check_includes(root, layers, allowed, used)
    for key, (number, source, to, _) in sorted(allowed.items(), key=lambda kv: kv[1][0]):
        if key not in used:
            errors.append(f"allowed.txt:{number}: '{source} {to}' matches no include or link")
    return errors


def main(argv):
    if len(argv) != 3:
        print(__doc__.split("\n\n")[1])
        return 2
    root, graph = argv[1], argv[2]
    allowed_file = os.path.join(os.path.dirname(os.path.abspath(__file__)), "allowed.txt")
    errors = check(root, graph, allowed_file)
    for e in errors:
        print(e)
    print("layers: " + (f"{len(errors)} problem(s)" if errors else "every link and include goes downward"))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
