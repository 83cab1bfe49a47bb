#!/usr/bin/env python3
"""Source-control commands that take long, in the real IDE, against a Subversion repository made
at test time (file:// URL) with a client that stalls: an `svn` on PATH before the real one waits,
for the sub-command the test names, on a fifo until the test lets it go or the IDE stops it.
While Connect, Check In, Get Latest Version, Show History and the repository explorer's listing wait on their client the window answers its
dumps and paints its progress ("Running svn commit..." under "Source Control"), another
source-control command and Exit are refused with the reason, and the progress's Cancel stops the
client ("Stopping svn commit...") and the command says it was cancelled. What lands is read with
svn's own client: a cancelled commit sent nothing, a commit let go sent the change, an update let
go brought the other working copy's change in.

    check_svn_busy_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import time

import road
import scc_road

r = road.Road(tools=("xdotool", "import", "svn", "svnadmin"))
work = r.work
home = os.path.join(work, "home")
os.makedirs(home)

repository = scc_road.SvnRepository(r, home)
svn, url = repository.svn, repository.url
wc = os.path.join(work, "wc")
other = os.path.join(work, "other")
for copy in (wc, other):
    repository.checkout(copy)
solution = os.path.join(wc, next(f for f in os.listdir(wc) if f.endswith(".wzp")))
main_c = os.path.join(wc, "main.c")

tools = os.path.join(work, "tools")
stall = scc_road.StalledClient(work, tools, "svn")
ide = r.start_ide(solution, env={"HOME": home, "PATH": tools + os.pathsep + os.environ["PATH"]},
                  args=["-set-setting", "Environment/Source Code Control/Enabled=Yes",
                        "-set-setting", "Environment/Source Code Control/Provider=Subversion"])
scc = scc_road.SourceControlRoad(r, ide)
busy = scc_road.BusyRoad(scc)
stall_on, unstall, let_go = stall.stall_on, stall.unstall, stall.let_go


def while_waiting(what, sub, client, shot, second="Refresh Status"):
    return busy.while_waiting(what, lambda: stall.waiting(sub), client, shot, second)


def cancel(what, client, caption):
    busy.cancel(what, client, caption)


# Connect, while the login's svn list waits, then let go: the root mappings follow.
stall_on("list")
if scc.command("Connect") and scc.window("Source Control Login"):
    road.type_text("alice")
    road.key("Tab")
    road.type_text("pass-word")
    road.key("Tab", "ctrl+a")
    road.type_text(url + "/trunk")
    road.key("Return")
    # Before the login ends Refresh Status is not offered: Connect again is the second command.
    if while_waiting("Connect", "list", "svn list", "connect-waits", "Connect"):
        let_go("list")
    if scc.window("Select Source Control Root Mappings"):
        road.key("Return")
    scc.finished()
    scc.no_message("connecting")
unstall("list")
scc.open_project("Project 'hello'")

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

# The repository explorer, while its listing's svn list waits: the window answers with the
# progress over the explorer (a modal dialog), whose Cancel stops the listing and says so; opened
# again, the explorer lists the repository.
stall_on("list")
if ide.menu("View", "Source Control Explorer") and scc.window("Source Control Explorer"):
    if scc.wait_until("the listing's client to wait", lambda: stall.waiting("list"), 60):
        ide.wait_for("the progress of svn list", lambda t: t if scc_road.progress_label(t) else None, 10, fail=False)
        answered = sum(1 for _ in range(3) if scc_road.progress_label(ide.dump(5)) == "Running svn list...")
        r.check(answered == 3, f"explorer: the window answered {answered} dump(s) with the listing's progress")
        r.screenshot("explorer-waits")
        found = road.buttons(road.window_lines(ide.dump(), "Source Control", "QProgressDialog")).get("Cancel")
        if r.check(found, "explorer: the listing's progress has no Cancel"):
            road.click(*found["at"])
            box = ide.wait_for("the explorer to say the listing was cancelled", lambda t: road.messages(t) or None, 30)
            said = " ".join(text for text, _ in box or [])
            r.check("The listing was cancelled before it ended: 'svn list' was cancelled." in said,
                    f"explorer: after Cancel it said {said!r}")
            if box:
                road.key("Return")
                scc.wait_until("the box to close", lambda: not road.messages(ide.dump()), 10)
    road.key("Escape")
    scc.window_closed("Source Control Explorer")
unstall("list")
scc.explorer()

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
