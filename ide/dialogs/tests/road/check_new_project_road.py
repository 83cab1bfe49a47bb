#!/usr/bin/env python3
"""File > New Project in the real IDE as a user walks it, then Build and a run on the simulator.

For the templates NEW_PROJECT_TEMPLATES names (";"-separated; "Cortex-M3 Executable" when unset,
"all" for every template the dialog offers): File > New Project..., "Create the project in a new
solution" when a solution is open, a click on the template's category and on the template (Down
to those below), Alt+N and Alt+L to type the project's name and location, Finish; then Build >
Build Project by the mouse. The status bar says "Build complete" ("Build up to date" for a
project that compiles nothing), the solution file on disk names the template's project type,
and the output of the type is in the active configuration's directory; an executable's ELF file
links the default printf and scanf builds (__vfprintf_int, __vfscanf_int, by arm-none-eabi-nm).
The first executable then runs as a user runs it: the simulator connected from the Targets
window (View > Tool Windows > Targets, a double click), Debug > Go to the stop in main, F5 to the
end; the Debug Terminal shows the template program's line. Every other executable, and each
externally built one (given the program its processor's Executable template made), runs under
`dravoload -serve` on the simulator target from the solution the IDE saved: it prints the same
line and ends with status 0. Screenshots of each step go into the work directory.

    check_new_project_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import subprocess

import road

HELLO = "Hello from the new project"
# What the status bar says at the end of a build: a project that compiles nothing (staging,
# combining, externally built) is up to date at once.
ENDS = ("Build complete", "Build up to date", "Build failed")
# The templates the dialog offers, in its order: (category row, index in the category, project
# type). Each category lists its processor's six kinds in the templates file's order.
KINDS = ["Executable", "Library", "Object file", "Staging", "Combining", "Externally Built Executable"]
TEMPLATES = {f"{cpu} {kind}": (f"Generic {cpu}", i, kind) for cpu in ("Cortex-M3", "ARM7TDMI")
             for i, kind in enumerate(KINDS)}

r = road.Road(tools=("xdotool", "import", "arm-none-eabi-nm"))
wanted = os.environ.get("NEW_PROJECT_TEMPLATES", "Cortex-M3 Executable")
names = list(TEMPLATES) if wanted == "all" else [n.strip() for n in wanted.split(";")]
build_dir = os.path.dirname(os.path.dirname(os.path.abspath(r.program)))
dravoload = os.path.join(build_dir, "bin", "dravoload")
home = os.path.join(r.work, "home")
os.makedirs(home)
ide = r.start_ide(env={"HOME": home})


def template_rows(text):
    """The rows of the dialog's template list (the group row first), with their places."""
    part = text.split("view OmbrelListView new-project-listview", 1)
    if len(part) < 2:
        return []
    return [(m.group(1), (int(m.group(2)), int(m.group(3))))
            for m in re.finditer(r"^    row (.*) @(\d+),(\d+)$", part[1].split("  view ", 1)[0], re.M)]


def fit_rows(text, view):
    """How a header-less list of the dialog fits its rows: (room, needs, rows shown whole)."""
    part = text.split(f"view OmbrelListView {view}\n", 1)
    m = re.search(r"^    fit rows room=(\d+) needs=(\d+) whole=(\d+)$", part[1].split("  view ", 1)[0], re.M) \
        if len(part) == 2 else None
    return tuple(int(n) for n in m.groups()) if m else None


def new_project(name, category, index, location):
    """The project made through File > New Project...; False when the dialog did not take it."""
    if not ide.menu("File", "New Project..."):
        return False
    text = ide.wait_for("the New Project dialog", lambda t: t if road.has_window(t, "NewProjectDialog") else None, 20)
    if not text:
        return False
    # With a solution open the dialog first asks where the project goes: a new solution.
    where = re.search(r"^button &Create the project in a new solution @(\d+),(\d+)$", text, re.M)
    if where:
        road.click(int(where.group(1)), int(where.group(2)))
        text = ide.wait_for("the dialog's categories", lambda t: t if "view OmbrelListView new-project-categories\n    row"
                            in t else None, 20)
        if not text:
            return False
    row = re.search(r"^    row   " + re.escape(category) + r" @(\d+),(\d+)$", text, re.M)
    if not r.check(row, f"the dialog's categories have no {category!r}"):
        return False
    road.click(int(row.group(1)), int(row.group(2)))
    listed = ide.wait_for(f"the templates of {category}", lambda t: template_rows(t) if len(template_rows(t)) > 1 else None,
                          10)
    if not listed:
        return False
    # The category names show whole, and so do the category's templates (up to seven rows).
    shown = ide.dump()
    categories, templates = fit_rows(shown, "new-project-categories"), fit_rows(shown, "new-project-listview")
    r.check(categories and categories[1] <= categories[0],
            f"the dialog's categories need {categories and categories[1]} pixels, the list gives them "
            f"{categories and categories[0]}")
    r.check(templates and templates[2] >= min(len(listed), 7),
            f"the dialog shows {templates and templates[2]} of the {len(listed)} rows of {category} whole")
    # The first row is the category's group; a click on the first template, then Down to the
    # wanted one (rows below the list's visible part are reached by the keyboard).
    road.click(*listed[1][1])
    if index:
        road.key(*(["Down"] * index))
    road.key("alt+n")
    road.key("ctrl+a")
    road.type_text(name)
    road.key("alt+l")
    road.key("ctrl+a")
    road.type_text(location)
    text = ide.wait_for("the Finish button", lambda t: t if re.search(r"^button Finish @", t, re.M) else None, 10)
    r.screenshot(f"{name}-chosen")
    finish = re.search(r"^button Finish @(\d+),(\d+)$", text or "", re.M)
    if not finish:
        return False
    road.click(int(finish.group(1)), int(finish.group(2)))
    return bool(ide.wait_for(f"the main window on {name}",
                             lambda t: t if any(c == "ARMDravoOmbrelWindow" and title.startswith(name)
                                                for c, title in road.windows(t))
                             and not road.has_window(t, "NewProjectDialog") else None, 30))


def verdict(text):
    """How the build ended, as the user reads it: the status bar's message, or the build log's
    end row when the status tip of the tool button under the pointer has taken the status bar
    since (a build that is up to date at once ends while the menu closes over the tool bar)."""
    if road.status(text) in ENDS:
        return road.status(text)
    rows = [cells[0].strip() for cells, _ in road.rows(text, "Output")]
    rows = [row for row in rows if row]
    # The build's end row comes after its "Building" row; an executable's memory summary may
    # follow it.
    starts = [i for i, row in enumerate(rows) if row.startswith("Building ")]
    if starts:
        for row in rows[starts[-1] + 1:]:
            if row in ENDS:
                return row
    return None


def build():
    """Build > Build Project; the dump at its end, or None."""
    if not ide.menu("Build", "Build Project"):
        return None
    return ide.wait_for("the build to end", lambda t: t if verdict(t) else None, 180)


def run_in_ide(name):
    """Connects the simulator from the Targets window and runs the program by Debug > Go and F5;
    the Debug Terminal's lines at the end."""
    if not ide.menu("View", "Tool Windows", "Targets"):
        return None
    text = ide.wait_for("the Targets window", lambda t: t if re.search(r"    row ARM Simulator @\d+,\d+", t) else None, 20)
    if not text:
        return None
    row = re.search(r"    row ARM Simulator @(\d+),(\d+)", text)
    road.click(int(row.group(1)), int(row.group(2)), 2)
    if not ide.wait_for("the simulator to connect",
                        lambda t: 'Connected target interface "ARM Simulator"' in road.status(t)):
        return None
    ide.menu("Debug", "Go")
    stopped = ide.wait_for("the stop in main", lambda t: t if "(Stopped)" in t else None, 60)
    r.screenshot(f"{name}-stopped")
    if not stopped:
        return None
    road.key("F5")
    ended = ide.wait_for("the program's line in the Debug Terminal and the end of the session",
                         lambda t: t if HELLO in road.log_lines(t, "Debug Terminal")
                         and "(Stopped)" not in t and "(Running)" not in t else None, 60)
    r.screenshot(f"{name}-ended")
    return road.log_lines(ended, "Debug Terminal") if ended else None


def serve(template, wzp, name, configuration, location):
    """The program of the IDE's solution under dravoload -serve on the simulator target."""
    served = subprocess.run([dravoload, "-target", "sim", "-solution", wzp, "-project", name, "-config", configuration,
                             "-quiet", "-serve"], capture_output=True, timeout=120, cwd=location,
                            env=dict(os.environ, HOME=home))
    r.check(served.returncode == 0 and served.stdout.decode() == HELLO + "\n",
            f"{template}: dravoload -serve printed {served.stdout!r}, status {served.returncode}: "
            f"{served.stderr.decode()[-500:]}")


executables = {}  # category -> the ELF file its Executable template's project made
ran_in_ide = False
for number, template in enumerate(names):
    if template not in TEMPLATES:
        r.fail(f"no template {template!r}: {sorted(TEMPLATES)}")
        continue
    category, index, kind = TEMPLATES[template]
    name = f"app{number}"
    location = os.path.join(r.work, "projects", name)
    os.makedirs(location)
    program = os.path.join(location, f"{name}.elf")
    if kind == "Externally Built Executable" and category in executables:
        # The program built elsewhere: the one the processor's Executable template made here.
        with open(executables[category], "rb") as f, open(program, "wb") as g:
            g.write(f.read())
    if not r.check(new_project(name, category, index, location), f"{template}: File > New Project made no project"):
        road.key("Escape")
        continue
    wzp = os.path.join(location, f"{name}.wzp")
    text = build()
    r.screenshot(f"{name}-built")
    if not text:
        continue
    log = [cells[0].strip() for cells, _ in road.rows(text, "Output")]
    compiles = kind in ("Executable", "Library", "Object file")
    r.check(verdict(text) in (ENDS[:1] if compiles else ENDS[:2]),
            f"{template}: the build says {verdict(text)!r}; the build log: {log}")
    if r.check(os.path.isfile(wzp), f"{template}: no solution file {wzp} after the build"):
        with open(wzp, encoding="utf-8") as f:
            r.check(f'project_type="{kind}"' in f.read(), f"{template}: the solution file names no {kind} project")
    shown = re.search(r"^combo build-configuration-combo\S* \| (.*) @", text, re.M)
    configuration = shown.group(1).strip() if shown else ""
    out = os.path.join(location, configuration)
    if kind == "Executable":
        program = os.path.join(out, f"{name}.elf")
        if not r.check(os.path.isfile(program), f"{template}: the build made no {program}"):
            continue
        symbols = subprocess.run(["arm-none-eabi-nm", program], capture_output=True, text=True).stdout
        r.check(" T __vfprintf_int\n" in symbols and " T __vfscanf_int\n" in symbols,
                f"{template}: the executable does not link the default printf and scanf builds")
        executables[category] = program
        if not ran_in_ide:
            ran_in_ide = True
            lines = run_in_ide(name)
            r.check(lines and HELLO in lines, f"{template}: the Debug Terminal shows {lines!r}")
        else:
            serve(template, wzp, name, configuration, location)
    elif kind == "Externally Built Executable":
        if r.check(os.path.isfile(program), f"{template}: no program built before to stand for the external one"):
            serve(template, wzp, name, configuration, location)
    elif kind == "Library":
        r.check(os.path.isfile(os.path.join(out, f"{name}.a")), f"{template}: the build made no {name}.a in {out}")
    elif kind == "Object file":
        r.check(os.path.isfile(os.path.join(out, "main.o")), f"{template}: the build made no main.o in {out}")

r.check(ide.exit() == 0, f"the IDE did not end with status 0 after Alt+F4: {ide.errors()[-2000:]}")
r.finish()
