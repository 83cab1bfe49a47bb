// Bit fields of a struct compiled by GCC for ARM in both byte orders, decoded and encoded
// through the buffered and the lazy memory block. The layout comes from the DWARF that
// readelf prints, the bytes from objcopy.
#include "expr/DebugExpressionParser.h"

#include "DebugTargetSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

using namespace dravo::test;
using debugtest::FakeTarget;
using debugtest::TestMarker;

namespace {

struct Member {
    int location = -1, byteSize = 0, bitSize = 0, bitOffset = 0;
};

// The DW_TAG_member entries of `readelf --debug-dump=info`, by name.
std::map<QString, Member> members(const QByteArray &dump)
{
    std::map<QString, Member> out;
    static const QRegularExpression attribute(
        QStringLiteral("DW_AT_(name|byte_size|bit_size|bit_offset|data_member_location)\\s*:\\s*(?:\\(\\w+\\) )?(\\S+)"));
    QString name;
    Member m;
    bool inMember = false;
    const auto flush = [&] {
        if (inMember && !name.isEmpty())
            out[name] = m;
        name.clear();
        m = Member();
    };
    for (const QByteArray &raw : dump.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (line.contains(QLatin1String("Abbrev Number"))) {
            flush();
            inMember = line.contains(QLatin1String("DW_TAG_member"));
            continue;
        }
        const auto match = attribute.match(line);
        if (!inMember || !match.hasMatch())
            continue;
        const QString key = match.captured(1), value = match.captured(2);
        if (key == QLatin1String("name"))
            name = value;
        else if (key == QLatin1String("byte_size"))
            m.byteSize = value.toInt();
        else if (key == QLatin1String("bit_size"))
            m.bitSize = value.toInt();
        else if (key == QLatin1String("bit_offset"))
            m.bitOffset = value.toInt();
        else
            m.location = value.toInt();
    }
    flush();
    return out;
}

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
        const QString object = dir.filePath(QStringLiteral("s%1.o").arg(int(order)));
        const QString data = dir.filePath(QStringLiteral("s%1.bin").arg(int(order)));
        ToolResult r = runTool(QStringLiteral("arm-none-eabi-gcc"),
                               {QStringLiteral("-c"), QStringLiteral("-gdwarf-3"), QString::fromLatin1(flag),
                                source, QStringLiteral("-o"), object});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = runTool(QStringLiteral("arm-none-eabi-objcopy"),
                    {QStringLiteral("-O"), QStringLiteral("binary"), QStringLiteral("-j"), QStringLiteral(".data"),
                     object, data});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QByteArray bytes = readFile(data);
        r = runTool(QStringLiteral("readelf"), {QStringLiteral("--debug-dump=info"), object});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::map<QString, Member> layout = members(r.out);
        ASSERT_EQ(layout.size(), values.size()) << r.out.toStdString();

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
