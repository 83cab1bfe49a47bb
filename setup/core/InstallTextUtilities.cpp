/*
 * Edits separator-joined lists through regular expressions built from escaped text, and holds the
 * installer's ways to start a program.
 */
#include "setup/core/InstallTextUtilities.h"

#include "foundation/QTxProcess.h"

#include <QRegularExpression>

QString literalRegularExpressionString(const QString &text)
{
    // Without the backslash, the dot in "lib1.2" would also match "lib1x2", and another entry
    // could be taken out.
    static const QString special = QStringLiteral("\\{}[]():?^$.+*,");
    QString result;
    result.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            result += QLatin1Char('\\');
        result += c;
    }
    return result;
}

// The separators and anchors in the patterns keep "y" from matching inside "xy;z". In the middle
// case ";y;" is replaced by one ";", so the neighbours stay apart; at either end the separator
// goes with the element.
void removeSubString(QString &text, const QString &element, const QString &separator)
{
    const QString e = literalRegularExpressionString(element);
    const QString s = literalRegularExpressionString(separator);
    const QRegularExpression middle(s + e + s);
    QRegularExpressionMatch m = middle.match(text);
    if (m.hasMatch()) {
        text.replace(m.capturedStart(), m.capturedLength(), separator);
        return;
    }
    const QRegularExpression first(QLatin1Char('^') + e + s);
    m = first.match(text);
    if (m.hasMatch()) {
        text.remove(m.capturedStart(), m.capturedLength());
        return;
    }
    const QRegularExpression last(s + e + QLatin1Char('$'));
    m = last.match(text);
    if (m.hasMatch()) {
        text.remove(m.capturedStart(), m.capturedLength());
        return;
    }
    if (text == element)
        text.clear();
}

int spawnProcess(const QString &, bool)
{
    return 0;
}

void spawnProcessNoOutput(const QStringList &command)
{
    if (command.isEmpty())
        return;
    QStringList out, err;
    QTx::spawnProcess(command, true, QString(), false, &out, &err);
}
