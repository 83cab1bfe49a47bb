#!/usr/bin/env python3
"""Compares what the source browser's declaration parser records with Universal Ctags.

usage: check_with_ctags.py NAVDUMP SOURCE_DIR [--update]

Over a corpus (the ARM newlib headers and the project's own example sources) every file is parsed by navdump and by ctags; the
(kind, name, line) sets must be equal after ctags' kinds are mapped onto the parser's. What
differs is listed in ide/navigation/tests/data/ctags-differences.txt, one line per difference
with the rule that explains it: a new difference fails, and so does a listed one that has gone.
--update rewrites the list (read its diff).
"""

import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
from collections import Counter

KNOWN = "ide/navigation/tests/data/ctags-differences.txt"

# What each difference comes from: the first rule whose test holds names it.
# (side, kind, test on the name and the line's text, reason)


def corpus(source_dir):
    files = []
    newlib = pathlib.Path("/usr/lib/arm-none-eabi/include")
    for folder in ("", "sys", "machine"):
        files += sorted(str(p) for p in (newlib / folder).glob("*.h"))
    src = pathlib.Path(source_dir)
    for folder in ("examples",):
        for pattern in ("*.c", "*.h"):
            files += sorted(str(p) for p in (src / folder).rglob(pattern))
    return files


# A variable's recorded line is that of its semicolon; its name may stand this many lines before.
VARIABLE_REACH = 40


def ctags_entries(files):
    """(file, kind, name) -> list of ctags lines, with ctags' kinds mapped onto the parser's."""
    out = subprocess.run(
        ["ctags", "--output-format=json", "--fields=+neKSt", "--kinds-c=+px", "--kinds-c++=+p",
         "--language-force=C", "-f", "-"] + files,
        check=True, capture_output=True, text=True, errors="replace").stdout
    tags = [json.loads(line) for line in out.splitlines() if line.startswith("{")]
    by_file = {}
    for tag in tags:
        by_file.setdefault(tag["path"], []).append(tag)
    result = {}

    def add(path, kind, name, line):
        result.setdefault((path, kind, name), []).append(line)

    for path, file_tags in by_file.items():
        bodies = {(t["kind"], t["name"]) for t in file_tags if t["kind"] in ("struct", "union", "enum")}
        typedef_targets = set()
        macros = set()
        for t in file_tags:
            kind, name, line = t["kind"], t["name"], t["line"]
            m = re.match(r"(struct|union|enum):(.*)", t.get("typeref", ""))
            if kind == "typedef":
                if m and (m.group(1), m.group(2)) in bodies:
                    # 'typedef struct [tag] { ... } Name;' is recorded as the structure Name.
                    typedef_targets.add((m.group(1), m.group(2)))
                    add(path, "enum" if m.group(1) == "enum" else "struct", name, line)
                elif m:
                    add(path, "typedef-of-tag", name, line)
                else:
                    add(path, "typedef", name, line)
            elif kind in ("function", "prototype"):
                add(path, "function", name, line)
            elif kind in ("variable", "externvar", "member"):
                if m and m.group(1) != "enum" and m.group(2).startswith("__anon"):
                    add(path, "struct", name, line)  # 'struct { ... } name;' inside a structure
                else:
                    add(path, "variable", name, line)
            elif kind == "macro":
                macros.add(name)
            elif kind in ("class", "namespace"):
                add(path, kind, name, line)
        for t in file_tags:
            kind, name = t["kind"], t["name"]
            if kind in ("struct", "union") and (kind, name) not in typedef_targets and not name.startswith("__anon"):
                add(path, "struct", name, t["line"])
            elif kind == "enum" and (kind, name) not in typedef_targets and not name.startswith("__anon"):
                add(path, "plain-enum", name, t["line"])
        for name in macros:
            add(path, "macro", name, 0)
    return result


def navdump_entries(navdump, files):
    """(file, kind, name) -> list of (first line, last line) spans."""
    out = subprocess.run([navdump] + files, check=True, capture_output=True, text=True,
                         errors="replace").stdout
    result = {}
    for line in out.splitlines():
        path, first, last, kind, name, _scope = line.split("\t")
        first, last = int(first), int(last)
        if kind == "macro":
            if (path, kind, name) in result:
                continue
        elif kind == "variable":
            first = max(1, first - VARIABLE_REACH)
        result.setdefault((path, kind, name), []).append((first, last))
    return result


def compare(ours, theirs):
    """Pairs every ctags line with a recorded span that holds it; returns what stays unpaired."""
    only_ours, only_theirs, equal = [], [], 0
    for key in sorted(set(ours) | set(theirs)):
        spans = sorted(ours.get(key, []))
        lines = sorted(theirs.get(key, []))
        used = [False] * len(spans)
        for line in lines:
            for i, (first, last) in enumerate(spans):
                if not used[i] and first <= line <= last:
                    used[i] = True
                    equal += 1
                    break
            else:
                only_theirs.append((key, line, bool(spans)))
        for i, span in enumerate(spans):
            if not used[i]:
                only_ours.append((key, span[1], bool(lines)))
    return equal, only_ours, only_theirs


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    navdump, source_dir = sys.argv[1], sys.argv[2]
    update = "--update" in sys.argv[3:]
    if not shutil.which("ctags"):
        print("FAIL: ctags (universal-ctags) is not installed; scripts/install-deps installs it")
        return 1
    files = corpus(source_dir)
    if len(files) < 50:
        print(f"FAIL: the corpus has only {len(files)} files (newlib headers missing?)")
        return 1
    equal, only_ours, only_theirs = compare(navdump_entries(navdump, files), ctags_entries(files))

    def row(entry, side):
        (path, kind, name), line, same_name = entry
        rel = os.path.relpath(path, source_dir) if path.startswith(source_dir) else path
        return f"{rel}\t{line}\t{kind}\t{name}\t{side}\t{classify(side, kind, same_name, name)}"

    differences = sorted([row(e, "only-parser") for e in only_ours] + [row(e, "only-ctags") for e in only_theirs])
    known_path = pathlib.Path(source_dir) / KNOWN
    if update:
        header = known_path.read_text().split("# ---\n")[0] if known_path.exists() else ""
        known_path.write_text(header + "# ---\n" + "\n".join(differences) + "\n")
        print(f"wrote {len(differences)} differences to {known_path}")
        return 0
    listed = known_path.read_text().split("# ---\n", 1)[1].splitlines() if known_path.exists() else []
    listed = [l for l in listed if l.strip()]
    new = sorted((Counter(differences) - Counter(listed)).elements())
    gone = sorted((Counter(listed) - Counter(differences)).elements())
    print(f"{len(files)} files, {equal} entries equal, {len(differences)} listed differences")
    for line in new[:40]:
        print("new difference:", line)
    for line in gone[:40]:
        print("listed difference gone:", line)
    if new or gone:
        print(f"FAIL: {len(new)} new and {len(gone)} gone differences (--update rewrites the list)")
        return 1
    print("1 passed, 0 failed")
    return 0


def classify(side, kind, same_name_elsewhere, name=""):
    """The rule behind one difference."""
    if kind == "plain-enum":
        return "a plain enumeration without typedef is read but not recorded"
    if kind == "typedef-of-tag":
        return "a typedef of a tagged structure or enumeration without its body is not recorded"
    if kind == "macro":
        return "a #define that does not start its line ('# define', indented) records no macro"
    if side == "only-ctags":
        if same_name_elsewhere and kind == "function":
            return "a prototype and the definition after it are one method"
        if same_name_elsewhere:
            return "a later declaration of the same name replaces this one (both #if branches are read)"
        return "a declaration behind a macro or attribute the parser does not know, or inside a skipped group"
    if kind == "function" and re.fullmatch(r"_*[A-Z][A-Z0-9_]*", name):
        return "a macro call at file level (NAME(...)) reads as a function"
    if same_name_elsewhere:
        return "a declaration in a second #if branch, which ctags does not follow"
    return "a macro or attribute next to a declaration is read as its name"


if __name__ == "__main__":
    sys.exit(main())
