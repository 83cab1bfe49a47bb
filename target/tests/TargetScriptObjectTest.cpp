// The target's script object driven by scripts in the real engine: memory methods in both
// byte orders, run control, log output, errors, file transfers and properties.
#include "TargetTestSupport.h"

#include "foundation/MacroSystem.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <cstdlib>
#include <new>

// The largest single allocation while tracking is on: the file transfers must not allocate
// what a script asks for.
namespace {
std::atomic<bool> tracking{false};
std::atomic<std::size_t> largestAllocation{0};
} // namespace

void *operator new(std::size_t n)
{
    if (tracking && n > largestAllocation)
        largestAllocation = n;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t n)
{
    return operator new(n);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

using namespace dravo::test;

namespace {

constexpr unsigned kBase = 0x20000000;

// A memory with a preferred transfer size, recording requests as "up <addr> <n>" / "down <addr> <n>".
class FragmentMemory : public ByteMemory
{
public:
    using ByteMemory::ByteMemory;
    unsigned optimumDownloadBytesFragment() const override { return fragment; }
    unsigned optimumUploadBytesFragment() const override { return fragment; }
    void downloadBytes(unsigned address, unsigned length, const unsigned char *data) override
    {
        transfers.append(QStringLiteral("down %1 %2").arg(address, 0, 16).arg(length));
        ByteMemory::downloadBytes(address, length, data);
    }
    void uploadBytes(unsigned address, unsigned length, unsigned char *data) override
    {
        transfers.append(QStringLiteral("up %1 %2").arg(address, 0, 16).arg(length));
        ByteMemory::uploadBytes(address, length, data);
    }
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override
    {
        if (gate && gate->throughCache()) {
            gate->lookup({address, 1, length}, data);
            return;
        }
        ByteMemory::peekBytes(address, length, data);
    }
    unsigned fragment = 0xFFFFFFFFu;
    QStringList transfers;
    TargetReadCache *gate = nullptr;
};

struct Fixture {
    explicit Fixture(Endian::EndianType order = Endian::Little, unsigned size = 0x100)
        : memory(size, order, 4, kBase), target(&memory, &memory, &host)
    {
    }
    QString run(const QString &source) { return runTargetScript(target, source); }
    RecordingHost host;
    FragmentMemory memory;
    MemoryTarget target;
};

TEST(TargetScriptObject, MemoryMethodsInBothByteOrders)
{
    struct Case {
        const char *script;
        const char *little; // result text on a little-endian memory
        const char *big;    // on a big-endian one
        const char *bytes;  // the first 8 bytes of memory afterwards, hex (both orders when one)
        const char *bigBytes = nullptr;
    };
    const Case cases[] = {
        {"TargetInterface.pokeByte(0x20000000, 0x1234); TargetInterface.peekByte(0x20000000)", "52", "52",
         "3400000000000000"},
        {"TargetInterface.pokeUint16(0x20000001, 0x12345678); TargetInterface.peekUint16(0x20000001)", "22136",
         "22136", "0078560000000000", "0056780000000000"},
        {"TargetInterface.pokeUint32(0x20000000, 0xCAFEF00D); TargetInterface.peekUint32(0x20000000)", "3405705229",
         "3405705229", "0df0feca00000000", "cafef00d00000000"},
        {"TargetInterface.pokeWord(0x20000004, -1); TargetInterface.peekWord(0x20000004)", "4294967295",
         "4294967295", "00000000ffffffff"},
        {"TargetInterface.pokeBytes(0x20000002, [1, 2, 0x1FF]); TargetInterface.peekBytes(0x20000000, 6).join()",
         "0,0,1,2,255,0", "0,0,1,2,255,0", "00000102ff000000"},
        {"TargetInterface.pokeMultUint16(0x20000000, [0x102, 0x304]); TargetInterface.peekMultUint16(0x20000000, 3).join()",
         "258,772,0", "258,772,0", "0201040300000000", "0102030400000000"},
        {"TargetInterface.pokeMultUint32(0x20000000, [1, 0x80000000]); TargetInterface.peekMultUint32(0x20000000, 2).join()",
         "1,2147483648", "1,2147483648", "0100000000000080", "0000000180000000"},
        {"TargetInterface.peekUint32(0x20000000) + TargetInterface.peekBytes(0x20000000, 0).length", "0", "0",
         "0000000000000000"},
        {"TargetInterface.pokeBytes(0x20000000, 5)", "throw line 1: array argument expected",
         "throw line 1: array argument expected", "0000000000000000"},
        {"TargetInterface.peekByte(0x20001000)", "HException memory access outside 0x20000000-0x200000ff",
         "HException memory access outside 0x20000000-0x200000ff", "0000000000000000"},
        {"TargetInterface.eraseBytes(0x20000000, 4); typeof TargetInterface.eraseBytes(0, 0)", "undefined",
         "undefined", "0000000000000000"},
    };
    for (const Case &c : cases) {
        for (Endian::EndianType order : {Endian::Little, Endian::Big}) {
            SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(QLatin1String(c.script), order ? "big" : "little").toStdString());
            Fixture f(order);
            EXPECT_EQ(f.run(QString::fromLatin1(c.script)), QLatin1String(order ? c.big : c.little));
            const char *bytes = order && c.bigBytes ? c.bigBytes : c.bytes;
            EXPECT_EQ(f.memory.bytes.left(8).toHex(), QByteArray(bytes));
        }
    }
}

// While a worker owns the connection the window's thread reads the target only through the
// worker's reads; a script's own reads still reach the memory (its console, a macro).
TEST(TargetScriptObject, AScriptReadsTheTargetItselfWhileAWorkerOwnsIt)
{
    Fixture f;
    // Gated as a probe target's memory is: off the owner's thread, through the cache.
    f.memory.gate = &f.target.windowReads();
    std::thread::id elsewhere;
    std::thread([&] { elsewhere = std::this_thread::get_id(); }).join();
    f.target.windowReads().setOwner(elsewhere);
    ASSERT_TRUE(f.target.windowReads().throughCache());
    EXPECT_EQ(f.run("TargetInterface.pokeByte(0x20000004, 0x5A); TargetInterface.peekByte(0x20000004)"), "90");
    EXPECT_FALSE(f.target.windowReads().hasWanted());
    // Outside the script the window's reads are the cache's again.
    EXPECT_TRUE(f.target.windowReads().throughCache());
}

TEST(TargetScriptObject, WordOfALoaderSizedMemoryIsZero)
{
    RecordingHost host;
    ByteMemory memory(16, Endian::Little, 0);
    memory.bytes.fill('\x77');
    MemoryTarget target(&memory, &memory, &host);
    EXPECT_EQ(runTargetScript(target, "TargetInterface.peekWord(4)"), "0");
}

TEST(TargetScriptObject, RunControlLogAndProperties)
{
    struct Case {
        const char *script;
        const char *result;
        QStringList events;
        QStringList lines;
    };
    const Case cases[] = {
        {"TargetInterface.stop(); var s = TargetInterface.isStopped(); TargetInterface.go(); "
         "s + ',' + TargetInterface.isStopped()",
         "true,false", {"stop", "go"}, {}},
        {"TargetInterface.reset(); typeof TargetInterface.reset()", "undefined", {"reset", "reset"}, {}},
        {"TargetInterface.message('hello ' + 42)", "undefined", {}, {"message hello 42"}},
        {"TargetInterface.error('bad'); 1", "HException bad", {}, {"message error: bad"}},
        {"TargetInterface.delay(1); 'waited'", "waited", {}, {}},
        {"TargetInterface.setDeviceTypeProperty('Board X'); TargetInterface.getTargetProperty('device_id')",
         "Board X", {}, {}},
        {"TargetInterface.setTargetProperty('noLoadSections', '.a;.b'); TargetInterface.getTargetProperty('noLoadSections')",
         ".a;.b", {}, {}},
        {"typeof TargetInterface.getTargetProperty('nothing')", "undefined", {}, {}},
        {"typeof TargetInterface.getProjectProperty('nothing')", "undefined", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        Fixture f;
        f.target.connected = true;
        EXPECT_EQ(f.run(QString::fromLatin1(c.script)), QLatin1String(c.result));
        EXPECT_EQ(f.target.events, c.events);
        EXPECT_EQ(f.host.lines, c.lines);
    }
    // device_id is hidden while the target is not connected.
    Fixture f;
    f.target.setDeviceId("X");
    EXPECT_EQ(f.run("typeof TargetInterface.getTargetProperty('device_id')"), "undefined");
}

TEST(TargetScriptObject, FileTransfers)
{
    QTemporaryDir dir;
    MacroSystem macros;
    MacroSystem *saved = macroSystem;
    macroSystem = &macros;
    macros.setGlobalMacro(QStringLiteral("TestDir"), dir.path());

    QByteArray tenThousand(10000, '\0');
    for (int i = 0; i < tenThousand.size(); ++i)
        tenThousand[i] = char(i * 7 + 3);
    writeFile(dir.filePath("in.bin"), tenThousand);

    Fixture f(Endian::Little, 0x4000);
    f.memory.fragment = 4096;
    EXPECT_EQ(f.run("TargetInterface.pokeBinary(0x20000010, '$(TestDir)/in.bin')"), "undefined");
    EXPECT_EQ(f.memory.transfers, (QStringList{"down 20000010 4096", "down 20001010 4096", "down 20002010 1808"}));
    EXPECT_EQ(f.memory.bytes.mid(0x10, 10000), tenThousand);

    f.memory.transfers.clear();
    EXPECT_EQ(f.run("TargetInterface.peekBinary(0x20000010, 10000, '$(TestDir)/out.bin')"), "undefined");
    EXPECT_EQ(f.memory.transfers, (QStringList{"up 20000010 4096", "up 20001010 4096", "up 20002010 1808"}));
    EXPECT_EQ(runTool("cmp", {dir.filePath("in.bin"), dir.filePath("out.bin")}).exitCode, 0);

    EXPECT_EQ(f.run("var a = TargetInterface.readBinary('$(TestDir)/in.bin'); a.length + ',' + a[0] + ',' + a[9999]"),
              QStringLiteral("10000,3,%1").arg(uint8_t(9999 * 7 + 3)));
    EXPECT_EQ(f.run("TargetInterface.writeBinary([0x41, 0x42, 0x343], '$(TestDir)/w.bin')"), "undefined");
    EXPECT_EQ(readFile(dir.filePath("w.bin")), QByteArray("ABC"));

    // Files that cannot be opened: undefined, or nothing done.
    f.memory.transfers.clear();
    EXPECT_EQ(f.run("typeof TargetInterface.readBinary('$(TestDir)/missing.bin')"), "undefined");
    EXPECT_EQ(f.run("TargetInterface.pokeBinary(0x20000000, '$(TestDir)/missing.bin')"), "undefined");
    EXPECT_EQ(f.run("TargetInterface.peekBinary(0x20000000, 4, '$(TestDir)/no/dir/x.bin')"), "undefined");
    EXPECT_TRUE(f.memory.transfers.isEmpty());

    macroSystem = saved;
}

// A length far beyond the memory ends the transfer at the memory's error with one fragment's
// buffer allocated, and leaves any earlier file of that name as it was.
TEST(TargetScriptObject, PeekBinaryOfAHugeLengthFailsWithoutAllocatingIt)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.bin");
    writeFile(out, "previous contents");
    for (unsigned fragment : {0xFFFFFFFFu, 4096u}) {
        SCOPED_TRACE(fragment);
        Fixture f(Endian::Little, 0x4000);
        f.memory.fragment = fragment;
        largestAllocation = 0;
        tracking = true;
        const QString result = f.run(QStringLiteral("TargetInterface.peekBinary(0x20000000, 0xFFFFFFF0, '%1')").arg(out));
        tracking = false;
        EXPECT_EQ(result, "HException memory access outside 0x20000000-0x20003fff");
        EXPECT_LE(largestAllocation.load(), std::size_t(1) << 20) << "largest allocation " << largestAllocation.load();
        EXPECT_EQ(readFile(out), QByteArray("previous contents"));
    }
    // The array-returning methods refuse such counts before touching memory.
    Fixture f;
    tracking = true;
    largestAllocation = 0;
    EXPECT_EQ(f.run("TargetInterface.peekBytes(0x20000000, 0xFFFFFFF0)"),
              "HException TargetInterface.peekBytes: length 4294967280 exceeds the limit of 16777216 elements");
    tracking = false;
    EXPECT_LE(largestAllocation.load(), std::size_t(1) << 20);
    EXPECT_TRUE(f.memory.calls.isEmpty());
}

TEST(TargetScriptObject, EveryMethodIsInstalledWithItsArgumentCount)
{
    Fixture f;
    EXPECT_EQ(f.run("var n = []; for (var k in TargetInterface) n.push(k + '/' + TargetInterface[k].length); "
                    "n.sort().join()"),
              "delay/1,eraseBytes/2,error/1,getProjectProperty/1,getTargetProperty/1,go/0,isStopped/0,"
              "message/1,peekBinary/3,peekByte/1,peekBytes/2,peekMultUint16/2,peekMultUint32/2,peekUint16/1,"
              "peekUint32/1,peekWord/1,pokeBinary/2,pokeByte/2,pokeBytes/3,pokeMultUint16/2,pokeMultUint32/2,"
              "pokeUint16/2,pokeUint32/2,pokeWord/2,readBinary/1,reset/0,setDeviceTypeProperty/1,"
              "setTargetProperty/2,stop/0,writeBinary/2");
}

} // namespace
