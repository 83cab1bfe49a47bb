/*
 * Turns settings text into caret-style numbers and guide columns, and file names into indentation
 * language names, with independent functions that meet unrecognised text with a default or by
 * dropping it.
 */
#include "ide/editor/core/CodeEditSettings.h"

#include <QRegularExpression>

namespace CodeEditSettingsText {

int decodeCaretStyle(const QString &text)
{
    int style = text.contains(QLatin1String("Vertical")) ? CodeEditSettings::VerticalBar
                : text.contains(QLatin1String("Block"))  ? CodeEditSettings::Block
                                                         : CodeEditSettings::Underline;
    if (text.contains(QLatin1String("Blinking")))
        style |= CodeEditSettings::Blinks;
    return style;
}

QList<int> decodeColumnGuides(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;:]"));
    QList<int> columns;
    // Order and duplicates are kept: "80, 100;x:80" gives 80, 100 and 80.
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int column = part.trimmed().toInt(&ok, 10);
        if (ok)
            columns << column;
    }
    return columns;
}

QString indentLanguage(const QString &fileName, const QString &assemblerFileType, bool *assembly)
{
    // Cleared first, so every return leaves the flag defined; a null pointer means the caller
    // doesn't want it.
    if (assembly)
        *assembly = false;
    auto endsWith = [&](const char *ending) { return fileName.endsWith(QLatin1String(ending), Qt::CaseSensitive); };
    if (endsWith(".java"))
        return QStringLiteral("Java");
    for (const char *ending : {".c", ".h", ".cpp", ".cxx", ".cc"}) {
        if (endsWith(ending))
            return QStringLiteral("C and C++");
    }
    bool isAssembly = endsWith(".s") || endsWith(".asm") || endsWith(".inc");
    // The empty check is needed because each string ends with the empty string, which would turn
    // every remaining name into assembly.
    if (!isAssembly && !assemblerFileType.isEmpty())
        isAssembly = fileName.endsWith(assemblerFileType, Qt::CaseSensitive);
    if (isAssembly) {
        if (assembly)
            *assembly = true;
        return QStringLiteral("Assembly Language");
    }
    return QStringLiteral("Default");
}

} // namespace CodeEditSettingsText
