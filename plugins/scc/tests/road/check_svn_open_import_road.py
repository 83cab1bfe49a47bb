#!/usr/bin/env python3
"""Tools > Source Control > Open Solution From Source Control of a solution that imports another
solution, which imports a third, against a Subversion repository made at test time (file:// URL),
with both imported files deleted from the working copy and a client that stalls on a fifo (an
`svn` on PATH before the real one).
- The load meets the first missing file: it is got from the repository (svn revert) as a command
  of its own. Stalled, the window answers with its progress, Connect and Exit are refused, and
  Cancel says so, naming the file and the line that imports it: nothing opens, the file is still
  missing.
- Again, let go: each missing file is got in turn and the solution opens with its import; the files are the repository's (svn cat) and svn's status of the working copy is
  at the end what it was at the start.
- Closed (the connection ends with it), the deepest import deleted and opened again from Recent
  Solutions without source control: the box says which file is missing and the line that imports
  it, and nothing opens.

    check_svn_open_import_road.py <dravoombrel> <source dir> <work dir>
"""
import os

import road
import scc_road

r = road.Road(tools=("xdotool", "import", "svn", "svnadmin"))
work = r.work
home = os.path.join(work, "home")
os.makedirs(home)
CAPTION = "Open Solution From Source Control"
HEADER = "<!DOCTYPE DravoOmbrel_Project_File>\n"

repository = scc_road.SvnRepository(r, home)
svn, url = repository.svn, repository.url
wc = os.path.join(work, "wc")
repository.checkout(wc)
solution_file = next(f for f in os.listdir(wc) if f.endswith(".wzp"))
solution_path = os.path.join(wc, solution_file)

# The example's solution imports lib/lib.wzp, which imports deep/deep.wzp: committed, then both
# deleted from the working copy.
with open(solution_path) as f:
    text = f.read()
text = text.replace("</solution>", '  <import file_name="lib/lib.wzp"/>\n</solution>')
with open(solution_path, "w") as f:
    f.write(text)
import_line = next(i + 1 for i, line in enumerate(text.splitlines()) if "lib/lib.wzp" in line)
os.makedirs(os.path.join(wc, "lib", "deep"))
lib_path = os.path.join(wc, "lib", "lib.wzp")
deep_path = os.path.join(wc, "lib", "deep", "deep.wzp")
with open(lib_path, "w") as f:
    f.write(HEADER + '<solution Name="lib" version="2">\n  <project Name="library"/>\n'
            '  <import file_name="deep/deep.wzp"/>\n</solution>\n')
with open(deep_path, "w") as f:
    f.write(HEADER + '<solution Name="deep" version="2">\n  <project Name="deeper"/>\n</solution>\n')
for step in (svn("add", os.path.join(wc, "lib")), svn("commit", "-m", "imports", wc)):
    r.check(step.returncode == 0, f"svn: {step.stderr}")
texts = {path: open(path, "rb").read() for path in (lib_path, deep_path)}
status_before = svn("status", wc).stdout
os.remove(lib_path)
os.remove(deep_path)

tools = os.path.join(work, "tools")
stall = scc_road.StalledClient(work, tools, "svn")
ide = r.start_ide(None, env={"HOME": home, "PATH": tools + os.pathsep + os.environ["PATH"]},
                  args=["-set-setting", "Environment/Source Code Control/Enabled=Yes",
                        "-set-setting", "Environment/Source Code Control/Provider=Subversion"])
scc = scc_road.SourceControlRoad(r, ide)
busy = scc_road.BusyRoad(scc)
opening = scc_road.OpenRoad(scc, url, wc, solution_file, stall)


def projects(text):
    return {row[0][0].strip() for row in road.rows(text, "Project Explorer")}


# The first missing file's client stalls, then the user cancels: the box names the file and the
# line that imports it, and nothing opens.
stall.stall_on("revert")
if scc.command(CAPTION) and opening.log_in() and opening.choose_solution() and opening.map_roots(stall_roots=False):
    if busy.while_waiting(CAPTION, lambda: stall.waiting("revert"), "svn revert", "import-waits", "Connect"):
        opening.no_solution("while the imported file's client waits")
        said = busy.cancel(CAPTION, "svn revert", CAPTION)
        r.check(f"The solution file {lib_path}, which {solution_path} imports on line {import_line}, is not in the "
                "working copy: the solution is not open." in (said or ""),
                f"the cancelled get of the imported file said {said!r}")
        opening.no_solution("after the imported file's get was cancelled")
        r.check(not os.path.exists(lib_path), "the cancelled get left the imported file in the working copy")
stall.unstall("revert")

# Let go: each file is got by a command of its own and the solution opens with all its projects.
stall.stall_on("revert")
if scc.command(CAPTION) and opening.log_in() and opening.choose_solution() and opening.map_roots(stall_roots=False):
    if scc.wait_until("the imported file's client to wait", lambda: stall.waiting("revert"), 60):
        opening.no_solution("while the imported file's client waits")
        stall.let_go("revert")
        # The imported solution shows beside the project (closed: what it imports in turn is
        # below it, and it opened only once that file was there too).
        wanted = {"Project 'hello'", "Solution 'lib'"}
        opened = ide.wait_for("the solution and its imports to open",
                              lambda t: t if wanted <= projects(t) else None, 60)
        r.check(opened, f"the solution did not open with its imports: the project window shows "
                f"{sorted(projects(ide.dump()))}, the title is {opening.main_title()!r}; boxes {road.messages(ide.dump())}")
        for path, expected in texts.items():
            r.check(os.path.exists(path) and open(path, "rb").read() == expected,
                    f"{path} is not the repository's")
            cat = svn("cat", path)
            r.check(cat.returncode == 0 and os.path.exists(path) and cat.stdout.encode() == open(path, "rb").read(),
                    f"{path} differs from svn cat's: {cat.stderr}")
        # The solution's files are offered to get next: that dialog, or the box that none is to
        # be got, is declined.
        box = ide.wait_for("the Get From Source Control question",
                           lambda t: t if road.has_window(t, None, "Get From Source Control") or road.messages(t)
                           else None, 20, fail=False)
        if box:
            r.screenshot("import-get")
            road.key("Escape")
            ide.wait_for("the question to close",
                         lambda t: t if not (road.has_window(t, None, "Get From Source Control") or road.messages(t))
                         else None, 10)
        r.screenshot("import-opened")
stall.unstall("revert")
status_after = "".join(line for line in svn("status", wc).stdout.splitlines(True) if not line.rstrip().endswith(".wzs"))
r.check(status_after == status_before, f"svn status of the working copy was {status_before!r}, is {status_after!r}")

# Closed (which ends the connection), the deepest import deleted, and opened again from File >
# Recent Solutions, without source control: the box says which file is missing and which line
# imports it, and nothing opens.
ide.activate()
if ide.menu("File", "Close Solution") and ide.wait_for("the solution to close",
                                                        lambda t: t if not projects(t) else None, 30):
    os.remove(deep_path)
    if ide.menu("File", "Recent Solutions", solution_file[:-4]):
        said = ide.wait_for("the box about the missing import",
                            lambda t: road.window_lines(t, None, "OmbrelMessageBox"), 60)
        shown = " ".join(line[len("label "):] for line in said or [] if line.startswith("label "))
        r.check(f"{deep_path} does not exist; {lib_path} imports it on line 4" in shown,
                f"the missing import without source control said {shown!r}")
        if said:
            r.screenshot("import-missing-plain")
            road.key("Return")
            ide.wait_for("the box to close",
                         lambda t: t if not road.has_window(t, "OmbrelMessageBox") else None, 10)
        r.check(not projects(ide.dump()), f"with an import missing the project window shows {projects(ide.last)}")
        opening.no_solution("with an import missing")
r.check(ide.exit() == 0, f"the IDE did not end with status 0: {ide.errors()[-2000:]}")
r.finish()
