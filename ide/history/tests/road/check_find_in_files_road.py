#!/usr/bin/env python3
"""Find in Files over a folder tree in the Find And Replace window of the real IDE, started on a
copy of the hello-cm3 example and used by the mouse and keys:

- a tree of 75 C sources in 10 folders, each with a few lines holding the text, searched with
  the scope "Folder And Sub-folders", the folder and the file pattern typed into the window's
  fields: the list holds a group per file, in the folders' order by name, with the file's
  matching lines as grep -rn finds them, and ends with "Find complete" (the tree is small
  enough for the window dump to list every row; bench/find_window.cpp times 100 MB);
- the last result, reached by End and Up and opened by Return, opens its file with the caret on
  its line.
"""
import os
import re
import subprocess
import time

import road

NEEDLE = "needle_in_tree"

r = road.Road()
solution = r.copy_example("hello-cm3")
tree = os.path.join(r.work, "tree")
for f in range(75):
    folder = os.path.join(tree, f"part{f % 10}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"source{f:03d}.c"), "w", encoding="utf-8") as out:
        for line in range(1, 61):
            if line % 17 == f % 17:
                out.write(f"    status = {NEEDLE}({f}, {line});\n")
            else:
                out.write(f"    value_{line} = compute({line});\n")
# What grep finds, in the window's order (folders, then files, by name).
grep = subprocess.run(["grep", "-rn", "--include=*.c", "-F", "-e", NEEDLE, tree], capture_output=True, text=True)
found = sorted((path, int(line), text.strip()) for path, line, text in
               (g.split(":", 2) for g in grep.stdout.splitlines()))
r.check(len(found) > 250, f"grep found {len(found)} lines in the tree")
# The list as it must read: each file's group (named by the file first), its lines, the end.
expected = []
for path, line, text in found:
    name = os.path.basename(path)
    if not expected or expected[-1][0] != name:
        expected.append((name, []))
    expected[-1][1].append(text)

ide = r.start_ide(solution)


def combo(text, name):
    m = re.search(r"^combo " + re.escape(name) + r" \| (.*) @(-?\d+),(-?\d+)$", text, re.M)
    return (m.group(1), (int(m.group(2)), int(m.group(3)))) if m else None


def results(text):
    return [c[0] for c, _ in road.rows(text, "Find And Replace")]


def fill(name, value):
    """Types the value into the window's combo box of that name."""
    field = combo(ide.dump(), name)
    if not r.check(field, f"the Find And Replace window shows no {name}"):
        return False
    road.click(*field[1])
    road.key("ctrl+a")
    road.type_text(value)
    return bool(ide.wait_for(f"{value} in {name}", lambda t: (combo(t, name) or ("",))[0] == value, 10))


def folder_field(text):
    return next((f for f in road.fields(text, "Find And Replace") if f["kind"] == "edit"), None)


def fill_folder(value):
    """Types the folder into the folder row's field (the options show it for a folder scope)."""
    field = ide.wait_for("the folder field", folder_field, 10, fail=False)
    if not r.check(field, "the Find And Replace window shows no folder field"):
        return False
    road.click(*field["at"])
    road.key("ctrl+a")
    road.type_text(value)
    return bool(ide.wait_for(f"{value} in the folder field", lambda t: (folder_field(t) or {}).get("text") == value, 10))


ide.activate()
if not combo(ide.dump(), "find-window-look-in-combo:flat"):
    ide.open_window("Find And Replace")
scope = ide.wait_for("the Find And Replace window",
                     lambda t: combo(t, "find-window-look-in-combo:flat"), 20, fail=False)
if r.check(scope, "the Find And Replace window shows no scope list"):
    # Folder And Sub-folders is the scope before the last one.
    road.click(*scope[1])
    # The keys go to the list once it shows.
    ide.wait_for("the scope list to open", lambda t: t if re.search(r"^list \d+$", t, re.M) else None, 30)
    road.key("End", "Up", "Return")
    r.check(ide.wait_for("the folder tree scope", lambda t: (combo(t, "find-window-look-in-combo:flat") or ("",))[0]
                         == "Folder And Sub-folders", 10), "the scope list did not take Folder And Sub-folders")
    if fill_folder(tree) and fill("find-window-file-match-combo:flat", "*.c") \
            and fill("find-window-find-combo:flat", NEEDLE):
        r.milestone("searching")
        road.key("Return")
        shown = ide.wait_for("the whole list", lambda t: (lambda rows: rows if rows and rows[-1] == "Find complete"
                                                          else None)(results(t)), 30)
        r.screenshot("find-in-files-results")
        listed = []
        for row in (shown or [])[:-1]:
            if row.startswith("source"):
                listed.append((row.split(" -- ")[0], []))
            elif listed:
                listed[-1][1].append(row)
        r.check(listed == expected, f"the results list reads {listed[:2]} ... {listed[-2:]} ({len(listed)} files), "
                                    f"not {expected[:2]} ... {expected[-2:]} ({len(expected)} files)")
        # The last result: End goes to Find complete, Up to the result above it.
        rows = road.rows(ide.last, "Find And Replace")
        if r.check(rows, "the results list shows no row"):
            road.click(*rows[1][1])
            road.key("End")
            time.sleep(0.5)
            r.screenshot("find-in-files-end")
            last_path, last_line, last_text = found[-1]
            road.key("Up", "Return")
            editor = ide.wait_for(f"{os.path.basename(last_path)} on line {last_line}",
                                  lambda t: (lambda e: e if e.get("caret") == last_line else None)(
                                      road.editors(t).get(last_path) or {}), 20)
            r.screenshot("find-in-files-last-opened")
            r.check(editor, f"Return on the last result ({last_text}) opened no editor of {last_path} on line "
                            f"{last_line}: { {p: e.get('caret') for p, e in road.editors(ide.last).items()} }")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
