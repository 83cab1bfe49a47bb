#!/usr/bin/env python3
"""dravopack beside an independent reader and writer of packages, cmp and date.

The reader here knows the stored format only: 8 bytes of magic, the archive's length (32 bits,
big-endian), one zlib stream; in it the archive header (magic 0x4152C3C8, member count) and
1,040-byte member records (name, offset, size, read-only flag, time). A created package must
list exactly the files given, with their sizes, times and read-only flags; extracted files
must be cmp-equal with their times; each list line's time column must equal
date -d @mtime '+%a %b %e %H:%M:%S %Y'. Archives written here hold member names that climb
out of the output directory or are absolute: they are listed as stored but never extracted.
An update never leaves files beside the package or in the current directory, and a failed one
leaves the package as it was.
"""
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import zlib

program = sys.argv[1]
for tool in ("cmp", "date"):
    if not shutil.which(tool):
        print("required tool missing: " + tool)
        sys.exit(1)
MAGIC = bytes([0x7A, 0xF4, 0x31, 0xB2, 1, 0, 0, 0])
failures = []
env = dict(os.environ, TZ="UTC", LC_ALL="C.UTF-8")


def check(condition, what):
    if not condition:
        failures.append(what)


def run(args, cwd):
    return subprocess.run(["dravopack"] + args, executable=program, cwd=cwd, capture_output=True, env=env)


def read_package(path):
    data = open(path, "rb").read()
    if data[:8] == MAGIC:
        raw = zlib.decompress(data[12:])
        check(len(raw) == struct.unpack_from(">I", data, 8)[0], path + ": length field differs")
    else:
        raw = data
    magic, count = struct.unpack_from("<Ii", raw, 0)
    check(magic == 0x4152C3C8, "%s: archive magic 0x%x" % (path, magic))
    members = []
    for i in range(count):
        record = raw[8 + 1040 * i: 8 + 1040 * (i + 1)]
        name = record[:1024].split(b"\0")[0]
        offset, size, flag, mtime = struct.unpack_from("<iiii", record, 1024)
        members.append((name, size, flag & 0xFF, mtime, raw[offset:offset + size]))
    return data[:8] == MAGIC, members


def write_archive(path, members, compressed):
    """members: (name bytes, data, read-only, mtime)."""
    table, blob = b"", b""
    offset = 8 + 1040 * len(members)
    for name, data, readonly, mtime in members:
        table += name.ljust(1024, b"\0") + struct.pack("<iiii", offset + len(blob), len(data), int(readonly), mtime)
        blob += data
    raw = struct.pack("<Ii", 0x4152C3C8, len(members)) + table + blob
    with open(path, "wb") as f:
        f.write(MAGIC + struct.pack(">I", len(raw)) + zlib.compress(raw) if compressed else raw)


with tempfile.TemporaryDirectory() as top:
    work = os.path.join(top, "work")
    os.makedirs(os.path.join(work, "src", "deep", "er"))
    files = {  # name: (bytes, mode, mtime)
        "src/main.c": (b"int main(void) { return 0; }\n", 0o644, 1234567890),
        "src/Big.bin": (os.urandom(200000), 0o644, 1700000001),
        "src/deep/er/ro.h": (b"#define RO 1\n", 0o444, 946684800),
        "src/empty": (b"", 0o600, 86400 * 365 * 40 + 7),
        "src/deep/leap.txt": (b"leap\n", 0o644, 951782400),  # 2000-02-29
    }
    for name, (data, mode, mtime) in files.items():
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)
        os.utime(path, (mtime, mtime))

    r = run(["-c", "pkg.wzq", "src"], work)
    check(r.returncode == 0 and not r.stderr, "create: %d %r" % (r.returncode, r.stderr))
    compressed, members = read_package(os.path.join(work, "pkg.wzq"))
    check(compressed, "a created package is not stored compressed")
    # Depth first, names compared ignoring case.
    order = ["src/Big.bin", "src/deep/er/ro.h", "src/deep/leap.txt", "src/empty", "src/main.c"]
    check([m[0].decode() for m in members] == order, "member order %r" % [m[0] for m in members])
    for name, size, flag, mtime, data in members:
        content, mode, when = files[name.decode()]
        check(size == len(content) and data == content, name.decode() + ": stored bytes differ")
        check(mtime == when, "%s: time %d, file %d" % (name, mtime, when))
        check(flag == (1 if mode & 0o600 == 0o400 else 0), "%s: read-only flag %d" % (name, flag))

    r = run(["-t", "pkg.wzq"], work)
    lines = r.stdout.decode().splitlines()
    check(r.returncode == 0 and len(lines) == len(order) + 1, "list: %r" % r.stdout)
    for line, name in zip(lines, order):
        content, mode, when = files[name]
        date = subprocess.run(["date", "-d", "@%d" % when, "+%a %b %e %H:%M:%S %Y"], env=env,
                              capture_output=True, text=True, check=True).stdout.rstrip("\n")
        expected = "%s  %8d  %s  %s" % ("ro" if mode & 0o600 == 0o400 else "rw", len(content), date, name)
        check(line == expected, "list line %r, expected %r" % (line, expected))
    check(lines[-1] == "%d Files, %d Bytes" % (len(order), sum(len(files[n][0]) for n in order)), "total " + lines[-1])

    # A file that happens to have the name of the expanded copy is not replaced or deleted.
    with open(os.path.join(work, "pkg.wzq.decompressed"), "wb") as f:
        f.write(b"someone's file\n")
    r = run(["-t", "pkg.wzq"], work)
    check(r.stdout.decode().splitlines() == lines, "listing beside a file named like the copy: %r" % r.stdout)
    check(open(os.path.join(work, "pkg.wzq.decompressed"), "rb").read() == b"someone's file\n",
          "a file named <package>.decompressed was changed")
    os.remove(os.path.join(work, "pkg.wzq.decompressed"))
    check(not [n for n in os.listdir(work) if n.startswith("tmp") and n != "tmp"], "expanded copies left: %r" % os.listdir(work))

    r = run(["-x", "pkg.wzq", "out"], work)
    check(r.returncode == 0 and not r.stderr, "extract: %d %r" % (r.returncode, r.stderr))
    for name, (content, mode, when) in files.items():
        path = os.path.join(work, "out", name)
        check(subprocess.run(["cmp", os.path.join(work, name), path]).returncode == 0, name + ": extracted file differs")
        st = os.stat(path)
        check(st.st_mtime == when, "%s: extracted time %d, stored %d" % (name, st.st_mtime, when))
        check(bool(st.st_mode & stat.S_IWUSR) == (mode & 0o600 != 0o400), name + ": extracted write permission")

    # Member names that leave the output directory are listed, and never extracted.
    marker = os.path.join(top, "abs-target.txt")
    unsafe = [(b"../evil.txt", b"evil\n", False, 1000), (marker.encode(), b"abs\n", False, 1000),
              (b"a/../b.txt", b"b\n", False, 1000), (b"ok/c.txt", b"c\n", True, 2000),
              (b"ok/../../up.txt", b"up\n", False, 1000)]
    for compressed_form in (True, False):
        os.makedirs(os.path.join(top, "k2"), exist_ok=True)
        k2 = os.path.join(top, "k2")
        write_archive(os.path.join(k2, "bad.wzq"), unsafe, compressed_form)
        r = run(["-t", "bad.wzq"], k2)
        names = [line.split("  ")[-1] for line in r.stdout.decode().splitlines()[:-1]]
        check(r.returncode == 0 and names == [m[0].decode() for m in unsafe], "list of unsafe names: %r %r" % (r.stdout, r.stderr))
        r = run(["-x", "bad.wzq", "out"], k2)
        check(r.returncode == 1, "extracting unsafe names: status %d" % r.returncode)
        expected = "".join("dravopack: error: unsafe member name %s\n" % n.decode()
                           for n in (b"../evil.txt", marker.encode(), b"ok/../../up.txt"))
        check(r.stderr.decode() == expected, "unsafe names reported %r" % r.stderr)
        check(not os.path.exists(os.path.join(top, "evil.txt")) and not os.path.exists(marker)
              and not os.path.exists(os.path.join(top, "up.txt")), "a member was written outside the output directory")
        check(open(os.path.join(k2, "out", "b.txt"), "rb").read() == b"b\n", "a/../b.txt not extracted as b.txt")
        check(open(os.path.join(k2, "out", "ok", "c.txt"), "rb").read() == b"c\n", "ok/c.txt not extracted")
        shutil.rmtree(k2)

    # An uncompressed package is rewritten compressed; the update leaves nothing beside it, and
    # a file called tmp in the current directory is not touched.
    pkgdir = os.path.join(top, "pkgdir")
    os.makedirs(pkgdir)
    write_archive(os.path.join(pkgdir, "plain.wzq"), [(b"keep.txt", b"keep\n", False, 5000)], False)
    with open(os.path.join(work, "tmp"), "wb") as f:
        f.write(b"mine\n")
    r = run(["-r", os.path.join(pkgdir, "plain.wzq"), "src/main.c"], work)
    check(r.returncode == 0 and not r.stderr, "replace into an uncompressed package: %d %r" % (r.returncode, r.stderr))
    compressed, members = read_package(os.path.join(pkgdir, "plain.wzq"))
    check(compressed, "an uncompressed package was not rewritten compressed")
    check([(m[0], m[4]) for m in members] == [(b"keep.txt", b"keep\n"), (b"src/main.c", files["src/main.c"][0])],
          "replace: members %r" % [m[0] for m in members])
    check(sorted(os.listdir(pkgdir)) == ["plain.wzq"], "files left beside the package: %r" % os.listdir(pkgdir))
    check(open(os.path.join(work, "tmp"), "rb").read() == b"mine\n", "the file tmp in the current directory changed")

    # A failed update (a name that is no regular file) leaves the package byte for byte.
    before = open(os.path.join(pkgdir, "plain.wzq"), "rb").read()
    os.mkfifo(os.path.join(work, "fifo"))
    r = run(["-r", os.path.join(pkgdir, "plain.wzq"), "src/empty", "fifo"], work)
    check(b"can't open ./fifo for reading" in r.stderr, "failed update message %r" % r.stderr)
    check(open(os.path.join(pkgdir, "plain.wzq"), "rb").read() == before, "a failed update changed the package")
    check(sorted(os.listdir(pkgdir)) == ["plain.wzq"], "a failed update left files: %r" % os.listdir(pkgdir))

    # A packaged solution holds the solution and its files under their paths from its directory.
    sol = os.path.join(top, "sol")
    os.makedirs(os.path.join(sol, "src"))
    for name, data in {"src/a.c": b"int a;\n", "b.c": b"int b;\n", "app_package.xml": b"<package/>\n"}.items():
        with open(os.path.join(sol, name), "wb") as f:
            f.write(data)
    with open(os.path.join(sol, "app.wzp"), "wb") as f:
        f.write(b'<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name="App" version="2"><project Name="P">'
                b'<file file_name="src/a.c"/><file file_name="b.c"/></project></solution>\n')
    r = run(["-wzr", os.path.join(sol, "app.wzp")], top)
    check(r.returncode == 0, "packaged solution: %d %r" % (r.returncode, r.stderr))
    compressed, members = read_package(os.path.join(top, "app.wzr"))
    check(sorted(m[0] for m in members) == [b"app.wzp", b"app_package.xml", b"b.c", b"src/a.c"],
          "packaged solution members %r" % [m[0] for m in members])
    for name, size, flag, mtime, data in members:
        check(data == open(os.path.join(sol, name.decode()), "rb").read(), name.decode() + ": packaged bytes differ")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("dravopack agrees with the independent reader, cmp and date")
