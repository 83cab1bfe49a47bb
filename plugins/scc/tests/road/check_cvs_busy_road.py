#!/usr/bin/env python3
"""Check In with a client that stalls, in the real IDE, against a local CVS repository made at
test time (cvs -d DIR init): a `cvs` on PATH before the real one waits on a fifo for its commit
until the test lets it go or the IDE stops it. While it waits the window answers its dumps and
paints the progress ("Running cvs commit..."), Refresh Status and Exit are refused with the
reason, and Cancel stops the client and the command says so; cvs's own status then shows the file
still changed. Let go, the commit lands: cvs status says the file is up to date with the
repository's text.

    check_cvs_busy_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import shutil
import subprocess

import road
import scc_road

r = road.Road(tools=("xdotool", "import", "cvs"))
work = r.work
home = os.path.join(work, "home")
os.makedirs(home)
real_cvs = shutil.which("cvs")  # before the stalling one is on PATH
root = os.path.join(work, "cvsroot")
subprocess.run([real_cvs, "-d", root, "init"], check=True)


def cvs(*args, cwd=None):
    return subprocess.run([real_cvs, "-f", "-d", root] + list(args), text=True, capture_output=True, cwd=cwd,
                          env=dict(os.environ, HOME=home))


example = os.path.join(work, "example")
shutil.copytree(os.path.join(r.source, "examples", "hello-cm3"), example)
imported = cvs("import", "-m", "the example", "hello", "vendor", "start", cwd=example)
r.check(imported.returncode == 0, f"cvs import: {imported.stderr}")
out = cvs("checkout", "-d", "wc", "hello", cwd=work)
r.check(out.returncode == 0, f"cvs checkout: {out.stderr}")
wc = os.path.join(work, "wc")
solution = os.path.join(wc, next(f for f in os.listdir(wc) if f.endswith(".wzp")))
main_c = os.path.join(wc, "main.c")


def status_of_main():
    out = cvs("status", "main.c", cwd=wc).stdout
    return next((line.split("Status:", 1)[1].strip() for line in out.splitlines() if "Status:" in line), out)


tools = os.path.join(work, "tools")
stall = scc_road.StalledClient(work, tools, "cvs")
ide = r.start_ide(solution, env={"HOME": home, "PATH": tools + os.pathsep + os.environ["PATH"]},
                  args=["-set-setting", "Environment/Source Code Control/Enabled=Yes",
                        "-set-setting", "Environment/Source Code Control/Provider=CVS"])
scc = scc_road.SourceControlRoad(r, ide)
busy = scc_road.BusyRoad(scc)
scc.login("alice", "", root)
scc.open_project("Project 'hello'")

with open(main_c, "a") as f:
    f.write("/* checked in while the client stalls */\n")
scc.refresh("main.c")
stall.stall_on("commit")
if scc.check_in("main.c", "the stalled check-in"):
    if busy.while_waiting("Check In", lambda: stall.waiting("commit"), "cvs commit", "check-in-waits"):
        busy.cancel("Check In", "cvs commit", "Check In")
stall.unstall("commit")
r.check(status_of_main() == "Locally Modified", f"after the cancelled check-in cvs status says {status_of_main()!r}")

stall.stall_on("commit")
if scc.check_in("main.c", "the check-in let go"):
    if busy.while_waiting("Check In let go", lambda: stall.waiting("commit"), "cvs commit", "check-in-waits-again"):
        stall.let_go("commit")
    # The client waits half a minute for a lock another client holds on the repository.
    scc.wait_until("the check-in to reach the repository", lambda: status_of_main() == "Up-to-date", 90)
    scc.finished()
    scc.no_message("checking in")
stall.unstall("commit")
log = cvs("log", "main.c", cwd=wc).stdout
r.check("the check-in let go" in log and "the stalled check-in" not in log, f"cvs log of main.c:\n{log}")
with open(main_c) as f:
    r.check(cvs("update", "-p", "main.c", cwd=wc).stdout == f.read(), "the repository's main.c is not the one checked in")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
