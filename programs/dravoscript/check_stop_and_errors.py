#!/usr/bin/env python3
"""dravoscript ends a script that cannot finish, and says why a script failed.

    check_stop_and_errors.py DRAVOSCRIPT [--sanitized]

- Ctrl-C (SIGINT) during a built-in method that would run for minutes
  (new Array(4294967295).join("")) and during a script loop ends the script through the
  engine's stop poll: "interrupted" on standard error and status 130, as a shell gives.
- A recursion deeper than the engine's stack ends with the engine's own message ("virtual
  machine stack too small"), not an anonymous internal error; an allocation that exhausts the
  memory (the address space limited to 2 GiB) ends with "out of memory"; both with status 1.
  Also when the memory goes to one object's properties or to distinct property names, whose
  tables are Qt hashes.
"""
import resource
import signal
import subprocess
import sys
import time

DRAVOSCRIPT = sys.argv[1]
SANITIZED = "--sanitized" in sys.argv[2:]
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def catches_interrupt(pid):
    """Whether the process has its own SIGINT handler (its signals caught, /proc's SigCgt)."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) & (1 << (signal.SIGINT - 1)))
    except OSError:
        pass
    return False


def interrupted(script):
    p = subprocess.Popen([DRAVOSCRIPT, script], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # Ctrl-C once the program takes it (it does so before it runs the script), however long
    # its start takes on this machine.
    deadline = time.monotonic() + 120
    while not catches_interrupt(p.pid) and p.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
    started = time.monotonic()
    p.send_signal(signal.SIGINT)
    try:
        out, err = p.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
        return -999, err, 20.0
    return p.returncode, err, time.monotonic() - started


def limited():
    limit = 2 << 30
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def main():
    for script in ('new Array(4294967295).join("")', "var n = 0; for (;;) ++n;"):
        status, err, took = interrupted(script)
        print("%s: status %d after %.2f s" % (script, status, took))
        if status != 130 or err != b"interrupted\n":
            fail("Ctrl-C during %s: status %d %r" % (script, status, err))
    r = subprocess.run([DRAVOSCRIPT, "function f(n) { return n == 0 ? 0 : 1 + f(n - 1); } f(1000000);"],
                       capture_output=True, timeout=60)
    if r.returncode != 1 or r.stderr != b"error: virtual machine stack too small\n":
        fail("deep recursion: status %d %r" % (r.returncode, r.stderr))
    # Memory exhausted by array elements, by one object's properties (the object's hash index
    # and the interned names grow), and by distinct names alone (the object stays small, the
    # string pool grows): the hash tables grow inside Qt's noexcept code, where a failed
    # allocation used to end in std::terminate (status 134).
    # The sanitizers map their shadow memory at start-up, which no address-space limit leaves
    # room for: the normal build's run of this check covers running out of memory.
    if SANITIZED:
        print("out of memory: not checked under the sanitizers (an address-space limit stops their start-up)")
        return 1 if failures else 0
    for script in ('var a = []; for (var i = 0;; i++) a[i] = "abcdefgh" + i;',
                   'var o = {}; for (var i = 0;; i++) o["k" + i] = i;',
                   'var o = {}; for (var i = 0;; i++) { o["n" + i] = i; delete o["n" + i]; }'):
        r = subprocess.run([DRAVOSCRIPT, script], capture_output=True, timeout=300, preexec_fn=limited)
        if r.returncode != 1 or not r.stderr.startswith(b"error: ") or b"out of memory" not in r.stderr:
            fail("out of memory in %s: status %d %r" % (script, r.returncode, r.stderr[-300:]))
    if failures:
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
