#!/usr/bin/env python3
"""File > Open File... in the real IDE, as a user uses it: the folder typed into the chooser's
name field, the "XML Files" filter chosen from its list by clicks, the chooser's list then shows
the folder's .xml and .xsd files and nothing else (the filter's several wildcards each match),
and the file typed and Return open it in an editor. Screenshots go into the work directory."""
import os
import re

import road

r = road.Road()
folder = os.path.join(r.work, "files")
os.makedirs(folder)
for name in ("board.xml", "schema.xsd", "notes.txt", "main.c"):
    with open(os.path.join(folder, name), "w") as f:
        f.write(f"<!-- {name} -->\n" if name.endswith((".xml", ".xsd")) else f"{name}\n")
ide = r.start_ide()


def chooser(text):
    """The open file chooser's section of the dump (its lines), or None."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("window QFileDialog"):
            end = next((j for j in range(i + 1, len(lines)) if lines[j].startswith("window ")), len(lines))
            return lines[i:end]
    return None


def shown_files(section):
    """The names the chooser's list shows (its "listView" or, in the detail view, "treeView")."""
    names, inside = [], False
    for line in section:
        if line.startswith("  view "):
            inside = line.split()[-1] in ("listView", "treeView")
            continue
        m = re.match(r"    row (.*?)( \|.*)? @-?\d+,-?\d+$", line)
        if inside and m:
            names.append(m.group(1))
    return sorted(names)


def combo_at(section, name):
    for line in section:
        m = re.match(rf"combo {re.escape(name)} \| (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            return m.group(1), (int(m.group(2)), int(m.group(3)))
    return None


if ide.menu("File", "Open File..."):
    section = ide.wait_for("the file chooser", chooser)
    if section:
        # The folder, typed into the name field (which has the keyboard) and Return.
        road.type_text(folder)
        road.key("Return")
        ide.wait_for("the chooser to show the folder",
                     lambda t: (combo_at(chooser(t) or [], "lookInCombo") or ("",))[0] == folder, 15)
        # The name field's completion list may still be open over the chooser: Escape closes it.
        if any(line.startswith("window QListView") for line in ide.dump().splitlines()):
            road.key("Escape")
            ide.wait_for("the completion list to close",
                         lambda t: not any(l.startswith("window QListView") for l in t.splitlines()), 10)
        r.check(chooser(ide.dump()) is not None, "the file chooser closed when the folder was typed")
        r.screenshot("folder")
        found = combo_at(chooser(ide.dump()) or [], "fileTypeCombo")
        if not found:
            r.fail("the file chooser shows no file type box")
        else:
            road.click(*found[1])
            rows = ide.wait_for("the file type list",
                                lambda t: re.findall(r"  listrow (.*) \| \d+ @(-?\d+),(-?\d+)", t) or None, 10) or []
            xml = next(((text, int(x), int(y)) for text, x, y in rows if text.startswith("XML Files")), None)
            if xml is None:
                r.fail(f"the file type list has no XML Files row: {[t for t, _, _ in rows]}")
                road.key("Escape")
            else:
                r.check(xml[0] == "XML Files (*.xml *.xsd *.xsl *.xslt)",
                        f"the XML filter reads {xml[0]!r}: its wildcards are not separated by blanks")
                # A row below the list's visible part is reached by typing its first letters,
                # as the list finds rows; Return picks it.
                road.type_text("XML")
                road.key("Return")
                picked = ide.wait_for("the XML filter to be chosen", lambda t: (combo_at(
                    chooser(t) or [], "fileTypeCombo") or ("",))[0].startswith("XML Files"), 10)
                r.check(picked, "typing XML and Return in the file type list did not choose the XML filter")
                shown = ide.wait_for("the XML files alone", lambda t: chooser(t) and shown_files(chooser(t)) ==
                                     ["board.xml", "schema.xsd"] and chooser(t) or None, 15)
                r.screenshot("xml-filter")
                if not shown:
                    r.fail(f"with the XML filter the chooser shows {shown_files(chooser(ide.last) or [])}, "
                           "not board.xml and schema.xsd")
        # The file by its name, in the name field (Alt+N, its label's key): it opens in an editor.
        road.key("alt+n")
        road.type_text("board.xml")
        road.key("Return")
        opened = ide.wait_for("board.xml in an editor",
                              lambda t: any(p.endswith("board.xml") for p in road.editors(t)) and t or None, 20)
        if opened:
            r.screenshot("opened")

r.check(ide.exit() == 0, f"the IDE did not end with status 0 after Alt+F4: {ide.errors()[-2000:]}")
r.finish()
