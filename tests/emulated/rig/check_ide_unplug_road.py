#!/usr/bin/env python3
"""Road test: the real IDE over the emulated FT2232 rig with an ARM7TDMI board, whose probe the
test unplugs as a user pulls the cable (the rig's unplug-on file: while it exists the probe is
off the bus) and plugs in again (the file removed).

data/forever.c and data/crt0.s are built by arm-none-eabi-gcc in the work dir; the project's
reset script stops the core. As a user:
1. A double click on "Generic FT2232" in the Targets window connects it; Debug > Start Debugging
   stops in main. The probe is unplugged at the stop and F10 (step over) is pressed: one box
   says "The probe Generic FT2232 was disconnected" and offers to connect again, no box shows
   the step's own failure ("Cannot single step", "write failed"), the session has ended (the
   title says neither Stopped nor Running, no execution line), the target indicator says
   Disconnected, and the task list shows the loss. "No" closes the box; nothing else comes.
2. The probe is plugged in again and connected from the Targets window; the session is started
   again and F5 lets the program run; the probe is unplugged while it runs: the same box comes
   (no "write failed"), the session ends, the target shows disconnected. The probe is plugged in
   and "Yes" connects it again (the status bar says so, the indicator names the core).

    check_ide_unplug_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import rigroad
import road

TOLD = "The probe Generic FT2232 was disconnected"
CAPTION = "Target Connection"

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
cable = os.path.join(r.work, "cable-pulled")
env = rigroad.rig_environment(r, "ft2232-arm7:unplug-on=" + cable)
project, _, _ = rigroad.arm7_program(r, "forever.c")
solution = os.path.join(project, "arm7.wzp")
with open(solution, "w") as f:
    f.write("""<!DOCTYPE DravoOmbrel_Project_File>
<solution Name="arm7" target="8" version="2">
  <configuration Name="Debug"/>
  <project Name="board">
    <configuration Name="Common" project_type="Externally Built Executable" external_build_file_name="forever.elf"
      arm_architecture="v4T" arm_core_type="ARM7TDMI" target_reset_script="TargetInterface.resetAndStop(10)"/>
    <configuration Name="Debug"/>
  </project>
</solution>
""")

ide = r.start_ide(solution, env=env)


def unplug():
    open(cable, "w").close()


def plug_in():
    if os.path.exists(cable):
        os.remove(cable)


def window_title(text):
    return next((t for c, t in road.windows(text) if c == "ARMDravoOmbrelWindow"), "")


def in_session(text):
    title = window_title(text)
    return "(Stopped)" in title or "(Running)" in title


def indicator(text):
    """The target indicator of the status bar: the field that says Disconnected or names the
    target ("... on Generic FT2232")."""
    for line in text.splitlines():
        m = re.match(r"statusfield (\S+) \| (.*)$", line)
        if m and ("Disconnected" in m.group(2) or "Generic FT2232" in m.group(2)):
            return m.group(2).strip()
    return None


def answer_boxes(text):
    """The question a debug start may ask: the project is built elsewhere (No)."""
    for line in text.splitlines():
        if line.startswith("label Project out of date"):
            m = re.search(r"^button &No @(\d+),(\d+)$", text, re.M)
            if m:
                road.click(int(m.group(1)), int(m.group(2)))
                return True
    return False


def target_row(text):
    """Where the Targets window shows "Generic FT2232", when it is inside the window's room."""
    at = next((at for cells, at in road.rows(text, "Targets") if cells[0] == "Generic FT2232"), None)
    place = next((re.match(r"\s+place @(-?\d+),(-?\d+) (\d+)x(\d+)", l) for l in road.section(text, "Targets")
                  if l.strip().startswith("place ")), None)
    if at and place:
        top, height = int(place.group(2)), int(place.group(4))
        if not top <= at[1] < top + height:
            return None
    return at


def connect_probe():
    text = ide.dump()
    target = target_row(text)
    if not target:
        # The main window came up too small for the Targets window to show its rows: the user
        # maximizes it (a double click on its title bar).
        where = road.frame(text, class_name="ARMDravoOmbrelWindow")
        if where:
            road.click(where[0] + where[2] // 2, where[1] + 8, repeat=2)
        text = ide.wait_for("the Targets window to show Generic FT2232", lambda t: t if target_row(t) else None, 20)
        target = target_row(text) if text else None
    if not r.check(target, "the Targets window lists no Generic FT2232"):
        return False
    road.click(*target, repeat=2)
    return bool(ide.wait_for("the FT2232 target to connect",
                             lambda t: 'Connected target interface "Generic FT2232"' in road.status(t), 60))


def forever_editor(text):
    return next((e for path, e in road.editors(text).items() if path.endswith("forever.c")), None)


def start_in_main():
    ide.activate()
    if not ide.menu("Debug", "Start Debugging"):
        return None
    deadline = time.time() + 60
    while time.time() < deadline:
        text = ide.dump()
        if text and answer_boxes(text):
            time.sleep(0.3)
            continue
        if text and "(Stopped)" in window_title(text) and (forever_editor(text) or {}).get("execution", 0) > 0:
            return text
        time.sleep(0.2)
    return ide.wait_for("the stop in main", lambda t: "(Stopped)" in window_title(t), 1)


def boxes(text):
    """The message boxes that show: (title, [their labels])."""
    found = []
    for cls, title in road.windows(text or ""):
        if cls == "OmbrelMessageBox":
            labels = [l[len("label "):] for l in road.window_lines(text, title, cls) or [] if l.startswith("label ")]
            found.append((title, labels))
    return found + [(m[0], [m[1]]) for m in road.messages(text or "")]


def loss_box(text):
    return text if any(TOLD in " ".join(labels) for _, labels in boxes(text)) else None


def check_the_loss(text, when):
    """What the user sees once the probe went: one box that tells so, no other failure, no
    session, the target disconnected."""
    shown = boxes(text)
    others = [b for b in shown if TOLD not in " ".join(b[1])]
    r.check(not others, f"{when}: boxes besides the probe's loss: {others}")
    r.check(not any("write failed" in " ".join(b[1]) or "Cannot single step" in " ".join(b[1]) for b in shown),
            f"{when}: the failed transfer's own text is shown: {shown}")
    r.check(any("Connect to it again" in " ".join(b[1]) for b in shown),
            f"{when}: the box offers no new connection: {shown}")
    r.check(not in_session(text), f"{when}: the session goes on: {window_title(text)}")
    r.check(all(e["execution"] == 0 for e in road.editors(text).values()),
            f"{when}: an editor still marks an execution line: {road.editors(text)}")
    r.check("Disconnected" in (indicator(text) or ""), f"{when}: the target indicator says {indicator(text)!r}")
    cards = [cells[0] for cells, _ in road.rows(text, "Output")]
    r.check(any(TOLD in c for c in cards), f"{when}: the task list does not tell of the loss: {cards}")


# 1. Unplugged at a stop, then F10.
if not connect_probe():
    r.finish()
r.check("Generic FT2232" in (indicator(ide.dump()) or ""), f"the indicator after the connect: {indicator(ide.last)!r}")
stopped = start_in_main()
if r.check(stopped, "the session did not stop in main"):
    unplug()
    ide.activate()
    road.key("F10")
    lost = ide.wait_for("the box that tells the probe went", loss_box, 60)
    r.screenshot("unplugged-at-stop")
    if lost:
        check_the_loss(lost, "unplugged at a stop")
        if ide.click_button(CAPTION, "No"):
            after = ide.wait_for("the box to go", lambda t: t if not boxes(t) else None, 10)
            time.sleep(1)
            after = ide.dump()
            r.check(after and not boxes(after), f"another box came after No: {boxes(after)}")
            r.check(after and "Disconnected" in (indicator(after) or ""),
                    f"the target after No: {indicator(after or '')!r}")
            r.screenshot("after-no")

# 2. Plugged in again, connected, run, unplugged while running; "Yes" connects again.
plug_in()
if connect_probe():
    stopped = start_in_main()
    if r.check(stopped, "the second session did not stop in main"):
        ide.activate()
        road.key("F5")
        running = ide.wait_for("the program to run", lambda t: t if "(Running)" in window_title(t) else None, 30)
        if running:
            unplug()
            lost = ide.wait_for("the box that tells the probe went while running", loss_box, 60)
            r.screenshot("unplugged-while-running")
            if lost:
                check_the_loss(lost, "unplugged while running")
                plug_in()
                if ide.click_button(CAPTION, "Yes"):
                    again = ide.wait_for("the probe to connect again",
                                         lambda t: t if 'Connected target interface "Generic FT2232"' in road.status(t)
                                         and not boxes(t) else None, 60)
                    r.check(again and "Generic FT2232" in (indicator(again) or ""),
                            f"the indicator after connecting again: {indicator(again or '')!r}")
                    r.screenshot("connected-again")

r.finish()
