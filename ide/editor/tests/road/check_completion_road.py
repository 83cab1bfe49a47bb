#!/usr/bin/env python3
"""Code completion in the real IDE right after a file is opened, on a copy of the hello-cm3
example: main.c opened by quick-open, and at once, before the first parse of the file has
ended, the start of a name typed inside main's body. The completion list shows by itself (no
further key) and offers the file's own variable the typed letters start, as clang's own
completion at that place does (c-index-test, when installed, is asked too); Return puts the
name into the text, which Ctrl+S writes. A screenshot of the list goes into the work directory.
Then a shorter start on a line of its own and one letter more: the open list narrows and shrinks
to its rows."""
import os
import re
import shutil
import subprocess

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
with open(main_c) as f:
    lines = f.read().splitlines()
# The closing brace of main, the file's last line: the name is typed in front of it.
closing = len(lines)
r.check(lines[-1] == "}", f"main.c no longer ends with main's closing brace: {lines[-1]!r}")
TYPED, WANTED = "cou", "counter"

ide = r.start_ide(solution)
editor = ide.open_file(main_c)
if editor:
    # ctrl+End reaches the empty line after the file's last line feed; Up and Home the
    # start of the line above: in front of the brace.
    road.key("ctrl+End", "Up", "Home", delay=20)
    road.type_text(TYPED, delay=15)
    r.milestone("typed")

    def listed(text):
        names = [re.sub(r"\s+", " ", line.split(" @")[0]).strip()[len("row "):].strip()
                 for line in road.window_lines(text, class_name="SuggestionPopup") or [] if line.strip().startswith("row ")]
        return names if WANTED in names else None

    names = ide.wait_for(f"the completion list to offer {WANTED!r}", listed, 20)
    r.screenshot("completion-list")
    if names:
        r.check(all(TYPED[0] in n.lower() for n in names), f"the list offers names without {TYPED[0]!r}: {names}")
        # clang's own completion at the same place offers the same name.
        tool = shutil.which("c-index-test") or "/usr/lib/llvm-14/bin/c-index-test"
        if os.path.exists(tool):
            probe = os.path.join(r.work, "probe.c")
            with open(probe, "w") as f:
                f.write("\n".join(lines[:-1] + [TYPED + "}"]) + "\n")
            out = subprocess.run([tool, f"-code-completion-at={probe}:{closing}:1", probe], capture_output=True,
                                 text=True).stdout
            r.check(re.search(r"\{TypedText " + WANTED + r"\}", out), f"clang offers no {WANTED!r} there: {out[:500]}")
        # Return takes the selected name, which the typed letters start (and asks again, for
        # what may follow it); Escape closes the list and Ctrl+S writes the text.
        road.key("Return")
        ide.wait_for(f"the list for {WANTED!r}", lambda t: t if listed(t) == [WANTED] else None, 10)
        road.key("Escape")
        r.check(ide.wait_for("the completion list to close",
                             lambda t: t if not road.has_window(t, "SuggestionPopup") else None, 10),
                "the completion list stayed open after Escape")
        road.key("ctrl+s")
        ide.wait_for("main.c to be saved", lambda t: t if open(main_c).read() != "\n".join(lines) + "\n" else None, 10)
        with open(main_c) as f:
            saved = f.read().splitlines()
        r.check(saved[:-1] == lines[:-1] and saved[-1] == WANTED + "}",
                f"main.c's last line is {saved[-1:]} after the completion, not {WANTED + '}'!r}")

        # On a line of its own, a shorter start lists more names; the next letter narrows the
        # open list, and the list shrinks to its rows (it kept the taller size of the rows
        # before, its rows in the middle of an empty band).
        def rows_at(text):
            return [(re.sub(r"\s+", " ", line.split(" @")[0]).strip()[len("row "):].strip(), int(line.rsplit(",", 1)[1]))
                    for line in road.window_lines(text, class_name="SuggestionPopup") or [] if line.strip().startswith("row ")]

        road.key("semicolon", "Return")
        road.type_text(TYPED[:2], delay=15)
        ide.wait_for(f"the list for {TYPED[:2]!r}", lambda t: t if len(rows_at(t)) > 3 else None, 20)
        road.type_text(TYPED[2:], delay=15)
        narrowed = ide.wait_for(f"the list narrowed to {TYPED!r}",
                                lambda t: t if 0 < len(rows_at(t)) <= 3 and WANTED in [n for n, _ in rows_at(t)] else None, 20)
        if narrowed:
            rows = rows_at(narrowed)
            box = road.frame(narrowed, class_name="SuggestionPopup")
            step = rows[1][1] - rows[0][1] if len(rows) > 1 else 18
            r.screenshot("completion-narrowed")
            r.check(box and box[3] <= len(rows) * step + 8,
                    f"the narrowed list of {len(rows)} rows ({step} pixels each) is {box and box[3]} pixels high")
r.finish()
