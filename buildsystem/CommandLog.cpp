#include "buildsystem/CommandLog.h"

#include "foundation/Path.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace CommandLog {

namespace {

constexpr qsizetype kHashLength = 40;
// A record file longer than this is not read (it is then rewritten with the current line):
// the log of one directory never needs more.
constexpr qint64 kMaxLogSize = 16 * 1024 * 1024;

using Lines = QList<std::pair<QByteArray, QByteArray>>;

// The files read last, by path, with the size and time they had: a build checks every output
// of a directory against the same file, which is read once while it does not change.
struct Cached
{
    qint64 size;
    QDateTime modified;
    Lines lines;
};
QHash<QString, Cached> &cache()
{
    static QHash<QString, Cached> files;
    return files;
}
constexpr qsizetype kMaxCachedFiles = 256;

void remember(const QString &path, const Lines &lines)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    if (cache().size() >= kMaxCachedFiles)
        cache().clear();
    cache().insert(path, Cached{info.size(), info.lastModified(), lines});
}

// The lines of the record file as {file name, hash}, in file order; damaged lines dropped.
Lines readLog(const QString &path)
{
    const QFileInfo info(path);
    const auto found = cache().constFind(path);
    if (found != cache().cend() && info.isFile() && info.size() == found->size
        && info.lastModified() == found->modified)
        return found->lines;
    Lines lines;
    QFile file(path);
    if (file.size() > kMaxLogSize || !file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.size() < kHashLength + 2 || line[kHashLength] != ' ')
            continue;
        const QByteArray hash = line.left(kHashLength);
        if (!std::all_of(hash.cbegin(), hash.cend(),
                         [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
            continue;
        lines.append({line.mid(kHashLength + 1), hash});
    }
    remember(path, lines);
    return lines;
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
    return QFile::encodeName(QFileInfo(outputPath).fileName());
}

} // namespace

QString pathFor(const QString &outputPath)
{
    return Path::absoluteDirectoryOf(outputPath) + QStringLiteral("/.dravo_commands");
}

QByteArray hash(const QList<QStringList> &commands)
{
    QCryptographicHash sha(QCryptographicHash::Sha1);
    for (const QStringList &command : commands) {
        for (const QString &word : command) {
            sha.addData(word.toUtf8());
            sha.addData(QByteArrayView("\0", 1));
        }
        sha.addData(QByteArrayView("\n", 1));
    }
    return sha.result().toHex();
}

QByteArray recorded(const QString &outputPath)
{
    const QByteArray name = nameOf(outputPath);
    for (const auto &[file, hash] : readLog(pathFor(outputPath)))
        if (file == name)
            return hash;
    return {};
}

bool record(const QString &outputPath, const QByteArray &hash)
{
    const QByteArray name = nameOf(outputPath);
    if (name.isEmpty() || name.contains('\n') || name.contains('\r') || hash.size() != kHashLength)
        return false;
    Lines lines = readLog(pathFor(outputPath));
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
    Lines lines = readLog(pathFor(outputPath));
    const qsizetype before = lines.size();
    lines.removeIf([&](const auto &line) { return line.first == name; });
    if (lines.size() != before)
        writeLog(pathFor(outputPath), lines);
}

} // namespace CommandLog
