#!/usr/bin/env python3
"""The windows and commands the IDE used to build but not reach, used as a user uses them on
the hello-cm3 example: a line bookmark set in the editor (Ctrl+F2) shows in the Bookmarks
window, F2 goes to it with a note in the status bar, Edit Bookmark opens the bookmark edit
dialog on it and the title typed there becomes the row's text, and the next start on the same
solution still has it (the session); the Keyboard Map opens from Help; Project Macros opens the macros
dialog; the Properties Window shows the project node selected in the Project Explorer; the
Disk Explorer opens from View > Tool Windows and lists the folders of the computer; a history
window's Edit... opens the bookmark edit dialog."""
import os
import re
import time

import road


def find_item(ide, name):
    """The path of plain menu texts to the command of that object name, from the menu bar."""
    def walk(path, items, depth):
        for item in items:
            if item["name"] == name and not item["submenu"]:
                return path + [item["text"]]
        for item in items:
            if item["submenu"] and item["enabled"]:
                road.click(*item["at"])
                sub = ide.wait_for(f"the submenu {item['text']}",
                                   lambda t: next((i for title, i in road.popups(t) if title == item["text"]), None),
                                   5, fail=False)
                found = walk(path + [item["text"]], sub or [], depth + 1)
                if found:
                    return found
                road.key("Left")
        return None
    for title in road.menubar(ide.dump()):
        items = ide.open_menu(title)
        found = walk([title], items or [], 1)
        ide.close_menus()
        if found:
            return found
    return None


def choose(ide, name):
    """Chooses the command of that object name by the mouse; True when it was clicked."""
    path = find_item(ide, name)
    if not r.check(path, f"no menu offers the command {name}"):
        return False
    items = ide.open_menu(path[0])
    for depth, text in enumerate(path[1:], start=1):
        item = next((i for i in items or [] if i["text"] == text), None)
        if not r.check(item and item["enabled"], f"{' > '.join(path[:depth + 1])} is missing or disabled"):
            ide.close_menus()
            return False
        road.click(*item["at"])
        if depth < len(path) - 1:
            items = ide.wait_for(f"the submenu {text}",
                                 lambda t: next((i for title, i in road.popups(t) if title == text), None), 5)
    return True


def open_main_c(ide, main_c):
    road.key("ctrl+o")
    opener = ide.wait_for("the quick-open popup or the file dialog",
                          lambda t: t if "window QuickOpenDialog" in t or "window QFileDialog" in t else None, 20)
    road.type_text("main.c" if opener and "window QuickOpenDialog" in opener else main_c)
    road.key("Return")
    return ide.wait_for("main.c in an editor with the keyboard",
                        lambda t: road.editors(t).get(main_c) if (road.editors(t).get(main_c) or {}).get("focus") else None,
                        20)


def bookmark_rows(text):
    return [cells for cells, _ in road.rows(text, "Bookmarks") if any("main.c :" in c for c in cells)]


r = road.Road()
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
user = os.path.join(r.work, "user")
ide = r.start_ide(solution, user=user)

# A line bookmark: the editor's mark reaches the Bookmarks window, and F2 goes to it.
choose(ide, "ShowBookmarksWindow")
ide.wait_for("the Bookmarks window", lambda t: t if "dock $ide_bookmarks_window Bookmarks" in t else None, 10)
editor = open_main_c(ide, main_c)
if editor:
    road.key("ctrl+Home", "Down", "Down", "Down")
    road.key("ctrl+F2")
    rows = ide.wait_for("the bookmark row of main.c line 4", lambda t: bookmark_rows(t), 10)
    r.check(rows and any("main.c : 4" in c for c in rows[0]), f"the Bookmarks window shows {rows}")
    r.screenshot("bookmark-set")
    road.key("ctrl+End")
    road.key("F2")
    at = ide.wait_for("F2 to go to the bookmark",
                      lambda t: t if (road.editors(t).get(main_c) or {}).get("caret") == 4 else None, 10)
    r.check(at and "main.c : 4" in road.status(at), f"F2 left the status {road.status(at or ide.last)!r}")

    # Edit Bookmark, chosen from its menu: the edit dialog on the selected row, with the line's
    # text as its title; the title typed there (OK by Return) is the row's text afterwards.
    if choose(ide, "BookmarkEdit"):
        shown = ide.wait_for("the bookmark edit dialog", lambda t: t if road.has_window(t, "BookmarkEditDialog") else None,
                             10)
        if shown:
            r.screenshot("edit-line-bookmark")
            r.check("OmbrelLineEdit" in road.focus(shown), f"the dialog's title field has no focus: {road.focus(shown)}")
            road.key("ctrl+a")
            road.type_text("the fourth line")
            road.key("Return")
            edited = ide.wait_for("the edited row in the Bookmarks window",
                                  lambda t: [c for c in bookmark_rows(t) if "the fourth line" in c] or None, 10)
            r.check(edited and any("main.c : 4" in c for c in edited[0]),
                    f"the Bookmarks window shows {bookmark_rows(ide.last)} after the edit")
            r.check(not road.has_window(ide.last, "BookmarkEditDialog"), "the edit dialog is still open after OK")
            r.screenshot("bookmark-edited")

# The Keyboard Map lists the commands.
if choose(ide, "HelpKeyboardMap"):
    shown = ide.wait_for("the keyboard map", lambda t: t if road.has_window(t, "KeyboardMapDialog") else None, 10)
    if shown:
        r.screenshot("keyboard-map")
    road.key("Escape")

# Project Macros: the macros dialog with the system macros.
if choose(ide, "ViewProjectMacros"):
    shown = ide.wait_for("the macros dialog", lambda t: t if road.has_window(t, "MacroDialog") else None, 10)
    r.check(shown and "label System macros:" in shown, "the macros dialog shows no system macros")
    if shown:
        r.screenshot("macros")
    road.key("Escape")

# The Properties Window follows the Project Explorer's selection.
choose(ide, "ShowPropertiesWindow")
text = ide.wait_for("the Project Explorer's project row",
                    lambda t: t if any(c and c[0] == "Project 'hello'" for c, _ in road.rows(t, "Project Explorer")) else None,
                    10)
if text:
    at = next(p for c, p in road.rows(text, "Project Explorer") if c and c[0] == "Project 'hello'")
    road.click(*at)
    # A project's own settings: its type among them, which a file's list has not.
    shown = ide.wait_for("the project's properties", lambda t: t if any(
        c and c[0].strip() == "Project Type" for c, _ in road.rows(t, "Properties Window")) else None, 10)
    r.check(shown, f"the Properties Window does not show the project: {road.rows(ide.last, 'Properties Window')[:8]}")
    r.screenshot("project-properties")

# The Disk Explorer.
if choose(ide, "ShowDiskExplorerWindow"):
    shown = ide.wait_for("the Disk Explorer's folders", lambda t: road.rows(t, "Disk Explorer") or None, 10)
    r.check(shown, "the Disk Explorer shows nothing")
    r.screenshot("disk-explorer")

# A history window's Edit... opens the bookmark edit dialog on the row.
choose(ide, "ShowFavoritesWindow")
text = ide.wait_for("a favourite", lambda t: t if road.rows(t, "Favorites") else None, 10)
edit = None
for cells, at in (road.rows(text, "Favorites") if text else [])[:4]:
    # A group heading has no Edit...; a favourite has.
    road.click(*at, button=3)
    items = ide.wait_for("the row's context menu", lambda t: road.popups(t)[0][1] if road.popups(t) else None, 5)
    edit = next((i for i in items or [] if i["text"] == "Edit..."), None)
    if edit:
        break
    ide.close_menus()
if r.check(edit, "no favourite's context menu offers Edit..."):
    road.click(*edit["at"])
    shown = ide.wait_for("the bookmark edit dialog", lambda t: t if road.has_window(t, "BookmarkEditDialog") else None, 10)
    if shown:
        r.screenshot("edit-bookmark")
    road.key("Escape")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")

# The next start on the solution keeps the bookmark (the session file).
again = r.start_ide(solution, user=user)
choose(again, "ShowBookmarksWindow")
rows = again.wait_for("the kept bookmark", lambda t: bookmark_rows(t), 10)
r.check(rows and any("main.c : 4" in c for c in rows[0]), f"the next start's Bookmarks window shows {rows}")
r.check(again.exit() == 0, "the second start did not end with status 0")
r.finish()
