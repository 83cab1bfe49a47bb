#!/usr/bin/env python3
"""A search of Find in Files held by a file that does not answer, in the real IDE on a copy of the
hello-cm3 example whose project lists a pipe between main.c and startup.s (nothing writes to it
until the end), main.c open:

- Search > Find In Files (Ctrl+Shift+F) for a word of main.c and startup.s over the Entire
  Solution: the window counts main.c's match and shows Stop while the pipe holds the search;
- the window still answers: the View menu opens, the search still running;
- Stop ends the search at once: the button reads Find again and the summary "Search complete --
  1 match in 1 file", main.c's line listed; nothing of startup.s arrives afterwards, even once
  the pipe answers;
- searched again, the pipe holds the search again, and the IDE exits during it with status 0.
"""
import os
import time

import road

NEEDLE = "held_needle"
r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
gate = os.path.join(folder, "pipe.c")
with open(solution, encoding="utf-8") as f:
    project = f.read()
with open(solution, "w", encoding="utf-8") as f:
    f.write(project.replace('<file file_name="main.c"/>', '<file file_name="main.c"/>\n    <file file_name="pipe.c"/>'))
for path in (main_c, os.path.join(folder, "startup.s")):
    with open(path, "a", encoding="utf-8") as f:
        f.write(f"/* {NEEDLE} */\n")
os.mkfifo(gate)
WINDOW = "Find And Replace"


def release():
    """The pipe answers: what the reader held gets the word and the end of the file."""
    try:
        fd = os.open(gate, os.O_WRONLY | os.O_NONBLOCK)
    except OSError:
        return
    os.write(fd, f"{NEEDLE}\n".encode())
    os.close(fd)


def button(text):
    return road.tools(text, WINDOW).get("find-all")


def shown(text):
    return [c[0] for c, _ in road.rows(text, WINDOW)]


ide = r.start_ide(solution)
ide.open_file(main_c)
road.key("ctrl+shift+f")
dialog = ide.wait_for("the Find in Files dialog", lambda t: t if road.has_window(t, title="Find in Files") else None, 20)
if dialog:
    road.key("ctrl+a")
    road.type_text(NEEDLE)
    road.key("Return")
    held = ide.wait_for("main.c's match counted while the pipe holds the search",
                        lambda t: t if "Searching -- 1 match in 1 file" in t and (button(t) or ("",))[0] == "Stop"
                        else None, 20, fail=False)
    r.check(held, f"the window's button reads {button(ide.last)}, and no 'Searching -- 1 match in 1 file'")
    r.screenshot("held")
    if held:
        items = ide.open_menu("View")
        r.check(items and (button(ide.last) or ("",))[0] == "Stop",
                f"with the search held the View menu shows {len(items or [])} items and the window's button "
                f"{button(ide.last)}")
        road.key("Escape")
        at = button(ide.dump())
        if r.check(at and at[0] == "Stop", f"the window's button reads {at}, not Stop"):
            road.click(*at[2])
            done = ide.wait_for("the stopped search", lambda t: t if (button(t) or ("",))[0] == "Find" else None, 10,
                                fail=False)
            r.check(done, f"after Stop the window's button reads {button(ide.last)}")
            r.check(done and "Search complete -- 1 match in 1 file" in done,
                    "after Stop the window does not read 'Search complete -- 1 match in 1 file'")
            release()
            time.sleep(0.5)
            rows = shown(ide.dump())
            r.check(sum(NEEDLE in s for s in rows) == 1, f"after Stop and the pipe's answer the window lists {rows}")
            r.screenshot("stopped")
            # Searched again, the pipe holds the search again: the IDE ends during it.
            road.click(*at[2])
            r.check(ide.wait_for("the search held again", lambda t: t if "Searching -- 1 match in 1 file" in t
                                 and (button(t) or ("",))[0] == "Stop" else None, 20, fail=False),
                    f"searched again the window's button reads {button(ide.last)}")
r.check(ide.exit() == 0, f"the IDE did not end with status 0 during a held search: {ide.errors()[-2000:]}")
release()
r.finish()
