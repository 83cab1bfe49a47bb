// Number text from settings, memory windows and user formats: the converters write exactly the
// bytes they report and never read or format past what they are given.
#include "expr/NumberText.h"

#include "tests/common/Mutator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

using dravo::test::Mutator;

namespace {

// An exact-size heap copy of the text with its terminator, so the address checker sees a read
// past it.
std::unique_ptr<char[]> exactText(const QByteArray &bytes)
{
    // The std::string may hold zero bytes; strlen cuts at the first one, and the allocation is
    // exactly that length plus the terminator.
    const std::string s = bytes.toStdString();
    const size_t n = std::strlen(s.c_str());
    std::unique_ptr<char[]> text(new char[n + 1]);
    std::memcpy(text.get(), s.c_str(), n + 1);
    return text;
}

} // namespace

TEST(RobustnessNumberText, HexTextFillsExactlyTheBytesItCounts)
{
    const QList<QByteArray> seeds = {"00 ab:5C", "DEADbeef0123456789", "0x41, 'B', \"CD\", 10", "f", "a b c d e"};
    Mutator mutator(0x4e554d31u, QByteArray("0123456789abcdefABCDEF '\",x"));
    for (int i = 0; i < 4000; ++i) {
        const auto text = exactText(mutator.next(seeds));
        SCOPED_TRACE(text.get());
        const int length = int(std::strlen(text.get()));
        const int limit = int(mutator.below(6)) - 1; // -1 (none) or 0..4
        // A part of 1 up to the whole length, or -1 for empty text, which has no length to draw
        // from.
        const int part = length ? int(mutator.below(uint32_t(length))) + 1 : -1;

        // A null destination only counts. The second call must get the same part and limit, or its
        // count could differ from the size allocated.
        const int n = parsehex(text.get(), nullptr, part, limit);
        ASSERT_GE(n, 0);
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[size_t(n) + 1]);
        ASSERT_EQ(parsehex(text.get(), bytes.get(), part, limit), n);

        const int m = ASCIIHex2Bin(text.get(), nullptr);
        std::unique_ptr<unsigned char[]> bin(new unsigned char[size_t(m) + 1]);
        ASSERT_EQ(ASCIIHex2Bin(text.get(), bin.get()), m);

        // This converter is given a capacity of 0 to 7 instead of a counting pass, and must stop
        // there.
        const int maximum = int(mutator.below(8));
        std::unique_ptr<unsigned char[]> list(new unsigned char[size_t(maximum) + 1]);
        const int stored = parsehex2(text.get(), list.get(), maximum);
        ASSERT_GE(stored, 0);
        ASSERT_LE(stored, maximum);

        // And back: exactly 2 (3 spaced) characters a byte and a terminator.
        if (n > 0) {
            // Two bytes give ABCD and a terminator, 5 characters, or AB CD and a terminator, 6.
            // The returned count leaves out the terminator. With n at 0 the spaced buffer would
            // have no room for one.
            std::unique_ptr<char[]> hex(new char[size_t(2 * n + 1)]);
            ASSERT_EQ(binaryToASCIIHex(bytes.get(), hex.get(), n, false), 2 * n);
            std::unique_ptr<char[]> spaced(new char[size_t(3 * n)]);
            ASSERT_EQ(binaryToASCIIHex(bytes.get(), spaced.get(), n, true), 3 * n - 1);
        }

        // The values are not checked; the calls only have to stay inside the exact-size text.
        fromStringTouint64(text.get());
        fromStringToint64(text.get());
        fromStringToDouble(text.get());
    }
}

TEST(RobustnessNumberText, UserFormatsNeverReadMissingArguments)
{
    // The last three seeds ask for a string pointer, a pointer to write through and an extra
    // width, none of which is passed: the only argument is a double.
    const QList<QByteArray> seeds = {"%g", "%.3f", "%-10.2e", "x=%#08.3Lf%%", "%lf %f", "%a", "%'12.4G", "%999.999f",
                                     "%s", "%n", "%*d"};
    const double values[] = {0.0, -0.0, 1.5, -123456.789, 1e308, -1e308, 5e-324, 3.14159265358979,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    Mutator mutator(0x464d5431u, QByteArray("%.-+ #0'123456789lLhqjztsnpdiouxXcaAeEfFgG*$"));
    for (int i = 0; i < 4000; ++i) {
        const auto format = exactText(mutator.next(seeds));
        SCOPED_TRACE(format.get());
        const double value = values[mutator.below(sizeof values / sizeof values[0])];
        const char *text = toStringFromDouble(value, format.get());
        ASSERT_NE(text, nullptr);
        // The bound must hold for any width or precision. Printed in full, 1e308 under %999.999f
        // would take 1309 characters.
        ASSERT_LT(std::strlen(text), 512u);
    }
}

TEST(RobustnessNumberText, IntegerTextInAnyBase)
{
    Mutator mutator(0x494e5431u);
    for (int i = 0; i < 4000; ++i) {
        const uint64_t value = (uint64_t(mutator.below(0xFFFFFFFFu)) << 32) | mutator.below(0xFFFFFFFFu);
        // Bases run from -4 to 40, which takes in 0, 1 and values above 36, where digits and
        // letters run out.
        const int base = int(mutator.below(45)) - 4;
        const std::string u = toStringFromuint64(value, base);
        const std::string s = toStringFromint64(int64_t(value), base);
        // Base 2 gives the longest text, 64 digits, and the signed form may add a minus sign.
        ASSERT_LE(u.size(), 64u);
        ASSERT_LE(s.size(), 65u);
        if (base == 16) {
            ASSERT_EQ(fromStringTouint64(("0x" + u).c_str()), value);
        }
        // The first argument goes up to 199, past the 64 bits of the value; the result is not
        // checked.
        signExtend(mutator.below(200), value);
    }
}
