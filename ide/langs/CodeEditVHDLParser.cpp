#include "ide/langs/CodeEditVHDLParser.h"

#include "ide/langs/CodeEditParserSupport.h"

using namespace CodeEditCharacters;

CodeEditVHDLParser::CodeEditVHDLParser()
    : CodeEditParser(
          QStringLiteral(
              "abs access after alias all and architecture array assert attribute begin block body buffer bus case "
              "component configuration constant disconnect downto else elsif end entity exit file for function "
              "generate generic group guarded if impure in inertial inout is label library linkage literal loop map "
              "mod nand new next nor null of on open or others out package port postponed procedure process pure "
              "range record register reject rem report return rol ror select severity signal sla sll sra srl subtype "
              "then to transport type unaffected units until use variable wait when while with xnor xor")
              .split(QLatin1Char(' ')),
          // One null entry, which no word equals.
          QStringList{QString()})
{
}

// Token by token:
//   "'" after a name (white space between allowed)   Operator (the attribute tick)
//   '"' or "'" ... the same quote                    Literal; a final backslash continues it
//   "--"                                             Comment to the end of the line
//   letter, then letters, digits and "_"             Keyword when reserved, else Text
//   digit, then alphanumerics                        Literal
//   punctuation but "$" and "@"                      Operator
//   anything else                                    Text; a space keeps the current style
void CodeEditVHDLParser::parse(const ushort *line, ushort *out, int &)
{
    CodeEditWriter w{out};
    if (!line) {
        w.finish();
        return;
    }
    const ushort *p = line;
    bool afterName = false;
    while (*p || m_state == 34 || m_state == 39) {
        const ushort c = *p;
        if (c == '\'' && afterName && m_state == 0) {
            w.switchTo(7);
            w.put(*p++);
            afterName = false;
            continue;
        }
        if (m_state == 34 || m_state == 39 || c == '"' || c == '\'') {
            w.switchTo(1);
            if (m_state != 34 && m_state != 39) {
                m_state = c;
                w.put(*p++);
            }
            if (copyQuotedLiteral(p, w, m_state))
                break;
            continue;
        }
        if (c == '-' && p[1] == '-') {
            w.switchTo(2);
            while (*p)
                w.put(*p++);
            m_state = 0;
            break;
        }
        if (isAlpha(c)) {
            const ushort *s = p;
            while (isAlnum(*p) || *p == '_')
                ++p;
            const QString word = QString::fromRawData(reinterpret_cast<const QChar *>(s), p - s);
            w.switchTo(m_keywords.contains(word) ? 3 : m_controls.contains(word) ? 6 : 0);
            while (s < p)
                w.put(*s++);
            afterName = true;
            continue;
        }
        if (isDigit(c)) {
            w.switchTo(1);
            while (isAlnum(*p))
                w.put(*p++);
            afterName = false;
            continue;
        }
        if (isPunct(c) && c != '$' && c != '@') {
            w.switchTo(7);
            w.put(*p++);
            afterName = false;
            continue;
        }
        if (c != ' ')
            w.switchTo(0);
        if (!isSpace(c) && c < 255)
            afterName = false;
        w.put(*p++);
    }
    w.finish();
}
