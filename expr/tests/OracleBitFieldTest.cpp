// Bit fields against GCC: a struct compiled for ARM in both byte orders, its member layout read
// back with readelf and its initialised bytes with objcopy.
#include "expr/Endian.h"

#include "GccBitFieldSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <vector>

using namespace dravo::test;

namespace {

TEST(OracleBitField, UnpackAndPackMatchGccInBothByteOrders)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    DRAVO_REQUIRE_TOOL("readelf");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("s.c"));
    writeFile(source,
              "struct S { unsigned a:3; unsigned b:5; unsigned c:12; unsigned short d:7; }"
              " s = {5, 17, 0xABC, 0x55};\n");
    const std::map<QString, uint64_t> expected = {{"a", 5}, {"b", 17}, {"c", 0xABC}, {"d", 0x55}};

    struct Order {
        const char *flag;
        Endian::EndianType order;
    };
    for (const Order &o : {Order{"-mlittle-endian", Endian::Little}, Order{"-mbig-endian", Endian::Big}}) {
        SCOPED_TRACE(o.flag);
        const exprtest::GccBitFields gcc = exprtest::compileGccBitFields(source, o.flag);
        ASSERT_TRUE(gcc.error.isEmpty()) << gcc.error.toStdString();
        const QByteArray &bytes = gcc.data;
        ASSERT_EQ(bytes.size(), 4);
        const auto &layout = gcc.members;
        ASSERT_EQ(layout.size(), 4u);

        const auto *raw = reinterpret_cast<const unsigned char *>(bytes.constData());
        std::vector<unsigned char> packed(4, 0);
        std::vector<unsigned char> overFilled(4, 0xFF);
        for (const auto &[name, m] : layout) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_GE(m.location, 0);
            EXPECT_EQ(Endian::unpackBitField(raw, m.location, m.byteSize, m.bitOffset, m.bitSize,
                                             o.order, false),
                      expected.at(name));
            Endian::packBitField(packed.data(), m.location, expected.at(name), m.byteSize,
                                 m.bitOffset, m.bitSize, o.order, false);
            Endian::packBitField(overFilled.data(), m.location, 0, m.byteSize, m.bitOffset,
                                 m.bitSize, o.order, false);
        }
        // Packing every field into zeros gives GCC's bytes (the padding is zero there too).
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(packed.data()), 4).toHex(), bytes.toHex());
        // Clearing every field of an all-ones buffer leaves exactly the padding bits, which
        // are the complement of the bits the fields cover.
        std::vector<unsigned char> covered(4, 0);
        for (const auto &[name, m] : layout)
            Endian::packBitField(covered.data(), m.location, ~0ull, m.byteSize, m.bitOffset,
                                 m.bitSize, o.order, false);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(overFilled[i], static_cast<unsigned char>(~covered[i])) << "byte " << i;
    }
}

} // namespace
