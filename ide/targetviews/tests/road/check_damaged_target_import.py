#!/usr/bin/env python3
"""Importing a damaged target definitions file in the real IDE, as a user does it: the Targets
window's list exported by its context menu, the export cut to two thirds (as a full disk leaves
it), then imported by the same menu. The IDE says so (the status bar's error) naming the file,
the line xmllint gives for the damage and a column; the Targets list keeps every row it had, and so does
the next start. Screenshots go into the work directory."""
import os
import re
import subprocess

import road

r = road.Road()
user = os.path.join(r.work, "user")
exported = os.path.join(r.work, "targets.xml")
cut = os.path.join(r.work, "cut.xml")


def target_rows(text):
    return [cells[0] for cells, _ in road.rows(text, "Targets")]


def shown_texts(text):
    """What the status bar and every box say, joined."""
    return " ".join([road.status(text)] + [line.split(" ", 1)[1] for line in text.splitlines()
                                           if line.startswith(("message ", "label ")) and " " in line])


def chooser(text):
    return any(line.startswith("window QFileDialog") for line in text.splitlines())


def menu_item(ide, caption):
    """Right-clicks the Targets list's first row and picks the context menu's item."""
    found = ide.wait_for("the Targets rows", lambda t: road.rows(t, "Targets") or None, 20)
    if not found:
        return False
    road.click(*found[0][1], button=3)
    items = ide.wait_for("the Targets context menu",
                         lambda t: next((m[1] for m in road.popups(t)
                                         if any(i["text"] == caption for i in m[1])), None), 10)
    if not items:
        return False
    road.click(*next(i for i in items if i["text"] == caption)["at"])
    return True


def choose_file(ide, path):
    if not ide.wait_for("the file chooser", chooser, 15):
        return False
    road.type_text(path)
    road.key("Return")
    return ide.wait_for("the chooser to close", lambda t: not chooser(t), 15) is not None


ide = r.start_ide(user=user)
if not ide.open_window("Targets"):
    r.finish()
before = ide.wait_for("the Targets list", lambda t: target_rows(t) or None, 20) or []
r.check(len(before) > 0, "the Targets window lists no targets")

# The list exported whole, then cut short.
if menu_item(ide, "Export Target Definitions To XML") and choose_file(ide, exported):
    ide.wait_for("the export", lambda t: os.path.exists(exported) or None, 15)
if not os.path.exists(exported):
    r.fail("the export wrote no file")
    r.finish()
with open(exported, "rb") as f:
    data = f.read()
with open(cut, "wb") as f:
    f.write(data[: len(data) * 2 // 3])
lint = subprocess.run(["xmllint", "--noout", cut], capture_output=True, text=True)
first = re.search(re.escape(cut) + r":(\d+): parser error", lint.stderr)
if not first:
    r.fail(f"xmllint found nothing wrong in the cut file: {lint.stderr!r}")
    r.finish()

# The cut file imported: told with its file, line and column; the rows stay.
if menu_item(ide, "Import Target Definitions From XML") and choose_file(ide, cut):
    shown = ide.wait_for("a message that names the cut file", lambda t: shown_texts(t) if cut in shown_texts(t) else None, 20)
    r.screenshot("damaged-import")
    if shown:
        place = re.search(re.escape(cut) + r":(\d+):(\d+): \S", shown)
        r.check(place is not None, f"the message does not give the file, line and column: {shown!r}")
        if place:
            r.check(place.group(1) == first.group(1),
                    f"the message names line {place.group(1)}, xmllint line {first.group(1)}: {shown!r}")
after = ide.wait_for("the Targets list", lambda t: target_rows(t) or None, 10, fail=False) or []
r.check(after == before, f"the Targets list changed from {before} to {after} after a failed import")
r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")

# The next start lists the same targets.
ide = r.start_ide(user=user)
if ide.open_window("Targets"):
    again = ide.wait_for("the Targets list", lambda t: target_rows(t) or None, 20, fail=False) or []
    r.check(again == before, f"the next start lists {again}, not {before}")
    r.screenshot("next-start")
r.check(ide.exit() == 0, f"the second start did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
