#!/usr/bin/env python3
"""Editing and desktop commands a menu walk found doing nothing, used by the mouse in the real
IDE as a user does, first with nothing open, then on a copy of the hello-cm3 example:

- with no solution and no document: Edit > Clipboard > Clear Clipboard, Edit > Macros > Start
  Recording and every Edit > Templates entry are disabled (nothing to act on);
- Edit > Templates > for loop with the caret at the end of main.c: the template goes in at the
  caret, the status bar says "Expanded template 'for loop'", and Ctrl+S writes exactly the old
  text followed by the template's lines;
- View > Status Bar > Copy Message: the clipboard (xclip) holds the status bar's message as it
  read before the menu opened (not the menu item's own status tip); Edit > Clipboard > Clear
  Clipboard is then enabled and empties it, and is disabled again;
- File > Show In File Manager and Tools > Folders > Open Packages Folder where no file manager
  can be started (xdg-open off the PATH): a box says "Cannot start file manager";
- Search > Replace In Files...: the Find And Replace window opens on its replace row; the find
  text and the replacement typed, its Replace In Files button replaces over the current project:
  main.c (open in its editor, saved through it, no unsaved edits left) and startup.s (not open)
  hold on disk exactly what Python's str.replace makes of them, and the results say how many;
  replaced back with startup.s open holding an unsaved edit: its file stays, its editor takes
  the replacement beside the edit, and Ctrl+S writes both;
- a tool of the user's tools.xml (there before the start) is in the Tools menu and runs on the
  file selected in the Project Explorer (its cp makes main.c.copy, byte for byte main.c);
  Tools > Configure Tools opens that tools.xml.

    check_edit_commands_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import shutil
import subprocess
import time

import road

r = road.Road(tools=("xdotool", "import", "xclip"))
# The desktop's file manager is started as xdg-open: the IDE gets a PATH without it.
path = os.pathsep.join(d for d in os.environ.get("PATH", "").split(os.pathsep)
                       if d and not os.path.exists(os.path.join(d, "xdg-open")))
no_file_manager = {"PATH": path}


def item(items, name):
    return next((i for i in items or [] if i["text"].rstrip(".") == name), None)


def submenu_items(ide, top, name):
    """The items of a submenu of a top-level menu, opened by hovering; None when it has none."""
    items = ide.open_menu(top)
    entry = item(items, name)
    if not r.check(entry, f"the {top} menu has no {name}: {[i['text'] for i in items or []]}"):
        ide.close_menus()
        return None
    road.move(*entry["at"])
    shown = ide.wait_for(f"the submenu {top} > {name}",
                         lambda t: next((e for n, e in road.popups(t) if n == name), None), 10)
    ide.close_menus()
    return shown


def clipboard():
    done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, timeout=10)
    return done.stdout if done.returncode == 0 else None


def messages_shown(text):
    return road.box_text(text)


def answer_box(ide, what):
    """The message box's text once one shows, closed by Return; None when none showed."""
    shown = ide.wait_for(f"a box about {what}", lambda t: t if road.has_window(t, "OmbrelMessageBox") else None, 15)
    if not shown:
        return None
    said = messages_shown(shown)
    r.screenshot("box-" + what.replace(" > ", "-").replace(" ", "-"))
    road.key("Return")
    ide.wait_for("the box to close", lambda t: not road.has_window(t, "OmbrelMessageBox"), 10)
    return said


# 1. Nothing open: the commands with nothing to act on are disabled.
empty = r.start_ide(env=no_file_manager)
clip = submenu_items(empty, "Edit", "Clipboard")
r.check(clip and item(clip, "Clear Clipboard") and not item(clip, "Clear Clipboard")["enabled"],
        f"Edit > Clipboard > Clear Clipboard is enabled with nothing open: {item(clip, 'Clear Clipboard')}")
macros = submenu_items(empty, "Edit", "Macros")
r.check(macros and item(macros, "Start Recording") and not item(macros, "Start Recording")["enabled"],
        f"Edit > Macros > Start Recording is enabled with nothing open: {item(macros, 'Start Recording')}")
templates = submenu_items(empty, "Edit", "Templates")
enabled = [i["text"] for i in templates or [] if i["enabled"] and i["text"]]
r.check(templates and not enabled, f"Edit > Templates has entries enabled with no editor open: {enabled}")
r.screenshot("nothing-open")
empty.kill()

# 2. The example, main.c open.
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
startup_s = os.path.join(folder, "startup.s")
with open(main_c, encoding="utf-8") as f:
    original = f.read()
# The user's external tools file, there before the IDE starts: one tool that copies a C file.
user = os.path.join(r.work, "user-tools")
tools_xml = os.path.join(user, "DravoWorks for ARM", "tools.xml")
os.makedirs(os.path.dirname(tools_xml))
with open(tools_xml, "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<ombrel>\n  <tools>\n'
            '    <item name="CopySource" wait="yes">\n      <menu>Cop&amp;y Source</menu>\n'
            '      <message>Copying</message>\n      <commands>cp $(InputPath) $(InputPath).copy</commands>\n'
            '      <match>*.c</match>\n    </item>\n  </tools>\n</ombrel>\n')
ide = r.start_ide(solution, env=no_file_manager, user=user)
opened = ide.open_file(main_c)
if not opened:
    r.finish()
if not opened["focus"]:
    road.click(opened["x"] + 1, opened["y"])
    ide.wait_for("main.c to take the keyboard", lambda t: (road.editors(t).get(main_c) or {}).get("focus"), 10)
road.key("ctrl+End")
last_line = len(original.split("\n"))  # the empty line after the final line end
ide.wait_for(f"the caret on line {last_line}", lambda t: (road.editors(t).get(main_c) or {}).get("caret") == last_line,
             10)

# The template goes in at the caret (its menu entry shows its key after a tab).
items = ide.open_menu("Edit")
entry = item(items, "Templates")
if r.check(entry, "the Edit menu has no Templates"):
    road.move(*entry["at"])
    entries = ide.wait_for("the Templates submenu",
                           lambda t: next((e for n, e in road.popups(t) if n == "Templates"), None), 10) or []
    # The dump shows the tab before the key as a blank.
    loop = next((e for e in entries if e["text"].startswith("for loop ")), None)
    if r.check(loop and loop["enabled"], f"Edit > Templates > for loop is missing or disabled: {loop}"):
        road.click(*loop["at"])
    else:
        ide.close_menus()
said = ide.wait_for("the template's message", lambda t: t if road.status(t) == "Expanded template 'for loop'" else None,
                    10)
r.screenshot("template-inserted")
r.check(said, f"Edit > Templates > for loop: the status bar says {road.status(ide.last)!r}")
editor = road.editors(ide.last).get(main_c) or {}
r.check(editor.get("caret") == last_line and editor.get("focus"),
        f"after the template the caret is on line {editor.get('caret')} (focus {editor.get('focus')}), "
        f"line {last_line} (the template's first) expected")
# Copy Message copies what the status bar said before the menu opened.
shown = road.status(ide.dump())
r.check(shown == "Expanded template 'for loop'", f"the status bar says {shown!r} before Copy Message")
r.check(shown, "the status bar shows no message to copy")
ide.menu("View", "Status Bar", "Copy Message")
copied = None
deadline = time.time() + 10
while time.time() < deadline and copied != shown:
    time.sleep(0.2)
    copied = clipboard()
r.check(copied == shown, f"View > Status Bar > Copy Message put {copied!r} on the clipboard, not {shown!r}")
clip = submenu_items(ide, "Edit", "Clipboard")
if r.check(clip and (item(clip, "Clear Clipboard") or {}).get("enabled"),
           "Edit > Clipboard > Clear Clipboard is disabled with text on the clipboard"):
    ide.menu("Edit", "Clipboard", "Clear Clipboard")
    deadline = time.time() + 10
    while time.time() < deadline and clipboard():
        time.sleep(0.2)
    r.check(not clipboard(), f"Clear Clipboard left {clipboard()!r} on the clipboard")
    clip = submenu_items(ide, "Edit", "Clipboard")
    r.check(clip and not (item(clip, "Clear Clipboard") or {}).get("enabled", True),
            "Edit > Clipboard > Clear Clipboard is still enabled with the clipboard empty")

road.key("ctrl+s")
template = "for (; ; )\n{\n}\n"
on_disk = road.wait_file(main_c, (original + template).encode())
r.check(on_disk == (original + template).encode(),
        f"main.c after the template and Ctrl+S ends {on_disk[-80:]!r}, not {(original + template)[-80:]!r}")

# Without a file manager the desktop commands say so.
ide.activate()
for path_ in (("File", "Show In File Manager"), ("Tools", "Folders", "Open Packages Folder")):
    ide.menu(*path_)
    said = answer_box(ide, " > ".join(path_))
    r.check(said and "Cannot start file manager" in said,
            f"{' > '.join(path_)} with no file manager showed {said!r}, not \"Cannot start file manager\"")
r.screenshot("no-file-manager")

# Replace In Files over the current project.
with open(main_c, encoding="utf-8") as f:
    main_before = f.read()
with open(startup_s, encoding="utf-8") as f:
    startup_before = f.read()
old, new = "__stack_end__", "__stack_top__"
count = main_before.count(old) + startup_before.count(old)
r.check(main_before.count(old) and startup_before.count(old), f"{old} is not in both main.c and startup.s")
ide.activate()
ide.menu("Search", "Replace In Files")


def combo(text, name):
    m = re.search(r"^combo " + re.escape(name) + r" \| (.*) @(-?\d+),(-?\d+)$", text, re.M)
    return (m.group(1), (int(m.group(2)), int(m.group(3)))) if m else None


window = ide.wait_for("the Find And Replace window on its replace row",
                      lambda t: t if combo(t, "find-window-replace-combo:flat") else None, 20)
r.screenshot("replace-in-files-window")
if window:
    scope = combo(window, "find-window-look-in-combo:flat")
    if r.check(scope, "the Find And Replace window shows no scope list"):
        # Current Project is the third scope.
        road.click(*scope[1])
        time.sleep(0.5)
        road.key("Home", "Down", "Down", "Return")
        r.check(ide.wait_for("the project scope", lambda t: (combo(t, "find-window-look-in-combo:flat") or ("",))[0]
                             == "Current Project", 10), "the scope list did not take Current Project")
    for name, value in (("find-window-find-combo:flat", old), ("find-window-replace-combo:flat", new)):
        field = combo(ide.dump(), name)
        road.click(*field[1])
        road.key("ctrl+a")
        road.type_text(value)
        ide.wait_for(f"{value} in {name}", lambda t: (combo(t, name) or ("",))[0] == value, 10)
    button = road.tools(ide.dump(), "Find And Replace").get("replace-all")
    if r.check(button and button[1], f"the window's replace button is missing or disabled: {button}"):
        # Files on disk are rewritten: it asks first, naming how many; No leaves them alone.
        question = f"Replace {count} matches in 2 files?"
        road.click(*button[2])
        shown = ide.wait_for("the question before replacing in files", lambda t: t if road.has_window(
            t, "OmbrelMessageBox") else None, 20)
        r.screenshot("replace-in-files-question")
        r.check(shown and question in messages_shown(shown), f"replacing in files asked {messages_shown(shown or '')}, "
                                                               f"not {question!r}")
        road.key("Escape")
        ide.wait_for("the question to close", lambda t: not road.has_window(t, "OmbrelMessageBox"), 10)
        with open(main_c, encoding="utf-8") as f:
            r.check(f.read() == main_before, "No to the question before replacing in files changed main.c")
        with open(startup_s, encoding="utf-8") as f:
            r.check(f.read() == startup_before, "No to the question before replacing in files changed startup.s")
        road.click(*button[2])
        said = answer_box(ide, "Replace In Files")
        r.check(said and question in said, f"replacing in files asked {said!r}, not {question!r}")
        summary = f"Replace complete -- {count} replaced in 2 files"
        done = ide.wait_for(f"the results to say {summary!r}",
                            lambda t: t if any(c[0] == summary for c, _ in road.rows(t, "Find And Replace")) else None,
                            30)
        r.screenshot("replace-in-files-done")
        wanted_main = main_before.replace(old, new)
        wanted_startup = startup_before.replace(old, new)
        r.check(road.wait_file(main_c, wanted_main.encode()) == wanted_main.encode(),
                "main.c on disk is not the replaced text")
        r.check(road.wait_file(startup_s, wanted_startup.encode()) == wanted_startup.encode(),
                "startup.s on disk is not the replaced text")
        after = ide.dump()
        lines = after.splitlines()
        main_line = next((i for i, l in enumerate(lines) if l.startswith(f"editor {main_c} ")), None)
        r.check(main_line is not None and (main_line + 1 >= len(lines) or lines[main_line + 1] != "  modified"),
                "main.c's editor is missing or holds unsaved edits after the replace")
        r.check(not road.has_window(after, "OmbrelMessageBox"),
                f"a box showed after the replace: {messages_shown(after)}")

        # Back again with startup.s open holding an edit of the user's: its editor takes the
        # replacement and keeps both unsaved (its file stays as it was), until Ctrl+S.
        opened = ide.open_file(startup_s)
        if opened:
            if not opened["focus"]:
                road.click(opened["x"] + 1, opened["y"])
            road.key("ctrl+Home")
            road.type_text("@ mine ")
            ide.wait_for("startup.s to show its edit", lambda t: "  modified" in t.split(f"editor {startup_s} ", 1)[-1]
                         .split("\n")[1:2], 10)
            for name, value in (("find-window-find-combo:flat", new), ("find-window-replace-combo:flat", old)):
                field = combo(ide.dump(), name)
                road.click(*field[1])
                road.key("ctrl+a")
                road.type_text(value)
                ide.wait_for(f"{value} in {name}", lambda t: (combo(t, name) or ("",))[0] == value, 10)
            button = road.tools(ide.dump(), "Find And Replace").get("replace-all")
            road.click(*button[2])
            said = answer_box(ide, "Replace In Files back")
            r.check(said and question in said, f"replacing back asked {said!r}, not {question!r}")
            ide.wait_for(f"the results to say {summary!r} again",
                         lambda t: t if any(c[0] == summary for c, _ in road.rows(t, "Find And Replace")) else None, 30)
            r.check(road.wait_file(main_c, main_before.encode()) == main_before.encode(),
                    "main.c on disk is not its text before the first replace after replacing back")
            with open(startup_s, encoding="utf-8") as f:
                r.check(f.read() == wanted_startup, "the replace wrote startup.s past its editor's unsaved edit")
            shown = road.editors(ide.dump()).get(startup_s) or {}
            if shown and not shown["focus"]:
                road.click(shown["x"] + 1, shown["y"])
                ide.wait_for("startup.s to take the keyboard",
                             lambda t: (road.editors(t).get(startup_s) or {}).get("focus"), 10)
            road.key("ctrl+s")
            mine = ("@ mine " + startup_before).encode()
            r.check(road.wait_file(startup_s, mine) == mine,
                    "startup.s saved after the replace is not the user's edit with the text replaced back")

# The user's tool is in the Tools menu and runs on the file selected in the Project Explorer:
# with a selection that holds no file it matches (startup.s for a tool of *.c files, or nothing
# selected) it is disabled.
def explorer_row(name):
    return next((at for cells, at in road.rows(ide.dump(), "Project Explorer") if cells[0] == name), None)


def copy_tool_entry():
    ide.activate()
    tools = ide.open_menu("Tools") or []
    ide.close_menus()
    return item(tools, "Copy Source"), [i["text"] for i in tools]


for name, clicks in (("startup.s", ()), ("startup.s", ("ctrl",))):
    row = explorer_row(name)
    if not r.check(row, f"the Project Explorer shows no {name} row"):
        break
    road.click(*row)
    if clicks:
        # Ctrl and a click on the selected row take the selection away: nothing is selected.
        subprocess.run(["xdotool", "keydown", "ctrl"], check=False)
        road.click(*row)
        subprocess.run(["xdotool", "keyup", "ctrl"], check=False)
    ide.dump()
    entry, listed = copy_tool_entry()
    state = "nothing selected" if clicks else f"{name} selected"
    r.check(entry and not entry["enabled"],
            f"Tools > Copy Source (a tool of *.c files) is {'missing' if not entry else 'enabled'} with {state}: {listed}")
    r.screenshot("user-tool-" + state.replace(" ", "-").replace(".", "-"))
row = explorer_row("main.c")
if r.check(row, "the Project Explorer shows no main.c row"):
    road.click(*row)
    ide.dump()
    copy_tool, listed = copy_tool_entry()
    r.check(copy_tool and copy_tool["enabled"], f"the Tools menu lists no enabled Copy Source from tools.xml with "
                                                f"main.c selected: {listed}")
    ide.menu("Tools", "Copy Source")
    with open(main_c, "rb") as f:
        source = f.read()
    copied = road.wait_file(main_c + ".copy", source, 30)
    r.screenshot("user-tool-ran")
    r.check(copied == source, f"Tools > Copy Source made {len(copied)} bytes at main.c.copy, not main.c's {len(source)}")
# Configure Tools opens that file.
ide.menu("Tools", "Configure Tools")
shown = ide.wait_for("the tools file in an editor", lambda t: road.editors(t).get(tools_xml), 20)
r.check(shown, f"Tools > Configure Tools opened no editor of {tools_xml}: {list(road.editors(ide.last))}")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
