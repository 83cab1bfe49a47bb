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
  title its name).
- Closed, and its file deleted from the working copy: Open Solution From Source Control gets the
  file (svn revert) as a command of its own. Stalled, the window answers with its progress,
  Connect and Exit are refused, Cancel says so and nothing opens (the file still missing); let
  go, the file is the repository's again and the solution opens. svn's own status of the working
  copy is at the end what it was at the start.

    check_svn_open_busy_road.py <dravoombrel> <source dir> <work dir>
"""
import os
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


opening = scc_road.OpenRoad(scc, url, wc, solution_file, stall)
main_title, no_solution, log_in = opening.main_title, opening.no_solution, opening.log_in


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

choose_solution, map_roots = opening.choose_solution, opening.map_roots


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

# The working copy lacks the solution file: it is got from the repository (svn revert) as a
# command of its own. Stalled, the window answers with its progress, Connect and Exit are
# refused, and Cancel says so: nothing opens and the file is still missing. Let go, the file is
# the repository's and the solution opens.
solution_path = os.path.join(wc, solution_file)
with open(solution_path, "rb") as f:
    solution_text = f.read()


def solution_closed():
    ide.activate()
    if not ide.menu("File", "Close Solution"):
        return False
    return bool(ide.wait_for("the solution to close", lambda t: t if solution_file[:-4] not in main_title() and
                             not road.rows(t, "Project Explorer") else None, 30))


def fetch_waits(what):
    if not scc.wait_until(f"{what}: the solution file's client to wait", lambda: stall.waiting("revert"), 60):
        return False
    ide.wait_for(f"{what}: the progress of svn revert",
                 lambda t: t if scc_road.progress_label(t) == "Running svn revert..." else None, 10)
    no_solution(f"{what}, while the solution file's client waits")
    return True


if r.check(solution_closed(), f"Close Solution left {main_title()!r}"):
    os.remove(solution_path)
    stall.stall_on("revert")
    if scc.command(CAPTION) and log_in() and choose_solution() and map_roots(stall_roots=False):
        if busy.while_waiting(CAPTION, lambda: stall.waiting("revert"), "svn revert", "open-fetch-waits", "Connect"):
            busy.cancel(CAPTION, "svn revert", CAPTION)
            no_solution("after the solution file's fetch was cancelled")
            r.check(not os.path.exists(solution_path), "the cancelled fetch left the solution file in the working copy")
    stall.unstall("revert")
    stall.stall_on("revert")
    if scc.command(CAPTION) and log_in() and choose_solution() and map_roots(stall_roots=False) \
            and fetch_waits("the solution file let go"):
        stall.let_go("revert")
        # The session the first opening left behind logs in again as the solution loads: the
        # user declines it (the solution opens without it).
        opened = None
        deadline = time.time() + 60
        while not opened and time.time() < deadline:
            text = ide.dump()
            if any(row[0][0].strip() == "Project 'hello'" for row in road.rows(text, "Project Explorer")):
                opened = text
            elif road.has_window(text, None, "Source Control Login"):
                r.screenshot("open-fetched-login")
                road.key("Escape")
                scc.window_closed("Source Control Login")
            else:
                time.sleep(0.5)
        r.check(opened, f"the fetched solution did not open: the title is {main_title()!r}")
        got = open(solution_path, "rb").read() if os.path.exists(solution_path) else None
        r.check(got == solution_text, "the solution file got is not the one deleted")
        r.check(got is not None and got.decode() == svn("cat", solution_path).stdout,
                "the solution file got is not the repository's (svn cat)")
        box = ide.wait_for("the Get From Source Control question",
                           lambda t: t if road.has_window(t, None, "Get From Source Control") or road.messages(t)
                           else None, 20, fail=False)
        if box:
            road.key("Escape")
            ide.wait_for("the question to close",
                         lambda t: t if not (road.has_window(t, None, "Get From Source Control") or road.messages(t))
                         else None, 10)
        r.screenshot("open-fetched")
    stall.unstall("revert")
# The session file saved when the solution closed is the user's, not the repository's.
status_after = "".join(line for line in svn("status", wc).stdout.splitlines(True) if not line.rstrip().endswith(".wzs"))
r.check(status_after == status_before, f"svn status of the working copy was {status_before!r}, is {status_after!r}")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
