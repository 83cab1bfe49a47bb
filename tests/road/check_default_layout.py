#!/usr/bin/env python3
"""The first layout a new user meets, in the real IDE on a copy of the hello-serve example: with
main.c open and the project built, the editor has most of the main window's width and the
Output window shows at least eight rows of the build log; the About box, opened from the Help
menu, has a title and its texts fit inside it. Screenshots of each go into the work directory.
The screen's size comes from DRAVO_XVFB_SCREEN (the test runs at 1600x1000 and 1280x1024)."""
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-serve")
folder = os.path.dirname(solution)
ide = r.start_ide(solution)


def places(text):
    """The shown dock windows by caption: (x, y, width, height, lines of text its largest list
    has room for, or None)."""
    found, last = {}, None
    for line in text.splitlines():
        if line.startswith("dock "):
            last = line.split(" ", 2)[2] if line.count(" ") >= 2 else ""
            continue
        if not line.startswith("  "):
            last = None
            continue
        m = re.match(r"  place @(-?\d+),(-?\d+) (\d+)x(\d+)$", line)
        if last is not None and m:
            found[last] = [int(g) for g in m.groups()] + [None]
        m = re.match(r"  room (\d+) lines$", line)
        if last is not None and m and last in found:
            found[last][4] = int(m.group(1))
    return found


main_c = os.path.join(folder, "main.c")
ide.open_file(main_c)
ide.build(os.path.join(folder, "THUMB Debug", "hello.elf"))
text = ide.wait_for("the Output window", lambda t: t if "Output" in places(t) else None, 20)
r.screenshot("built")
if text:
    shown = places(text)
    x, y, width, height = road.frame(text, class_name="ARMDravoOmbrelWindow")
    editor = road.editors(text).get(main_c)
    area = re.search(r"  area @(-?\d+),(-?\d+) (\d+)x(\d+)$", text, re.M)
    r.check(editor is not None and area, f"no editor on main.c with its area: {road.editors(text)}")
    if editor and area:
        r.check(int(area.group(3)) * 2 > width,
                f"the editor is {area.group(3)} pixels wide in a main window of {width}: {shown}")
    output = shown.get("Output")
    r.check(output and output[4] is not None and output[4] >= 8,
            f"the Output window has room for {output[4] if output else None} lines of the build log (at least 8 "
            f"wanted): {output}")

# The About box: a titled window, its texts inside it.
ide.menu("Help", "About DravoOmbrel")
about = ide.wait_for("the About box", lambda t: t if road.has_window(t, title="About") else None, 20)
r.screenshot("about")
if about:
    titles = [t for c, t in road.windows(about) if "About" in t]
    r.check(titles and titles[0].strip(), f"the About box has no title: {road.windows(about)}")
    for line in road.window_lines(about, title="About") or []:
        m = re.match(r"  fit label (.*) \| room=(-?\d+) needs=(-?\d+)$", line)
        if m:
            r.check(int(m.group(3)) <= int(m.group(2)),
                    f"the About box's text {m.group(1)!r} needs {m.group(3)} pixels and has {m.group(2)}")
    road.key("Escape")

ide.exit()
r.finish()
