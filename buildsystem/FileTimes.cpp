// File times and the up-to-date rule.
#include "buildsystem/BuildSystem.h"

#include "buildsystem/Builder.h"
#include "foundation/Path.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString resolve(const QString &directory, const QString &name)
{
    // Dependency files list absolute names: those need no file engine.
    if (name.startsWith(QLatin1Char('/')))
        return name;
    // What QDir(directory).filePath(name) gives for a plain relative name and a directory
    // without a separator at its end; anything else (a resource name, an empty text, ".")
    // takes that way.
    if (!name.isEmpty() && !name.startsWith(QLatin1Char(':')) && !directory.isEmpty()
        && !directory.endsWith(QLatin1Char('/'))) {
        // One allocation of the final size, not one per operand.
        QString path;
        path.reserve(directory.size() + 1 + name.size());
        path.append(directory).append(QLatin1Char('/')).append(name);
        return path;
    }
    return QDir::isAbsolutePath(name) ? name : QDir(directory).filePath(name);
}

// The key of a file's time: its absolute, clean path.
QString fileTimeKey(const QString &path)
{
    return Path::isCleanAbsolute(path) ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The slot of a text in the table of texts met before: by the address of its characters.
size_t seenSlot(const QString &text, size_t mask)
{
    const auto address = reinterpret_cast<quintptr>(text.constData());
    return (address >> 4 ^ address >> 16) & mask;
}

} // namespace

const QMap<QString, FileTime> &BuildSystem::fileTimes() const
{
    for (const auto &[path, time] : std::as_const(m_fileTimesRead))
        m_fileTimes.insert(fileTimeKey(path), time);
    m_fileTimesRead.clear();
    return m_fileTimes;
}

QString BuildSystem::examinedPath(const QString &directory, const QString &name)
{
    return resolve(directory, name);
}

void BuildSystem::forgetFileTimes()
{
    m_directories.clear();
    m_examined.clear();
    m_examinedEntries.clear();
    m_seen.clear();
}

void BuildSystem::expectExaminedFiles(int steps)
{
    if (steps <= 0)
        return;
    // A compile examines its output and its input, and the headers its dependency file lists
    // are mostly shared with the other files of the project. (A hash reserved for n files
    // takes between n and 2n before it grows.)
    const qsizetype files = 2 * qsizetype(steps) + 64;
    m_examined.reserve(files);
    // The times read take the inputs, and then the outputs once more when a link or an archive
    // step reads them: a list that grows past its reservation copies itself at twice the size.
    m_fileTimesRead.reserve(m_fileTimesRead.size() + files + steps);
    // The texts' table as it would grow while the files are examined (see examine()).
    size_t slotCount = 1024;
    while (slotCount < 4096 && slotCount < 4 * size_t(files))
        slotCount *= 2;
    if (m_cachingFileTimes && m_seen.size() < slotCount)
        growSeen(slotCount);
}

void BuildSystem::growSeen(size_t size)
{
    // Slots move with the table's size: the texts are placed again in the larger table.
    std::vector<Examined *> grown(std::max<size_t>({1024, 2 * m_seen.size(), size}));
    const size_t mask = grown.size() - 1;
    for (Examined *old : m_seen) {
        if (old)
            grown[seenSlot(old->name, mask)] = old;
    }
    m_seen.swap(grown);
}

BuildSystem::Examined &BuildSystem::examine(const QString &path)
{
    if (!m_cachingFileTimes)
        forgetFileTimes();
    // Texts of their own (not static or borrowed characters) are looked up by address first.
    const bool owned = path.data_ptr().isMutable();
    Examined **slot = nullptr;
    if (m_cachingFileTimes && owned) {
        if (m_seen.empty())
            growSeen();
        slot = &m_seen[seenSlot(path, m_seen.size() - 1)];
        if (*slot && (*slot)->name.constData() == path.constData() && (*slot)->name.size() == path.size())
            return **slot;
    }
    Examined *&entry = m_examined[path];
    if (!entry) {
        entry = &m_examinedEntries.emplace_back();
        entry->name = path;
        // Through the directories' handles only while they are kept with the entries.
        if (m_cachingFileTimes)
            FileTime::ofFile(path, entry->time, m_directories);
        else
            FileTime::ofFile(path, entry->time);
        // The table grows with the files examined (four slots for each), up to 4,096 slots:
        // a small build touches only the memory it needs.
        if (slot && m_seen.size() < 4096 && m_seen.size() < 4 * size_t(m_examined.size())) {
            growSeen();
            slot = &m_seen[seenSlot(path, m_seen.size() - 1)];
        }
    }
    // Only the kept text takes a slot: a path made for this lookup alone is not held.
    if (slot && entry->name.constData() == path.constData())
        *slot = entry;
    return *entry;
}

bool BuildSystem::exists(const QString &directory, const QString &name, QString &path, FileTime &time,
                         Builder *builder, bool quiet)
{
    path = resolve(directory, name);
    const Examined &e = examine(path);
    if (e.name.constData() != path.constData())
        path = e.name;
    if (!e.time.isNull()) {
        time = e.time;
        return true;
    }
    if (!quiet)
        builder->message(name + QStringLiteral(" does not exist."));
    return false;
}

bool BuildSystem::upToDate(const QString &directory, const QString &target, const FileTime &targetTime,
                           const QStringList &dependencies, Builder *builder, bool quiet)
{
    for (const QString &dependency : dependencies) {
        Examined &e = examine(resolve(directory, dependency));
        if (e.time.isNull()) {
            if (!quiet)
                builder->message(dependency + QStringLiteral(" does not exist."));
            return false;
        }
        if (!e.inFileTimes) {
            m_fileTimesRead.append({e.name, e.time});
            e.inFileTimes = true;
        }
        if (e.time > targetTime) {
            if (!quiet)
                builder->message(dependency + QStringLiteral(" is newer than ") + target + QLatin1Char('.'));
            return false;
        }
    }
    return true;
}

bool BuildSystem::exists(const QString &directory, const QString &name, QString &path, QDateTime &time,
                         Builder *builder, bool quiet)
{
    FileTime t;
    if (!exists(directory, name, path, t, builder, quiet))
        return false;
    time = t.toDateTime();
    return true;
}

bool BuildSystem::upToDate(const QString &directory, const QString &target, const QDateTime &targetTime,
                           const QStringList &dependencies, Builder *builder, bool quiet)
{
    return upToDate(directory, target, FileTime::fromDateTime(targetTime), dependencies, builder, quiet);
}
