#!/usr/bin/env python3
"""CVS history, removal and disconnect in the real IDE against a local CVS password server made
at test time (cvs -d DIR init), with the user logged in by cvs's own login before the IDE starts:

- Tools > Source Control > Connect logs in (the Root Mappings dialog offers the checkout and its
  module); Show History on main.c (the window never opened before) shows cvs's own log of the file,
  every revision with its comment, where it used to say the provider keeps no history.
- Remove From Source Control takes startup.s out of the repository with its comment (cvs's own
  rls lists it no longer) and leaves the local file.
- A second solution opened (another checkout): Connect offers its own checkout and module, not
  the first solution's.
- A second start on the first solution (its session logs in by itself) after another change
  was committed elsewhere: Show History lists the new revision.
- Disconnect leaves the user's own password entry as cvs's login wrote it: the user's next cvs
  update still gets in.

    check_cvs_history_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import shutil
import subprocess
import sys
import time

import road
import scc_road

r = road.Road(tools=("xdotool", "import", "cvs"))
work = r.work
PASSWORD = "s3cret-word"

# The repository and its password server.
server = scc_road.CvsServer(work, PASSWORD)
repo, port, root = server.repo, server.port, server.root
home = os.path.join(work, "home")
os.makedirs(home)
client_env = dict(os.environ, HOME=home)
passfile = os.path.join(home, ".cvspass")


def cvs(*args, cwd=None):
    """cvs's own client, logged in through the user's own password file."""
    return subprocess.run(["cvs", "-f", "-d", root] + list(args), text=True, capture_output=True, cwd=cwd,
                          env=client_env)


def read(path):
    with open(path) as f:
        return f.read()


# The user's own login, before the IDE ever starts.
login = subprocess.run(["cvs", "-f", "-d", f":pserver:alice:{PASSWORD}@127.0.0.1:{port}{repo}", "login"],
                       text=True, capture_output=True, env=client_env)
if not r.check(login.returncode == 0, f"cvs login: {login.stderr}"):
    r.finish()
    sys.exit(1)
users_entry = read(passfile)
example = os.path.join(work, "example")
shutil.copytree(os.path.join(r.source, "examples", "hello-cm3"), example)
imported = cvs("import", "-m", "the example", "hello", "vendor", "start", cwd=example)
r.check(imported.returncode == 0, f"cvs import: {imported.stderr}")
for copy in ("wc", "wc2"):
    out = cvs("checkout", "-d", copy, "hello", cwd=work)
    r.check(out.returncode == 0, f"cvs checkout: {out.stderr}")
wc = os.path.join(work, "wc")
wc2 = os.path.join(work, "wc2")
main_c = os.path.join(wc, "main.c")
solution = os.path.join(wc, next(f for f in os.listdir(wc) if f.endswith(".wzp")))


def commit(comment):
    """A change of main.c committed by cvs's own client, a second after cvs last wrote it (cvs
    tells a changed file by its time, to the second)."""
    time.sleep(1.1)
    with open(main_c, "a") as f:
        f.write(f"/* {comment} */\n")
    done = cvs("commit", "-m", comment, "main.c", cwd=wc)
    r.check(done.returncode == 0, f"cvs commit: {done.stderr}")


commit("the first change")
commit("the second change")

SETTINGS = ["-set-setting", "Environment/Source Code Control/Enabled=Yes",
            "-set-setting", "Environment/Source Code Control/Provider=CVS",
            "-set-setting", "Environment/Source Code Control/CVSLoginRequired=Yes"]
ide = r.start_ide(solution, env={"HOME": home}, args=SETTINGS)
scc = scc_road.SourceControlRoad(r, ide)


def history(comments, shot):
    """Show History on main.c: the window shows cvs's own log of the file, with every revision
    cvs lists and the comments."""
    # The dump shows a tab as a blank.
    log = cvs("log", "main.c", cwd=wc).stdout.replace("\t", " ").splitlines()
    if not (scc.select("main.c") and scc.command("Show History")):
        return
    text = scc.window("History of main.c")
    lines = [line[len("    line "):] for line in road.window_lines(text, "History of main.c") or []
             if line.startswith("    line ")]
    # The dump gives the first 60 lines of the text; the text ends with a line feed.
    while lines and not lines[-1]:
        lines.pop()
    r.check(lines and lines == log[:len(lines)] and len(lines) == min(len(log), 60),
            f"the history shows {lines}, cvs log {log}")
    revisions = [line for line in log if re.match(r"revision \d+(\.\d+)+$", line)]
    shown = [line for line in lines if re.match(r"revision \d+(\.\d+)+$", line)]
    r.check(revisions and shown == revisions, f"the history lists the revisions {shown}, cvs log {revisions}")
    for comment in comments:
        r.check(comment in lines, f"the history lacks the comment {comment!r}: {lines}")
    r.screenshot(shot)
    road.key("Escape")
    scc.window_closed("History of main.c")
    scc.no_message("showing the history")


scc.login("alice", PASSWORD, root)
scc.open_project("Project 'hello'")
scc.refresh("main.c")
history(["the second change", "the first change", "the example"], "history")

# Remove From Source Control: startup.s leaves the repository with the comment; the file stays.
startup_s = os.path.join(wc, "startup.s")
kept = read(startup_s)
scc.refresh("startup.s")
if scc.select("startup.s") and scc.command("Remove From Source Control") and scc.window("Remove From Source Control"):
    road.type_text("no longer kept")
    r.screenshot("remove")
    road.key("Return")
    scc.wait_until("startup.s to leave the repository", lambda: "startup.s" not in cvs("rls", "hello", cwd=work).stdout)
    scc.no_message("removing from source control")
    r.check(os.path.isfile(startup_s) and read(startup_s) == kept, "removing from source control lost the local startup.s")
    r.check("no longer kept" in cvs("rlog", "hello/Attic/startup.s", cwd=work).stdout
            or "no longer kept" in cvs("rlog", "hello/startup.s", cwd=work).stdout,
            "the removal's comment is not in cvs's log")


def mapping_fields():
    found = []
    for line in road.window_lines(ide.dump(), "Select Source Control Root Mappings") or []:
        m = re.match(r"  field (\S+) (.*) \| (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            found.append(m.group(2))
    return found


# A second solution, another checkout of the module: Connect offers its own roots.
ide.menu("File", "Open Solution...")
if ide.wait_for("the file dialog", lambda t: road.has_window(t, "QFileDialog"), 20):
    road.type_text(os.path.join(wc2, os.path.basename(solution)))
    road.key("Return")
    ide.wait_for("the second solution", lambda t: t if not road.has_window(t, "QFileDialog") else None, 20)
    ide.wait_main_window()
    if scc.command("Connect") and scc.window("Source Control Login"):
        road.key("Return")
        if scc.window("Select Source Control Root Mappings"):
            shown = ide.wait_for("the root mappings' fields",
                                 lambda t: (lambda f: f if len(f) >= 2 else None)(mapping_fields()), 10)
            r.check(shown and shown[:2] == [wc2, "hello"],
                    f"the Root Mappings dialog offers {shown}, not the second solution's {[wc2, 'hello']}")
            r.screenshot("root-mappings-second-solution")
            road.key("Return")
            scc.window_closed("Select Source Control Root Mappings")
            scc.no_message("mapping the second solution's roots")
user = ide.user
r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.check(read(passfile) == users_entry, "the IDE's end changed the user's own password entry")

# Another change, committed with cvs's own client; a second start logs in from the session.
commit("the third change")
ide = r.start_ide(solution, env={"HOME": home}, user=user, args=SETTINGS)
scc = scc_road.SourceControlRoad(r, ide)
scc.no_message("logging in again from the session")
scc.open_project("Project 'hello'")
scc.refresh("main.c")
history(["the third change", "the second change"], "history-after-restart")



def source_control_item(name):
    """Tools > Source Control > name as the open menu shows it (None when missing)."""
    items = ide.open_menu("Tools")
    item = next((i for i in items or [] if i["text"] == "Source Control"), None)
    found = None
    if item:
        road.move(*item["at"])
        sub = ide.wait_for("the Source Control menu",
                           lambda t: next((m[1] for m in road.popups(t) if m[0] == "Source Control" and m[1]), None), 10)
        found = next((i for i in sub or [] if i["text"] == name), None)
    ide.close_menus()
    return found


# Disconnect: the user's own entry stays as cvs's login wrote it, and the user's update gets in.
if scc.command("Disconnect"):
    scc.wait_until("Disconnect to be done (the command disabled)",
                   lambda: not (source_control_item("Disconnect") or {}).get("enabled", True), 30)
    scc.no_message("disconnecting")
r.check(read(passfile) == users_entry, f"Disconnect changed the user's own password entry: {read(passfile)!r}")
update = cvs("update", cwd=wc)
r.check(update.returncode == 0 and "used empty password" not in update.stderr,
        f"after Disconnect the user's own cvs update fails: {update.stderr}")
r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
server.close()
r.finish()
