#!/usr/bin/env python3
"""What the last build said goes with its solution, in the real IDE: the hello-cm3 example
built (F7: "Built OK" in the status bar, the build's rows in the Transcript, the program's
figures in the Memory Usage window); then each of File > Close Solution, opening another
solution (File > Open Solution..., a second copy) and File > New Project... "Create the project
in a new solution" leaves a status bar without "Built OK", a Transcript without the old build's
rows and an empty Memory Usage window."""
import os
import re

import road

r = road.Road()
solution = r.copy_example("hello-cm3")
other = r.copy_example("hello-cm3", to="other")
home = os.path.join(r.work, "home")
os.makedirs(home)
ide = r.start_ide(solution, env={"HOME": home})


def verdict(text):
    return road.status_field(text, "build-indicator") or ""


def usage_rows(text):
    return [c for c, _ in road.rows(text, "Memory Usage")]


def build_rows(text):
    return [" ".join(c) for c, _ in road.rows(text, "Output") if "hello" in " ".join(c) or "main.c" in " ".join(c)]


def build():
    road.key("F7")
    built = ide.wait_for("the build to end", lambda t: t if road.status(t) in ("Build complete", "Build failed",
                                                                                "Build up to date") else None, 240)
    ide.wait_for("Built OK and the Memory Usage figures",
                 lambda t: "Built OK" in verdict(t) and usage_rows(t), 20, fail=False)
    r.check("Built OK" in verdict(ide.last) and usage_rows(ide.last),
            f"after the build: the build field {verdict(ide.last)!r}, Memory Usage {usage_rows(ide.last)}")
    return built


def forgotten(how):
    done = ide.wait_for(f"the old build forgotten after {how}",
                        lambda t: "Built OK" not in verdict(t) and not usage_rows(t) and not build_rows(t), 20,
                        fail=False)
    r.screenshot(how.replace(" ", "-").replace(".", ""))
    r.check(done, f"after {how}: the build field {verdict(ide.last)!r}, Memory Usage {usage_rows(ide.last)}, "
                  f"the Transcript {build_rows(ide.last)}")


ide.open_window("Memory Usage")
ide.wait_for("the Memory Usage window", lambda t: re.search(r"^dock \S+ Memory Usage$", t, re.M), 20)
build()
ide.menu("File", "Close Solution")
forgotten("Close Solution")

# Another solution opened while one is built.
ide.menu("File", "Open Solution...") or ide.menu("File", "Open Solution")
if ide.wait_for("the file dialog", lambda t: road.has_window(t, "QFileDialog"), 20):
    road.type_text(solution)
    road.key("Return")
    ide.wait_main_window()
    build()
    ide.menu("File", "Open Solution...")
    if ide.wait_for("the file dialog", lambda t: road.has_window(t, "QFileDialog"), 20):
        road.type_text(other)
        road.key("Return")
        forgotten("opening another solution")

# New Project in a new solution while the example is built.
build()
if ide.menu("File", "New Project..."):
    text = ide.wait_for("the New Project dialog", lambda t: t if road.has_window(t, "NewProjectDialog") else None, 20)
    where = re.search(r"^button &Create the project in a new solution @(\d+),(\d+)$", text or "", re.M)
    if r.check(where, "the New Project dialog offers no new solution"):
        road.click(int(where.group(1)), int(where.group(2)))
        text = ide.wait_for("the dialog's categories",
                            lambda t: t if re.search(r"^    row   Generic Cortex-M3 @", t, re.M) else None, 20)
        row = re.search(r"^    row   Generic Cortex-M3 @(\d+),(\d+)$", text or "", re.M)
        if row:
            road.click(int(row.group(1)), int(row.group(2)))
            templates = ide.wait_for("the templates", lambda t: (lambda rows: rows if len(rows) > 1 else None)(
                re.findall(r"^    row .* @(\d+),(\d+)$",
                           t.split("view OmbrelListView new-project-listview", 1)[-1].split("  view ", 1)[0], re.M)), 10)
            if templates:
                road.click(int(templates[1][0]), int(templates[1][1]))
        ide.wait_for("the template page", lambda t: re.search(r"^button Finish @", t, re.M), 20)
        road.key("alt+n", "ctrl+a")
        road.type_text("fresh")
        road.key("alt+l", "ctrl+a")
        road.type_text(os.path.join(r.work, "fresh"))
        finish = re.search(r"^button Finish @(\d+),(\d+)$", ide.dump(), re.M)
        if finish:
            road.click(int(finish.group(1)), int(finish.group(2)))
        ide.wait_for("the new solution", lambda t: any(c == "ARMDravoOmbrelWindow" and title.startswith("fresh")
                                                       for c, title in road.windows(t))
                     and not road.has_window(t, "NewProjectDialog"), 30)
        forgotten("New Project in a new solution")
r.finish()
