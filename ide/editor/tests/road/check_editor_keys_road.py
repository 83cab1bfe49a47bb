#!/usr/bin/env python3
"""The editor of the real IDE never writes a character the user did not type, used as a user
does on a copy of the hello-cm3 example (started with a backup depth of 2):

- main.c opened by quick-open, the caret at its start, one letter typed;
- with the keyboard in the editor, Alt and each menu title's letter (File, Edit, View, Search,
  Project, Build, Debug, Tools, Window, Help) opens that menu (seen in the window dump, and a
  screenshot of each), although tool-bar and tool-window buttons mark the same letters; Alt with
  any of those letters or a letter of no menu, Ctrl+Space and the Control keys that make control
  characters (Ctrl+@, Ctrl+^) type nothing;
- Ctrl+S three times, with a letter typed before each: the bytes on disk are the old file with
  exactly those letters, no NUL or other control byte, and the editor keeps main.c.~1~ and
  main.c.~2~ (the two earlier versions, byte for byte) and no third;
- Edit > Expand Template on the word "for" puts the for loop of the templates in its place;
- View > Tool Windows > Script Console: Tab after "Math.fl" in the JavaScript console completes
  "Math.floor" and the keyboard stays in the console, so the letters typed next go to the
  console and none to the file;
- Tools > Options: the Environment page has no rows without a name.
"""
import os
import re
import time

import road

r = road.Road()

solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
with open(main_c, "rb") as f:
    original = f.read()

ide = r.start_ide(solution, args=["-set-setting", "Text Editor/Backup File Depth=2"])
r.screenshot("started")


def editor(text):
    for path, state in road.editors(text).items():
        if os.path.basename(path) == "main.c":
            return state
    return None


def focus_editor():
    """A click on the editor's caret, as a user puts the keyboard back into the text."""
    state = editor(ide.dump())
    if state:
        road.click(state["x"] + 1, state["y"])
    return ide.wait_for("the keyboard in main.c's editor",
                        lambda t: (lambda e: e if e and e["focus"] else None)(editor(t)), 10)


def on_disk():
    with open(main_c, "rb") as f:
        return f.read()


def wait_disk(expected, what, seconds=15):
    data = road.wait_file(main_c, expected, seconds)
    if data != expected:
        bad = sorted({b for b in data if b < 32 and b not in (9, 10, 13)})
        r.fail(f"{what}: main.c on disk is {len(data)} bytes, expected {len(expected)}; "
               f"control bytes in it: {bad}; its start: {data[:80]!r}")
    return data == expected


# File > Open File with Control: the quick-open popup of the solution's files.
road.key("ctrl+o")
opener = ide.wait_for("the quick-open popup or the file dialog",
                      lambda t: t if road.has_window(t, "QuickOpenDialog") or road.has_window(t, "QFileDialog") else None, 20)
road.type_text("main.c" if opener and road.has_window(opener, "QuickOpenDialog") else main_c)
road.key("Return")
if not ide.wait_for("main.c in an editor with the keyboard",
                    lambda t: (lambda e: e if e and e["focus"] else None)(editor(t)), 20):
    r.finish()
r.milestone("main.c open")
road.key("ctrl+Home")
road.type_text("a")
expected = b"a" + original

# Alt and each menu's mnemonic letter, from the editor.
raw_titles = [m.group(1) for m in re.finditer(r"^menubar (.*) @-?\d+,-?\d+$", ide.dump(), re.M)]
mnemonics = {}
for raw in raw_titles:
    m = re.search(r"&([^&])", raw)
    if m:
        mnemonics[road.plain(raw)] = m.group(1).lower()
titles = ("File", "Edit", "View", "Search", "Project", "Build", "Debug", "Tools", "Window", "Help")
r.check(all(t in mnemonics for t in titles), f"the menu bar's titles without a mnemonic: "
        f"{[t for t in titles if t not in mnemonics]} (the titles: {raw_titles})")
# Each menu's letter, from the editor: the menu opens, and the letter is never typed (the bytes
# on disk are checked at the first save).
for title, letter in mnemonics.items():
    focus_editor()
    road.key(f"alt+{letter}")
    if r.check(ide.wait_for(f"Alt+{letter.upper()} to open the {title} menu",
                            lambda t: t if any(p[0] == title for p in road.popups(t)) else None, 10, fail=False),
               f"Alt+{letter.upper()} with the keyboard in the editor opened no {title} menu "
               f"(open: {[p[0] for p in road.popups(ide.last)]}, focus: {road.focus(ide.last)!r})"):
        r.screenshot(f"alt-{letter}-{title.lower()}-menu")
    ide.close_menus()
    road.key("Escape")
r.milestone("mnemonics tried")
# Keys that type nothing: Alt with a letter of no menu, Ctrl+Space, Ctrl+@ (NUL), Ctrl+^ (RS).
focus_editor()
free = next(c for c in "qjzkxy" if c not in mnemonics.values())
for keys in (f"alt+{free}", "ctrl+space", "ctrl+at", "ctrl+asciicircum"):
    road.key(keys)
    time.sleep(0.3)
    # Ctrl+Space may open the completion list: Escape closes it.
    road.key("Escape")
r.screenshot("after-the-keys")

r.milestone("keys that type nothing pressed")
# Three saves, a letter typed before each.
for n, letter in enumerate("bcd", start=1):
    focus_editor()
    road.type_text(letter)
    expected = expected[:n] + letter.encode() + expected[n:]
    road.key("ctrl+s")
    wait_disk(expected, f"after save {n}")
    if n == 1:
        first = expected
    elif n == 2:
        second = expected

backups = {n: os.path.join(folder, f"main.c.~{n}~") for n in (1, 2, 3)}
for n, content in ((1, second), (2, first)):
    if not os.path.exists(backups[n]):
        r.fail(f"no backup {backups[n]} after three saves with a depth of 2: {sorted(os.listdir(folder))}")
        continue
    with open(backups[n], "rb") as f:
        r.check(f.read() == content, f"{backups[n]} does not hold the file before the last {n} save(s)")
r.check(not os.path.exists(backups[3]), "a third backup beside a depth of 2")

r.milestone("saved three times")
# Edit > Expand Template on "for" (a new line at the end of the file).
focus_editor()
road.key("ctrl+End")
road.key("Return")
road.type_text("for")
finished = road.commands_done(ide.dump())
if ide.menu("Edit", "Expand Template"):
    # Saved once the IDE counts the command finished (the template is in by then).
    ide.wait_for("Expand Template to finish", lambda t: t if road.commands_done(t) > finished else None, 60)
    focus_editor()
    road.key("ctrl+s")
    deadline = time.time() + 15
    while time.time() < deadline and b"for (; ; )" not in on_disk():
        time.sleep(0.1)
    r.check(b"for (; ; )\n{\n}" in on_disk(),
            f"Edit > Expand Template on 'for' left the end of main.c as {on_disk()[-60:]!r}")
    r.screenshot("template-expanded")
saved = on_disk()

r.milestone("template expanded")
# View > Tool Windows > Script Console, by the keyboard inside the menus (the first item of View
# opens its submenu with Right), then a click into the JavaScript console.
items = ide.open_menu("View")
if r.check(items and items[0]["text"] == "Tool Windows", f"View's first item is not Tool Windows: {items}"):
    road.key("Down", "Right")
    windows = ide.wait_for("the Tool Windows submenu",
                           lambda t: next((items for title, items in road.popups(t) if title == "Tool Windows"), None),
                           10)
    names = [i["text"] for i in windows or [] if i["enabled"]]
    if r.check("Script Console" in names, f"Tool Windows has no Script Console: {names}"):
        road.key(*["Down"] * names.index("Script Console"), delay=30)
        road.key("Return")


def javascript_log(text):
    for line in road.section(text, "Script Console"):
        m = re.match(r"\s+log JavaScriptConsole \d+ lines @(-?\d+),(-?\d+)$", line)
        if m:
            return int(m.group(1)), int(m.group(2))
    return None


place = ide.wait_for("the JavaScript console", javascript_log, 20)
if place:
    road.click(*place)
    ide.wait_for("the keyboard in the JavaScript console",
                 lambda t: t if road.focus(t).startswith("JavaScriptConsole") else None, 10)
    r.screenshot("script-console")
    road.type_text("Math.fl")
    road.key("Tab")
    road.type_text("(2.5)")
    road.key("Return")
    shown = ide.wait_for("the console's answer 2",
                         lambda t: (lambda s: s if any(l.strip() == "line 2" for l in s) else None)(
                             road.section(t, "Script Console")), 15) or road.section(ide.last, "Script Console")
    r.check(any("Math.floor (2.5)" in l for l in shown),
            f"Tab did not complete Math.fl to Math.floor in the console: {shown[-6:]}")
    r.check(road.focus(ide.last).startswith("JavaScriptConsole"),
            f"the keyboard left the console: focus {road.focus(ide.last)!r}")
    r.screenshot("console-completed")
r.check(on_disk() == saved, "keys typed in the console reached main.c on disk")
r.check(not any(b < 32 and b not in (9, 10, 13) for b in on_disk()), "main.c holds control bytes")

r.milestone("console used")

# Tools > Options opens on the Environment page: every row of it has a name.
if ide.menu("Tools", "Options"):
    def options_rows(text):
        rows, inside = [], False
        for line in text.splitlines():
            if line.startswith("window "):
                inside = line.endswith(" Options")
                continue
            if line.startswith(("dock ", "popup ", "editor ", "active ", "focus ")):
                inside = False
            m = re.match(r"    row (.*) @-?\d+,-?\d+$", line) if inside else None
            if m:
                rows.append([c.strip() for c in m.group(1).split(" | ")])
        return rows if any(r and r[0] == "Browser Options" for r in rows) else None
    rows = ide.wait_for("the Options dialog's rows", options_rows, 20)
    r.screenshot("options-environment")
    if rows:
        nameless = [row for row in rows if row and not row[0]]
        r.check(not nameless, f"the Options dialog shows rows without a name: {nameless}")
    road.key("Escape")
code = ide.exit()
r.milestone("ended")
r.check(code == 0, f"the IDE did not end with status 0 after Alt+F4: {code}")
r.finish()
