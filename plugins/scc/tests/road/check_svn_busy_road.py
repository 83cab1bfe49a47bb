#!/usr/bin/env python3
"""Source-control commands that take long, in the real IDE, against a Subversion repository made
at test time (file:// URL) with a client that stalls: an `svn` on PATH before the real one waits,
for the sub-command the test names, on a fifo until the test lets it go or the IDE stops it.
While Check In, Get Latest Version and Show History wait on their client the window answers its
dumps and paints its progress ("Running svn commit..." under "Source Control"), another
source-control command and Exit are refused with the reason, and the progress's Cancel stops the
client ("Stopping svn commit...") and the command says it was cancelled. What lands is read with
svn's own client: a cancelled commit sent nothing, a commit let go sent the change, an update let
go brought the other working copy's change in.

    check_svn_busy_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import shutil
import subprocess
import time

import road
import scc_road

r = road.Road(tools=("xdotool", "import", "svn", "svnadmin"))
work = r.work
home = os.path.join(work, "home")
os.makedirs(home)
real_svn = shutil.which("svn")
env = dict(os.environ, HOME=home)


def svn(*args, cwd=None):
    return subprocess.run([real_svn, args[0], "--non-interactive"] + list(args[1:]), text=True, capture_output=True,
                          cwd=cwd, env=env)


repo = os.path.join(work, "repo")
subprocess.run(["svnadmin", "create", repo], check=True)
url = "file://" + repo
example = os.path.join(work, "import")
shutil.copytree(os.path.join(r.source, "examples", "hello-cm3"), example)
imported = svn("import", "-m", "the example", example, url + "/trunk")
r.check(imported.returncode == 0, f"svn import: {imported.stderr}")
wc = os.path.join(work, "wc")
other = os.path.join(work, "other")
for copy in (wc, other):
    out = svn("checkout", url + "/trunk", copy)
    r.check(out.returncode == 0, f"svn checkout: {out.stderr}")
solution = os.path.join(wc, next(f for f in os.listdir(wc) if f.endswith(".wzp")))
main_c = os.path.join(wc, "main.c")

# The stalling client: for a sub-command with a fifo of its name in the stall folder it notes
# that it waits, then reads the fifo (which blocks until the test opens it) before it runs the
# real svn. Stopped meanwhile, it leaves no process behind: the wait is the shell's own.
tools = os.path.join(work, "tools")
stall = os.path.join(work, "stall")
os.makedirs(tools)
os.makedirs(stall)
with open(os.path.join(tools, "svn"), "w") as f:
    f.write(f"""#!/bin/sh
for a in "$@"; do
  case "$a" in */*) continue ;; esac
  if [ -p "{stall}/$a" ]; then
    echo $$ > "{stall}/$a.waiting"
    read line < "{stall}/$a"
    break
  fi
done
exec {real_svn} "$@"
""")
os.chmod(os.path.join(tools, "svn"), 0o755)


def stall_on(sub):
    os.mkfifo(os.path.join(stall, sub))


def waiting(sub):
    return os.path.exists(os.path.join(stall, sub + ".waiting"))


def let_go(sub):
    """The stalled client of `sub` goes on; no later one stalls."""
    path = os.path.join(stall, sub)
    with open(path, "w") as fifo:
        fifo.write("go\n")
    os.remove(path)
    os.remove(path + ".waiting")


def unstall(sub):
    """The stall of `sub` removed after the IDE stopped its client."""
    for name in (sub, sub + ".waiting"):
        if os.path.exists(os.path.join(stall, name)):
            os.remove(os.path.join(stall, name))


ide = r.start_ide(solution, env={"HOME": home, "PATH": tools + os.pathsep + os.environ["PATH"]},
                  args=["-set-setting", "Environment/Source Code Control/Enabled=Yes",
                        "-set-setting", "Environment/Source Code Control/Provider=Subversion"])
scc = scc_road.SourceControlRoad(r, ide)
scc.login("alice", "pass-word", url + "/trunk")
scc.open_project("Project 'hello'")


def progress_label(text):
    for line in road.window_lines(text, "Source Control", "QProgressDialog") or []:
        m = re.match(r"\s*label (.*?)( @-?\d+,-?\d+)?$", line)
        if m and m.group(1).strip():
            return m.group(1).strip()
    return None


def while_waiting(what, sub, client, shot):
    """While the command's client waits: the window answers three dumps in a row, each showing
    the progress named after the client, and paints it (a screenshot); then another
    source-control command (Tools > Source Control > Refresh Status) and Exit are refused with
    the reason."""
    if not scc.wait_until(f"the {what}'s client to wait", lambda: waiting(sub), 60):
        return False
    answered = 0
    for _ in range(3):
        text = ide.dump(5)
        if text and progress_label(text) == f"Running {client}...":
            answered += 1
    if not answered:
        # The progress shows a moment after the command starts.
        shown = ide.wait_for(f"the progress of {client}", lambda t: t if progress_label(t) else None, 10)
        for _ in range(3):
            text = ide.dump(5)
            if text and progress_label(text) == f"Running {client}...":
                answered += 1
    r.check(answered == 3, f"{what}: the window answered {answered} dump(s) with the progress of {client} (wanted 3); "
            f"it shows {progress_label(ide.last)!r}")
    r.screenshot(shot)

    # A second command: the menu opens (the progress is not modal) and the command says why not.
    refused = None
    items = ide.open_menu("Tools")
    item = next((i for i in items or [] if i["text"] == "Source Control"), None)
    if r.check(item, f"{what}: the Tools menu does not open while the command runs: {items}"):
        road.move(*item["at"])
        sub_items = ide.wait_for("the Source Control menu",
                                 lambda t: next((m[1] for m in road.popups(t) if m[0] == "Source Control" and m[1]),
                                                None), 10)
        target = next((i for i in sub_items or [] if road.plain(i["text"]).rstrip(".") == "Refresh Status"), None)
        if r.check(target and target["enabled"], f"{what}: Refresh Status is not offered: {sub_items}"):
            road.click(*target["at"])
            refused = ide.wait_for("the refusal of a second command",
                                   lambda t: road.messages(t) or None, 20)
        else:
            ide.close_menus()
    said = " ".join(text for text, _ in refused or [])
    r.check("The source-control command" in said and "is still running" in said,
            f"{what}: a second command said {said!r}")
    if refused:
        r.screenshot(shot + "-refused")
        road.key("Return")
        scc.wait_until("the refusal to close", lambda: not road.messages(ide.dump()), 10)

    # Exit waits for the command: refused with the reason, and the IDE stays.
    ide.activate()
    road.key("alt+F4")
    box = ide.wait_for("the refusal to exit", lambda t: road.window_lines(t, None, "OmbrelMessageBox"), 20)
    said = " ".join(line[len("label "):] for line in box or [] if line.startswith("label "))
    r.check(f"You cannot exit or close a solution while the source-control command {what.split(' let')[0]} is running."
            in said, f"{what}: Exit said {said!r}")
    if box:
        road.key("Return")
        ide.wait_for("the refusal to close", lambda t: t if not road.has_window(t, "OmbrelMessageBox") else None, 10)
    r.check(ide.process.poll() is None, f"{what}: the IDE ended on Exit while the command ran")
    return True


def cancel(what, client, caption):
    """The progress's Cancel: it says it stops the client, and the command then says it was
    cancelled."""
    lines = road.window_lines(ide.dump(), "Source Control", "QProgressDialog")
    found = road.buttons(lines).get("Cancel")
    if not r.check(found, f"{what}: the progress has no Cancel: {lines}"):
        return
    road.click(*found["at"])
    box = ide.wait_for(f"{what} to say it was cancelled", lambda t: road.messages(t) or None, 30)
    said = " ".join(text for text, _ in box or [])
    r.check(f"{caption} was cancelled before it ended: '{client}' was cancelled." in said,
            f"{what}: after Cancel the IDE said {said!r}")
    if box:
        r.screenshot(f"{caption.lower().replace(' ', '-')}-cancelled")
        road.key("Return")
        scc.wait_until("the box to close", lambda: not road.messages(ide.dump()), 10)
    scc.finished()


# Check In, cancelled while svn commit waits: nothing reaches the repository.
with open(main_c, "a") as f:
    f.write("/* checked in while the client stalls */\n")
scc.refresh("main.c")
stall_on("commit")
if scc.check_in("main.c", "the stalled check-in"):
    if while_waiting("Check In", "commit", "svn commit", "check-in-waits"):
        cancel("Check In", "svn commit", "Check In")
unstall("commit")
r.check("the stalled check-in" not in svn("log", "-l", "1", url + "/trunk").stdout,
        "the cancelled check-in reached the repository")
status = svn("status", main_c).stdout
r.check(status.startswith("M"), f"after the cancelled check-in svn status says {status!r}")

# Check In again, its client let go after the same checks: the change lands.
stall_on("commit")
if scc.check_in("main.c", "the check-in let go"):
    if while_waiting("Check In let go", "commit", "svn commit", "check-in-waits-again"):
        let_go("commit")
    scc.wait_until("the check-in to reach the repository",
                   lambda: "the check-in let go" in svn("log", "-l", "1", url + "/trunk").stdout)
    scc.finished()
    scc.no_message("checking in")
status = svn("status", main_c).stdout
r.check(status == "", f"after the check-in svn status says {status!r}")
with open(main_c) as f:
    r.check(svn("cat", url + "/trunk/main.c").stdout == f.read(), "the repository's main.c is not the one checked in")

# Get Latest Version while svn update waits, then let go: the other copy's change comes in.
svn("update", other)
with open(os.path.join(other, "main.c"), "a") as f:
    f.write("/* from the other working copy */\n")
committed = svn("commit", "-m", "elsewhere", other)
r.check(committed.returncode == 0, f"svn commit elsewhere: {committed.stderr}")
scc.refresh("main.c")
stall_on("update")
if scc.get_latest("main.c"):
    if while_waiting("Get Latest", "update", "svn update", "update-waits"):
        let_go("update")
    scc.wait_until("main.c to be brought up to date", lambda: "from the other working copy" in open(main_c).read())
    scc.finished()
    scc.no_message("getting the latest version")
unstall("update")
status = svn("status", "-u", main_c).stdout
r.check(status and not any("main.c" in line for line in status.splitlines()),
        f"after the update svn status -u says {status!r}")

# Show History, cancelled while svn log waits; then again, let go: svn's own log.
stall_on("log")
if scc.select("main.c") and scc.command("Show History"):
    if while_waiting("Show History", "log", "svn log", "history-waits"):
        cancel("Show History", "svn log", "Show History")
unstall("log")
log = svn("log", url + "/trunk/main.c").stdout.splitlines()
revisions = [line.split(" | ")[0] for line in log if re.match(r"r\d+ \| ", line)]
if scc.select("main.c") and scc.command("Show History"):
    text = scc.window("History of main.c")
    shown = re.findall(r"^    line (r\d+) \| ", text or "", re.M)
    r.check(shown == revisions, f"the history shows {shown}, svn log {revisions}")
    road.key("Escape")
    scc.window_closed("History of main.c")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
