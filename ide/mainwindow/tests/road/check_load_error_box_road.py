#!/usr/bin/env python3
"""Road test: a solution's load-error box over the real IDE's window. A copy of the hello-cm3
example opened once (so that File > Recent Solutions lists it), then cut short on disk in the
middle of its XML. Started again on another copy, as a user: File > Recent Solutions, the cut
solution clicked. While the box that says the load failed is up:

- the main window's title does not say "(Building)";
- the window is painted again where the File menu was (the pixels there are not the menu's
  any more): with the window's display left off, what was last painted stays under the box.

The box answered with Return, the window is titled and offered as without a solution. The
screen's size comes from DRAVO_XVFB_SCREEN (screenshots of the box over the window).

    check_load_error_box_road.py <dravoombrel> <source dir> <work dir>
"""
import os

import road

r = road.Road(tools=("xdotool", "import", "convert"))
other = r.copy_example("hello-cm3", to="other")
cut = r.copy_example("hello-cm3", to="cut")
# The solution of the copy cut short later has a name of its own in Recent Solutions.
with open(cut, encoding="utf-8") as f:
    named = f.read().replace('<solution Name="hello-cm3"', '<solution Name="cut-short"', 1)
r.check('"cut-short"' in named, "the example's solution has no name to change")
os.remove(cut)
cut = os.path.join(os.path.dirname(cut), "cut-short.wzp")
with open(cut, "w", encoding="utf-8") as f:
    f.write(named)
user = os.path.join(r.work, "user")


def title(text):
    return next((t for c, t in road.windows(text or "") if c == "ARMDravoOmbrelWindow"), "")


first = r.start_ide(cut, user=user)
first.wait_for("the solution to open", lambda t: t if "cut-short" in title(t) else None, 60)
r.check(first.exit() == 0, f"the first IDE did not end with status 0: {first.errors()[-2000:]}")
with open(cut, encoding="utf-8") as f:
    text = f.read()
with open(cut, "w", encoding="utf-8") as f:
    f.write(text[:len(text) // 2])

ide = r.start_ide(other, user=user)
ide.wait_for("the other solution to open", lambda t: t if "(Building)" not in title(t) and title(t) else None, 60)
ide.activate()

items = ide.open_menu("File")
recent = next((i for i in items or [] if i["text"].rstrip(".") == "Recent Solutions"), None)
if not r.check(recent and recent["submenu"], f"File has no Recent Solutions submenu: {[i['text'] for i in items or []]}"):
    r.finish()
road.move(*recent["at"])
entries = ide.wait_for("the Recent Solutions submenu",
                       lambda t: next((e for n, e in road.popups(t) if n.rstrip(".") == "Recent Solutions"), None), 10)
entry = next((i for i in entries or [] if i["enabled"] and "cut-short" in i["text"]), None)
if not r.check(entry, f"Recent Solutions lists no cut solution: {[i['text'] for i in entries or []]}"):
    r.finish()
menu_shot = r.screenshot("recent-solutions-open")
# A strip across the File menu's first item (which the pointer never goes over), where the
# menu's own text and background show.
x, y = items[0]["at"]
strip = (max(0, x - 60), y - 4, 120, 8)
menu_pixels = road.pixels(menu_shot, *strip)
road.click(*entry["at"])

boxed = ide.wait_for("the load-error box", lambda t: t if road.has_window(t, "OmbrelMessageBox") else None, 60)
if boxed:
    box = road.box_text(boxed)
    r.check("cut" in box or "hello" in box, f"the box does not name the solution: {box!r}")
    shown = title(boxed)
    r.check("(Building)" not in shown, f"the title says {shown!r} while the load-error box is up")
    # The window's repaint comes from its own event loop: the dump after it has run.
    ide.dump()
    shot = r.screenshot("load-error-box")
    r.check(road.pixels(shot, *strip) != menu_pixels,
            f"the window still shows the closed File menu at {strip} under the load-error box")
    road.key("Return")
    after = ide.wait_for("the box to go", lambda t: t if not road.has_window(t, "OmbrelMessageBox") else None, 30)
    if after:
        r.check("(Building)" not in title(after), f"the title says {title(after)!r} after the box")
        r.screenshot("after-box")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
