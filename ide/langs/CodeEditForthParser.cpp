#include "ide/langs/CodeEditForthParser.h"

#include "ide/langs/CodeEditParserSupport.h"

using namespace CodeEditCharacters;

CodeEditForthParser::CodeEditForthParser()
    : CodeEditParser(QStringLiteral("IF THEN ELSE BEGIN UNTIL WHILE REPEAT AGAIN AHEAD DO ?DO LOOP +LOOP CASE OF "
                                    "ENDOF ENDCASE")
                         .split(QLatin1Char(' ')))
{
    nameTakingWords = QStringLiteral("[CHAR] [POSTPONE] : ' ['] CONSTANT 2CONSTANT CODE CREATE VARIABLE 2VARIABLE")
                          .split(QLatin1Char(' '));
    definingWords = QStringLiteral(": CONSTANT 2CONSTANT CODE CREATE VARIABLE 2VARIABLE").split(QLatin1Char(' '));
}

CodeEditForthParser::CodeEditForthParser(const QStringList &keywords) : CodeEditParser(keywords) {}

CodeEditForthParser::CodeEditForthParser(const QStringList &keywords, const QStringList &controls)
    : CodeEditParser(keywords, controls)
{
}

namespace {
// A word: units 1 to 254 that are not white space.
bool inWord(ushort u) { return classified(u) && !isSpace(u); }
} // namespace

// Token by token:
//   "{ " ... "}" and the unit after it      Comment, over lines (whatever the previous word)
//   unless the previous word takes a name:
//     '"' ... '"'                           Literal, to the end of the line at most
//     "\ "                                  Comment to the end of the line
//     "( " ... ")"                          Comment, to the end of the line at most
//   a word                                  Keyword after a defining word, Preprocessor Control
//                                           when listed, else Text; a word ending in '"' is
//                                           followed by its quoted text in Literal
//   anything else                           Text
void CodeEditForthParser::parse(const ushort *line, ushort *out, int &)
{
    CodeEditWriter w{out};
    if (!line) {
        w.finish();
        return;
    }
    const ushort *p = line;
    bool nameFlag = false;
    bool definitionFlag = false;
    bool first = true;
    while (*p || (first && m_state == 1)) {
        const bool carried = first && m_state == 1;
        first = false;
        const ushort c = *p;
        if (carried || (c == '{' && p[1] == ' ')) {
            w.switchTo(2);
            if (!carried) {
                w.put(*p++);
                w.put(*p++);
            }
            m_state = 1;
            while (*p) {
                if (*p == '}') {
                    w.put(*p++);
                    if (*p)
                        w.put(*p++);
                    m_state = 0;
                    break;
                }
                w.put(*p++);
            }
            continue;
        }
        if (!nameFlag) {
            if (c == '"') {
                w.switchTo(1);
                w.put(*p++);
                while (*p) {
                    const ushort u = *p;
                    w.put(*p++);
                    if (u == '"')
                        break;
                }
                continue;
            }
            if (c == '\\' && p[1] == ' ') {
                w.switchTo(2);
                while (*p)
                    w.put(*p++);
                m_state = 0;
                continue;
            }
            if (c == '(' && p[1] == ' ') {
                w.switchTo(2);
                while (*p) {
                    const ushort u = *p;
                    w.put(*p++);
                    if (u == ')')
                        break;
                }
                m_state = 0;
                continue;
            }
        }
        if (inWord(c)) {
            const ushort *s = p;
            while (inWord(*p))
                ++p;
            const QString word = QString::fromRawData(reinterpret_cast<const QChar *>(s), p - s);
            int code = 0;
            if (definitionFlag)
                code = 3;
            else if (m_keywords.contains(word) || m_userKeywords.contains(word) || m_controls.contains(word))
                code = 6;
            w.writeSwitch(code);
            while (s < p)
                w.put(*s++);
            definitionFlag = !nameFlag && definingWords.contains(word);
            if (!nameFlag && word.endsWith(QLatin1Char('"'))) {
                w.switchTo(1);
                while (*p) {
                    const ushort u = *p;
                    w.put(*p++);
                    if (u == '"')
                        break;
                }
                w.switchTo(0);
            }
            nameFlag = nameTakingWords.contains(word);
            continue;
        }
        w.switchTo(0);
        w.put(*p++);
    }
    w.finish();
}
