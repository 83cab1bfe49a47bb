// Token streams of the script lexer: operators, literals, comments, line counting and errors.
#include "script/ESLexer.h"
#include "script/tests/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <vector>

namespace {

// Runs short sources through the script lexer and compares what comes out with tables of expected
// texts, lines and values. The lexer hands names, string values and numbers to overridable
// lookups; the subclass here stores them in lists, and a token's value is then the index into the
// matching list. Lexing errors leave as a thrown LexError that carries the message and the line
// current at the throw, so a test either gets a complete stream or catches exactly one error.
// Table-driven tests go through the token printer, while the later ones drive look-ahead, accept,
// label detection and the number scanners directly.
struct LexError {
    QString message;
    int line;
};

// The lexer with its three services kept in plain tables, so that a token stream can be
// printed with the texts and values behind each token.
class TableLexer : public ESLexer
{
public:
    // Identifiers and string literals share this list, so the token kind, not the index, tells a
    // name from a string with the same text.
    QStringList strings;
    std::vector<double> numbers;

protected:
    // Returns the index of an equal text, appending it on first sight. Entries are never removed
    // or reordered, so indexes handed out earlier stay valid for the life of the lexer.
    int strlook(const QString &text) override
    {
        const int i = int(strings.indexOf(text));
        if (i >= 0)
            return i;
        strings.append(text);
        return int(strings.size()) - 1;
    }
    // Equal values share one entry, compared with ==. NaN is unequal to itself, so each NaN, such
    // as the one from a bare 0x, gets an entry of its own, and 0 and -0 would share one.
    int numlook(double value) override
    {
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (numbers[i] == value)
                return int(i);
        }
        numbers.push_back(value);
        return int(numbers.size()) - 1;
    }
    // Throwing means control does not return to the scanner after an error. The line is read here,
    // before unwinding, because the catching test may no longer have the lexer.
    void error(const QString &message) override { throw LexError{message, line()}; }
};

// Works on UTF-16 code units and writes lower-case hex without padding: U+00E9 becomes \e9 and a
// line feed becomes \a. A backslash is itself printable and stays single, so the result is for
// comparing and cannot be decoded unambiguously.
QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
            out += QStringLiteral("\\%1").arg(c.unicode(), 0, 16);
        else
            out += c;
    }
    return out;
}

// Every token up to the end of input, blank-separated: identifiers as id:name, strings as
// "text" with code units outside printable ASCII as \hex, numbers as their shortest text, and a
// "^" before a token that follows a line break.
QString tokens(TableLexer &lexer, const QString &source)
{
    // The lists are not cleared here, so a caller passing its own lexer can inspect the entries
    // afterwards, and a second source would add to them.
    lexer.setSource(source);
    QStringList out;
    for (;;) {
        const int t = lexer.lex();
        // The flag and the token value belong to the token just read, so both must be fetched
        // before the next lex(). At the end of input the flag is dropped with the text, which is
        // why a trailing line break leaves no "^" in the output.
        QString text = lexer.newlineBefore() ? QStringLiteral("^") : QString();
        if (t == T_EOF)
            break;
        if (t == T_IDENT)
            text += QStringLiteral("id:") + lexer.strings.at(lexer.tokenValue());
        else if (t == T_STRING)
            text += QLatin1Char('"') + escaped(lexer.strings.at(lexer.tokenValue())) + QLatin1Char('"');
        else if (t == T_NUMBER)
            text += QString::number(lexer.numbers.at(lexer.tokenValue()), 'g', QLocale::FloatingPointShortest);
        else
            text += ESLexer::tokname(t);
        out << text;
    }
    return out.join(QLatin1Char(' '));
}

// A new lexer for each call keeps the lists and the line count of one case out of the next.
QString tokens(const QString &source)
{
    TableLexer lexer;
    return tokens(lexer, source);
}

// The source is UTF-16 so that a row can give exact code units; the expected text can stay plain
// ASCII because the printer escapes the rest.
struct StreamCase {
    const char *name;
    const char16_t *source;
    const char *expected;
};

// Some rows need working out. An octal escape takes a third digit only while the value so far is
// at most 31, as 31 * 8 + 7 = 255: '\101' reaches 8 and goes on to 65, "A", while '\400' stops at
// 32, a blank, and leaves the 0 as text. "1e" swallows its mark, but after a leading zero "0e5"
// leaves e5 as a name. The Ctrl-Z source is split into two literals because b is a hex digit and
// would otherwise join the \x escape.
const StreamCase streamCases[] = {
    {"identity operator is one token", u"a===b", "id:a === id:b"},
    {"longest shift assignment", u"x>>>=1", "id:x >>>= 1"},
    {"every operator", u"= == === ! != !== < <= << <<= > >= >> >>= >>> >>>=",
     "= == === ! != !== < <= << <<= > >= >> >>= >>> >>>="},
    {"arithmetic operators", u"+ += ++ - -= -- * *= / /= % %= & &= && | |= || ^ ^=",
     "+ += ++ - -= -- * *= / /= % %= & &= && | |= || ^ ^="},
    {"maximal munch without blanks", u"a+++b", "id:a ++ + id:b"},
    {"single punctuators", u"( ) , : ; ? [ ] { } ~ .", "( ) , : ; ? [ ] { } ~ ."},
    {"exponent mark without digits", u"1e", "1"},
    {"exponent mark and sign without digits", u"1e+ x", "1 id:x"},
    {"fraction and exponent", u"1.5e3", "1500"},
    {"trailing point", u"5.", "5"},
    {"leading point", u".5", "0.5"},
    {"negative exponent", u"12.5e-3", "0.0125"},
    {"hex prefix alone", u"0x", "nan"},
    {"hex number", u"0x1F", "31"},
    {"octal number", u"017", "15"},
    {"eight after zero is a second number", u"08", "0 8"},
    {"zero fraction", u"0.5", "0.5"},
    {"zero before exponent is octal", u"0e5", "0 id:e5"},
    {"lone zero at the end", u"0", "0"},
    {"huge literal", u"1e400", "inf"},
    {"member dot after number", u"a.b", "id:a . id:b"},
    {"octal escape to letter", u"'\\101'", "\"A\""},
    {"octal escape stops above 31", u"'\\400'", "\" 0\""},
    {"one-digit octal escape", u"'\\7x'", "\"\\7x\""},
    {"vertical tab escape is the letter", u"'\\v'", "\"v\""},
    {"hex escape to high code unit", u"'\\x80'", "\"\\80\""},
    {"unicode escape", u"\"\\u263A\"", "\"\\263a\""},
    {"letter escapes", u"'\\b\\f\\n\\r\\t\\'\\\"\\\\'", "\"\\8\\c\\a\\d\\9'\"\\\""},
    {"escaped line break stays in the string", u"'a\\\nb'", "\"a\\ab\""},
    {"empty string", u"''", "\"\""},
    {"other quote inside", u"\"it's\"", "\"it's\""},
    {"high code units inside strings", u"'\u00e9'", "\"\\e9\""},
    {"high code units inside comments", u"/* \u00e9 */ a // \u00e9", "id:a"},
    {"block comment does not set the line-break flag", u"a /*\n*/ b", "id:a id:b"},
    {"line comment then line break", u"a // c\nb", "id:a ^id:b"},
    {"slash star slash does not close", u"a /*/ b */ c", "id:a id:c"},
    {"unterminated block comment ends the input", u"a /* b", "id:a"},
    {"line comment at the end", u"a // b", "id:a"},
    {"lone CR sets the flag", u"a\rb", "id:a ^id:b"},
    {"Ctrl-Z is white space", u"a\x1a" u"b", "id:a id:b"},
    {"instanceof is an identifier", u"instanceof True true", "id:instanceof id:True token<181>"},
    {"reserved words scan as their tokens", u"class const debugger enum export extends import super",
     "class const debugger enum export extends import super"},
    {"identifier characters", u"$a _b c9 A_$", "id:$a id:_b id:c9 id:A_$"},
    {"keywords", u"try catch finally throw do in", "try catch finally throw do in"},
};

TEST(ESLexer, TokenStreams)
{
    for (const StreamCase &c : streamCases) {
        SCOPED_TRACE(c.name);
        // Catching inside the loop turns an unexpected error into a failure of this row and lets
        // the remaining rows run.
        try {
            EXPECT_EQ(tokens(QString::fromUtf16(c.source)), QString::fromUtf8(c.expected));
        } catch (const LexError &e) {
            ADD_FAILURE() << "unexpected error: " << e.message.toStdString();
        }
    }
}

// The message is UTF-16 like the source, since it may quote the offending character, as with the
// accented letter.
struct ErrorCase {
    const char *name;
    const char16_t *source;
    const char16_t *message;
    int line;
};

const ErrorCase errorCases[] = {
    {"raw line break in a string", u"x = 'a\nb'", u"newline in string constant", 1},
    {"raw CR in a string", u"'a\rb'", u"newline in string constant", 1},
    {"string to the end", u"\n'abc", u"end of file in string constant", 2},
    {"backslash at the very end", u"'abc\\", u"end of file in string constant", 1},
    {"short hex escape", u"'\\x4'", u"malformed hex escape sequence", 1},
    {"hex escape past the end", u"'\\x", u"malformed hex escape sequence", 1},
    {"short unicode escape", u"'\\u12g4'", u"malformed hex escape sequence", 1},
    {"accented letter", u"a\n\n\u00e9", u"unknown character '\u00e9'", 3},
    {"number sign", u"#", u"unknown character '#'", 1},
    {"at sign", u"@", u"unknown character '@'", 1},
    {"backquote", u"`", u"unknown character '`'", 1},
    {"backslash", u"\\", u"unknown character '\\'", 1},
    {"lines in a block comment count", u"/*\n\n*/ #", u"unknown character '#'", 3},
};

TEST(ESLexer, Errors)
{
    for (const ErrorCase &c : errorCases) {
        SCOPED_TRACE(c.name);
        try {
            // The returned text is irrelevant; reaching the next statement at all means that the
            // lexer accepted a bad source.
            tokens(QString::fromUtf16(c.source));
            ADD_FAILURE() << "no error";
        } catch (const LexError &e) {
            EXPECT_EQ(e.message, QString::fromUtf16(c.message));
            EXPECT_EQ(e.line, c.line);
        }
    }
}

TEST(ESLexer, NulIsAnUnknownCharacter)
{
    try {
        // Built from a QChar because fromUtf16 without a length stops at the first zero unit, so a
        // table row would arrive as an empty source. The test keeps a zero character distinct from
        // the end of input.
        tokens(QString(QChar(0)));
        ADD_FAILURE() << "no error";
    } catch (const LexError &e) {
        EXPECT_EQ(e.message, QStringLiteral("unknown character '") + QChar(0) + QLatin1Char('\''));
    }
}

TEST(ESLexer, SameLiteralSharesOneNumberEntry)
{
    TableLexer lexer;
    EXPECT_EQ(tokens(lexer, QStringLiteral("2.5 + 2.5 + 0x10 + 16 + 020")), QStringLiteral("2.5 + 2.5 + 16 + 16 + 16"));
    // Decimal 16, 0x10 and 020 (2 * 8) are the same value, so five literals leave two entries, in
    // order of first appearance.
    EXPECT_EQ(lexer.numbers, (std::vector<double>{2.5, 16}));
}

TEST(ESLexer, LinesAndLineBreakFlag)
{
    TableLexer lexer;
    lexer.setSource(QStringLiteral("a\r\nb /* x\ny */ c\n\n// z\nd"));
    struct Step { int line; bool newline; };
    const Step steps[] = {{1, false}, {2, true}, {3, false}, {6, true}};
    for (const Step &s : steps) {
        EXPECT_EQ(lexer.lex(), T_IDENT);
        EXPECT_EQ(lexer.line(), s.line);
        EXPECT_EQ(lexer.newlineBefore(), s.newline);
    }
    EXPECT_EQ(lexer.lex(), T_EOF);
}

TEST(ESLexer, LookAheadKeepsOneToken)
{
    TableLexer lexer;
    lexer.setSource(QStringLiteral("a\n+"));
    EXPECT_EQ(lexer.look(), T_IDENT);
    EXPECT_EQ(lexer.look(), T_IDENT);
    EXPECT_EQ(lexer.lex(), T_IDENT);
    // After look() the line-break flag already describes the token looked at, not the one last
    // consumed, and lex() then returns that same token with the flag unchanged. The end of input
    // can be read repeatedly.
    EXPECT_EQ(lexer.look(), '+');
    EXPECT_TRUE(lexer.newlineBefore());
    EXPECT_EQ(lexer.lex(), '+');
    EXPECT_TRUE(lexer.newlineBefore());
    EXPECT_EQ(lexer.lex(), T_EOF);
    EXPECT_EQ(lexer.lex(), T_EOF);
}

TEST(ESLexer, AcceptNamesBothTokens)
{
    TableLexer lexer;
    lexer.setSource(QStringLiteral("f(a b"));
    lexer.accept(T_IDENT);
    lexer.accept('(');
    lexer.accept(T_IDENT);
    try {
        // The message names both tokens through their display texts: a punctuator stands for
        // itself, while T_IDENT reads "an identifier" rather than showing the name b.
        lexer.accept(')');
        ADD_FAILURE() << "no error";
    } catch (const LexError &e) {
        EXPECT_EQ(e.message, QStringLiteral("expected ) found an identifier"));
    }
}

TEST(ESLexer, LabelLookSkipsBlanksOnly)
{
    const struct {
        const char *source;
        bool label;
    } cases[] = {
        {"l : x", true}, {"l\t\v\f:", true}, {"l\n: x", false}, {"l /**/: x", false}, {"l", false}, {"l = 1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        TableLexer lexer;
        lexer.setSource(QString::fromLatin1(c.source));
        // The identifier must be the looked-ahead token before colonFollows() is asked, as the
        // question concerns the text right after it. A line break or a comment before the colon
        // makes the answer false.
        EXPECT_EQ(lexer.look(), T_IDENT);
        EXPECT_EQ(lexer.colonFollows(), c.label);
    }
}

TEST(ESLexer, TokenDisplayTexts)
{
    // Tokens without a display text come back as token<number>, as do numbers such as 300.
    // Different tokens may share a text: T_POS prints the same "+" as the operator.
    const struct {
        int token;
        const char *text;
    } cases[] = {
        {';', ";"}, {T_EOF, "end of input"}, {T_OR_ASSIGN, "|="}, {T_NUMBER, "a number"},
        {T_IDENT, "an identifier"}, {T_STRING, "a string"}, {T_FUNCTION, "function"},
        {T_TRUE, "token<181>"}, {T_NULL, "token<183>"}, {T_HOLE, "token<197>"}, {T_LABEL, "token<198>"},
        {T_NEG, "-"}, {T_POS, "+"}, {T_CALL, "call"}, {T_POSTINC, "++"}, {155, "1"}, {184, "#line"},
        {T_NEWCALL, "newcall"}, {T_FORVARIN, "forvarin"}, {T_TRY_CATCH_FINALLY, "try-catch-finally"},
        {T_CATCH, "catch"}, {T_TRY, "try"}, {300, "token<300>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ESLexer::tokname(c.token), QString::fromLatin1(c.text)) << c.token;
}

TEST(ESLexer, NumberScannerFlags)
{
    TableLexer lexer;
    // The second and third rows differ only in bit 0x10: with it, blank text is 0 and its three
    // blanks are consumed; without it, the result is NaN and the end stays at 0. In the first row
    // the end is 6, past two blanks, two digits and two more blanks, in front of the x. A NaN
    // result can still move the end, as the lone "-" shows.
    const struct {
        const char *text;
        int flags;
        double value;
        int end;
    } cases[] = {
        {"  42  x", 0x1f, 42, 6},
        {"   ", 0x18, 0, 3},
        {"   ", 0x08, NAN, 0},
        {"-Infinity", 0x01, -INFINITY, 9},
        {"Infinity", 0x00, NAN, 0},
        {"0x1f", 0x01, 0, 1},
        {"017", 0x01, 17, 3},
        {"1.5", 0x00, 1, 1},
        {"-", 0x07, NAN, 1},
        {".", 0x07, NAN, 0},
        {"+.5e1", 0x07, 5, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -1, so an end position left unset fails the comparison.
        int end = -1;
        double value = 0;
        lexer.parsenum(QString::fromLatin1(c.text), 0, c.flags, end, value);
        // NaN is unequal to itself, so EXPECT_EQ could not pass for these rows.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_EQ(value, c.value);
        EXPECT_EQ(end, c.end);
    }
}

TEST(ESLexer, DigitOutsideRadix)
{
    TableLexer lexer;
    EXPECT_EQ(lexer.strtoi(QStringLiteral("zz"), 36), 35 * 36 + 35);
    // Empty text gives NaN rather than 0, so a caller can tell no digits from a zero.
    EXPECT_TRUE(std::isnan(lexer.strtoi(QString(), 10)));
    try {
        // The 1 is a valid octal digit; the error must name the 9, the first digit not below the
        // radix.
        lexer.strtoi(QStringLiteral("19"), 8);
        ADD_FAILURE() << "no error";
    } catch (const LexError &e) {
        EXPECT_EQ(e.message, QStringLiteral("digit '9' is not radix 8"));
    }
}

} // namespace
