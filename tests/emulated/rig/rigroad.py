"""What the road tests of the real IDE over the emulated rig share: the rig's preload library
(DRAVO_RIG_LIBRARY, after DRAVO_RIG_PRELOAD_FIRST where a sanitizer's runtime must come first),
an ARM7TDMI program of the rig's test data, built by arm-none-eabi-gcc at 0x1000, and what
the window shows of the FT2232 target and its debug session."""
import os
import re
import shutil
import subprocess
import time

import road


def rig_environment(r, rig_setting):
    """The IDE's environment over the rig named by rig_setting (DRAVO_EMULATED_RIG); the test
    ends when DRAVO_RIG_LIBRARY names no library."""
    rig = os.environ.get("DRAVO_RIG_LIBRARY", "")
    if not os.path.isfile(rig):
        r.fail(f"DRAVO_RIG_LIBRARY names no rig library: {rig!r}")
        r.finish()
    first = os.environ.get("DRAVO_RIG_PRELOAD_FIRST", "")
    return {"LD_PRELOAD": (first + " " + rig).strip(), "DRAVO_EMULATED_RIG": rig_setting}


def arm7_program(r, source):
    """source (a C file of the rig's data folder) with the start-up crt0.s copied into the work
    dir's "board" folder and built there: (the folder, the copied source, the ELF file)."""
    data = os.path.join(r.source, "tests", "emulated", "rig", "data")
    project = os.path.join(r.work, "board")
    os.makedirs(project)
    for name in ("crt0.s", source):
        shutil.copy(os.path.join(data, name), project)
    elf = os.path.join(project, os.path.splitext(source)[0] + ".elf")
    subprocess.run(["arm-none-eabi-gcc", "-mcpu=arm7tdmi", "-marm", "-O0", "-g", "-nostdlib", "-Wl,-Ttext=0x1000",
                    "-Wl,-e,_start", "crt0.s", source, "-o", elf], cwd=project, check=True)
    return project, os.path.join(project, source), elf


def arm7_solution(project, name, elf, reset_script=None, files=(), trace=None, go_script=None):
    """A solution file name.wzp in project: one externally built ARM7TDMI project "board" whose
    program is elf (a file name in project), with reset_script as its target reset script when
    given, go_script as the script each run of the program runs first when given, trace as its
    trace interface type when given ("ETM"), and the files listed. Its path."""
    path = os.path.join(project, name + ".wzp")
    script = f' target_reset_script="{reset_script}"' if reset_script else ""
    if go_script:
        script += f' target_go_script="{go_script}"'
    if trace:
        script += f' arm_target_trace_interface_type="{trace}"'
    rows = "".join(f'    <file file_name="{f}"/>\n' for f in files)
    with open(path, "w") as f:
        f.write(f"""<!DOCTYPE DravoOmbrel_Project_File>
<solution Name="{name}" target="8" version="2">
  <configuration Name="Debug"/>
  <project Name="board">
    <configuration Name="Common" project_type="Externally Built Executable" external_build_file_name="{elf}"
      arm_architecture="v4T" arm_core_type="ARM7TDMI"{script}/>
    <configuration Name="Debug"/>
{rows}  </project>
</solution>
""")
    return path


class ForeverRig:
    """data/forever.c built for the ARM7 board behind the emulated FT2232 rig, whose probe fails
    while the switch file exists: fault "mute-on" (every read waits its whole time-out and fails)
    or "unplug-on" (the cable is pulled)."""

    def __init__(self, r, fault="mute-on", window_log=False, etm=False):
        self.r = r
        self.switch = os.path.join(r.work, {"mute-on": "probe-silent", "unplug-on": "cable-pulled"}[fault])
        knobs = f"ft2232-arm7:{fault}={self.switch}"
        # With window_log the rig writes down the transfers made on the IDE's main thread while
        # the log file exists (watch_window_thread .. window_thread_transfers).
        self.log = os.path.join(r.work, "window-thread-transfers")
        if window_log:
            knobs += f",window-log={self.log}"
        # With etm the board's core has an ETM, and its solution says so.
        self.trace = "ETM" if etm else None
        if etm:
            knobs += ",etm"
        self.env = rig_environment(r, knobs)
        self.project, _, _ = arm7_program(r, "forever.c")

    def watch_window_thread(self):
        """From now on each probe transfer of the window's thread is written down."""
        with open(self.log, "w"):
            pass

    def window_thread_transfers(self):
        """The transfers the window's thread made since watch_window_thread, which ends."""
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            lines = f.read().splitlines()
        os.remove(self.log)
        return lines

    def start(self, name, reset_script="TargetInterface.resetAndStop(10)", go_script=None):
        """The IDE started on the board's solution `name`."""
        return self.r.start_ide(arm7_solution(self.project, name, "forever.elf", reset_script, trace=self.trace,
                                              go_script=go_script), env=self.env)

    def fail(self):
        open(self.switch, "w").close()

    def mend(self):
        if os.path.exists(self.switch):
            os.remove(self.switch)


def watched(text, window="Watch 1", name="counter"):
    """The cells of the watch window's row of name and the row's place, or (None, None)."""
    return next(((c, at) for c, at in road.rows(text or "", window) if c and c[0] == name), (None, None))


def watched_value(text, window="Watch 1", name="counter"):
    cells, _ = watched(text, window, name)
    return road.leading_number(cells[1]) if cells and len(cells) > 1 else None


def watch_in_main(r, ide, connect_probe, start_in_main, name="counter", window="Watch 1"):
    """Connects the probe, starts debugging to the stop in main and types name into the watch
    window's blank row: the dump that shows its value; the test ends where a step fails."""
    if not connect_probe() or not r.check(start_in_main(), "the session did not stop in main"):
        r.finish()
    r.milestone(f"stopped in main; {name} into {window}")
    shown = ide.debug_window(window)
    if not r.check(shown, f"{window} did not show"):
        r.finish()
    blank = next((at for cells, at in road.rows(shown, window) if not cells[0]), None)
    if not r.check(blank, f"{window} has no blank row: {road.rows(shown, window)}"):
        r.finish()
    road.click(*blank)
    time.sleep(0.3)
    road.type_text(name)
    road.key("Return")
    return ide.wait_for(f"{window} to show {name}'s value",
                        lambda t: t if watched_value(t, window, name) is not None else None, 60)


def evaluations_off_window(text):
    """How many of the debugger's evaluations the dump says were made off the window's thread."""
    line = next((l for l in (text or "").splitlines() if l.startswith("evaluations-off-window ")), None)
    return int(line.split()[1]) if line else None


window_title = road.main_title
in_session = road.in_session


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


def connect_probe(r, ide):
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


def toggle_on(ide, line):
    """F9 on a line of forever.c, the caret put there by the keys; False if no editor shows it."""
    editor = forever_editor(ide.dump())
    if not editor:
        return False
    road.click(editor["x"] + 200, editor["y"])
    time.sleep(0.3)
    road.key("ctrl+Home")
    for _ in range(line - 1):
        road.key("Down")
    road.key("F9")
    return True


def start_in_main(ide):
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


def loss_box(text, told):
    return text if any(told in " ".join(labels) for _, labels in boxes(text)) else None


def check_the_loss(r, text, when, told):
    """What the user sees once the probe went (told: the words of its box): one box that tells so, no other failure, no
    session, the target disconnected."""
    shown = boxes(text)
    others = [b for b in shown if told not in " ".join(b[1])]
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
    r.check(any(told in c for c in cards), f"{when}: the task list does not tell of the loss: {cards}")


def answered_while_silent(r, ide, what, holds):
    """Dumps the window answers while a target operation waits on the silent probe, up to 3: each
    while holds(text) (the state the window keeps meanwhile)."""
    answered = 0
    deadline = time.time() + 60
    while answered < 3 and time.time() < deadline:
        text = ide.dump(seconds=60)
        if not text or not holds(text):
            break
        answered += 1
    r.check(answered >= 3, f"{what}: the window answered {answered} dump(s) while the probe was silent (wanted 3); "
                           f"it showed {window_title(ide.last)!r}, boxes {boxes(ide.last)}")
    return answered


def loss_told_once(r, ide, what, told, caption="Target Connection"):
    """The box that tells the probe stopped answering (told: its words), alone, the session ended and
    the target disconnected; then the box answered No."""
    lost = ide.wait_for(f"{what}: the box that tells the probe stopped answering", lambda t: loss_box(t, told), 90)
    r.screenshot(f"{what}-silent")
    if lost:
        shown = boxes(lost)
        r.check(len(shown) == 1, f"{what}: boxes besides the probe's silence: {shown}")
        r.check(not in_session(lost), f"{what}: the session goes on: {window_title(lost)}")
        r.check("Disconnected" in (indicator(lost) or ""), f"{what}: the target indicator says {indicator(lost)!r}")
        ide.click_button(caption, "No")
        ide.wait_for("the box to go", lambda t: t if not boxes(t) else None, 20)
    return lost


def disconnection_taken(status):
    """The status bar's text says a disconnection asked for is taken: it waits for the transfer
    under way, or it is made already (a transfer waiting for a silent probe gives up at once; a
    connect under way is cancelled)."""
    return re.search(r"Disconnect(ing|ed) target interface|Cancelled the connection of target interface", status)


def disconnect_from_targets(r, ide, under_way):
    """Disconnect from the target row's context menu in the Targets window while under_way(text)
    holds: the request is taken at once with no box, the target ends Disconnected with no session,
    and no box follows. Screenshots "disconnect-taken" and "disconnected"."""
    if not ide.open_window("Targets"):
        return None
    shown = ide.wait_for("the Targets window to show Generic FT2232",
                         lambda t: t if target_row(t) and under_way(t) else None, 30)
    if not shown:
        return None
    road.click(*target_row(shown), button=3)
    items = ide.wait_for("the target's context menu", lambda t: next((m[1] for m in road.popups(t) if m[1]), None), 20)
    item = next((i for i in items or [] if road.plain(i["text"]).startswith("Disconnect")), None)
    if not r.check(item and item["enabled"], f"the context menu has no enabled Disconnect: {items}"):
        return None
    road.click(*item["at"])
    taken = ide.wait_for("the disconnection to be taken",
                         lambda t: t if disconnection_taken(road.status(t)) else None, 60)
    r.check(taken and not boxes(taken), f"the disconnection's answer came with a box: {boxes(taken or '')}")
    r.screenshot("disconnect-taken")
    done = ide.wait_for("the target to be disconnected",
                        lambda t: t if "Disconnected" in (indicator(t) or "") and not in_session(t) else None, 90)
    if done:
        time.sleep(1)
        r.check(not boxes(ide.dump()), f"boxes after the disconnection asked for: {boxes(ide.last)}")
    r.screenshot("disconnected")
    return done


def session_checks(r, ide_of, told):
    """connect_probe(), start_in_main(), loss_box(text) and check_the_loss(text, when) over the
    IDE ide_of() gives now (a test may start a second one) and the loss box's words told."""
    return (lambda: connect_probe(r, ide_of()), lambda: start_in_main(ide_of()), lambda text: loss_box(text, told),
            lambda text, when: check_the_loss(r, text, when, told))


class ServedRig:
    """data/served.c (the debug I/O channel's memory poll: a greeting, "your name?", a line read,
    "hello, <line>", exit status 5 for "road user", else 6) built for the ARM7 board behind the
    emulated FT2232 rig, whose probe stops answering while the switch file exists (mute-on), and
    what a user does with its run without the debugger: the start, the Debug Terminal's text and
    a line typed into it."""

    QUESTION = "your name?"

    def __init__(self, r, source="served.c"):
        self.r = r
        self.switch = os.path.join(r.work, "probe-silent")
        self.env = rig_environment(r, f"ft2232-arm7:mute-on={self.switch}")
        self.project, _, _ = arm7_program(r, source)
        self.elf = os.path.splitext(source)[0] + ".elf"
        self.ide = None

    def start(self, name="served", reset_script="TargetInterface.resetAndStop(10)"):
        self.ide = self.r.start_ide(arm7_solution(self.project, name, self.elf, reset_script), env=self.env)
        return self.ide

    def mute(self):
        open(self.switch, "w").close()

    def mend(self):
        if os.path.exists(self.switch):
            os.remove(self.switch)

    def silent(self):
        return os.path.exists(self.switch)

    @staticmethod
    def terminal(text):
        return road.log_lines(text or "", "Debug Terminal")

    @staticmethod
    def run_under_way(text):
        return road.status_button(text) is not None and not road.shown_boxes(text) and not road.starts_offered(text)

    def waits_for_its_line(self, text):
        """The run is out and the terminal's last line is the program's question."""
        shown = [line for line in self.terminal(text) if line.strip()]
        return self.run_under_way(text) and shown and shown[-1] == self.QUESTION

    def run(self, what):
        """Debug > Run Without Debugging (the question of the externally built project answered
        No): the dump that shows the program waiting for its line, or None."""
        ide = self.ide
        ide.activate()
        if not ide.menu("Debug", "Run Without Debugging"):
            return None
        deadline = time.time() + 90
        while time.time() < deadline:
            text = ide.dump()
            if text and answer_boxes(text):
                time.sleep(0.3)
                continue
            if text and self.waits_for_its_line(text):
                return text
            if text and road.shown_boxes(text):
                break
            time.sleep(0.2)
        shown = ide.wait_for(f"{what}: the program's question in the Debug Terminal",
                             lambda t: t if self.waits_for_its_line(t) else None, 1)
        if not shown:
            self.r.screenshot(f"{what.replace(' ', '-')}-not-asked")
        return shown

    def type_line(self, line):
        """A click into the Debug Terminal, the line's keys and Return; False when the terminal's
        place is not in the dump."""
        m = re.search(r"^dock \S+ Debug Terminal\n(?:  focused\n)?  place @(-?\d+),(-?\d+) (\d+)x(\d+)$",
                      self.ide.dump() or "", re.M)
        if not self.r.check(m, "the Debug Terminal's place is not in the dump"):
            return False
        road.click(int(m.group(1)) + int(m.group(3)) // 2, int(m.group(2)) + int(m.group(4)) // 2)
        road.type_text(line)
        road.key("Return")
        return True

    def ended_with(self, what, message):
        """The run's end: the status bar's Stop gone and message in the status bar."""
        return self.ide.wait_for(what, lambda t: t if road.status_button(t) is None and road.status(t) == message
                                 else None, 60)
