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
    for (const QString &w : std::as_const(m_keywords))
        m_lookup.insert(w, 3);
    m_lookupValid = true;
}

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
        w.finish();
        return;
    }
    if (!m_lookupValid)
        buildLookup();
    const bool spell = CodeEditSpelling::active();
    const ushort *p = line;
    // Where the code of the last switch before an identifier, or back to Text, was written: a
    // "(" that follows turns it into Function.
    ushort *lastText = nullptr;

    enum class Go { Rules, Block, Literal, Doc };
    Go go = Go::Rules;
    if (m_state == 3 || m_state == 4) {
        go = Go::Doc;
    } else if (m_state == 1) {
        w.switchTo(2);
        go = Go::Block;
    } else if (m_state == 34 || m_state == 39) {
        w.switchTo(1);
        go = Go::Literal;
    } else {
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
            while (isAlnum(*p))
                w.put(*p++);
            w.writeSwitch(0);
            continue;
        }
        if (c == '/' && p[1] == '/') {
            w.switchTo(2);
            while (*p) {
                if (CodeEditSpelling::startsWord(*p))
                    CodeEditSpelling::copyWord(p, w, spell);
                else
                    w.put(*p++);
            }
            w.finish();
            return;
        }
        if (isAlpha(c) || c == '_') {
            const ushort *s = p;
            while (isAlnum(*p) || *p == '_')
                ++p;
            const QString word = QString::fromRawData(reinterpret_cast<const QChar *>(s), p - s);
            const int code = m_keywordCase ? m_lookup.value(word, 0) : m_lookup.value(word.toLower(), 0);
            w.writeSwitch(code);
            lastText = w.o - 1;
            while (s < p)
                w.put(*s++);
            continue;
        }
        if (isDigit(c)) {
            w.switchTo(1);
            while (isAlnum(*p))
                w.put(*p++);
            continue;
        }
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
        if (w.style != 0) {
            w.writeSwitch(0);
            lastText = w.o - 1;
        }
        w.put(*p++);
    }
}
