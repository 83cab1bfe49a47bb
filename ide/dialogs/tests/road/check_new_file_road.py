#!/usr/bin/env python3
"""The New File dialog in the real IDE on a copy of the hello-cm3 example, as a user works:
File > New File and Project > Add New File, a name typed, a template chosen, OK clicked. Each
time the file is on disk with its template's text (from the installation's templates.xml, its
macros put in here), its row is in the Project Explorer, it is open in an editor, and File >
Save All writes it into the .wzp beside the example's comments. An existing file's name asks
before replacing it (No keeps the dialog and the file); a name that names a folder and a
refused key say what is wrong, and OK then creates nothing. Screenshots go into the work
directory."""
import os
import re
import subprocess
import time
import xml.etree.ElementTree as ET

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
with open(solution, "rb") as f:
    original = f.read()


def template_text(reference, file_name):
    """The text a new file of the template gets: the template of templates.xml with the file's
    build macros $(InputFileName) and $(InputName) put in."""
    root = ET.parse(os.path.join(r.source, "ide", "dialogs", "data", "templates.xml")).getroot()
    text = next((t.text or "" for t in root.iter("template") if t.get("reference") == reference), None)
    if text is None:
        r.fail(f"templates.xml has no template {reference!r}")
        return ""
    return text.replace("$(InputFileName)", file_name).replace("$(InputName)", os.path.splitext(file_name)[0])


def dialog(text):
    """The New File dialog's lines of the dump, or None."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("window NewFileDialog"):
            end = next((j for j in range(i + 1, len(lines)) if lines[j].startswith("window ")), len(lines))
            return lines[i:end]
    return None


def place(section, pattern):
    for line in section or []:
        m = re.match(pattern + r" @(-?\d+),(-?\d+)$", line)
        if m:
            return int(m.group(m.lastindex - 1)), int(m.group(m.lastindex))
    return None


def labels(section):
    return [line[len("label "):] for line in section or [] if line.startswith("label ")]


def explorer_row(text, label):
    return next((at for cells, at in road.rows(text, "Project Explorer") if cells and cells[0].strip() == label), None)


def open_dialog(*menu):
    if not ide.menu(*menu):
        return None
    return ide.wait_for(f"the New File dialog from {' > '.join(menu)}", dialog, 15)


def click_ok(section):
    at = place(section, r"button (OK)")
    if r.check(at, "the New File dialog shows no OK button"):
        road.click(*at)


def create(menu, name, template, shot):
    """Opens the dialog by the menu, picks the template's icon, types the name, clicks OK and
    checks the file, its row, its editor."""
    section = open_dialog(*menu)
    if not section:
        return
    icon = place(section, r"    row (" + re.escape(template) + r" \(\.\w+\))")
    if not r.check(icon, f"the dialog shows no {template!r} template: {section}"):
        road.key("Escape")
        return
    road.click(*icon)
    # The name field has the keyboard when the dialog opens; a click on the icon took it.
    road.key("alt+n")
    road.type_text(name)
    r.screenshot(shot)
    click_ok(ide.dump() and dialog(ide.last))
    extension = {"C File": ".c", "Header File": ".h"}[template]
    file_name = name + extension
    path = os.path.join(folder, file_name)
    gone = ide.wait_for("the dialog to close", lambda t: not dialog(t), 15)
    if not gone:
        road.key("Escape")
        return
    r.check(os.path.isfile(path), f"{' > '.join(menu)}: no {file_name} on disk: {sorted(os.listdir(folder))}")
    if os.path.isfile(path):
        with open(path) as f:
            content = f.read()
        expected = template_text("C C++/" + template, file_name)
        r.check(content == expected, f"{file_name} holds {content!r}, not its template's text {expected!r}")
    ide.wait_for(f"the Project Explorer row {file_name}", lambda t: explorer_row(t, file_name), 15)
    ide.wait_for(f"{file_name} in an editor", lambda t: any(p == path for p in road.editors(t)), 15)


ide = r.start_ide(solution)

# 1. File > New File, the C template (preselected), name "extra".
create(("File", "New File..."), "extra", "C File", "new-file")
# 2. Project > Add New File, the header template, name "board".
create(("Project", "Add New File..."), "board", "Header File", "add-new-file")

# 3. Saved: the .wzp holds both files after startup.s and is otherwise the example's, its
# comments included. A file below the installation is stored through $(OmbrelDir) (the work
# directory of a test run lies in the build tree, the installation of the program run), any
# other relative to the project.
startup = b'    <file file_name="startup.s"/>\n'
installation = os.path.dirname(os.path.dirname(os.path.abspath(r.program)))


def stored(name):
    path = os.path.join(folder, name)
    if path.startswith(installation + os.sep):
        return ("$(OmbrelDir)" + path[len(installation):]).encode()
    return name.encode()


expected = original.replace(startup, startup + b'    <file file_name="' + stored("extra.c") + b'"/>\n'
                            + b'    <file file_name="' + stored("board.h") + b'"/>\n')
if ide.menu("File", "Save All"):
    ide.wait_for("the solution file to be saved", lambda t: open(solution, "rb").read() != original, 20, fail=False)
    with open(solution, "rb") as f:
        saved = f.read()
    if saved != expected:
        diff = subprocess.run(["diff", "-u", "-", solution], input=expected, capture_output=True).stdout
        r.fail(f"the saved solution file is not the example with the two files:\n{diff.decode(errors='replace')}")
    lint = subprocess.run(["xmllint", "--noout", solution], capture_output=True, text=True)
    r.check(lint.returncode == 0, f"xmllint does not read the saved solution: {lint.stderr}")

# 4. Bad input: an existing file's name asks, and No keeps the file and the dialog; a name that
# names a folder and a refused key are told, and OK creates nothing.
# A file beside the project that the project does not hold (and no editor has open).
kept = os.path.join(folder, "kept.c")
with open(kept, "w") as f:
    f.write("int precious;\n")
section = open_dialog("Project", "Add New File...")
if section:
    road.type_text("kept")
    click_ok(section)
    asked = ide.wait_for("the question before replacing kept.c", lambda t: [
        m for m in road.messages(t) if "kept.c" in m[0] and "Replace" in m[0]], 15)
    r.screenshot("replace-question")
    if asked:
        road.key("alt+n")
        ide.wait_for("the question to close", lambda t: not road.messages(t), 10)
    r.check(dialog(ide.dump()), "after No to replacing kept.c the New File dialog closed")
    with open(kept) as f:
        r.check(f.read() == "int precious;\n", "kept.c was emptied although the user said No")
    r.check(not explorer_row(ide.last, "kept.c"), "kept.c went into the project although the user said No")

    # Alt+N, the name label's key, gives the name field the keyboard again.
    road.key("alt+n", "ctrl+a")
    road.type_text("..")
    told = ide.wait_for("what is wrong with '..'",
                        lambda t: '".." names a folder, not a file.' in labels(dialog(t)), 10)
    r.screenshot("bad-name")
    click_ok(dialog(ide.dump()))
    time.sleep(0.5)
    r.check(dialog(ide.dump()), "OK closed the dialog on the name '..'")
    road.key("alt+n", "ctrl+a")
    road.type_text("ab/")
    ide.wait_for("the refused key told", lambda t: any(l.startswith("A file name holds letters, digits")
                                                      for l in labels(dialog(t))), 10)
    road.key("Escape")
    ide.wait_for("the dialog to close", lambda t: not dialog(t), 10)
    r.check(not os.path.exists(os.path.join(folder, "ab.c")), "Escape created ab.c")

r.check(ide.exit() == 0, f"the IDE did not end with status 0 after Alt+F4: {ide.errors()[-2000:]}")
r.finish()
