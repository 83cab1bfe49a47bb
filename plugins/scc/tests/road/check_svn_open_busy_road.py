#!/usr/bin/env python3
"""Tools > Source Control > Open Solution From Source Control in the real IDE started on no
solution, against a Subversion repository made at test time (file:// URL), with a client that
stalls on a fifo (an `svn` on PATH before the real one).
- While the login's svn list waits the window answers its dumps and paints the progress ("Running
  svn list..."), Connect and Exit are refused with the reason, and the progress's Cancel stops
  the client and says so; the login dialog comes back, declined: no solution is open.
- Again, the login let go: the repository's explorer offers the solution file and the root
  mappings take the working copy; the roots' svn info stalls, the window answers with its
  progress, and Cancel says so: no solution is open.
- Again, the roots' client let go: the solution opens (the project window shows its project, the
  title its name); svn's own status of the working copy is unchanged by it.

    check_svn_open_busy_road.py <dravoombrel> <source dir> <work dir>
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
CAPTION = "Open Solution From Source Control"

repository = scc_road.SvnRepository(r, home)
svn, url = repository.svn, repository.url
wc = os.path.join(work, "wc")
repository.checkout(wc)
solution_file = next(f for f in os.listdir(wc) if f.endswith(".wzp"))
status_before = svn("status", wc).stdout

tools = os.path.join(work, "tools")
stall = scc_road.StalledClient(work, tools, "svn")
ide = r.start_ide(None, env={"HOME": home, "PATH": tools + os.pathsep + os.environ["PATH"]},
                  args=["-set-setting", "Environment/Source Code Control/Enabled=Yes",
                        "-set-setting", "Environment/Source Code Control/Provider=Subversion"])
scc = scc_road.SourceControlRoad(r, ide)
busy = scc_road.BusyRoad(scc)


def main_title():
    return next((t for c, t in road.windows(ide.dump()) if c == "ARMDravoOmbrelWindow"), "")


def no_solution(what):
    rows = road.rows(ide.dump(), "Project Explorer")
    r.check(not rows, f"{what}: the project window shows {rows}")
    title = main_title()
    r.check(solution_file[:-4] not in title, f"{what}: the title is {title!r}")


def log_in():
    """The login dialog filled in as a user types it; true once it was sent."""
    if not scc.window("Source Control Login"):
        return False
    road.type_text("alice")
    road.key("Tab")
    road.type_text("pass-word")
    road.key("Tab", "ctrl+a")
    road.type_text(url + "/trunk")
    road.key("Return")
    return True


# Stalled while the login's svn list waits, then cancelled: the login dialog again, declined.
stall.stall_on("list")
if scc.command(CAPTION) and log_in():
    if busy.while_waiting(CAPTION, lambda: stall.waiting("list"), "svn list", "open-waits", "Connect"):
        busy.cancel(CAPTION, "svn list", CAPTION)
    stall.unstall("list")
    if scc.window("Source Control Login"):
        r.screenshot("open-login-again")
        road.key("Escape")
        scc.window_closed("Source Control Login")
    r.check(not road.has_window(ide.dump(), None, "Select solution"),
            "after the cancelled login the repository's explorer shows")
    scc.no_message("declining the login")
    no_solution("after the cancelled open")
stall.unstall("list")

def choose_solution():
    """The repository's explorer: the solution file chosen and OK."""
    if not scc.window("Select solution (.wzp) file"):
        return False
    # The explorer's files list shows the root folder's files once its listing is in.
    found = ide.wait_for(
        "the solution file in the explorer",
        lambda t: next((l for l in road.window_lines(t, "Select solution") or []
                        if re.match(r"\s+row " + re.escape(solution_file) + r" @", l)), None), 30)
    if not found:
        return False
    x, y = re.search(r"@(-?\d+),(-?\d+)$", found).groups()
    road.click(int(x), int(y))
    time.sleep(0.3)
    r.screenshot("open-explorer")
    found_ok = road.buttons(road.window_lines(ide.dump(), "Select solution")).get("OK")
    if r.check(found_ok, "the explorer has no OK"):
        road.click(*found_ok["at"])
    return bool(found_ok)


def map_roots():
    """The Root Mappings dialog takes the working copy as the local root; the svn info that sets
    the roots stalls (the login asks svn info too: the stall starts here)."""
    if not scc.window("Select Source Control Root Mappings"):
        return False
    places = [line.rsplit("@", 1)[1] for line in
              road.window_lines(ide.dump(), "Select Source Control Root Mappings") or []
              if line.startswith("  field ")]
    if not r.check(places, "the Root Mappings dialog shows no local root field"):
        return False
    x, y = places[0].split(",")
    road.click(int(x), int(y))
    road.key("ctrl+a")
    road.type_text(wc)
    r.screenshot("open-root-mappings")
    stall.stall_on("info")
    road.key("Return")
    scc.window_closed("Select Source Control Root Mappings")
    return True


def roots_wait(what):
    """The roots' svn info waits: the window answers with its progress and nothing is open."""
    if not scc.wait_until(f"{what}: the roots' client to wait", lambda: stall.waiting("info"), 60):
        return False
    shown = ide.wait_for(f"{what}: the progress of svn info",
                         lambda t: t if scc_road.progress_label(t) == "Running svn info..." else None, 10)
    no_solution(f"{what}, while the roots' client waits")
    return bool(shown)


# The login let go; the roots' svn info stalls and is cancelled: nothing opens.
stall.stall_on("list")
if scc.command(CAPTION) and log_in():
    if scc.wait_until("the login's client to wait", lambda: stall.waiting("list"), 60):
        ide.wait_for("the progress of svn list",
                     lambda t: t if scc_road.progress_label(t) == "Running svn list..." else None, 10)
        r.screenshot("open-let-go-waits")
        no_solution("while the login waits")
        stall.let_go("list")
    if choose_solution() and map_roots() and roots_wait("the roots cancelled"):
        r.screenshot("open-roots-wait")
        busy.cancel(CAPTION, "svn info", CAPTION)
        no_solution("after the roots were cancelled")
stall.unstall("list")
stall.unstall("info")

# Again, the roots' client let go after the window answered: the solution opens.
if scc.command(CAPTION) and log_in() and choose_solution() and map_roots() and roots_wait("the roots let go"):
    stall.let_go("info")
    opened = ide.wait_for("the solution to open",
                          lambda t: t if any(row[0][0].strip() == "Project 'hello'"
                                             for row in road.rows(t, "Project Explorer")) else None, 60)
    r.check(opened, f"the solution chosen did not open: the title is {main_title()!r}")
    r.check(solution_file[:-4] in main_title() or opened is None, f"the title is {main_title()!r}")
    # The solution's files are got from source control next: that dialog, or the box that none is
    # to be got, is declined.
    box = ide.wait_for("the Get From Source Control question",
                       lambda t: t if road.has_window(t, None, "Get From Source Control") or road.messages(t) else None,
                       20, fail=False)
    if box:
        r.screenshot("open-get")
        road.key("Escape")
        ide.wait_for("the question to close",
                     lambda t: t if not (road.has_window(t, None, "Get From Source Control") or road.messages(t))
                     else None, 10)
    r.screenshot("open-opened")
stall.unstall("info")
stall.unstall("list")
status_after = svn("status", wc).stdout
r.check(status_after == status_before, f"svn status of the working copy was {status_before!r}, is {status_after!r}")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
