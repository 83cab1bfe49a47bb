#include "foundation/PackageMaintainer.h"

#include "foundation/Archive2.h"
#include "foundation/ArgParse.h"
#include "foundation/Compress.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <ctime>
#include <limits>
#include <ostream>

#include <sys/stat.h>

namespace {

QByteArray local(const QString &text)
{
    return QFile::encodeName(text);
}

// The sort order of every listing: names ignoring case, as the package has always had them.
constexpr QDir::SortFlags kSort = QDir::Name | QDir::IgnoreCase;

// Removes the file when it is still there at the end of the scope.
struct RemoveOnExit {
    QString path;
    ~RemoveOnExit()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

PackageMaintainer::PackageMaintainer(ErrorReporter &reporter, FILE *out)
    : m_reporter(reporter)
    , m_out(out)
{
}

bool PackageMaintainer::addArgument(const QString &argument)
{
    const QFileInfo info(argument);
    if (info.isDir()) {
        QString directory = argument;
        while (directory.size() > 1 && directory.endsWith(QLatin1Char('/')))
            directory.chop(1);
        addFilesFromDirectory(directory);
        return true;
    }
    if (info.exists()) {
        m_fileList.append(info.path() + QLatin1Char('/') + info.fileName());
        return true;
    }
    const QString directory = info.path();
    const QDir dir(directory);
    if (!dir.exists()) {
        m_reporter.error() << "can't open " << local(directory).constData() << std::endl;
        return false;
    }
    const QStringList names = dir.entryList({info.fileName()}, QDir::Files, kSort);
    for (const QString &name : names)
        m_fileList.append(directory + QLatin1Char('/') + name);
    return true;
}

void PackageMaintainer::addFilesFromDirectory(const QString &directory)
{
    // Depth first, with an explicit stack: each directory's entries are taken in sorted order
    // and a subdirectory is walked where it stands among them.
    struct Level {
        QString path;
        QFileInfoList entries;
        qsizetype next = 0;
    };
    QList<Level> stack;
    stack.append({directory, QDir(directory).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, kSort), 0});
    while (!stack.isEmpty()) {
        Level &level = stack.last();
        if (level.next == level.entries.size()) {
            stack.removeLast();
            continue;
        }
        const QFileInfo entry = level.entries.at(level.next++);
        const QString path = level.path + QLatin1Char('/') + entry.fileName();
        // A symbolic link to a directory above would be walked for ever; links are taken as
        // files, and a directory link is not descended.
        if (entry.isDir() && !entry.isSymLink())
            stack.append({path, QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, kSort), 0});
        else if (!entry.isDir())
            m_fileList.append(path);
    }
}

QString PackageMaintainer::ctimeText(qint64 seconds)
{
    const std::time_t t = std::time_t(seconds);
    std::tm broken{};
    if (!::localtime_r(&t, &broken))
        return QString();
    char text[64];
    if (std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &broken) == 0)
        return QString();
    return QString::fromLatin1(text);
}

bool PackageMaintainer::wildcardFound(const QString &wildcard, const QString &name)
{
    // Wildcard grammar: "*" any run of characters ("/" too), "?" any one character, "[...]" a
    // set ("[!...]" or "[^...]" its complement); every other character stands for itself.
    QString pattern;
    for (qsizetype i = 0; i < wildcard.size(); ++i) {
        const QChar c = wildcard.at(i);
        if (c == QLatin1Char('*')) {
            pattern += QStringLiteral(".*");
        } else if (c == QLatin1Char('?')) {
            pattern += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = wildcard.indexOf(QLatin1Char(']'), i + 2);
            if (end < 0) {
                pattern += QStringLiteral("\\[");
                continue;
            }
            QString set = wildcard.mid(i + 1, end - i - 1);
            if (set.startsWith(QLatin1Char('!')))
                set[0] = QLatin1Char('^');
            set.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            pattern += QLatin1Char('[') + set + QLatin1Char(']');
            i = end;
        } else {
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    const QRegularExpression expression(pattern, QRegularExpression::DotMatchesEverythingOption);
    return expression.isValid() && expression.match(name).hasMatch();
}

bool PackageMaintainer::extractable(const QByteArray &name)
{
    if (name.isEmpty() || name.startsWith('/'))
        return false;
    const QString cleaned = QDir::cleanPath(QFile::decodeName(name));
    return cleaned != QLatin1String(".") && cleaned != QLatin1String("..")
        && !cleaned.startsWith(QLatin1String("../"));
}

bool PackageMaintainer::readMember(const Archive2 &archive, int index, QByteArray &bytes)
{
    const ArchiveChunk2 &member = archive.members.at(index);
    bytes.resize(member.size);
    return archive.file && std::fseek(archive.file, member.offset, SEEK_SET) == 0
        && std::fread(bytes.data(), 1, size_t(member.size), archive.file) == size_t(member.size);
}

int PackageMaintainer::run(Mode mode, const QString &packageName, const QString &outputName)
{
    QString readName = packageName;
    RemoveOnExit decompressed;
    if (QTx::isCompressedFile(Path(packageName))) {
        // The expanded copy goes beside the package as "<package>.decompressed", unless a file
        // of that name exists (it is not ours to replace and delete) or the directory takes no
        // new file (a package in a read-only place is still listed): then a new file of our own
        // beside it or in the temporary directory.
        const QString beside = packageName + QStringLiteral(".decompressed");
        bool expanded = false;
        for (int attempt = 0; attempt < 2 && !expanded; ++attempt) {
            if (attempt == 0)
                readName = QFileInfo::exists(beside) ? QTx::getTemporaryFilename(QFileInfo(packageName).absolutePath()) : beside;
            else
                readName = QTx::getTemporaryFilename(QString());
            if (readName.isEmpty())
                continue;
            expanded = QTx::decompressFile(Path(packageName), Path(readName));
            // Every name tried was free or made here: a failed try leaves nothing behind.
            if (expanded)
                decompressed.path = readName;
            else
                QFile::remove(readName);
        }
        if (!expanded) {
            m_reporter.fatal() << "bad header in package " << local(packageName).constData() << std::endl;
            return 1;
        }
    }

    Archive2 input;
    FILE *stream = std::fopen(local(readName).constData(), "rb");
    // Listing shows every name as stored (a packaged solution may hold "../" members); every
    // other mode that uses names as paths checks them itself.
    const int opened = input.open(stream, readName, true);
    if (opened == 1 || opened == 2) {
        m_reporter.fatal() << (opened == 1 ? "bad header in package " : "bad table of contents in package ")
                           << local(readName).constData() << std::endl;
        input.close();
        return 1;
    }

    int status = 0;
    switch (mode) {
    case List:
        list(input);
        break;
    case Create:
    case Remove:
    case Replace:
        status = update(mode, input, outputName);
        break;
    case Extract:
        status = extract(input, outputName);
        break;
    case Output:
        output(input, outputName);
        break;
    }
    input.close();
    return status;
}

int PackageMaintainer::update(Mode mode, Archive2 &input, const QString &outputName)
{
    bool failed = false;
    QList<bool> dropped(input.members.size(), false);
    if (mode == Remove || mode == Replace) {
        for (const QString &entry : std::as_const(m_fileList)) {
            const QByteArray name = local(entry);
            bool found = false;
            for (qsizetype i = 0; i < input.members.size(); ++i) {
                if (!dropped[i] && input.members.at(i).name == name) {
                    dropped[i] = true;
                    found = true;
                    break;
                }
            }
            if (!found && mode == Remove) {
                m_reporter.warning() << name.constData() << " not in archive." << std::endl;
                failed = true;
            }
        }
    }

    Archive2 output;
    if (mode != Create) {
        for (qsizetype i = 0; i < input.members.size(); ++i) {
            const ArchiveChunk2 &m = input.members.at(i);
            if (!dropped[i])
                output.addMember(m.sourcePath, m.name, m.offset, m.size, m.readOnly, m.mtime);
        }
    }
    if (mode != Remove) {
        // The package being written may lie among the files to pack (a directory packed into
        // itself): it is skipped, else each run would pack the old package into the new one.
        struct stat package;
        const bool packageExists = ::stat(local(outputName).constData(), &package) == 0;
        for (const QString &entry : std::as_const(m_fileList)) {
            const QByteArray name = local(entry);
            // Only regular files: opening a FIFO would wait for a writer.
            struct stat st;
            bool readable = ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
            if (readable && packageExists && st.st_dev == package.st_dev && st.st_ino == package.st_ino) {
                m_reporter.warning() << name.constData() << ": file is the archive; not packed" << std::endl;
                continue;
            }
            if (readable) {
                FILE *file = std::fopen(name.constData(), "rb");
                readable = file && ::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
                if (file)
                    std::fclose(file);
            }
            if (!readable) {
                m_reporter.error() << "can't open " << name.constData() << " for reading" << std::endl;
                failed = true;
                continue;
            }
            if (st.st_size > std::numeric_limits<int32_t>::max()
                || !output.addMember(entry, name, 0, int32_t(st.st_size), (st.st_mode & 0600) == 0400,
                                     int32_t(st.st_mtime))) {
                m_reporter.error() << "can't add " << name.constData() << " to the package" << std::endl;
                failed = true;
                continue;
            }
            if (verbose)
                std::fprintf(m_out, "adding %s\n", name.constData());
        }
    }
    if (failed)
        return 0;

    // The archive is written to a file of its own beside the package and compressed over the
    // package (written aside and renamed) only when complete, so the old package stays whole
    // until the new one replaces it.
    const QString directory = QFileInfo(outputName).absolutePath();
    RemoveOnExit temporary{QTx::getTemporaryFilename(directory)};
    if (temporary.path.isEmpty()) {
        m_reporter.fatal() << "can't create a temporary file in " << local(directory).constData() << std::endl;
        return 1;
    }
    if (output.write(temporary.path) != 0) {
        output.close();
        m_reporter.fatal() << QByteArray(output.errorText).trimmed().constData() << std::endl;
        return 1;
    }
    output.close();
    QString reason;
    if (!QTx::compressFile(Path(temporary.path), Path(outputName), &reason)) {
        m_reporter.fatal() << "write error on " << local(outputName).constData()
                           << (reason.isEmpty() ? QByteArray() : ": " + reason.section(QStringLiteral("\": "), 1).toLocal8Bit()).constData()
                           << std::endl;
        return 1;
    }
    return 0;
}

void PackageMaintainer::list(const Archive2 &input)
{
    unsigned long total = 0;
    for (const ArchiveChunk2 &m : input.members) {
        std::fprintf(m_out, "%s  %8lu  %s  %s\n", m.readOnly ? "ro" : "rw", (unsigned long)(uint32_t(m.size)),
                     ctimeText(m.mtime).toLatin1().constData(), m.name.constData());
        total += (unsigned long)(uint32_t(m.size));
    }
    if (!input.members.isEmpty())
        std::fprintf(m_out, "%d Files, %d Bytes\n", int(input.members.size()), int(total));
}

int PackageMaintainer::extract(const Archive2 &input, const QString &directory)
{
    if (directory.isEmpty()) {
        m_reporter.error() << "output directory not specified" << std::endl;
        return 0;
    }
    int status = 0;
    for (int i = 0; i < int(input.members.size()); ++i) {
        const ArchiveChunk2 &m = input.members.at(i);
        // A member written above the output directory (or anywhere, by an absolute name) could
        // replace any file the user may write.
        if (!extractable(m.name)) {
            m_reporter.error() << "unsafe member name " << m.name.constData() << std::endl;
            status = 1;
            continue;
        }
        // Written under its cleaned name: "a/../b" is b, whether or not a exists.
        const QString target = directory + QLatin1Char('/') + QDir::cleanPath(QFile::decodeName(m.name));
        QByteArray bytes;
        if (!readMember(input, i, bytes)) {
            m_reporter.fatal() << "read error on " << local(input.fileName).constData() << std::endl;
            return 1;
        }
        QTx::makeDir(QFileInfo(target).absolutePath());
        // The file there is replaced only by a whole new one: a failure keeps it.
        QString why;
        if (!QTx::replaceWithFile(target, bytes, m.readOnly, m.mtime, &why)) {
            m_reporter.error() << local(why).constData() << std::endl;
            return 1;
        }
    }
    return status;
}

void PackageMaintainer::output(const Archive2 &input, const QString &wildcard)
{
    if (wildcard.isEmpty()) {
        m_reporter.error() << "file not specified" << std::endl;
        return;
    }
    for (int i = 0; i < int(input.members.size()); ++i) {
        if (!wildcardFound(wildcard, QFile::decodeName(input.members.at(i).name)))
            continue;
        QByteArray bytes;
        if (readMember(input, i, bytes))
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    }
    std::fflush(m_out);
}
