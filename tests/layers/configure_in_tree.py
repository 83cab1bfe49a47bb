#!/usr/bin/env python3
"""Configures a fresh copy of the source tree with the conventional call
`cmake -S <copy> -B <copy>/build -G Ninja` and fails when it does not finish in time, fails,
writes anything into the copy outside build/, or leaves no link graph for the layer check.

Usage: configure_in_tree.py <cmake> <source dir> <seconds>

The copy holds the files git knows (tracked and untracked, not ignored ones), as a fresh clone
with the working tree's changes would; without git it holds every file outside the build
directories."""
import os
import shutil
import subprocess
import sys
import tempfile


def source_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                              "--exclude-standard"], check=True, capture_output=True).stdout
        files = [f for f in out.decode("utf-8", "surrogateescape").split("\0") if f]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for dirpath, dirnames, filenames in os.walk(root):
            rel = os.path.relpath(dirpath, root)
            if rel == ".":
                dirnames[:] = [d for d in dirnames if not (d == ".git" or d == "build"
                                                          or d.startswith("_build"))]
            files += [os.path.normpath(os.path.join(rel, f)) for f in filenames]
    # A file deleted from the working tree but still tracked is not in the clone either.
    return [f for f in files if os.path.lexists(os.path.join(root, f))]


def tree(root, skip):
    """Every file and directory below root, relative, outside the directory skip."""
    found = set()
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        if rel == ".":
            dirnames[:] = [d for d in dirnames if d != skip]
        found.update(os.path.normpath(os.path.join(rel, n)) for n in dirnames + filenames)
    return found


def main(argv):
    if len(argv) != 4:
        print(__doc__.split("\n\n")[1])
        return 2
    cmake, source, seconds = argv[1], os.path.abspath(argv[2]), float(argv[3])
    with tempfile.TemporaryDirectory(prefix="dravo-configure-") as work:
        copy = os.path.join(work, "src")
        for f in source_files(source):
            target = os.path.join(copy, f)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.path.join(source, f), target, follow_symlinks=False)
        before = tree(copy, "build")
        build = os.path.join(copy, "build")
        command = [cmake, "-S", copy, "-B", build, "-G", "Ninja"]
        try:
            run = subprocess.run(command, capture_output=True, text=True, timeout=seconds)
        except subprocess.TimeoutExpired as e:
            print(f"'{' '.join(command)}' did not finish within {seconds:g} s")
            out = e.stdout or ""
            if isinstance(out, bytes):
                out = out.decode("utf-8", "replace")
            print(out[-4000:])
            return 1
        if run.returncode != 0:
            print(run.stdout[-4000:])
            print(run.stderr[-4000:])
            print(f"'{' '.join(command)}' failed ({run.returncode})")
            return 1
        errors = []
        written = sorted(tree(copy, "build") - before)
        if written:
            errors.append("the configure wrote into the source tree: " + ", ".join(written[:10]))
        graph = os.path.join(build, "layers", "link-graph.txt")
        if not os.path.exists(graph):
            errors.append(f"no link graph at {graph}")
        else:
            with open(graph, encoding="utf-8") as f:
                rows = [line.split("\t") for line in f if line.strip()]
            if not any(r[0] == "dravo_build" and len(r) > 2 and r[2] == "buildsystem" for r in rows):
                errors.append("the link graph has no dravo_build in buildsystem/")
        for e in errors:
            print(e)
        print("configure in <source>/build: " + ("; ".join(errors) if errors else "finished"))
        return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
