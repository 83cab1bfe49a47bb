"""Packages that go wrong, in the real IDE, from Tools > Packages > Package Manager against a
package source on the loopback interface (an HTTP server of this script):
- a package file the server refuses (403) and one whose answer is cut after a megabyte: their
  rows in the Downloads window (View > Tool Windows > Downloads, never opened before the
  downloads) say "Failed - 127.0.0.1", not a size like a finished row, and the row's tool tip
  (the mouse held over it) gives the reason;
- a package list whose file type holds "../": the finished page names the file type as the
  fault (not the digest), and nothing is fetched or written outside the package directory;
- the Downloads window's View Containing Directory: disabled with no row selected (a right
  click below the rows); on the finished download's row, with no file manager on the machine
  (the road has no xdg-open), it says "Cannot start file manager";
- a good package installed in the same run, under the creation mask 027: a file the archive
  holds read-only is 0440, the others 0640 (the archive records only the read-only flag, so a
  script packed from a 0755 file is installed like any other file).
What lands on disk is read from the package directory, what the windows show from the window
dump and screenshots.

    check_package_faults_road.py <dravoombrel> <source dir> <work dir>    (DRAVOPACK names dravopack)
"""
import hashlib
import http.server
import os
import re
import shutil
import stat
import subprocess
import sys
import threading
import time

import road

r = road.Road(tools=("xdotool", "import"))
dravopack = os.environ.get("DRAVOPACK", "")
if not os.access(dravopack, os.X_OK):
    print(f"check_package_faults_road.py: DRAVOPACK does not name the dravopack program: {dravopack!r}", file=sys.stderr)
    sys.exit(1)
work = r.work
www = os.path.join(work, "www")
os.makedirs(os.path.join(www, "packages"))
pkgdir = os.path.join(work, "pkgs")
requests = []

# --- the packages ------------------------------------------------------------------------------
src = os.path.join(work, "src", "tools")
os.makedirs(os.path.join(src, "bin"))
os.makedirs(os.path.join(src, "docs"))
members = {"tools_package.xml": ('<package name="tools" version="1.0" title="Tools Package" type="library" '
                                 'description="A package for the road test."/>\n', 0o644),
           "bin/run.sh": ("#!/bin/sh\necho run\n", 0o755),
           "docs/readme.txt": ("read me\n", 0o644),
           "docs/fixed.txt": ("do not change\n", 0o444)}
for name, (text, mode) in members.items():
    path = os.path.join(src, name)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)
tools = os.path.join(www, "packages", "tools.wzq")
subprocess.run([dravopack, "-c", tools] + list(members), cwd=src, check=True, stdout=subprocess.DEVNULL)
with open(tools, "rb") as f:
    tools_digest = hashlib.sha256(f.read()).hexdigest()
cut_size = 2 << 20
lines = ["<packages>",
         f'  <package name="tools" version="1.0" title="Tools Package" type="library" sha256="{tools_digest}" '
         f'file_size="{os.path.getsize(tools)}"/>',
         f'  <package name="refused" version="1.0" title="Refused Package" type="library" file_size="4096"/>',
         f'  <package name="cut" version="1.0" title="Cut Package" type="library" file_size="{cut_size}"/>',
         f'  <package name="climb" version="1.0" title="Climb Package" type="library" filetype="../x"/>',
         "</packages>"]
with open(os.path.join(www, "packages", "available_packages.xml"), "w") as f:
    f.write("\n".join(lines) + "\n")
# What the climbing file type would reach, were it used: it must stay untouched.
with open(os.path.join(www, "packages", "climb.."), "w") as f:
    f.write("not a package\n")


class Handler(http.server.BaseHTTPRequestHandler):
    """The package source: files from www; refused.wzq refused with 403; cut.wzq announced as
    2 MiB, then cut after 1 MiB (every time, whatever Range asks)."""
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        requests.append(self.path)
        if self.path.endswith("/refused.wzq"):
            self.send_error(403, "Forbidden")
            return
        if self.path.endswith("/cut.wzq"):
            self.send_response(200)
            self.send_header("Content-Length", str(cut_size))
            self.end_headers()
            try:
                self.wfile.write(b"\x55" * (cut_size // 2))
                self.wfile.flush()
            except OSError:
                pass
            self.close_connection = True
            return
        path = os.path.realpath(os.path.join(www, self.path.lstrip("/")))
        if not path.startswith(os.path.realpath(www) + os.sep) or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
threading.Thread(target=server.serve_forever, daemon=True).start()
source_url = f"http://127.0.0.1:{server.server_address[1]}/packages"


# --- the user's steps ------------------------------------------------------------------------
def same(a, b):
    return road.plain(a).rstrip(".") == road.plain(b).rstrip(".")


def dialog_lines(text, title):
    lines, inside = [], False
    for line in text.splitlines():
        if line.startswith("window "):
            inside = line.split(" ", 2)[2:] == [title]
            continue
        if inside:
            lines.append(line)
    return lines


def manager_rows(text):
    found = []
    for line in dialog_lines(text, "Package Manager"):
        m = re.match(r"\s+row (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            found.append(([c.strip() for c in m.group(1).split(" | ")], (int(m.group(2)), int(m.group(3)))))
    return found


def plan_install(ide, title):
    """Double-clicks the package's row until its action column reads Install."""
    for _ in range(4):
        text = ide.dump()
        row = next(((c, at) for c, at in manager_rows(text) if c[0].startswith(title)), None)
        if not row:
            return False
        if row[0][4] == "Install":
            return True
        road.click(*row[1], repeat=2)
        time.sleep(0.4)
    return False


def plan_install_by_menu(ide, title):
    """Selects the package's row and chooses Install Selected Packages from its context menu;
    True once the action column reads Install."""
    row = next(((c, at) for c, at in manager_rows(ide.dump()) if c[0].startswith(title)), None)
    if not row:
        return False
    road.click(*row[1])
    road.click(*row[1], button=3)
    item = ide.wait_for(f"the context menu of {title}", lambda t: next(
        (i for _, items in road.popups(t) for i in items if i["text"] == "Install Selected Packages"), None), 10)
    if not item:
        road.key("Escape")
        return False
    road.click(*item["at"])
    return bool(ide.wait_for(f"{title} planned for install", lambda t: next(
        (c for c, _ in manager_rows(t) if c[0].startswith(title) and c[4] == "Install"), None), 10))


def page_text(text):
    """The lines the wizard's page shows: its labels and its summary's text."""
    return [re.sub(r"^\s*(label|line) ", "", l) for l in dialog_lines(text, "Package Manager")
            if l.startswith("label ") or l.strip().startswith("line ")]


# --- 1. the installs, from a first start ------------------------------------------------------
os.umask(0o027)
ide = r.start_ide(args=["-set-setting", f"Environment/Package/Source URL={source_url}",
                        "-set-setting", "Environment/Internet/Check Packages=Yes",
                        "-set-setting", f"Environment/Package/Destination Directory={pkgdir}"])
ide.choose("Tools", "Packages", "Package Manager...")
listed = ide.wait_for("the package manager listing the four packages",
                      lambda t: t if len([c for c, _ in manager_rows(t) if c[0].endswith("Package")]) >= 4 else None, 30)
finished = None
if listed:
    # The good package by its row's context menu, the others by a double click.
    r.check(plan_install_by_menu(ide, "Tools Package"),
            "Install Selected Packages in the row's context menu did not plan the install of Tools Package")
    for title in ("Refused Package", "Cut Package", "Climb Package"):
        r.check(plan_install(ide, title), f"a double click did not plan the install of {title}")
    r.screenshot("installs-planned")
    road.key("Return")
    ide.wait_for("the summary page", lambda t: any("carry out the following actions" in l for l in page_text(t)), 15)
    road.key("Return")
    finished = ide.wait_for("the finished page",
                            lambda t: t if any("The installation has finished" in l for l in page_text(t)) else None, 90)
    r.screenshot("installs-finished")
if finished:
    shown = page_text(finished)
    climb = next((l for l in shown if "Climb Package" in l), "")
    r.check('the file type "../x", which is not a file extension' in climb and "digest" not in climb,
            f"the finished page does not name the file type as the fault of the climbing package: {shown}")
    for title in ("Refused Package", "Cut Package"):
        line = next((l for l in shown if title in l), "")
        r.check("ERROR - Cannot download package (" in line, f"the finished page does not say {title} failed: {shown}")
    tools_line = next((l for l in shown if "Tools Package" in l), "")
    r.check("ERROR" not in tools_line, f"the good package failed: {shown}")
    road.key("Escape")
    ide.wait_for("the wizard to close", lambda t: not road.has_window(t, title="Package Manager"), 15)

# What landed on disk: the archive's read-only flag under the mask 027, nothing from "climb".
expected = {"bin/run.sh": 0o640, "docs/readme.txt": 0o640, "docs/fixed.txt": 0o440}
for name, mode in expected.items():
    path = os.path.join(pkgdir, name)
    got = stat.S_IMODE(os.stat(path).st_mode) if os.path.exists(path) else None
    r.check(got == mode, f"{name} was installed with mode {oct(got) if got is not None else 'none (missing)'}, "
                         f"{oct(mode)} wanted (the archive's flag under the mask 027)")
r.check(not any("climb" in p or ".." in p for p in requests), f"the climbing file type was fetched: {requests}")
with open(os.path.join(www, "packages", "climb..")) as f:
    r.check(f.read() == "not a package\n", "the file beside the package source was changed")
leaked = [os.path.join(d, f) for d, _, fs in os.walk(work) for f in fs if f in ("climb.x", "x") or f.startswith("climb.")]
r.check(leaked == [os.path.join(www, "packages", "climb..")], f"files named after the climbing package: {leaked}")

# --- 2. the Downloads window, opened only now -------------------------------------------------
downloads = None
for attempt in range(3):
    ide.choose("View", "Tool Windows", "Downloads")
    downloads = ide.wait_for("the Downloads window", lambda t: t if "dock DownloadsWindow Downloads" in t else None,
                             5 if attempt < 2 else 15, fail=attempt == 2)
    if downloads:
        break
    ide.close_menus()
if downloads:
    r.screenshot("downloads-window")
    rows = road.rows(downloads, "Downloads")
    by_file = {c[0].rsplit("/", 1)[-1]: (c, at) for c, at in rows}
    good = by_file.get("tools.wzq")
    r.check(good and re.match(r"[\d.]+ [KMG]?B \S+ 127\.0\.0\.1$", good[0][1]),
            f"the finished download's row does not give its size and host: {rows}")
    for name, reason in (("refused.wzq", "Forbidden"), ("cut.wzq", "incomplete download: 1048576 of 2097152 bytes")):
        row = by_file.get(name)
        if not r.check(row, f"the Downloads window has no row for {name}: {rows}"):
            continue
        r.check(row[0][1] == "Failed - 127.0.0.1", f"the failed download {name} shows {row[0][1]!r}")
        # The mouse held over the row shows its tool tip: the address and why it failed.
        road.move(row[1][0] + 40, row[1][1])
        time.sleep(0.3)
        road.move(row[1][0] + 30, row[1][1])
        tip = ide.wait_for(f"the tool tip of {name}",
                           lambda t: next((l[len("tip "):] for l in t.splitlines() if l.startswith("tip ")), None), 10)
        r.screenshot(f"tip-{name}")
        r.check(tip and tip.startswith(f"{source_url}/{name}\\nFailed: ") and len(tip) > len(f"{source_url}/{name}\\nFailed: ")
                and reason in tip,
                f"the tool tip of the failed download {name} is {tip!r}")
        road.move(10, 10)
        ide.wait_for("the tool tip to go", lambda t: not any(l.startswith("tip ") for l in t.splitlines()), 10, fail=False)

# --- 3. View Containing Directory, the IDE without a file manager (the road has no xdg-open) ----
def context_item(text):
    return next((i for _, items in road.popups(text) for i in items if i["text"] == "View Containing Directory"), None)


def downloads_menu(x, y):
    """The Downloads list's context menu by a right click there; its View Containing Directory item."""
    road.click(x, y, button=3)
    return ide.wait_for("the Downloads window's context menu", context_item, 10)


if downloads:
    place = next((l for l in road.section(downloads, "Downloads") if l.startswith("  place @")), "")
    m = re.match(r"  place @(-?\d+),(-?\d+) (\d+)x(\d+)", place)
    rows = road.rows(downloads, "Downloads")
    good = next((at for c, at in rows if c[0].endswith("/tools.wzq")), None)
    if r.check(m and rows and good, f"the Downloads window gives no place or rows: {place!r} {rows}"):
        bottom = int(m.group(2)) + int(m.group(4))
        below = max(at[1] for _, at in rows) + 60
        r.check(below < bottom - 8, f"the Downloads window ({place.strip()}) has no room below its rows at y {below}")
        # A right click below the rows: no row is selected.
        item = downloads_menu(rows[0][1][0], min(below, bottom - 8))
        r.screenshot("downloads-menu-no-row")
        r.check(item and not item["enabled"], f"with no row selected View Containing Directory is {item}")
        road.key("Escape")
        ide.wait_for("the menu to close", lambda t: not road.popups(t), 10)
        # The finished download's row, then its context menu's View Containing Directory.
        road.click(*good)
        item = downloads_menu(*good)
        if r.check(item and item["enabled"], f"with the finished download's row selected View Containing "
                                             f"Directory is {item}"):
            road.click(*item["at"])
            box = ide.wait_for("the box about the file manager",
                               lambda t: t if road.has_window(t, "OmbrelMessageBox") else None, 20)
            r.screenshot("downloads-no-file-manager")
            said = road.box_text(box or ide.last)
            r.check("Cannot start file manager" in said,
                    f"View Containing Directory without a file manager says {said!r}")
            road.key("Return")
            ide.wait_for("the box to close", lambda t: not road.has_window(t, "OmbrelMessageBox"), 10)
r.check(ide.exit() == 0, "the IDE did not end cleanly")
server.shutdown()
r.finish()
