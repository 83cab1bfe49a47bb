#pragma once

// A stamp of a run that found every step up to date: what it was started with, the identity of
// every file and folder it consulted, and the bytes it printed. A later start with the same
// arguments, environment and program whose every recorded item still has the same identity
// would consult the same things and decide the same way, so the stamp's output is its answer.
// C library only: the windowless programs' executables read stamps before loading anything.
//
// Format (text lines; a length-prefixed field is "<decimal length>\n<bytes>\n"):
//   "dravo-uptodate 2\n"
//   "A <count>\n" and each argument length-prefixed
//   "C " the working directory, length-prefixed
//   "E <16 hex digits>\n"        hash of the environment, in order, but for the variables the
//                                 shell keeps for itself (upToDateShellBookkeeping)
//   "U <uid> <gid> <tty1><tty2>\n"  ids, and whether standard output and error are terminals
//   "P <identity> " the executable's path, length-prefixed
//   "B <identity> " the body module's path, length-prefixed
//   "F <identity> " a consulted path, length-prefixed (any number of these)
//   "L <identity> " a path whose own entry was consulted (a link read: lstat), likewise
//   "D <identity> " a folder reached only to look up names in it (stat), likewise
//   "O " the bytes printed on standard output, length-prefixed
//   "X <16 hex digits>\n"        checksum of every byte before this line (upToDateChecksum)
// <identity> is "<device> <inode> <size> <mtime ns> <ctime ns> <mode>" in decimal, or "-" for a
// path probed and not found. A folder of an "L" or "D" item is known by its device, inode and
// mode alone (size and times 0): what it holds moves its times, and the names looked up in it
// are items of their own.

#include <cstddef>
#include <cstdint>

struct stat;

struct UpToDateIdentity {
    bool present = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified = 0; // ns since 1970 UTC
    int64_t changed = 0;  // ns since 1970 UTC (status change: no program can set it back)
    uint32_t mode = 0;
};

bool operator==(const UpToDateIdentity &a, const UpToDateIdentity &b);

enum class UpToDateProbe { Present, Absent, Unknown };

// stat(2) of path, symbolic links followed. Absent when the path or a folder on it does not
// exist (ENOENT, ENOTDIR); Unknown on any other failure (a folder that cannot be searched).
UpToDateProbe upToDateIdentityOf(const char *path, UpToDateIdentity &identity);
// The same for the entry itself (lstat(2)): a symbolic link is not followed, and a folder is
// known by its device, inode and mode alone (size and times 0).
UpToDateProbe upToDateEntryIdentityOf(const char *path, UpToDateIdentity &identity);
void upToDateIdentityFromStatus(const struct stat &status, UpToDateIdentity &identity);
// stat(2) of path for a folder reached only to look up the names in it: as upToDateIdentityOf,
// but a folder is known by its device, inode and mode alone (size and times 0).
UpToDateProbe upToDateFolderIdentityOf(const char *path, UpToDateIdentity &identity);
// That identity of a folder from an identity read by stat(2): its size and times made 0 when it
// is a folder.
void upToDateFolderIdentity(UpToDateIdentity &identity);

// One option a plain up-to-date check may carry: its exact spelling and whether the next
// argument is its value. A table ends with a null name.
struct UpToDateOption {
    const char *name;
    bool takesValue;
};

// The stamp's path for this start: "<folder of the solution argument>/.dravo_uptodate/<hash of
// the arguments and the working directory>". False (nothing written) when an argument is not in
// options, reads more arguments from a file ("@file"), or there is no solution argument.
bool upToDateStampPath(int argc, char **argv, const UpToDateOption *options, char *path, size_t size);

// A growable byte buffer on malloc (the executables have no C++ run-time library).
class UpToDateBuffer
{
public:
    UpToDateBuffer() = default;
    UpToDateBuffer(const UpToDateBuffer &) = delete;
    UpToDateBuffer &operator=(const UpToDateBuffer &) = delete;
    ~UpToDateBuffer();

    void append(const void *bytes, size_t count);
    void append(const char *text);
    void appendNumber(uint64_t value);
    void appendSigned(int64_t value);
    void appendHex(uint64_t value);
    // "<length>\n<bytes>\n"
    void appendField(const void *bytes, size_t count);
    void appendIdentity(const UpToDateIdentity *identity);
    // Makes room for count more bytes, so that appends up to that many do not move the bytes.
    void reserve(size_t count);
    void clear() { m_size = 0; }

    const char *data() const { return m_data; }
    size_t size() const { return m_size; }
    // False once an allocation failed: the buffer then holds nothing to rely on.
    bool good() const { return !m_failed; }

private:
    // Where count more bytes go (the buffer grown to hold them), or null once it cannot grow.
    char *room(size_t count);

    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    bool m_failed = false;
};

// 64-bit FNV-1a, continued from seed.
uint64_t upToDateHash(const void *bytes, size_t count, uint64_t seed = 0xcbf29ce484222325ull);
// A 64-bit checksum of a whole text, eight bytes at a time: what a stamp's last line holds.
uint64_t upToDateChecksum(const void *bytes, size_t count);

// Whether an environment entry ("NAME=value") is one the shell sets for itself and no build
// reads: OLDPWD (the folder before the last cd), SHLVL (how deep the shell is nested) and _ (the
// command it last started). A terminal where the user went to another folder and back, or a
// script's own shell, differs in these alone: its no-op is answered from the same stamp.
bool upToDateShellBookkeeping(const char *entry);

// The header every stamp of this start begins with ("dravo-uptodate 2" to "B ..."): the
// arguments, working directory, environment, ids, terminals and the identities of program
// (the executable, /proc/self/exe) and body. False when one cannot be read.
bool upToDateHeader(UpToDateBuffer &out, int argc, char **argv, const char *bodyPath);

// Writes content, completed with its "X" line, to path through a temporary file in the same
// folder renamed over it (the folder made when missing). False when it cannot.
bool upToDateWriteStamp(const char *path, UpToDateBuffer &content);

// For the executable: when a stamp for this start exists, is well formed, and every recorded
// identity matches (the header exactly, every item by stat), writes the recorded output on
// standard output and returns 0. Otherwise -1, having printed nothing.
int upToDateReplay(int argc, char **argv, const UpToDateOption *options, const char *bodyPath);
