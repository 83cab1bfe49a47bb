/*
 * Builds the regular expressions of a text search, runs them forwards or backwards over a string,
 * and puts captured text into a replacement. Plain text and user patterns both become a
 * QRegularExpression with inverted greediness, plain text by escaping and a pattern by losing its
 * lazy markers. search() then goes from candidate to candidate until one is not empty and, if
 * asked, stands as a whole word. The match it hands out is what expandSearchResults() reads its
 * groups from.
 */
#include "foundation/FindParameters.h"

#include <algorithm>

namespace {

// Only ASCII letters, digits and the underscore count, so "caf" passes as a whole word in "café".
bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Looks only at the characters just outside the match; either end of the text counts as a
// boundary. "cat" at 2 in "a cat." passes, at 3 in "concat" it fails on the "n" before it.
bool isWholeWord(const QString &text, qsizetype position, qsizetype length)
{
    if (position > 0 && isWordCharacter(text.at(position - 1)))
        return false;
    const qsizetype end = position + length;
    return end >= text.size() || !isWordCharacter(text.at(end));
}

// Searches are minimal: every quantifier matches as little as it can. Inverted greediness
// gives that, but would turn a quantifier the user already wrote lazy ("*?") greedy again, so
// the lazy markers are dropped first. Escapes, \Q..\E quotes and character classes are
// skipped; a '?' straight after '(' opens group syntax and is no quantifier.
QString withoutLazyMarkers(const QString &pattern)
{
    QString result;
    result.reserve(pattern.size());
    // Both flags describe the previous character only: each turn copies them, then clears them. So
    // "a+?b" becomes "a+b", while the first "?" of "(?:x)?" is kept as group syntax.
    bool afterQuantifier = false;
    bool afterOpenParen = false;
    qsizetype braceStart = -1; // position in result of an unescaped '{'
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        const bool wasAfterQuantifier = afterQuantifier;
        const bool wasAfterOpenParen = afterOpenParen;
        afterQuantifier = false;
        afterOpenParen = false;
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            if (pattern.at(i + 1) == QLatin1Char('Q')) {
                // A quote without \E runs to the end of the pattern.
                const qsizetype end = pattern.indexOf(QLatin1String("\\E"), i + 2);
                const qsizetype stop = end < 0 ? pattern.size() : end + 2;
                result += pattern.mid(i, stop - i);
                i = stop - 1;
            } else {
                result += c;
                result += pattern.at(++i);
            }
            continue;
        }
        if (c == QLatin1Char('[')) {
            // A class runs to the first ']' that is not its first character or escaped.
            qsizetype j = i + 1;
            if (j < pattern.size() && pattern.at(j) == QLatin1Char('^'))
                ++j;
            if (j < pattern.size() && pattern.at(j) == QLatin1Char(']'))
                ++j;
            // In "[^]?]" the scan starts at the "?", past the "^" and the literal "]", and stops
            // at the last "]"; the "?" is copied with the class and never taken for a quantifier.
            for (; j < pattern.size() && pattern.at(j) != QLatin1Char(']'); ++j)
                if (pattern.at(j) == QLatin1Char('\\'))
                    ++j;
            // An unclosed class, or one ending in a backslash, leaves j at or past the end, hence
            // the limit.
            const qsizetype stop = std::min(j + 1, pattern.size());
            result += pattern.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char('?') && wasAfterQuantifier)
            continue; // the lazy marker
        if (c == QLatin1Char('*') || c == QLatin1Char('+') || (c == QLatin1Char('?') && !wasAfterOpenParen))
            afterQuantifier = true;
        if (c == QLatin1Char('('))
            afterOpenParen = true;
        if (c == QLatin1Char('{'))
            braceStart = result.size();
        if (c == QLatin1Char('}') && braceStart >= 0) {
            // The "}" is not in result yet, so the expression ends without it: "{2,5" makes a
            // quantifier and a following "?" is dropped, while "{x" is literal text.
            static const QRegularExpression bounds(QStringLiteral("^\\{\\d+(,\\d*)?$"));
            afterQuantifier = bounds.match(QStringView(result).mid(braceStart)).hasMatch();
            braceStart = -1;
        }
        result += c;
    }
    return result;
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
    // Every part starts with ", ", so cutting two characters leaves "match case, regexp"; with no
    // flags set the result is empty.
    return description.mid(2);
}

// Puts a backslash before each character with a meaning in a pattern: "a.b*" becomes "a\.b\*". The
// reserved size covers the case where every character needs one.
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
    // An invalid user pattern is not reported here; the returned expression is then invalid and
    // search() answers -1 for it.
    QRegularExpression::PatternOptions options = QRegularExpression::InvertedGreedinessOption;
    if (!matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(regularExpression ? withoutLazyMarkers(text) : literalRegularExpressionString(text),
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

// Returns where the accepted match starts, or -1; matched and *match are written only on success.
// Going backwards, start limits where a match begins, not where it ends: "ab" in "abab" from 2 is
// found at 2 and reaches to 4. A negative start finds nothing.
int QTx::search(const QRegularExpression &expression, const QString &text, int start,
                      bool forward, bool wholeWord, QString &matched,
                      QRegularExpressionMatch *match)
{
    if (!expression.isValid())
        return -1;
    qsizetype position = start;
    // A backward search from beyond the text begins at its end; a forward one skips the loop and
    // finds nothing.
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
                // Anchoring makes the match begin exactly at position, so the first hit on the way
                // down is the nearest. "ab" in "abab" from 3 fails at 3 and matches at 2.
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
        // Steps one character from the start of the rejected match, not past its end, so
        // overlapping candidates are still tried and the loop always advances. Whole-word "cat" in
        // "concat cat" is refused at 3, retried from 4 and found at 7.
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

// Replaces \0 to \9 by the match's groups, \0 being the whole match: with match "ab" and group 1
// "a", "\1-\0" becomes "a-ab". Only one digit is read, so "\12" is group 1 followed by "2". A
// group that took no part gives empty text.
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
        // A backslash before anything but a digit, or at the very end, stays as it is. Captured
        // text goes straight to result and is not scanned for further references.
        result += c;
    }
    replacement = result;
}
