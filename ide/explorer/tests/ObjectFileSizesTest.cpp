// The statistics of a real ARM program against the toolchain's size: with read-only data counted
// as code, the Code column is size's text and the Data column its data plus bss.
#include "ide/explorer/ObjectFileExplorerHost.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class Node : public ProjectNode
{
public:
    void target(const QString &path) { setTargetFile(path, QDateTime::fromSecsSinceEpoch(1)); }
};

TEST(ObjectFileSizes, ColumnsMatchTheToolchainsSize)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("app.c"));
    dravo::test::writeFile(source, "const int table[64] = {1, 2, 3};\n"
                                   "int counter = 5;\nint samples[40];\n"
                                   "int main(void) { for (int i = 0; i < 40; ++i) samples[i] = table[i] + counter; "
                                   "return samples[3]; }\n"
                                   "void _start(void) { main(); for (;;) {} }\n");
    const QString elf = dir.filePath(QStringLiteral("app.elf"));
    const auto cc = dravo::test::runTool(QStringLiteral("arm-none-eabi-gcc"),
                                         {QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"),
                                          QStringLiteral("-O1"), QStringLiteral("-nostdlib"),
                                          QStringLiteral("-fno-asynchronous-unwind-tables"), QStringLiteral("-o"), elf, source});
    ASSERT_EQ(cc.exitCode, 0) << "arm-none-eabi-gcc is needed: " << cc.err.toStdString();
    const auto size = dravo::test::runTool(QStringLiteral("arm-none-eabi-size"), {elf});
    ASSERT_EQ(size.exitCode, 0) << "arm-none-eabi-size is the oracle: " << size.err.toStdString();
    // "   text    data     bss     dec     hex filename" then the numbers.
    const QStringList lines = QString::fromLatin1(size.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    const QStringList fields = lines.at(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_GE(fields.size(), 3);
    const unsigned text = fields.at(0).toUInt(), data = fields.at(1).toUInt(), bss = fields.at(2).toUInt();
    ASSERT_GT(bss, 0u);

    ObjectFileExplorerHost host;
    setProjectExplorerHost(&host);
    ExplorerSettings inCode;
    inCode.readOnlyDataInCode = true;
    Node node;
    node.target(elf);
    node.loadSizes();
    EXPECT_EQ(ProjectNode::codeColumn(node.current(), inCode), text);
    EXPECT_EQ(ProjectNode::dataColumn(node.current(), inCode), data + bss);
    EXPECT_EQ(node.current().constData, 256u) << "the table";
    ExplorerSettings inData;
    EXPECT_EQ(ProjectNode::codeColumn(node.current(), inData), text - 256);
    EXPECT_EQ(ProjectNode::dataColumn(node.current(), inData), data + bss + 256);

    // Not an object file, a missing one and a cut one: no sizes, shown as nothing.
    Node other;
    other.target(source);
    EXPECT_EQ(other.statisticsText(1, inCode), QStringLiteral("   "));
    std::uint32_t c = 0, d = 0, r = 0;
    EXPECT_FALSE(host.objectFileSizes(dir.filePath(QStringLiteral("missing.elf")), c, d, r));
    dravo::test::writeFile(dir.filePath(QStringLiteral("cut.elf")), QByteArray("\x7f" "ELF\x01\x01\x01", 7));
    // A cut file reads as no sections: zero sizes, never a crash.
    host.objectFileSizes(dir.filePath(QStringLiteral("cut.elf")), c, d, r);
    EXPECT_EQ(c + d + r, 0u);
    setProjectExplorerHost(nullptr);
}

} // namespace
