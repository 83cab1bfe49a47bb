#include "buildsystem/CommandLog.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/Path.h"
#include "foundation/SaveDevice.h"

#include <QCryptographicHash>
#include <QHash>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <atomic>
#include <utility>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CommandLog {

namespace {

constexpr qsizetype kHashLength = 40;
// A record file longer than this is not read (it is then rewritten with the current line):
// the log of one directory never needs more.
constexpr qint64 kMaxLogSize = 16 * 1024 * 1024;
// The hash of a line that forgets its name.
const QByteArray &forgotten()
{
    static const QByteArray dashes(kHashLength, '-');
    return dashes;
}
// A file is written anew when it has more lines than this and more than kCompactRatio times
// as many lines as names: repeated builds append at most one line per step, so the file stays
// within a few times its live records.
constexpr qsizetype kCompactLines = 256;
constexpr qsizetype kCompactRatio = 3;

constexpr QLatin1StringView dependencyFileName()
{
    return QLatin1StringView("/.dravo_depends");
}

// The files read last, by path, with the size and modification time they had: a build checks
// every output of a directory against the same file, which is read once while it does not
// change (appends made here keep it current).
struct Cached
{
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    qint64 complete = 0; // bytes up to the end of the last whole line
    qsizetype lines = 0; // record lines, forgetting ones included
    bool tooLarge = false;
    // The file's text as read: the names and hashes taken from it refer to its bytes (raw
    // data, no copies), so it goes wherever they go. What leaves this file is copied.
    QByteArray text;
    QHash<QByteArray, QByteArray> byName;
    QList<QByteArray> names; // in the order they were first recorded; may repeat, may be forgotten
    quint64 checkedIn = 0; // the build pass that last found the file as kept here (0: none)
};
QHash<QString, Cached> &cache()
{
    static QHash<QString, Cached> files;
    return files;
}
constexpr qsizetype kMaxCachedFiles = 256;
// Counts the insertions into and removals from the cache: a reference to an entry held since
// a count stays valid while the count is the same.
quint64 g_cacheGeneration = 0;

// The build pass under way (see beginPass()): its number, and how many passes are open.
quint64 g_pass = 0;
int g_openPasses = 0;

// The number of the pass under way, 0 when none is: what an entry checked in it may skip.
quint64 currentPass()
{
    return g_openPasses > 0 ? g_pass : 0;
}

// The files appended to since the last sync, open for appending.
struct Handle
{
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 synced = 0; // the size before the first record appended since the last sync
};
QHash<QString, Handle> &handles()
{
    static QHash<QString, Handle> open;
    return open;
}
// At most this many stay open; the others are closed and synced by name later.
constexpr qsizetype kMaxHandles = 32;
// Those closed before their sync, with the size each had before its first unsynced record.
QHash<QString, qint64> &closedUnsynced()
{
    static QHash<QString, qint64> paths;
    return paths;
}

// The failures to write a record file since they were last taken, each naming the file and
// the reason.
QStringList &failures()
{
    static QStringList list;
    return list;
}

void noteFailure(const QString &path, int err)
{
    const QString text = QStringLiteral("Could not record the build commands in \"%1\": %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(err ? err : EIO)));
    if (!failures().contains(text))
        failures().append(text);
}

// Drops what was appended since the last sync (records the disk could not be trusted with:
// their outputs are only built again), keeping every byte that was there before.
void dropUnsynced(const QString &path, int fd, qint64 synced)
{
    if (fd >= 0 ? ::ftruncate(fd, synced) != 0 : ::truncate(Path::encodedName(path).constData(), synced) != 0) {
        // Nothing more to do: the records past that point are whole lines, readable.
    }
}

// The descriptors open for appending as a signal handler may read them: no lock, nothing
// allocated (each slot holds the descriptor plus one, 0 when free).
std::atomic<int> g_openForSignal[kMaxHandles];

void publishDescriptor(int fd)
{
    for (std::atomic<int> &slot : g_openForSignal) {
        int free = 0;
        if (slot.compare_exchange_strong(free, fd + 1))
            return;
    }
}

void withdrawDescriptor(int fd)
{
    for (std::atomic<int> &slot : g_openForSignal) {
        int held = fd + 1;
        if (slot.compare_exchange_strong(held, 0))
            return;
    }
}

extern "C" void syncThenLeave(int signal)
{
    for (std::atomic<int> &slot : g_openForSignal)
        if (const int held = slot.load(); held > 0)
            ::fsync(held - 1);
    // The handler was reset on entry and the signal is not blocked: this ends the process.
    ::raise(signal);
}

// The size and time of a regular file; false for anything else.
bool examine(const struct stat &info, qint64 &size, qint64 &modified)
{
    if (!S_ISREG(info.st_mode))
        return false;
    size = qint64(info.st_size);
    modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}
bool examine(const QString &path, qint64 &size, qint64 &modified)
{
    struct stat info;
    const QByteArray encoded = Path::encodedName(path);
    const bool found = ::stat(encoded.constData(), &info) == 0;
    ConsultedFiles::note(encoded.constData(), found ? &info : nullptr);
    return found && examine(info, size, modified);
}

Cached &remember(const QString &path, Cached &&entry)
{
    if (cache().size() >= kMaxCachedFiles)
        cache().clear();
    entry.checkedIn = currentPass();
    ++g_cacheGeneration;
    return *cache().insert(path, std::move(entry));
}

void forgetCached(const QString &path)
{
    ++g_cacheGeneration;
    cache().remove(path);
}

bool isHash(QByteArrayView hash)
{
    static constexpr auto digits = [] {
        std::array<bool, 256> table{};
        for (int c = '0'; c <= '9'; ++c)
            table[c] = true;
        for (int c = 'a'; c <= 'f'; ++c)
            table[c] = true;
        return table;
    }();
    return std::all_of(hash.cbegin(), hash.cend(), [](char c) { return digits[static_cast<unsigned char>(c)]; });
}

// Takes one record line into the entry.
void apply(Cached &entry, const QByteArray &name, const QByteArray &hash)
{
    ++entry.lines;
    if (hash == forgotten()) {
        entry.byName.remove(name);
        return;
    }
    // One lookup: a name met before has its hash replaced in place.
    const qsizetype before = entry.byName.size();
    entry.byName.emplace(name, hash);
    if (entry.byName.size() != before)
        entry.names.append(name);
}

// The record file's live records, damaged lines and a cut-short last line dropped.
const Cached &readLog(const QString &path)
{
    static const Cached none;
    // Within a pass the file is what it was when this pass last read it or appended to it:
    // a no-op build asks once per output and need not look at the file each time.
    const auto kept = cache().find(path);
    if (kept != cache().end() && kept->checkedIn != 0 && kept->checkedIn == currentPass())
        return *kept;
    qint64 size = 0, modified = 0;
    if (!examine(path, size, modified)) {
        // Gone: what was kept of it is no longer the file's (a record appended now starts anew).
        forgetCached(path);
        return none;
    }
    if (kept != cache().end() && size == kept->size && modified == kept->modified) {
        kept->checkedIn = currentPass();
        return *kept;
    }
    Cached entry;
    entry.size = size;
    entry.modified = modified;
    QFile file(path);
    if (size > kMaxLogSize) {
        entry.tooLarge = true;
        entry.complete = size;
        return remember(path, std::move(entry));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        forgetCached(path);
        return none;
    }
    const QByteArray text = file.readAll();
    const bool hashes = !path.endsWith(dependencyFileName());
    entry.complete = text.lastIndexOf('\n') + 1;
    // Mostly one line per name (the file is written anew when it has many more).
    qsizetype lines = 0;
    for (const char *at = text.constData(), *end = at + entry.complete;
         (at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)))); ++at)
        ++lines;
    entry.byName.reserve(lines);
    entry.names.reserve(lines);
    const char *const start = text.constData();
    for (qsizetype at = 0; at < entry.complete;) {
        const char *const end = static_cast<const char *>(std::memchr(start + at, '\n', size_t(entry.complete - at)));
        const QByteArrayView line(start + at, end - (start + at));
        at = end - start + 1;
        // The hash files' records hold a hash; the dependency lists' a word of their own.
        const qsizetype blank = hashes ? kHashLength : line.indexOf(' ');
        if (blank <= 0 || line.size() < blank + 2 || line[blank] != ' ')
            continue;
        const QByteArrayView hash = line.first(blank);
        if (hashes && hash != forgotten() && !isHash(hash))
            continue;
        const QByteArrayView name = line.sliced(blank + 1);
        apply(entry, QByteArray::fromRawData(name.data(), name.size()),
              QByteArray::fromRawData(hash.data(), hash.size()));
    }
    entry.text = text;
    return remember(path, std::move(entry));
}

// Closes the file's handle; a close that reports a failure of the writes (a delayed write
// error) drops the records appended since the last sync and is told.
bool closeHandle(const QString &path)
{
    const auto it = handles().find(path);
    if (it == handles().end())
        return true;
    withdrawDescriptor(it->fd);
    const Handle handle = *it;
    handles().erase(it);
    if (::close(handle.fd) == 0)
        return true;
    const int err = errno;
    dropUnsynced(path, -1, handle.synced);
    forgetCached(path);
    noteFailure(path, err);
    return false;
}

// Writes the live records of the entry, whole, through a safe save.
bool rewrite(const QString &path, Cached entry)
{
    ConsultedFiles::wrote();
    closeHandle(path);
    forgetCached(path);
    QTx::SaveDevice file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        noteFailure(path, file.file().error());
        return false;
    }
    QByteArray text;
    QSet<QByteArray> written;
    QList<QByteArray> names;
    for (const QByteArray &name : std::as_const(entry.names)) {
        const auto hash = entry.byName.constFind(name);
        if (hash == entry.byName.cend() || written.contains(name))
            continue;
        written.insert(name);
        names.append(name);
        text += *hash + ' ' + name + '\n';
    }
    file.write(text);
    if (!file.commit()) {
        noteFailure(path, file.file().error());
        return false;
    }
    // Written whole and synced: nothing of it is waiting for a sync any more.
    closedUnsynced().remove(path);
    entry.names = names;
    entry.lines = names.size();
    entry.complete = text.size();
    entry.tooLarge = false;
    if (examine(path, entry.size, entry.modified))
        remember(path, std::move(entry));
    return true;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The file's handle for appending, opened (and a cut-short last line cut off) when there is
// none or the file at the path is no longer the one it names; with the file's size and time.
int appendHandle(const QString &path, const Cached &entry, qint64 &sizeNow, qint64 &modifiedNow)
{
    // A run that writes a record changes what the next one reads.
    ConsultedFiles::wrote();
    const QByteArray encoded = Path::encodedName(path);
    struct stat info;
    const bool exists = ::stat(encoded.constData(), &info) == 0;
    const auto it = handles().constFind(path);
    if (it != handles().cend()) {
        if (exists && info.st_dev == it->device && info.st_ino == it->inode) {
            examine(info, sizeNow, modifiedNow);
            return it->fd;
        }
        closeHandle(path);
    }
    if (handles().size() >= kMaxHandles) {
        // A build over many directories: closing loses nothing, the sync comes by name.
        const QHash<QString, Handle> open = handles();
        for (auto it = open.cbegin(); it != open.cend(); ++it) {
            const qint64 synced = closedUnsynced().value(it.key(), it->synced);
            if (closeHandle(it.key()))
                closedUnsynced().insert(it.key(), synced);
        }
    }
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        noteFailure(path, errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        noteFailure(path, S_ISREG(info.st_mode) ? errno : EINVAL);
        ::close(fd);
        return -1;
    }
    // What follows the last whole line was cut short: a record appended after it would join it.
    // The entry was read from this file (its size and time match), so it knows where that is.
    qint64 size = qint64(info.st_size), modified = 0;
    examine(info, size, modified);
    if (size > 0 && size == entry.size && modified == entry.modified && entry.complete < size) {
        if (::ftruncate(fd, entry.complete) != 0) {
            noteFailure(path, errno);
            ::close(fd);
            return -1;
        }
        size = entry.complete;
    }
    handles().insert(path, {fd, info.st_dev, info.st_ino, size});
    publishDescriptor(fd);
    sizeNow = size;
    // Cut short just now: the file is not the one read either way.
    modifiedNow = size == qint64(info.st_size) ? modified : -1;
    return fd;
}

// Appends one record line to the file and takes it into the kept entry, in place: a copy of
// the entry per record would make a build's records cost the square of their number.
bool append(const QString &path, const QByteArray &name, const QByteArray &hash)
{
    const Cached &current = readLog(path);
    if (current.tooLarge
        || (current.lines > kCompactLines && current.lines > kCompactRatio * current.byName.size())) {
        Cached entry = current;
        apply(entry, name, hash);
        return rewrite(path, std::move(entry));
    }
    qint64 before = 0, beforeModified = 0;
    const int fd = appendHandle(path, current, before, beforeModified);
    if (fd < 0)
        return false;
    if (before != current.size || beforeModified != current.modified) {
        // Changed since it was read (or cut short just now): read what is there now. (Within
        // a pass the file was read at its start, and another program may have written it.)
        forgetCached(path);
        readLog(path);
    }
    const QByteArray line = hash + ' ' + name + '\n';
    if (!writeAll(fd, line.constData(), line.size())) {
        const int err = errno;
        // No half line stays behind for the next record to join (when this fails, the next
        // opening cuts it off: it has no line end).
        [[maybe_unused]] const int cut = ::ftruncate(fd, before);
        noteFailure(path, err);
        closeHandle(path);
        forgetCached(path);
        return false;
    }
    struct stat info;
    qint64 size = 0, modified = 0;
    if (::fstat(fd, &info) != 0 || !examine(info, size, modified)) {
        forgetCached(path);
        return true;
    }
    // A file that did not exist (or could not be read) before has no entry yet.
    auto kept = cache().find(path);
    Cached &entry = kept != cache().end() ? *kept : remember(path, Cached());
    apply(entry, name, hash);
    entry.size = size;
    entry.modified = modified;
    entry.complete = size;
    entry.checkedIn = currentPass();
    return true;
}

QByteArray nameOf(const QString &outputPath)
{
    // The file name: what follows the last separator.
    return Path::encodedName(QStringView(outputPath).mid(outputPath.lastIndexOf(QLatin1Char('/')) + 1));
}

// The three record files of a directory.
enum Kind { Commands, Formed, Depends, KindCount };

QLatin1StringView fileNameOf(Kind kind)
{
    switch (kind) {
    case Commands:
        return QLatin1StringView("/.dravo_commands");
    case Formed:
        return QLatin1StringView("/.dravo_formed");
    case Depends:
    case KindCount:
        break;
    }
    return dependencyFileName();
}

// The record file of each kind that a pass looked up last, by the directory of the output as
// the caller wrote it (a clean absolute path): a build asks for one output after the other of
// the same directory, and the directory's file is then found without forming its path.
struct LastLookup
{
    QString directory;
    const Cached *entry = nullptr;
    quint64 pass = 0;
    quint64 generation = 0;
};
LastLookup g_lastLookup[KindCount];

// The live records of the kind's file beside the output (readLog of its path).
const Cached &logBeside(const QString &outputPath, Kind kind)
{
    const qsizetype slash = outputPath.lastIndexOf(QLatin1Char('/'));
    const QStringView directory = QStringView(outputPath).first(slash < 0 ? 0 : slash);
    const QStringView name = QStringView(outputPath).mid(slash + 1);
    // A name of "." or ".." (or none) takes the output's directory elsewhere.
    const bool plainName = slash > 0 && !name.isEmpty() && name != u"." && name != u"..";
    LastLookup &last = g_lastLookup[kind];
    const quint64 pass = currentPass();
    if (pass != 0 && plainName && last.entry && last.pass == pass && last.generation == g_cacheGeneration
        && directory == last.directory)
        return *last.entry;
    const Cached &entry = readLog(Path::absoluteDirectoryOf(outputPath) + fileNameOf(kind));
    if (pass != 0 && plainName && Path::isCleanAbsolute(directory) && entry.checkedIn == pass) {
        last.directory = directory.toString();
        last.entry = &entry;
        last.pass = pass;
        last.generation = g_cacheGeneration;
    } else {
        last.entry = nullptr;
    }
    return entry;
}

} // namespace

QString pathFor(const QString &outputPath)
{
    return Path::absoluteDirectoryOf(outputPath) + QStringLiteral("/.dravo_commands");
}

QByteArray hash(const QList<QStringList> &commands)
{
    // The bytes go to the hash in one piece: words in ASCII (nearly all) are copied as they
    // are, others converted as toUtf8() converts them.
    QByteArray bytes;
    qsizetype size = 0;
    for (const QStringList &command : commands) {
        for (const QString &word : command)
            size += word.size() + 1;
        ++size;
    }
    bytes.reserve(size);
    for (const QStringList &command : commands) {
        for (const QString &word : command) {
            if (QtPrivate::isAscii(word)) {
                const qsizetype at = bytes.size();
                bytes.resize(at + word.size());
                char *out = bytes.data() + at;
                for (const QChar c : word)
                    *out++ = char(c.unicode());
            } else {
                bytes += word.toUtf8();
            }
            bytes += '\0';
        }
        bytes += '\n';
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

namespace {

// The record of the output's name in the entry, in bytes of its own (the entry's may go with
// the entry).
// The record of the output's name in the entry, where the entry keeps it (null: none).
const QByteArray *findRecord(const Cached &entry, const QString &outputPath)
{
    // A short name in ASCII (nearly every output) is its own encoding: it is looked up from a
    // copy on the stack, as a build asks for three records of every output.
    const QStringView name = QStringView(outputPath).mid(outputPath.lastIndexOf(QLatin1Char('/')) + 1);
    char bytes[256];
    const auto find = [&entry](const QByteArray &key) -> const QByteArray * {
        const auto found = entry.byName.constFind(key);
        return found == entry.byName.cend() ? nullptr : &*found;
    };
    if (name.size() > qsizetype(sizeof bytes) || !QtPrivate::isAscii(name))
        return find(nameOf(outputPath));
    for (qsizetype i = 0; i < name.size(); ++i)
        bytes[i] = char(name[i].unicode());
    return find(QByteArray::fromRawData(bytes, name.size()));
}

QByteArray recordOf(const Cached &entry, const QString &outputPath)
{
    const QByteArray *found = findRecord(entry, outputPath);
    return found ? QByteArray(found->constData(), found->size()) : QByteArray();
}

} // namespace

QByteArray recorded(const QString &outputPath)
{
    return recordOf(logBeside(outputPath, Commands), outputPath);
}

namespace {

bool recordIn(const QString &path, const QString &outputPath, const QByteArray &hash, bool isAHash = true)
{
    const QByteArray name = nameOf(outputPath);
    if (name.isEmpty() || name.contains('\n') || name.contains('\r'))
        return false;
    if (isAHash ? hash.size() != kHashLength || !isHash(hash)
                : hash.isEmpty() || hash == forgotten() || hash.contains(' ') || hash.contains('\n'))
        return false;
    if (readLog(path).byName.value(name) == hash)
        return true;
    return append(path, name, hash);
}

QString formedPathFor(const QString &outputPath)
{
    return Path::absoluteDirectoryOf(outputPath) + QStringLiteral("/.dravo_formed");
}

} // namespace

bool record(const QString &outputPath, const QByteArray &hash)
{
    return recordIn(pathFor(outputPath), outputPath, hash);
}

QByteArray recordedFormation(const QString &outputPath)
{
    return recordOf(logBeside(outputPath, Formed), outputPath);
}

bool recordedFormationIs(const QString &outputPath, QByteArrayView key)
{
    const QByteArray *found = findRecord(logBeside(outputPath, Formed), outputPath);
    return found && !key.isEmpty() && QByteArrayView(*found) == key;
}

bool recordFormation(const QString &outputPath, const QByteArray &key)
{
    return recordIn(formedPathFor(outputPath), outputPath, key);
}

QByteArray recordedDependencies(const QString &outputPath)
{
    return recordOf(logBeside(outputPath, Depends), outputPath);
}

QByteArrayView recordedDependenciesInPlace(const QString &outputPath)
{
    const QByteArray *found = findRecord(logBeside(outputPath, Depends), outputPath);
    return found ? QByteArrayView(*found) : QByteArrayView();
}

QList<std::pair<QByteArrayView, QByteArrayView>> dependencyRecordsInPlace(const QString &outputPath)
{
    const Cached &entry = logBeside(outputPath, Depends);
    QList<std::pair<QByteArrayView, QByteArrayView>> records;
    records.reserve(entry.byName.size());
    QSet<QByteArrayView> taken;
    const bool repeats = entry.names.size() != entry.byName.size();
    for (const QByteArray &name : entry.names) {
        const auto found = entry.byName.constFind(name);
        if (found == entry.byName.cend())
            continue;
        if (repeats) {
            const qsizetype before = taken.size();
            taken.insert(QByteArrayView(found.key()));
            if (taken.size() == before)
                continue;
        }
        records.append({QByteArrayView(found.key()), QByteArrayView(*found)});
    }
    return records;
}

bool recordDependencies(const QString &outputPath, const QByteArray &word)
{
    return recordIn(Path::absoluteDirectoryOf(outputPath) + dependencyFileName(), outputPath, word, false);
}

void forget(const QString &outputPath)
{
    const QByteArray name = nameOf(outputPath);
    const QString path = pathFor(outputPath);
    if (!readLog(path).byName.contains(name))
        return;
    // A log removed since it was read (its output directory cleaned away) records nothing to
    // forget: there is no file to append to, and nothing failed.
    struct stat info;
    if (::stat(Path::encodedName(path).constData(), &info) != 0 && errno == ENOENT) {
        forgetCached(path);
        return;
    }
    append(path, name, forgotten());
}

void beginPass()
{
    if (g_openPasses++ == 0)
        ++g_pass;
}

void endPass()
{
    if (g_openPasses > 0)
        --g_openPasses;
}

bool sync()
{
    bool ok = true;
    // A record the disk did not take (the sync or the close fails) is dropped, never left for a
    // later build to trust: its output is only built again. The bytes there before stay.
    const QStringList open = handles().keys();
    for (const QString &path : open) {
        const Handle handle = handles().value(path);
        if (::fdatasync(handle.fd) != 0) {
            const int err = errno;
            ok = false;
            dropUnsynced(path, handle.fd, closedUnsynced().value(path, handle.synced));
            forgetCached(path);
            noteFailure(path, err);
            closedUnsynced().remove(path);
        }
        if (!closeHandle(path))
            ok = false;
    }
    for (auto it = closedUnsynced().cbegin(); it != closedUnsynced().cend(); ++it) {
        const int fd = ::open(Path::encodedName(it.key()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // removed since (a clean): nothing of it to keep
        if (::fdatasync(fd) != 0) {
            const int err = errno;
            ok = false;
            dropUnsynced(it.key(), -1, it.value());
            forgetCached(it.key());
            noteFailure(it.key(), err);
        }
        ::close(fd);
    }
    closedUnsynced().clear();
    return ok;
}

QStringList takeFailures()
{
    return std::exchange(failures(), QStringList());
}

void syncOnInterruption()
{
    struct sigaction action = {};
    action.sa_handler = syncThenLeave;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue; // left ignored (nohup, a background job)
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace CommandLog
