#!/usr/bin/env python3
"""Source-control roots in the real IDE against a Subversion repository made at test time
(file://), whose trunk holds two solutions in folders of their own (app1 and app2, each a copy of
the hello-cm3 example checked out by itself):

- Tools > Source Control > Connect with a mistyped repository URL: the warning is captioned with
  the client's failed sub-command ("list") and says svn's own error; the login dialog comes back and takes the right URL, a
  folder of the repository (.../trunk).
- The Root Mappings dialog offers the solution's working copy and its place below that URL
  ("/app1"); the Check In dialog's remote name and Show Status's repository path are svn's own URL
  of main.c (the URL joined once with the file's path), and the check-in lands there.
- A second solution opened (File > Open Solution...): Connect offers its own working copy and
  place ("/app2"), not the first solution's, and its check-in lands in app2.
- A second start on the first solution (its session logs in by itself): the status names the
  file by svn's URL again, and Connect offers the first solution's roots; a remote root typed
  there that the working copy is no copy of is refused with both URLs named, and the file keeps
  its name.

    check_svn_roots_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import shutil
import subprocess

import road
import scc_road

r = road.Road(tools=("xdotool", "import", "svn", "svnadmin"))
work = r.work
home = os.path.join(work, "home")
os.makedirs(home)
env = dict(os.environ, HOME=home)


def svn(*args, cwd=None):
    return subprocess.run(["svn", args[0], "--non-interactive"] + list(args[1:]), text=True, capture_output=True,
                          cwd=cwd, env=env)


repo = os.path.join(work, "repo")
subprocess.run(["svnadmin", "create", repo], check=True)
url = "file://" + repo
trunk = url + "/trunk"
copies = {}
for name in ("app1", "app2"):
    example = os.path.join(work, "import-" + name)
    shutil.copytree(os.path.join(r.source, "examples", "hello-cm3"), example)
    imported = svn("import", "-m", f"the example as {name}", example, f"{trunk}/{name}")
    r.check(imported.returncode == 0, f"svn import: {imported.stderr}")
    copy = os.path.join(work, name)
    out = svn("checkout", f"{trunk}/{name}", copy)
    r.check(out.returncode == 0, f"svn checkout: {out.stderr}")
    copies[name] = copy


def solution_of(copy):
    return os.path.join(copy, next(f for f in os.listdir(copy) if f.endswith(".wzp")))


def url_of(path):
    """svn's own URL of a file of a working copy."""
    return svn("info", "--show-item", "url", path).stdout.strip()


SETTINGS = ["-set-setting", "Environment/Source Code Control/Enabled=Yes",
            "-set-setting", "Environment/Source Code Control/Provider=Subversion"]
ide = r.start_ide(solution_of(copies["app1"]), env={"HOME": home}, args=SETTINGS)
scc = scc_road.SourceControlRoad(r, ide)


def fields(title):
    """The texts of the line edits of the window titled `title`, in the dump's order."""
    found = []
    for line in road.window_lines(ide.dump(), title) or []:
        m = re.match(r"  field (\S+) (.*) \| (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            found.append(m.group(2))
    return found


def root_mappings(local, remote, shot):
    """The Root Mappings dialog offers the local and the remote root; taken as offered."""
    if not scc.window("Select Source Control Root Mappings"):
        return
    shown = ide.wait_for("the root mappings' fields",
                         lambda t: (lambda f: f if len(f) >= 2 else None)(fields("Select Source Control Root Mappings")),
                         10)
    r.check(shown and shown[:2] == [local, remote],
            f"the Root Mappings dialog offers {shown}, not the solution's {[local, remote]}")
    r.screenshot(shot)
    road.key("Return")
    scc.window_closed("Select Source Control Root Mappings")
    scc.no_message("mapping the roots")


def check_in(copy, comment, shot):
    """A change of main.c checked in from the IDE: the dialog names it by svn's URL, and the
    change lands there with its comment."""
    main_c = os.path.join(copy, "main.c")
    expected = url_of(main_c)
    with open(main_c, "a") as f:
        f.write(f"/* {comment} */\n")
    scc.refresh("main.c")
    if not (scc.select("main.c") and scc.command("Check In") and scc.window("Check In")):
        return
    rows = ide.wait_for("the Check In dialog's files", lambda t: dialog_rows(t, "Check In") or None, 10)
    r.check(rows and any(expected in cells for cells in rows),
            f"the Check In dialog names main.c {rows}, not by svn's URL {expected}")
    road.type_text(comment)
    r.screenshot(shot)
    road.key("Return")
    scc.wait_until(f"the check-in to reach {expected}", lambda: comment in svn("log", "-l", "1", expected).stdout)
    scc.no_message("checking in")
    with open(main_c) as f:
        r.check(svn("cat", expected).stdout == f.read(), f"{expected} is not the main.c checked in")


def dialog_rows(text, title):
    """The rows of the lists of the window titled `title`, split into their cells."""
    found = []
    for line in road.window_lines(text, title) or []:
        if line.startswith("    row "):
            found.append([c.strip() for c in line[len("    row "):].rsplit(" @", 1)[0].split(" | ")])
    return found


def repository_path(copy, shot):
    """Show Status names main.c by svn's URL."""
    expected = url_of(os.path.join(copy, "main.c"))
    if scc.select("main.c") and scc.command("Show Status"):
        lines = road.window_lines(scc.window("Source Control Status"), "Source Control Status") or []
        r.check(f"    line Repository path: {expected}" in lines,
                f"the status does not name main.c by svn's URL {expected}: {lines}")
        r.screenshot(shot)
        road.key("Escape")
        scc.window_closed("Source Control Status")


# A mistyped URL first: the client's refusal, captioned with its sub-command.
refusal = svn("list", url + "/nowhere").stderr.strip().splitlines()
if scc.command("Connect") and scc.window("Source Control Login"):
    r.screenshot("login")
    road.type_text("alice")
    road.key("Tab")
    road.type_text("pass-word")
    road.key("Tab", "ctrl+a")
    road.type_text(url + "/nowhere")
    road.key("Return")
    box = ide.wait_for("the refusal's message box", lambda t: t if road.messages(t) else None, 30)
    if box:
        titles = [title for kind, title in road.windows(box) if kind == "QMessageBox"]
        r.check(titles == ["list"], f"the refusal's box is titled {titles}")
        said = " ".join(text for text, _ in road.messages(box))
        r.check(refusal and refusal[0] in said, f"the refusal says {said!r}, not svn's error {refusal[:1]}")
        r.screenshot("refused-login")
        road.key("Return")
    again = scc.window("Source Control Login")
    combo = next((line for line in road.window_lines(again, "Source Control Login") or [] if line.startswith("combo ")),
                 None)
    if r.check(combo, "the login dialog did not come back with its repository field"):
        x, y = combo.rsplit("@", 1)[1].split(",")
        road.click(int(x), int(y))
        road.key("ctrl+a")
        road.type_text(trunk)
        road.key("Return")
        root_mappings(copies["app1"], "/app1", "root-mappings-app1")

scc.open_project("Project 'hello'")
check_in(copies["app1"], "checked in from app1", "check-in-app1")
repository_path(copies["app1"], "status-app1")

# A second solution: its own roots.
ide.menu("File", "Open Solution...")
if ide.wait_for("the file dialog", lambda t: road.has_window(t, "QFileDialog"), 20):
    road.type_text(solution_of(copies["app2"]))
    road.key("Return")
    ide.wait_for("the second solution", lambda t: t if not road.has_window(t, "QFileDialog") else None, 20)
    ide.wait_main_window()
    if scc.command("Connect") and scc.window("Source Control Login"):
        road.key("Return")
        root_mappings(copies["app2"], "/app2", "root-mappings-app2")
    scc.open_project("Project 'hello'")
    check_in(copies["app2"], "checked in from app2", "check-in-app2")
    repository_path(copies["app2"], "status-app2")
user = ide.user
r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")

# A second start on the first solution: its session logs in again by itself with its own roots.
ide = r.start_ide(solution_of(copies["app1"]), env={"HOME": home}, user=user, args=SETTINGS)
scc = scc_road.SourceControlRoad(r, ide)
scc.no_message("logging in again from the session")
scc.open_project("Project 'hello'")
repository_path(copies["app1"], "status-after-restart")
if scc.command("Connect") and scc.window("Source Control Login"):
    road.key("Return")
    root_mappings(copies["app1"], "/app1", "root-mappings-after-restart")

# A remote root the working copy is no copy of, typed into the Root Mappings dialog: refused
# under the system's title with both URLs named, and the files keep their names.
if scc.command("Connect") and scc.window("Source Control Login"):
    road.key("Return")
    if scc.window("Select Source Control Root Mappings"):
        places = [line.rsplit("@", 1)[1] for line in
                  road.window_lines(ide.dump(), "Select Source Control Root Mappings") or []
                  if line.startswith("  field ")]
        if r.check(len(places) >= 2, f"the Root Mappings dialog shows no remote root field: {places}"):
            x, y = places[1].split(",")
            road.click(int(x), int(y))
            road.key("ctrl+a")
            road.type_text("/app2")
            road.key("Return")
            box = ide.wait_for("the refused mapping's message box", lambda t: t if road.messages(t) else None, 30)
            if box:
                titles = [title for kind, title in road.windows(box) if kind == "QMessageBox"]
                r.check(titles == ["info"], f"the refused mapping's box is titled {titles}")
                said = " ".join(text for text, _ in road.messages(box))
                r.check(f"is a copy of {trunk}/app1, not of {trunk}/app2" in said,
                        f"the refused mapping says {said!r}")
                r.screenshot("refused-mapping")
                road.key("Return")
                ide.wait_for("the message box to close", lambda t: t if not road.messages(t) else None, 10)
repository_path(copies["app1"], "status-after-refused-mapping")
r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
