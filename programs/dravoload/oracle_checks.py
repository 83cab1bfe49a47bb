"""What the loader's checks against qemu and gdb share: the failures found so far, a failure said
as it is found, and a tool that must be installed."""
import os
import shutil
import subprocess

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def need(tool):
    if shutil.which(tool) is None:
        fail("required tool '%s' is not installed (scripts/install-deps installs it)" % tool)
        return False
    return True


def verdict():
    """The check's exit status: 1 after any failure, else 0 with a line that says so."""
    if failures:
        return 1
    print("all checks passed")
    return 0


def build_debug_example(build_dir, source_dir, work, script_name, script):
    """The loader's debug.c example copied into work with the board's start-up and link script
    and the script the check runs (script_name), built by dravobuild as THUMB Debug: its run."""
    data = os.path.join(source_dir, "loader", "tests", "data", "debug")
    e2e = os.path.join(source_dir, "targetlib", "tests", "data", "e2e")
    for name in ("debug.c", "debug.wzp"):
        shutil.copy(os.path.join(data, name), work)
    for name in ("startup.s", "m3.ld"):
        shutil.copy(os.path.join(e2e, name), work)
    with open(os.path.join(work, script_name), "w") as f:
        f.write(script)
    return subprocess.run([os.path.join(build_dir, "bin", "dravobuild"), "-config", "THUMB Debug", "debug.wzp"],
                          cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
