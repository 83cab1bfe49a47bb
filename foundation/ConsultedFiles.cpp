#include "foundation/ConsultedFiles.h"

#include "foundation/Path.h"
#include "foundation/uptodate/UpToDateStamp.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ConsultedFiles {
namespace {

struct Item {
    // In the recording's arena, ended by a NUL.
    std::string_view path;
    UpToDateIdentity identity;
    // stat(2) of the path, or lstat(2) of its own entry (a link read).
    bool follow;
    // The look that took identity: 0 for the run's own, 1 for its check once more (recheck()).
    uint8_t look = 0;
    // Noted only as a folder to look up names in (noteFolder()).
    bool folderOnly = false;
};


// A no-op build notes each of its thousands of paths several times: the items are found again
// through an open-addressed table of their indices, and their texts live in a few large blocks.
struct Recording {
    std::string stampPath;
    UpToDateBuffer header;
    std::vector<Item> items;
    // 1 + the index of an item, 0 for a free slot; never more than half full.
    std::vector<uint32_t> table;
    std::vector<std::unique_ptr<char[]>> blocks;
    char *room = nullptr;
    size_t left = 0;
    std::string relative;
    std::string output;
    std::string cwd;
    // When each look began (this machine's clock, ns since 1970 UTC).
    int64_t startNs[2] = {0, 0};
    uint8_t look = 0;
    uint64_t writtenAtStart = 0;
    bool unsure = false;
    // The current look wrote a file (see wrote()).
    bool wrote = false;
    // Standard output and error as they were before the second look sent them to /dev/null.
    int savedOutput = -1;
    int savedError = -1;
};

Recording *current = nullptr;

// How far the file system's clock may be behind this machine's, in ns (see settled()). The
// local file systems (localFileSystem) stamp a change with the kernel's coarse clock, which
// moves in ticks of CLOCK_REALTIME_COARSE's resolution (or with a finer time): twice a tick and
// a millisecond. A tenth of a second when the resolution cannot be read.
int64_t clockStep()
{
    static const int64_t step = [] {
        struct timespec tick;
        if (::clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0)
            return int64_t(100'000'000);
        const int64_t ns = int64_t(tick.tv_sec) * 1000000000 + tick.tv_nsec;
        return ns > 0 ? 2 * ns + 1'000'000 : int64_t(100'000'000);
    }();
    return step;
}

int64_t realNow()
{
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The bytes this process has handed to write(2) and its kin on any descriptor (wchar of
// /proc/self/io); false when the kernel does not count them.
bool bytesWritten(uint64_t &count)
{
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    text[n] = '\0';
    const char *line = std::strstr(text, "wchar: ");
    if (!line)
        return false;
    char *end = nullptr;
    count = std::strtoull(line + 7, &end, 10);
    return end && *end == '\n';
}

// File systems whose times come from this machine's clock at a step of at most a second (a
// network or user-space file system may keep another clock, or report stale status).
bool localFileSystem(const char *path)
{
    struct statfs fs;
    if (::statfs(path, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0x794C7630: // overlayfs
    case 0xF2F52010: // f2fs
    case 0x2FC12FC1: // zfs
        return true;
    default:
        return false;
    }
}

UpToDateProbe probe(const Item &item, UpToDateIdentity &identity)
{
    return item.follow ? upToDateIdentityOf(item.path.data(), identity)
                       : upToDateEntryIdentityOf(item.path.data(), identity);
}

// Whether now is the item's identity as its stamp line compares it.
bool unchanged(const Item &item, UpToDateIdentity now)
{
    if (!item.folderOnly)
        return now == item.identity;
    UpToDateIdentity then = item.identity;
    upToDateFolderIdentity(then);
    upToDateFolderIdentity(now);
    return now == then;
}

size_t slotOf(std::string_view path, bool follow, size_t mask)
{
    return (std::hash<std::string_view>()(path) ^ (follow ? 0 : 0x9e3779b97f4a7c15ull)) & mask;
}

std::string_view store(Recording &r, std::string_view text)
{
    if (r.left < text.size() + 1) {
        const size_t size = std::max<size_t>(size_t(1) << 16, text.size() + 1);
        r.blocks.push_back(std::make_unique<char[]>(size));
        r.room = r.blocks.back().get();
        r.left = size;
    }
    char *at = r.room;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    r.room += text.size() + 1;
    r.left -= text.size() + 1;
    return std::string_view(at, text.size());
}

void add(Recording &r, std::string_view path, const UpToDateIdentity &identity, bool known, bool follow = true,
         bool folderOnly = false)
{
    if (2 * (r.items.size() + 1) > r.table.size()) {
        r.table.assign(std::max<size_t>(1024, 2 * r.table.size()), 0);
        const size_t mask = r.table.size() - 1;
        for (size_t k = 0; k < r.items.size(); ++k) {
            size_t i = slotOf(r.items[k].path, r.items[k].follow, mask);
            while (r.table[i])
                i = (i + 1) & mask;
            r.table[i] = uint32_t(k + 1);
        }
    }
    const size_t mask = r.table.size() - 1;
    size_t i = slotOf(path, follow, mask);
    for (; r.table[i]; i = (i + 1) & mask) {
        Item &item = r.items[r.table[i] - 1];
        if (item.follow != follow || item.path != path)
            continue;
        // Read otherwise too: all of its status counts.
        if (!folderOnly)
            item.folderOnly = false;
        if (item.look != r.look) {
            // Looked at again in the second look. A status the caller read now is what this
            // look decides by, whatever the first saw (an output the build made since). A
            // path noted without one may be answered from what a reader kept of it since the
            // first look: the same identity as then, or the run is unsure.
            UpToDateIdentity now = identity;
            if (!known && probe(item, now) == UpToDateProbe::Unknown)
                r.unsure = true;
            else if (!known && !unchanged(item, now))
                r.unsure = true;
            item.identity = now;
            item.look = r.look;
        }
        return;
    }
    r.table[i] = uint32_t(r.items.size() + 1);
    r.items.push_back({store(r, path), identity, follow, r.look, folderOnly});
    if (!known && probe(r.items.back(), r.items.back().identity) == UpToDateProbe::Unknown)
        r.unsure = true;
}

// path, made absolute against the working directory (valid until the next call).
std::string_view absolute(Recording &r, const char *path)
{
    if (path[0] == '/')
        return path;
    r.relative.assign(r.cwd).append(1, '/').append(path);
    return r.relative;
}

void removeStamp(const Recording &r)
{
    ::unlink(r.stampPath.c_str());
}

// Whether every recorded item is old enough that a change made after the run looked at it
// shows in its status times. The file system stamps a change with its clock, which moves in
// steps (a tick of the coarse clock, a few milliseconds, or a whole second where the times
// hold no fraction) and is this machine's clock less at most a step (clockStep()): a time
// recorded a step before the look started is then behind the file system's clock at every
// later change, which gets a later time. A time within that step (or in the future) could be
// given again to a change made after the run looked, and that change would go unseen.
bool settled(const Recording &r)
{
    for (const Item &item : r.items) {
        // A folder known by what it is has no times to be seen by.
        if (!item.identity.present || (item.folderOnly && S_ISDIR(item.identity.mode)))
            continue;
        const int64_t limit = r.startNs[item.look] - clockStep();
        const UpToDateIdentity &id = item.identity;
        // Only the status change time is always the file system's clock (utime sets the other).
        const bool wholeSeconds = id.changed % 1000000000 == 0;
        const int64_t bound = wholeSeconds ? limit - 2'000'000'000 : limit;
        if (id.changed >= bound || id.modified >= bound)
            return false;
    }
    return true;
}

bool onLocalFileSystems(const Recording &r)
{
    std::vector<uint64_t> devices;
    for (const Item &item : r.items) {
        const char *path = item.path.data();
        std::string parent;
        uint64_t device = item.identity.device;
        if (!item.identity.present) {
            // An absent path would be made on its nearest existing folder's file system.
            parent = std::string(item.path);
            struct stat st;
            do {
                const size_t slash = parent.rfind('/');
                parent = slash == 0 || slash == std::string::npos ? std::string("/") : parent.substr(0, slash);
            } while (::stat(parent.c_str(), &st) != 0 && parent != "/");
            device = uint64_t(st.st_dev);
            path = parent.c_str();
        }
        bool known = false;
        for (uint64_t d : devices)
            known = known || d == device;
        if (known)
            continue;
        if (!localFileSystem(path))
            return false;
        devices.push_back(device);
    }
    return true;
}

int noteLibrary(dl_phdr_info *info, size_t, void *recording)
{
    if (info->dlpi_name && info->dlpi_name[0] == '/')
        add(*static_cast<Recording *>(recording), info->dlpi_name, UpToDateIdentity(), false);
    return 0;
}

} // namespace

namespace {

// path made absolute in the file system's encoding, or empty where none is being recorded or it
// cannot be named there (a NUL inside: the run is then unsure).
std::string recordedName(const QString &path)
{
    if (!current || path.isEmpty())
        return {};
    const QByteArray encoded = Path::encodedName(path);
    if (encoded.contains('\0')) {
        current->unsure = true;
        return {};
    }
    return std::string(absolute(*current, encoded.constData()));
}

} // namespace

void noteRecorded(const QString &path)
{
    const std::string name = recordedName(path);
    if (!name.empty())
        add(*current, name, UpToDateIdentity(), false);
}

void noteRecorded(const char *path, const struct stat *status)
{
    if (!current || !path || !*path)
        return;
    UpToDateIdentity identity;
    if (status)
        upToDateIdentityFromStatus(*status, identity);
    add(*current, absolute(*current, path), identity, status != nullptr);
}

void noteFolderRecorded(const char *path, const struct stat *status)
{
    if (!current || !path || !*path)
        return;
    UpToDateIdentity identity;
    if (status)
        upToDateIdentityFromStatus(*status, identity);
    add(*current, absolute(*current, path), identity, status != nullptr, true, true);
}

void noteLinksRecorded(const QString &path)
{
    const std::string whole = recordedName(path);
    if (whole.empty())
        return;
    for (size_t slash = whole.find('/', 1); ; slash = whole.find('/', slash + 1)) {
        add(*current, whole.substr(0, slash), UpToDateIdentity(), false, false);
        if (slash == std::string::npos)
            break;
    }
}

void unsure()
{
    if (current)
        current->unsure = true;
}

void wrote()
{
    if (current)
        current->wrote = true;
}

void printed(std::FILE *stream, const char *bytes, size_t count)
{
    if (!current)
        return;
    if (stream != stdout)
        current->unsure = true;
    else
        current->output.append(bytes, count);
}

bool start(int argc, char **argv, const UpToDateOption *options)
{
    stop();
    char path[PATH_MAX];
    if (!upToDateStampPath(argc, argv, options, path, sizeof path))
        return false;
    // This module's own file (the body the executable loaded), as the executable names it.
    Dl_info self;
    if (!::dladdr(reinterpret_cast<void *>(&start), &self) || !self.dli_fname || self.dli_fname[0] != '/')
        return false;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd))
        return false;
    auto *r = new Recording;
    r->stampPath = path;
    r->cwd = cwd;
    r->startNs[0] = realNow();
    if (!upToDateHeader(r->header, argc, argv, self.dli_fname) || !bytesWritten(r->writtenAtStart)) {
        // Without this, a later start could not tell the run from another: none replays.
        ::unlink(path);
        delete r;
        return false;
    }
    current = r;
    recording = true;
    // Qt reads the local time zone (or TZ's) for dates and times. The loader's cache and
    // preload list decide which libraries load (those are noted as the run ends).
    noteRecorded("/etc/localtime", nullptr);
    if (const char *zone = std::getenv("TZ"); zone && *zone) {
        // TZ names its zone's file after an optional ':', absolute or below the zones' folder.
        const std::string name = zone[0] == ':' ? zone + 1 : zone;
        const char *folder = std::getenv("TZDIR");
        const std::string file = name.empty() || name[0] == '/'
            ? name
            : std::string(folder && *folder ? folder : "/usr/share/zoneinfo") + '/' + name;
        noteRecorded(file.c_str(), nullptr);
    }
    noteRecorded("/etc/ld.so.cache", nullptr);
    noteRecorded("/etc/ld.so.preload", nullptr);
    return true;
}

namespace {

// Standard output and error back where they were before recheck().
void restoreStreams(Recording &r)
{
    if (r.savedOutput < 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(r.savedOutput, 1);
    ::dup2(r.savedError, 2);
    ::close(r.savedOutput);
    ::close(r.savedError);
    r.savedOutput = r.savedError = -1;
}

} // namespace

bool recheck()
{
    if (!current)
        return false;
    Recording &r = *current;
    if (r.look != 0 || r.unsure) {
        finish(false);
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // What the build wrote last has times of about now: a step later every one of them is
    // settled by the second look's start.
    const struct timespec pause = {0, long(clockStep() + 1'000'000)};
    struct timespec left;
    for (struct timespec wait = pause; ::nanosleep(&wait, &left) != 0 && errno == EINTR;)
        wait = left;
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    r.savedOutput = quiet >= 0 ? ::fcntl(1, F_DUPFD_CLOEXEC, 3) : -1;
    r.savedError = r.savedOutput >= 0 ? ::fcntl(2, F_DUPFD_CLOEXEC, 3) : -1;
    bool ready = r.savedError >= 0 && ::dup2(quiet, 1) == 1 && ::dup2(quiet, 2) == 2;
    if (quiet >= 0)
        ::close(quiet);
    if (r.savedOutput >= 0 && r.savedError < 0) {
        ::close(r.savedOutput);
        r.savedOutput = -1;
    }
    ready = ready && bytesWritten(r.writtenAtStart);
    if (!ready) {
        finish(false);
        return false;
    }
    r.look = 1;
    r.startNs[1] = realNow();
    r.output.clear();
    r.wrote = false;
    recording = true;
    return true;
}

void stop()
{
    recording = false;
    if (current)
        restoreStreams(*current);
    delete current;
    current = nullptr;
}

void finish(bool upToDate)
{
    if (!current)
        return;
    Recording &r = *current;
    recording = false;
    bool keep = upToDate && !r.unsure && !r.wrote;
    if (keep) {
        std::fflush(stdout);
        std::fflush(stderr);
        uint64_t written = 0;
        keep = bytesWritten(written) && written - r.writtenAtStart == r.output.size();
    }
    restoreStreams(r);
    // After a second look, what only the first looked at must be as it was then.
    for (size_t k = 0; keep && k < r.items.size(); ++k) {
        const Item &item = r.items[k];
        UpToDateIdentity now;
        if (item.look != r.look)
            keep = probe(item, now) != UpToDateProbe::Unknown && unchanged(item, now);
    }
    // Nothing else is looked at again here: each item holds what its look saw first, so
    // anything changed since (by this run or another program) fails the next start's
    // comparison.
    // The libraries loaded by now (Qt, the C and C++ run-time libraries, any opened on use)
    // are the program as much as its body is.
    if (keep)
        ::dl_iterate_phdr(noteLibrary, &r);
    keep = keep && !r.unsure && settled(r) && onLocalFileSystems(r);
    if (keep) {
        UpToDateBuffer &content = r.header;
        // Each item: its tag, six numbers with blanks, the path's length and two line ends.
        size_t size = r.output.size() + 64;
        for (const Item &item : r.items)
            size += item.path.size() + 2 + 6 * 22 + 24;
        content.reserve(size);
        for (const Item &item : r.items) {
            const bool folder = item.folderOnly && item.identity.present && S_ISDIR(item.identity.mode);
            UpToDateIdentity identity = item.identity;
            if (folder)
                upToDateFolderIdentity(identity);
            content.append(folder ? "D " : item.follow ? "F " : "L ");
            content.appendIdentity(&identity);
            content.appendField(item.path.data(), item.path.size());
        }
        content.append("O ");
        content.appendField(r.output.data(), r.output.size());
        // A stamp that cannot be written leaves the one before it as it was: that one still
        // vouches only for what it recorded, each item checked again by the next start.
        if (!upToDateWriteStamp(r.stampPath.c_str(), content)) {
            stop();
            return;
        }
        // The stamp's own time is the clock its file system keeps: one behind this machine's
        // clock (a file server's) would make the step test above meaningless.
        UpToDateIdentity stamp;
        keep = upToDateIdentityOf(r.stampPath.c_str(), stamp) == UpToDateProbe::Present
            && stamp.modified >= r.startNs[r.look] - 10'000'000;
    }
    if (!keep)
        removeStamp(r);
    stop();
}

} // namespace ConsultedFiles
