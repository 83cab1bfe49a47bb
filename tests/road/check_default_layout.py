#!/usr/bin/env python3
"""The first layout a new user meets, in the real IDE on a copy of the hello-serve example: with
main.c open and the project built, the editor has most of the main window's width and the
Output window shows at least eight rows of the build log, also once the Recent Projects window
(one row) is opened from the View menu and after a restart that brings that layout back (the
state `make run` starts in the second time); the About box, opened from the Help menu, has a
title, its texts fit inside it and it is painted (its blue picture, not a black rectangle nor the
window behind) in the first screenshot after it maps. Screenshots of each go into the work directory.
The screen's size comes from DRAVO_XVFB_SCREEN (the test runs at 1600x1000 and 1280x1024)."""
import os
import re
import subprocess
import time

import road

r = road.Road(tools=("xdotool", "import", "convert"))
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


def check_layout(text, state, recent=False):
    """The editor has more than half the main window's width, the Output window room for eight
    rows; with Recent Projects shown, that window is a narrow column (a fifth at most)."""
    shown = places(text)
    x, y, width, height = road.frame(text, class_name="ARMDravoOmbrelWindow")
    editor = road.editors(text).get(main_c)
    area = re.search(r"  area @(-?\d+),(-?\d+) (\d+)x(\d+)$", text, re.M)
    r.check(editor is not None and area, f"{state}: no editor on main.c with its area: {road.editors(text)}")
    if editor and area:
        r.check(int(area.group(3)) * 2 > width,
                f"{state}: the editor is {area.group(3)} pixels wide in a main window of {width}: {shown}")
    output = shown.get("Output")
    r.check(output and output[4] is not None and output[4] >= 8,
            f"{state}: the Output window has room for {output[4] if output else None} lines of the build log "
            f"(at least 8 wanted): {output}")
    if recent:
        projects = shown.get("Recent Projects")
        r.check(projects and projects[2] * 5 <= width,
                f"{state}: the Recent Projects window takes {projects[2] if projects else None} of {width} pixels: {shown}")


ide.open_file(main_c)
ide.build(os.path.join(folder, "THUMB Debug", "hello.elf"))
text = ide.wait_for("the Output window", lambda t: t if "Output" in places(t) else None, 20)
r.screenshot("built")
if text:
    check_layout(text, "after the build")

# The Recent Projects window (one row: this solution) opened from the View menu.
ide.open_window("Recent Projects")
text = ide.wait_for("the Recent Projects window", lambda t: t if "Recent Projects" in places(t) else None, 20)
r.screenshot("recent-projects")
if text:
    r.check(any(c[0] == "hello-serve" for c, _ in road.rows(text, "Recent Projects")),
            f"the Recent Projects window does not list the solution: {road.rows(text, 'Recent Projects')}")
    check_layout(text, "with Recent Projects shown", recent=True)

# The next start on the same user folder brings that layout back.
user = ide.user
r.check(ide.exit() == 0, "the IDE did not end cleanly")
ide = r.start_ide(solution, user=user)
ide.open_file(main_c)
text = ide.wait_for("the Recent Projects and Output windows after the restart",
                    lambda t: t if "Recent Projects" in places(t) and "Output" in places(t) else None, 20)
r.screenshot("restarted")
if text:
    check_layout(text, "after the restart", recent=True)

# The About box: a titled window, its texts inside it.
ide.menu("Help", "About DravoOmbrel")
def about_placed(text):
    """The About box once the window system has given it its place (a box just made can be
    listed at 1x1 before it is mapped)."""
    box = road.frame(text, title="About") if road.has_window(text, title="About") else None
    return text if box and box[2] > 1 and box[3] > 1 else None


def about_colours(picture, box):
    bx, by, bw, bh = box
    means = subprocess.run(["convert", picture, "-crop", f"{bw}x{bh}+{bx}+{by}", "-format",
                            "%[fx:mean.r] %[fx:mean.b]", "info:"], capture_output=True, text=True).stdout.split()
    return tuple(float(v) for v in means) if len(means) == 2 else (0.0, 0.0)


about = ide.wait_for("the About box", about_placed, 20)
picture = r.screenshot("about")
if about:
    # The box is painted: its place on the screen shows the blue picture, neither a black
    # rectangle nor the main window behind it (mean red and blue of the place). A loaded
    # machine may show the place before the box's first paint: the screen is looked at again
    # until it is painted, for as long as the box is waited for.
    box = road.frame(about, title="About")
    red, blue = about_colours(picture, box)
    deadline = time.time() + 20
    while blue - red <= 0.15 and time.time() < deadline:
        time.sleep(0.2)
        subprocess.run(["import", "-window", "root", picture], check=False)
        red, blue = about_colours(picture, box)
    r.check(blue - red > 0.15, f"the About box at {box} is not painted: mean red {red:.2f}, blue {blue:.2f} "
                               f"(its blue picture wanted, not black nor the window behind)")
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
