"""Road tests: the real IDE program started on the virtual display of with-window-manager.sh
and used as a user uses it, by menus, keys and the mouse, with what it shows read from its
window dump (DRAVOOMBREL_WINDOW_DUMP, ide/startup/WindowDump.cpp) and from screenshots.

A road test script is run as

    with-window-manager.sh python3 <script> <dravoombrel> <source dir> <work dir>

(dravo_road_test() in cmake/Dravo.cmake registers one) and uses this module:

    import road
    r = road.Road()                       # reads the three arguments, empties the work dir
    ide = r.start_ide(r.copy_example("hello-cm3"))
    ide.menu("Build", "Build Project")    # by the mouse, as a user does
    ide.wait_for("the build to end", lambda t: road.status(t) == "Build complete")
    r.finish()                            # exit status 1 when any check failed

Every wait is bounded; a check that fails is recorded with what the windows showed, and the
script goes on where it can so one run reports every fault.
"""
import os
import re
import shutil
import subprocess
import sys
import time
from xml.sax.saxutils import quoteattr

TITLE_SUFFIX = " - DravoOmbrel for ARM"
# The dump's places are in Qt's device-independent pixels; the display's are scaled.
SCALE = float(os.environ.get("QT_SCALE_FACTOR") or 1)


def plain(text):
    """A menu or button text without its mnemonic marks ("&Build" -> "Build", "&&" -> "&")."""
    return text.replace("&&", "\0").replace("&", "").replace("\0", "&").strip()


# --- reading the dump -------------------------------------------------------------------------

def status(text):
    """The main window's status-bar message."""
    for line in text.splitlines():
        if line.startswith("status "):
            return line[len("status "):]
    return ""


def commands_done(text):
    """How many choices made in menus (a click or Return on an item) the IDE has come back from:
    the command's handler returned or waits in a dialog it opened, and what it queued ran. A
    wait for a command's end that needs no fixed time. -1 when the dump gives no count."""
    m = re.search(r"^commands-done (\d+)$", text or "", re.M)
    return int(m.group(1)) if m else -1


def recent_status(text):
    """The latest messages of the main window's status bar (up to 16), oldest first: an error
    stays painted for seconds over later plain messages, which status already gives."""
    return [line[len("status-recent "):] for line in text.splitlines() if line.startswith("status-recent ")]


def posted_errors(text):
    """The latest warnings and errors posted to the main window's status bar (up to 16), oldest
    first, each time it was posted: also one that repeated the message the bar showed."""
    return [line[len("status-posted "):] for line in text.splitlines() if line.startswith("status-posted ")]


def status_field(text, name):
    """The texts a field of the main window's status bar shows (the build verdict is
    "build-indicator"), or None when the dump lists no such field."""
    for line in text.splitlines():
        if line.startswith(f"statusfield {name} | "):
            return line[len(f"statusfield {name} | "):]
    return None


def status_field_at(text, name):
    """Where a click reaches a field of the main window's status bar, or None when it is not shown."""
    m = re.search(rf"^statusfield-at {re.escape(name)} @(-?\d+),(-?\d+)$", text or "", re.M)
    return (int(m.group(1)), int(m.group(2))) if m else None


def windows(text):
    """The visible top-level windows as (class, title) pairs."""
    return [tuple((line[len("window "):].split(" ", 1) + [""])[:2])
            for line in text.splitlines() if line.startswith("window ")]


def has_window(text, class_name=None, title=None):
    return any((class_name is None or c == class_name) and (title is None or title in t) for c, t in windows(text))


def window_lines(text, title=None, class_name=None):
    """The dump's lines of the visible windows whose title holds `title` (and of that class, when
    given), one after the other; None when no such window shows."""
    lines, inside, found = [], False, False
    for line in (text or "").splitlines():
        if line.startswith(("window ", "popup ", "active ", "focus ", "end")):
            inside = False
            if line.startswith("window "):
                name, caption = (line[len("window "):].split(" ", 1) + [""])[:2]
                inside = (title is None or title in caption) and (class_name is None or name == class_name)
                found = found or inside
            continue
        if inside:
            lines.append(line)
    return lines if found else None


def frame(text, title=None, class_name=None):
    """Where a window is on the screen with its frame: (x, y, width, height), or None."""
    for line in window_lines(text, title, class_name) or []:
        m = re.match(r"frame (-?\d+) (-?\d+) (\d+) (\d+) ", line)
        if m:
            return tuple(int(n) for n in m.groups())
    return None


def buttons(lines):
    """The buttons among a window's dump lines (window_lines) by their plain text: dicts of at
    (where a click presses it: a check box's or radio button's indicator) and checked (None when
    it is not checkable)."""
    out = {}
    lines = lines or []
    for i, line in enumerate(lines):
        m = re.match(r"button (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            state = lines[i + 1].strip() if i + 1 < len(lines) else ""
            out[plain(m.group(1))] = {"at": (int(m.group(2)), int(m.group(3))),
                                      "checked": {"checked": True, "unchecked": False}.get(state)}
    return out


def messages(text):
    """The texts of the open message boxes, as (text, informative text)."""
    return [tuple((line[len("message "):].split(" | ", 1) + [""])[:2])
            for line in text.splitlines() if line.startswith("message ")]


def box_text(text, besides=("ARMDravoOmbrelWindow",)):
    """The texts the windows other than those of the classes besides show (a message box's
    message line, a small dialog's labels), joined by blanks."""
    lines = text.splitlines()
    shown = []
    for i, line in enumerate(lines):
        if line.startswith("window ") and not any(name in line for name in besides):
            for m in lines[i + 1:]:
                if m.startswith("window "):
                    break
                if m.startswith(("message ", "label ")):
                    shown.append(m.split(" ", 1)[1])
    return " ".join(shown)


def section(text, dock_caption):
    """The lines of the visible dock window with the caption."""
    lines, inside = [], False
    for line in text.splitlines():
        if line.startswith("dock "):
            inside = line.endswith(" " + dock_caption)
            continue
        if inside and not line.startswith("  "):
            inside = False
        if inside:
            lines.append(line)
    return lines


def rows(text, dock_caption):
    """The rows a dock window's lists show: (cells, (x, y)) with the cells split on ' | '."""
    found = []
    for line in section(text, dock_caption):
        m = re.match(r"\s+row (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            found.append(([c.strip() for c in m.group(1).split(" | ")], (int(m.group(2)), int(m.group(3)))))
    return found


def status_button(text, name="stop-button"):
    """The status bar's button by its name: (text, enabled, place) or None."""
    for line in (text or "").splitlines():
        m = re.match(r"statusbutton (\S+) \| (.*) \| (enabled|disabled) @(-?\d+),(-?\d+)$", line)
        if m and m.group(1) == name:
            return m.group(2), m.group(3) == "enabled", (int(m.group(4)), int(m.group(5)))
    return None


def start_under_way(text, boxes):
    """A debug start is still out: none of boxes(text) shows and Step Over is not offered."""
    return not boxes(text) and not commands(text).get("Debug.StepOver", ("", True))[1]


def main_title(text):
    """The main window's title ("... - DravoOmbrel for ARM (Running)")."""
    return next((t for c, t in windows(text or "") if c == "ARMDravoOmbrelWindow"), "")


def in_session(text):
    """A debugging session runs: the main window's title says it is stopped or running."""
    title = main_title(text)
    return "(Stopped)" in title or "(Running)" in title


def target_indicator(text):
    """The status bar's target indicator ("Disconnected", or the target it is connected to)."""
    m = re.search(r"^statusfield target-indicator \| (.*)$", text or "", re.M)
    return m.group(1).strip() if m else None


def shown_boxes(text):
    """The texts of the message box that shows, as a list of none or one."""
    return [box_text(text)] if has_window(text or "", "OmbrelMessageBox") else []


def starts_offered(text):
    """The debug starts are offered (Debug > Go is enabled)."""
    return commands(text or "").get("Debug.Go", ("", False))[1]


def breakpoint_row(text, title):
    """Where the Breakpoints window shows the row with the title ("main.c, line 7"), or None."""
    return next((at for cells, at in rows(text, "Breakpoints") if cells and cells[0].strip() == title), None)


def property_row(text, name):
    """The Properties Window's row of the property: (cells, (x, y)), or None."""
    return next(((cells, at) for cells, at in rows(text, "Properties Window") if cells and cells[0] == name), None)


def property_text(text, name):
    """The text a property shows: the line edit over its row while it is edited there (an
    editable text property's value is edited in place), else its value cell."""
    row = property_row(text, name)
    if not row:
        return None
    cells, (_, y) = row
    for line in section(text, "Properties Window"):
        m = re.match(r"  field OmbrelLineEdit (.*?) \|.*@(-?\d+),(-?\d+)$", line)
        if m and abs(int(m.group(3)) - y) <= 4:
            return m.group(1).strip()
    return cells[1] if len(cells) > 1 else ""


def open_breakpoint_properties(r, ide, title, shown=("Condition",)):
    """The breakpoint's properties in the Properties Window, by its row's context menu
    "Properties" in the Breakpoints window: the dump once the properties named in shown are
    listed, or None (a check of r fails when the row is not there)."""
    listed = ide.debug_window("Breakpoints") or ""
    row = breakpoint_row(listed, title)
    if not r.check(row, f"the Breakpoints window lists no row {title!r}: {rows(listed, 'Breakpoints')}"):
        return None
    click(*row)
    click(*row, button=3)
    items = ide.wait_for("the row's context menu", lambda t: next(
        (entries for _, entries in popups(t) if any(plain(i["text"]) == "Properties" for i in entries)), None), 10)
    if not items:
        return None
    click(*next(i["at"] for i in items if plain(i["text"]) == "Properties"))
    return ide.wait_for(f"the breakpoint's {', '.join(shown)} propert{'ies' if len(shown) > 1 else 'y'}",
                        lambda t: t if all(property_row(t, n) for n in shown) else None, 20)


def log_lines(text, dock_caption):
    return [l.strip()[len("line "):] for l in section(text, dock_caption) if l.strip().startswith("line ")]


def stopped_in(text, path):
    """The dump text when the main window says the program is stopped and the editor of path
    shows the execution mark, else None."""
    title = next((t for c, t in windows(text) if c == "ARMDravoOmbrelWindow"), "")
    editor = editors(text).get(path) or {}
    return text if "(Stopped)" in title and editor.get("execution", 0) > 0 else None


def editors(text):
    """The visible editors by file path: caret line, execution line, caret place, focus, the
    lines their margin marks with a breakpoint, those of them it draws disabled, the margin's
    left edge and width on the screen and the characters of text it shows across."""
    found = {}
    last = None
    for line in text.splitlines():
        m = re.match(r"editor (.*) caret=(-?\d+) execution=(-?\d+) @(-?\d+),(-?\d+) focus=([01]) breakpoints=([\d,]*)$",
                     line)
        if m:
            last = found[m.group(1)] = {"caret": int(m.group(2)), "execution": int(m.group(3)), "x": int(m.group(4)),
                                        "y": int(m.group(5)), "focus": m.group(6) == "1",
                                        "breakpoints": [int(n) for n in m.group(7).split(",") if n], "disabled": [],
                                        "margin": None, "columns": None}
            continue
        margin = re.match(r"  margin @(-?\d+) width=(\d+) disabled=([\d,]*) columns=(-?\d+)$", line)
        if last is not None and margin:
            last["margin"] = (int(margin.group(1)), int(margin.group(2)))
            last["disabled"] = [int(n) for n in margin.group(3).split(",") if n]
            last["columns"] = int(margin.group(4))
        elif not line.startswith("  "):
            last = None
    return found


def editor_of(text, path):
    """The editor of the file (as editors() gives it), or {} when none shows it."""
    return editors(text).get(path) or {}


def locals_value(text, name):
    """The value the Locals window shows for the variable, or None."""
    cells = next((c for c, _ in rows(text, "Locals") if c and c[0] == name), None)
    return cells[1] if cells and len(cells) > 1 else None


def leading_number(text):
    """The number a value's text starts with (decimal, 0x hexadecimal), or None."""
    try:
        return int(text.split()[0], 0)
    except (ValueError, AttributeError, IndexError):
        return None


def tools(text, dock_caption):
    """The tool buttons of a dock window's tool bar by name: (command text, enabled, place)."""
    found = {}
    for line in section(text, dock_caption):
        m = re.match(r"  tool (\S*) \| (.*) \| (enabled|disabled) @(-?\d+),(-?\d+)$", line)
        if m:
            found[m.group(1)] = (plain(m.group(2)), m.group(3) == "enabled", (int(m.group(4)), int(m.group(5))))
    return found


def commands(text):
    """The main window's commands that have a key: name -> (key, enabled)."""
    found = {}
    for line in text.splitlines():
        m = re.match(r"command (\S+) (.+) (enabled|disabled)$", line)
        if m:
            found[m.group(1)] = (m.group(2), m.group(3) == "enabled")
    return found


def menubar(text):
    """The menu bar's titles (plain) -> their place on the screen."""
    found = {}
    for line in text.splitlines():
        m = re.match(r"menubar (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            found[plain(m.group(1))] = (int(m.group(2)), int(m.group(3)))
    return found


def popups(text):
    """The open menus (in no set order: find one by its title): a list of (title, items), each item a dict of text
    (plain), key, enabled, submenu, checked (None when not checkable), name and place."""
    menus = []
    for line in text.splitlines():
        if line.startswith("popup "):
            menus.append((plain(line[len("popup "):]), []))
            continue
        m = re.match(r"  item (.*) \| (.*) \| (.*) \| (.*) @(-?\d+),(-?\d+)$", line)
        if m and menus:
            flags = m.group(3).split()
            menus[-1][1].append({"text": plain(m.group(1)), "key": m.group(2), "enabled": "enabled" in flags,
                                 "submenu": "submenu" in flags,
                                 "checked": True if "checked" in flags else False if "unchecked" in flags else None,
                                 "name": m.group(4), "at": (int(m.group(5)), int(m.group(6)))})
    return menus


def active(text):
    for line in text.splitlines():
        if line.startswith("active "):
            return line[len("active "):]
    return ""


def focus(text):
    for line in text.splitlines():
        if line.startswith("focus "):
            return line[len("focus "):]
    return ""


def fields(text, dock_caption):
    """The text fields and labels of a dock window's tool bar: a list of dicts of kind ("edit"
    or "label"), name (a field's object name), text, room (the pixels it has for its text),
    needs (the pixels its text takes) and place (fields only)."""
    found = []
    for line in section(text, dock_caption):
        m = re.match(r"  fit edit (\S*) \| (.*) \| room=(-?\d+) needs=(\d+) @(-?\d+),(-?\d+)$", line)
        if m:
            found.append({"kind": "edit", "name": m.group(1), "text": m.group(2), "room": int(m.group(3)),
                          "needs": int(m.group(4)), "at": (int(m.group(5)), int(m.group(6)))})
            continue
        m = re.match(r"  fit label (.*) \| room=(-?\d+) needs=(\d+)$", line)
        if m:
            found.append({"kind": "label", "name": "", "text": m.group(1), "room": int(m.group(2)),
                          "needs": int(m.group(3)), "at": None})
    return found


def columns(text, dock_caption):
    """The columns of a dock window's tree views, in the order shown: dicts of title, width,
    needs (the pixels its title and the rows laid out take), list (the width of the list's
    viewport) and edge (the screen place of its right edge in the header, where a drag resizes
    it)."""
    found = []
    for line in section(text, dock_caption):
        m = re.match(r"    column (.*) width=(-?\d+) needs=(-?\d+) list=(-?\d+) @(-?\d+),(-?\d+)$", line)
        if m:
            found.append({"title": m.group(1), "width": int(m.group(2)), "needs": int(m.group(3)),
                          "list": int(m.group(4)), "edge": (int(m.group(5)), int(m.group(6)))})
    return found


def pixels(picture, x, y, width, height=1):
    """The colours of a rectangle of a screenshot (in the display's pixels), row by row, as
    (red, green, blue) triples (ImageMagick's convert)."""
    raw = subprocess.run(["convert", picture, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                         capture_output=True).stdout
    row = [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]
    return [row[i:i + width] for i in range(0, len(row), width)]


# --- the user's hands -------------------------------------------------------------------------

def wait_file(path, expected, seconds=15):
    """The file's bytes once they equal expected (the program writes it in its own time), or
    what it holds when the time ran out (b"" when it is missing)."""
    def read():
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError:
            return b""
    deadline = time.time() + seconds
    data = read()
    while time.time() < deadline and data != expected:
        time.sleep(0.1)
        data = read()
    return data


def key(*keys, delay=60):
    """Keys as xdotool names them ("ctrl+s", "F5", "Return"), to the focused window."""
    subprocess.run(["xdotool", "key", "--delay", str(delay)] + list(keys), check=False)


def type_text(text, delay=20):
    subprocess.run(["xdotool", "type", "--delay", str(delay), text], check=False)


_screen = []


def pointer():
    """Where the pointer is, in the display's pixels: (x, y), or None when xdotool cannot say."""
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True).stdout
    place = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    try:
        return int(place["X"]), int(place["Y"])
    except (KeyError, ValueError):
        return None


def _move_to(x, y):
    """The xdotool words that bring the pointer to (x, y) in the display's pixels, waiting until
    it got there. None when it is there already: `mousemove --sync` waits for the pointer to
    leave where it was, which a move onto the same pixel never does (xdotool gives up after 15 s).
    A place beyond the screen's edge counts as the edge's pixel, where the server leaves the
    pointer."""
    if not _screen:
        size = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True).stdout.split()
        _screen.append(tuple(int(n) for n in size) if len(size) == 2 and all(n.isdigit() for n in size) else None)
    if _screen[0]:
        width, height = _screen[0]
        if pointer() == (min(max(x, 0), width - 1), min(max(y, 0), height - 1)):
            return None
    return ["mousemove", "--sync", str(x), str(y)]


def click(x, y, repeat=1, button=1):
    x, y = round(x * SCALE), round(y * SCALE)
    subprocess.run(["xdotool"] + (_move_to(x, y) or []) + ["click", "--repeat", str(repeat), "--delay", "80",
                                                           str(button)], check=False)


def move(x, y):
    words = _move_to(round(x * SCALE), round(y * SCALE))
    if words:
        subprocess.run(["xdotool"] + words, check=False)


def drag(x, y, to_x, to_y, steps=8):
    """The left button pressed at (x, y), moved in a few steps to (to_x, to_y) and released."""
    move(x, y)
    subprocess.run(["xdotool", "mousedown", "1"], check=False)
    for i in range(1, steps + 1):
        move(x + (to_x - x) * i / steps, y + (to_y - y) * i / steps)
    subprocess.run(["xdotool", "mouseup", "1"], check=False)


class Road:
    """One road test run: its arguments, its failures and its screenshots."""

    def __init__(self, tools=("xdotool", "import")):
        if len(sys.argv) < 4:
            print(f"usage: {sys.argv[0]} <dravoombrel> <source dir> <work dir>", file=sys.stderr)
            sys.exit(2)
        self.program, self.source, self.work = sys.argv[1:4]
        self.name = os.path.basename(sys.argv[0])
        self.failures = []
        self.shots = 0
        self.ides = []
        for tool in tools:
            if shutil.which(tool) is None:
                print(f"{self.name}: {tool} is missing (scripts/install-deps)", file=sys.stderr)
                sys.exit(1)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.started = time.time()

    def milestone(self, what):
        """Where the run is, with the seconds since it started (read in a slow run's log)."""
        print(f"[{time.time() - self.started:5.1f} s] {what}", flush=True)

    def fail(self, message):
        print("FAIL:", message, file=sys.stderr, flush=True)
        self.failures.append(message)

    def check(self, condition, message):
        if not condition:
            self.fail(message)
        return bool(condition)

    def finish(self):
        for ide in self.ides:
            ide.kill()
        if self.failures:
            print(f"{self.name}: {len(self.failures)} check(s) failed", file=sys.stderr)
            sys.exit(1)
        print(f"{self.name}: all checks passed")
        sys.exit(0)

    def fault_shim(self):
        """The preloaded fault shim's path (DRAVO_FAULTSHIM); the road fails and ends without it."""
        shim = os.environ.get("DRAVO_FAULTSHIM", "")
        if not os.path.isfile(shim):
            self.fail(f"the fault shim is missing: {shim!r}")
            self.finish()
        return shim

    def screenshot(self, name):
        self.shots += 1
        path = os.path.join(self.work, f"{self.shots:02d}-{name}.png")
        subprocess.run(["import", "-window", "root", path], check=False)
        return path

    def set_common_setting(self, solution, name, value):
        """Gives the solution's Common configuration the setting name (an attribute in the
        solution file), as the Properties window would store it."""
        with open(solution, encoding="utf-8") as f:
            text = f.read()
        changed = text.replace('<configuration Name="Common" ',
                               f'<configuration Name="Common" {name}={quoteattr(value)} ', 1)
        self.check(changed != text, f"the example has no Common configuration to give {name}")
        with open(solution, "w", encoding="utf-8") as f:
            f.write(changed)

    def copy_example(self, name, to=None):
        """A copy of examples/<name> in the work dir; the path of its solution file."""
        target = os.path.join(self.work, to or name)
        shutil.copytree(os.path.join(self.source, "examples", name), target)
        solutions = [f for f in os.listdir(target) if f.endswith(".wzp")]
        return os.path.join(target, solutions[0]) if solutions else target

    def start_ide(self, solution=None, args=(), env=None, user=None, wait=True):
        """The IDE on a fresh user folder (or the one named), optionally on a solution; waits for
        its main window unless told not to."""
        ide = Ide(self, solution, args, env, user)
        self.ides.append(ide)
        if wait and not ide.wait_main_window():
            self.finish()
        return ide


class Ide:
    """The running program and its window dump."""

    def __init__(self, road, solution=None, args=(), env=None, user=None):
        self.road = road
        self.index = len(road.ides)
        self.dump_file = os.path.join(road.work, f"windows-{self.index}.txt")
        self.user = user or os.path.join(road.work, f"user-{self.index}")
        self.solution = solution
        command = [road.program, "-rootuserdir", self.user,
                   "-set-setting", "Environment/Splash Screen=0",
                   "-set-setting", "Environment/Internet/Check Updates=No",
                   "-set-setting", "Environment/Internet/Check Packages=No"] + list(args)
        if solution:
            command.append(solution)
        environment = dict(os.environ, DRAVOOMBREL_WINDOW_DUMP=self.dump_file)
        environment.update(env or {})
        self.stderr_path = os.path.join(road.work, f"ide-{self.index}.stderr")
        self.stderr = open(self.stderr_path, "w")
        self.process = subprocess.Popen(command, env=environment, cwd=road.work, stdout=self.stderr,
                                        stderr=subprocess.STDOUT)
        self.last = ""
        self.last_taken = 0.0  # when the last dump was read (time.time())

    # what it shows
    def dump(self, seconds=10):
        """The program's text picture of its windows, freshly written ("" when it gives none)."""
        if os.path.exists(self.dump_file):
            os.remove(self.dump_file)
        open(self.dump_file + ".request", "w").close()
        deadline = time.time() + seconds
        while time.time() < deadline:
            if os.path.exists(self.dump_file):
                with open(self.dump_file, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                if text.endswith("end\n"):
                    self.last = text
                    self.last_taken = time.time()
                    return text
            if self.process.poll() is not None:
                break
            time.sleep(0.01)
        return ""

    def wait_for(self, what, predicate, seconds=30, fail=True):
        """The first true value predicate(dump) gives within the time; None (and a failure
        recorded, unless fail=False) when none did."""
        deadline = time.time() + seconds
        text = ""
        while time.time() < deadline:
            text = self.dump()
            if text:
                found = predicate(text)
                if found:
                    return found
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        if fail:
            shown = "\n".join(l for l in text.splitlines() if not l.startswith(("command ", "  item ")))
            ended = f" (the program ended with status {self.process.returncode})" if self.process.poll() is not None else ""
            self.road.fail(f"timed out waiting for {what}{ended}; the windows showed:\n{shown}")
        return None

    def answered_during(self, what, under_way, count=3, seconds=60):
        """Window dumps answered while under_way(dump) holds (a target operation still out, say):
        true once count were; fewer (a failure recorded) when it ended first or the window did
        not answer."""
        answered = 0
        deadline = time.time() + seconds
        while answered < count and time.time() < deadline:
            text = self.dump(seconds=seconds)
            if not text or not under_way(text):
                break
            answered += 1
        shown = next((t for c, t in windows(self.last or "") if c == "ARMDravoOmbrelWindow"), "")
        boxes = box_text(self.last) if has_window(self.last or "", "OmbrelMessageBox") else ""
        self.road.check(answered >= count, f"{what}: the window answered {answered} dump(s) while it was under way "
                                           f"(wanted {count}); it showed {shown!r}, box {boxes!r}")
        return answered >= count

    def wait_main_window(self, seconds=60):
        name = os.path.splitext(os.path.basename(self.solution))[0] if self.solution and self.solution.endswith(".wzp") else ""
        found = self.wait_for("the main window" + (f" on {name}" if name else ""),
                              lambda t: t if any(c == "ARMDravoOmbrelWindow" and (not name or t_.startswith(name))
                                                 for c, t_ in windows(t)) else None, seconds)
        if found:
            self.activate()
        return found

    def activate(self, title=TITLE_SUFFIX):
        """The window whose title holds `title` activated by the window manager; returns once the
        program has taken the activation (its dump names the window active), within 3 s."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], capture_output=True,
                             text=True).stdout.split()
        if not out:
            time.sleep(0.3)
            return
        subprocess.run(["xdotool", "windowactivate", "--sync", out[0]], check=False)
        self.wait_for(f"the window {title!r} to be active", lambda t: title in active(t), 3, fail=False)

    # dialogs
    def click_button(self, window_title, name, checked=None, seconds=10):
        """Clicks a button of the window by its text (without mnemonics), where the dump says a
        click presses it. A check box or radio button is then waited for to show `checked`
        (by default the state other than the one it had). True when done."""
        found = buttons(window_lines(self.dump(), window_title)).get(name)
        if not found:
            self.road.fail(f"the window {window_title!r} has no button {name!r}: "
                           f"{sorted(buttons(window_lines(self.last, window_title)))}")
            return False
        click(*found["at"])
        if found["checked"] is None:
            return True
        wanted = (not found["checked"]) if checked is None else checked
        return bool(self.wait_for(f"{name!r} in {window_title!r} to show {'checked' if wanted else 'unchecked'}",
                                  lambda t: (buttons(window_lines(t, window_title)).get(name) or {}).get("checked")
                                  == wanted, seconds))

    def check_over_main_window(self, title, slack=64, seconds=5):
        """The window titled `title` stands over the main window, its middle within `slack`
        pixels of the main window's middle, as a dialog centred on its parent does (the window
        manager is given a few seconds to place it); a failure gives both frames."""
        def off(text):
            shown, main = frame(text, title), frame(text, class_name="ARMDravoOmbrelWindow")
            if not (shown and main):
                return None
            return shown, main, (abs(shown[0] + shown[2] / 2 - main[0] - main[2] / 2),
                                 abs(shown[1] + shown[3] / 2 - main[1] - main[3] / 2))
        if self.wait_for(f"the window {title!r} over the main window",
                         lambda t: (lambda o: o if o and max(o[2]) <= slack else None)(off(t)), seconds, fail=False):
            return True
        found = off(self.last)
        if not found:
            self.road.fail(f"the dump gives no frame of {title!r} or of the main window")
            return False
        shown, main, (dx, dy) = found
        self.road.fail(f"the window {title!r} at {shown} is not centred over the main window at {main} "
                       f"(its middle is {dx:.0f}, {dy:.0f} pixels off)")
        return False

    # menus
    def open_menu(self, title):
        """Clicks the menu bar's title; the open menu's items, or None."""
        text = self.dump()
        places = menubar(text)
        if title not in places:
            self.road.fail(f"the menu bar has no {title!r} menu: {sorted(places)}")
            return None
        click(*places[title])
        found = self.wait_for(f"the {title} menu to open",
                              lambda t: next((entries for name, entries in popups(t) if name == title), None), 10)
        return found

    def menu(self, *path, expect_enabled=True):
        """Chooses a menu command by the mouse: menu("File", "New", "New Project..."). Item texts
        are compared without mnemonics and without a trailing '...'. True when it was clicked."""
        def same(a, b):
            return plain(a).rstrip(".") == plain(b).rstrip(".")
        items = self.open_menu(path[0])
        for depth, name in enumerate(path[1:], start=1):
            if items is None:
                return False
            item = next((i for i in items if same(i["text"], name)), None)
            if item is None:
                self.road.fail(f"the menu {' > '.join(path[:depth])} has no item {name!r}: "
                               f"{[i['text'] for i in items]}")
                key("Escape", "Escape", "Escape")
                return False
            if expect_enabled and not item["enabled"]:
                self.road.fail(f"{' > '.join(path[:depth + 1])} is disabled")
                key("Escape", "Escape", "Escape")
                return False
            if item["submenu"]:
                # Hovering opens a submenu; a click on the same spot would wait for a motion
                # that never comes. The dump lists open menus in no set order: the submenu is
                # found by its title.
                move(*item["at"])
                items = self.wait_for(f"the submenu {name}",
                                      lambda t: next((entries for title, entries in popups(t) if same(title, name)),
                                                     None), 10)
            else:
                click(*item["at"])
                return True
        return False

    def choose(self, *path):
        """A menu command by the mouse, finding each open menu by its title wherever the dump
        lists it; tries again when a click into a menu that has just opened was lost. True when
        the command was clicked."""
        def same(a, b):
            return plain(a).rstrip(".") == plain(b).rstrip(".")

        def menu_items(title):
            return lambda t: next((items for name, items in popups(t) if same(name, title)), None)

        for attempt in range(3):
            self.close_menus()
            places = menubar(self.dump())
            if path[0] not in places:
                self.road.fail(f"the menu bar has no {path[0]!r} menu")
                return False
            click(*places[path[0]])
            items = self.wait_for(f"the {path[0]} menu", menu_items(path[0]), 5, fail=False)
            for name in path[1:]:
                item = next((i for i in items or [] if same(i["text"], name)), None)
                if item is None:
                    items = None
                    break
                move(*item["at"])
                click(*item["at"])
                if not item["submenu"]:
                    return True
                items = self.wait_for(f"the submenu {name}", menu_items(name), 5, fail=False)
            time.sleep(0.5)
        self.road.fail(f"could not choose {' > '.join(path)}")
        self.close_menus()
        return False

    def debug_window(self, name):
        """The dump once the Debug > Debug Windows window of that name shows its tool bar; opened
        by the menu when it is not shown."""
        text = self.dump()
        if tools(text, name):
            return text
        self.menu("Debug", "Debug Windows", name)
        return self.wait_for(f"the {name} window", lambda t: t if tools(t, name) else None, 20)

    def open_window(self, caption):
        """Shows a window by its menu item, wherever the menus keep it (Debug, View or Window,
        or a submenu of theirs whose name has "Debug" or "Windows"). True when it was clicked."""
        def same(a, b):
            return plain(a).rstrip(".") == plain(b).rstrip(".")
        for top in ("Debug", "View", "Window"):
            items = self.open_menu(top)
            for _ in range(2):
                if not items:
                    break
                hit = next((i for i in items if same(i["text"], caption)), None)
                if hit:
                    click(*hit["at"])
                    return True
                sub = next((i for i in items if i["submenu"] and ("Debug" in plain(i["text"]) or
                                                                  "Windows" in plain(i["text"]))), None)
                if not sub:
                    break
                move(*sub["at"])
                click(*sub["at"])
                name = sub["text"]
                items = self.wait_for(f"the submenu {name}",
                                      lambda t: next((m[1] for m in popups(t) if same(m[0], name) and m[1]), None), 10)
            self.close_menus()
        self.road.fail(f"no menu lists the {caption} window")
        return False

    def close_menus(self):
        for _ in range(4):
            if not popups(self.dump()):
                return
            key("Escape")

    # building and debugging
    def build(self, output, seconds=180):
        """F7 builds the active project; the dump once it has ended. A build that does not
        complete, or makes no file at output, ends the test."""
        key("F7")
        built = self.wait_for("the build to end",
                              lambda t: t if status(t) in ("Build complete", "Build failed") else None, seconds)
        if not built or status(built) != "Build complete" or not os.path.isfile(output):
            self.road.fail(f"the build did not make {output}: {status(built or '')!r}")
            self.road.finish()
        return built

    def open_file(self, path):
        """Ctrl+O: the quick-open popup takes the file's name (the file dialog, where that
        opens, its path); the editor's entry in the dump once the file is open."""
        key("ctrl+o")
        opener = self.wait_for("the quick-open popup or the file dialog",
                               lambda t: t if "window QuickOpenDialog" in t or "window QFileDialog" in t else None, 20)
        type_text(os.path.basename(path) if opener and "window QuickOpenDialog" in opener else path)
        key("Return")
        return self.wait_for(f"{os.path.basename(path)} in an editor", lambda t: editors(t).get(path), 20)

    def go_to_line(self, path, line):
        """The caret of the file's editor to the line by Go To Line, the keyboard given to the
        editor first (a click on its caret); the editor's entry once it is there."""
        editor = editors(self.dump()).get(path) or {}
        if editor and not editor.get("focus"):
            click(editor["x"], editor["y"])
        key("ctrl+g")
        self.wait_for("the Go To Line box", lambda t: "Go To Line" in t, 20)
        type_text(str(line))
        key("Return")
        return self.wait_for(f"the caret on line {line}",
                             lambda t: (lambda e: e if e.get("caret") == line and e.get("focus") else None)(
                                 editors(t).get(path) or {}), 20)

    def connect_simulator(self, text):
        """A double click on the Targets window's ARM Simulator (in the dump text) connects it."""
        row = re.search(r"    row ARM Simulator @(\d+),(\d+)", text)
        if not row:
            self.road.fail("the targets window lists no ARM Simulator")
            self.road.finish()
        click(int(row.group(1)), int(row.group(2)), 2)
        self.wait_for("the simulator to connect", lambda t: 'Connected target interface "ARM Simulator"' in status(t))

    def build_and_stop_in_main(self, output, main_c):
        """The program built at output (F7), the ARM Simulator connected from the Targets window
        and started (F5): the dump once the window says it is stopped with main_c showing the
        execution mark. The test ends where a step fails."""
        built = self.build(output)
        self.connect_simulator(built)
        key("F5")
        first = self.wait_for("the stop in main", lambda t: stopped_in(t, main_c), 90)
        if not first:
            self.road.finish()
        return first

    # the end
    def exit(self, seconds=30):
        """Closes the main window (Alt+F4) and waits for the program's status (None: it did not end)."""
        self.activate()
        key("alt+F4")
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.road.screenshot("did-not-end")
            return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr.close()

    def errors(self):
        """What the program wrote to standard output and error so far."""
        self.stderr.flush()
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()
