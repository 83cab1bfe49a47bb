#!/usr/bin/env python3
"""History menus, the All DravoOmbrel find and the places of quick open and the Open File
dialog, on the real IDE started on a copy of the hello-cm3 example and used by keys and the
mouse:

- main.c and startup.s opened through quick open land in File > Recent Files and File > Most
  Visited Files; choosing main.c there after closing it opens it again; the solution is in
  File > Recent Solutions and Most Visited Solutions; a help page shown from the Contents
  window is in View > Browser > History and Most Visited Pages, and choosing it there shows it
  again; Edit > Bookmarks > Favorites lists the built-in favourites and ends with its window's
  command, which shows the Favorites window; View > Tasks says "(No History)".
- Find in Files with the scope "All DravoOmbrel" lists the open editor whose name holds the
  text and the help pages whose titles or words hold it.
- Quick open's Macros place lists the project's directory macros with the folders the
  project's properties give; in the Open File dialog, Recent Files lists the files opened
  before and Files in Project the project's files (those of the .wzp file).
"""
import os
import re
import time
import xml.etree.ElementTree as ElementTree

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
example = os.path.dirname(solution)
ide = r.start_ide(solution)


def popup(title):
    text = ide.dump()
    return next((items for name, items in road.popups(text) if name == title), None)


def open_submenu(*path):
    """Opens the menu path by the mouse, leaving the last submenu open; its items."""
    items = ide.open_menu(path[0])
    for name in path[1:]:
        if items is None:
            return None
        item = next((i for i in items if i["text"].rstrip(".") == name), None)
        if item is None or not item["submenu"]:
            r.fail(f"{' > '.join(path)}: no submenu {name!r} in {[i['text'] for i in items]}")
            ide.close_menus()
            return None
        road.move(*item["at"])
        items = ide.wait_for(f"the submenu {name}", lambda t: next((e for n, e in road.popups(t) if n == name), None), 10)
    return items


def entries(items):
    """The chosen-able rows of a history menu: enabled, with a text, not the Manage command's title."""
    return [i for i in items if i["enabled"] and i["text"]]


def window_rows(text, class_name):
    """The list rows a top-level window of the class shows, without their places."""
    start = text.find("window " + class_name)
    if start < 0:
        return []
    end = text.find("\nwindow ", start + 1)
    part = text[start:end if end >= 0 else len(text)]
    return [l.strip()[len("row "):].rsplit(" @", 1)[0] for l in part.splitlines() if l.strip().startswith("row ")]


def quick_open(name):
    road.key("ctrl+o")
    ide.wait_for("quick open", lambda t: road.has_window(t, "QuickOpenDialog"), 10)
    road.type_text(name)
    road.key("Return")
    return ide.wait_for(f"{name} in an editor",
                        lambda t: next((e for p, e in road.editors(t).items() if p.endswith("/" + name)), None), 20)


main_c = os.path.join(example, "main.c")
quick_open("main.c")
quick_open("startup.s")
quick_open("main.c")

# --- File > Recent Files and Most Visited Files --------------------------------------------
items = open_submenu("File", "Recent Files")
if items is not None:
    texts = [i["text"] for i in entries(items)]
    r.screenshot("recent-files")
    r.check(any("main.c" in t for t in texts) and any("startup.s" in t for t in texts),
            f"File > Recent Files lists {texts}, not main.c and startup.s")
    r.check(any(t.rstrip(".") == "Recent Files" for t in texts),
            f"File > Recent Files does not end with the Recent Files window's command: {texts}")
    ide.close_menus()
items = open_submenu("File", "Most Visited Files")
if items is not None:
    texts = [i["text"] for i in entries(items)]
    # main.c was opened twice, startup.s once: most visited first.
    files = [t for t in texts if ".c" in t or ".s" in t]
    r.check(len(files) >= 2 and "main.c" in files[0] and "startup.s" in files[1],
            f"File > Most Visited Files lists {texts}: main.c (twice) is not before startup.s")
    ide.close_menus()

# Closing main.c and choosing it in Recent Files opens it again.
ide.activate()
quick_open("main.c")
road.key("ctrl+F4")
ide.wait_for("main.c closed", lambda t: main_c not in road.editors(t), 10)
items = open_submenu("File", "Recent Files")
entry = next((i for i in entries(items or []) if "main.c" in i["text"]), None)
if r.check(entry, "no main.c entry in File > Recent Files to choose"):
    road.click(*entry["at"])
    r.check(ide.wait_for("main.c opened from Recent Files", lambda t: main_c in road.editors(t), 20),
            "choosing main.c in File > Recent Files opened no editor on it")
ide.close_menus()

for menu in ("Recent Solutions", "Most Visited Solutions"):
    items = open_submenu("File", menu)
    if items is not None:
        texts = [i["text"] for i in entries(items)]
        r.check(any("hello-cm3" in t for t in texts), f"File > {menu} lists {texts}, not the hello-cm3 solution")
        ide.close_menus()

# --- View > Tasks, Edit > Bookmarks > Favorites -----------------------------------------------
items = open_submenu("View", "Tasks")
if items is not None:
    r.check([i["text"] for i in items if i["text"]] == ["(No History)"] and not any(i["enabled"] for i in items),
            f"View > Tasks on an empty task list shows {[(i['text'], i['enabled']) for i in items]}")
    ide.close_menus()
items = open_submenu("Edit", "Bookmarks", "Favorites")
if items is not None:
    rows = entries(items)
    r.screenshot("favorites-menu")
    r.check(len(rows) >= 2, f"Edit > Bookmarks > Favorites lists {[i['text'] for i in rows]}: no built-in favourites")
    manage = rows[-1] if rows else None
    if manage and r.check(manage["text"].rstrip(".") == "Favorites",
                          f"Favorites menu ends with {manage['text']!r}, not the Favorites window's command"):
        road.click(*manage["at"])
        r.check(ide.wait_for("the Favorites window", lambda t: "dock $ide_favorites_window Favorites" in t, 10),
                "choosing Favorites at the end of its menu showed no Favorites window")
    ide.close_menus()

# --- View > Browser > History: a help page seen from the Contents window ----------------------
if ide.menu("Help", "Contents"):
    row = ide.wait_for("the help contents", lambda t: next(
        (at for cells, at in road.rows(t, "Contents") if cells[0].strip() == "Getting Started"), None), 20)
    if row:
        road.click(*row)
        ide.wait_for("the Getting Started page", lambda t: "helpview Getting Started |" in t, 20)
    ide.activate()
for menu in ("History", "Most Visited Pages"):
    items = open_submenu("View", "Browser", menu)
    page = next((i for i in entries(items or []) if i["text"] == "Getting Started"), None)
    if r.check(page, f"View > Browser > {menu} lists {[i['text'] for i in entries(items or [])]}, "
                     "not the Getting Started page shown before"):
        if menu == "History":
            road.click(*page["at"])
            r.check(ide.wait_for("the page again", lambda t: "helpview Getting Started |" in t, 20),
                    "choosing Getting Started in View > Browser > History showed no page")
    ide.close_menus()

# --- Find in Files, All DravoOmbrel ---------------------------------------------------------------
ide.activate()
quick_open("main.c")
road.key("ctrl+shift+f")
if ide.wait_for("the Find in Files dialog", lambda t: road.has_window(t, "FindFilesDialog"), 10):
    road.key("ctrl+a")
    road.type_text("main")
    road.key("Return")
    ide.wait_for("the solution's results", lambda t: "Find complete" in " ".join(
        c[0] for c, _ in road.rows(t, "Find And Replace")), 30)


def combo(text, name):
    m = re.search(r"^combo " + re.escape(name) + r" \| (.*) @(-?\d+),(-?\d+)$", text, re.M)
    return (m.group(1), (int(m.group(2)), int(m.group(3)))) if m else None


# The Find And Replace window's own scope list ends with All DravoOmbrel.
scope = combo(ide.dump(), "find-window-look-in-combo:flat")
if r.check(scope, "the Find And Replace window shows no scope list"):
    road.click(*scope[1])
    # The keys go to the list once it shows.
    ide.wait_for("the scope list to open", lambda t: t if re.search(r"^list \d+$", t, re.M) else None, 30)
    road.key("End", "Return")
    chosen = ide.wait_for("the All DravoOmbrel scope", lambda t: (combo(t, "find-window-look-in-combo:flat") or ("",))[0]
                          == "All DravoOmbrel", 10)
    find = combo(ide.dump(), "find-window-find-combo:flat")
    if chosen and find:
        road.click(*find[1])
        road.key("ctrl+a")
        road.type_text("main")
        road.key("Return")
        found = ide.wait_for("the All DravoOmbrel results", lambda t: t if "Find complete" in [
            c[0].strip() for c, _ in road.rows(t, "Find And Replace")] else None, 30)
        r.screenshot("find-all-results")
        if found:
            shown = [c[0].strip() for c, _ in road.rows(found, "Find And Replace")]
            # The project's main.c (its editor's hit has the same place, so it is listed once), and
            # the help pages whose words begin with the text (Getting Started says "stops in main").
            r.check("Projects" in shown and main_c in shown,
                    f"All DravoOmbrel for 'main' lists no Projects group with {main_c}: {shown}")
            r.check("Index" in shown and any(row.endswith("> Getting Started") for row in shown),
                    f"All DravoOmbrel for 'main' lists no help index hit on Getting Started: {shown}")

# --- Quick open's Macros, the Open File dialog's Recent Files and Files in Project ----------------
ide.activate()
road.key("ctrl+o")
ide.wait_for("quick open", lambda t: road.has_window(t, "QuickOpenDialog"), 10)
road.type_text("$")
listed = ide.wait_for("quick open's Macros place",
                      lambda t: [row for row in window_rows(t, "QuickOpenDialog") if row.startswith("$(")], 10)
r.screenshot("quick-open-macros")
shown = " ".join(str(x) for x in (listed or []))
for macro in ("$(ProjectDir)", "$(SolutionDir)"):
    r.check(macro in shown, f"quick open's Macros place lists {listed}, not {macro}")
# $(ProjectDir) leads to the project's folder: its files are listed.
if listed and "$(ProjectDir)" in listed:
    road.key(*["Down"] * listed.index("$(ProjectDir)"), "Return")
    inside = ide.wait_for("the project's folder in quick open", lambda t: (lambda rows: rows if {
        "main.c", "startup.s", "hello-cm3.wzp"} <= set(rows) else None)(window_rows(t, "QuickOpenDialog")), 10)
    r.screenshot("quick-open-project-dir")
    r.check(inside, f"$(ProjectDir) in quick open lists {window_rows(ide.last, 'QuickOpenDialog')}, not the files of "
                    f"{example}")
road.key("Escape")
ide.wait_for("quick open closed", lambda t: not road.has_window(t, "QuickOpenDialog"), 10)

# Ctrl+O twice: quick open, then the Open File dialog over it.
road.key("ctrl+o")
ide.wait_for("quick open", lambda t: road.has_window(t, "QuickOpenDialog"), 10)
road.key("ctrl+o")
dialog = ide.wait_for("the Open File dialog", lambda t: t if road.has_window(t, "ProjectOpenDialog") else None, 10)


def button(text, label):
    m = re.search(r"^button " + re.escape(label) + r" @(-?\d+),(-?\d+)$", text, re.M)
    return (int(m.group(1)), int(m.group(2))) if m else None


if dialog:
    with open(solution, encoding="utf-8") as f:
        project_files = sorted({os.path.basename(e.get("file_name")) for e in ElementTree.parse(solution).iter("file")
                                if e.get("file_name")})
    for place, expected in (("Recent Files", ["main.c", "startup.s"]), ("Files in Project", project_files)):
        at = button(ide.dump(), place)
        if not r.check(at, f"the Open File dialog has no {place} button"):
            continue
        road.click(*at)
        rows = ide.wait_for(f"the {place} place", lambda t: (lambda rs: rs if all(
            any(e in row for row in rs) for e in expected) else None)(window_rows(t, "ProjectOpenDialog")), 10)
        r.screenshot(place.lower().replace(" ", "-"))
        r.check(rows, f"the Open File dialog's {place} lists {window_rows(ide.last, 'ProjectOpenDialog')}, not {expected}")
    road.key("Escape")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
