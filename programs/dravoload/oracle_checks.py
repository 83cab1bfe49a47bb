"""What the loader's checks against qemu and gdb share: the failures found so far, a failure said
as it is found, and a tool that must be installed."""
import shutil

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
