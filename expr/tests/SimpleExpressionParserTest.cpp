/*
 * Feeds literal expression texts to the evaluator and compares what comes back. The unsigned,
 * signed and boolean getters report failure through a flag and a zero or false value, while direct
 * evaluation throws an exception whose cause text is checked. Some tests build their own parser
 * and others use the shared instance. The last test changes the locale of the whole process and
 * puts it back itself.
 */
#include "expr/SimpleExpressionParser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(SimpleExpressionParser, UnsignedValues)
{
    struct Case {
        const char *text;
        unsigned long long value;
        bool ok;
    };
    // A rejected row must also give 0, not a partial result: "12 34" yields 0 rather than 12.
    // Shift binds tighter than "|", so "1<<4|1" is 16|1 = 17.
    const Case cases[] = {
        {"0x100", 256, true},
        {"0b101", 5, true},
        {"010", 8, true},
        {"1<<4|1", 17, true},
        {"(1+2)*3", 9, true},
        {"0x2000+0x400", 0x2400, true},
        {"(4*1024)-1", 4095, true},
        {"-1", 0xFFFFFFFFFFFFFFFFULL, true},
        {"2.5", 0x4004000000000000ULL, true}, // a double's bit pattern
        {"12 34", 0, false}, // text left after the expression is an error, never dropped
        {"0x9565ul", 0x9565, true},
        {"0x9565ul >= 0x100", 0, false}, // a boolean
        {"12 #", 0, false},
        {"abc", 0, false},
        {"a::b", 0, false},
        {"@r0", 0, false},
        {"(int)5", 0, false},
        {"sizeof(4)", 0, false},
        {"&x", 0, false},
        {"x = 1", 0, false},
        {"f()", 0, false},
        {"\"text\"", 0, false},
        {"1 == 1", 0, false},
        {"", 0, false},
        {"1/0", 0, false},
        {"1 +", 0, false},
    };
    SimpleExpressionParser parser;
    for (const Case &c : cases) {
        // Starts as the opposite of the expected flag, so a getter that leaves it unwritten fails
        // the row.
        bool ok = !c.ok;
        EXPECT_EQ(parser.getUInteger(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

// Plain literals take a short path for 8-bit text; it must give exactly what the parser gives
// (the QString form always parses), inside and beyond the forms it takes.
TEST(SimpleExpressionParser, PlainLiteralsReadAsTheParserReadsThem)
{
    // The numbers sit on both sides of the 32-bit limit and at the signed and unsigned 64-bit
    // maxima; the rest are signs, suffixes, spaces and malformed digits.
    const char *texts[] = {"0", "7", "+0", "+0x18", "4096", "0x40021000", "0X1f", "0xabcdefABCDEF",
                           "0xFFFFFFFF", "4294967295", "4294967296", "0x7FFFFFFFFFFFFFF",
                           "0xFFFFFFFFFFFFFFF", "999999999999999999", "0xFFFFFFFFFFFFFFFF",
                           "18446744073709551615", "00", "010", "0x", "+", "", "12a", "0x1g",
                           "1 ", " 1", "++1", "+-1", "0b11", "1u", "0x10UL", "1.5", "9223372036854775807"};
    SimpleExpressionParser *parser = SimpleExpressionParser::instance();
    for (const char *text : texts) {
        bool okShort = false, okParsed = false;
        // Each call writes its own flag, so the unspecified order of evaluating the two arguments
        // cannot mix them up.
        EXPECT_EQ(parser->getUInteger(text, okShort), parser->getUInteger(QString::fromLatin1(text), okParsed))
            << '"' << text << '"';
        EXPECT_EQ(okShort, okParsed) << '"' << text << '"';
        EXPECT_EQ(parser->getInteger(text, okShort), parser->getInteger(QString::fromLatin1(text), okParsed))
            << '"' << text << '"';
        EXPECT_EQ(okShort, okParsed) << '"' << text << '"';
    }
}

TEST(SimpleExpressionParser, SignedAndBooleanValues)
{
    SimpleExpressionParser &parser = *SimpleExpressionParser::instance();
    bool ok = false;
    EXPECT_EQ(parser.getInteger("-5", ok), -5);
    EXPECT_TRUE(ok);
    // 9223372036854775808 does not fit a signed 64-bit integer, so the minimum is reached by a
    // subtraction.
    EXPECT_EQ(parser.getInteger("-9223372036854775807-1", ok), INT64_MIN);
    EXPECT_TRUE(ok);
    // The signed getter truncates a double, whereas the unsigned one returns its bits.
    EXPECT_EQ(parser.getInteger("7.9", ok), 7);
    EXPECT_TRUE(ok);
    EXPECT_EQ(parser.getInteger("x", ok), 0);
    EXPECT_FALSE(ok);

    struct Case {
        const char *text;
        bool value, ok;
    };
    // A bare number is not a boolean: "1" fails, while "!0" succeeds.
    const Case cases[] = {
        {"2==2", true, true},  {"1", false, false},     {"!0", true, true},
        {"1 < 0", false, true}, {"1 > 0 && 2 > 1", true, true}, {"\"a\" == \"a\"", true, true},
        {"1.5 == 1.5", true, true}, {"", false, false}, {"x == 1", false, false},
    };
    for (const Case &c : cases) {
        ok = !c.ok;
        EXPECT_EQ(parser.getBoolean(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_EQ(SimpleExpressionParser::instance(), &parser);
}

TEST(SimpleExpressionParser, HookMessages)
{
    struct Case {
        const char *text;
        const char *message;
    };
    // A leading "::" is absent from the message, but an inner qualifier stays.
    const Case cases[] = {
        {"abc", "abc symbol not found"},
        {"a::b", "a::b symbol not found"},
        {"::g", "g symbol not found"},
        {"@r0", "unknown register"},
        {"(int)5", "cannot cast"},
        {"sizeof(4)", "cannot determine sizeof of a constant"},
        {"f(1)", "f symbol not found"},
    };
    SimpleExpressionParser parser;
    for (const Case &c : cases) {
        try {
            parser.parseAndEvaluate(c.text, nullptr);
            ADD_FAILURE() << c.text << " evaluated";
        } catch (const ParserException &e) {
            EXPECT_EQ(e.getCause().toStdString(), c.message) << c.text;
        }
    }
}

TEST(SimpleExpressionParser, FloatingLiteralsUnderACommaLocale)
{
    // Copied into a string because a later setlocale call may overwrite the returned buffer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "locale de_DE.UTF-8 is not generated (scripts/install-deps generates it)";
    SimpleExpressionParser parser;
    bool ok = false;
    const long long scaled = parser.getInteger("1.5 * 4", ok);
    const QString shown = parser.parseAndEvaluate("0.5 + 1", nullptr).toStr(10, false, false, nullptr);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_TRUE(ok);
    // A conversion that followed the locale would stop at the point, read 1 and give 4.
    EXPECT_EQ(scaled, 6);
    EXPECT_EQ(shown, QStringLiteral("1.5"));
}

} // namespace
