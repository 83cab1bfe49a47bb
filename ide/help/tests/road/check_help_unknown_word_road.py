#!/usr/bin/env python3
"""F1 on a word no help page holds, in the code editor of the real IDE: on a copy of the hello-cm3
example, main.c open (Ctrl+O), the caret on "zeroed" (a variable of the example; no generated page
holds it, counted here from the page files) and F1: the status bar says "No help for 'zeroed'",
the keyboard stays in the editor and the help's Contents window does not take it.
"""
import os
import re
import time

import road

r = road.Road()
html = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(r.program))), "html")
if not os.path.isdir(html):
    r.fail(f"the build tree has no help pages {html}")
    r.finish()


def holds(word):
    """Whether any generated page holds the word (markup dropped)."""
    for root, _, files in os.walk(html):
        for name in files:
            if name.endswith((".htm", ".html", ".xhtml")):
                with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                    if re.search(r"\b" + word + r"\b", re.sub(r"<[^>]*>", " ", f.read())):
                        return True
    return False


solution = r.copy_example("hello-cm3")
main_c = os.path.join(os.path.dirname(solution), "main.c")
with open(main_c, encoding="utf-8") as f:
    source = f.read().splitlines()
ide = r.start_ide(solution)
word = "zeroed"
r.check(not holds(word), f"a generated page holds {word!r}: pick another word")
line = next(i + 1 for i, l in enumerate(source) if l.startswith("static char zeroed"))
ide.open_file(main_c)
ide.go_to_line(main_c, line)
# "static char zeroed[300];": the caret into "zeroed".
road.key("Home", "ctrl+Right", "ctrl+Right", "Right")
time.sleep(0.3)
road.key("F1")
said = ide.wait_for("the status bar's note", lambda t: road.status(t) == f"No help for '{word}'", 20, fail=False)
r.screenshot("f1-unknown-word")
r.check(said, f"F1 on {word!r} says {road.status(ide.last)!r}")
editor = road.editors(ide.last).get(main_c) or {}
r.check(editor.get("focus"), f"after F1 on {word!r} the keyboard is in {road.focus(ide.last)!r}, not the editor")
r.finish()
