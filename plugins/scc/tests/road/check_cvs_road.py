#!/usr/bin/env python3
"""Source control in the real IDE against a local CVS password server: on a checkout of the
hello-cm3 example, Tools > Source Control > Connect logs in (user, password and CVSROOT typed
into the login dialog); Check In sends a change of main.c with a comment; Get Latest Version
brings in a change another checkout committed; Show Differences and View > Source Control
Explorer open their windows; Show Status shows cvs's working revision; Merge runs a three-way
merge tool (diff3) on a file changed both here and elsewhere, and its result is what cvs's own
update makes; Get Latest with the provider's merge then brings the checkout up to date and a
conflicting change is reported as the failure it is. A second start with edits tracked checks
main.c out and undoes that. The Check In, Check Out, Undo Check Out and Get Latest dialogs open
centred over the main window. What the server holds is read with cvs's own client, and no file
holds the password in the clear.

    check_cvs_road.py <dravoombrel> <source dir> <work dir>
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


def cvs(*args, cwd=None):
    """cvs's own client, logged in through its own password file in the test's home."""
    return subprocess.run(["cvs", "-f", "-d", root] + list(args), text=True, capture_output=True, cwd=cwd,
                          env=client_env)


def client_login():
    """cvs's own login, for the test's own client runs."""
    return subprocess.run(["cvs", "-f", "-d", f":pserver:alice:{PASSWORD}@127.0.0.1:{port}{repo}", "login"],
                          text=True, capture_output=True, env=client_env)


login = client_login()
if not r.check(login.returncode == 0, f"cvs login: {login.stderr}"):
    r.finish()
    sys.exit(1)
example = os.path.join(work, "example")
shutil.copytree(os.path.join(r.source, "examples", "hello-cm3"), example)
imported = cvs("import", "-m", "the example", "hello", "vendor", "start", cwd=example)
r.check(imported.returncode == 0, f"cvs import: {imported.stderr}")
for copy in ("wc", "other"):
    out = cvs("checkout", "-d", copy, "hello", cwd=work)
    r.check(out.returncode == 0, f"cvs checkout: {out.stderr}")
wc = os.path.join(work, "wc")
other = os.path.join(work, "other")
# The IDE logs in itself: the client's password entry goes, so that its own login is what works.
os.remove(os.path.join(home, ".cvspass"))
solution = os.path.join(wc, next(f for f in os.listdir(wc) if f.endswith(".wzp")))
main_c = os.path.join(wc, "main.c")

tools = os.path.join(work, "tools")
os.makedirs(tools)
# The IDE's temporary copies (the compare's and the merge's) go to a folder of the test's own,
# which must be empty again after every command.
scratch = os.path.join(work, "tmp")
os.makedirs(scratch)
ide = r.start_ide(solution, env={"HOME": home, "TMPDIR": scratch},
                  args=["-set-setting", "Environment/Source Code Control/Enabled=Yes",
                        "-set-setting", "Environment/Source Code Control/Provider=CVS",
                        "-set-setting", "Environment/Source Code Control/CVSLoginRequired=Yes",
                        "-set-setting", "Environment/Source Code Control/MergeCommand=" + scc_road.merge_tool(tools)])
scc = scc_road.SourceControlRoad(r, ide)
merging = scc_road.MergeRoad(scc)

scc.login("alice", PASSWORD, root)
r.check(os.path.exists(os.path.join(home, ".cvspass")), "the IDE's login left no entry in the client's password file")

# Check in: a change of main.c goes to the server with its comment.
scc.open_project("Project 'hello'")
with open(main_c, "a") as f:
    f.write("/* changed in the road test */\n")
scc.refresh("main.c")
if scc.check_in("main.c", "checked in from the IDE"):
    last = {}

    def logged():
        last["log"] = cvs("rlog", "-N", "hello/main.c", cwd=work)
        return "checked in from the IDE" in last["log"].stdout

    if not scc.wait_until("the check-in to reach the server", logged):
        print("cvs rlog:", last["log"].stdout[-1000:], last["log"].stderr[-1000:], file=sys.stderr)
    scc.no_message("checking in")
    served = cvs("checkout", "-p", "hello/main.c", cwd=work).stdout
    with open(main_c) as f:
        r.check(served == f.read(), "the server's main.c differs from the one checked in")

# Update: a change another checkout committed comes in with Get Latest Version.
cvs("update", cwd=other)
with open(os.path.join(other, "main.c"), "a") as f:
    f.write("/* from the other checkout */\n")
committed = cvs("commit", "-m", "elsewhere", "main.c", cwd=other)
r.check(committed.returncode == 0, f"cvs commit elsewhere: {committed.stderr}")
scc.refresh("main.c")
if scc.get_latest("main.c"):
    scc.wait_until("main.c to be brought up to date", lambda: "from the other checkout" in open(main_c).read())
    scc.no_message("getting the latest version")
    r.screenshot("updated")

# Differences: a local change shown against the checkout's base. CVS tells a changed file by a
# modification time other than the one its entry records, to the second: the change comes in a
# later second than the update that wrote the file.
time.sleep(1.1)
with open(main_c, "a") as f:
    f.write("/* a local change */\n")
scc.refresh("main.c")
scc.show_differences("main.c")
scc.explorer()



def read(path):
    with open(path) as f:
        return f.read()


def write_later(path, text):
    """Writes the file a second after whatever cvs last wrote, so that cvs sees the change."""
    time.sleep(1.1)
    with open(path, "w") as f:
        f.write(text)


# Show Status: the working revision cvs's own status gives, and the local change.
reported = cvs("status", "main.c", cwd=wc).stdout
working = re.search(r"Working revision:\s+(\S+)", reported)
latest = re.search(r"Repository revision:\s+(\S+)", reported)
if scc.select("main.c") and scc.command("Show Status"):
    lines = road.window_lines(scc.window("Source Control Status"), "Source Control Status") or []
    r.check(working and f"    line Local revision: {working.group(1)}" in lines,
            f"the status does not show cvs's working revision {working and working.group(1)}: {lines}")
    r.check(latest and f"    line Repository revision: {latest.group(1)}" in lines,
            f"the status does not show cvs's repository revision {latest and latest.group(1)}: {lines}")
    r.check("    line Changed locally: Yes" in lines, f"the status does not show the local change: {lines}")
    r.screenshot("status")
    road.key("Escape")
    scc.window_closed("Source Control Status")

# Merge: another checkout commits a change at the top of main.c while the IDE's checkout holds
# its own change at the end. The merge tool's result, saved, equals what cvs's own update
# makes of a copy of the checkout.
cvs("update", cwd=other)
write_later(os.path.join(other, "main.c"), "/* merged from the other checkout */\n" + read(os.path.join(other, "main.c")))
committed = cvs("commit", "-m", "to merge", "main.c", cwd=other)
r.check(committed.returncode == 0, f"cvs commit elsewhere: {committed.stderr}")
reference = os.path.join(work, "reference")
shutil.copytree(wc, reference, symlinks=True)
cvs("update", "main.c", cwd=reference)
scc.refresh("main.c")
merged = merging.merge_like_update(main_c, os.path.join(reference, "main.c"), "cvs",
                                   "/* merged from the other checkout */", "/* a local change */\n", "save-merge")

# Get Latest with the provider's merge: cvs finds the repository's change already in the file;
# the checkout is then current and Check In sends the merged text.
said = merging.get_latest_merging("main.c", "get-latest-merge")
r.check(said == [], f"a clean update of the merged file says {said}")
status = cvs("status", "main.c", cwd=wc).stdout
r.check("Status: Locally Modified" in status, f"cvs status after the update: {status}")
r.check(read(main_c) == merged, "the update changed the merged main.c")
scc.refresh("main.c")
if scc.check_in("main.c", "the merge checked in"):
    scc.wait_until("the merge to reach the server",
                   lambda: "the merge checked in" in cvs("rlog", "-N", "hello/main.c", cwd=work).stdout)
    scc.no_message("checking in the merge")
    r.check(cvs("checkout", "-p", "hello/main.c", cwd=work).stdout == merged, "the server's main.c is not the merged one")

# A conflict: both checkouts change the same line. Merge tells that the tool ended with a
# conflict (and No keeps the local file); Get Latest with the provider's merge is reported as a
# failure that names the conflict, as cvs's status shows it.
cvs("update", cwd=other)
write_later(os.path.join(other, "main.c"),
            read(os.path.join(other, "main.c")).replace("merged from the other checkout", "their first line"))
committed = cvs("commit", "-m", "conflicting", "main.c", cwd=other)
r.check(committed.returncode == 0, f"cvs commit elsewhere: {committed.stderr}")
write_later(main_c, merged.replace("merged from the other checkout", "our first line"))
merging.conflict_reported(main_c)
status = cvs("status", "main.c", cwd=wc).stdout
r.check("Unresolved Conflict" in status, f"cvs does not see the conflict: {status}")
r.check("<<<<<<<" in read(main_c), "the conflicting update left no markers in main.c")
r.check(not os.listdir(scratch), f"the IDE left temporary files: {os.listdir(scratch)}")

# The password is nowhere in the clear: not in the client's password file (which keeps cvs's own
# scrambled form), not in the IDE's files, not in the checkout.
scc_road.password_nowhere(r, PASSWORD, (home, ide.user, wc))

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
user = ide.user

# A second start with edits tracked, on the same user folder (the session logs in again by
# itself): Check Out makes alice an editor of main.c as cvs's own editors command lists them,
# and Undo Check Out gives the edit up again.
# The IDE's logout at its end took its entry out of the client's password file.
client_login()
# cvs's update -C keeps a conflict it left: the file goes, and the update fetches it afresh.
os.remove(main_c)
cleaned = cvs("update", "main.c", cwd=wc)
r.check(cleaned.returncode == 0 and "Up-to-date" in cvs("status", "main.c", cwd=wc).stdout,
        f"cvs update: {cleaned.stderr}")
ide = r.start_ide(solution, env={"HOME": home, "TMPDIR": scratch}, user=user,
                  args=["-set-setting", "Environment/Source Code Control/Enabled=Yes",
                        "-set-setting", "Environment/Source Code Control/Provider=CVS",
                        "-set-setting", "Environment/Source Code Control/CVSLoginRequired=Yes",
                        "-set-setting", "Environment/Source Code Control/CVSEditSupported=Yes"])
scc = scc_road.SourceControlRoad(r, ide)
scc.no_message("logging in again from the session")
scc.open_project("Project 'hello'")
scc.refresh("main.c")


def editors():
    return cvs("editors", "main.c", cwd=wc).stdout


if scc.select("main.c") and scc.command("Check Out") and scc.window("Check Out"):
    ide.check_over_main_window("Check Out")
    r.screenshot("check-out")
    road.key("Return")
    scc.wait_until("cvs to list alice as an editor of main.c", lambda: "alice" in editors())
    scc.no_message("checking out")
    scc.refresh("main.c")
    if scc.select("main.c") and scc.command("Undo Check Out") and scc.window("Undo Check Out"):
        ide.check_over_main_window("Undo Check Out")
        r.screenshot("undo-check-out")
        road.key("Return")
        scc.wait_until("the edit of main.c to be given up", lambda: "alice" not in editors())
        scc.no_message("undoing the check-out")
scc_road.password_nowhere(r, PASSWORD, (home, user, wc, scratch, tools))
r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
server.close()
r.finish()
