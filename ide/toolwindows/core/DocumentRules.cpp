/*
 * Judges bytes, paths and names for the document code and builds its question texts. The functions
 * keep no state, so they can be called in any order. fileIsPlainText feeds isPlainText block by
 * block, and the path helpers work on the text of the path alone.
 */
#include "ide/toolwindows/core/DocumentRules.h"

#include <QFile>
#include <QFileInfo>

namespace documents {

namespace {

constexpr bool plainByte(unsigned char c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0xB7;
}

} // namespace

bool isPlainText(const QByteArray &bytes)
{
    for (char c : bytes)
        if (!plainByte(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool fileIsPlainText(const QString &osPath)
{
    QFile file(osPath);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    constexpr qint64 block = 1 << 16;
    while (!file.atEnd()) {
        const QByteArray bytes = file.read(block);
        // An empty block before the end means the read failed. The loop stops there, and the file
        // counts as plain on the strength of the blocks already passed.
        if (bytes.isEmpty())
            break;
        if (!isPlainText(bytes))
            return false;
    }
    return true;
}

QString untitledName(const QString &pattern, int count)
{
    return pattern.arg(count);
}

QString sessionFileFor(const QString &solutionFile)
{
    const QFileInfo info(solutionFile);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    // For a bare file name path() is ".", so "blinky.wzp" gives "./blinky.wzs".
    return info.path() + QLatin1Char('/') + base + QStringLiteral(".wzs");
}

// The comparison is case-sensitive: "blinky.WZP" is Other, as is a name without a dot, whose
// suffix is empty.
HandOff handOffKind(const QString &path)
{
    // The last suffix, as the session naming and the launcher read it: blinky.rev.wzp and
    // x.tar.wzp are solutions too.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("wzp"))
        return HandOff::Solution;
    if (suffix == QLatin1String("wzq"))
        return HandOff::Package;
    return HandOff::Other;
}

QString packageNameOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Cuts at the first dot, unlike sessionFileFor: "arm.1.2.wzq" gives "arm". A name that starts
    // with a dot gives an empty string.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString notPlainTextMessage(const QString &osPath)
{
    return QStringLiteral("The file ") + osPath +
           QStringLiteral(" does not appear to be plain ASCII text.\n\nHow would you like to open this file?");
}

QString reloadMessage(const QString &osPath, const QString &ideName, bool modifiedHere)
{
    if (modifiedHere)
        return osPath + QStringLiteral("\n\nThis file has been modified within ") + ideName +
               QStringLiteral(" and has also been modified externally.\n\nDo you want ") + ideName +
               QStringLiteral(" to re-load this file?");
    return osPath + QStringLiteral("\n\nDo you want ") + ideName + QStringLiteral(" to re-load this file?");
}

QString unsavedEditsMessage(const QStringList &fileNames)
{
    QStringList lines;
    for (const QString &name : fileNames)
        lines << QStringLiteral("   ") + name;
    return QStringLiteral("The following files have been edited but not saved:\n\n") + lines.join(QLatin1Char('\n'));
}

} // namespace documents
