#include "buildsystem/CommandLog.h"

#include "foundation/Path.h"

#include <QCryptographicHash>
#include <QHash>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

#include <sys/stat.h>

namespace CommandLog {

namespace {

constexpr qsizetype kHashLength = 40;
// A record file longer than this is not read (it is then rewritten with the current line):
// the log of one directory never needs more.
constexpr qint64 kMaxLogSize = 16 * 1024 * 1024;

using Lines = QList<std::pair<QByteArray, QByteArray>>;

// The files read last, by path, with the size and modification time they had: a build checks
// every output of a directory against the same file, which is read once while it does not
// change. Each output's first line is found by name.
struct Cached
{
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    Lines lines;
    QHash<QByteArray, QByteArray> byName;
};
QHash<QString, Cached> &cache()
{
    static QHash<QString, Cached> files;
    return files;
}
constexpr qsizetype kMaxCachedFiles = 256;

// The size and time of a regular file; false for anything else.
bool examine(const QString &path, qint64 &size, qint64 &modified)
{
    struct stat info;
    if (::stat(Path::encodedName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = qint64(info.st_size);
    modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

const Cached &remember(const QString &path, const Lines &lines)
{
    static const Cached none;
    Cached entry;
    if (!examine(path, entry.size, entry.modified))
        return none;
    if (cache().size() >= kMaxCachedFiles)
        cache().clear();
    entry.lines = lines;
    for (const auto &[name, hash] : lines)
        if (!entry.byName.contains(name))
            entry.byName.insert(name, hash);
    return *cache().insert(path, std::move(entry));
}

// The record file as {file name, hash} lines, in file order, damaged lines dropped.
const Cached &readLog(const QString &path)
{
    static const Cached none;
    qint64 size = 0, modified = 0;
    if (!examine(path, size, modified))
        return none;
    const auto found = cache().constFind(path);
    if (found != cache().cend() && size == found->size && modified == found->modified)
        return *found;
    Lines lines;
    QFile file(path);
    if (size > kMaxLogSize || !file.open(QIODevice::ReadOnly))
        return none;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.size() < kHashLength + 2 || line[kHashLength] != ' ')
            continue;
        const QByteArray hash = line.left(kHashLength);
        if (!std::all_of(hash.cbegin(), hash.cend(),
                         [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
            continue;
        lines.append({line.mid(kHashLength + 1), hash});
    }
    return remember(path, lines);
}

bool writeLog(const QString &path, const Lines &lines)
{
    cache().remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const auto &[name, hash] : lines)
        file.write(hash + ' ' + name + '\n');
    if (!file.commit())
        return false;
    remember(path, lines);
    return true;
}

QByteArray nameOf(const QString &outputPath)
{
    // The file name: what follows the last separator.
    return QFile::encodeName(outputPath.mid(outputPath.lastIndexOf(QLatin1Char('/')) + 1));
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

QByteArray recorded(const QString &outputPath)
{
    return readLog(pathFor(outputPath)).byName.value(nameOf(outputPath));
}

bool record(const QString &outputPath, const QByteArray &hash)
{
    const QByteArray name = nameOf(outputPath);
    if (name.isEmpty() || name.contains('\n') || name.contains('\r') || hash.size() != kHashLength)
        return false;
    Lines lines = readLog(pathFor(outputPath)).lines;
    bool replaced = false;
    for (auto &line : lines) {
        if (line.first == name) {
            if (line.second == hash)
                return true;
            line.second = hash;
            replaced = true;
        }
    }
    if (!replaced)
        lines.append({name, hash});
    return writeLog(pathFor(outputPath), lines);
}

void forget(const QString &outputPath)
{
    const QByteArray name = nameOf(outputPath);
    Lines lines = readLog(pathFor(outputPath)).lines;
    const qsizetype before = lines.size();
    lines.removeIf([&](const auto &line) { return line.first == name; });
    if (lines.size() != before)
        writeLog(pathFor(outputPath), lines);
}

} // namespace CommandLog
