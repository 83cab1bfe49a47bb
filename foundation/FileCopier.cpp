#include "foundation/FileCopier.h"

#include "foundation/MacroSystem.h"
#include "foundation/QTxFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool statFile(const QString &path, struct stat &st, bool followLinks)
{
    const QByteArray name = QFile::encodeName(path);
    return (followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) == 0;
}

// Splits the text into lines at "\n", "\r\n" or a lone "\r"; a last line without a line end
// is a line too, an empty text has none.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

QString FileCopier::targetPath(const QString &source, const QString &destination, bool intoDirectory)
{
    struct stat st;
    if (intoDirectory && statFile(destination, st, true) && S_ISDIR(st.st_mode))
        return destination + QLatin1Char('/') + QFileInfo(source).fileName();
    return destination;
}

bool FileCopier::sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (!statFile(a, sa, true) || !statFile(b, sb, true))
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

FileCopier::Result FileCopier::copy(const QString &source, const QString &destination, QString *error)
{
    const QString target = targetPath(source, destination, true);
    if (sameFile(source, target))
        return SameFile;
    if (::access(QFile::encodeName(source).constData(), R_OK) != 0)
        return CantCopy;
    // The old program removed the destination first; now it stays until the copy is whole.
    return QTx::copyFile(source, target, false, true, error) ? Copied : CantCopy;
}

FileCopier::Result FileCopier::copyExpandingMacros(const QString &source, const QString &destination,
                                                   const MacroMap &macros, QString *error)
{
    if (sameFile(source, destination))
        return SameFile;

    // The whole source is read before the destination is touched.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || in.size() > maxTextSize)
        return CantRead;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return CantRead;
    in.close();

    // Every byte that no macro replaces is copied as it stands: text that is UTF-8 is read as
    // UTF-8 (a byte-order mark kept), any other as Latin-1, which maps each byte to a character
    // and back, whatever the locale.
    const auto flags = QStringConverter::Flag::ConvertInitialBom;
    QStringDecoder utf8(QStringConverter::Utf8, flags);
    QString decoded = utf8(bytes);
    const bool isUtf8 = !utf8.hasError();
    if (!isUtf8)
        decoded = QString::fromLatin1(bytes);
    const QStringList lines = splitLines(decoded);
    QString text;
    for (const QString &line : lines) {
        text += macroSystem ? macroSystem->replaceMacros(macros, line, false, false) : line;
        text += QLatin1Char('\n');
    }
    // A value that Latin-1 cannot hold goes into a Latin-1 text as UTF-8.
    QByteArray out;
    if (isUtf8) {
        out = QStringEncoder(QStringConverter::Utf8, flags)(text);
    } else {
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size();) {
            if (text.at(i).unicode() < 0x100) {
                out += char(text.at(i++).unicode());
                continue;
            }
            qsizetype end = i;
            while (end < text.size() && text.at(end).unicode() >= 0x100)
                ++end;
            out += QStringView(text).mid(i, end - i).toUtf8();
            i = end;
        }
    }

    struct stat st;
    if (statFile(destination, st, true) && S_ISDIR(st.st_mode))
        return CantWrite;
    QTx::SafeSaveFile file(destination);
    file.setReplaceName(true);
    if (!file.open() || !file.write(out) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return CantWrite;
    }
    QTx::copyFileModeAndTime(source, destination);
    return Copied;
}

QString FileCopier::message(Result result, const QString &source, const QString &destination)
{
    const QString quote = QStringLiteral("\"");
    switch (result) {
    case Copied:
        break;
    case SameFile:
        return QStringLiteral("dravocopy failed: can't copy ") + quote + source + quote + QStringLiteral(" to itself");
    case CantCopy:
        return QStringLiteral("dravocopy failed: can't copy ") + quote + source + quote + QStringLiteral(" to ")
            + quote + destination + quote;
    case CantRead:
        return QStringLiteral("dravocopy failed: can't read from ") + quote + source + quote + QStringLiteral(" ");
    case CantWrite:
        return QStringLiteral("dravocopy failed: can't write to ") + quote + destination + quote + QStringLiteral(" ");
    }
    return QString();
}
