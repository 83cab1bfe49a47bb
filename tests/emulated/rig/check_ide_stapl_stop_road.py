#!/usr/bin/env python3
"""Road test: a STAPL program that never ends, run from its editor against the emulated FT2232
rig's board. The solution over the ARM7 board holds loop.jam, opened by Ctrl+O; the Targets window brought forward by its menu item and "Generic FT2232" connected; the
editor given the keyboard and Ctrl+J (Run Script):

1. the Output window's "STAPL Script" pane shows the run, its card's last line goes on
   growing (the program prints its pass number at each of its first 199 passes, then runs on
   without a word, so that however fast the machine the pane's rows stay within what the window
   dump lists and the cancel's row is seen) while the window answers: the Debug
   menu opens and closes;
2. the status bar's Stop ends the program: the card says "Execution cancelled", it grows no
   more, the Stop goes and the probe stays connected;
3. Ctrl+J again runs the program again (the player is free), and the main window closed
   (Alt+F4) during that run: the exit ends the run and the IDE ends with status 0.

    check_ide_stapl_stop_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import rigroad
import road

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-gcc"))
rig = rigroad.ForeverRig(r)
program = os.path.join(rig.project, "loop.jam")
with open(program, "w", encoding="latin-1") as f:
    f.write('ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nINTEGER N;\nN = 0;\nL: N = N + 1;\nIF N < 200 THEN PRINT "pass ", N;\n'
            'FOR I = 0 TO 2000000;\nNEXT I;\nGOTO L;\nENDPROC;\n')
solution = rigroad.arm7_solution(rig.project, "stapl", "forever.elf", "TargetInterface.resetAndStop(10)",
                                 files=("loop.jam",))
ide = r.start_ide(solution, env=rig.env)
if not r.check(ide.open_file(program), "loop.jam could not be opened in an editor"):
    r.finish()


def card(text):
    """The cells of the run's card in the Output window's STAPL pane (its state and last line)."""
    return next((cells for cells, _ in road.rows(text or "", "Output") if cells[0] == "Executing script"), None)


def passes(text):
    """The number of the last pass the card shows (0: none yet)."""
    m = re.search(r"pass (\d+)", " ".join(card(text) or []))
    return int(m.group(1)) if m else 0


def failed(text):
    return (card(text) or ["", ""])[1].startswith("failed")


def cancelled(text):
    """The Output window says the run was cancelled (its row, or the error line under the rows)."""
    return any("Execution cancelled" in line for line in road.section(text or "", "Output"))


def card_end(text):
    """The run's card opened (a click on it, Right) and its last line brought into view (End):
    the dump once a row there says the run was cancelled."""
    at = next((place for cells, place in road.rows(text or "", "Output") if cells[0] == "Executing script"), None)
    if not at:
        return None
    road.click(*at)
    road.key("Right")
    road.key("End")
    return ide.wait_for("the card's last line", lambda t: t if cancelled(t) else None, 20, fail=False)


def run_script(what):
    """The editor given the keyboard, Ctrl+J: the dump once the pane shows a pass."""
    ide.activate()
    ide.go_to_line(program, 1)
    road.key("ctrl+j")
    return ide.wait_for(f"{what}: the run's card to show a pass", lambda t: t if passes(t) > 0 else None, 60)


ide.activate()
r.check(ide.open_window("Targets"), "the Targets window could not be brought forward by its menu item")
if not rigroad.connect_probe(r, ide):
    r.finish()

# 1. The run goes on while the window answers.
r.milestone("Run Script on the looping program")
shown = run_script("the first run")
if shown:
    first = passes(shown)
    items = ide.open_menu("Debug")
    r.check(items, "the Debug menu did not open during the run")
    ide.close_menus()
    grown = ide.wait_for("the pane to grow", lambda t: t if passes(t) > first else None, 60)
    r.check(grown and not failed(grown), f"the pane did not grow past {first} passes during the run")

    # 2. The status bar's Stop ends it.
    r.milestone("the status bar's Stop")
    button = road.status_button(ide.dump())
    if r.check(button and button[1], f"the status bar shows no enabled Stop during the run: {button}"):
        road.click(*button[2])
        ended = ide.wait_for("the run's card to fail",
                             lambda t: t if failed(t) and road.status_button(t) is None else None, 60)
        stopped = card_end(ended) if ended else None
        r.screenshot("stapl-stopped")
        if r.check(stopped, f"the Stop did not end the run with \"Execution cancelled\": {card(ide.last)}, "
                            f"stop {road.status_button(ide.last)}"):
            count = passes(stopped)
            time.sleep(2)
            after = ide.dump()
            r.check(passes(after) == count, f"the pane still grows after the Stop: {count} then {passes(after)}")
            r.check("Generic FT2232" in (rigroad.indicator(after) or ""),
                    f"the target shows {rigroad.indicator(after)!r} after the Stop")
            r.check(not road.shown_boxes(after), f"boxes after the Stop: {road.shown_boxes(after)}")

# 3. Again, then the window closed during the run.
r.milestone("Run Script again; the main window closed during the run")
again = run_script("the second run")
if r.check(again and not failed(again), "the program did not run again after the Stop"):
    status = ide.exit(seconds=60)
    r.check(status == 0, f"the IDE closed during the run ended with {status!r}: {ide.errors()[-2000:]}")
r.finish()
