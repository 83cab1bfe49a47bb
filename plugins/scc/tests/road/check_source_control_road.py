#!/usr/bin/env python3
"""Source control in the real IDE against a local svnserve that wants a password: on a working
copy of the hello-cm3 example, Tools > Source Control > Connect logs in (user, password and
repository typed into the login dialog) and maps the roots; Check In sends a change of main.c
with a comment; Get Latest Version brings in a change another working copy committed; Show
Differences and View > Source Control Explorer open their windows; Show Status shows the
working copy's revision; Show History lists the revisions svn's own log lists; Remove From Source
Control takes startup.s out of the repository and leaves the file; Merge runs a three-way merge
tool (diff3) on a file changed both here and elsewhere, and its result is what svn's own update
makes; Get Latest with the provider's merge then brings the working copy up to date, Check In
sends the merge, and a conflicting change is reported as the failure it is. A second start with file
locking on: the first key typed into main.c in the editor asks to check it out, and svn then
holds the lock. The Check In, Check Out and Get Latest dialogs open centred over the main
window. What the server holds is read with svn's own client, and neither the client's
credential cache nor the IDE's files hold the password in the clear.

    check_source_control_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import re
import shutil
import socket
import subprocess
import time

import road
import scc_road

r = road.Road(tools=("xdotool", "import", "svn", "svnadmin", "svnserve"))
work = r.work
PASSWORD = "s3cret-word"

# The server: one user with a password, nothing for anonymous users.
repo = os.path.join(work, "repo")
subprocess.run(["svnadmin", "create", repo], check=True)
with open(os.path.join(repo, "conf", "svnserve.conf"), "w") as f:
    f.write("[general]\nanon-access = none\nauth-access = write\npassword-db = passwd\n")
with open(os.path.join(repo, "conf", "passwd"), "w") as f:
    f.write(f"[users]\nalice = {PASSWORD}\n")
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
server = subprocess.Popen(["svnserve", "--foreground", "-d", "--listen-host", "127.0.0.1", "--listen-port", str(port),
                           "-r", repo])
url = f"svn://127.0.0.1:{port}"
home = os.path.join(work, "home")
os.makedirs(home)


def svn(*args, cwd=None):
    """svn's own client as the user runs it: the password on standard input, nothing cached."""
    return subprocess.run(["svn", args[0], "--non-interactive", "--no-auth-cache", "--username", "alice",
                           "--password-from-stdin"] + list(args[1:]), input=PASSWORD + "\n", text=True,
                          capture_output=True, cwd=cwd, env=dict(os.environ, HOME=home))


# The server answers in its own time (the bound only stops one that never does).
deadline = time.time() + 120
while time.time() < deadline:
    if svn("list", url).returncode == 0 or server.poll() is not None:
        break
    time.sleep(0.1)
example = os.path.join(r.source, "examples", "hello-cm3")
imported = svn("import", "-m", "the example", example, url + "/trunk")
r.check(imported.returncode == 0, f"svn import: {imported.stderr}")
wc = os.path.join(work, "wc")
other = os.path.join(work, "other")
for copy in (wc, other):
    out = svn("checkout", url + "/trunk", copy)
    r.check(out.returncode == 0, f"svn checkout: {out.stderr}")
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
                        "-set-setting", "Environment/Source Code Control/Provider=Subversion",
                        "-set-setting", "Environment/Source Code Control/MergeCommand=" + scc_road.merge_tool(tools)])
scc = scc_road.SourceControlRoad(r, ide)
merging = scc_road.MergeRoad(scc)


def shown_text(title):
    """The lines of the read-only text a dialog of that title shows, once it is open."""
    text = scc.window(title)
    if not text:
        return None
    lines, inside = [], False
    for line in text.splitlines():
        if line.startswith("window "):
            inside = title in line
        elif inside and line.startswith("    line "):
            lines.append(line[len("    line "):])
    return lines


scc.login("alice", PASSWORD, url)

# Check in: a change of main.c goes to the server with its comment.
scc.open_project("Project 'hello'")
with open(main_c, "a") as f:
    f.write("/* changed in the road test */\n")
scc.refresh("main.c")
if scc.check_in("main.c", "checked in from the IDE"):
    scc.wait_until("the check-in to reach the server",
                   lambda: "checked in from the IDE" in svn("log", "-l", "1", url + "/trunk").stdout)
    scc.no_message("checking in")
    served = svn("cat", url + "/trunk/main.c").stdout
    with open(main_c) as f:
        r.check(served == f.read(), "the server's main.c differs from the one checked in")

# Update: a change another working copy committed comes in with Get Latest Version.
svn("update", other)
with open(os.path.join(other, "main.c"), "a") as f:
    f.write("/* from the other working copy */\n")
committed = svn("commit", "-m", "elsewhere", other)
r.check(committed.returncode == 0, f"svn commit elsewhere: {committed.stderr}")
scc.refresh("main.c")
if scc.get_latest("main.c"):
    scc.wait_until("main.c to be brought up to date", lambda: "from the other working copy" in open(main_c).read())
    scc.no_message("getting the latest version")
    r.screenshot("updated")

# Differences: a local change shown against the working copy's base.
with open(main_c, "a") as f:
    f.write("/* a local change */\n")
scc.refresh("main.c")
scc.show_differences("main.c")

# The explorer of the repository.
scc.explorer()

# Show Status: what the provider says of main.c now, the working copy's revision among it.
revision = subprocess.run(["svn", "info", "--show-item", "revision", main_c], text=True, capture_output=True,
                          env=dict(os.environ, HOME=home)).stdout.strip()
if scc.select("main.c") and scc.command("Show Status"):
    lines = shown_text("Source Control Status")
    r.check(lines and f"File: {main_c}" in lines, f"the status does not name main.c: {lines}")
    r.check(lines and f"Local revision: {revision}" in lines, f"the status does not show revision {revision}: {lines}")
    r.check(lines and "Changed locally: Yes" in lines, f"the status does not show the local change: {lines}")
    r.screenshot("status")
    road.key("Escape")
    scc.window_closed("Source Control Status")
    scc.no_message("showing the status")

# Show History: the revisions of main.c as svn's own log lists them, comments and all.
log = svn("log", url + "/trunk/main.c").stdout.splitlines()
if scc.select("main.c") and scc.command("Show History"):
    lines = shown_text("History of main.c")
    revisions = [line.split(" | ")[0] for line in log if re.match(r"r\d+ \| ", line)]
    shown = [line.split(" | ")[0] for line in lines or [] if re.match(r"r\d+ \| ", line)]
    r.check(len(revisions) == 3 and shown == revisions, f"the history shows {shown}, svn log {revisions}")
    for comment in ("checked in from the IDE", "elsewhere", "the example"):
        r.check(lines and comment in lines, f"the history lacks the comment {comment!r}: {lines}")
    r.screenshot("history")
    road.key("Escape")
    scc.window_closed("History of main.c")
    scc.no_message("showing the history")

# Remove From Source Control: startup.s leaves the repository with the comment; the file stays.
startup_s = os.path.join(wc, "startup.s")
if scc.select("startup.s") and scc.command("Refresh Status"):
    scc.finished()
if scc.select("startup.s") and scc.command("Remove From Source Control") and scc.window("Remove From Source Control"):
    road.type_text("no longer kept")
    r.screenshot("remove")
    road.key("Return")
    scc.wait_until("startup.s to leave the repository",
               lambda: "startup.s" not in svn("list", url + "/trunk").stdout)
    scc.no_message("removing from source control")
    r.check(os.path.isfile(startup_s), "removing from source control deleted the local startup.s")
    r.check("no longer kept" in svn("log", "-l", "1", url + "/trunk").stdout, "the removal's comment is not in the log")


# Merge: another working copy commits a change at the top of main.c while the IDE's copy holds
# its own change at the end. Merge runs the merge tool on the local file, the working copy's
# base and the repository's latest revision, and its result, saved, equals what svn's own
# update makes of a copy of the working copy.
def read(path):
    with open(path) as f:
        return f.read()


svn("update", other)
with open(os.path.join(other, "main.c")) as f:
    theirs = "/* merged from the other working copy */\n" + f.read()
with open(os.path.join(other, "main.c"), "w") as f:
    f.write(theirs)
committed = svn("commit", "-m", "to merge", other)
r.check(committed.returncode == 0, f"svn commit elsewhere: {committed.stderr}")
reference = os.path.join(work, "reference")
shutil.copytree(wc, reference, symlinks=True)
svn("update", os.path.join(reference, "main.c"))
scc.refresh("main.c")
merged = merging.merge_like_update(main_c, os.path.join(reference, "main.c"), "svn",
                                   "/* merged from the other working copy */", "/* a local change */\n", "save-merge")

# Get Latest with the provider's merge: svn's update finds the repository's change already in
# the file, and the working copy is then current, so that Check In sends the merged text.
said = merging.get_latest_merging("main.c", "get-latest-merge")
r.check(said == [], f"a clean update of the merged file says {said}")
status = svn("status", "-u", main_c).stdout
r.check(status.startswith("M") and "*" not in status.splitlines()[0], f"svn status after the update: {status}")
r.check(read(main_c) == merged, "the update changed the merged main.c")
scc.refresh("main.c")
if scc.check_in("main.c", "the merge checked in"):
    scc.wait_until("the merge to reach the server", lambda: "the merge checked in" in svn("log", "-l", "1", url + "/trunk").stdout)
    scc.no_message("checking in the merge")
    r.check(svn("cat", url + "/trunk/main.c").stdout == merged, "the server's main.c is not the merged one")

# A conflict: both copies change the same line. Merge tells that the tool ended with a
# conflict (and No keeps the local file); Get Latest with the provider's merge is reported as
# a failure that names the conflict, as svn's status shows it.
svn("update", other)
# Read before the file is opened for writing, which empties it.
theirs = read(os.path.join(other, "main.c")).replace("merged from the other working copy", "their first line")
with open(os.path.join(other, "main.c"), "w") as f:
    f.write(theirs)
committed = svn("commit", "-m", "conflicting", other)
r.check(committed.returncode == 0, f"svn commit elsewhere: {committed.stderr}")
with open(main_c, "w") as f:
    f.write(merged.replace("merged from the other working copy", "our first line"))
merging.conflict_reported(main_c)
status = svn("status", main_c).stdout
r.check(status.startswith("C"), f"svn does not see the conflict: {status}")
r.check("<<<<<<<" in read(main_c), "the conflicting update left no markers in main.c")
svn("revert", main_c)
r.check(not os.listdir(scratch), f"the IDE left temporary files: {os.listdir(scratch)}")

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
users = [ide.user]

# A second start with file locking, on the same user folder: the solution's session logs in
# again by itself. The first key typed into main.c, selected in the project window and open in
# an editor, asks to check it out, and the lock is then svn's.
svn("revert", main_c)
ide = r.start_ide(solution, env={"HOME": home}, user=users[0],
                  args=["-set-setting", "Environment/Source Code Control/Enabled=Yes",
                        "-set-setting", "Environment/Source Code Control/Provider=Subversion",
                        "-set-setting", "Environment/Source Code Control/SVNLockSupported=Yes"])
scc = scc_road.SourceControlRoad(r, ide)
scc.no_message("logging in again from the session")
scc.open_project("Project 'hello'")
scc.refresh("main.c")
main_row = scc.project_row("main.c")
if r.check(main_row, "the project window shows no main.c"):
    # A double click opens the file in an editor and leaves its row selected.
    road.click(*main_row[1], repeat=2)
    editor = ide.wait_for("main.c in an editor",
                          lambda t: road.editors(t).get(main_c), 20)
    if editor:
        road.click(editor["x"], editor["y"])
        road.key("ctrl+End")
        road.type_text("x")
        if scc.window("Check Out"):
            ide.check_over_main_window("Check Out")
            r.screenshot("check-out-on-edit")
            road.key("Return")
            scc.wait_until("svn to hold the lock of main.c",
                           lambda: "Lock Owner: alice" in svn("info", url + "/trunk/main.c").stdout)
            scc.no_message("checking out on the first change")
        # The typed key is undone, so that the end asks nothing.
        road.key("ctrl+z")

# The password is nowhere in the clear: not in the client's cache, not in the IDE's files.
scc_road.password_nowhere(r, PASSWORD, (home, wc, users[0], scratch, tools))

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
server.kill()
server.wait()
r.finish()
