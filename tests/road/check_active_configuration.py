#!/usr/bin/env python3
"""The active build configuration switched in the real IDE, on a copy of the hello-cm3 example
given a second configuration before the IDE starts: "THUMB Release" beside "THUMB Debug", each
building into a folder of its own name ($(Configuration)), Release at optimisation level 2
where the project's common level is 1.

- The tool bar's configuration combo box lists both configurations; choosing THUMB Debug and
  then THUMB Release, Build > Build Project builds each: the status bar says "Build complete",
  the Output window names the configuration, and each configuration's own hello.elf appears in
  its own folder, compiled as its configuration says (the -O level GCC recorded in the ELF's
  DWARF producer string, read with arm-none-eabi-readelf);
- Build > Active Configuration lists both in its type-to-narrow chooser: a click on a row and,
  with the menu opened again, "debug" typed and Return switch the active configuration (the
  combo box follows, the menus close), and Build > Rebuild Project then remakes that
  configuration's ELF only;
- Project > Configurations, View Properties: the Project Manager's configuration combo box lists
  both configurations beside "Active: ...", and choosing THUMB Release shows the project's
  optimisation level as set in THUMB Release.
"""
import os
import re
import subprocess

import road

r = road.Road()

solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
with open(solution, encoding="utf-8") as f:
    text = f.read()
text = text.replace('<configuration Name="THUMB Debug"/>\n',
                    '<configuration Name="THUMB Debug"/>\n  <configuration Name="THUMB Release"/>\n', 1)
text = text.replace('<configuration Name="Common" ', '<configuration Name="Common" build_output_directory="$(Configuration)" '
                    'build_intermediate_directory="$(Configuration)" ', 1)
text = text.replace('    <file file_name="main.c"/>',
                    '    <configuration Name="THUMB Release" gcc_optimization_level="Level 2"/>\n    <file file_name="main.c"/>', 1)
assert text.count("THUMB Release") == 2 and "$(Configuration)" in text
with open(solution, "w", encoding="utf-8") as f:
    f.write(text)
configurations = {"THUMB Debug": "-O1", "THUMB Release": "-O2"}


def elf(configuration):
    return os.path.join(folder, configuration, "hello.elf")


def producer_level(path):
    """The -O option GCC recorded in the DWARF producer string of main.c's compilation unit
    (None when there is none)."""
    dump = subprocess.run(["arm-none-eabi-readelf", "--debug-dump=info", path], capture_output=True, text=True).stdout
    for unit in dump.split("Compilation Unit @")[1:]:
        name = re.search(r"DW_AT_name\s*:.*?(\S+)\s*$", unit, re.M)
        producer = re.search(r"DW_AT_producer\s*:.*?(-O\w*)", unit)
        if name and name.group(1).endswith("main.c") and producer:
            return producer.group(1)
    return None


ide = r.start_ide(solution)


def combo(text, name="build-configuration-combo:flat"):
    m = re.search(r"^combo " + re.escape(name) + r" \| (.*) @(-?\d+),(-?\d+)$", text, re.M)
    return (m.group(1), (int(m.group(2)), int(m.group(3)))) if m else None


def list_rows(text):
    return {m.group(1): (int(m.group(2)), int(m.group(3)))
            for m in re.finditer(r"^  listrow (.*) \| \d+ @(-?\d+),(-?\d+)$", text, re.M)}


def wait_active(configuration, what):
    return r.check(ide.wait_for(f"the tool bar's combo box to show {configuration}",
                                lambda t: t if (combo(t) or ("",))[0] == configuration else None, 10),
                   f"{what}: the tool bar's configuration combo box shows {(combo(ide.last) or ('?',))[0]!r}, "
                   f"not {configuration!r}")


def build(command, configuration):
    """Build > command; checks the status bar and the Output window; the ELF's time before."""
    before = os.path.getmtime(elf(configuration)) if os.path.exists(elf(configuration)) else None
    other = [c for c in configurations if c != configuration][0]
    other_before = os.path.getmtime(elf(other)) if os.path.exists(elf(other)) else None
    counted = re.search(r"^status-count (\d+)$", ide.dump(), re.M)
    count = int(counted.group(1)) if counted else 0
    if not ide.menu("Build", command):
        return
    done = ide.wait_for(f"{command} of {configuration} to end",
                        lambda t: t if road.status(t) in ("Build complete", "Build failed") and
                        int(re.search(r"^status-count (\d+)$", t, re.M).group(1)) > count else None, 240)
    r.screenshot(f"built-{configuration.replace(' ', '-').lower()}")
    r.check(done and road.status(done) == "Build complete",
            f"{command} of {configuration}: the status bar says {road.status(done or ide.last)!r}")
    log = [" ".join(c) for c, _ in road.rows(ide.last, "Output")]
    r.check(any(re.search(f'(Build|Rebuild)ing "hello" in configuration "{configuration}"', l) for l in log),
            f"the Output window does not name {configuration}: {log[-6:]}")
    path = elf(configuration)
    if r.check(os.path.exists(path), f"{command} of {configuration} made no {path}: "
               f"{sorted(os.listdir(folder))}"):
        r.check(before is None or os.path.getmtime(path) > before, f"{command} of {configuration} left {path} as it was")
        level = producer_level(path)
        r.check(level == configurations[configuration],
                f"{path} was compiled with {level}; {configuration} compiles with {configurations[configuration]}")
    if other_before is not None:
        r.check(os.path.getmtime(elf(other)) == other_before, f"{command} of {configuration} remade {elf(other)}")


# --- the tool bar's combo box ------------------------------------------------------------------
for configuration in configurations:
    shown = combo(ide.dump())
    if not r.check(shown, "the main window shows no build-configuration combo box"):
        r.finish()
    road.click(*shown[1])
    rows = ide.wait_for("the configuration combo box's list", lambda t: list_rows(t) or None, 10) or {}
    r.check(set(configurations) <= set(rows), f"the configuration combo box lists {sorted(rows)}")
    if configuration in rows:
        road.click(*rows[configuration])
    else:
        road.key("Escape")
    wait_active(configuration, "a choice in the tool bar's list")
    build("Build Project", configuration)
r.milestone("built each configuration chosen in the tool bar")

# --- Build > Active Configuration --------------------------------------------------------------


def chooser(text):
    """The rows of the chooser in the open Active Configuration menu, with their places."""
    m = re.search(r"^popup Active Con&?figuration\n((?:  .*\n)*)", text, re.M)
    if not m:
        return None
    return {n.group(1): (int(n.group(2)), int(n.group(3)))
            for n in re.finditer(r"^    row (.*) @(-?\d+),(-?\d+)$", m.group(1), re.M)}


def open_active_configuration():
    ide.menu("Build", "Active Configuration")
    return ide.wait_for("the Active Configuration chooser", lambda t: chooser(t) or None, 10)


rows = open_active_configuration() or {}
r.screenshot("active-configuration-menu")
r.check(set(rows) == set(configurations), f"Build > Active Configuration lists {sorted(rows)}")
if "THUMB Release" in rows:
    road.click(*rows["THUMB Release"])
    wait_active("THUMB Release", "a click on Build > Active Configuration's row")
    r.check(ide.wait_for("the menus to close", lambda t: t if not road.popups(t) else None, 10),
            f"menus left open after the choice: {[p[0] for p in road.popups(ide.last)]}")
    build("Rebuild Project", "THUMB Release")
ide.close_menus()
if open_active_configuration():
    road.type_text("debug")
    narrowed = ide.wait_for("the chooser narrowed to THUMB Debug",
                            lambda t: t if list((chooser(t) or {}).keys()) == ["THUMB Debug"] else None, 10)
    r.check(narrowed, f"typing 'debug' into the chooser left {sorted(chooser(ide.last) or {})}")
    road.key("Return")
    wait_active("THUMB Debug", "'debug' and Return in Build > Active Configuration")
    r.check(ide.wait_for("the menus to close", lambda t: t if not road.popups(t) else None, 10),
            f"menus left open after the choice: {[p[0] for p in road.popups(ide.last)]}")
    build("Rebuild Project", "THUMB Debug")
ide.close_menus()
r.milestone("built each configuration chosen in Build > Active Configuration")

# --- the Project Manager's configuration combo box ---------------------------------------------


def manager(text):
    return road.has_window(text, "ProjectManagerDialog")


def manager_lines(text):
    out, inside = [], False
    for line in text.splitlines():
        if line.startswith(("window ", "popup ", "active ", "focus ")):
            inside = line.startswith("window ProjectManagerDialog")
            continue
        if inside:
            out.append(line)
    return out


def manager_row(text, name):
    for line in manager_lines(text):
        m = re.match(r"    row\s+(.*?) @(-?\d+),(-?\d+)$", line)
        if m and m.group(1).split(" | ")[0].strip() == name:
            return [c.strip() for c in m.group(1).split(" | ")], (int(m.group(2)), int(m.group(3)))
    return None


def manager_combo(text, name):
    for line in manager_lines(text):
        m = re.match(r"combo " + re.escape(name) + r" \| (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            return m.group(1), (int(m.group(2)), int(m.group(3)))
    return None


if ide.menu("Project", "Configurations") and ide.wait_for("the Project Manager", lambda t: t if manager(t) else None, 20):
    view = manager_combo(ide.last, "project-manager-view-combo:flat")
    if r.check(view, "the Project Manager has no View combo box"):
        road.click(*view[1])
        views = ide.wait_for("the View list", lambda t: list_rows(t) or None, 10) or {}
        if r.check("Properties" in views, f"the Project Manager's views: {sorted(views)}"):
            road.click(*views["Properties"])
    project = ide.wait_for("the project in the Project Manager's tree",
                           lambda t: manager_row(t, "Project 'hello'"), 10)
    if project:
        road.click(*project[1])
    chosen = ide.wait_for("the Project Manager's configuration combo box",
                          lambda t: manager_combo(t, "project-manager-configuration-combo:flat"), 10)
    for configuration in ("THUMB Release", "THUMB Debug"):
        if not chosen:
            break
        road.click(*manager_combo(ide.dump(), "project-manager-configuration-combo:flat")[1])
        rows = ide.wait_for("the configuration list", lambda t: list_rows(t) or None, 10) or {}
        r.check(set(configurations) <= set(rows) and any(k.startswith("Active: ") for k in rows),
                f"the Project Manager's configuration combo box lists {sorted(rows)}")
        if configuration not in rows:
            road.key("Escape")
            continue
        road.click(*rows[configuration])
        shown = ide.wait_for(f"the Project Manager showing {configuration}",
                             lambda t: t if (manager_combo(t, "project-manager-configuration-combo:flat") or ("",))[0]
                             == configuration else None, 10)
        r.screenshot(f"project-manager-{configuration.replace(' ', '-').lower()}")
        level = manager_row(shown or ide.last, "Optimization Level")
        # The row's cells: property, setting, where it is inherited from, the configuration that
        # sets it. Only THUMB Release sets the level in the project itself.
        own = bool(level) and level[0][-1] == "THUMB Release" and level[0][-2] == "Project 'hello'"
        r.check(own == (configuration == "THUMB Release"),
                f"showing {configuration}, the Project Manager's Optimization Level row is {level and level[0]}")
    road.key("Escape")
    ide.wait_for("the Project Manager to close", lambda t: t if not manager(t) else None, 10)
r.milestone("project manager")

wait_active("THUMB Debug", "after the Project Manager")
code = ide.exit()
r.check(code == 0, f"the IDE did not end with status 0 after Alt+F4: {code}")
r.finish()
