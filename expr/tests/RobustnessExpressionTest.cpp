// Damaged expression text (typed by users, read from settings, memory maps and XML conditions)
// gives a value or a ParserException: never a crash, undefined arithmetic or a lexer that
// stops advancing.
#include "expr/ExpressionParser.h"
#include "expr/Lexer.h"
#include "expr/ParserException.h"
#include "expr/SimpleExpressionParser.h"

#include "ExpressionRecordingSupport.h"

#include "tests/common/Mutator.h"

#include <gtest/gtest.h>

#include <memory>

using dravo::test::Mutator;

namespace {

// Besides well-formed expressions, the seeds hold arithmetic that C++ leaves undefined when done
// directly on 64-bit integers: the smallest value modulo -1, division and modulo by zero, and a
// shift by 70. Others are incomplete on purpose, such as 0x without digits.
const QList<QByteArray> expressionSeeds = {
    "1+2*3", "(0x2000+0x400)<<4 | 0b1011 ^ ~7", "-9223372036854775807 - 1 / -1",
    "(-9223372036854775807 - 1) % -1", "1 << 63 >> 70", "2.5e10 * -3.0 / 0.0", "\"ab\" < \"b\" && !(1 == 2)",
    "a[2].m->n += b-- * ++c", "x |= y ^= 3", "f(1, 2, (a+b))(3)", "sizeof(x) + addressof(\"main.c\", 10)",
    "(unsigned long long)x + (volatile unsigned char *)p", "(struct s *)p->q", "::g + a::b::c + @r0",
    "1 ? 2 : 3", "a, b", "'c' + 'x'", "0xFFFFFFFFFFFFFFFF / 0", "5 % 0", "1.5 % 2",
    "((((((((1))))))))", "!!!!~~~~----x", "0777 + 010 - 0x", "3 >= 2 != 1 <= 0",
};

// Operator, bracket and quote characters, and the letters and digits that start a prefix or an
// exponent (0x, 0b, 1e), so damage tends to land on token borders.
const QByteArray expressionSpecial("+-*/%<>=!&|^~()[]{}.,;:?\"'@x0b19eE. ");

} // namespace

TEST(RobustnessExpression, DamagedTextEvaluatesOrThrows)
{
    // The names cover a positive, a negative, an unsigned and a floating value. Other names in the
    // seeds, such as b, c and y, are left undefined here.
    exprtest::RecordingParser recording;
    recording.define(QStringLiteral("a"), ExpressionType(1LL, 4u));
    recording.define(QStringLiteral("x"), ExpressionType(-5LL, 8u));
    recording.define(QStringLiteral("p"), ExpressionType(0x20000000ULL, 4u));
    recording.define(QStringLiteral("f"), ExpressionType(2.5, 8u));
    SimpleExpressionParser simple;
    Mutator mutator(0x45585031u, expressionSpecial);
    for (int i = 0; i < 4000; ++i) {
        const QByteArray input = mutator.next(expressionSeeds);
        const std::string text = input.toStdString(); // up to a zero byte, as C callers pass it
        SCOPED_TRACE(text);
        // Only this call may throw. The calls after the handler report through ok or their result,
        // so an exception from one of them fails the test.
        try {
            simple.parseAndEvaluate(QString::fromLatin1(input));
        } catch (const ParserException &e) {
            EXPECT_FALSE(e.getCause().isEmpty());
        }
        // The three calls share ok without a reset in between. Whenever it is false after the last
        // one, getBoolean must have returned false.
        bool ok = true;
        simple.getUInteger(text.c_str(), ok);
        simple.getInteger(QString::fromLatin1(input), ok);
        const bool b = simple.getBoolean(text.c_str(), ok);
        if (!ok) {
            EXPECT_FALSE(b);
        }
        // The parser serves all rounds, so its log is emptied to keep it from growing. The two
        // results are ignored: returning at all is what counts.
        recording.log.clear();
        recording.dumpOf(text.c_str());
        recording.valueOf(text.c_str());
    }
}

TEST(RobustnessExpression, LexerAdvancesOnEveryToken)
{
    // One lexer takes every input, so reset must also bring it back after a scan that ended in an
    // exception.
    CStyleLexer lexer;
    Mutator mutator(0x4c455831u, expressionSpecial);
    for (int i = 0; i < 4000; ++i) {
        const QString text = QString::fromLatin1(mutator.next(expressionSeeds));
        SCOPED_TRACE(text.toStdString());
        try {
            lexer.reset(text);
            // Starting at -1 lets the first token sit at position 0. From then on each position
            // must be larger than the last and at most text.size(), which bounds the loop at
            // text.size() + 1 rounds.
            int last = -1;
            while (lexer.currentToken != Tok::End) {
                ASSERT_GT(lexer.position, last);
                ASSERT_LE(lexer.position, text.size());
                last = lexer.position;
                lexer.strTok();
                // Converting a number may throw, which ends the scan of this input in the handler
                // below.
                if (lexer.currentToken == Tok::Decimal || lexer.currentToken == Tok::Hex
                    || lexer.currentToken == Tok::Binary) {
                    lexer.intTok();
                    lexer.uintTok();
                } else if (lexer.currentToken == Tok::Float) {
                    lexer.doubleTok();
                }
                lexer.gettok();
            }
        } catch (const ParserException &e) {
            // Only these three causes are accepted from the lexer; a new message has to be added
            // here.
            EXPECT_TRUE(e.getCause().startsWith(QLatin1String("unrecognised token: "))
                        || e.getCause() == QLatin1String("numeric constant too large")
                        || e.getCause() == QLatin1String("invalid digit in octal constant"))
                << e.getCause().toStdString();
        }
    }
}

// Text nested far beyond any real expression, in every way the grammar nests (postfix operators
// included), is refused or evaluated without exhausting the stack.
TEST(RobustnessExpression, DeepNestingOfEveryKind)
{
    // The text is depth prefixes, the middle, then depth suffixes: at depth 3 the first case gives
    // (((1))) and the "+1" case gives 1+1+1+1.
    struct Case {
        const char *prefix;
        const char *middle;
        const char *suffix;
    };
    // The space in "& " keeps neighbouring ampersands from joining into &&.
    const Case cases[] = {
        {"(", "1", ")"}, {"-", "1", ""}, {"!", "1", ""}, {"~", "1", ""}, {"*", "p", ""}, {"& ", "p", ""},
        {"++", "x", ""}, {"", "x", "++"}, {"", "a", "[0]"}, {"", "a", ".b"}, {"", "a", "->b"},
        {"", "1", "+1"}, {"", "1", "*1"}, {"x=", "1", ""}, {"x+=", "1", ""}, {"(int)", "1", ""},
        {"(unsigned char *)", "p", ""}, {"f(", "1", ")"}, {"sizeof(", "x", ")"}, {"1?", "1", ""},
        {"", "1", ",1"}, {"a[", "0", "]"}, {"", "f", "(1)"}, {"", "f", "()"},
    };
    exprtest::RecordingParser recording;
    recording.define(QStringLiteral("x"), ExpressionType(1LL, 4u));
    SimpleExpressionParser simple;
    for (const Case &c : cases) {
        for (int depth : {300, 20000}) {
            std::string text;
            for (int i = 0; i < depth; ++i)
                text += c.prefix;
            text += c.middle;
            for (int i = 0; i < depth; ++i)
                text += c.suffix;
            // The trace names the pattern and depth instead of the text, which reaches 340,000
            // characters for the unsigned char cast.
            SCOPED_TRACE(std::string(c.prefix) + c.middle + c.suffix + " x" + std::to_string(depth));
            try {
                simple.parseAndEvaluate(text.c_str());
            } catch (const ParserException &) {
            }
            recording.log.clear();
            recording.valueOf(text.c_str());
            // Text this long is refused by the parser before any tree is walked.
            if (depth > 10000) {
                // The smaller depth may be accepted or refused, but 20000 must be refused by parse
                // itself. The unique_ptr frees the tree should one come back.
                try {
                    std::unique_ptr<Expression> tree(recording.parse(text.c_str()));
                    ADD_FAILURE() << "accepted";
                } catch (const ParserException &) {
                }
            }
        }
    }
}
