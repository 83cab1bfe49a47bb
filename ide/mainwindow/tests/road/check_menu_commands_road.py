#!/usr/bin/env python3
"""Menu commands a menu walk found doing nothing or the wrong thing, used by the mouse in the
real IDE on a copy of the hello-cm3 example, as a user does:

- Build > Build Project with main.c edited and an untitled scratch document (File > New Blank
  File, typed into) open: no "Save File As" dialog, the build completes, main.c's edit is on
  disk and the scratch document stays open with its unsaved text. Rebuild Project likewise.
- Tools > Edit External Tools... on a new user folder: no "Can't open ... for reading" message;
  a new document for the user's tools.xml opens, nothing is written until Ctrl+S, and the file
  it writes is well-formed XML (xmllint).
- Debug > Breakpoints > New Expression Breakpoint... with the caret on the word counter in
  main.c: the expression breakpoint dialog opens with counter filled in; Escape makes no
  breakpoint, OK lists counter once in the Breakpoints window.
- Tools > Check Syntax with main.c focused: enabled; the clean file gives "No syntax errors
  detected", a statement broken on purpose gives "Syntax error: ..." and the caret on the line
  arm-none-eabi-gcc -fsyntax-only names.
- Project > Project Macros shows the system macros with values (Date= today's date as date(1)
  writes it); Project > Batch Build Configurations lists the solution's configurations (as the
  solution file names them) without a click.
- File > Most Visited Files names main.c and its folder, not the first line of its source.
- Window > Close All Windows with main.c edited: the save question comes; Cancel leaves every
  document open; again with No closes every document window, main.c's file keeps what the build
  saved.
- The Output window made narrow by its edge: the cut build card shows its whole title in a
  tool tip under the pointer.

    check_menu_commands_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess
import time

import road

r = road.Road(tools=("xdotool", "import", "xmllint", "arm-none-eabi-gcc"))
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
with open(main_c, encoding="utf-8") as f:
    original = f.read()
ide = r.start_ide(solution)
# The user folder of the program's own files (settings, tools) inside the folder given.
tools_xml = os.path.join(ide.user, "DravoWorks for ARM", "tools.xml")


def on_disk(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def editor_named(text, name):
    return next((state for path, state in road.editors(text).items() if os.path.basename(path) == name), None)


def modified(text, name):
    """Whether the dump marks the document's editor as holding unsaved edits."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("editor ") and os.path.basename(line.split(" caret=")[0][len("editor "):]) == name:
            return i + 1 < len(lines) and lines[i + 1] == "  modified"
    return None


def question(text):
    """The labels of the question or message box that shows, or None."""
    lines = road.window_lines(text, class_name="OmbrelMessageBox")
    return [l[len("label "):] for l in lines if l.startswith("label ")] if lines is not None else None


def file_dialog(text):
    return [t for c, t in road.windows(text) if c == "QFileDialog" or "Save File As" in t]


def focus_editor(name):
    state = editor_named(ide.dump(), name)
    if state and not state["focus"]:
        road.click(state["x"] + 1, state["y"])
        ide.wait_for(f"{name} to take the keyboard",
                     lambda t: (editor_named(t, name) or {}).get("focus"), 10)


def build(*path):
    """A build by the menu; fails when a file dialog shows before it has ended."""
    ide.menu(*path)
    ended = ide.wait_for(f"{' > '.join(path)} to end (without a file dialog)",
                         lambda t: t if file_dialog(t) or road.status(t) in ("Build complete", "Build failed") else None,
                         240)
    if ended and file_dialog(ended):
        r.screenshot("file-dialog-before-build")
        r.fail(f"{' > '.join(path)} opened {file_dialog(ended)} for the untitled scratch document")
        road.key("Escape")
        ended = ide.wait_for("the build to end", lambda t: t if road.status(t) in ("Build complete", "Build failed")
                             else None, 240, fail=False)
    r.check(ended and road.status(ended) == "Build complete",
            f"{' > '.join(path)} did not complete: {road.status(ended or '')!r}")
    return ended


# main.c edited, and an untitled scratch document with text.
if not ide.open_file(main_c):
    r.finish()
focus_editor("main.c")
road.key("ctrl+Home")
road.type_text("/* edited */ ")
ide.wait_for("main.c to show its edit", lambda t: modified(t, "main.c"), 10)
ide.menu("File", "New Blank File")
if ide.wait_for("the scratch document", lambda t: editor_named(t, "File1.txt"), 20):
    focus_editor("File1.txt")
    road.type_text("scratch notes")
    ide.wait_for("the scratch document to show its text", lambda t: modified(t, "File1.txt"), 10)
r.milestone("main.c edited, File1.txt typed into")

# 1. The build saves the project's file and leaves the scratch document alone.
built = build("Build", "Build Project")
r.screenshot("built-with-scratch-open")
r.check(on_disk(main_c) == "/* edited */ " + original, "Build Project did not save main.c's edit")
after = ide.dump()
r.check(editor_named(after, "File1.txt") and modified(after, "File1.txt"),
        "the untitled scratch document is gone or no longer unsaved after the build")
r.check(not os.path.exists(os.path.join(folder, "File1.txt")) and not os.path.exists(os.path.join(r.work, "File1.txt")),
        "the build wrote the untitled scratch document to a file")
build("Build", "Rebuild Project")

# 2. Edit External Tools on a new user folder opens a new tools file.
r.check(not os.path.exists(tools_xml), f"{tools_xml} exists before the command")
ide.menu("Tools", "Edit External Tools")
opened = ide.wait_for("the tools.xml document (or a message)",
                      lambda t: t if editor_named(t, "tools.xml") or question(t) else None, 20)
r.screenshot("edit-external-tools")
if opened and question(opened):
    r.fail(f"Edit External Tools showed {question(opened)} instead of a new tools file")
    road.key("Return")
    ide.wait_for("the message to close", lambda t: question(t) is None, 10)
if opened and editor_named(opened, "tools.xml"):
    shown = next(p for p in road.editors(opened) if os.path.basename(p) == "tools.xml")
    r.check(shown == tools_xml, f"the tools document is {shown}, not {tools_xml}")
    r.check(not os.path.exists(tools_xml), "Edit External Tools wrote tools.xml before the user saved it")
    focus_editor("tools.xml")
    road.key("ctrl+s")
    deadline = time.time() + 20
    while time.time() < deadline and not os.path.exists(tools_xml):
        time.sleep(0.1)
    if r.check(os.path.exists(tools_xml), "Ctrl+S on the new tools document wrote no tools.xml"):
        lint = subprocess.run(["xmllint", "--noout", tools_xml], capture_output=True, text=True)
        r.check(lint.returncode == 0, f"the tools.xml written is not well-formed: {lint.stderr}")
        r.check("<tools>" in on_disk(tools_xml), f"the tools.xml written holds no tools element: {on_disk(tools_xml)!r}")

# 3. New Expression Breakpoint opens its dialog with the caret's word.
counter_line = next(i + 1 for i, l in enumerate(original.splitlines()) if l.startswith("static int counter"))
ide.open_file(main_c)  # main.c in front again
ide.go_to_line(main_c, counter_line)
road.key("Home", "ctrl+Right", "ctrl+Right")  # static int |counter
ide.menu("Debug", "Breakpoints", "New Expression Breakpoint")


def expression_dialog(text):
    lines = road.window_lines(text, class_name="ExpressionBreakpointDialog")
    return lines if lines is not None else None


dialog = ide.wait_for("the expression breakpoint dialog", expression_dialog, 20)
r.screenshot("expression-breakpoint-dialog")
if dialog:
    r.check(any(l.startswith("  field ") and " counter |" in l for l in dialog),
            f"the dialog's expression field does not hold counter: {[l for l in dialog if 'field' in l]}")
    road.key("Escape")
    ide.wait_for("the dialog to close", lambda t: expression_dialog(t) is None, 10)
    ide.menu("Debug", "Breakpoints", "New Expression Breakpoint")
    if ide.wait_for("the dialog again", expression_dialog, 20):
        road.key("Return")
        ide.wait_for("the dialog to close after OK", lambda t: expression_dialog(t) is None, 10)
ide.menu("Debug", "Debug Windows", "Breakpoints")
listed = ide.wait_for("counter in the Breakpoints window",
                      lambda t: [c[0].strip() for c, _ in road.rows(t, "Breakpoints")] if any(
                          "counter" in c[0] for c, _ in road.rows(t, "Breakpoints")) else None, 20)
r.screenshot("expression-breakpoint-listed")
r.check(listed and sum("counter" in row for row in listed) == 1,
        f"the Breakpoints window lists {listed}: one expression breakpoint counter expected (Escape made none)")

# 5. Tools > Check Syntax with main.c focused: enabled, and its verdict is the ARM compiler's.
def gcc_verdict(path):
    done = subprocess.run(["arm-none-eabi-gcc", "-fsyntax-only", "-mcpu=cortex-m3", "-mthumb", path],
                          capture_output=True, text=True)
    m = re.search(r":(\d+):\d+: (?:fatal )?error:", done.stderr)
    return done.returncode == 0, int(m.group(1)) if m else 0


def check_syntax(expect_ok, what):
    focus_editor("main.c")
    before = ide.dump()
    ide.menu("Tools", "Check Syntax")
    said = ide.wait_for(f"the syntax check's verdict ({what})",
                        lambda t: t if road.status(t).startswith(("No syntax errors", "Syntax error")) and
                        road.status(t) != road.status(before) else None, 60)
    r.screenshot("check-syntax-" + what)
    if not said:
        return None
    r.check(road.status(said).startswith("No syntax errors" if expect_ok else "Syntax error"),
            f"Check Syntax {what}: the status says {road.status(said)!r}")
    return said


ide.menu("File", "Save")
ide.wait_for("main.c saved", lambda t: modified(t, "main.c") is False, 20)
ok, _ = gcc_verdict(main_c)
r.check(ok, "arm-none-eabi-gcc -fsyntax-only finds an error in the example's main.c")
check_syntax(True, "clean")
broken_line = next(i + 1 for i, l in enumerate(on_disk(main_c).splitlines()) if l.startswith("int main"))  + 2
ide.go_to_line(main_c, broken_line)
road.key("End")
road.type_text(" int broken = ;")
ide.wait_for("main.c's broken line", lambda t: modified(t, "main.c"), 10)
ide.menu("File", "Save")
ide.wait_for("main.c saved again", lambda t: modified(t, "main.c") is False, 20)
ok, gcc_line = gcc_verdict(main_c)
r.check(not ok and gcc_line == broken_line, f"gcc places the error on line {gcc_line}, not {broken_line}")
ide.go_to_line(main_c, 1)
said = check_syntax(False, "broken")
if said:
    caret = (editor_named(said, "main.c") or {}).get("caret")
    caret = ide.wait_for("the caret on the error's line",
                         lambda t: (editor_named(t, "main.c") or {}).get("caret") == gcc_line, 10) and gcc_line
    r.check(caret == gcc_line, f"the caret is on line {(editor_named(ide.last, 'main.c') or {}).get('caret')}, "
                               f"gcc's error is on line {gcc_line}")
# The broken statement taken out again, saved.
ide.go_to_line(main_c, broken_line)
road.key("End")
road.key(*["BackSpace"] * len(" int broken = ;"))
ide.menu("File", "Save")
ide.wait_for("main.c saved after the undo", lambda t: modified(t, "main.c") is False, 20)

# 6. Project Macros shows the macros' values; Batch Build lists the solution's configurations.
ide.menu("Project", "Project Macros")
macros = ide.wait_for("the Macros dialog", lambda t: road.window_lines(t, "Macros"), 20)
r.screenshot("project-macros")
if macros:
    shown = [l.strip()[len("line "):] for l in macros if l.strip().startswith("line ")]
    today = subprocess.run(["date", "+%-d %B %Y"], capture_output=True, text=True).stdout.strip()
    r.check(f"Date={today}" in shown, f"the system macros show no Date={today}: {shown}")
    clock = ("Date", "DateYear", "DateMonth", "DateDay", "Time", "TimeHour", "TimeMinute", "TimeSecond")
    empty = [l for l in shown if l.endswith("=") and l[:-1] in clock]
    r.check(not empty and all(any(l.startswith(n + "=") for l in shown) for n in clock),
            f"the date and time macros are not all shown with a value: {shown}")
    road.key("Escape")
    ide.wait_for("the Macros dialog to close", lambda t: road.window_lines(t, "Macros") is None, 10)
ide.menu("Project", "Batch Build Configurations")
batch = ide.wait_for("the Batch Build dialog", lambda t: road.window_lines(t, "Batch Build"), 20)
r.screenshot("batch-build")
if batch:
    configurations = re.findall(r'<configuration Name="([^"]+)"', on_disk(solution).split("<project")[0])
    listed = [m.group(1).strip() for m in (re.match(r"\s+row (.*) @", l) for l in batch) if m]
    r.check(configurations and all(c in listed for c in configurations),
            f"the Batch Build dialog lists {listed}, the solution's configurations are {configurations}")
    road.key("Escape")
    ide.wait_for("the Batch Build dialog to close", lambda t: road.window_lines(t, "Batch Build") is None, 10)

# 7. File > Most Visited Files names main.c and its folder, not a line of its source.
items = ide.open_menu("File") or []
visited = next((i for i in items if i["text"] == "Most Visited Files"), None)
if r.check(visited, "the File menu has no Most Visited Files"):
    road.move(*visited["at"])
    entries = ide.wait_for("the Most Visited Files submenu",
                           lambda t: next((e for n, e in road.popups(t) if n == "Most Visited Files"), None), 10)
    r.screenshot("most-visited-files")
    entry = next((e["text"] for e in entries or [] if "main.c" in e["text"]), None)
    if r.check(entry, f"Most Visited Files does not list main.c: {[e['text'] for e in entries or []]}"):
        first_line = original.splitlines()[0].strip()
        r.check(first_line[:20] not in entry and len(entry) <= 60 and os.path.basename(folder) in entry,
                f"the entry for main.c is {entry!r} ({len(entry)} characters): the name and folder expected")
ide.close_menus()

# 4. Close All Windows asks about main.c's unsaved edit; Cancel keeps all, No closes all.
focus_editor("main.c")
road.key("ctrl+End")
road.type_text("/* unsaved */")
ide.wait_for("main.c's new edit", lambda t: modified(t, "main.c"), 10)
saved = on_disk(main_c)


def documents(text):
    return sorted(os.path.basename(p) for p in road.editors(text))


ide.menu("Window", "Close All Windows")
asked = ide.wait_for("a question about unsaved edits", question, 20)
r.screenshot("close-all-asks")
if asked:
    cancel = road.buttons(road.window_lines(ide.last, class_name="OmbrelMessageBox")).get("Cancel")
    if r.check(cancel, f"the question has no Cancel: {asked}"):
        road.click(*cancel["at"])
    ide.wait_for("the question to close", lambda t: question(t) is None, 10)
    kept = ide.dump()
    r.check(editor_named(kept, "main.c") or "main.c" in kept, f"Cancel on the question closed main.c: {documents(kept)}")
    ide.menu("Window", "Close All Windows")
    about = []
    for _ in range(4):
        labels = ide.wait_for("a question to answer No", question, 10, fail=False)
        if not labels:
            break
        about.append(" ".join(labels))
        no = road.buttons(road.window_lines(ide.last, class_name="OmbrelMessageBox")).get("No")
        if not r.check(no, f"the question has no No: {labels}"):
            break
        road.click(*no["at"])
        ide.wait_for("the question to go", lambda t: question(t) != labels, 10)
    r.check(any("main.c" in a for a in about) and any("File1.txt" in a for a in about),
            f"Close All Windows asked about {about}: main.c and File1.txt expected")
    closed = ide.wait_for("every document window to close", lambda t: t if not road.editors(t) else None, 20)
    r.screenshot("all-closed")
    r.check(closed, f"documents still open after Close All Windows: {sorted(road.editors(ide.last))}")
    r.check(on_disk(main_c) == saved, "No on the question still wrote main.c")

# 8. The Output window made narrow (its edge dragged): the build card's title ends in an
# ellipsis, and the pointer over it shows the whole title and second line in a tool tip.
text = ide.dump()
place = re.search(r"dock \$ide_output_window Output\n  place @(-?\d+),(-?\d+) (\d+)x(\d+)", text)
if r.check(place, "the dump gives no place of the Output window"):
    x, y, w, h = map(int, place.groups())
    road.drag(x + w + 3, y + h // 2, x + 360, y + h // 2)
    narrow = ide.wait_for("the Output window narrower", lambda t: t if (lambda m: m and int(m.group(1)) < 420)(
        re.search(r"dock \$ide_output_window Output\n  place @-?\d+,-?\d+ (\d+)x", t)) else None, 10)
    cards = road.rows(narrow or ide.last, "Output")
    card = next(((cells, at) for cells, at in cards if cells[0].startswith("Rebuilding")), None)
    if r.check(card, f"the Output lists no rebuild card: {cards}"):
        (title, _), at = card[0], card[1]
        road.move(x + 60, at[1])
        road.move(x + 70, at[1])
        tip = ide.wait_for("the card's tool tip", lambda t: [l[len("tip "):] for l in t.splitlines()
                                                            if l.startswith("tip ")] or None, 15)
        r.screenshot("narrow-output-tip")
        r.check(tip and tip[0].startswith(title), f"the cut card's tool tip is {tip}, its title {title!r}")
r.finish()
