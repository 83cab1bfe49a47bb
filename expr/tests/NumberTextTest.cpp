/*
 * Checks the conversions between numbers or bytes and text: hex dumps, hex parsing, integers in
 * several bases, sign extension and doubles. Most tests run a table of inputs with expected
 * results, and buffers filled with 0xEE reveal writes past the reported length. The dump functions
 * print to standard output, so their text is captured first. One test compares the results with
 * the printf and xxd programs instead of fixed values. The integer-to-text functions return a
 * pointer into a shared buffer, so a result has to be used before the next such call. The
 * decimal-point tests switch the locale of the whole process and restore it afterwards.
 */
#include "expr/NumberText.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace dravo::test;

namespace {

using Bytes = std::vector<unsigned char>;

// Standard output is redirected between the two GoogleTest calls. Captures cannot be nested, so
// each one has to be fetched before another starts.
std::string captureHexdump(const Bytes &bytes)
{
    testing::internal::CaptureStdout();
    hexdump(static_cast<unsigned>(bytes.size()), bytes.data());
    return testing::internal::GetCapturedStdout();
}

TEST(NumberText, HexdumpLinesAreSixtySixCharactersWithoutOffsets)
{
    EXPECT_EQ(captureHexdump({}), "");

    Bytes sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(static_cast<unsigned char>('A' + i));
    // A full line is 16 * 3 = 48 characters of hex, two blanks and 16 characters of text, 66 in
    // all before the newline.
    EXPECT_EQ(captureHexdump(sixteen),
              " 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP\n");

    Bytes seventeen = sixteen;
    seventeen.push_back(0xE9); // not printable in ASCII, whatever the locale says
    const std::string out = captureHexdump(seventeen);
    const std::string second = out.substr(out.find('\n') + 1);
    // One byte fills three hex columns, so 45 blanks stand in for the other fifteen bytes, and the
    // text column is padded to 16 as well. This keeps the columns aligned on a short last line.
    EXPECT_EQ(second, " E9" + std::string(45, ' ') + "  ." + std::string(15, ' ') + "\n");
    EXPECT_EQ(second.size(), 67u);
}

TEST(NumberText, CstructdumpWritesACArray)
{
    const unsigned char two[] = {0x0A, 0xFF};
    testing::internal::CaptureStdout();
    Cstructdump("x", 2, two);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "unsigned char x[] = {\n 0x0A, 0xFF\n};\n");

    testing::internal::CaptureStdout();
    Cstructdump("empty", 0, two);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unsigned char empty[] = {\n};\n");

    Bytes seventeen(17, 1);
    testing::internal::CaptureStdout();
    Cstructdump("y", 17, seventeen.data());
    // Sixteen values go on a line. The comma after the sixteenth stays because another value
    // follows; the last value has none.
    std::string expected = "unsigned char y[] = {\n";
    for (int i = 0; i < 16; ++i)
        expected += " 0x01,";
    expected += "\n 0x01\n};\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(NumberText, ParsehexPairsDigitsAndClosesSingles)
{
    struct Case {
        const char *text;
        int length, limit;
        Bytes expected;
    };
    // The length counts characters of text and the limit counts bytes of output; -1 leaves either
    // one open. A separator or the end closes a single digit as a byte of its own, so "a,bc" gives
    // 0A BC and "ABC" gives AB 0C.
    const Case cases[] = {
        {"0a1B", -1, -1, {0x0A, 0x1B}},
        {"a", -1, -1, {0x0A}},
        {"1 2 3", -1, -1, {0x01, 0x02, 0x03}},
        {"a,bc", -1, -1, {0x0A, 0xBC}},
        {"ABC", -1, -1, {0xAB, 0x0C}},
        {"ABC", -1, 1, {0xAB}},
        {"ABC", 2, -1, {0xAB}},
        {"ABC", 0, -1, {}},
        {"xx--", -1, -1, {}},
        {"de:ad:be:ef", -1, 3, {0xDE, 0xAD, 0xBE}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const int counted = parsehex(c.text, nullptr, c.length, c.limit);
        // The first pass, with a null target, only counts. The extra byte keeps data() from being
        // null when the count is 0, as a null target would make the second pass count again.
        Bytes buf(counted + 1, 0xEE);
        const int filled = parsehex(c.text, buf.data(), c.length, c.limit);
        EXPECT_EQ(counted, static_cast<int>(c.expected.size()));
        EXPECT_EQ(filled, counted);
        buf.resize(filled);
        EXPECT_EQ(buf, c.expected);
    }
    EXPECT_EQ(parsehex(nullptr, nullptr), 0);
}

TEST(NumberText, Parsehex2ReadsNumbersCharactersAndStrings)
{
    unsigned char buf[16];
    std::memset(buf, 0xEE, sizeof buf);
    // The bytes come from 0x41, 'B', the two characters of "CD" and decimal 10, which makes 1 + 1
    // + 2 + 1 = 5.
    EXPECT_EQ(parsehex2("0x41, 'B', \"CD\", 10", buf, 16), 5);
    EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{0x41, 0x42, 0x43, 0x44, 0x0A}));
    EXPECT_EQ(buf[5], 0xEE);

    std::memset(buf, 0xEE, sizeof buf);
    // 010 is octal 8, 0x1FF keeps its low byte FF, and the maximum of 4 leaves room for just two
    // characters of the string.
    EXPECT_EQ(parsehex2("010 0x1FF \"abcdef\"", buf, 4), 4);
    EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{8, 0xFF, 'a', 'b', 0xEE}));

    // A digit that is not a C number stores zeros up to the maximum.
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(parsehex2("f", buf, 3), 3);
    EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{0, 0, 0, 0xEE}));
}

TEST(NumberText, BinaryAndHexTextConvert)
{
    const unsigned char bytes[] = {0x00, 0xAB, 0x5c};
    char text[16];
    // The result leaves out the closing zero: two bytes with a blank between them are 5
    // characters, so the buffer needs 6.
    EXPECT_EQ(binaryToASCIIHex(bytes, text, 2, true), 5);
    EXPECT_STREQ(text, "00 AB");
    EXPECT_EQ(binaryToASCIIHex(bytes, text, 3, false), 6);
    EXPECT_STREQ(text, "00AB5C");
    EXPECT_EQ(binaryToASCIIHex(bytes, text, 0, true), 0);

    struct Case {
        const char *text;
        Bytes expected;
    };
    // A single last digit is the low half of its byte when the text ends right after it (0C), but
    // the high half when blanks follow (C0).
    const Case cases[] = {
        {"00 ab:5C", {0x00, 0xAB, 0x5C}},
        {"abc", {0xAB, 0x0C}},
        {"abc  ", {0xAB, 0xC0}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ASCIIHex2Bin(c.text, nullptr), static_cast<int>(c.expected.size()));
        Bytes buf(c.expected.size() + 1, 0xEE);
        EXPECT_EQ(ASCIIHex2Bin(c.text, buf.data()), static_cast<int>(c.expected.size()));
        buf.pop_back();
        EXPECT_EQ(buf, c.expected);
    }
}

TEST(NumberText, IntegerTextPrefixesSignsAndWrapping)
{
    struct Case {
        const char *text;
        int64_t expected;
    };
    // Values wrap modulo 2^64, so sixteen F digits read as -1. A prefix without digits gives 0.
    const Case cases[] = {
        {"  -0x1f", -31},
        {"010", 8},
        {"0b101", 5},
        {"0", 0},
        {"+42", 42},
        {"\t123", 123},
        {"0xFFFFFFFFFFFFFFFF", -1},
        {"18446744073709551617", 1}, // 2^64 + 1 wraps
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"0x", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fromStringToint64(c.text), c.expected);
        // The unsigned reader must return the same 64 bits: "-0x1f" becomes 2^64 - 31.
        EXPECT_EQ(fromStringTouint64(c.text), static_cast<uint64_t>(c.expected));
    }
    // Only lower-case x and b make prefixes: "0X10" is octal 0 followed by digits X(33),1,0.
    EXPECT_NE(fromStringToint64("0X10"), 16);
    // Letters count on from a = 10, which makes X 33, and digits are not checked against the base:
    // 33 * 8 + 1 = 265, and 265 * 8 + 0 = 2120.
    EXPECT_EQ(fromStringToint64("0X10"), (33 * 8 + 1) * 8 + 0);
}

TEST(NumberText, IntegerToTextInEveryBase)
{
    struct Case {
        uint64_t value;
        bool asSigned;
        int base;
        const char *expected;
    };
    // Signed values print as a minus sign and the magnitude, in bases other than 10 too: -255 in
    // base 16 is "-ff", not a two's complement pattern.
    const Case cases[] = {
        {static_cast<uint64_t>(-255), true, 16, "-ff"},
        {0, false, 10, "0"},
        {0, true, 2, "0"},
        {~0ull, false, 16, "ffffffffffffffff"},
        {static_cast<uint64_t>(std::numeric_limits<int64_t>::min()), true, 10,
         "-9223372036854775808"},
        {35, false, 36, "z"},
        {~0ull, false, 36, "3w5e11264sgsf"},
    };
    for (const Case &c : cases) {
        const char *text = c.asSigned ? toStringFromint64(static_cast<int64_t>(c.value), c.base)
                                      : toStringFromuint64(c.value, c.base);
        EXPECT_STREQ(text, c.expected);
    }
    // Base 2 gives the longest unsigned text, 64 digits, and the shared buffer has to hold it with
    // its closing zero.
    EXPECT_EQ(std::string(toStringFromuint64(~0ull, 2)), std::string(64, '1'));
    // Both share one buffer: the next call overwrites the previous text.
    const char *first = toStringFromuint64(1, 10);
    toStringFromint64(-2, 10);
    EXPECT_STREQ(first, "-2");
}

// Decimal, octal and hexadecimal text read and written as coreutils printf (C's strtoumax
// prefixes and %o/%x/%u) does, and bytes to hex text as xxd does.
TEST(NumberText, IntegerAndHexTextAgreeWithPrintfAndXxd)
{
    DRAVO_REQUIRE_TOOL("printf");
    DRAVO_REQUIRE_TOOL("xxd");
    std::mt19937_64 rng(1);
    std::vector<uint64_t> values = {0, 1, 7, 8, ~0ull, 1ull << 63};
    // The random shift of 0 to 63 bits spreads the values over all lengths; without it nearly all
    // would use the full width. The fixed seed repeats the same values on each run.
    for (int i = 0; i < 60; ++i)
        values.push_back(rng() >> (rng() % 64));
    // printf applies its format again while arguments remain, so one run prints a line for every
    // group of four. The doubled backslash leaves the \n for printf to interpret.
    QStringList args{QStringLiteral("%u %u %u %d\\n")};
    QByteArray expected;
    // The first three arguments spell the same value in decimal, octal and hex. The fourth negates
    // v >> 1, since half of a 64-bit value is at most 2^63 - 1 and its negative fits in int64_t.
    for (uint64_t v : values) {
        // printf reads our text forms; we read its output back.
        args << QString::fromLatin1(toStringFromuint64(v, 10))
             << QStringLiteral("0") + QString::fromLatin1(toStringFromuint64(v, 8))
             << QStringLiteral("0x") + QString::fromLatin1(toStringFromuint64(v, 16))
             << QStringLiteral("-0x") + QString::fromLatin1(toStringFromuint64(v >> 1, 16));
    }
    const ToolResult r = runTool(QStringLiteral("printf"), args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.split('\n');
    // Splitting leaves an empty piece after the last newline, so there may be more pieces than
    // values.
    ASSERT_GE(lines.size(), qsizetype(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        const QList<QByteArray> fields = lines[qsizetype(i)].split(' ');
        ASSERT_EQ(fields.size(), 4);
        // printf turned all three spellings into decimal, so a wrong octal or hex text would come
        // back as a different number here.
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(fromStringTouint64(fields[f].constData()), values[i]) << fields[f].toStdString();
        EXPECT_EQ(fromStringToint64(fields[3].constData()), -static_cast<int64_t>(values[i] >> 1));
        EXPECT_STREQ(toStringFromint64(-static_cast<int64_t>(values[i] >> 1), 10), fields[3].constData());
    }

    Bytes bytes(300);
    for (unsigned char &b : bytes)
        b = static_cast<unsigned char>(rng());
    // Two digits per byte and the closing zero: 601 characters for 300 bytes.
    std::vector<char> text(bytes.size() * 2 + 1);
    binaryToASCIIHex(bytes.data(), text.data(), int(bytes.size()), false);
    const ToolResult x = runTool(QStringLiteral("xxd"), {QStringLiteral("-p"), QStringLiteral("-u")},
                                 QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    ASSERT_EQ(x.exitCode, 0);
    // xxd breaks its plain output into lines, while our text is one run of digits.
    EXPECT_EQ(QByteArray(text.data()), QByteArray(x.out).replace('\n', ""));
    // parsehex reads xxd's lines (newlines between the digit pairs) back to the bytes.
    Bytes back(bytes.size());
    // The newlines fall between whole pairs. One inside a pair would close the first digit as a
    // byte of its own and raise the count.
    EXPECT_EQ(parsehex(x.out.constData(), back.data()), int(bytes.size()));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(ASCIIHex2Bin(x.out.constData(), back.data()), int(bytes.size()));
    EXPECT_EQ(back, bytes);
}

TEST(NumberText, SignExtendFromAnyBit)
{
    // The first argument is the number of the sign bit, counted from 0. Bit 7 of 0xFF is set, so
    // all bits above it become ones.
    EXPECT_EQ(signExtend(7, 0xFF), ~0ull);
    EXPECT_EQ(signExtend(7, 0x7F), 0x7Fu);
    EXPECT_EQ(signExtend(7, 0x17F), 0x17Fu); // bit clear: higher bits stay
    EXPECT_EQ(signExtend(15, 0x8000), 0xFFFFFFFFFFFF8000ull);
    EXPECT_EQ(signExtend(0, 1), ~0ull);
    // No bits lie above bit 63, so the value comes back unchanged. An implementation that shifts
    // by bit + 1 would need care here, as a shift by 64 is undefined.
    EXPECT_EQ(signExtend(63, 0x8000000000000000ull), 0x8000000000000000ull);
}

// The process locale is set to one with a decimal comma, as QCoreApplication does with the
// user's environment; the conversions must keep using the point.
class CommaLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        // The name is copied into a string at once, because the next setlocale call may overwrite
        // the storage that the returned pointer refers to.
        m_saved = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "locale de_DE.UTF-8 is not generated (scripts/install-deps generates it)";
        char probe[16];
        // Without this probe the tests could pass in a locale that uses the point and prove
        // nothing.
        std::snprintf(probe, sizeof probe, "%g", 1.5);
        ASSERT_STREQ(probe, "1,5") << "the locale does not use a decimal comma";
    }
    // GoogleTest calls this even when SetUp stopped early, so later tests in the process get their
    // former locale back.
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

private:
    std::string m_saved;
};

TEST_F(CommaLocale, DoubleTextUsesThePoint)
{
    // Plain strtod would stop at the point in this locale and return 1.
    EXPECT_EQ(fromStringToDouble("1.5"), 1.5);
    EXPECT_EQ(fromStringToDouble("-2.5e3"), -2500.0);
    EXPECT_STREQ(toStringFromDouble(1.5, "%g"), "1.5");
    EXPECT_STREQ(toStringFromDouble(1234567.25, "%.2f"), "1234567.25");
    EXPECT_STREQ(toStringFromDouble(0.5, "value %e!"), "value 5.000000e-01!");
    // The caller's locale is left as it was.
    char probe[16];
    // Formatting with plain snprintf again shows that the comma is still in force after the
    // conversions.
    std::snprintf(probe, sizeof probe, "%g", 2.5);
    EXPECT_STREQ(probe, "2,5");
}

TEST(NumberText, DoubleTextSpecialValuesAndUnsafeFormats)
{
    EXPECT_STREQ(toStringFromDouble(std::nan(""), "%g"), "NaN");
    // Special values bypass the format, and both infinities give the same text without a sign.
    EXPECT_STREQ(toStringFromDouble(-INFINITY, "%g"), "Inf");
    EXPECT_STREQ(toStringFromDouble(INFINITY, "%f"), "Inf");
    // A format that would read a missing argument falls back to %g instead of crashing.
    for (const char *bad : {"%s", "%n%g", "%g %g", "%*g", "%d", "plain", "%Lg", "%999999999g", "%.1000f"}) {
        SCOPED_TRACE(bad);
        EXPECT_STREQ(toStringFromDouble(0.25, bad), "0.25");
    }
    // A doubled percent sign is not a conversion, so this format has just one. 0.25 is an exact
    // tie and rounds to the even digit, 0.2, padded to five columns.
    EXPECT_STREQ(toStringFromDouble(0.25, "100%% of %5.1f"), "100% of   0.2");
    EXPECT_STREQ(toStringFromDouble(0.25, nullptr), "0.25");
    // The full text would take a sign, 301 digits, a point and 999 decimals, 1302 characters. The
    // buffer keeps 511 of them and a closing zero.
    EXPECT_EQ(std::strlen(toStringFromDouble(-1e300, "%999.999f")), 511u) << "cut to the buffer";
}

} // namespace
