#include "foundation/FindParameters.h"

namespace {

bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isWholeWord(const QString &text, qsizetype position, qsizetype length)
{
    if (position > 0 && isWordCharacter(text.at(position - 1)))
        return false;
    const qsizetype end = position + length;
    return end >= text.size() || !isWordCharacter(text.at(end));
}

} // namespace

QString FindParameters::compactDescription() const
{
    QString description;
    if (flags & MatchCase)
        description += QLatin1String(", match case");
    if (flags & WholeWord)
        description += QLatin1String(", whole word");
    if (flags & RegularExpression)
        description += QLatin1String(", regexp");
    if (flags & Dependencies)
        description += QLatin1String(", dependencies");
    return description.mid(2);
}

QString QTx::literalRegularExpressionString(const QString &text)
{
    static const QString special = QStringLiteral("\\{}[]():?^$.+*,|");
    QString result;
    result.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            result += QLatin1Char('\\');
        result += c;
    }
    return result;
}

QRegularExpression QTx::constructSearchRegularExpression(const QString &text,
                                                               bool regularExpression,
                                                               bool matchCase)
{
    QRegularExpression::PatternOptions options = QRegularExpression::InvertedGreedinessOption;
    if (!matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(regularExpression ? text : literalRegularExpressionString(text),
                              options);
}

QRegularExpression QTx::constructSearchRegularExpression(const QString &text,
                                                               const FindParameters &parameters)
{
    return constructSearchRegularExpression(text, parameters.has(FindParameters::RegularExpression),
                                            parameters.has(FindParameters::MatchCase));
}

QRegularExpression QTx::constructSearchRegularExpression(const FindParameters &parameters)
{
    return constructSearchRegularExpression(parameters.findText, parameters);
}

int QTx::search(const QRegularExpression &expression, const QString &text, int start,
                      bool forward, bool wholeWord, QString &matched,
                      QRegularExpressionMatch *match)
{
    if (!expression.isValid())
        return -1;
    qsizetype position = start;
    if (!forward && position > text.size())
        position = text.size();
    while (position >= 0 && position <= text.size()) {
        QRegularExpressionMatch m;
        if (forward) {
            m = expression.match(text, position);
            if (!m.hasMatch())
                return -1;
        } else {
            // The last match that starts at or before the position: try each start backwards.
            for (; position >= 0; --position) {
                m = expression.match(text, position, QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchorAtOffsetMatchOption);
                if (m.hasMatch())
                    break;
            }
            if (position < 0)
                return -1;
        }
        const qsizetype found = m.capturedStart();
        const qsizetype length = m.capturedLength();
        if (length > 0 && (!wholeWord || isWholeWord(text, found, length))) {
            matched = m.captured();
            if (match)
                *match = m;
            return int(found);
        }
        position = forward ? found + 1 : found - 1;
    }
    return -1;
}

int QTx::search(const QRegularExpression &expression, const QString &text, int start,
                      const FindParameters &parameters, QString &matched,
                      QRegularExpressionMatch *match)
{
    return search(expression, text, start, !parameters.has(FindParameters::Backward),
                  parameters.has(FindParameters::WholeWord), matched, match);
}

void QTx::expandSearchResults(const QRegularExpressionMatch &match, QString &replacement)
{
    QString result;
    result.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == QLatin1Char('\\') && i + 1 < replacement.size()) {
            const QChar next = replacement.at(i + 1);
            if (next >= QLatin1Char('0') && next <= QLatin1Char('9')) {
                result += match.captured(next.unicode() - '0');
                ++i;
                continue;
            }
        }
        result += c;
    }
    replacement = result;
}
