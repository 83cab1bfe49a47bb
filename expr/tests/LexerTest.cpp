/*
 * Pins down which tokens a text yields, how constants are read, what counts as an error, and that
 * the lexer's own matcher gives the same results as a regular expression engine. reset loads a
 * text and already makes its first token current; gettok moves on, and code 0 marks the end. The
 * helpers tokens and lexError run a whole text through that loop, so a case is just a text with
 * its expected tokens or message. Expected tokens are written with the numeric codes of the
 * lexer's table.
 */
#include "expr/Lexer.h"

#include "expr/ParserException.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <clocale>
#include <random>
#include <string>
#include <vector>

namespace {

// The defaulted comparison lets whole vectors of tokens be compared at once, and the stream
// operator below makes a mismatch readable in the test output.
struct Token {
    int code;
    std::string text;
    bool operator==(const Token &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Token &t)
{
    return os << t.code << ":" << t.text;
}

std::vector<Token> tokens(const char *text)
{
    CStyleLexer lexer;
    std::vector<Token> out;
    lexer.reset(QString::fromLatin1(text));
    // The token is stored before gettok because reset has already read the first one. An empty
    // text has code 0 straight away and gives an empty list.
    while (lexer.currentToken != 0) {
        out.push_back({lexer.currentToken, lexer.currentText.toStdString()});
        lexer.gettok();
    }
    return out;
}

std::string lexError(const char *text)
{
    try {
        // The error may come from reset or from a later gettok, so the whole run is inside the
        // try.
        tokens(text);
    } catch (const ParserException &e) {
        return e.getCause().toStdString();
    }
    return "no error";
}

TEST(Lexer, EveryOperatorOfTheTableWithItsCodeAndPrecedence)
{
    // A larger precedence binds tighter: * has 9, + has 8, = has -2 and the comma -4.
    struct Case {
        const char *text;
        int code, precedence;
    };
    // Every literal entry alone, then the pattern entries with one sample each.
    const Case cases[] = {
        {";", 10, 10},   {"::", 12, 10},  {":", 11, 10},   {"(", 13, 10},   {")", 14, 10},
        {"[", 15, 10},   {"]", 16, 10},   {"{", 17, 10},   {"}", 18, 10},   {".", 19, 10},
        {"->", 20, 10},  {"++", 21, 10},  {"--", 22, 10},  {"!=", 38, 5},   {"!", 24, 10},
        {"~", 23, 10},   {"*=", 48, -3},  {"*", 25, 9},    {"/=", 49, -3},  {"/", 26, 9},
        {"%=", 50, -3},  {"%", 27, 9},    {"+=", 46, -3},  {"+", 28, 8},    {"-=", 47, -3},
        {"-", 29, 8},    {"<<=", 52, -3}, {"<<", 30, 7},   {">>>=", 53, -3}, {">>>", 32, 7},
        {">>=", 51, -3}, {">>", 31, 7},   {"<=", 34, 6},   {"<", 33, 6},    {">=", 36, 6},
        {">", 35, 6},    {"==", 37, 5},   {"^=", 55, -3},  {"^", 40, 3},    {"&=", 54, -3},
        {"&&", 42, 1},   {"&", 39, 4},    {"|=", 56, -3},  {"||", 43, 0},   {"|", 41, 2},
        {"?", 44, -1},   {"=", 45, -2},   {",", 57, -4},
        {"\"a;b\"", 7, 10}, {"0x1F", 4, 10}, {"0b101", 5, 10}, {"1.25", 6, 10}, {"42", 3, 10},
        {"$tmp", 8, 10}, {"@r0", 9, 10},
    };
    CStyleLexer lexer;
    // The 55 cases above plus white space and the character constant make 57, so an entry added to
    // the table without a case here fails the test.
    EXPECT_EQ(lexer.tokens.size(), 57); // with the character constant
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        lexer.reset(QString::fromLatin1(c.text));
        EXPECT_EQ(lexer.currentToken, c.code);
        EXPECT_EQ(lexer.currentPrecedence, c.precedence);
        EXPECT_EQ(lexer.currentText.toStdString(), c.text);
        lexer.gettok();
        EXPECT_EQ(lexer.currentToken, 0) << "the whole text is one token";
    }
    // White space is the first entry, never delivered.
    EXPECT_EQ(lexer.tokens.first().code, 2);
    lexer.reset(QStringLiteral(" \t\n"));
    EXPECT_EQ(lexer.currentToken, 0);
}

TEST(Lexer, FirstMatchingEntryWinsAndEntriesAreGreedy)
{
    struct Case {
        const char *text;
        std::vector<Token> expected;
    };
    // Where a longer entry fails, a shorter one takes over: "1." has no digit after the point, so
    // it splits into the integer 1 and a dot, and "1e" into 1 and the name e. "0b102" stops at the
    // first digit that is not binary and leaves 2 as a new token.
    const Case cases[] = {
        {"a>>=b", {{8, "a"}, {51, ">>="}, {8, "b"}}},
        {"x>>>y", {{8, "x"}, {32, ">>>"}, {8, "y"}}},
        {"!==", {{38, "!="}, {45, "="}}},
        {"1.5", {{6, "1.5"}}},
        {"1.", {{3, "1"}, {19, "."}}},
        {".5", {{19, "."}, {3, "5"}}},
        {"1e3", {{6, "1e3"}}},
        {"2.5E-1+x", {{6, "2.5E-1"}, {28, "+"}, {8, "x"}}},
        {"1e", {{3, "1"}, {8, "e"}}},
        {"'a'+'\\n'", {{58, "'a'"}, {28, "+"}, {58, "'\\n'"}}},
        {"0x", {{4, "0x"}}},
        {"0b102", {{5, "0b10"}, {3, "2"}}},
        {"0x1Fg", {{4, "0x1F"}, {8, "g"}}},
        {"_x1 $a$", {{8, "_x1"}, {8, "$a$"}}},
        {"@", {{9, "@"}}},
        {"\"a\nb\"x", {{7, "\"a\nb\""}, {8, "x"}}},
        {"a ? b : c", {{8, "a"}, {44, "?"}, {8, "b"}, {11, ":"}, {8, "c"}}},
        {"a::b->c", {{8, "a"}, {12, "::"}, {8, "b"}, {20, "->"}, {8, "c"}}},
        {"x+++y", {{8, "x"}, {21, "++"}, {28, "+"}, {8, "y"}}},
        {"a&&&b", {{8, "a"}, {42, "&&"}, {39, "&"}, {8, "b"}}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tokens(c.text), c.expected);
    }
}

TEST(Lexer, UnrecognisedCharactersReportTheRestOfTheInput)
{
    // The message carries everything from the failing character on, so the 1 and the blank before
    // # are already consumed. An unclosed quote matches no entry, which leaves the whole text.
    EXPECT_EQ(lexError("1 # 2"), "unrecognised token: # 2");
    EXPECT_EQ(lexError("\"abc"), "unrecognised token: \"abc");
    EXPECT_EQ(lexError("'ab'"), "unrecognised token: 'ab'");
    // The Latin-1 byte e9 becomes one QChar, which toStdString writes as the two UTF-8 bytes c3
    // a9.
    EXPECT_EQ(lexError("x\xe9"), "unrecognised token: \xc3\xa9");

    CStyleLexer lexer;
    lexer.reset(QStringLiteral("a+#"));
    lexer.gettok();
    EXPECT_EQ(lexer.currentToken, 28);
    // A failing gettok must leave the last good token in place: index 2 is the #, and 28 is still
    // the code of the + before it.
    EXPECT_THROW(lexer.gettok(), ParserException);
    EXPECT_EQ(lexer.position, 2) << "the position stays at the offending character";
    EXPECT_EQ(lexer.currentToken, 28);
}

// White space is every character QChar::isSpace accepts: a no-break space or an ideographic
// space pasted from a document separates tokens; other non-ASCII characters stay unrecognised.
TEST(Lexer, NonAsciiBlanksAreWhiteSpace)
{
    const std::vector<Token> expected{{3, "1"}, {28, "+"}, {3, "2"}};
    // The literal is split because a hexadecimal escape takes all hex digits that follow, so
    // "\xa02" would be read as one escape.
    EXPECT_EQ(tokens("1\xa0+\xa0\xa0" "2"), expected);
    CStyleLexer lexer;
    // These blanks lie outside Latin-1, hence fromUtf8. One stands before the name and one behind
    // it, so both skipping to the first token and skipping to the end are covered.
    lexer.reset(QString::fromUtf8("\u2003" "x\u3000"));
    EXPECT_EQ(lexer.currentToken, 8);
    lexer.gettok();
    EXPECT_EQ(lexer.currentToken, 0);
    EXPECT_EQ(lexError("x\xe9"), "unrecognised token: \xc3\xa9");
}

TEST(Lexer, EndOfInputKeepsTheLastPrecedenceAndText)
{
    CStyleLexer lexer;
    lexer.reset(QStringLiteral("a+b"));
    lexer.gettok();
    lexer.gettok();
    // The first two calls reach + and b, and this one reaches the end. Text and precedence still
    // describe b afterwards, so a caller has to test currentToken before using them.
    lexer.gettok();
    EXPECT_EQ(lexer.currentToken, 0);
    EXPECT_EQ(lexer.currentPrecedence, 10);
    EXPECT_EQ(lexer.currentText, QStringLiteral("b"));
    EXPECT_EQ(lexer.position, 3);
}

TEST(Lexer, TokenValues)
{
    struct Case {
        const char *text;
        int64_t asInt;
        uint64_t asUInt;
    };
    // A leading 0 means octal, so 010 is 8, and a bare prefix counts as 0. Sixteen hex digits F
    // fill all 64 bits, which read as -1 signed and as the largest value unsigned.
    const Case cases[] = {
        {"010", 8, 8}, {"0x", 0, 0}, {"0b", 0, 0}, {"0xFFFFFFFFFFFFFFFF", -1, ~0ull},
        {"0b1111", 15, 15}, {"123456789012", 123456789012LL, 123456789012ULL},
    };
    CStyleLexer lexer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        lexer.reset(QString::fromLatin1(c.text));
        // Reading a value does not move the lexer on, so both conversions can be asked of the same
        // token.
        EXPECT_EQ(lexer.intTok(), c.asInt);
        EXPECT_EQ(lexer.uintTok(), c.asUInt);
    }
    // Constants 64 bits cannot hold and octal constants with 8 or 9 are errors, not wrapped or
    // read in base 10.
    const struct {
        const char *text;
        const char *error;
    } bad[] = {
        {"18446744073709551616", "numeric constant too large"},
        {"0x1FFFFFFFFFFFFFFFF", "numeric constant too large"},
        {"0b11111111111111111111111111111111111111111111111111111111111111111", "numeric constant too large"},
        {"019", "invalid digit in octal constant"},
        {"08", "invalid digit in octal constant"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.text);
        // This stays outside the try because the digits still scan as a token; the error has to
        // come from converting it.
        lexer.reset(QString::fromLatin1(c.text));
        try {
            lexer.uintTok();
            ADD_FAILURE() << "no error";
        } catch (const ParserException &e) {
            EXPECT_EQ(e.getCause(), QLatin1String(c.error));
        }
    }
    lexer.reset(QStringLiteral("sizeof"));
    EXPECT_TRUE(lexer.identIs("sizeof"));
    EXPECT_FALSE(lexer.identIs("Sizeof"));
    EXPECT_STREQ(lexer.strTok(), "sizeof");
}

TEST(Lexer, FloatTokenIgnoresACommaDecimalLocale)
{
    // The text is copied because a later setlocale call may overwrite the string that the query
    // returns.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "locale de_DE.UTF-8 is not generated (scripts/install-deps generates it)";
    CStyleLexer lexer;
    lexer.reset(QStringLiteral("1.5"));
    const double value = lexer.doubleTok();
    // The locale belongs to the whole process, so it is restored before the check. A conversion
    // that followed the German locale would stop at the point and give 1.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(value, 1.5);
}

TEST(Lexer, OwnTablesKeepTableOrder)
{
    Lexer lexer;
    lexer.addToken("[a-z]+", 1, 10);
    lexer.addToken("if", 3, 10); // shadowed by the entry before it
    // Code 2 is treated as white space in a table of one's own too, so the gettok after "if" goes
    // straight to the +.
    lexer.addToken("\\s+", 2, 10);
    lexer.addToken("\\+", 4, 8);
    lexer.reset(QStringLiteral("if + x"));
    EXPECT_EQ(lexer.currentToken, 1);
    lexer.gettok();
    EXPECT_EQ(lexer.currentToken, 4);
    EXPECT_EQ(lexer.currentPrecedence, 8);
    lexer.addToken("#", 5, 10); // added after use: the table is consulted afresh
    lexer.reset(QStringLiteral("#"));
    EXPECT_EQ(lexer.currentToken, 5);
}

// Simple patterns run on the lexer's own matcher; it must agree with the regex engine,
// backtracking included.
TEST(Lexer, OwnMatcherAgreesWithTheRegexEngine)
{
    // In "[a-c]*a" the class first takes all of "aba" and must give back one character for the
    // final a. "[-a]+" and "[]a]+" hold a literal hyphen and bracket, and the last patterns add
    // alternation, groups, counts and a lazy repeat.
    const char *const patterns[] = {
        "[\\s]+", "\"[^\"]*\"", "0x[0-9A-Fa-f]*", "0b[0-1]*", "\\d+\\.\\d+", "\\d+",
        "[A-Za-z_$][A-Za-z_0-9$]*", "@[A-Za-z_0-9]*", "[a-c]*a", "a?ab", "x[^y]*y", "\\w+\\s?\\d*",
        "[-a]+", "[]a]+", "a|b", "(ab)+", "a{2}", "[a-c]+?",
    };
    // Characters are drawn from those the patterns mention, so that random texts match often
    // enough to be a useful comparison.
    const char alphabet[] = "ab0x1.9 \"yc_$@-]\t";
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (const char *pattern : patterns) {
        SCOPED_TRACE(pattern);
        const QRegularExpression re(QString::fromLatin1(pattern));
        ASSERT_TRUE(re.isValid());
        Lexer lexer;
        lexer.addToken(pattern, 1, 10);
        for (int n = 0; n < 400; ++n) {
            QString text;
            const int length = int(rng() % 8) + 1;
            // Subtracting 1 keeps the terminating zero of the array out of the texts.
            for (int i = 0; i < length; ++i)
                text += QLatin1Char(alphabet[rng() % (sizeof alphabet - 1)]);
            // The match is anchored at offset 0 because the lexer tries a pattern only at its
            // current position; a free search could find a match further on.
            const QRegularExpressionMatch m =
                re.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            const QString expected = m.hasMatch() ? m.captured(0) : QString();
            // An empty text stands for no match on both sides. This is unambiguous because none of
            // the patterns can match zero characters.
            QString got;
            lexer.input = text;
            lexer.position = 0;
            try {
                lexer.nexttok();
                // The text is taken only when nexttok returns, since after an exception
                // currentText may still hold an earlier token.
                got = lexer.currentText;
            } catch (const ParserException &) {
            }
            EXPECT_EQ(got.toStdString(), expected.toStdString()) << "text '" << text.toStdString() << "'";
        }
    }
}

} // namespace
