// The MMU walk against QEMU's ARM926: a small program builds translation tables (sections,
// a coarse table with large and small pages, a fine table with small and tiny pages), fills
// physical memory with each word's own address and turns the MMU on; gdb then reads virtual
// addresses, so every word read is the physical address QEMU translated to. The walk over the
// same tables must give the same addresses and fail where QEMU cannot read.
#include "arm/isa/ARMVirtualMemory.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <map>

using dravo::test::runTool;

namespace {

constexpr unsigned kTableBase = 0x20000; // 16 KB aligned first-level table
constexpr unsigned kCoarse = 0x24000;
constexpr unsigned kFine = 0x25000;

struct Word {
    unsigned address;
    unsigned value;
};

std::vector<Word> tableWords()
{
    std::vector<Word> w = {
        {kTableBase + 4 * 0x000, 0x00000C02}, // VA 0x000xxxxx: identity section (code, tables)
        {kTableBase + 4 * 0x001, 0x00100C02}, // identity, the filled region
        {kTableBase + 4 * 0x002, 0x00200C02},
        {kTableBase + 4 * 0x004, 0x00200C02}, // VA 0x004xxxxx -> PA 0x002xxxxx
        {kTableBase + 4 * 0x005, kCoarse | 0x11},
        {kTableBase + 4 * 0x006, kFine | 0x13},
        {kCoarse + 4 * 0x20, 0x00123FF2},     // small page
        {kCoarse + 4 * 0x21, 0x00101FF2},
        {kFine + 4 * 0x100, 0x00140C33},      // tiny pages
        {kFine + 4 * 0x101, 0x00150433},
        {kFine + 4 * 0x3FF, 0x00160033},
    };
    for (unsigned i = 0; i < 16; ++i) // a large page fills 16 coarse entries
        w.push_back({kCoarse + 4 * i, 0x00110FF1});
    for (unsigned i = 0; i < 4; ++i) // a small page fills 4 fine entries
        w.push_back({kFine + 4 * i, 0x00130FF2});
    return w;
}

QByteArray program()
{
    QByteArray s = ".global _start\n_start:\n"
                   // Fill 0x100000..0x2FFFFF with each word's own address.
                   "  ldr r0, =0x100000\n  ldr r1, =0x300000\n"
                   "1: str r0, [r0]\n  add r0, r0, #4\n  cmp r0, r1\n  blo 1b\n"
                   // Clear the tables.
                   "  ldr r0, =0x20000\n  ldr r1, =0x26000\n  mov r2, #0\n"
                   "2: str r2, [r0], #4\n  cmp r0, r1\n  blo 2b\n";
    for (const Word &w : tableWords())
        s += "  ldr r0, =" + QByteArray::number(w.address) + "\n  ldr r1, =" +
             QByteArray::number(w.value) + "\n  str r1, [r0]\n";
    s += "  ldr r0, =" + QByteArray::number(kTableBase) + "\n"
         "  mcr p15, 0, r0, c2, c0, 0\n"  // translation table base
         "  mvn r1, #0\n"
         "  mcr p15, 0, r1, c3, c0, 0\n"  // every domain: manager
         "  mrc p15, 0, r1, c1, c0, 0\n"
         "  orr r1, r1, #1\n"
         "  mcr p15, 0, r1, c1, c0, 0\n"  // MMU on
         "done: b done\n"
         "  .ltorg\n"; // the literal pool, after the last instruction
    return s;
}

// Ends QEMU however the test leaves.
struct KillOnExit {
    QProcess *process;
    ~KillOnExit()
    {
        process->kill();
        process->waitForFinished(5000);
    }
};

// The same tables and the identity-filled memory, for the walk.
class TableMemory : public ARM::VirtualMemory
{
public:
    TableMemory()
    {
        for (const Word &w : tableWords())
            m_words[w.address] = w.value;
    }
    unsigned getCP15Register(unsigned reg, unsigned) override
    {
        return reg == 1 ? 1u : reg == 2 ? kTableBase : 0u;
    }
    void setCP15Register(unsigned, unsigned, unsigned) override {}
    bool fetchPhysicalShort(unsigned, std::uint16_t *) override { return false; }
    bool fetchPhysicalWord(unsigned, std::uint32_t *) override { return false; }
    bool accessPhysicalBytes(bool, unsigned, unsigned, std::uint8_t *) override { return false; }
    bool accessPhysicalShorts(bool, unsigned, unsigned, std::uint16_t *) override { return false; }
    bool accessPhysicalWords(bool write, unsigned address, unsigned count,
                             std::uint32_t *buffer) override
    {
        if (write || count != 1)
            return false;
        const auto it = m_words.find(address);
        *buffer = it == m_words.end() ? 0 : it->second;
        return true;
    }

private:
    std::map<unsigned, std::uint32_t> m_words;
};

TEST(VirtualMemoryQemu, WalkMatchesQemuArm926)
{
    for (const char *tool : {"qemu-system-arm", "gdb-multiarch", "arm-none-eabi-as",
                             "arm-none-eabi-ld"})
        DRAVO_REQUIRE_TOOL(tool);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("mmu.s"));
    const QString object = dir.filePath(QStringLiteral("mmu.o"));
    const QString elf = dir.filePath(QStringLiteral("mmu.elf"));
    dravo::test::writeFile(source, program());
    auto r = runTool(QStringLiteral("arm-none-eabi-as"),
                     {QStringLiteral("-march=armv5te"), source, QStringLiteral("-o"), object});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    r = runTool(QStringLiteral("arm-none-eabi-ld"),
                {QStringLiteral("-Ttext=0x10000"), QStringLiteral("-e"), QStringLiteral("_start"),
                 object, QStringLiteral("-o"), elf});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    const unsigned addresses[] = {
        0x00400000, 0x00401234, 0x004FFFFC,             // section
        0x00500000, 0x00501238, 0x0050FFFC,             // large page
        0x00520000, 0x00520FFC, 0x00521004,             // small pages (coarse)
        0x00600000, 0x006003FC, 0x00600C00, 0x00600FFC, // small page (fine)
        0x00640004, 0x006403FC, 0x00640400, 0x006407F8, // tiny pages
        0x006FFC00, 0x006FFFFC,
        0x00700000, 0x00522000, 0x00640800,             // faults: section, coarse, fine
    };
    QStringList gdbArgs = {QStringLiteral("-batch"), QStringLiteral("-nx"),
                           QStringLiteral("-ex"), QStringLiteral("set pagination off")};
    const int port = 20000 + int(QRandomGenerator::global()->bounded(30000));
    gdbArgs << QStringLiteral("-ex") << QStringLiteral("target remote localhost:%1").arg(port)
            << QStringLiteral("-ex") << QStringLiteral("break done") << QStringLiteral("-ex")
            << QStringLiteral("continue");
    // One "<virtual> <word>" line per readable address; a failed read prints only an error
    // (to standard error), so a missing line is a translation fault.
    for (unsigned a : addresses)
        gdbArgs << QStringLiteral("-ex")
                << QStringLiteral("printf \"%x %x\\n\", 0x%1, *(unsigned int *)0x%1").arg(a, 0, 16);
    gdbArgs << elf;

    QProcess qemu;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QEMU_AUDIO_DRV"), QStringLiteral("none"));
    qemu.setProcessEnvironment(env);
    qemu.setProcessChannelMode(QProcess::MergedChannels);
    qemu.start(QStringLiteral("qemu-system-arm"),
               {QStringLiteral("-M"), QStringLiteral("versatilepb"), QStringLiteral("-cpu"),
                QStringLiteral("arm926"), QStringLiteral("-kernel"), elf,
                QStringLiteral("-display"), QStringLiteral("none"), QStringLiteral("-serial"),
                QStringLiteral("null"), QStringLiteral("-monitor"), QStringLiteral("none"),
                QStringLiteral("-S"), QStringLiteral("-gdb"),
                QStringLiteral("tcp:localhost:%1").arg(port)});
    ASSERT_TRUE(qemu.waitForStarted(10000));
    KillOnExit stop{&qemu};
    QByteArray out;
    // Until QEMU listens, however long its start takes here (the bound only stops a QEMU that
    // never does).
    const QDeadlineTimer listening(120000);
    do {
        QThread::msleep(200);
        out = runTool(QStringLiteral("gdb-multiarch"), gdbArgs, {}, 60000).out;
    } while (!out.contains("Breakpoint 1") && !listening.hasExpired() && qemu.state() == QProcess::Running);
    ASSERT_TRUE(out.contains("Breakpoint 1")) << out.constData() << qemu.readAll().constData();

    std::map<unsigned, unsigned> read; // virtual address -> word (= physical address)
    static const QRegularExpression value(QStringLiteral("^([0-9a-f]+) ([0-9a-f]+)$"));
    for (const QByteArray &line : out.split('\n'))
        if (const auto m = value.match(QString::fromLatin1(line).trimmed()); m.hasMatch())
            read[m.captured(1).toUInt(nullptr, 16)] = m.captured(2).toUInt(nullptr, 16);

    TableMemory walk;
    for (unsigned a : addresses) {
        unsigned physical = 0, left = 0;
        const bool ok = walk.translateAddress(4, a, &physical, &left);
        EXPECT_EQ(ok, read.count(a) == 1) << std::hex << a;
        if (ok && read.count(a)) {
            EXPECT_EQ(physical, read[a]) << std::hex << "virtual " << a;
        }
    }
}

} // namespace
