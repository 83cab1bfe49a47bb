// Argument blocks as ARM code lays them out: data/debugio-varargs.c is built with
// arm-none-eabi-gcc and run under qemu-arm; each of its variadic calls prints the address and
// bytes of its va_list area and what newlib's vsnprintf makes of them. The server, given those
// bytes at the same address as a vprintf list, must print the same text with the alignment flag
// set (8-byte arguments aligned on the absolute address) and must not without it.
// data/debugio-varargs.txt keeps the output of one run; a fresh run is checked the same way.
#include "TargetTestSupport.h"

#include "target/debugio/DebugIOOperations.h"
#include "target/debugio/TargetIOServer.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class Console : public TargetIOServerTerminalInterface, public TargetIOServerHelperFunctions
{
public:
    void addOutput(const QString &text) override { output += text; }
    QString getInputLine() override { return {}; }
    int inputLines() const override { return 0; }
    QChar getInputChar() override { return QChar(0); }
    bool inputCharAvailable() const override { return false; }
    void errorOccurred(const char *) override {}
    void debugBreakOccurred() override {}
    void inputRequested() override {}
    void outputUpdated() override {}
    void exitOccurred(int) override {}
    void loadSymbols(const char *, unsigned, const char *) override {}
    void unloadSymbols(const char *) override {}
    QString output;
};

struct Block {
    unsigned address = 0;
    QByteArray bytes;
    QString text;
};

QList<Block> parse(const QByteArray &output)
{
    QList<Block> blocks;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("ADDR ")) {
            blocks.append(Block());
            blocks.last().address = line.mid(5).toUInt(nullptr, 16);
        } else if (line.startsWith("BYTES ") && !blocks.isEmpty()) {
            blocks.last().bytes = QByteArray::fromHex(line.mid(6).replace(' ', ""));
        } else if (line.startsWith("TEXT ") && !blocks.isEmpty()) {
            blocks.last().text = QString::fromLatin1(line.mid(5));
        }
    }
    return blocks;
}

// Prints the program's format over the block with the server (vprintf, format in data memory).
QString serve(const Block &block, bool aligned)
{
    Console console;
    TargetIOServer server(&console, &console);
    const unsigned base = block.address & ~0xFFFu;
    ByteMemory memory(0x2000, Endian::Little, 4, base);
    memory.pokeBytes(block.address, unsigned(block.bytes.size()),
                     reinterpret_cast<const unsigned char *>(block.bytes.constData()));
    const QByteArray format = "%d|%f|%lld|%c|%g|%x|%lld|%e";
    const unsigned formatAddress = block.address + 0x400;
    memory.pokeBytes(formatAddress, unsigned(format.size()) + 1, reinterpret_cast<const unsigned char *>(format.constData()));
    const unsigned word = block.address + 0x600, request = block.address + 0x610;
    memory.pokeUint32(request, formatAddress);
    memory.pokeUint32(request + 4, block.address);
    memory.pokeUint32(word, request);
    TargetIOServer::handleOperation(&memory, &memory, DebugIOOperations::Vprintf, word, aligned);
    return console.output;
}

void check(const QList<Block> &blocks, const char *what)
{
    ASSERT_EQ(blocks.size(), 2) << what;
    bool someMisaligned = false;
    for (const Block &block : blocks) {
        ASSERT_EQ(block.bytes.size(), 64) << what;
        EXPECT_EQ(serve(block, true), block.text) << what << " at 0x" << std::hex << block.address;
        someMisaligned |= serve(block, false) != block.text;
    }
    EXPECT_TRUE(someMisaligned) << what << ": without the flag the 8-byte arguments must be read elsewhere";
}

TEST(DebugIOAlignment, KeptBlocksOfArmVarargsCode)
{
    check(parse(dravo::test::readFile(dravo::test::dataPath("debugio-varargs.txt"))), "kept fixture");
}

TEST(DebugIOAlignment, FreshBlocksFromArmGccUnderQemu)
{
    QTemporaryDir dir;
    const QString elf = dir.filePath("varargs.elf");
    ASSERT_FALSE(dravo::test::findTool("arm-none-eabi-gcc").isEmpty()) << "arm-none-eabi-gcc is needed";
    ASSERT_FALSE(dravo::test::findTool("qemu-arm").isEmpty()) << "qemu-arm is needed";
    const auto built = dravo::test::runTool("arm-none-eabi-gcc",
                                            {"-O1", "-marm", "-mcpu=arm926ej-s", "--specs=rdimon.specs",
                                             dravo::test::dataPath("debugio-varargs.c"), "-o", elf});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    const auto run = dravo::test::runTool("qemu-arm", {elf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    check(parse(run.out), "fresh run");
}

} // namespace
