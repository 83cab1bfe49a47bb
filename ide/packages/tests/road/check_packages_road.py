"""Packages and downloads in the real IDE, against a package source on the loopback interface
reached through tinyproxy: the Source URL, proxy and package directory settings are given on
the command line as a user would set them; packages made with dravopack are installed, updated
and removed from Tools > Packages > Package Manager; an update whose file fails the digest of
the package list keeps the installed version; a file the user changed is not overwritten by
Install Package File without the question; Cancel on the wizard's progress page stops its
transfer from a server that stalls; the Downloads window (View > Tool Windows) shows the
downloads and, after a restart, its history, and a cancelled row's tool tip says so. What
lands on disk is read from the package directory; what the windows show from the window dump
and screenshots.

    check_packages_road.py <dravoombrel> <source dir> <work dir>    (DRAVOPACK names dravopack)
"""
import atexit
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time

import road

r = road.Road(tools=("xdotool", "import", "tinyproxy", "python3"))
dravopack = os.environ.get("DRAVOPACK", "")
if not os.access(dravopack, os.X_OK):
    print(f"check_packages_road.py: DRAVOPACK does not name the dravopack program: {dravopack!r}", file=sys.stderr)
    sys.exit(1)
work = r.work
www = os.path.join(work, "www", "packages")
os.makedirs(www)
pkgdir = os.path.join(work, "pkgs")
readme = os.path.join(pkgdir, "demo", "readme.txt")
installed_list = os.path.join(pkgdir, "packages", "installed_packages.xml")
server_log = os.path.join(work, "requests.log")


def make_package(name, version, text, stamp):
    """A package file made with dravopack: a description and demo/readme.txt, dated stamp."""
    src = os.path.join(work, "src", f"{name}-{version}")
    shutil.rmtree(src, ignore_errors=True)
    os.makedirs(os.path.join(src, "demo"))
    with open(os.path.join(src, f"{name}_package.xml"), "w") as f:
        f.write(f'<package name="{name}" version="{version}" title="{name.title()} Package" type="library" '
                f'description="A package for the road test."/>\n')
    with open(os.path.join(src, "demo", "readme.txt"), "w") as f:
        f.write(text)
    for member in (f"{name}_package.xml", "demo/readme.txt"):
        os.utime(os.path.join(src, member), (stamp, stamp))
    out = os.path.join(work, "made", f"{name}-{version}.wzq")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    if os.path.exists(out):
        os.remove(out)
    subprocess.run([dravopack, "-c", out, f"{name}_package.xml", "demo/readme.txt"], cwd=src, check=True,
                   stdout=subprocess.DEVNULL)
    return out


def publish(entries):
    """The package source: each (name, version, file served, digest-of file) with its size."""
    lines = ["<packages>"]
    for name, version, served, digest_of in entries:
        shutil.copy(served, os.path.join(www, f"{name}.wzq"))
        with open(digest_of, "rb") as f:
            data = f.read()
        lines.append(f'  <package name="{name}" version="{version}" title="{name.title()} Package" type="library" '
                     f'sha256="{hashlib.sha256(data).hexdigest()}" file_size="{os.path.getsize(served)}"/>')
    lines.append("</packages>")
    with open(os.path.join(www, "available_packages.xml"), "w") as f:
        f.write("\n".join(lines) + "\n")


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return None


def dialog_lines(text, title):
    """The dump lines of the top-level window with the title (a dialog), up to the next window."""
    lines, inside = [], False
    for line in text.splitlines():
        if line.startswith("window "):
            inside = line.split(" ", 2)[2:] == [title]
            continue
        if inside:
            lines.append(line)
    return lines


def dialog_rows(text, title):
    found = []
    for line in dialog_lines(text, title):
        m = re.match(r"\s+row (.*) @(-?\d+),(-?\d+)$", line)
        if m:
            found.append(([c.strip() for c in m.group(1).split(" | ")], (int(m.group(2)), int(m.group(3)))))
    return found


def labels(text, title):
    return [l[len("label "):] for l in dialog_lines(text, title) if l.startswith("label ")]


def downloads_rows(text):
    return road.rows(text, "Downloads")


# --- the package source: a loopback server behind tinyproxy -----------------------------------
v1 = make_package("demo", "1.0", "v1\n", 1600000000)
v2 = make_package("demo", "2.0", "v2\n", 1700000000)
v3 = make_package("demo", "3.0", "v3\n", 1750000000)
slow = make_package("stall-demo", "1.0", "slow\n", 1600000000)
publish([("demo", "1.0", v1, v1)])

server = subprocess.Popen([sys.executable, os.path.join(r.source, "ide", "packages", "tests", "data", "misbehaving_server.py"),
                           os.path.join(work, "www"), server_log, "900"], stdout=subprocess.PIPE, text=True)
atexit.register(server.kill)
port = int(server.stdout.readline().strip())
source_url = f"http://127.0.0.1:{port}/packages"


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


proxy_port = free_port()
proxy_log = os.path.join(work, "tinyproxy.log")
with open(os.path.join(work, "tinyproxy.conf"), "w") as f:
    f.write(f'Port {proxy_port}\nListen 127.0.0.1\nTimeout 60\nLogFile "{proxy_log}"\nLogLevel Info\n'
            f'Allow 127.0.0.1\nMaxClients 10\n')
proxy = subprocess.Popen(["tinyproxy", "-d", "-c", os.path.join(work, "tinyproxy.conf")],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
atexit.register(proxy.kill)
time.sleep(0.5)

user = os.path.join(work, "user")
settings = ["-set-setting", f"Environment/Package/Source URL={source_url}",
            "-set-setting", "Environment/Internet/Check Packages=Yes",
            "-set-setting", "Environment/Internet/HTTP Proxy Server=127.0.0.1",
            "-set-setting", f"Environment/Internet/HTTP Proxy Port={proxy_port}",
            "-set-setting", f"Environment/Package/Destination Directory={pkgdir}"]
# A file manager stand-in records what "View Containing Directory" opens.
bin_dir = os.path.join(work, "bin")
os.makedirs(bin_dir)
opened = os.path.join(work, "opened.txt")
with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
    f.write(f'#!/bin/sh\necho "$@" >> "{opened}"\n')
os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
env = {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")}


def start():
    ide = r.start_ide(args=settings, user=user, env=env)
    return ide


def package_manager(ide, what):
    """Tools > Packages > Package Manager; the dump once the list shows the package."""
    ide.choose("Tools", "Packages", "Package Manager...")
    return ide.wait_for(f"the package manager listing {what}",
                        lambda t: t if any(c and c[0].startswith(what) for c, _ in dialog_rows(t, "Package Manager")) else None,
                        30)


def plan(ide, text, title, action):
    """Double-clicks the package's row until its action column reads the action."""
    for _ in range(4):
        row = next(((c, at) for c, at in dialog_rows(text, "Package Manager") if c[0].startswith(title)), None)
        if not row:
            return False
        if row[0][4] == action:
            return True
        road.click(*row[1], repeat=2)
        time.sleep(0.4)
        text = ide.dump()
    return False


def run_wizard(ide, name):
    """Next, Next; waits for the finished page and closes the wizard."""
    road.key("Return")
    if not ide.wait_for("the summary page", lambda t: any("carry out the following actions" in l for l in labels(t, "Package Manager")), 15):
        return False
    road.key("Return")
    done = ide.wait_for("the finished page", lambda t: any("The installation has finished" in l for l in labels(t, "Package Manager")), 60)
    r.screenshot(f"{name}-finished")
    road.key("Escape")
    ide.wait_for("the wizard to close", lambda t: not road.has_window(t, title="Package Manager"), 15)
    return bool(done)


def open_downloads(ide):
    """View > Tool Windows > Downloads; a click into a submenu that has just opened is sometimes
    lost, so the user tries again. A window left open in the last run is open again."""
    text = ide.dump()
    if "dock DownloadsWindow Downloads" in text:
        return text
    for attempt in range(3):
        ide.choose("View", "Tool Windows", "Downloads")
        found = ide.wait_for("the Downloads window", lambda t: t if "dock DownloadsWindow Downloads" in t else None,
                             5 if attempt < 2 else 15, fail=attempt == 2)
        if found:
            return found
        ide.close_menus()
    return None


# --- 0. a package list nested 40,000 levels deep, and the root as package directory -----------
os.makedirs(os.path.join(pkgdir, "packages"))
with open(os.path.join(pkgdir, "packages", "available_packages.xml"), "w") as f:
    f.write('<packages><package name="deep">' + "<group>" * 40000 + "</group>" * 40000 + "</package></packages>")
local = [a.replace("Check Packages=Yes", "Check Packages=No") for a in settings]
ide = r.start_ide(args=local, user=os.path.join(work, "user-deep"), env=env, wait=False)
# However long the start takes: the main window shows and the program then ends cleanly.
r.check(ide.wait_for("the main window after the deep list", lambda t: road.has_window(t, "ARMDravoOmbrelWindow"), 120)
        and ide.process.poll() is None, "the IDE did not survive a deeply nested available_packages.xml")
r.check(ide.exit() == 0, "the IDE did not end cleanly after the deep list")
os.remove(os.path.join(pkgdir, "packages", "available_packages.xml"))

root_dir = [a.replace(f"Destination Directory={pkgdir}", "Destination Directory=/") for a in local]
ide = r.start_ide(args=root_dir, user=os.path.join(work, "user-root"), env=env, wait=False)
# The refusal comes while the IDE starts, before its window dump answers: the box is found on
# the screen, pictured and answered with Return.
deadline = time.time() + 60
while time.time() < deadline and ide.process.poll() is None:
    shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "DravoOmbrel for ARM"],
                           capture_output=True, text=True).stdout.split()
    if shown:
        time.sleep(1)
        r.screenshot("root-package-directory")
        subprocess.run(["xdotool", "windowactivate", "--sync", shown[-1]], check=False)
        road.key("Return")
        break
    time.sleep(0.3)
ide.wait_main_window()
r.check(not os.path.exists("/targets/project_templates.xml"), "the IDE set up a package directory in the file-system root")
r.check(ide.exit() == 0, "the IDE did not end cleanly after the refused directory")

# --- 1. install from the package source through the proxy -------------------------------------
ide = start()
r.check(ide.wait_for("the package list to be fetched through the proxy",
                     lambda t: f"GET {source_url}/available_packages.xml" in (read(proxy_log) or ""), 30),
        "the IDE did not fetch available_packages.xml from the Source URL through the HTTP proxy")
text = package_manager(ide, "Demo Package")
if text:
    r.check(plan(ide, text, "Demo Package", "Install"), "a double click did not plan the install")
    r.screenshot("install-planned")
    r.check(run_wizard(ide, "install"), "the install did not finish")
r.check(read(readme) == "v1\n", f"the package's file was not installed: {read(readme)!r}")
r.check("demo_package.xml" in (read(installed_list) or ""), "the package was not registered in installed_packages.xml")
r.check(f"GET {source_url}/demo.wzq" in (read(proxy_log) or ""), "the package file did not come through the proxy")

text = open_downloads(ide)
if text:
    rows = downloads_rows(text)
    r.screenshot("downloads-window")
    row = next(((c, at) for c, at in rows if c[0] == f"{source_url}/demo.wzq"), None)
    r.check(row and row[0][1].endswith("127.0.0.1") and "B" in row[0][1],
            f"the Downloads window shows no finished row for the package file: {rows}")
    r.check(not any("available_packages.xml" in c[0] for c, _ in rows), f"the hidden list download is shown: {rows}")
    if row:
        road.click(*row[1])
        road.click(*row[1], button=3)
        items = ide.wait_for("the downloads context menu", lambda t: road.popups(t)[-1][1] if road.popups(t) else None, 10)
        texts = [i["text"] for i in items or []]
        r.check(texts == ["View Containing Directory", "Clear History"], f"the context menu shows {texts}")
        item = next((i for i in items or [] if i["text"] == "View Containing Directory"), None)
        if item:
            road.click(*item["at"])
            r.check(ide.wait_for("the directory to open", lambda t: read(opened), 10) and
                    read(opened).strip() == os.path.join(pkgdir, "downloads"),
                    f"View Containing Directory opened {read(opened)!r}")
r.check(ide.exit() == 0, "the IDE did not end cleanly")

# --- 2. the history after a restart; the update ----------------------------------------------
publish([("demo", "2.0", v2, v2)])
ide = start()
text = open_downloads(ide)
if text:
    r.check(any(c[0] == f"{source_url}/demo.wzq" for c, _ in downloads_rows(text)),
            f"the download history did not survive the restart: {downloads_rows(text)}")
    r.screenshot("downloads-history")
text = package_manager(ide, "Demo Package")
if text:
    r.check(plan(ide, text, "Demo Package", "Update"), "a double click did not plan the update")
    r.check(run_wizard(ide, "update"), "the update did not finish")
r.check(read(readme) == "v2\n", f"the update did not replace the file: {read(readme)!r}")

# --- 3. an update whose file fails its digest keeps the installed version ---------------------
r.check(ide.exit() == 0, "the IDE did not end cleanly")
publish([("demo", "3.0", v1, v3)])  # the list's digest is that of v3; the server sends v1
ide = start()
text = package_manager(ide, "Demo Package")
if text:
    r.check(plan(ide, text, "Demo Package", "Update"), "a double click did not plan the update")
    r.check(run_wizard(ide, "bad-update"), "the failed update did not reach the finished page")
r.check(read(readme) == "v2\n", f"a failed update removed the installed version: {read(readme)!r}")
r.check("demo_package.xml" in (read(installed_list) or ""), "a failed update unregistered the package")

# --- 4. removal -----------------------------------------------------------------------------
text = package_manager(ide, "Demo Package")
if text:
    r.check(plan(ide, text, "Demo Package", "Remove"), "double clicks did not plan the removal")
    r.check(run_wizard(ide, "remove"), "the removal did not finish")
r.check(read(readme) is None, "the removal left the package's file")
r.check("demo_package.xml" not in (read(installed_list) or ""), "the removal left the package registered")

# --- 5. a changed file is not overwritten without the question --------------------------------
def install_file(ide, package):
    """Tools > Packages > Install Package File..., the file typed into the dialog."""
    ide.choose("Tools", "Packages", "Install Package File...")
    if not ide.wait_for("the file dialog", lambda t: road.has_window(t, title="Install Target Support Packages"), 15):
        return False
    time.sleep(0.5)
    road.type_text(package)
    road.key("Return")
    return True


install_file(ide, v2)
r.check(ide.wait_for("the installed file", lambda t: read(readme) == "v2\n", 20), f"Install Package File did not install: {read(readme)!r}")
ide.wait_for("the install to end", lambda t: not road.has_window(t, title="Install Target Support Packages"), 10)
with open(readme, "w") as f:
    f.write("changed by the user\n")
if install_file(ide, v2):
    question = ide.wait_for("the overwrite question",
                            lambda t: t if any("exists and is dated later than package file" in l
                                               for l in labels(t, "Install Package")) else None, 20)
    r.screenshot("overwrite-question")
    if question:
        road.key("alt+n")
    ide.wait_for("the question to close", lambda t: not road.has_window(t, title="Install Package"), 15)
r.check(read(readme) == "changed by the user\n", f"the user's file was overwritten: {read(readme)!r}")

# A package file cut short is refused with a message that names it; nothing is installed.
cut = os.path.join(work, "made", "cut.wzq")
with open(v3, "rb") as f:
    data = f.read()
with open(cut, "wb") as f:
    f.write(data[: len(data) // 2])
before = sorted(os.listdir(os.path.join(pkgdir, "packages")))
if install_file(ide, cut):
    refused = ide.wait_for("the refusal of the damaged file",
                           lambda t: t if any(f"Cannot install the package file '{cut}'" in l for l in t.splitlines()) else None, 20)
    r.screenshot("damaged-package")
    if refused:
        road.key("Return")
r.check(read(readme) == "changed by the user\n" and sorted(os.listdir(os.path.join(pkgdir, "packages"))) == before,
        "a damaged package file changed the package directory")

# --- 6. Cancel stops the wizard's transfer from a stalling server -----------------------------
publish([("demo", "3.0", v3, v3), ("stall-demo", "1.0", slow, slow)])
r.check(ide.exit() == 0, "the IDE did not end cleanly")
# With network debugging on, the transfers are traced in the Network Log pane.
settings.extend(["-set-setting", "Environment/Internet/Enable Debugging=Yes"])
ide = start()
open_downloads(ide)
text = package_manager(ide, "Stall-Demo Package")
if text:
    r.check(plan(ide, text, "Stall-Demo Package", "Install"), "a double click did not plan the install")
    road.key("Return")
    ide.wait_for("the summary page", lambda t: any("carry out the following actions" in l for l in labels(t, "Package Manager")), 15)
    road.key("Return")
    ide.wait_for("the download to start", lambda t: any(c[0].endswith("/stall-demo.wzq") for c, _ in downloads_rows(t)), 20)
    time.sleep(1)
    r.screenshot("stalled-download")
    road.key("Escape")
    if ide.wait_for("the cancel question", lambda t: any("Do you want to stop the installation?" in l
                                                          for l in labels(t, "Package Manager")), 10):
        road.key("Return")
    stopped = ide.wait_for("the stalled transfer to stop",
                           lambda t: next((c for c, _ in downloads_rows(t) if c[0].endswith("/stall-demo.wzq")
                                           and c[1].startswith("Cancelled - ")), None), 10)
    r.screenshot("cancelled-download")
    r.check(stopped, "Cancel left the wizard's transfer running")
    # The mouse held over the cancelled row: its tool tip gives the address and says so.
    row = next(((c, at) for c, at in downloads_rows(ide.dump()) if c[0].endswith("/stall-demo.wzq")), None)
    if row:
        road.move(row[1][0] + 40, row[1][1])
        time.sleep(0.3)
        road.move(row[1][0] + 30, row[1][1])
        tip = ide.wait_for("the cancelled row's tool tip",
                           lambda t: next((l[len("tip "):] for l in t.splitlines() if l.startswith("tip ")), None), 10)
        r.screenshot("cancelled-tip")
        r.check(tip == f"{source_url}/stall-demo.wzq\\nCancelled", f"the cancelled row's tool tip is {tip!r}")
        road.move(10, 10)
    r.check(ide.wait_for("the Network Log", lambda t: f"download: {source_url}/stall-demo.wzq" in t, 10),
            "the Network Log pane does not show the transfer")
r.check(not [n for n in os.listdir(os.path.join(pkgdir, "downloads")) if n.startswith("stall-demo.wzq.part")],
        "the cancelled transfer left its part file")
r.check(ide.exit() == 0, "the IDE did not end cleanly")

server.kill()
proxy.kill()
r.finish()
