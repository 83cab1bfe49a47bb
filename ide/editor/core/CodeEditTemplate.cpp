/*
 * Replaces the characters before the caret with a template's expansion as one undo step, and finds
 * the word around the caret. The expansion is indented to the column where the replaced text
 * began, and its first "|" decides where the caret ends up. Both functions start from the caret;
 * the word search changes nothing in the editor.
 */
#include "ide/editor/core/CodeEditCore.h"

#include <QRegularExpression>

#include <algorithm>

void CodeEditCore::expandTemplate(const CodeEditTemplate &t, int prefixLengthIn)
{
    if (!okToModify())
        return;
    beginUpdate(0, IconTemplateExpansion);
    const CodeBufferPosition at = m_caret;
    const int prefixLength = std::clamp(prefixLengthIn, 0, std::min(at.column, lineLength(at.line)));
    const CodeBufferPosition start{at.line, at.column - prefixLength};
    if (prefixLength > 0)
        deleteText(start, {at.line, at.column}, true);
    setCaret(start, false);
    const QStringList lines = t.expansion.split(QLatin1Char('\n'));
    // The mark is located before the bars are removed; -1 leaves the caret where the insertion put
    // it.
    int markLine = -1, markColumn = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype bar = lines.at(i).indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            markLine = i;
            markColumn = int(bar);
            break;
        }
    }
    QString text = t.expansion;
    text.remove(QLatin1Char('|'));
    const QString indent(start.column, QLatin1Char(' '));
    const QString brokenIndent = QLatin1Char('\n') + indent;
    // A final line break is set aside so that no indentation follows it: at column 2, "a\nb\n"
    // becomes "a\n  b\n".
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
        text.replace(QLatin1Char('\n'), brokenIndent);
        text += QLatin1Char('\n');
    } else {
        text.replace(QLatin1Char('\n'), brokenIndent);
    }
    if (!text.isEmpty())
        insertText(start, text, true);
    endUpdate(0);
    if (markLine >= 0) {
        // The mark's column counts in the expansion's line; further lines gain the indentation.
        const int column = start.column + markColumn;
        setCaret({start.line + markLine, column}, false);
    }
    notifyMessage(QStringLiteral("Expanded template '%1'").arg(t.name));
}

void CodeEditCore::getTemplateParameters(QString &word, int &start, int &end) const
{
    word = QString();
    const QString text = m_buffer.text(m_caret.line);
    const int col = m_caret.column;
    if (col > text.size() || text.isEmpty())
        return;
    // With the caret at 6 in "x = foo(", the character at 5 is tested and the word found is "foo"
    // from 4 to 7. start and end stay unwritten when there is no word.
    const QChar before = text.at(std::max(0, std::min(col - 1, int(text.size()) - 1)));
    if (!isWordChar(before))
        return;
    static const QRegularExpression nonWord(QStringLiteral("[^\\w_]"));
    int s = 0;
    if (col > 0) {
        const qsizetype last = text.lastIndexOf(nonWord, col - 1);
        s = last < 0 ? 0 : int(last) + 1;
    }
    const qsizetype next = text.indexOf(nonWord, col);
    start = s;
    end = next < 0 ? int(text.size()) : int(next);
    word = text.mid(start, end - start);
}
