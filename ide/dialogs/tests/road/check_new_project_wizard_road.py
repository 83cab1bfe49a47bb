#!/usr/bin/env python3
"""File > New Project in the real IDE from the states users are in.

1. The hello-cm3 example open: File > New Project..., "Create the project in a new solution",
   then Cancel: the example is open again (the window's title and its project's row).
2. The example open: Project > Add New Project... with the defaults (the Cortex-M3 Executable,
   its proposed name and location), through its pages, Finish: the new project's main.c is in a
   folder of the project's own name beside the solution with the template's text, the example's
   main.c is untouched; the configuration page listed THUMB Debug and THUMB Release, the tool bar
   selects THUMB Debug and lists those two only; the build (F7) puts its objects under the new
   project's folder.
3. The example built, Memory Usage showing its figures: the tool bar's active project switched
   to the new one (its program removed: unbuilt) empties Memory Usage."""
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
folder = os.path.dirname(solution)
main_c = os.path.join(folder, "main.c")
with open(main_c, encoding="utf-8") as f:
    example_main = f.read()
home = os.path.join(r.work, "home")
os.makedirs(home)
ide = r.start_ide(solution, env={"HOME": home})


def explorer(text):
    return [c[0].strip() for c, _ in road.rows(text, "Project Explorer") if c]


def combo(text, name):
    m = re.search(r"^combo " + re.escape(name) + r"\S* \| (.*) @(-?\d+),(-?\d+)$", text, re.M)
    return (m.group(1), (int(m.group(2)), int(m.group(3)))) if m else None


def list_rows(text):
    return [m.group(1) for m in re.finditer(r"^  listrow (.*) \| \d+ @(-?\d+),(-?\d+)$", text, re.M)]


def button(text, name):
    m = re.search(r"^button " + re.escape(name) + r" @(\d+),(\d+)$", text or "", re.M)
    return (int(m.group(1)), int(m.group(2))) if m else None


def template_rows(text):
    """The rows of the dialog's template list (the group row first), with their places."""
    part = text.split("view OmbrelListView new-project-listview", 1)
    if len(part) < 2:
        return []
    return [(m.group(1), (int(m.group(2)), int(m.group(3))))
            for m in re.finditer(r"^    row (.*) @(\d+),(\d+)$", part[1].split("  view ", 1)[0], re.M)]


def choose_executable():
    """The Generic Cortex-M3 category and its first template (the Executable) by the mouse; the
    dump once Finish shows."""
    text = ide.wait_for("the dialog's categories",
                        lambda t: t if re.search(r"^    row   Generic Cortex-M3 @", t, re.M) else None, 20)
    row = re.search(r"^    row   Generic Cortex-M3 @(\d+),(\d+)$", text or "", re.M)
    if not r.check(row, "the dialog has no Generic Cortex-M3 category"):
        return None
    road.click(int(row.group(1)), int(row.group(2)))
    listed = ide.wait_for("the category's templates", lambda t: template_rows(t) if len(template_rows(t)) > 1 else None,
                          10)
    if not listed:
        return None
    road.click(*listed[1][1])
    return ide.wait_for("the Finish button", lambda t: t if button(t, "Finish") else None, 10)


# 1. Cancel after "Create the project in a new solution".
if ide.menu("File", "New Project..."):
    text = ide.wait_for("the New Project dialog", lambda t: t if road.has_window(t, "NewProjectDialog") else None, 20)
    where = button(text, "&Create the project in a new solution")
    if r.check(where, "the New Project dialog offers no new solution"):
        road.click(*where)
        choose_executable()
        cancel = button(ide.dump(), "Cancel")
        if r.check(cancel, "the template page has no Cancel"):
            road.click(*cancel)
        back = ide.wait_for("the example open again",
                            lambda t: not road.has_window(t, "NewProjectDialog") and any(
                                c == "ARMDravoOmbrelWindow" and title.startswith("hello-cm3")
                                for c, title in road.windows(t)) and "hello" in " ".join(explorer(t)), 30, fail=False)
        r.screenshot("cancelled")
        r.check(back, f"after Cancel the window shows {road.windows(ide.last)}, the explorer {explorer(ide.last)}")

# 2. Project > Add New Project... with the defaults.
name = None
if ide.menu("Project", "Add New Project..."):
    choose_executable()
    fields = re.findall(r"^  field (\S+) (.*?) \| .* @(-?\d+),(-?\d+)$", ide.last, re.M)
    names = [f[1] for f in fields if f[1].startswith("Executable_")]
    name = names[0] if names else None
    r.check(name, f"the dialog proposes no project name: {fields}")
    r.screenshot("add-project-defaults")
    # Next through the pages to the configurations, then Finish.
    configurations = None
    for _ in range(4):
        text = ide.dump()
        nxt = next((at for label in ("&Next >", "Next >", "&Next", "Next") if (at := button(text, label))), None)
        if not nxt:
            break
        road.click(*nxt)
        page = ide.wait_for("the next page", lambda t: t, 10)
        rows = re.findall(r"^    row (.*) @(-?\d+),(-?\d+)$", "\n".join(road.window_lines(page, "New Project") or []),
                          re.M)
        if any("THUMB" in row[0] for row in rows):
            configurations = [row[0].strip() for row in rows]
            r.screenshot("configuration-page")
    r.check(configurations and "THUMB Debug" in configurations and "THUMB Release" in configurations,
            f"the configuration page lists {configurations}")
    finish = button(ide.dump(), "Finish")
    if finish:
        road.click(*finish)
    ide.wait_for("the wizard to close", lambda t: not road.has_window(t, "NewProjectDialog"), 30)

if name:
    own = os.path.join(folder, name, "main.c")
    made = ide.wait_for("the new project's main.c in its own folder", lambda t: os.path.isfile(own), 20, fail=False)
    r.check(made, f"no {own}: {sorted(os.listdir(folder))}")
    with open(main_c, encoding="utf-8") as f:
        r.check(f.read() == example_main, "the example's main.c changed")
    if made:
        with open(own, encoding="utf-8") as f:
            r.check("Hello from the new project" in f.read(), f"{own} does not hold the template's text")
    shown = combo(ide.dump(), "build-configuration-combo")
    r.check(shown and shown[0] == "THUMB Debug", f"the tool bar selects {shown and shown[0]!r}, not THUMB Debug")
    if shown:
        road.click(*shown[1])
        listed = ide.wait_for("the configuration list", list_rows, 10)
        r.screenshot("configuration-list")
        road.key("Escape")
        configurations = [c for c in listed or [] if c and not c.startswith("<")]
        r.check(configurations == ["THUMB Debug", "THUMB Release"], f"the tool bar's configurations are {listed}")
    road.key("F7")
    built = ide.wait_for("the build to end", lambda t: t if road.status(t) in ("Build complete", "Build failed") else None,
                         240)
    r.check(built and road.status(built) == "Build complete", f"the new project's build says {road.status(ide.last)!r}")
    objects = os.path.join(folder, name, "THUMB Debug", "main.o")
    r.check(os.path.isfile(objects), f"the new project's objects are not in {objects}: "
                                     f"{sorted(os.listdir(os.path.join(folder, name)))}")
    r.check(not os.path.exists(os.path.join(folder, "THUMB Debug", "main.o"))
            or os.path.getmtime(os.path.join(folder, "THUMB Debug", "main.o")) < os.path.getmtime(own),
            "the new project's build wrote the example's object")

# 3. Memory Usage follows the active project.
project = combo(ide.dump(), "build-active-project-combo")
if name and r.check(project, "the tool bar has no active project combo"):
    road.click(*project[1])
    rows = ide.wait_for("the project list", list_rows, 10)
    listed = re.findall(r"^  listrow (.*) \| \d+ @(-?\d+),(-?\d+)$", ide.last, re.M)
    hello = next(((int(x), int(y)) for t, x, y in listed if t == "hello"), None)
    if r.check(hello, f"the active project list has no hello: {rows}"):
        road.click(*hello)
        road.key("F7")
        ide.wait_for("the example's build", lambda t: road.status(t) in ("Build complete", "Build up to date"), 240)
    ide.open_window("Memory Usage")
    ide.wait_for("the example's figures", lambda t: road.rows(t, "Memory Usage"), 20)
    project = combo(ide.dump(), "build-active-project-combo")
    road.click(*project[1])
    ide.wait_for("the project list", list_rows, 10)
    listed = re.findall(r"^  listrow (.*) \| \d+ @(-?\d+),(-?\d+)$", ide.last, re.M)
    new = next(((int(x), int(y)) for t, x, y in listed if t == name), None)
    # The new project's program gone: it stands unbuilt.
    for out in (os.path.join(folder, name, "THUMB Debug"),):
        for f in os.listdir(out) if os.path.isdir(out) else []:
            if f.endswith(".elf"):
                os.remove(os.path.join(out, f))
    if r.check(new, f"the active project list has no {name}"):
        road.click(*new)
        emptied = ide.wait_for("Memory Usage emptied", lambda t: not road.rows(t, "Memory Usage"), 20, fail=False)
        r.screenshot("memory-usage-switched")
        r.check(emptied, f"after switching to the unbuilt {name} Memory Usage shows {road.rows(ide.last, 'Memory Usage')}")
r.finish()
