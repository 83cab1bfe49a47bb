#!/usr/bin/env python3
"""The main window comes up maximized, as the settings of a new user ask, also when its stored
normal size is smaller than its contents need (the layout then asks for a larger window while the
window manager maximizes it, which used to take the maximization back: the IDE came up at its
normal size in a corner of the screen). Exiting keeps the normal size from before the
maximization and the state "Maximized" (the default, which the settings file leaves out). Screenshots of each start go into the work directory."""
import glob
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-serve")
screen = [int(n) for n in os.environ.get("DRAVO_XVFB_SCREEN", "1280x1024x24").split("x")[:2]]


def settled_frame(ide, what):
    """The main window's frame once it fills the screen's width (None when it never does)."""
    def wide(text):
        shown = road.frame(text, class_name="ARMDravoOmbrelWindow")
        return text if shown and shown[2] >= screen[0] else None
    text = ide.wait_for(f"the main window maximized ({what})", wide, 30)
    return road.frame(text, class_name="ARMDravoOmbrelWindow") if text else None


def stored(user, key):
    """The value the user's settings file holds for key (None when it holds the default)."""
    for path in glob.glob(os.path.join(user, "*", "settings.xml")):
        with open(path, encoding="utf-8", errors="replace") as f:
            m = re.search(r'<setting name="' + re.escape(key) + r'">([^<]*)</setting>', f.read())
        if m:
            return m.group(1)
    return None


# A first start, and one whose stored normal size is far smaller than the contents need.
for what, args in (("a first start", ()),
                   ("a small stored size", ("-set-setting", "Environment/Main Window/Geometry=60,70,200,120"))):
    ide = r.start_ide(solution, args=args)
    shown = settled_frame(ide, what)
    r.screenshot(what.replace(" ", "-"))
    if shown:
        x, y, width, height = shown
        r.check(height >= screen[1] * 9 // 10,
                f"{what}: the main window is {width}x{height} on a {screen[0]}x{screen[1]} screen")
    r.check(ide.exit() == 0, f"{what}: the IDE did not end with status 0: {ide.errors()}")
    ide.kill()
    state = stored(ide.user, "Environment/Main Window/State")
    r.check(state in (None, "Maximized"), f"{what}: the state stored at exit is {state!r}")
    if args:
        geometry = stored(ide.user, "Environment/Main Window/Geometry")
        r.check(geometry == "60,70,200,120", f"{what}: the normal size stored at exit is {geometry!r}")

r.finish()
