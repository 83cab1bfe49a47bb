#!/usr/bin/env python3
"""Build > Echo Build Command Lines in the real IDE on a copy of the hello-cm3 example: checked by
the mouse, the next build (F7) shows the compiler's and the linker's command lines in the Output
window's Transcript as the build shows it (its Tasks view); unchecked again, a rebuild shows
none."""
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
ide = r.start_ide(solution)


def command_rows(text):
    """The Tasks view's rows that are a tool's command line (the compiler proper, the assembler,
    the linker)."""
    return [" ".join(c) for c, _ in road.rows(text, "Output")
            if re.search(r"/(cc1|as|ld|arm-none-eabi-\w+)\s.* -o ", " ".join(c))]


def echo_item():
    items = ide.open_menu("Build") or []
    ide.close_menus()
    return next((i for i in items if i["text"] == "Echo Build Command Lines"), None)


item = echo_item()
if r.check(item, "the Build menu has no Echo Build Command Lines"):
    r.check(item["checked"] is False, f"Echo Build Command Lines starts {item['checked']}")
    ide.menu("Build", "Echo Build Command Lines")
    r.check((echo_item() or {}).get("checked") is True, "Echo Build Command Lines did not become checked")
road.key("F7")
built = ide.wait_for("the build to end", lambda t: t if road.status(t) in ("Build complete", "Build failed") else None,
                     240)
r.screenshot("echoed-build")
if built:
    # The Tasks view's groups of the build are open to their rows: each command line is a row.
    shown = ide.wait_for("the command lines in the Transcript", command_rows, 20, fail=False)
    r.check(shown, "with Echo Build Command Lines checked the Transcript shows no command line: "
                   f"{[c for c, _ in road.rows(ide.last, 'Output')]}")
    r.check(any("main.c" in c for c in shown or []), f"no echoed command line compiles main.c: {shown}")
ide.menu("Build", "Echo Build Command Lines")
ide.menu("Build", "Rebuild Project")
again = ide.wait_for("the rebuild to end", lambda t: t if road.status(t) in ("Build complete", "Build failed") else None,
                     240)
if again:
    r.check(not command_rows(again), f"unchecked, the rebuild still echoes: {command_rows(again)}")
r.finish()
