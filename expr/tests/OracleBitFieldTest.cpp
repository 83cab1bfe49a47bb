// Bit fields against GCC: a struct compiled for ARM in both byte orders, its member layout read
// back with readelf and its initialised bytes with objcopy.
#include "expr/Endian.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <vector>

using namespace dravo::test;

namespace {

struct Member {
    int location = -1, byteSize = 0, bitSize = 0, bitOffset = 0;
};

// DW_TAG_member entries of readelf --debug-dump=info, by name.
std::map<std::string, Member> members(const QByteArray &dump)
{
    std::map<std::string, Member> out;
    static const QRegularExpression attribute(
        QStringLiteral("DW_AT_(name|byte_size|bit_size|bit_offset|data_member_location)\\s*:\\s*(\\S+)"));
    bool inMember = false;
    std::string name;
    Member m;
    auto flush = [&] {
        if (inMember && !name.empty())
            out[name] = m;
        inMember = false;
        name.clear();
        m = Member();
    };
    for (const QByteArray &line : dump.split('\n')) {
        const QString text = QString::fromLatin1(line);
        if (text.contains(QLatin1String("Abbrev Number"))) {
            flush();
            inMember = text.contains(QLatin1String("DW_TAG_member"));
            continue;
        }
        if (!inMember)
            continue;
        const QRegularExpressionMatch match = attribute.match(text);
        if (!match.hasMatch())
            continue;
        const QString key = match.captured(1);
        const QString value = match.captured(2);
        if (key == QLatin1String("name"))
            name = value.toStdString();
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
    const std::map<std::string, uint64_t> expected = {{"a", 5}, {"b", 17}, {"c", 0xABC}, {"d", 0x55}};

    struct Order {
        const char *flag;
        Endian::EndianType order;
    };
    for (const Order &o : {Order{"-mlittle-endian", Endian::Little}, Order{"-mbig-endian", Endian::Big}}) {
        SCOPED_TRACE(o.flag);
        const QString object = dir.filePath(QStringLiteral("s%1.o").arg(int(o.order)));
        const QString data = dir.filePath(QStringLiteral("s%1.bin").arg(int(o.order)));
        ToolResult r = runTool(QStringLiteral("arm-none-eabi-gcc"),
                               {QStringLiteral("-c"), QStringLiteral("-O0"), QStringLiteral("-gdwarf-3"),
                                QString::fromLatin1(o.flag), source, QStringLiteral("-o"), object});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = runTool(QStringLiteral("arm-none-eabi-objcopy"),
                    {QStringLiteral("-O"), QStringLiteral("binary"), QStringLiteral("-j"),
                     QStringLiteral(".data"), object, data});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QByteArray bytes = readFile(data);
        ASSERT_EQ(bytes.size(), 4);
        r = runTool(QStringLiteral("readelf"), {QStringLiteral("--debug-dump=info"), object});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::map<std::string, Member> layout = members(r.out);
        ASSERT_EQ(layout.size(), 4u) << r.out.toStdString();

        const auto *raw = reinterpret_cast<const unsigned char *>(bytes.constData());
        std::vector<unsigned char> packed(4, 0);
        std::vector<unsigned char> overFilled(4, 0xFF);
        for (const auto &[name, m] : layout) {
            SCOPED_TRACE(name);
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
