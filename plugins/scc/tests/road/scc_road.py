"""What the source-control road tests do in the IDE: choose Tools > Source Control commands by
the mouse, wait for their windows, select files in the Project Explorer, and check that no
message box says something went wrong."""
import os
import re
import shutil
import socket
import subprocess
import threading
import time
import warnings

import road


def read_text(path):
    with open(path) as f:
        return f.read()


class CvsServer:
    """A cvs repository made in the work dir, served by cvs's own password server on loopback
    (one process a connection, as inetd would start it), with one password user, alice, mapped
    to an unprivileged system user when the test runs as root (the server refuses to act as
    root). root is alice's repository name; close() stops the listening."""

    def __init__(self, work, password):
        self.repo = os.path.join(work, "cvsroot")
        subprocess.run(["cvs", "-d", self.repo, "init"], check=True)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            import crypt  # the password file's form is the system's crypt(3)
        account = "nobody" if os.geteuid() == 0 else ""
        with open(os.path.join(self.repo, "CVSROOT", "passwd"), "w") as f:
            f.write(f"alice:{crypt.crypt(password, 'ab')}" + (f":{account}" if account else "") + "\n")
        for dirpath, dirnames, filenames in os.walk(self.repo):
            for name in dirnames + filenames:
                os.chmod(os.path.join(dirpath, name), 0o777 if name in dirnames else 0o666)
        os.chmod(self.repo, 0o777)
        os.chmod(work, 0o755)
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.root = f":pserver:alice@127.0.0.1:{self.port}{self.repo}"
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            subprocess.Popen(["cvs", "-f", f"--allow-root={self.repo}", "pserver"], stdin=connection.fileno(),
                             stdout=connection.fileno(), stderr=subprocess.DEVNULL)
            connection.close()

    def close(self):
        self.listener.close()


def password_nowhere(r, password, folders):
    """No file under the folders holds the password in the clear."""
    for folder in folders:
        for dirpath, _, files in os.walk(folder):
            for name in files:
                path = os.path.join(dirpath, name)
                try:
                    with open(path, "rb") as f:
                        if password.encode() in f.read():
                            r.fail(f"{path} holds the password in the clear")
                except OSError:
                    pass


class SourceControlRoad:
    def __init__(self, r, ide):
        self.r = r
        self.ide = ide
        self.done_before = -1  # the IDE's count of finished commands before the last one

    def no_message(self, what):
        """No message box is open; a failure shows what it said."""
        boxes = road.messages(self.ide.dump())
        self.r.check(not boxes, f"{what}: a message box says {boxes}")
        if boxes:
            road.key("Return")

    def command(self, name, seconds=90):
        """Tools > Source Control > name, by the mouse, as a user chooses it. A command the
        status the client is still fetching keeps disabled is looked at again, as a user would
        open the menu again (the bound only stops a command that never comes)."""
        deadline = time.time() + seconds
        while True:
            # A client command still running shows its progress, which holds the menus as long
            # as it runs: a user waits for it to end (the client waits half a minute for a lock
            # another client holds on the repository).
            self.ide.wait_for("the source-control command to end",
                              lambda t: t if not road.has_window(t, "QProgressDialog", "Source Control") else None, 90)
            items = self.ide.open_menu("Tools")
            item = next((i for i in items or [] if i["text"] == "Source Control"), None)
            if not self.r.check(item, f"the Tools menu has no Source Control submenu: {items}"):
                self.ide.close_menus()
                return False
            # Hovering opens the submenu (a click at the place the pointer already is would make
            # xdotool's synchronous move wait for a motion that never comes).
            road.move(*item["at"])
            sub = self.ide.wait_for(
                "the Source Control menu",
                lambda t: next((m[1] for m in road.popups(t) if m[0] == "Source Control" and m[1]), None), 10)
            target = next((i for i in sub or [] if road.plain(i["text"]).rstrip(".") == name), None)
            if target and target["enabled"]:
                self.done_before = road.commands_done(self.ide.dump())
                road.click(*target["at"])
                return True
            self.ide.close_menus()
            if time.time() >= deadline:
                self.r.fail(f"Tools > Source Control > {name} is missing or disabled: {sub}")
                return False
            time.sleep(1)

    def window(self, title, seconds=30):
        return self.ide.wait_for(f"the window {title!r}", lambda t: t if road.has_window(t, None, title) else None,
                                 seconds)

    def window_closed(self, title, seconds=10):
        return self.ide.wait_for(f"the window {title!r} to close",
                                 lambda t: t if not road.has_window(t, None, title) else None, seconds)

    def project_row(self, name):
        rows = road.rows(self.ide.dump(), "Project Explorer")
        return next((row for row in rows if row[0][0].strip() == name and row[1][0] >= 0), None)

    def select(self, name):
        row = self.project_row(name)
        if self.r.check(row, f"the project window shows no {name!r}"):
            road.click(*row[1])
            time.sleep(0.3)
        return bool(row)

    def open_project(self, name):
        """Selects the project's row and opens it, so that its files show."""
        project = self.project_row(name)
        if self.r.check(project, f"the project window shows no {name!r}"):
            road.click(*project[1])
            road.key("Right")
            time.sleep(0.5)

    def wait_until(self, what, predicate, seconds=30):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if predicate():
                return True
            time.sleep(0.2)
        self.r.fail(f"timed out waiting for {what}")
        return False

    def finished(self):
        """The IDE has come back from the command chosen last (its count of menu choices moved)
        and the client command it started has ended (its progress gone)."""
        self.ide.wait_for("the source-control command to finish",
                          lambda t: t if road.commands_done(t) > self.done_before else None, 90)
        self.ide.wait_for("the source-control command to end",
                          lambda t: t if not road.has_window(t, "QProgressDialog", "Source Control") else None, 90)

    def login(self, user, password, repository):
        """Connect: the login dialog takes the user, the password and the repository; the root
        mappings that follow are taken as offered."""
        if not (self.command("Connect") and self.window("Source Control Login")):
            return False
        self.r.screenshot("login")
        road.type_text(user)
        road.key("Tab")
        road.type_text(password)
        road.key("Tab", "ctrl+a")
        road.type_text(repository)
        road.key("Return")
        if self.window("Select Source Control Root Mappings"):
            self.r.screenshot("root-mappings")
            road.key("Return")
        self.finished()
        self.no_message("connecting")
        return True

    def refresh(self, name):
        if self.select(name) and self.command("Refresh Status"):
            self.finished()
            self.no_message("refreshing the status")

    def check_in(self, name, comment):
        if self.select(name) and self.command("Check In") and self.window("Check In"):
            self.ide.check_over_main_window("Check In")
            road.type_text(comment)
            self.r.screenshot("check-in")
            road.key("Return")
            return True
        return False

    def get_latest(self, name):
        if self.select(name) and self.command("Get Latest Version"):
            if self.window("Get Latest", 5) is not None:
                road.key("Return")
            return True
        return False

    def show_differences(self, name):
        if self.select(name) and self.command("Show Differences"):
            if self.window("Compare editor copy to source control copy"):
                self.r.screenshot("differences")
                road.key("Escape")
                self.window_closed("Compare editor copy")
            self.no_message("showing the differences")

    def explorer(self):
        if self.ide.menu("View", "Source Control Explorer") and self.window("Source Control Explorer"):
            time.sleep(1)
            self.no_message("browsing the repository")
            self.r.screenshot("explorer")
            road.key("Escape")
            self.window_closed("Source Control Explorer")


def merge_tool(folder):
    """A three-way merge tool for the Merge command's setting: GNU diff3 merges the changes from
    the common revision to the repository's into the local file, writes the result over the
    common copy (where the IDE looks for it) a second later than that copy was fetched, and ends
    with diff3's status (1 when changes conflict). The setting's text is returned."""
    path = os.path.join(folder, "merge3")
    with open(path, "w") as f:
        f.write('#!/bin/sh\n# local common remote\nsleep 1\ndiff3 -m "$1" "$2" "$3" > "$2.merged"\nstatus=$?\n'
                'mv "$2.merged" "$2"\nexit $status\n')
    os.chmod(path, 0o755)
    return f"{path};$(localfile);$(commonfile);$(remotefile)"


class MergeRoad:
    """Merge and Get Latest with the provider's merge, from the Tools > Source Control menu."""

    def __init__(self, scc):
        self.scc = scc
        self.r = scc.r
        self.ide = scc.ide

    def box(self, caption, seconds=30):
        """The lines of the message box titled `caption` once it shows."""
        return self.ide.wait_for(f"the message box {caption!r}",
                                 lambda t: road.window_lines(t, caption) if road.messages(t) else None, seconds)

    def answer(self, lines, name):
        found = road.buttons(lines).get(name)
        if self.r.check(found, f"no button {name!r} in {lines}"):
            road.click(*found["at"])

    def merge(self, name, shot, save=True):
        """Tools > Source Control > Merge on the file; the Save Merge question's text, answered
        Yes or No. None when no question came."""
        if not (self.scc.select(name) and self.scc.command("Merge")):
            return None
        lines = self.box("Save Merge")
        if not lines:
            return None
        text = next((line[len("message "):] for line in lines if line.startswith("message ")), "")
        self.r.screenshot(shot)
        time.sleep(0.3)
        self.answer(road.window_lines(self.ide.dump(), "Save Merge"), "Yes" if save else "No")
        self.scc.window_closed("Save Merge")
        time.sleep(0.5)
        self.reload_if_asked()
        return text

    def merge_like_update(self, path, reference, client, theirs, mine, shot):
        """Merge on the file at `path` saved, checked against `reference`, a copy of the working
        copy that the client's own update brought up to date: the same text, the repository's
        change (`theirs`, at the top) and the local one (`mine`, at the end) both in it. The
        merged text."""
        name = os.path.basename(path)
        question = self.merge(name, shot)
        self.r.check(question and question.split(" | ")[0] == f"Do you want to overwrite {path} with the merged file",
                     f"the Save Merge question reads {question!r}")
        merged, expected = read_text(path), read_text(reference)
        self.r.check(merged == expected,
                     f"the merged {name} differs from {client}'s own update:\n{merged}\n---\n{expected}")
        self.r.check(merged.startswith(theirs) and merged.endswith(mine), f"the merged {name} lacks a side: {merged}")
        self.scc.no_message("merging")
        return merged

    def conflict_reported(self, path):
        """Merge on the file at `path` with a change the repository's conflicts with: the Save
        Merge question names the merge tool's status 1 and No leaves the file alone; then Get
        Latest with the provider's merge reports the conflict."""
        name = os.path.basename(path)
        mine = read_text(path)
        self.scc.refresh(name)
        question = self.merge(name, "save-merge-conflict", save=False)
        self.r.check(question and "The merge tool ended with status 1" in question,
                     f"the conflicting merge asked {question!r}")
        self.r.check(read_text(path) == mine, f"answering No to Save Merge changed {name}")
        said = self.get_latest_merging(name, "get-latest-conflict")
        reported = (lambda shown: shown if any(f"conflicting changes in {name}" in text for text, _ in shown) else None)
        if said is not None and not reported(said):
            # The report comes once the provider's update has ended, on a loaded machine later
            # than the second get_latest_merging gives it.
            said = self.ide.wait_for(f"the report of the conflict in {name}", lambda t: reported(road.messages(t)),
                                     30, fail=False) or said
        self.r.check(said and any(f"conflicting changes in {name}" in text for text, _ in said),
                     f"the conflicting update was not reported: {said}")
        if said:
            self.r.screenshot("conflict-reported")
            road.key("Return")

    def get_latest_merging(self, name, shot):
        """Get Latest Version of a changed file, choosing "Use Provider Merge" when asked what to do
        with the local change. The texts of the message boxes that follow (a failure's report)."""
        if not (self.scc.select(name) and self.scc.command("Get Latest Version")):
            return None
        if self.scc.window("Get Latest", 5) is not None:
            road.key("Return")
        # The question for a changed file: a dialog of that caption with the three choices.
        lines = self.ide.wait_for("the choice for the changed file",
                                  lambda t: road.window_lines(t, "Get Latest") if "Use Provider Merge" in road.buttons(
                                      road.window_lines(t, "Get Latest")) else None, 20)
        if not lines:
            return None
        # The window manager may still be placing the dialog: its buttons are read once it
        # stands over the main window.
        self.ide.check_over_main_window("Get Latest")
        self.ide.click_button("Get Latest", "Use Provider Merge", checked=True)
        time.sleep(0.3)
        self.r.screenshot(shot)
        road.key("Return")
        # A failure is reported under the same caption: the choice is gone when its buttons are.
        self.ide.wait_for("the choice for the changed file to close",
                          lambda t: t if "Use Provider Merge" not in road.buttons(road.window_lines(t, "Get Latest")) else None,
                          20)
        time.sleep(1)
        self.reload_if_asked()
        return road.messages(self.ide.dump())

    def reload_if_asked(self):
        """A file that changed on disk while an editor holds it is to be reloaded, as the IDE
        asks; the editor then shows what the command wrote."""
        lines = road.window_lines(self.ide.dump(), "DravoOmbrel for ARM")
        if lines and "label File modified externally" in lines:
            self.r.screenshot("reload")
            self.answer(lines, "Yes")
            time.sleep(0.5)


class SvnRepository:
    """A Subversion repository made at test time in the work dir (file:// URL), the hello-cm3
    example imported under trunk, and svn's own client run with the test's home: svn(...) runs
    it (not the stalling one a test may put on PATH later), checkout(folder) makes a working
    copy."""

    def __init__(self, r, home):
        self.r = r
        self.real_svn = shutil.which("svn")
        self.env = dict(os.environ, HOME=home)
        repo = os.path.join(r.work, "repo")
        subprocess.run(["svnadmin", "create", repo], check=True)
        self.url = "file://" + repo
        example = os.path.join(r.work, "import")
        shutil.copytree(os.path.join(r.source, "examples", "hello-cm3"), example)
        imported = self.svn("import", "-m", "the example", example, self.url + "/trunk")
        r.check(imported.returncode == 0, f"svn import: {imported.stderr}")

    def svn(self, *args, cwd=None):
        return subprocess.run([self.real_svn, args[0], "--non-interactive"] + list(args[1:]), text=True,
                              capture_output=True, cwd=cwd, env=self.env)

    def checkout(self, folder):
        out = self.svn("checkout", self.url + "/trunk", folder)
        self.r.check(out.returncode == 0, f"svn checkout: {out.stderr}")


class StalledClient:
    """A client on PATH before the real one (`program`, found on PATH now, written into
    `tools`) that stalls: for a sub-command with a fifo of its name in the stall folder it notes
    that it waits, then reads the fifo (which blocks until the test opens it) before it runs the
    real client. Stopped meanwhile it leaves no process behind: the wait is the shell's own."""

    def __init__(self, work, tools, program):
        self.real = shutil.which(program)
        self.folder = os.path.join(work, "stall")
        os.makedirs(tools, exist_ok=True)
        os.makedirs(self.folder)
        path = os.path.join(tools, program)
        with open(path, "w") as f:
            f.write(f"""#!/bin/sh
for a in "$@"; do
  case "$a" in */*) continue ;; esac
  if [ -p "{self.folder}/$a" ]; then
    echo $$ > "{self.folder}/$a.waiting"
    read line < "{self.folder}/$a"
    break
  fi
done
exec {self.real} "$@"
""")
        os.chmod(path, 0o755)

    def stall_on(self, sub):
        os.mkfifo(os.path.join(self.folder, sub))

    def waiting(self, sub):
        return os.path.exists(os.path.join(self.folder, sub + ".waiting"))

    def let_go(self, sub):
        """The stalled client of `sub` goes on; no later one stalls."""
        path = os.path.join(self.folder, sub)
        with open(path, "w") as fifo:
            fifo.write("go\n")
        os.remove(path)
        os.remove(path + ".waiting")

    def unstall(self, sub):
        """The stall of `sub` removed after the IDE stopped its client."""
        for name in (sub, sub + ".waiting"):
            if os.path.exists(os.path.join(self.folder, name)):
                os.remove(os.path.join(self.folder, name))


def progress_label(text):
    """The label of the source-control command's progress, or None while it shows none."""
    for line in road.window_lines(text, "Source Control", "QProgressDialog") or []:
        m = re.match(r"\s*label (.*?)( @-?\d+,-?\d+)?$", line)
        if m and m.group(1).strip():
            return m.group(1).strip()
    return None


class OpenRoad:
    """Tools > Source Control > Open Solution From Source Control's dialogs, filled in as a user
    does: the login, the repository's explorer and the root mappings (the working copy `wc` as
    the local root), for the solution file `solution_file` of the repository at `url`."""

    def __init__(self, scc, url, wc, solution_file, stall):
        self.scc, self.r, self.ide = scc, scc.r, scc.ide
        self.url, self.wc, self.solution_file, self.stall = url, wc, solution_file, stall

    def main_title(self):
        return next((t for c, t in road.windows(self.ide.dump()) if c == "ARMDravoOmbrelWindow"), "")

    def no_solution(self, what):
        rows = road.rows(self.ide.dump(), "Project Explorer")
        self.r.check(not rows, f"{what}: the project window shows {rows}")
        title = self.main_title()
        self.r.check(self.solution_file[:-4] not in title, f"{what}: the title is {title!r}")

    def log_in(self):
        """The login dialog filled in as a user types it; true once it was sent."""
        if not self.scc.window("Source Control Login"):
            return False
        road.type_text("alice")
        road.key("Tab")
        road.type_text("pass-word")
        road.key("Tab", "ctrl+a")
        road.type_text(self.url + "/trunk")
        road.key("Return")
        return True

    def choose_solution(self):
        """The repository's explorer: the solution file chosen and OK."""
        ide, r = self.ide, self.r
        if not self.scc.window("Select solution (.wzp) file"):
            return False
        # The explorer's files list shows the root folder's files once its listing is in.
        found = ide.wait_for(
            "the solution file in the explorer",
            lambda t: next((l for l in road.window_lines(t, "Select solution") or []
                            if re.match(r"\s+row " + re.escape(self.solution_file) + r" @", l)), None), 30)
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

    def map_roots(self, stall_roots=True):
        """The Root Mappings dialog takes the working copy as the local root; the svn info that
        sets the roots stalls unless told not to (the login asks svn info too: the stall starts
        here)."""
        ide, r = self.ide, self.r
        if not self.scc.window("Select Source Control Root Mappings"):
            return False
        places = [line.rsplit("@", 1)[1] for line in
                  road.window_lines(ide.dump(), "Select Source Control Root Mappings") or []
                  if line.startswith("  field ")]
        if not r.check(places, "the Root Mappings dialog shows no local root field"):
            return False
        x, y = places[0].split(",")
        road.click(int(x), int(y))
        road.key("ctrl+a")
        road.type_text(self.wc)
        r.screenshot("open-root-mappings")
        if stall_roots:
            self.stall.stall_on("info")
        road.key("Return")
        self.scc.window_closed("Select Source Control Root Mappings")
        return True


class BusyRoad:
    """What a user tries while a source-control command waits on its client."""

    def __init__(self, scc):
        self.scc = scc
        self.r = scc.r
        self.ide = scc.ide

    def while_waiting(self, what, waiting, client, shot, second="Refresh Status"):
        """While the command's client waits (waiting() true): the window answers three dumps in a
        row, each showing the progress named after the client, and paints it (a screenshot); then
        another source-control command (Tools > Source Control > `second`) and Exit are refused
        with the reason."""
        r, ide, scc = self.r, self.ide, self.scc
        if not scc.wait_until(f"the {what}'s client to wait", waiting, 60):
            return False
        # The progress shows a moment after the command starts.
        ide.wait_for(f"the progress of {client}", lambda t: t if progress_label(t) else None, 10, fail=False)
        answered = 0
        for _ in range(3):
            text = ide.dump(5)
            if text and progress_label(text) == f"Running {client}...":
                answered += 1
        r.check(answered == 3, f"{what}: the window answered {answered} dump(s) with the progress of {client} "
                f"(wanted 3); it shows {progress_label(ide.last)!r}")
        r.screenshot(shot)

        # A second command: the menu opens (the progress is not modal) and the command says why not.
        refused = None
        items = ide.open_menu("Tools")
        item = next((i for i in items or [] if i["text"] == "Source Control"), None)
        if r.check(item, f"{what}: the Tools menu does not open while the command runs: {items}"):
            road.move(*item["at"])
            entries = ide.wait_for("the Source Control menu",
                                   lambda t: next((m[1] for m in road.popups(t) if m[0] == "Source Control" and m[1]),
                                                  None), 10)
            target = next((i for i in entries or [] if road.plain(i["text"]).rstrip(".") == second), None)
            if r.check(target and target["enabled"], f"{what}: {second} is not offered: {entries}"):
                road.click(*target["at"])
                refused = ide.wait_for("the refusal of a second command", lambda t: road.messages(t) or None, 20)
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
        command = what.split(" let")[0]
        r.check(f"You cannot exit or close a solution while the source-control command {command} is running." in said,
                f"{what}: Exit said {said!r}")
        if box:
            road.key("Return")
            ide.wait_for("the refusal to close", lambda t: t if not road.has_window(t, "OmbrelMessageBox") else None, 10)
        r.check(ide.process.poll() is None, f"{what}: the IDE ended on Exit while the command ran")
        return True

    def cancel(self, what, client, caption):
        """The progress's Cancel: the command then says it was cancelled, naming the client."""
        r, ide, scc = self.r, self.ide, self.scc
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
        return said
