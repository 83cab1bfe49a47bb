/*
 * Pins down how a value behaves according to its kind, its size in bytes and its 64-bit payload,
 * from reading and operators to display text and wrapped markers. Operator results are compared as
 * text, with a leading "!" for a thrown message. Two rules run through the arithmetic tables: the
 * left operand sets the kind and size of the result, and the right operand is cut to its own size
 * when read, while results keep all 64 bits.
 */
#include "expr/ExpressionType.h"

#include "ExpressionValueSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace exprtest;

namespace {

// Texts expected when an operator throws; describe() puts the "!" in front of the message.
const char *const U_ = "!unsupported unary num operation";
const char *const N_ = "!unsupported binary numeric operation";
const char *const C_ = "!unsupported comparison operation";
const char *const Z_ = "!divide by zero";

TEST(ExpressionType, DefaultValueIsNone)
{
    ExpressionType none;
    EXPECT_EQ(none.getType(), ExpressionType::None);
    EXPECT_EQ(none.getSizeInBytes(), 2);
    EXPECT_STREQ(none.TypeToString(false), "unknown");
    EXPECT_TRUE(none.toStr(10, false, false, nullptr).isNull());
    EXPECT_FALSE(none.isNumberType());
    // Values of kind None are not equivalent even to each other.
    EXPECT_FALSE(none.equiv(ExpressionType()));
    EXPECT_FALSE(B(true).isNumberType());
    EXPECT_TRUE(F(1).isNumberType());
}

TEST(ExpressionType, ReadingInEachKind)
{
    struct Case {
        const char *name;
        ExpressionType v;
        long long asInteger;
        unsigned long long asUInteger;
        double asFloating;
    };
    // Sizes 1, 2 and 4 cut the payload for integer reads: 0x18000 in 2 bytes leaves 0x8000, which
    // sign-extends to -32768. Size 3 cuts nothing. A floating value converts when read as signed,
    // but gives its bit pattern when read as unsigned, so 1.0 in 4 bytes is 1 or 0x3F800000. The
    // pattern is cut as well: 1.5 as a double is 0x3FF8000000000000, whose low 2 bytes are 0.
    const Case cases[] = {
        {"bool", B(true), 1, 1, 1.0},
        {"int8 -1", I(-1, 1), -1, 0xFF, -1.0},
        {"int16 0x18000", I(0x18000, 2), -32768, 0x8000, -32768.0},
        {"int32", I(0x1FFFFFFFFLL, 4), -1, 0xFFFFFFFF, -1.0},
        {"int size 3 keeps 64 bits", I(0x1FFFFFFFFLL, 3), 0x1FFFFFFFFLL, 0x1FFFFFFFF, 8589934591.0},
        {"uint 1 byte 256", U(256, 1), 0, 0, 0.0},
        {"uint8 0xFF reads signed too", U(0xFF, 1), -1, 0xFF, 255.0},
        {"uint64 top bit stays positive", U(1ULL << 63, 8), std::numeric_limits<long long>::min(),
         1ULL << 63, 9223372036854775808.0},
        {"float 4 bytes", F(1.0, 4), 1, 0x3F800000, 1.0},
        {"double", F(-2.75, 8), -2, 0xC006000000000000ULL, -2.75},
        {"double size 2", F(1.5, 2), 1, 0, 1.5},
        {"string", S("12"), 0, 0, 0.0},
        {"none", ExpressionType(), 0, 0, 0.0},
        // Floating to integer never traps: NaN gives 0, out of range saturates.
        {"nan", F(std::nan(""), 8), 0, std::bit_cast<uint64_t>(std::nan("")), std::nan("")},
        {"huge", F(1e300, 8), std::numeric_limits<long long>::max(), std::bit_cast<uint64_t>(1e300), 1e300},
        {"-huge", F(-1e300, 8), std::numeric_limits<long long>::min(), std::bit_cast<uint64_t>(-1e300), -1e300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.v.getInteger(), c.asInteger);
        EXPECT_EQ(c.v.getUInteger(), c.asUInteger);
        // NaN is unequal to itself, so it needs its own check.
        if (std::isnan(c.asFloating))
            EXPECT_TRUE(std::isnan(c.v.getFloating()));
        else
            EXPECT_EQ(c.v.getFloating(), c.asFloating);
    }
}

// A boolean whose truth byte is not 0 or 1, as a relabelled integer has.
ExpressionType relabelled(long long payload)
{
    // Changing the kind leaves the payload alone here, so the Boolean ends up holding 2, 3 or 256.
    ExpressionType v(payload, 1u);
    v.setType(ExpressionType::Boolean);
    return v;
}

TEST(ExpressionType, UnaryOperatorTable)
{
    struct Case {
        const char *op;
        ExpressionType v;
        const char *expected;
    };
    // Minus turns a Boolean into an Integer of size 0. Results keep 64 bits whatever the size: -1
    // in 2 unsigned bytes is 0xffffffffffffffff. Negating the smallest integer wraps back to
    // itself, and NaN counts as true, so ! gives false.
    const Case cases[] = {
        {"-", B(true), "Integer:-1/0"},
        {"-", B(false), "Integer:0/0"},
        {"-", I(5, 4), "Integer:-5/4"},
        {"-", I(std::numeric_limits<long long>::min(), 8), "Integer:-9223372036854775808/8"},
        {"-", U(1, 2), "UInteger:0xffffffffffffffff/2"},
        {"-", F(2.5, 4), "Floating:-2.5/4"},
        {"-", F(0.0, 8), "Floating:-0/8"},
        {"-", S("a"), U_},
        {"-", ExpressionType(), U_},
        {"~", B(true), U_},
        {"~", I(0, 1), "Integer:-1/1"},
        {"~", U(0xF0, 1), "UInteger:0xffffffffffffff0f/1"},
        {"~", F(1.0, 8), U_},
        {"!", B(true), "Boolean:false"},
        {"!", relabelled(2), "Boolean:false"}, // not 2 XOR 1, which would still be true
        {"!", relabelled(3), "Boolean:false"},
        {"!", relabelled(256), "Boolean:true"}, // truth byte 0
        {"!", I(5, 4), "Boolean:false"},
        {"!", I(0, 4), "Boolean:true"},
        {"!", U(256, 1), "Boolean:false"}, // all 64 bits count, not the size
        {"!", F(0.0, 8), "Boolean:true"},
        {"!", F(std::nan(""), 8), "Boolean:false"},
        {"!", S(""), U_},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + describe(c.v));
        // The operator runs inside the lambda so that what it throws becomes text to compare
        // instead of ending the test.
        EXPECT_EQ(describe([&] { return applyUnary(c.op, c.v); }), c.expected);
    }
}

TEST(ExpressionType, BinaryOperatorTable)
{
    struct Case {
        ExpressionType l;
        const char *op;
        ExpressionType r;
        const char *expected;
    };
    // Results past either end of the 64-bit range must wrap, as in minInt - 1 =
    // 9223372036854775807.
    const long long minInt = std::numeric_limits<long long>::min();
    // An Integer reads 2.5 as 2, so 1 + 2.5 is 3. An unsigned left takes the bits instead: 1.0 is
    // 0x3FF0000000000000, plus 1. A Boolean sees only the truth byte, so 256 counts as false and
    // 257 as true. Signed division cuts towards zero: -7 / 2 is -3 with remainder -1. Logical
    // operators give 1 or 0 in the left's kind and size, so 2 && 3 is 1 where 2 & 3 would be 2.
    const Case cases[] = {
        // The left operand decides the kind and size; the right is read in the left's kind.
        {I(1, 4), "+", F(2.5), "Integer:3/4"},
        {F(2.5), "+", I(1, 4), "Floating:3.5/8"},
        {U(1), "+", F(1.0), "UInteger:0x3ff0000000000001/8"},
        {I(100, 1), "+", I(100, 1), "Integer:200/1"}, // not reduced to the size
        {I(1, 4), "+", I(0x1FF, 1), "Integer:0/4"},   // right read at its own size: -1
        {B(true), "+", I(256), "Boolean:true"},       // 1 + truth byte 0
        {B(true), "&&", I(256), "Boolean:false"},
        {B(true), "&&", I(3), "Boolean:true"},
        {B(true), "-", B(true), "Boolean:false"},
        {B(true), "*", B(true), "Boolean:true"},
        {B(true), "/", B(true), "Boolean:true"},
        {B(true), "%", B(true), "Boolean:false"},
        {B(true), "&", B(false), "Boolean:false"},
        {B(false), "|", B(true), "Boolean:true"},
        {B(true), "^", B(true), "Boolean:false"},
        {B(false), "||", I(2), "Boolean:true"},
        {I(std::numeric_limits<long long>::max()), "+", I(1), "Integer:-9223372036854775808/8"},
        {I(minInt), "-", I(1), "Integer:9223372036854775807/8"},
        {I(minInt), "*", I(-1), "Integer:-9223372036854775808/8"},
        {I(-7, 4), "/", I(2), "Integer:-3/4"},
        {I(-7, 4), "%", I(2), "Integer:-1/4"},
        {I(7), "%", I(-2), "Integer:1/8"},
        {U(-7LL), "/", U(2), "UInteger:0x7ffffffffffffffc/8"},
        {U(-7LL), "%", U(2), "UInteger:0x1/8"},
        {F(7.0), "/", F(2.0), "Floating:3.5/8"},
        {F(7.0), "%", F(2.0), N_},
        {I(6), "&", I(3), "Integer:2/8"},
        {U(6, 2), "|", I(3), "UInteger:0x7/2"},
        {I(6), "^", I(3), "Integer:5/8"},
        {F(1.0), "&", F(1.0), N_},
        {F(1.0), "&&", F(1.0), N_},
        {I(2), "&&", I(3), "Integer:1/8"},
        {I(2, 2), "&&", I(0), "Integer:0/2"},
        {U(0, 4), "||", U(9), "UInteger:0x1/4"},
        {S("a"), "+", S("b"), N_},
        {ExpressionType(), "*", I(1), N_},
        // Comparisons give booleans.
        {I(-1), "<", I(1), "Boolean:true"},
        {U(-1LL), "<", U(1), "Boolean:false"},
        {I(256, 1), "==", I(0), "Boolean:false"}, // all 64 bits of the left payload
        {I(5), "!=", I(5), "Boolean:false"},
        {B(true), ">", B(false), "Boolean:true"},
        {B(true), "==", I(257), "Boolean:true"},
        {I(3), ">=", I(3), "Boolean:true"},
        {I(3), "<=", I(2), "Boolean:false"},
        // Floating values compare as numbers, also with an integer.
        {F(1.0), "==", F(1.0), "Boolean:true"},
        {F(1.0), "<", F(2.0), "Boolean:true"},
        {F(2.5), ">", I(2), "Boolean:true"},
        {I(3), "<=", F(2.5), "Boolean:false"},
        {S("abc"), "<", S("abd"), "Boolean:true"},
        {S("abc"), "==", S("abc"), "Boolean:true"},
        {S("5"), "==", I(5), "Boolean:false"},
        {S(""), "==", I(5), "Boolean:false"}, // a string never equals a non-string
        {S(""), "!=", I(5), "Boolean:true"},
        {S(""), "==", S(""), "Boolean:true"},
        {S("x"), "!=", I(5), "Boolean:true"},
        {ExpressionType(), "==", ExpressionType(), C_},
        {ExpressionType(), "<", I(1), C_},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(describe(c.l) + " " + c.op + " " + describe(c.r));
        EXPECT_EQ(describe([&] { return applyBinary(c.l, c.op, c.r); }), c.expected);
    }
}

TEST(ExpressionType, DivisionChecksDivisorThenLeftKind)
{
    struct Case {
        ExpressionType l;
        const char *op;
        ExpressionType r;
        const char *expected;
    };
    const long long minInt = std::numeric_limits<long long>::min();
    // The divisor is judged as the left operand reads it: for an Integer, 256 in 1 byte and 0.5
    // are both 0. A string divisor is refused for its kind and not reported as zero. A Floating
    // left does not throw on zero, so 1.0 / 0 is infinity. The 1-byte 0xFF reads as -1 and must
    // wrap like a plain -1, while unsigned 2^63 / (2^64 - 1) is simply 0.
    const Case cases[] = {
        {I(5), "/", I(0), Z_},
        {I(5), "/", F(0.0), Z_},
        {I(5), "/", F(-0.0), Z_},
        {I(5), "/", F(0.5), Z_}, // reads as integer 0
        {I(5), "%", I(0), Z_},
        {I(5), "/", I(256, 1), Z_}, // a 1-byte divisor whose payload is 256
        {I(5), "%", I(256, 1), Z_},
        {B(true), "/", B(false), Z_},
        {B(true), "%", I(256), Z_},
        {S("a"), "/", I(0), Z_}, // the divisor is checked first
        {S("a"), "/", I(1), N_},
        {I(5), "/", S("a"), N_},
        {I(5), "/", ExpressionType(), N_},
        {F(1.0), "/", I(256, 1), "Floating:inf/8"},
        // INT64_MIN / -1 wraps and the remainder is 0 instead of trapping.
        {I(minInt), "/", I(-1), "Integer:-9223372036854775808/8"},
        {I(minInt), "%", I(-1), "Integer:0/8"},
        {I(minInt, 8), "/", I(0xFF, 1), "Integer:-9223372036854775808/8"},
        {I(9), "/", I(-1), "Integer:-9/8"},
        {U(minInt), "/", U(-1LL), "UInteger:0x0/8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(describe(c.l) + " " + c.op + " " + describe(c.r));
        EXPECT_EQ(describe([&] { return applyBinary(c.l, c.op, c.r); }), c.expected);
    }
}

TEST(ExpressionType, Shifts)
{
    struct Case {
        ExpressionType l;
        const char *op;
        ExpressionType r;
        const char *expected;
    };
    // Counts are taken modulo 64: 64 shifts by 0, and -1 by 63, which leaves just the top bit set.
    // The size does not cut the result, so 1 << 20 in 2 bytes is 1048576. A right shift copies the
    // sign for Integer, -16 to -4, and brings in zeros for UInteger. The count must itself be an
    // Integer; an unsigned 1 is refused.
    const Case cases[] = {
        {I(1), "<<", I(64), "Integer:1/8"},
        {I(1), "<<", I(-1), "Integer:-9223372036854775808/8"},
        {I(1, 2), "<<", I(20), "Integer:1048576/2"},
        {I(-16), ">>", I(2), "Integer:-4/8"},
        {U(-16LL), ">>", I(2), "UInteger:0x3ffffffffffffffc/8"},
        {I(1), "<<", U(1), "!integer shift value expected"},
        {F(1.0), "<<", I(1), "!can only shift numeric values"},
        {F(1.0), "<<", F(1.0), "!integer shift value expected"}, // the count is checked first
        {B(true), ">>", I(1), "!can only shift numeric values"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(describe(c.l) + " " + c.op + " " + describe(c.r));
        EXPECT_EQ(describe([&] { return applyBinary(c.l, c.op, c.r); }), c.expected);
    }
}

TEST(ExpressionType, DisplayText)
{
    struct Case {
        ExpressionType v;
        int radix;
        bool asUnsigned, asCharacter;
        const char *format;
        const char *expected;
    };
    // With 3 as the third argument, hex and binary text show three bits: 21 is binary 10101, whose
    // low bits 101 give 0x5 and 0b101. Decimal still prints the whole 21.
    ExpressionType sixBits = I(0x5, 2, 3);
    // Hex, octal and binary show the bits that fit the size, so -1 in 1 byte is 0xff, 0377 or
    // 0b11111111. Octal gets leading zeros at sizes 4 and 8 but not at 3. Floating values in hex
    // show their bit pattern. Character display ignores the radix: printable ASCII appears as
    // itself, other values as an escape with four hex digits of the low 16 bits, so 0x1F600 ends
    // in f600.
    const Case cases[] = {
        {I(-1, 1), 10, false, false, nullptr, "-1"},
        {I(-1, 1), 16, false, false, nullptr, "0xff"},
        {I(-1, 1), 8, false, false, nullptr, "0377"},
        {I(-1, 1), 2, false, false, nullptr, "0b11111111"},
        {I(-1, 1), 10, true, false, nullptr, "255"},
        {sixBits, 16, false, false, nullptr, "0x5"},
        {sixBits, 2, false, false, nullptr, "0b101"},
        {I(21, 2, 3), 16, false, false, nullptr, "0x5"},
        {I(21, 2, 3), 2, false, false, nullptr, "0b101"},
        {I(21, 2, 3), 10, false, false, nullptr, "21"},
        {U(18446744073709551615ULL), 10, false, false, nullptr, "18446744073709551615"},
        {U(0x8000, 2), 8, false, false, nullptr, "0100000"},
        {U(1, 4), 8, false, false, nullptr, "000000000001"},
        {U(1, 8), 8, false, false, nullptr, "0000000000000000000001"},
        {U(0x1234, 3), 8, false, false, nullptr, "011064"},
        {U(0xAB, 1), 16, false, false, nullptr, "0xab"},
        {I(0x1234, 0), 16, false, false, nullptr, "0x1234"}, // no size: neither pad nor cut
        {U(35, 4), 36, false, false, nullptr, "z"},
        {F(1.0, 4), 16, false, false, nullptr, "0x3f800000"},
        {F(1.0, 4), 10, false, false, nullptr, "1"},
        {F(0.1, 8), 10, false, false, "%.3f", "0.100"},
        {F(-1.0, 8), 16, false, false, nullptr, "0xbff0000000000000"},
        {F(std::nan(""), 8), 10, false, false, nullptr, "NaN"},
        {F(-INFINITY, 8), 10, false, false, nullptr, "Inf"},
        {I(65, 4), 0, false, true, nullptr, "A"},
        {I(10, 4), 16, false, true, nullptr, "\\u000a"},
        {I(233, 4), 1, false, true, nullptr, "\\u00e9"},
        {I(0x1F600, 4), 0, false, true, nullptr, "\\uf600"},
        {U(126, 1), 0, false, true, nullptr, "~"},
        {B(true), 16, false, false, nullptr, "true"},
        {B(false), 10, false, false, nullptr, "false"},
        {S("text"), 16, false, false, nullptr, "text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(describe(c.v) + " radix " + std::to_string(c.radix));
        EXPECT_EQ(c.v.toStr(c.radix, c.asUnsigned, c.asCharacter, c.format).toStdString(), c.expected);
    }
}

TEST(ExpressionType, TypeNames)
{
    struct Case {
        ExpressionType v;
        bool byteName;
        const char *expected;
    };
    // The name follows kind and size. An integer size without a matching C type gives "unknown",
    // while Floating falls back to "double" at size 2. The flag turns a 1-byte Integer from "char"
    // into "byte" but leaves "unsigned char" as it is.
    const Case cases[] = {
        {B(false), false, "boolean"},     {I(0, 1), true, "byte"},
        {I(0, 1), false, "char"},         {I(0, 2), false, "short"},
        {I(0, 4), false, "int"},          {I(0, 8), false, "long long"},
        {I(0, 3), false, "unknown"},      {U(0, 1), true, "unsigned char"},
        {U(0, 2), false, "unsigned short"}, {U(0, 4), false, "unsigned int"},
        {U(0, 8), false, "unsigned long long"}, {U(0, 16), false, "unknown"},
        {S("x"), false, "string"},        {F(0, 4), false, "float"},
        {F(0, 8), false, "double"},       {F(0, 2), false, "double"},
        {ExpressionType(), false, "unknown"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.v.TypeToString(c.byteName), c.expected) << describe(c.v);
    // A value refers to its marker without owning it, so the marker needs a lifetime of its own.
    FakeMarker m(QStringLiteral("m"));
    EXPECT_STREQ(ExpressionType(&m).TypeToString(false), "marker");
}

TEST(ExpressionType, ConstructorsAndTypedText)
{
    // The length is an upper bound: an embedded NUL ends the text earlier.
    EXPECT_EQ(describe(ExpressionType("abcdef", 3)), "String:abc");
    EXPECT_EQ(describe(ExpressionType("ab\0cd", 5)), "String:ab");
    // Bytes are read as Latin-1, so 0xE9 becomes the single character U+00E9; alone it would not
    // be valid UTF-8.
    EXPECT_EQ(ExpressionType("\xe9", 1).getString(), QString(QChar(0xe9)));

    struct Case {
        ExpressionType prototype;
        const char *text;
        const char *expected;
    };
    // The prototype gives the kind and size, and its old value is dropped. Matching "true" is
    // case-sensitive, so "TRUE" gives false. With 0 as the last argument the prefix sets the base:
    // -0x10 is -16, 010 is octal 8 and 0b101 is 5. A prototype of kind None ignores the text.
    const Case cases[] = {
        {B(false), "true", "Boolean:true"},
        {B(true), "false", "Boolean:false"},
        {B(true), "TRUE", "Boolean:false"},
        {I(0, 2), "-0x10", "Integer:-16/2"},
        {I(0, 4), "010", "Integer:8/4"},
        {U(0, 1), "0b101", "UInteger:0x5/1"},
        {F(0, 4), "2.5", "Floating:2.5/4"},
        {S("old"), "new", "String:new"},
        {ExpressionType(), "5", "None"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(ExpressionType(c.prototype, QString::fromLatin1(c.text), 0)), c.expected);
    }
}

TEST(ExpressionType, SetTypeAndEquivalence)
{
    // Relabelling as Floating reinterprets the bits at the value's size: 0x3F800000 is 1.0 as a
    // 4-byte float, and the 8-byte payload below is taken as a double.
    ExpressionType single = U(0x3F800000, 4);
    single.setType(ExpressionType::Floating);
    EXPECT_EQ(describe(single), "Floating:1/4");

    ExpressionType wide = U(std::bit_cast<uint64_t>(2.5), 8);
    wide.setType(ExpressionType::Floating);
    EXPECT_EQ(describe(wide), "Floating:2.5/8");

    ExpressionType relabel = F(1.0, 4);
    relabel.setType(ExpressionType::UInteger);
    EXPECT_EQ(relabel.getType(), ExpressionType::UInteger);

    // Equivalence needs the same kind, size and full payload, with no conversion: 256 and 0 in 1
    // byte read alike yet differ here. Floating values compare as numbers, so NaN is not
    // equivalent to NaN.
    EXPECT_TRUE(I(5, 4).equiv(I(5, 4)));
    EXPECT_FALSE(I(5, 4).equiv(I(5, 8)));
    EXPECT_FALSE(I(5, 4).equiv(U(5, 4)));
    EXPECT_FALSE(I(256, 1).equiv(I(0, 1))); // all 64 bits
    EXPECT_TRUE(B(true).equiv(B(true)));
    EXPECT_TRUE(S("a").equiv(S("a")));
    EXPECT_FALSE(F(std::nan(""), 8).equiv(F(std::nan(""), 8)));
    EXPECT_TRUE(F(0.5, 8).equiv(F(0.5, 8)));
}

TEST(ExpressionType, MarkersShareOneHolderAndResolveInOperators)
{
    // Declared outside the block so that it outlives the values wrapping it.
    FakeMarker m(QStringLiteral("m"), I(40, 4));
    {
        // Allocated with new so that the original and the first copy can be destroyed while a
        // later copy is still in use.
        auto *value = new ExpressionType(&m);
        auto *copy1 = new ExpressionType(*value);
        ExpressionType copy2;
        copy2 = *copy1;
        const ExpressionType &itself = copy2; // self-assignment, without the compiler's warning
        copy2 = itself;
        EXPECT_EQ(copy2.getMarker(), &m);
        delete value;
        delete copy1;
        EXPECT_EQ(copy2.getMarker(), &m); // still alive: the last copy holds the holder
        EXPECT_EQ(copy2.toStr(10, false, false, nullptr), QStringLiteral("<m>"));
        // Built from the marker directly instead of copied, and still equivalent because the
        // marker is the same.
        ExpressionType other(&m);
        EXPECT_TRUE(other.equiv(copy2));
        copy2 = I(1);
        EXPECT_EQ(copy2.getMarker(), nullptr);
    }

    // An operator first swaps a marker operand for the marker's value, here 40 in 4 bytes, so the
    // sum is 42 in 4 bytes. The swap is made in the operand itself, so left no longer refers to m
    // afterwards.
    ExpressionType left(&m);
    EXPECT_EQ(describe(left + I(2)), "Integer:42/4");
    EXPECT_EQ(left.getType(), ExpressionType::Integer); // replaced in place
    EXPECT_EQ(describe(I(2, 8) * ExpressionType(&m)), "Integer:80/8");

    // With a marker as prototype, the text is written through to the marker and the result still
    // wraps it.
    ExpressionType written(ExpressionType(&m), QStringLiteral("17"), 0);
    EXPECT_EQ(written.getMarker(), &m);
    EXPECT_EQ(m.log.last(), QStringLiteral("set m=17"));
}

} // namespace
