/*
 * Turns one line of C-like source into style switches and characters, and carries an open comment,
 * literal or documentation block to the next line in m_state. Lines must therefore be parsed in
 * order, each starting from the state its predecessor left. parse() first resumes the construct
 * named by m_state, then alternates between the code rules and the region loops until the
 * terminator. Identifier styles come from a hash table merged from the word lists, which is built
 * on demand and shared by parse() and wordStyle().
 */
#include "ide/langs/CodeEditStandardParser.h"

#include "ide/langs/CodeEditDocGenParser.h"
#include "ide/langs/CodeEditParserSupport.h"
#include "ide/langs/CodeEditSpelling.h"

using namespace CodeEditCharacters;

CodeEditStandardParser::CodeEditStandardParser(bool keywordCase) : m_keywordCase(keywordCase) {}

CodeEditStandardParser::CodeEditStandardParser(const QStringList &keywords)
    : CodeEditParser(keywords), m_keywordCase(true)
{
}

CodeEditStandardParser::CodeEditStandardParser(const QStringList &keywords, const QStringList &controls)
    : CodeEditParser(keywords, controls), m_keywordCase(true)
{
}

void CodeEditStandardParser::setUserKeywords(const QStringList &words)
{
    CodeEditParser::setUserKeywords(words);
    // Only marks the table stale; the next parse() or wordStyle() rebuilds it.
    m_lookupValid = false;
}

void CodeEditStandardParser::buildLookup() const
{
    m_lookup.clear();
    // Later inserts win, so the list searched first goes in last.
    for (const QString &w : std::as_const(m_controls))
        m_lookup.insert(w, 6);
    for (const QString &w : std::as_const(m_userKeywords))
        m_lookup.insert(w, 3);
    // A word in both m_controls and m_keywords is first stored as 6, then overwritten with 3.
    for (const QString &w : std::as_const(m_keywords))
        m_lookup.insert(w, 3);
    m_lookupValid = true;
}

namespace {

bool isEncodingPrefix(const QString &word)
{
    return word == QLatin1String("L") || word == QLatin1String("u") || word == QLatin1String("U")
        || word == QLatin1String("u8");
}

} // namespace

int CodeEditStandardParser::wordStyle(const QString &word) const
{
    if (!m_lookupValid)
        buildLookup();
    return m_lookup.value(m_keywordCase ? word : word.toLower(), 0);
}

void CodeEditStandardParser::parse(const ushort *line, ushort *out, int &nestingDelta)
{
    CodeEditWriter w{out};
    if (!line) {
        // A null line leaves m_state untouched, so an open comment stays open.
        w.finish();
        return;
    }
    // Done once per line, because the identifier rule below reads m_lookup directly instead of
    // calling wordStyle().
    if (!m_lookupValid)
        buildLookup();
    const bool spell = CodeEditSpelling::active();
    const ushort *p = line;
    // Where the code of the last switch before an identifier, or back to Text, was written: a
    // "(" that follows turns it into Function.
    ushort *lastText = nullptr;

    enum class Go { Rules, Block, Literal, Doc, LineComment };
    Go go = Go::Rules;
    if (m_state == 3 || m_state == 4) {
        // No switch is written here: the Doc loop writes its own at the top of each pass.
        go = Go::Doc;
    } else if (m_state == 1) {
        w.switchTo(2);
        go = Go::Block;
    } else if (m_state == 34 || m_state == 39) {
        w.switchTo(1);
        // In these two states m_state is the code of the opening quote itself (34 or 39), and it
        // is handed to copyQuotedLiteral as such.
        go = Go::Literal;
    } else if (m_state == 47 && m_cTokens) {
        w.switchTo(2);
        go = Go::LineComment;
    } else {
        // Unknown values, and 47 without C's tokens, fall back to code.
        m_state = 0;
    }

    for (;;) {
        switch (go) {
        case Go::Block:
            while (*p) {
                if (p[0] == '*' && p[1] == '/') {
                    w.put(*p++);
                    w.put(*p++);
                    m_state = 0;
                    break;
                }
                if (CodeEditSpelling::startsWord(*p))
                    CodeEditSpelling::copyWord(p, w, spell);
                else
                    w.put(*p++);
            }
            if (m_state == 1) {
                w.finish();
                return;
            }
            go = Go::Rules;
            continue;
        case Go::Literal:
            if (copyQuotedLiteral(p, w, m_state)) {
                w.finish();
                return;
            }
            go = Go::Rules;
            continue;
        case Go::Doc:
            for (;;) {
                if (m_state == 4) {
                    w.switchTo(11);
                } else {
                    m_state = 3;
                    w.switchTo(2);
                }
                if (!*p) {
                    w.finish();
                    return;
                }
                // The documentation parser writes through w.o directly, so the style goes out and
                // back by hand; otherwise later switchTo() calls would compare with an outdated
                // style.
                int style = w.style;
                CodeEditDocGenParser::parse(&p, &w.o, true, m_state, &style);
                w.style = style;
                if (p[0] == '*' && p[1] == '/') {
                    w.put(*p++);
                    w.put(*p++);
                    m_state = 0;
                    break;
                }
            }
            go = Go::Rules;
            continue;
        case Go::LineComment: {
            const ushort *start = p;
            while (*p) {
                if (CodeEditSpelling::startsWord(*p))
                    CodeEditSpelling::copyWord(p, w, spell);
                else
                    w.put(*p++);
            }
            // A backslash that ends the line (blanks after it allowed, as the compiler does)
            // splices the next line into the comment.
            const ushort *last = p;
            // The bound at start keeps last[-1] inside this line's comment. An empty continuation
            // line gives last == start, hence state 0, and the comment ends there.
            while (last > start && (last[-1] == ' ' || last[-1] == '\t'))
                --last;
            m_state = m_cTokens && last > start && last[-1] == '\\' ? 47 : 0;
            w.finish();
            return;
        }
        case Go::Rules:
            break;
        }

        // The rules of code, at p.
        const ushort c = *p;
        if (!c) {
            w.finish();
            return;
        }
        if (c == '/' && p[1] == '*' && p[2] == '!') {
            go = Go::Doc;
            continue;
        }
        if (c == '/' && p[1] == '*') {
            w.switchTo(2);
            w.put(*p++);
            w.put(*p++);
            m_state = 1;
            go = Go::Block;
            continue;
        }
        if (c == '"' || c == '\'') {
            w.switchTo(1);
            w.put(*p++);
            m_state = c;
            go = Go::Literal;
            continue;
        }
        if (c == '#') {
            w.writeSwitch(6);
            w.put(*p++);
            // Only letters and digits directly after "#" belong to the word. In "# define" the "#"
            // stands alone and "define" is looked up like other identifiers.
            while (isAlnum(*p))
                w.put(*p++);
            w.writeSwitch(0);
            continue;
        }
        if (c == '/' && p[1] == '/') {
            w.switchTo(2);
            go = Go::LineComment;
            continue;
        }
        if (isAlpha(c) || c == '_') {
            const ushort *s = p;
            while (isAlnum(*p) || *p == '_')
                ++p;
            // The string refers to the line's own characters without copying them, so it must not
            // outlive this step.
            const QString word = QString::fromRawData(reinterpret_cast<const QChar *>(s), p - s);
            // In L"abc" the prefix, the quote and the text form one literal. This is decided
            // before the word lookup, and m_state takes the quote that must close it.
            if (m_cTokens && (*p == '"' || *p == '\'') && isEncodingPrefix(word)) {
                w.switchTo(1);
                while (s < p)
                    w.put(*s++);
                m_state = *p;
                w.put(*p++);
                go = Go::Literal;
                continue;
            }
            const int code = m_keywordCase ? m_lookup.value(word, 0) : m_lookup.value(word.toLower(), 0);
            // Each identifier gets a switch of its own, even when the style stays the same, so
            // that the "(" rule can recolour this word and nothing before it.
            w.writeSwitch(code);
            lastText = w.o - 1;
            while (s < p)
                w.put(*s++);
            continue;
        }
        // Has to precede the punctuation rule, which would otherwise take the point of ".5".
        if (m_cTokens && (isDigit(c) || (c == '.' && isDigit(p[1])))) {
            // A preprocessing number: a digit or a point and a digit, then digits, letters,
            // '_', '.', and a sign right after e, E, p or P.
            w.switchTo(1);
            w.put(*p++);
            for (;;) {
                // p[-1] is readable because one character has been consumed already. In 1.5e-3 the
                // "-" follows "e" and stays in the number; in 1-3 it follows "1" and ends it.
                if ((*p == '+' || *p == '-') && (p[-1] == 'e' || p[-1] == 'E' || p[-1] == 'p' || p[-1] == 'P'))
                    w.put(*p++);
                else if (isAlnum(*p) || *p == '_' || *p == '.')
                    w.put(*p++);
                else
                    break;
            }
            continue;
        }
        if (isDigit(c)) {
            w.switchTo(1);
            while (isAlnum(*p))
                w.put(*p++);
            continue;
        }
        // Braces count only here, so those in comments and literals leave nestingDelta alone. For
        // "foo (" the style is still 0 at the "(", and the switch written before "foo" becomes 9;
        // after a keyword the style is 3 and nothing changes.
        if (isPunct(c) && c != '$' && c != '@') {
            if (c == '{')
                ++nestingDelta;
            else if (c == '}')
                --nestingDelta;
            else if (c == '(' && w.style == 0 && lastText)
                *lastText = 9;
            w.switchTo(7);
            w.put(*p++);
            continue;
        }
        // With the style already 0 no switch is written, so lastText keeps pointing at the
        // identifier across the blank in "foo (".
        if (w.style != 0) {
            w.writeSwitch(0);
            lastText = w.o - 1;
        }
        w.put(*p++);
    }
}
