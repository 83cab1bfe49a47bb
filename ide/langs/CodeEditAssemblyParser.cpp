#include "ide/langs/CodeEditAssemblyParser.h"

#include "ide/langs/CodeEditParserSupport.h"

using namespace CodeEditCharacters;

CodeEditAssemblyParser::CodeEditAssemblyParser() : m_ownRegisterNames(std::make_unique<QStringList>())
{
    for (int r = 0; r <= 15; ++r) {
        m_ownRegisterNames->append(QStringLiteral("r%1").arg(r));
        m_ownRegisterNames->append(QStringLiteral("R%1").arg(r));
    }
    *m_ownRegisterNames << QStringLiteral("sr") << QStringLiteral("SR") << QStringLiteral("pc")
                        << QStringLiteral("PC") << QStringLiteral("sp") << QStringLiteral("SP");
    registerNames = m_ownRegisterNames.get();
}

CodeEditAssemblyParser::CodeEditAssemblyParser(const QStringList *names) : registerNames(names) {}

// The GNU ARM assembler's syntax, token by token:
//   "#" first on a line outside a comment or string   Preprocessor Control to the end (a
//                                                      directive of the C preprocessor in .S
//                                                      files, a line comment in .s files)
//   "/*" ... "*/"                                      Comment, over lines
//   "@" or "//"                                        Comment to the end
//   '"' ... '"'                                        Literal; a final backslash continues it
//   "'" and one character (or an escape), "'"          Literal (the character constant; the
//                                                      closing apostrophe is optional)
//   ";"                                                Operator: it ends the statement, and the
//                                                      next word is the next instruction
//   letter, "." or "_" then letters, digits, _ . $     Keyword after exactly one white-space
//                                                      run, else Register or Text
//   digit, or "$" and a hex digit, then alphanumerics  Literal
//   punctuation                                        Operator
//   white space                                        kept in the current style; counted
void CodeEditAssemblyParser::parse(const ushort *line, ushort *out, int &)
{
    CodeEditWriter w{out};
    if (!line) {
        w.finish();
        return;
    }
    const ushort *p = line;
    if (m_state == 0 && *p == '#') {
        w.switchTo(6);
        while (*p)
            w.put(*p++);
        w.finish();
        return;
    }
    int whiteRuns = 0;
    // Right after a ";" the white space before the next instruction is not counted.
    bool afterSeparator = false;
    while (*p || m_state == 1 || m_state == 34 || m_state == 39) {
        const ushort c = *p;
        if (m_state == 1 || (c == '/' && p[1] == '*')) {
            w.switchTo(2);
            if (m_state != 1) {
                w.put(*p++);
                w.put(*p++);
                m_state = 1;
            }
            while (*p) {
                if (p[0] == '*' && p[1] == '/') {
                    w.put(*p++);
                    w.put(*p++);
                    m_state = 0;
                    break;
                }
                w.put(*p++);
            }
            if (m_state == 1)
                break;
            continue;
        }
        if (m_state == 34 || m_state == 39 || c == '"') {
            w.switchTo(1);
            if (m_state != 34 && m_state != 39) {
                m_state = c;
                w.put(*p++);
            }
            if (copyQuotedLiteral(p, w, m_state))
                break;
            continue;
        }
        if (c == '\'') {
            w.switchTo(1);
            w.put(*p++);
            if (*p == '\\' && p[1])
                w.put(*p++);
            if (*p)
                w.put(*p++);
            if (*p == '\'')
                w.put(*p++);
            continue;
        }
        if (c == '@' || (c == '/' && p[1] == '/')) {
            w.switchTo(2);
            while (*p)
                w.put(*p++);
            break;
        }
        if (c == ';') {
            w.switchTo(7);
            w.put(*p++);
            whiteRuns = 1;
            afterSeparator = true;
            continue;
        }
        if (isAlpha(c) || c == '.' || c == '_') {
            const ushort *s = p;
            while (isAlnum(*p) || *p == '_' || *p == '.' || *p == '$')
                ++p;
            int code = 0;
            if (whiteRuns == 1) {
                code = 3;
            } else if (registerNames) {
                const QString word = QString::fromRawData(reinterpret_cast<const QChar *>(s), p - s);
                if (registerNames->contains(word))
                    code = 8;
            }
            w.switchTo(code);
            while (s < p)
                w.put(*s++);
            afterSeparator = false;
            continue;
        }
        afterSeparator = afterSeparator && isSpace(c);
        if (isDigit(c) || (c == '$' && isXDigit(p[1]))) {
            w.switchTo(1);
            w.put(*p++);
            while (isAlnum(*p))
                w.put(*p++);
            continue;
        }
        if (isPunct(c)) {
            w.switchTo(7);
            w.put(*p++);
            continue;
        }
        if (isSpace(c)) {
            while (isSpace(*p))
                w.put(*p++);
            if (!afterSeparator)
                ++whiteRuns;
            afterSeparator = false;
            continue;
        }
        w.switchTo(0);
        w.put(*p++);
    }
    w.finish();
}
