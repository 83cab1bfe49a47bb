// Bit fields of a struct compiled by GCC for ARM in both byte orders, decoded and encoded
// through the buffered and the lazy memory block. The layout comes from the DWARF that
// readelf prints, the bytes from objcopy.
#include "expr/DebugExpressionParser.h"

#include "DebugTargetSupport.h"
#include "GccBitFieldSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>

using namespace dravo::test;
using debugtest::FakeTarget;
using debugtest::TestMarker;

namespace {

TEST(DebugExpressionBitField, BlocksDecodeAndEncodeGccBitFields)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    DRAVO_REQUIRE_TOOL("readelf");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("s.c"));
    // Units of 1, 2, 4 and 8 bytes, fields that start mid-byte and one that fills its unit.
    writeFile(source,
              "struct S { unsigned a:3; unsigned b:5; unsigned c:12; unsigned short d:7;"
              " unsigned char e:2; unsigned long long f:40; unsigned char g:8; }"
              " s = {5, 17, 0xABC, 0x55, 2, 0x12345678ABull, 0xC3};\n");
    const std::map<QString, uint64_t> values = {{"a", 5}, {"b", 17}, {"c", 0xABC}, {"d", 0x55},
                                                {"e", 2}, {"f", 0x12345678ABull}, {"g", 0xC3}};
    constexpr unsigned base = 0x2000;

    for (Endian::EndianType order : {Endian::Little, Endian::Big}) {
        const char *flag = order == Endian::Little ? "-mlittle-endian" : "-mbig-endian";
        SCOPED_TRACE(flag);
        const exprtest::GccBitFields gcc = exprtest::compileGccBitFields(source, flag);
        ASSERT_TRUE(gcc.error.isEmpty()) << gcc.error.toStdString();
        const QByteArray &bytes = gcc.data;
        const auto &layout = gcc.members;
        ASSERT_EQ(layout.size(), values.size());

        for (bool lazy : {false, true}) {
            SCOPED_TRACE(lazy ? "lazy" : "buffered");
            FakeTarget t(order);
            t.space(memoryMarker).replace(int(base), bytes.size(), bytes);
            // The struct is a member at offset 4 of an outer object: fields are found relative
            // to the block's position.
            const TestMarker s(memoryMarker, order == Endian::Little, 4, base - 4, 0, uint32_t(bytes.size()) + 4);
            t.fillMemoryBuffer(&s, lazy);
            MemoryBlockInterface *b = t.currentBlock();
            b->setMemoryPointer(4);
            for (const auto &[name, m] : layout) {
                SCOPED_TRACE(name.toStdString());
                ASSERT_GE(m.location, 0);
                EXPECT_EQ(b->unpackBitField(unsigned(m.location), unsigned(m.byteSize), unsigned(m.bitOffset),
                                            unsigned(m.bitSize)),
                          values.at(name));
            }
            EXPECT_EQ(b->getMemoryPointer(), 4u);
            t.discardMemoryBuffer();

            // Packing every field into zeroed memory gives GCC's bytes (its padding is zero too).
            t.space(memoryMarker).fill('\0');
            t.fillMemoryBuffer(&s, lazy);
            b = t.currentBlock();
            b->setMemoryPointer(4);
            for (const auto &[name, m] : layout)
                b->packBitField(values.at(name), unsigned(m.location), unsigned(m.byteSize),
                                unsigned(m.bitOffset), unsigned(m.bitSize));
            t.writeMemoryBuffer(&s);
            t.discardMemoryBuffer();
            EXPECT_EQ(t.space(memoryMarker).mid(int(base), bytes.size()).toHex(), bytes.toHex());
        }
    }
}

} // namespace
