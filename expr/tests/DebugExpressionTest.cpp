// Memory blocks, markers and floating values of the debug-expression base against a fake
// target.
#include "expr/DebugExpressionParser.h"

#include "DebugTargetSupport.h"
#include "ExpressionValueSupport.h"

#include "expr/LazyMemoryBlock.h"
#include "expr/MemoryBlock.h"
#include "expr/ParserException.h"

#include <gtest/gtest.h>

#include <cstring>

using debugtest::FakeTarget;
using debugtest::TestMarker;

namespace {

TestMarker memoryAt(uint64_t address, uint32_t size, markerType kind = memoryMarker, uint32_t offset = 0)
{
    return TestMarker(kind, true, 4, address, offset, size);
}

void put(QByteArray &space, int address, const QByteArray &bytes)
{
    space.replace(address, bytes.size(), bytes);
}

QString parserError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ParserException &e) {
        return e.getCause();
    }
    return QStringLiteral("(no exception)");
}

TEST(DebugExpression, BufferedBlockReadsOnceAndStaysInsideItsBytes)
{
    FakeTarget t;
    put(t.space(memoryMarker), 0x2010, QByteArray::fromHex("78563412 aabbccdd"));
    const TestMarker v = memoryAt(0x2010, 4);
    t.fillMemoryBuffer(&v, false);
    EXPECT_EQ(t.log, QStringList{QStringLiteral("readMemory 0x2010 4")});
    MemoryBlockInterface *b = t.currentBlock();
    ASSERT_NE(dynamic_cast<MemoryBlock *>(b), nullptr);
    EXPECT_EQ(b->getInt(4), 0x12345678u);
    // Past the end: 0, the position stays, a destination is left as it was.
    EXPECT_EQ(b->getInt(4), 0u);
    EXPECT_EQ(b->getMemoryPointer(), 4u);
    unsigned char untouched[2] = {0xEE, 0xEE};
    b->getBytes(2, untouched);
    EXPECT_EQ(untouched[0], 0xEE);
    b->putInt(0xFFFF, 2);
    b->setMemoryPointer(2);
    b->putInt(0xFFFFFF, 3);  // would end past the object
    EXPECT_EQ(b->getMemoryPointer(), 2u);
    b->incrementMemoryPointer(1);
    EXPECT_EQ(b->getInt(1), 0x12u);
    b->resetMemoryPointer();
    EXPECT_EQ(b->getInt(2), 0x5678u);
    EXPECT_EQ(b->unpackBitField(3, 2, 0, 8), 0u) << "a unit past the end reads 0";
    t.discardMemoryBuffer();
    EXPECT_EQ(t.blockDepth(), 0);
    t.discardMemoryBuffer();  // nothing left: harmless
    EXPECT_EQ(t.log.size(), 1);
}

TEST(DebugExpression, EachSpaceIsReadAndWrittenThroughItsOwnAccess)
{
    struct Case {
        markerType kind;
        const char *read, *write;
    };
    const Case cases[] = {
        {peripheralMarker, "readPeripheralMemory", "writePeripheralMemory"},
        {eepromMarker, "readEepromMemory", "writeEepromMemory"},
        {codeMarker, "readCodeMemory", "writeCodeMemory"},
        {memoryMarker, "readMemory", "writeMemory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.read);
        FakeTarget t(Endian::Big);
        put(t.space(c.kind), 0x108, QByteArray::fromHex("0102"));
        // location + offset is the address.
        const TestMarker v = memoryAt(0x100, 2, c.kind, 8);
        t.fillMemoryBuffer(&v, false);
        EXPECT_EQ(t.currentBlock()->getInt(2), 0x0102u);
        t.currentBlock()->setMemoryPointer(0);
        t.currentBlock()->putInt(0xBEEF, 2);
        t.writeMemoryBuffer(&v);
        EXPECT_EQ(t.currentBlock()->getMemoryPointer(), 0u);
        t.discardMemoryBuffer();
        EXPECT_EQ(t.space(c.kind).mid(0x108, 2).toHex(), "beef");
        EXPECT_EQ(t.log, (QStringList{QStringLiteral("%1 0x108 2").arg(QLatin1String(c.read)),
                                      QStringLiteral("%1 0x108 2").arg(QLatin1String(c.write))}));
    }
}

TEST(DebugExpression, LargeOrLazyObjectsMoveOnlyTheBytesUsed)
{
    struct Case {
        uint32_t size;
        bool lazy;
        bool expectLazy;
    };
    const Case cases[] = {{2000, false, true}, {1025, false, true}, {1024, false, false}, {4, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        FakeTarget t;
        const TestMarker v = memoryAt(0x3000, c.size);
        t.fillMemoryBuffer(&v, c.lazy);
        const bool isLazy = dynamic_cast<LazyMemoryBlock *>(t.currentBlock()) != nullptr;
        EXPECT_EQ(isLazy, c.expectLazy);
        EXPECT_EQ(t.log, isLazy ? QStringList() : QStringList{QStringLiteral("readMemory 0x3000 %1").arg(c.size)});
        t.discardMemoryBuffer();
    }

    FakeTarget t;
    put(t.space(memoryMarker), 0x3000 + 100, QByteArray("0123456789abcdefXYZ"));
    const TestMarker array = memoryAt(0x3000, 2000);
    t.fillMemoryBuffer(&array, false);
    MemoryBlockInterface *b = t.currentBlock();
    b->setMemoryPointer(100);
    char got[17] = {};
    b->getBytes(16, reinterpret_cast<unsigned char *>(got));
    EXPECT_STREQ(got, "0123456789abcdef");
    EXPECT_EQ(b->getMemoryPointer(), 116u);
    EXPECT_EQ(b->getInt(2), uint64_t('X' | 'Y' << 8));
    b->putInt(0x4241, 2);  // "AB" at 118, written at once
    EXPECT_EQ(t.space(memoryMarker).mid(0x3000 + 118, 2), QByteArray("AB"));
    t.writeMemoryBuffer(&array);  // nothing more to write
    t.discardMemoryBuffer();
    EXPECT_EQ(t.log, (QStringList{QStringLiteral("readMemory 0x3064 16"), QStringLiteral("readMemory 0x3074 2"),
                                  QStringLiteral("writeMemory 0x3076 2")}));
}

TEST(DebugExpression, RegisterObjectsSitAtTheirOffsetAndGoBackWhole)
{
    FakeTarget t;
    t.reg(3) = QByteArray::fromHex("1111111122222222");
    const TestMarker high(registerMarker, true, 4, 3, 4, 4);
    t.fillMemoryBuffer(&high, false);
    MemoryBlockInterface *b = t.currentBlock();
    EXPECT_EQ(b->getMemoryPointer(), 4u);
    EXPECT_EQ(b->getInt(4), 0x22222222u);
    b->setMemoryPointer(4);
    b->putInt(0xCAFEF00D, 4);
    t.writeMemoryBuffer(&high);
    EXPECT_EQ(b->getMemoryPointer(), 4u);
    t.discardMemoryBuffer();
    EXPECT_EQ(t.reg(3).toHex(), "111111110df0feca");
    EXPECT_EQ(t.log, (QStringList{QStringLiteral("getRegister 3 8"), QStringLiteral("setRegister 3 8")}));
}

TEST(DebugExpression, ConstantsArePackedAndCannotBeWritten)
{
    struct Case {
        Endian::EndianType order;
        uint32_t size;
        const char *bytes;
    };
    const Case cases[] = {{Endian::Big, 2, "1234"}, {Endian::Little, 2, "3412"},
                          {Endian::Little, 4, "34120000"}, {Endian::Big, 10, "00000000000000001234"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        FakeTarget t(c.order);
        const TestMarker k(constantMarker, c.order == Endian::Little, 4, 0x1234, 0, c.size);
        t.fillMemoryBuffer(&k, false);
        auto *b = dynamic_cast<MemoryBlock *>(t.currentBlock());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(b->data()), int(b->getLength())).toHex(), c.bytes);
        EXPECT_EQ(parserError([&] { t.writeMemoryBuffer(&k); }), QStringLiteral("can't update a constant"));
        EXPECT_EQ(t.blockDepth(), 1) << "the block stays for the caller's discard";
        t.discardMemoryBuffer();
        EXPECT_TRUE(t.log.isEmpty());
    }
}

TEST(DebugExpression, NestedFillsAndFailedReads)
{
    FakeTarget t;
    put(t.space(memoryMarker), 0x100, QByteArray::fromHex("0a0b0c0d"));
    const TestMarker outer = memoryAt(0x100, 4);
    const TestMarker inner = memoryAt(0x102, 1);
    t.fillMemoryBuffer(&outer, false);
    MemoryBlockInterface *first = t.currentBlock();
    t.fillMemoryBuffer(&inner, false);
    EXPECT_EQ(t.blockDepth(), 2);
    EXPECT_EQ(t.currentBlock()->getInt(1), 0x0Cu);
    t.discardMemoryBuffer();
    EXPECT_EQ(t.currentBlock(), first);

    // A read that faults pushes nothing and its exception reaches the caller.
    const TestMarker bad = memoryAt(0xFFFE, 4);
    EXPECT_EQ(parserError([&] { t.fillMemoryBuffer(&bad, false); }), QStringLiteral("memory fault at 0xfffe"));
    EXPECT_EQ(t.blockDepth(), 1);
    t.discardMemoryBuffer();

    // Without a block there is nothing to read a float from or write back.
    EXPECT_EQ(parserError([&] { t.getFloat(4); }), QStringLiteral("no memory block"));
    EXPECT_EQ(parserError([&] { t.writeMemoryBuffer(&outer); }), QStringLiteral("no memory block"));
}

TEST(DebugExpression, NullTerminatedStringsAreCutToTheCount)
{
    struct Case {
        QByteArray bytes;
        unsigned count;
        const char *text;
    };
    const Case cases[] = {
        {"abcd", 4, "abc"},
        {QByteArray("ab\0d", 4), 4, "ab"},
        {"abcd", 1, ""},
        {"abcdef", 6, "abcde"},
    };
    for (bool lazy : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(lazy ? "lazy " : "buffered ") + c.text);
            FakeTarget t;
            put(t.space(memoryMarker), 0x40, c.bytes);
            const TestMarker s = memoryAt(0x40, uint32_t(c.bytes.size()));
            t.fillMemoryBuffer(&s, lazy);
            char out[8];
            std::memset(out, 'x', sizeof out);
            t.currentBlock()->getNullTerminatedString(c.count, out);
            EXPECT_STREQ(out, c.text);
            EXPECT_EQ(t.currentBlock()->getMemoryPointer(), 0u);
            // A count past the buffered object's end gives the empty text.
            t.currentBlock()->getNullTerminatedString(8, out);
            if (!lazy) {
                EXPECT_STREQ(out, "");
            }
            t.discardMemoryBuffer();
        }
}

TEST(DebugExpression, FloatsUseIeeeSingleAndDoubleInTargetOrder)
{
    struct Case {
        Endian::EndianType order;
        int size;
        const char *bytes;
        double value;
    };
    const Case cases[] = {
        {Endian::Little, 4, "0000c03f", 1.5},
        {Endian::Big, 4, "3fc00000", 1.5},
        {Endian::Little, 8, "000000000000f83f", 1.5},
        {Endian::Big, 8, "bff8000000000000", -1.5},
        {Endian::Little, 2, "0000c03f", 1.5},  // any size but 8 is a single
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        FakeTarget t(c.order);
        const QByteArray bytes = QByteArray::fromHex(c.bytes);
        put(t.space(memoryMarker), 0x80, bytes);
        const TestMarker f = memoryAt(0x80, uint32_t(bytes.size()));
        t.fillMemoryBuffer(&f, false);
        EXPECT_EQ(t.getFloat(c.size), c.value);
        EXPECT_EQ(t.currentBlock()->getMemoryPointer(), unsigned(bytes.size()));
        t.discardMemoryBuffer();
    }

    // 0.1 stored as a single is the nearest single, 0x3dcccccd; as a double 0x3fb999999999999a.
    FakeTarget t(Endian::Big);
    const TestMarker f = memoryAt(0x90, 12);
    t.fillMemoryBuffer(&f, false);
    t.putFloat(0.1, 4);
    t.putFloat(0.1, 8);
    EXPECT_EQ(t.currentBlock()->getMemoryPointer(), 12u);
    t.writeMemoryBuffer(&f);
    t.discardMemoryBuffer();
    EXPECT_EQ(t.space(memoryMarker).mid(0x90, 12).toHex(), "3dcccccd3fb999999999999a");
}

TEST(DebugExpression, MarkerTexts)
{
    struct Case {
        TestMarker marker;
        const char *text;
    };
    const Case cases[] = {
        {TestMarker(memoryMarker, true, 2, 0x10, 0, 2), "0x0010"},
        {TestMarker(memoryMarker, true, 2, 0x10, 0, 2, 12, 4), "0x0010 <0-3>"},
        {TestMarker(memoryMarker, true, 4, 0x10, 0, 4, 28, 4), "0x00000010 <0-3>"},
        {TestMarker(memoryMarker, true, 4, 0x10, 0, 4, 0, 1), "0x00000010 <31-31>"},
        {TestMarker(codeMarker, true, 4, 0x20000000, 0x1c, 4), "0x2000001c"},
        {TestMarker(memoryMarker, true, 1, 0x12345, 0, 4), "0x12345"},
        {TestMarker(registerMarker, true, 4, 0, 2, 2), "r0+2"},
        {TestMarker(registerMarker, true, 4, 15, 0, 4), "r15"},
        {TestMarker(constantMarker, true, 4, 0x1122334455667788ull, 0, 8), "0x55667788"},
    };
    for (const Case &c : cases) {
        TestMarker m = c.marker;
        EXPECT_EQ(m.getValueAsString(), QLatin1String(c.text));
    }
}

TEST(DebugExpression, MarkerOrderAndEquivalence)
{
    const TestMarker mem(memoryMarker, true, 4, 0x9000, 0, 4);
    const TestMarker reg(registerMarker, true, 4, 1, 0, 4);
    const TestMarker reg2(registerMarker, true, 4, 2, 0, 4);
    const TestMarker memLow(memoryMarker, true, 4, 0x100, 0, 4);
    const TestMarker memOff(memoryMarker, true, 4, 0x100, 4, 4);
    const TestMarker bitHi(memoryMarker, true, 4, 0x100, 0, 4, 20, 4);
    const TestMarker bitLo(memoryMarker, true, 4, 0x100, 0, 4, 4, 4);
    const TestMarker bitHiBig(memoryMarker, false, 4, 0x100, 0, 4, 20, 4);
    const TestMarker bitLoBig(memoryMarker, false, 4, 0x100, 0, 4, 4, 4);
    exprtest::FakeMarker notDebug(QStringLiteral("plain"));

    struct Case {
        const char *name;
        const MarkerType *a, *b;
        bool lt;
    };
    const Case cases[] = {
        {"memory before register whatever the location", &mem, &reg, true},
        {"register after memory", &reg, &mem, false},
        {"register numbers", &reg, &reg2, true},
        {"register numbers reversed", &reg2, &reg, false},
        {"locations", &memLow, &mem, true},
        {"offsets", &memLow, &memOff, true},
        {"little-endian: larger bit offset first", &bitHi, &bitLo, true},
        {"little-endian reversed", &bitLo, &bitHi, false},
        {"big-endian: smaller bit offset first", &bitLoBig, &bitHiBig, true},
        {"equal markers", &memLow, &memLow, false},
        {"not a debug marker", &memLow, &notDebug, false},
        {"null", &memLow, nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dynamic_cast<const DebugMarkerType *>(c.a)->lt(c.b), c.lt) << c.name;

    // Byte order and address size are not part of the identity.
    const TestMarker same(memoryMarker, false, 2, 0x100, 0, 4);
    EXPECT_TRUE(memLow.equiv(&same));
    EXPECT_FALSE(memLow.equiv(&memOff));
    EXPECT_FALSE(bitHi.equiv(&bitLo));
    EXPECT_FALSE(memLow.equiv(&notDebug));
    EXPECT_FALSE(memLow.equiv(nullptr));
    EXPECT_FALSE(TestMarker(memoryMarker, true, 4, 0x100000100ull, 0, 4).equiv(&memLow));
}

} // namespace
