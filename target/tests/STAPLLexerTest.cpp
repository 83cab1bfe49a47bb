// The STAPL lexer: token sequences, constants, line numbers and the one lexical message.
#include "target/tests/STAPLTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The tokens of the text, each as its display name, an identifier or string with its text, a
// number with its value, a bit vector as #bits (element 0 first); messages as "!line:message".
QString lex(const QString &text)
{
    STAPLTextLog log;
    // The log is set through a static function and is a local object here, so it has to be taken
    // out again before this function returns.
    STAPLParser::setLog(&log);
    STAPLParser p;
    p.fileName = QStringLiteral("t.stp");
    p.source = text;
    p.pos = 0;
    p.line = 1;
    // The lexer works with one character of lookahead. Reading the first one must follow the
    // setting of the source, position and line, because it uses and advances them.
    p.getChar();
    QStringList out;
    int seen = 0;
    for (;;) {
        const STAPLToken t = p.getToken();
        // New messages are written out before the token that was found after them, and before the
        // test for the end. Otherwise a text of nothing but bad characters would lose its
        // messages, since its first token is already the end of file.
        for (; seen < log.entries().size(); ++seen)
            out << QStringLiteral("!%1:%2").arg(log.entries()[seen].line).arg(log.entries()[seen].text);
        if (t == STAPL_TOKEN_EOF)
            break;
        switch (t) {
        case STAPL_TOKEN_IDENTIFIER: out << QStringLiteral("id:") + p.tokenText; break;
        case STAPL_TOKEN_STRING: out << QStringLiteral("str:") + p.tokenText; break;
        case STAPL_TOKEN_NUMBER: out << QStringLiteral("num:%1").arg(p.number); break;
        case STAPL_TOKEN_BIT_VECTOR: {
            QString bits = QStringLiteral("#");
            // The constant is held in a static member, so its elements are copied out now, before
            // another constant can replace them.
            for (std::int32_t e : STAPLParser::constantValue.elements)
                bits += QString::number(e);
            out << bits;
            break;
        }
        default: out << p.tokenName(t); break;
        }
        out.last() += QStringLiteral("@%1").arg(p.line);
    }
    STAPLParser::setLog(nullptr);
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(STAPLLexer, TokenSequences)
{
    struct Case
    {
        // Operators take the longest match, so "<<=" is read as "<<" and "=". Blanks inside a bit
        // constant are skipped: "$0 1" is the byte 01 and gives #10000000 with element 0 first,
        // just as "$1F" gives #11111000. Decimal numbers wrap to 32 bits, so 4294967296 becomes 0
        // and 2147483648 becomes -2147483648. A carriage return is dropped even in the middle of a
        // name, while a form feed is accepted only within a bit constant.
        const char *text;
        const char *tokens;
    } cases[] = {
        {"begin Begin BEGIN chr$ ", "BEGIN@1 BEGIN@1 BEGIN@1 CHR$@1"},
        {"A_1$ ", "id:A_1$@1"},
        {"_A ", "!1:bad character ignored id:A@1"},
        {"x..y ", "id:X@1 '..'@1 id:Y@1"},
        {"x.y ", "id:X@1 !1:bad character ignored id:Y@1"},
        {"a<<=b ", "id:A@1 '<<'@1 '='@1 id:B@1"},
        {"!= ! && & || | == = <= < >= >> > ^ ~ % : ; , ( ) [ ] * / + - ",
         "'!='@1 '!'@1 '&&'@1 '&'@1 '||'@1 '|'@1 '=='@1 '='@1 '<='@1 '<'@1 '>='@1 '>>'@1 '>'@1 '^'@1 "
         "'~'@1 '%'@1 ':'@1 ';'@1 ','@1 '('@1 ')'@1 '['@1 ']'@1 '*'@1 '/'@1 '+'@1 '-'@1"},
        {"#0101 1100; ", "#01011100@1 ';'@1"},
        {"$1F ", "#11111000@1"},
        {"$0 1 ", "#10000000@1"},
        {"# ; $;", "#@1 ';'@1 #@1 ';'@1"},
        {"4294967296 2147483648 ", "num:0@1 num:-2147483648@1"},
        {"' a comment\nX", "id:X@2"},
        {"' open comment", ""},
        {"\"abc", "str:abc@1"},
        {"\"ab\ncd\" ", "str:ab@2 id:CD@2 str: @2"},
        {"A\fB ", "id:A@1 !1:bad character ignored id:B@1"},
        {"#01\f10 ", "#0110@1"},
        {"@?\\`{}", "!1:bad character ignored !1:bad character ignored !1:bad character ignored "
                    "!1:bad character ignored !1:bad character ignored !1:bad character ignored"},
        {"A\nB\nC", "id:A@2 id:B@3 id:C@3"},
        {"A\r\nB\r\nC", "id:A@2 id:B@3 id:C@3"},
        {"A\rB\rC", "id:ABC@1"},
        {"IRUPDATE RESET REQUIRED ", "IRUPDATE@1 RESET@1 id:REQUIRED@1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lex(QString::fromLatin1(c.text)), QString::fromUtf8(c.tokens)) << c.text;
    }
    // A NUL character ends the text (the literal above stops at it; here it is inside).
    EXPECT_EQ(lex(QString::fromLatin1("A\0B", 3)), QStringLiteral("id:A@1"));
}

TEST(STAPLLexer, TokenNamesAndKeywordTable)
{
    STAPLParser p;
    EXPECT_EQ(p.keywords.size(), 70);
    // REQUIRED has a token value because action trees use it as a tag, but it is no keyword. In
    // program text it is an ordinary identifier, and tokenName has no name for it.
    EXPECT_FALSE(p.keywords.values().contains(STAPL_TOKEN_REQUIRED));
    struct Case
    {
        // A plain int lets the table hold 107, one past the last token value, which must give
        // "unknown" and not read beyond the names.
        int token;
        const char *name;
    } cases[] = {
        {STAPL_TOKEN_EOF, "end of file"}, {STAPL_TOKEN_LABEL, "unknown"}, {STAPL_TOKEN_NUMBER, "decimal number"},
        {STAPL_TOKEN_INTEGER_VECTOR, "unknown"}, {STAPL_TOKEN_SEMICOLON, "';'"}, {STAPL_TOKEN_OROR, "'||'"},
        {STAPL_TOKEN_ACTION, "ACTION"}, {STAPL_TOKEN_CHR, "CHR$"}, {STAPL_TOKEN_REQUIRED, "unknown"},
        {STAPL_TOKEN_STEP, "STEP"}, {STAPL_TOKEN_RESET, "RESET"}, {STAPL_TOKEN_IRUPDATE, "IRUPDATE"}, {107, "unknown"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(p.tokenName(c.token), QString::fromUtf8(c.name)) << c.token;
    // The numbering that every stage relies on.
    EXPECT_EQ(STAPL_TOKEN_COLON, 35);
    EXPECT_EQ(STAPL_TOKEN_CHR, 68);
    EXPECT_EQ(STAPL_TOKEN_REQUIRED, 75);
    EXPECT_EQ(STAPL_TOKEN_BEGIN, 84);
    // RESET to IRUPDATE span 91 to 106, sixteen values, as many as the JTAG state machine has
    // states.
    EXPECT_EQ(STAPL_TOKEN_RESET, 91);
    EXPECT_EQ(STAPL_TOKEN_IRUPDATE, 106);
}

// A long hexadecimal constant is laid out in time linear in its length.
TEST(STAPLLexer, LongHexConstant)
{
    STAPLParser p;
    // The last digit of the text supplies the lowest elements, so the final 1 becomes 1, 0, 0, 0
    // at the start of the list. Each 8 becomes 0, 0, 0, 1. Inserting digits at the front one by
    // one would move the whole list each time.
    p.source = QStringLiteral("$") + QString(200000, QLatin1Char('8')) + QStringLiteral("1");
    p.pos = 0;
    p.line = 1;
    p.getChar();
    ASSERT_EQ(p.getToken(), STAPL_TOKEN_BIT_VECTOR);
    const QList<std::int32_t> &e = STAPLParser::constantValue.elements;
    // There are 200001 digits of four bits each, which makes 800004 elements.
    ASSERT_EQ(e.size(), 800004);
    EXPECT_EQ(e[0], 1);
    EXPECT_EQ(e[3], 0);
    // Elements 4 to 7 belong to the 8 next to the final 1, and only the highest of them is set.
    EXPECT_EQ(e[7], 1);
    EXPECT_EQ(e[800003], 1);
}
