#!/usr/bin/env python3
"""A save never writes over a change another program made while the IDE's window stayed
active, in the real IDE on a copy of the hello-serve example:

- main.c opened by quick-open, a line typed (an unsaved edit);
- another program replaces main.c on disk (a new file renamed over it, as a checkout or a build
  step does), the IDE's window active all along;
- Ctrl+S: the "File modified externally" question shows (screenshot), and Escape (Cancel)
  leaves the other program's file on disk byte for byte, the edit still unsaved, and the window's
  activation that follows asks nothing more about the same change;
- Ctrl+S again, Overwrite: the edit lands on disk, and a further edit saves without a question.

    check_save_outside_change_road.py <dravoombrel> <source dir> <work dir>
"""
import os

import road

r = road.Road()

solution = r.copy_example("hello-serve")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
with open(main_c, "rb") as f:
    original = f.read()
outside = b"/* written by another program */\nint main(void) { return 0; }\n"

ide = r.start_ide(solution)


def editor(text):
    for path, state in road.editors(text).items():
        if os.path.basename(path) == "main.c":
            return state
    return None


def wait_disk(expected, what, seconds=15):
    data = road.wait_file(main_c, expected, seconds)
    return r.check(data == expected, f"{what}: main.c on disk is {data[:120]!r}..., expected {expected[:120]!r}...")


def question(text):
    return text if any(m[0] == "File modified externally" for m in road.messages(text)) \
        or "label File modified externally" in text.splitlines() else None


def title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


road.key("ctrl+o")
opener = ide.wait_for("the quick-open popup or the file dialog",
                      lambda t: t if road.has_window(t, "QuickOpenDialog") or road.has_window(t, "QFileDialog") else None, 20)
road.type_text("main.c" if opener and road.has_window(opener, "QuickOpenDialog") else main_c)
road.key("Return")
if not ide.wait_for("main.c in an editor with the keyboard",
                    lambda t: (lambda e: e if e and e["focus"] else None)(editor(t)), 20):
    r.finish()
road.key("ctrl+Home")
road.type_text("// mine ")
edited = b"// mine " + original
r.milestone("main.c edited")

# Another program replaces the file while the window stays active: a new file with a time
# later than the one the editor read, renamed over it.
read_time = os.stat(main_c).st_mtime_ns
with open(main_c + ".new", "wb") as f:
    f.write(outside)
os.utime(main_c + ".new", ns=(read_time, read_time + 10_000_000_000))
os.replace(main_c + ".new", main_c)
r.check(ide.process.poll() is None and "DravoOmbrel" in title(ide.dump()), "the IDE's window is gone")

road.key("ctrl+s")
asked = ide.wait_for("the File modified externally question", question, 20)
r.screenshot("outside-change-question")
if asked:
    answers = road.buttons(road.window_lines(asked, None))
    r.check({"Yes", "Overwrite", "Cancel"} <= set(answers), f"the question's buttons are {sorted(answers)}")
    road.key("Escape")
    ide.wait_for("the question to close", lambda t: not question(t), 10)
wait_disk(outside, "after Cancel")
ide.activate()
r.check(not question(ide.dump()), "the window's activation after Cancel asked about the same change again")
r.check(editor(ide.dump()) is not None, "main.c's editor is gone after Cancel")

# Overwrite: the edit is written.
ide.activate()
state = editor(ide.dump())
if state:
    road.click(state["x"] + 1, state["y"])
road.key("ctrl+s")
asked = ide.wait_for("the question at the second save", question, 20)
if asked:
    overwrite = road.buttons(road.window_lines(asked, None)).get("Overwrite")
    if r.check(overwrite, "the question has no Overwrite button"):
        road.click(*overwrite["at"])
    wait_disk(edited, "after Overwrite")
    # The file written is the new reference: the next save asks nothing.
    ide.activate()
    state = editor(ide.dump())
    if state:
        road.click(state["x"] + 1, state["y"])
    road.key("ctrl+Home")
    road.type_text("x")
    road.key("ctrl+s")
    wait_disk(b"x" + edited, "the save after Overwrite")
    r.check(not question(ide.dump()), "the save after Overwrite asked again")
r.screenshot("after-overwrite")

r.finish()
