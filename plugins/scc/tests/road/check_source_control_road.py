#!/usr/bin/env python3
"""Source control in the real IDE against a local svnserve that wants a password: on a working
copy of the hello-cm3 example, Tools > Source Control > Connect logs in (user, password and
repository typed into the login dialog) and maps the roots; Check In sends a change of main.c
with a comment; Get Latest Version brings in a change another working copy committed; Show
Differences and View > Source Control Explorer open their windows; Show Status shows the
working copy's revision; Show History lists the revisions svn's own log lists; Remove From Source
Control takes startup.s out of the repository and leaves the file. A second start with file
locking on: the first key typed into main.c in the editor asks to check it out, and svn then
holds the lock. What the server holds is read with svn's own client, and neither the client's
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


for _ in range(50):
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

ide = r.start_ide(solution, env={"HOME": home},
                  args=["-set-setting", "Environment/Source Code Control/Enabled=Yes",
                        "-set-setting", "Environment/Source Code Control/Provider=Subversion"])


def no_message(what):
    """No message box is open; a failure shows what it said."""
    boxes = road.messages(ide.dump())
    r.check(not boxes, f"{what}: a message box says {boxes}")
    if boxes:
        road.key("Return")


def source_control(command):
    """Tools > Source Control > command, by the mouse, as a user chooses it."""
    items = ide.open_menu("Tools")
    item = next((i for i in items or [] if i["text"] == "Source Control"), None)
    if not r.check(item, f"the Tools menu has no Source Control submenu: {items}"):
        ide.close_menus()
        return False
    # Hovering opens the submenu (a click at the place the pointer already is would make
    # xdotool's synchronous move wait for a motion that never comes).
    road.move(*item["at"])
    sub = ide.wait_for("the Source Control menu",
                       lambda t: next((m[1] for m in road.popups(t) if m[0] == "Source Control" and m[1]), None), 10)
    target = next((i for i in sub or [] if road.plain(i["text"]).rstrip(".") == command), None)
    if not r.check(target and target["enabled"], f"Tools > Source Control > {command} is missing or disabled: {sub}"):
        ide.close_menus()
        return False
    road.click(*target["at"])
    return True


def window(title, seconds=30):
    return ide.wait_for(f"the window {title!r}", lambda t: t if road.has_window(t, None, title) else None, seconds)


def project_row(name):
    rows = road.rows(ide.dump(), "Project Explorer")
    return next((row for row in rows if row[0][0].strip() == name and row[1][0] >= 0), None)


def select(name):
    row = project_row(name)
    if r.check(row, f"the project window shows no {name!r}"):
        road.click(*row[1])
        time.sleep(0.3)
    return bool(row)


def wait_until(what, predicate, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.2)
    r.fail(f"timed out waiting for {what}")
    return False


def connect():
    """Connect: the login dialog takes the user, the password and the repository."""
    if source_control("Connect") and window("Source Control Login"):
        r.screenshot("login")
        road.type_text("alice")
        road.key("Tab")
        road.type_text(PASSWORD)
        road.key("Tab", "ctrl+a")
        road.type_text(url)
        road.key("Return")
        if window("Select Source Control Root Mappings"):
            r.screenshot("root-mappings")
            road.key("Return")
            time.sleep(1)
        no_message("connecting")


def shown_text(title):
    """The lines of the read-only text a dialog of that title shows, once it is open."""
    text = window(title)
    if not text:
        return None
    lines, inside = [], False
    for line in text.splitlines():
        if line.startswith("window "):
            inside = title in line
        elif inside and line.startswith("    line "):
            lines.append(line[len("    line "):])
    return lines


def expand_project():
    project = project_row("Project 'hello'")
    if r.check(project, "the project window shows no project"):
        road.click(*project[1])
        road.key("Right")
        time.sleep(0.5)


connect()

# Check in: a change of main.c goes to the server with its comment.
expand_project()
with open(main_c, "a") as f:
    f.write("/* changed in the road test */\n")
if select("main.c") and source_control("Refresh Status"):
    time.sleep(1)
    no_message("refreshing the status")
if select("main.c") and source_control("Check In") and window("Check In"):
    road.type_text("checked in from the IDE")
    r.screenshot("check-in")
    road.key("Return")
    wait_until("the check-in to reach the server",
               lambda: "checked in from the IDE" in svn("log", "-l", "1", url + "/trunk").stdout)
    no_message("checking in")
    served = svn("cat", url + "/trunk/main.c").stdout
    with open(main_c) as f:
        r.check(served == f.read(), "the server's main.c differs from the one checked in")

# Update: a change another working copy committed comes in with Get Latest Version.
svn("update", other)
with open(os.path.join(other, "main.c"), "a") as f:
    f.write("/* from the other working copy */\n")
committed = svn("commit", "-m", "elsewhere", other)
r.check(committed.returncode == 0, f"svn commit elsewhere: {committed.stderr}")
if select("main.c") and source_control("Refresh Status"):
    time.sleep(1)
if select("main.c") and source_control("Get Latest Version"):
    if window("Get Latest", 5) is not None:
        road.key("Return")
    wait_until("main.c to be brought up to date",
               lambda: "from the other working copy" in open(main_c).read())
    no_message("getting the latest version")
    r.screenshot("updated")

# Differences: a local change shown against the working copy's base.
with open(main_c, "a") as f:
    f.write("/* a local change */\n")
if select("main.c") and source_control("Refresh Status"):
    time.sleep(1)
if select("main.c") and source_control("Show Differences"):
    if window("Compare editor copy to source control copy"):
        r.screenshot("differences")
        road.key("Escape")
        ide.wait_for("the comparison to close",
                     lambda t: t if not road.has_window(t, None, "Compare editor copy") else None, 10)
    no_message("showing the differences")

# The explorer of the repository.
if ide.menu("View", "Source Control Explorer") and window("Source Control Explorer"):
    time.sleep(1)
    no_message("browsing the repository")
    r.screenshot("explorer")
    road.key("Escape")
    ide.wait_for("the explorer to close",
                 lambda t: t if not road.has_window(t, None, "Source Control Explorer") else None, 10)

# Show Status: what the provider says of main.c now, the working copy's revision among it.
revision = subprocess.run(["svn", "info", "--show-item", "revision", main_c], text=True, capture_output=True,
                          env=dict(os.environ, HOME=home)).stdout.strip()
if select("main.c") and source_control("Show Status"):
    lines = shown_text("Source Control Status")
    r.check(lines and f"File: {main_c}" in lines, f"the status does not name main.c: {lines}")
    r.check(lines and f"Local revision: {revision}" in lines, f"the status does not show revision {revision}: {lines}")
    r.check(lines and "Changed locally: Yes" in lines, f"the status does not show the local change: {lines}")
    r.screenshot("status")
    road.key("Escape")
    ide.wait_for("the status to close", lambda t: t if not road.has_window(t, None, "Source Control Status") else None, 10)
    no_message("showing the status")

# Show History: the revisions of main.c as svn's own log lists them, comments and all.
log = svn("log", url + "/trunk/main.c").stdout.splitlines()
if select("main.c") and source_control("Show History"):
    lines = shown_text("History of main.c")
    revisions = [line.split(" | ")[0] for line in log if re.match(r"r\d+ \| ", line)]
    shown = [line.split(" | ")[0] for line in lines or [] if re.match(r"r\d+ \| ", line)]
    r.check(len(revisions) == 3 and shown == revisions, f"the history shows {shown}, svn log {revisions}")
    for comment in ("checked in from the IDE", "elsewhere", "the example"):
        r.check(lines and comment in lines, f"the history lacks the comment {comment!r}: {lines}")
    r.screenshot("history")
    road.key("Escape")
    ide.wait_for("the history to close", lambda t: t if not road.has_window(t, None, "History of main.c") else None, 10)
    no_message("showing the history")

# Remove From Source Control: startup.s leaves the repository with the comment; the file stays.
startup_s = os.path.join(wc, "startup.s")
if select("startup.s") and source_control("Refresh Status"):
    time.sleep(1)
if select("startup.s") and source_control("Remove From Source Control") and window("Remove From Source Control"):
    road.type_text("no longer kept")
    r.screenshot("remove")
    road.key("Return")
    wait_until("startup.s to leave the repository",
               lambda: "startup.s" not in svn("list", url + "/trunk").stdout)
    no_message("removing from source control")
    r.check(os.path.isfile(startup_s), "removing from source control deleted the local startup.s")
    r.check("no longer kept" in svn("log", "-l", "1", url + "/trunk").stdout, "the removal's comment is not in the log")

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
no_message("logging in again from the session")
expand_project()
if select("main.c") and source_control("Refresh Status"):
    time.sleep(1)
main_row = project_row("main.c")
if r.check(main_row, "the project window shows no main.c"):
    # A double click opens the file in an editor and leaves its row selected.
    road.click(*main_row[1], repeat=2)
    editor = ide.wait_for("main.c in an editor",
                          lambda t: road.editors(t).get(main_c), 20)
    if editor:
        road.click(editor["x"], editor["y"])
        road.key("ctrl+End")
        road.type_text("x")
        if window("Check Out"):
            r.screenshot("check-out-on-edit")
            road.key("Return")
            wait_until("svn to hold the lock of main.c",
                       lambda: "Lock Owner: alice" in svn("info", url + "/trunk/main.c").stdout)
            no_message("checking out on the first change")
        # The typed key is undone, so that the end asks nothing.
        road.key("ctrl+z")

# The password is nowhere in the clear: not in the client's cache, not in the IDE's files.
for folder in (home, wc, users[0]):
    for dirpath, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(dirpath, name)
            try:
                with open(path, "rb") as f:
                    if PASSWORD.encode() in f.read():
                        r.fail(f"{path} holds the password in the clear")
            except OSError:
                pass

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
server.kill()
server.wait()
r.finish()
