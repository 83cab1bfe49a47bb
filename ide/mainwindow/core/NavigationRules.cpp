/*
 * Derives file candidates, quoted identifiers and search parameters from plain text, without
 * looking at the disk or the editor. headerCounterparts is driven by a table of extensions,
 * quotedIdentifier tries a narrow pattern before a general one, and findAtCaret fills a parameter
 * object for the search.
 */
#include "ide/mainwindow/core/NavigationRules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace navigation {

namespace {

struct CounterpartRow
{
    const char *extensions[4];
    const char *suffixes[4];
};

// Null pointers pad the shorter suffix list and are skipped by the loops. Suffix order is the
// order in which candidates are tried.
constexpr CounterpartRow counterpartRows[] = {
    {{"h", "hpp", "i", "inc"}, {".c", ".cpp", ".s", ".asm"}},
    {{"c", "cpp", "s", "asm"}, {".h", ".hpp", nullptr, nullptr}},
};

// Matched from the start of the title with minimal repetition, so that the capture is the
// first quoted text that qualifies.
QString firstCapture(const QRegularExpression &expression, const QString &title)
{
    const QRegularExpressionMatch match = expression.match(title, 0, QRegularExpression::NormalMatch,
                                                           QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QStringList headerCounterparts(const QString &filePath)
{
    const QFileInfo info(filePath);
    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // Only the key is lower-cased; the stem keeps its spelling. "src/Motor.drv.H" gives key "h"
    // and first candidate "src/Motor.drv.c".
    const QString key = fileName.mid(dot + 1).toLower();
    const QString stem = info.path() + QLatin1Char('/') + fileName.left(dot);
    QStringList candidates;
    for (const CounterpartRow &row : counterpartRows) {
        bool matches = false;
        for (const char *extension : row.extensions)
            matches = matches || (extension && key == QLatin1String(extension));
        if (!matches)
            continue;
        for (const char *suffix : row.suffixes)
            if (suffix)
                candidates << stem + QLatin1String(suffix);
    }
    return candidates;
}

QString quotedIdentifier(const QString &title)
{
    // GCC quotes with U+2018/U+2019 in a UTF-8 locale and with apostrophes otherwise.
    static const QRegularExpression before(QStringLiteral(".*? before ['\\x{2018}](.*?)['\\x{2019}]"));
    // The leading ".*?" lets a match anchored at the start reach a later quote. For "expected ';'
    // before 'return'" this pattern would give ";", so the one above must be tried first.
    static const QRegularExpression quoted(QStringLiteral(".*?['\\x{2018}](.*?)['\\x{2019}]"));
    const QString text = firstCapture(before, title);
    // Null marks a failed match, which is what sends the title on to the general pattern.
    if (!text.isNull())
        return text;
    return firstCapture(quoted, title);
}

QString searchText(const QString &typed)
{
    return typed.simplified();
}


} // namespace navigation

namespace navigation {

FindParameters findAtCaret(const QString &text, bool wholeWord, int scope, bool searchDependencies)
{
    FindParameters parameters;
    parameters.flags = FindParameters::MatchCase | (wholeWord ? FindParameters::WholeWord : 0u);
    parameters.choice = scope;
    parameters.findText = text;
    // A document search (scope 0) leaves the file types unset and ignores searchDependencies even
    // when it is true.
    if (scope != 0) {
        parameters.fileTypes = QStringLiteral("*.*");
        if (searchDependencies)
            parameters.flags |= FindParameters::Dependencies;
    }
    return parameters;
}

} // namespace navigation
