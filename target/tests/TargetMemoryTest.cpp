// Typed memory access over a byte array in both byte orders, checked against the bytes that
// Python's struct module writes for the same values (compared as `od -t x1` dumps), and the
// piece sizes of the block operations.
#include "TargetTestSupport.h"

#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace dravo::test;

namespace {

// Used for the Python bytearray and for ByteMemory, so the dumps have equal length. It must cover
// the furthest byte any case touches, which is 904.
constexpr unsigned kMemorySize = 1024;

// py: Python statements that write the same values into the bytearray b with the struct
// byte-order prefix E ('<' or '>'); write: the memory operation under test; read: the values
// read back through the typed reads, as text; expected: that text.
struct Case {
    const char *name;
    // Inserted into the script with a chained arg(), so the text must not contain a place marker
    // such as %3, which the next arg() would replace.
    const char *py;
    std::function<void(TargetMemoryInterface &)> write;
    std::function<QString(TargetMemoryInterface &)> read;
    QString expected;
};

// Writes the values without leading zeros, so both sides of a comparison have to go through it or
// use the same form.
QString hexList(const std::vector<unsigned> &values)
{
    QStringList items;
    for (unsigned v : values)
        items.append(QString::number(v, 16));
    return items.join(QLatin1Char(','));
}

// Mirrors the Python expression (first + i * step) & mask. Unsigned arithmetic wraps modulo 2^32,
// as i * 0x11111111 does from i = 16, and the masked result still equals Python's.
std::vector<unsigned> sequence(unsigned count, unsigned first, unsigned step, unsigned mask)
{
    std::vector<unsigned> out;
    for (unsigned i = 0; i < count; ++i)
        out.push_back((first + i * step) & mask);
    return out;
}

std::vector<Case> cases()
{
    const std::vector<unsigned> halves = sequence(200, 1, 0x101, 0xFFFF);
    const std::vector<unsigned> words = sequence(100, 0x01020304, 0x11111111, 0xFFFFFFFF);
    // pokeMultUint16 takes 16-bit elements, so the values are narrowed once here. The lambdas
    // capture the vectors by copy because the table outlives this function.
    std::vector<unsigned short> halves16(halves.begin(), halves.end());
    return {
        {"byte", "b[5] = 0xab", [](TargetMemoryInterface &m) { m.pokeByte(5, 0xAB); },
         [](TargetMemoryInterface &m) { return QString::number(m.peekByte(5), 16); }, "ab"},
        {"uint16", "struct.pack_into(E + 'H', b, 2, 0x1234)",
         [](TargetMemoryInterface &m) { m.pokeUint16(2, 0x1234); },
         [](TargetMemoryInterface &m) { return QString::number(m.peekUint16(2), 16); }, "1234"},
        {"uint16 at an odd address", "struct.pack_into(E + 'H', b, 7, 0xbeef)",
         [](TargetMemoryInterface &m) { m.pokeUint16(7, 0xBEEF); },
         [](TargetMemoryInterface &m) { return QString::number(m.peekUint16(7), 16); }, "beef"},
        {"uint32", "struct.pack_into(E + 'I', b, 8, 0x12345678)",
         [](TargetMemoryInterface &m) { m.pokeUint32(8, 0x12345678); },
         [](TargetMemoryInterface &m) { return QString::number(m.peekUint32(8), 16); }, "12345678"},
        {"word of four bytes", "struct.pack_into(E + 'I', b, 12, 0xdeadbeef)",
         [](TargetMemoryInterface &m) { m.pokeWord(12, 0xDEADBEEF); },
         [](TargetMemoryInterface &m) { return QString::number(m.peekWord(12), 16); }, "deadbeef"},
        {"number of three bytes", "b[17:20] = (0xabcdef).to_bytes(3, 'little' if E == '<' else 'big')",
         [](TargetMemoryInterface &m) { m.pokeNumber(17, 3, 0xABCDEF); },
         [](TargetMemoryInterface &m) { return QString::number(m.peekNumber(17, 3), 16); }, "abcdef"},
        {"number of eight bytes", "struct.pack_into(E + 'Q', b, 24, 0x0102030405060708)",
         [](TargetMemoryInterface &m) { m.pokeNumber(24, 8, 0x0102030405060708ull); },
         [](TargetMemoryInterface &m) { return QString::number(m.peekNumber(24, 8), 16); }, "102030405060708"},
        {"200 halfwords across two buffer pieces", "struct.pack_into(E + '200H', b, 0, *[(1 + i * 0x101) & 0xffff for i in range(200)])",
         [halves16](TargetMemoryInterface &m) { m.pokeMultUint16(0, 200, halves16.data()); },
         [](TargetMemoryInterface &m) {
             // 200 halfwords are 400 bytes, more than one 256-byte piece, so an error where the
             // pieces join would show in the list.
             std::vector<unsigned short> v(200);
             m.peekMultUint16(0, 200, v.data());
             return hexList(std::vector<unsigned>(v.begin(), v.end()));
         },
         hexList(halves)},
        {"100 words at an unaligned address", "struct.pack_into(E + '100I', b, 3, *[(0x01020304 + i * 0x11111111) & 0xffffffff for i in range(100)])",
         [words](TargetMemoryInterface &m) { m.pokeMultUint32(3, 100, words.data()); },
         [](TargetMemoryInterface &m) {
             // The 400 bytes start at address 3, so no word is aligned and one word straddles the
             // end of the first 256-byte piece.
             std::vector<unsigned> v(100);
             m.peekMultUint32(3, 100, v.data());
             return hexList(v);
         },
         hexList(words)},
        {"300 halfwords filled", "struct.pack_into(E + '300H', b, 1, *([0xa55a] * 300))",
         [](TargetMemoryInterface &m) { m.memsetUint16(1, 300, 0xA55A); },
         [](TargetMemoryInterface &m) { return QString::number(m.peekUint16(1 + 2 * 299), 16); }, "a55a"},
        {"100 words filled", "struct.pack_into(E + '100I', b, 0, *([0x11223344] * 100))",
         [](TargetMemoryInterface &m) { m.memsetUint32(0, 100, 0x11223344); },
         [](TargetMemoryInterface &m) { return QString::number(m.peekUint32(4 * 99), 16); }, "11223344"},
        {"600 bytes filled", "b[7:607] = bytes([0x5c]) * 600",
         [](TargetMemoryInterface &m) { m.memsetBytes(7, 600, 0x5C); },
         [](TargetMemoryInterface &m) { return QString::number(m.peekByte(606), 16) + QString::number(m.peekByte(607), 16); },
         "5c0"},
        {"a block of bytes", "b[900:905] = b'\\x01\\x02\\xfe\\xff\\x00'",
         [](TargetMemoryInterface &m) {
             // The block ends in a zero byte and has values above 0x7F, which would expose code
             // that treats it as text or as signed characters.
             const unsigned char block[] = {1, 2, 0xFE, 0xFF, 0};
             m.downloadBytes(900, 5, block);
         },
         [](TargetMemoryInterface &m) {
             unsigned char block[5];
             m.uploadBytes(900, 5, block);
             // The explicit length of 5 keeps the final zero byte in the hex text.
             return QString::fromLatin1(QByteArray(reinterpret_cast<char *>(block), 5).toHex());
         },
         "0102feff00"},
    };
}

QString od(const QString &file)
{
    // The option -v prints repeated lines in full, where od would otherwise shorten them to "*",
    // and -An leaves out the offsets. Each byte is printed on its own, so the dump does not depend
    // on the byte order of the machine running the test.
    const ToolResult r = runTool("od", {"-An", "-v", "-t", "x1", file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromLatin1(r.out);
}

// Writes and reads are checked separately against Python's bytes. Comparing the whole memory also
// catches a write that spills past its range, since untouched bytes must stay zero.
TEST(TargetMemory, TypedAccessMatchesPythonStructInBothByteOrders)
{
    const std::vector<Case> table = cases();
    QTemporaryDir dir;
    for (const auto &[order, prefix] : {std::pair{Endian::Little, "<"}, std::pair{Endian::Big, ">"}}) {
        // One Python run writes the reference bytes of every case.
        QString script = QStringLiteral("import struct, sys\nE = '%1'\n").arg(QLatin1String(prefix));
        // Every case starts from a new zeroed bytearray and gets its own numbered file, so the
        // cases cannot affect one another.
        for (size_t i = 0; i < table.size(); ++i)
            script += QStringLiteral("b = bytearray(%1)\n%2\nopen(sys.argv[1] + '/py%3.bin', 'wb').write(b)\n")
                          .arg(kMemorySize)
                          .arg(QLatin1String(table[i].py))
                          .arg(i);
        // After -c the script text is not part of sys.argv[1], which is therefore the directory.
        // The second byte order overwrites the files of the first, so each order is compared
        // before the next Python run.
        const ToolResult py = runTool("python3", {"-c", script, dir.path()});
        // Without the reference files no case could be compared, so the test ends here.
        ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();

        for (size_t i = 0; i < table.size(); ++i) {
            const Case &c = table[i];
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(c.name), order == Endian::Big ? "big-endian" : "little-endian").toStdString());
            ByteMemory ours(kMemorySize, order);
            c.write(ours);
            const QString oursFile = dir.filePath(QStringLiteral("ours%1.bin").arg(i));
            writeFile(oursFile, ours.bytes);
            const QString pyFile = dir.filePath(QStringLiteral("py%1.bin").arg(i));
            EXPECT_EQ(od(oursFile), od(pyFile));

            // Reading starts from Python's bytes and not from the ones written above; otherwise
            // the same mistake in a write and its read would cancel out.
            ByteMemory theirs(kMemorySize, order);
            theirs.bytes = readFile(pyFile);
            EXPECT_EQ(c.read(theirs), c.expected);
        }
    }
}

TEST(TargetMemory, BlockOperationsMoveFixedPieces)
{
    struct PieceCase {
        const char *name;
        std::function<void(ByteMemory &)> run;
        // Expected log of the accesses, with the address in hex and the length in decimal. A fill
        // of 600 bytes from 0x10 goes on at 0x110 and 0x210 and leaves 600 - 512 = 88 for the last
        // piece.
        QStringList calls;
    };
    const PieceCase table[] = {
        {"600 filled bytes go as 256, 256 and 88", [](ByteMemory &m) { m.memsetBytes(0x10, 600, 1); },
         {"poke 10 256", "poke 110 256", "poke 210 88"}},
        {"2048 equal bytes are verified in two 1024-byte reads",
         [](ByteMemory &m) {
             // A new ByteMemory is all zeros, so this buffer is equal over its full length.
             const QByteArray zero(2048, '\0');
             EXPECT_TRUE(m.verifyBytes(0, 2048, reinterpret_cast<const unsigned char *>(zero.constData())));
         },
         {"peek 0 1024", "peek 400 1024"}},
        {"a difference in the first piece ends the verification there",
         [](ByteMemory &m) {
             QByteArray other(2048, '\0');
             // Index 1000 lies within the first 1024 bytes, so the second read must not happen.
             other[1000] = 1;
             EXPECT_FALSE(m.verifyBytes(0, 2048, reinterpret_cast<const unsigned char *>(other.constData())));
         },
         {"peek 0 1024"}},
        {"verifying nothing reads nothing and is equal",
         [](ByteMemory &m) { EXPECT_TRUE(m.verifyBytes(0, 0, nullptr)); }, {}},
        {"300 halfwords are written as 256, 256 and 88 bytes",
         [](ByteMemory &m) {
             // 300 halfwords are 600 bytes, so the pieces are counted in bytes and not in
             // elements.
             std::vector<unsigned short> v(300, 7);
             m.pokeMultUint16(0, 300, v.data());
         },
         {"poke 0 256", "poke 100 256", "poke 200 88"}},
        {"70 characters are read as 64 and 6",
         [](ByteMemory &m) {
             // No zero byte within the 70 characters, so the length limit ends the string and the
             // second read asks for just the 6 that remain.
             m.bytes.replace(0, 70, QByteArray(70, 'x'));
             EXPECT_EQ(m.peekString(0, 70), QString(70, QLatin1Char('x')));
         },
         {"peek 0 64", "peek 40 6"}},
        {"a string ends at its zero byte",
         [](ByteMemory &m) {
             m.bytes.replace(0, 4, QByteArray("abc\0", 4));
             // The zero byte turns up in the first 64 bytes, so the other 36 are not requested.
             EXPECT_EQ(m.peekString(0, 100), "abc");
             EXPECT_EQ(m.peekString(0, 2), "ab");
             // A limit of 0 reads nothing, which is why the log has two entries for three calls.
             EXPECT_EQ(m.peekString(0, 0), "");
         },
         {"peek 0 64", "peek 0 2"}},
        {"a word of length 0 moves nothing and reads 0",
         [](ByteMemory &m) {
             // The memory passed in has four-byte words, so this case needs one of its own with
             // word length 0.
             ByteMemory zero(16, Endian::Little, 0);
             zero.bytes.fill('\x55');
             EXPECT_EQ(zero.peekWord(0), 0u);
             zero.pokeWord(0, 0x1234);
             EXPECT_EQ(zero.bytes, QByteArray(16, '\x55'));
             // The loop below inspects the log of m, so the log of the local memory is handed
             // over.
             m.calls = zero.calls;
         },
         {"peek 0 0", "poke 0 0"}},
    };
    for (const PieceCase &c : table) {
        SCOPED_TRACE(c.name);
        // A new memory for each case, so its log holds that case's accesses alone.
        ByteMemory memory(4096);
        c.run(memory);
        EXPECT_EQ(memory.calls, c.calls);
    }
}

TEST(TargetMemory, BaseQueriesAndErase)
{
    ByteMemory memory(64);
    memory.bytes.fill('\x11');
    unsigned start = 0, length = 0;
    // The base erase changes no byte; it reports the requested range as the erased one.
    memory.eraseBytes(0x20, 8, &start, &length);
    EXPECT_EQ(start, 0x20u);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(memory.bytes, QByteArray(64, '\x11'));
    // Both result pointers are optional.
    memory.eraseBytes(0, 1, nullptr, nullptr);

    EXPECT_FALSE(memory.memoryExists(0, 4)) << "no ranges: nothing exists";
    // The end address is inclusive: 0x1000 bytes from 0x1000 end exactly at 0x1FFF and exist,
    // while one more would reach 0x2000. A length of 0 inside the range counts as existing.
    memory.addressRanges()->add(0x1000, 0x1FFF, false);
    struct Exists { unsigned address, length; bool exists; };
    for (const Exists &e : {Exists{0x1000, 0x1000, true}, Exists{0x1000, 0x1001, false},
                            Exists{0xFFF, 2, false}, Exists{0x1FFF, 1, true}, Exists{0x1800, 0, true}}) {
        SCOPED_TRACE(QStringLiteral("0x%1 + %2").arg(e.address, 0, 16).arg(e.length).toStdString());
        EXPECT_EQ(memory.memoryExists(e.address, e.length), e.exists);
    }
    EXPECT_EQ(memory.addressDisplayWidthInCharacters(), 8u);
    // The width follows the word length at two hex digits per byte: 8 for four bytes, 0 for none.
    EXPECT_EQ(ByteMemory(4, Endian::Little, 0).addressDisplayWidthInCharacters(), 0u);
    // The exception is caught by hand because its message is checked as well as its type.
    try {
        memory.blankCheckAll();
        ADD_FAILURE() << "blank check succeeded";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Blank check not possible on this target interface");
    }
}

} // namespace
