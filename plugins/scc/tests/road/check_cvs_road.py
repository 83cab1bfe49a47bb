#!/usr/bin/env python3
"""Source control in the real IDE against a local CVS password server: on a checkout of the
hello-cm3 example, Tools > Source Control > Connect logs in (user, password and CVSROOT typed
into the login dialog); Check In sends a change of main.c with a comment; Get Latest Version
brings in a change another checkout committed; Show Differences and View > Source Control
Explorer open their windows. What the server holds is read with cvs's own client, and no file
holds the password in the clear.

    check_cvs_road.py <dravoombrel> <source dir> <work dir>
"""
import os
import shutil
import socket
import subprocess
import sys
import threading
import time
import warnings

import road
import scc_road

r = road.Road(tools=("xdotool", "import", "cvs"))
work = r.work
PASSWORD = "s3cret-word"

# The repository, with one password user mapped to an unprivileged system user (the server
# refuses to act as root).
repo = os.path.join(work, "cvsroot")
subprocess.run(["cvs", "-d", repo, "init"], check=True)
with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import crypt  # the password file's form is the system's crypt(3)
hashed = crypt.crypt(PASSWORD, "ab")
account = "nobody" if os.geteuid() == 0 else ""
with open(os.path.join(repo, "CVSROOT", "passwd"), "w") as f:
    f.write(f"alice:{hashed}" + (f":{account}" if account else "") + "\n")
for dirpath, dirnames, filenames in os.walk(repo):
    for name in dirnames + filenames:
        os.chmod(os.path.join(dirpath, name), 0o777 if name in dirnames else 0o666)
os.chmod(repo, 0o777)
os.chmod(work, 0o755)

# The password server: cvs's own, one process a connection, as inetd would start it.
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(8)
port = listener.getsockname()[1]


def serve():
    while True:
        try:
            connection, _ = listener.accept()
        except OSError:
            return
        subprocess.Popen(["cvs", "-f", f"--allow-root={repo}", "pserver"], stdin=connection.fileno(),
                         stdout=connection.fileno(), stderr=subprocess.DEVNULL)
        connection.close()


threading.Thread(target=serve, daemon=True).start()
root = f":pserver:alice@127.0.0.1:{port}{repo}"
home = os.path.join(work, "home")
os.makedirs(home)
client_env = dict(os.environ, HOME=home)


def cvs(*args, cwd=None):
    """cvs's own client, logged in through its own password file in the test's home."""
    return subprocess.run(["cvs", "-f", "-d", root] + list(args), text=True, capture_output=True, cwd=cwd,
                          env=client_env)


login = subprocess.run(["cvs", "-f", "-d", f":pserver:alice:{PASSWORD}@127.0.0.1:{port}{repo}", "login"],
                       text=True, capture_output=True, env=client_env)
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

ide = r.start_ide(solution, env={"HOME": home},
                  args=["-set-setting", "Environment/Source Code Control/Enabled=Yes",
                        "-set-setting", "Environment/Source Code Control/Provider=CVS",
                        "-set-setting", "Environment/Source Code Control/CVSLoginRequired=Yes"])
scc = scc_road.SourceControlRoad(r, ide)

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

# The password is nowhere in the clear: not in the client's password file (which keeps cvs's own
# scrambled form), not in the IDE's files, not in the checkout.
scc_road.password_nowhere(r, PASSWORD, (home, ide.user, wc))

r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
listener.close()
r.finish()
