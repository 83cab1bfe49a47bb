// The emulators checked by an independent host: OpenOCD (its remote_bitbang adapter over
// 127.0.0.1) must find the IDCODEs, halt the emulated cores and read and write their memory.
// Bounded: each session has a time limit and a byte limit, and OpenOCD a time-out.
#include "tests/emulated/AdiDap.h"
#include "tests/emulated/Arm11Tap.h"
#include "tests/emulated/CortexARSystem.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/RemoteBitbang.h"

#include <QProcess>
#include <QRegularExpression>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace {

QString runOpenOcd(int port, const QStringList &commands)
{
    const QString openocd = QStandardPaths::findExecutable("openocd");
    EXPECT_FALSE(openocd.isEmpty()) << "openocd is missing (scripts/install-deps installs it)";
    if (openocd.isEmpty())
        return {};
    QStringList args = {"-c", "adapter driver remote_bitbang", "-c", "remote_bitbang host 127.0.0.1",
                        "-c", QString("remote_bitbang port %1").arg(port), "-c",
                        "transport select jtag", "-c", "adapter speed 1000",
                        // No servers of its own, so that sessions may run side by side.
                        "-c", "gdb_port disabled", "-c", "tcl_port disabled", "-c",
                        "telnet_port disabled"};
    for (const QString &c : commands)
        args << "-c" << c;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(openocd, args);
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "openocd did not finish in time";
    }
    return QString::fromLocal8Bit(p.readAll());
}

TEST(OpenOcdEmulator, FeedingWholeOrByteByByteGivesTheSameAnswers)
{
    // A recorded exchange: reset, IR scan of IDCODE, 32-bit DR scan with reads.
    std::string exchange = "r" "0202020R2R0R0R" "Q";
    std::string dr;
    for (int i = 0; i < 40; ++i)
        dr += (i % 3 == 0) ? "0R4" : "24";
    exchange.insert(exchange.size() - 1, dr);
    ARMSimulatorRAM ram1, ram2;
    EmbeddedIceTarget t1(EmbeddedIceTarget::ARM7, &ram1), t2(EmbeddedIceTarget::ARM7, &ram2);
    JtagChain c1({&t1}), c2({&t2});
    RemoteBitbangSession whole(&c1), bytes(&c2);
    const std::string a = whole.feed(exchange.data(), exchange.size());
    std::string b;
    for (char c : exchange)
        b += bytes.feed(&c, 1);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(whole.quit());
    EXPECT_EQ(whole.clocks(), bytes.clocks());
    EXPECT_EQ(whole.unknownBytes(), 0u);
    const char bad[] = "Z9";
    EXPECT_EQ(RemoteBitbangSession(&c1).feed(bad, 2), "");
}

TEST(OpenOcdEmulator, CortexM3OverJTAG)
{
    ARMSimulatorRAM ram;
    ram.write(0x0, 0x20001000, 4);
    ram.write(0x4, 0x101, 4);
    const std::uint16_t code[] = {0x2000, 0x3001, 0xE7FD};
    ram.load(0x100, code, sizeof code);
    ram.write(0x20000, 0xA5A55A5A, 4);
    CortexMSystem system(&ram);
    system.resetAndRun();
    SwjDpTarget swj(&system);
    RemoteBitbangServer server(&swj, 80, 200u << 20);
    ASSERT_TRUE(server.error().empty()) << server.error();
    const QString out = runOpenOcd(
        server.port(),
        {"jtag newtap cm3 cpu -irlen 4 -expected-id 0x4ba00477",
         "dap create cm3.dap -chain-position cm3.cpu",
         "target create cm3.cpu cortex_m -dap cm3.dap", "init", "halt", "mdw 0x20000 2",
         "mww 0x20004 0x12345678", "mdw 0x20004", "reg pc", "echo \"state [cm3.cpu curstate]\"", "shutdown"});
    server.stop();
    const std::string text = out.toStdString();
    EXPECT_NE(text.find("tap/device found: 0x4ba00477"), std::string::npos) << text;
    EXPECT_NE(text.find("Cortex-M3 r2p0"), std::string::npos) << text;
    EXPECT_NE(text.find("state halted"), std::string::npos) << text;
    EXPECT_NE(text.find("a5a55a5a"), std::string::npos) << text;
    EXPECT_NE(text.find("12345678"), std::string::npos) << text;
    EXPECT_EQ(ram.read(0x20004, 4), 0x12345678u);
    EXPECT_TRUE(system.halted());
    char pc[32];
    std::snprintf(pc, sizeof pc, "pc (/32): 0x%08x", system.registers().getRegister(ARMRegisters::r15));
    EXPECT_NE(text.find(pc), std::string::npos) << pc << "\n" << text;
}

// The words OpenOCD's mdw shows ("0x00020000: 01234567 89abcdef ..."), by address.
std::map<std::uint32_t, std::uint32_t> shownWords(const QString &out)
{
    std::map<std::uint32_t, std::uint32_t> words;
    const QRegularExpression line(QStringLiteral("^0x([0-9a-f]{8}): ((?:[0-9a-f]{8} ?)+)\\s*$"),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        std::uint32_t address = m.captured(1).toUInt(nullptr, 16);
        for (const QString &word : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            words[address] = word.toUInt(nullptr, 16);
            address += 4;
        }
    }
    return words;
}

// OpenOCD reads and writes blocks of the emulated Cortex-M3's memory across 1 KiB and 4 KiB
// boundaries (its cortex_m target lets the MEM-AP's auto-increment run over a 4 KiB page, as the
// Cortex-M3's AHB-AP has it): what it shows is what the peer holds, and what it loads lands at
// the addresses it was loaded to.
TEST(OpenOcdEmulator, CortexM3BlocksAcrossOneAndFourKiB)
{
    ARMSimulatorRAM ram;
    ram.write(0x0, 0x20001000, 4);
    ram.write(0x4, 0x101, 4);
    const std::uint16_t code[] = {0x2000, 0x3001, 0xE7FD};
    ram.load(0x100, code, sizeof code);
    for (std::uint32_t a = 0x20000; a < 0x21400; a += 4)
        ram.write(a, a * 2654435761u ^ 0x5A5A5A5Au, 4);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 2 KiB for 0x30200 (across 0x30400 and 0x30800) and 1 KiB for 0x30E00 (across 0x31000).
    const auto image = [&](const char *name, std::uint32_t at, int bytes) {
        QByteArray data;
        for (int i = 0; i < bytes; ++i)
            data.append(char((at + std::uint32_t(i)) * 7 + (at >> 8)));
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
        return data;
    };
    const QByteArray first = image("first.bin", 0x30200, 0x800), second = image("second.bin", 0x30E00, 0x400);
    CortexMSystem system(&ram);
    system.resetAndRun();
    SwjDpTarget swj(&system);
    RemoteBitbangServer server(&swj, 80, 400u << 20);
    ASSERT_TRUE(server.error().empty()) << server.error();
    const QString out = runOpenOcd(
        server.port(),
        {"jtag newtap cm3 cpu -irlen 4 -expected-id 0x4ba00477", "dap create cm3.dap -chain-position cm3.cpu",
         "target create cm3.cpu cortex_m -dap cm3.dap", "init", "halt", "mdw 0x20000 0x400", "mdw 0x20E00 0x100",
         QString("load_image %1 0x30200 bin").arg(dir.filePath("first.bin")),
         QString("load_image %1 0x30E00 bin").arg(dir.filePath("second.bin")), "mdw 0x30200 0x200",
         "mdw 0x30E00 0x100", "shutdown"});
    server.stop();
    const std::string text = out.toStdString();
    for (const auto &[at, data] : {std::pair<std::uint32_t, QByteArray>{0x30200, first}, {0x30E00, second}})
        for (int i = 0; i < data.size(); ++i)
            ASSERT_EQ(ram.readByte(at + std::uint32_t(i)), std::uint8_t(data[i])) << std::hex << at + i << "\n" << text;
    const std::map<std::uint32_t, std::uint32_t> shown = shownWords(out);
    // Every word of the four reads: 0x20000-0x21200, 0x30200-0x30A00 and 0x30E00-0x31200.
    ASSERT_EQ(shown.size(), std::size_t(0x480 + 0x200 + 0x100)) << text;
    for (const auto &[address, word] : shown)
        ASSERT_EQ(word, ram.read(address, 4)) << std::hex << address << "\n" << text;
}

// OpenOCD's reset halt by AIRCR.VECTRESET (with DEMCR.VC_CORERESET): the core restarts
// from its vector table and stops at the reset handler's first instruction.
TEST(OpenOcdEmulator, CortexM3ResetHaltByVectReset)
{
    ARMSimulatorRAM ram;
    ram.write(0x0, 0x20001000, 4);
    ram.write(0x4, 0x101, 4);
    const std::uint16_t code[] = {0x2000, 0x3001, 0xE7FD};
    ram.load(0x100, code, sizeof code);
    CortexMSystem system(&ram);
    system.resetAndRun();
    SwjDpTarget swj(&system);
    RemoteBitbangServer server(&swj, 80, 200u << 20);
    ASSERT_TRUE(server.error().empty()) << server.error();
    const QString out = runOpenOcd(
        server.port(),
        {"jtag newtap cm3 cpu -irlen 4 -expected-id 0x4ba00477",
         "dap create cm3.dap -chain-position cm3.cpu",
         "target create cm3.cpu cortex_m -dap cm3.dap", "init", "halt", "cortex_m reset_config vectreset",
         "reset halt", "reg pc", "reg sp", "echo \"state [cm3.cpu curstate]\"", "shutdown"});
    server.stop();
    const std::string text = out.toStdString();
    EXPECT_NE(text.find("state halted"), std::string::npos) << text;
    EXPECT_NE(text.find("pc (/32): 0x00000100"), std::string::npos) << text;
    EXPECT_NE(text.find("sp (/32): 0x20001000"), std::string::npos) << text;
    EXPECT_TRUE(system.halted());
}

// OpenOCD's run control on the emulated Cortex-M3: step, resume from a hardware breakpoint,
// a write watchpoint (DWT), core registers.
TEST(OpenOcdEmulator, CortexM3StepBreakpointAndWatchpoint)
{
    ARMSimulatorRAM ram;
    ram.write(0x0, 0x20001000, 4);
    ram.write(0x4, 0x101, 4);
    // 0x100 movs r0,#0; 0x102 adds r0,#1; 0x104 str r0,[r1]; 0x106 b 0x102
    const std::uint16_t code[] = {0x2000, 0x3001, 0x6008, 0xE7FC};
    ram.load(0x100, code, sizeof code);
    CortexMSystem system(&ram);
    system.resetAndRun();
    SwjDpTarget swj(&system);
    RemoteBitbangServer server(&swj, 80, 200u << 20);
    ASSERT_TRUE(server.error().empty()) << server.error();
    const QString out = runOpenOcd(
        server.port(),
        {"jtag newtap cm3 cpu -irlen 4 -expected-id 0x4ba00477", "dap create cm3.dap -chain-position cm3.cpu",
         "target create cm3.cpu cortex_m -dap cm3.dap", "init", "halt", "reg pc 0x100", "reg r1 0x20000",
         "reg r0 0", "step", "reg pc", "reg r0", "step", "reg pc", "reg r0", "bp 0x102 2 hw", "resume",
         "wait_halt 2000", "reg pc", "reg r0", "resume", "wait_halt 2000", "reg pc", "reg r0", "rbp 0x102",
         "wp 0x20000 4 w", "resume", "wait_halt 2000", "reg r0", "mdw 0x20000", "rwp 0x20000",
         "echo \"state [cm3.cpu curstate]\"", "shutdown"});
    server.stop();
    const std::string text = out.toStdString();
    std::vector<std::string> pcs, r0s;
    const QRegularExpression shown(QStringLiteral("^(pc|r0) \\(/32\\): (0x[0-9a-f]{8})$"),
                                   QRegularExpression::MultilineOption);
    for (auto it = shown.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        (m.captured(1) == QLatin1String("pc") ? pcs : r0s).push_back(m.captured(2).toStdString());
    }
    // (The first of each is the setting.) Two steps, two stops at the breakpoint a loop apart,
    // then the watchpoint stops after the store of the next value.
    const std::vector<std::string> wantPc = {"0x00000102", "0x00000104", "0x00000102", "0x00000102"};
    const std::vector<std::string> wantR0 = {"0x00000000", "0x00000001", "0x00000001", "0x00000002",
                                             "0x00000003"};
    ASSERT_GE(pcs.size(), wantPc.size() + 1) << text;
    ASSERT_GE(r0s.size(), wantR0.size() + 1) << text;
    EXPECT_EQ(std::vector<std::string>(pcs.begin() + 1, pcs.begin() + 5), wantPc) << text;
    EXPECT_EQ(std::vector<std::string>(r0s.begin() + 1, r0s.begin() + 6), wantR0) << text;
    EXPECT_EQ(ram.read(0x20000, 4), 3u) << text;
    EXPECT_NE(text.find("state halted"), std::string::npos) << text;
}

} // namespace

namespace {

// OpenOCD against the emulated ARM7TDMI and ARM9TDMI: IDCODE, halt, PC, memory.
void classicCore(EmbeddedIceTarget::Kind kind, const char *openocdTarget)
{
    ARMSimulatorRAM ram;
    const std::uint32_t program[] = {0xE3A00001, 0xE2800001, 0xEAFFFFFD};
    ram.load(0x8000, program, sizeof program);
    ram.write(0x20000, 0xA5A55A5A, 4);
    EmbeddedIceTarget target(kind, &ram);
    target.registers().setRegister(ARMRegisters::cpsr, 0xD3);
    target.registers().setRegister(ARMRegisters::r15, 0x8000);
    target.resume();
    JtagChain chain({&target});
    RemoteBitbangServer server(&chain, 80, 400u << 20);
    ASSERT_TRUE(server.error().empty()) << server.error();
    const QString out = runOpenOcd(
        server.port(),
        {"jtag newtap arm cpu -irlen 4 -expected-id 0x3f0f0f0f",
         QString("target create arm.cpu %1 -chain-position arm.cpu").arg(openocdTarget), "init",
         "halt", "mdw 0x20000 2", "mww 0x20004 0x12345678", "mdw 0x20004", "reg pc",
         "echo \"state [arm.cpu curstate]\"", "shutdown"});
    server.stop();
    const std::string text = out.toStdString();
    EXPECT_NE(text.find("tap/device found: 0x3f0f0f0f"), std::string::npos) << text;
    EXPECT_NE(text.find("state halted"), std::string::npos) << text;
    EXPECT_NE(text.find("a5a55a5a"), std::string::npos) << text;
    EXPECT_NE(text.find("12345678"), std::string::npos) << text;
    EXPECT_EQ(ram.read(0x20004, 4), 0x12345678u);
    EXPECT_TRUE(target.inDebugState());
    // OpenOCD's account of the PC (its own correction of what the core stored) names the
    // instruction the emulated core stopped in front of.
    char pc[32];
    std::snprintf(pc, sizeof pc, "pc (/32): 0x%08x", target.haltAddress());
    EXPECT_NE(text.find(pc), std::string::npos) << pc << "\n" << text;
    for (const std::string &f : target.m_faults)
        ADD_FAILURE() << f;
}

TEST(OpenOcdEmulator, ARM7TDMIOverJTAG) { classicCore(EmbeddedIceTarget::ARM7, "arm7tdmi"); }
TEST(OpenOcdEmulator, ARM9TDMIOverJTAG) { classicCore(EmbeddedIceTarget::ARM9, "arm9tdmi"); }

} // namespace

namespace {

// OpenOCD's run control on the emulated ARM7TDMI: a step executes one instruction, a resume
// from a hardware breakpoint runs on and stops there again a loop later, banked registers read
// without faults of the debug-state core.
TEST(OpenOcdEmulator, ARM7TDMIStepResumeAndBankedRegisters)
{
    ARMSimulatorRAM ram;
    // 0x8000 mov r0,#1; 0x8004 add r0,r0,#1; 0x8008 b 0x8004
    const std::uint32_t program[] = {0xE3A00001, 0xE2800001, 0xEAFFFFFD};
    ram.load(0x8000, program, sizeof program);
    EmbeddedIceTarget target(EmbeddedIceTarget::ARM7, &ram);
    target.registers().setRegister(ARMRegisters::cpsr, 0xD3);
    target.registers().setRegister(ARMRegisters::r15, 0x8000);
    target.resume();
    JtagChain chain({&target});
    RemoteBitbangServer server(&chain, 80, 400u << 20);
    ASSERT_TRUE(server.error().empty()) << server.error();
    const QString out = runOpenOcd(
        server.port(),
        {"jtag newtap arm cpu -irlen 4 -expected-id 0x3f0f0f0f", "target create arm.cpu arm7tdmi -chain-position arm.cpu",
         "init", "halt", "reg pc 0x8000", "reg r0 0", "step", "reg pc", "reg r0", "step", "reg pc", "reg r0",
         "bp 0x8008 4 hw", "resume", "wait_halt 2000", "reg pc", "reg r0", "resume", "wait_halt 2000", "reg pc",
         "reg r0", "rbp 0x8008", "reg sp_irq", "reg r8_fiq", "reg spsr_fiq", "echo \"state [arm.cpu curstate]\"", "shutdown"});
    server.stop();
    const std::string text = out.toStdString();
    // The PC and r0 after each stop, as OpenOCD shows them.
    std::vector<std::string> pcs, r0s;
    const QRegularExpression shown(QStringLiteral("^(pc|r0) \\(/32\\): (0x[0-9a-f]{8})$"),
                                   QRegularExpression::MultilineOption);
    for (auto it = shown.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        (m.captured(1) == QLatin1String("pc") ? pcs : r0s).push_back(m.captured(2).toStdString());
    }
    // Two steps (mov, add), then a resume from the breakpoint runs the loop once to stop there
    // again, and again.
    const std::vector<std::string> wantPc = {"0x00008004", "0x00008008", "0x00008008", "0x00008008"};
    const std::vector<std::string> wantR0 = {"0x00000001", "0x00000002", "0x00000003", "0x00000004"};
    // (The first of each is the setting.)
    ASSERT_GE(pcs.size(), wantPc.size() + 1) << text;
    ASSERT_GE(r0s.size(), wantR0.size() + 1) << text;
    EXPECT_EQ(std::vector<std::string>(pcs.begin() + 1, pcs.begin() + 5), wantPc) << text;
    EXPECT_EQ(std::vector<std::string>(r0s.begin() + 1, r0s.begin() + 5), wantR0) << text;
    // The banked registers read through the other modes.
    for (const char *banked : {"sp_irq (/32): 0x", "r8_fiq (/32): 0x", "spsr_fiq (/32): 0x"})
        EXPECT_NE(text.find(banked), std::string::npos) << banked << "\n" << text;
    EXPECT_NE(text.find("state halted"), std::string::npos) << text;
    for (const std::string &f : target.m_faults)
        ADD_FAILURE() << f;
}

} // namespace

namespace {

// OpenOCD's watchpoints on the emulated ARM7TDMI: a write and then a read watchpoint stop the
// core after the access, with the next instruction completed as the ARM7TDMI completes it (its
// entry to debug state after a watchpointed access is imprecise), at the PC of the instruction
// after that one.
TEST(OpenOcdEmulator, ARM7TDMIWatchpointsStopAfterTheAccess)
{
    ARMSimulatorRAM ram;
    // 0x8000 mov r0,#1; 0x8004 mov r1,#0x20000; 0x8008 str r0,[r1]; 0x800c add r0,r0,#1;
    // 0x8010 ldr r2,[r1,#4]; 0x8014 mov r3,r2; 0x8018 b 0x8008
    const std::uint32_t program[] = {0xE3A00001, 0xE3A01802, 0xE5810000, 0xE2800001,
                                     0xE5912004, 0xE1A03002, 0xEAFFFFFA};
    ram.load(0x8000, program, sizeof program);
    ram.write(0x20004, 0x5A5AA5A5, 4);
    EmbeddedIceTarget target(EmbeddedIceTarget::ARM7, &ram);
    target.registers().setRegister(ARMRegisters::cpsr, 0xD3);
    target.registers().setRegister(ARMRegisters::r15, 0x8000);
    target.resume();
    JtagChain chain({&target});
    RemoteBitbangServer server(&chain, 80, 400u << 20);
    ASSERT_TRUE(server.error().empty()) << server.error();
    const QString out = runOpenOcd(
        server.port(),
        {"jtag newtap arm cpu -irlen 4 -expected-id 0x3f0f0f0f", "target create arm.cpu arm7tdmi -chain-position arm.cpu",
         "init", "halt", "reg pc 0x8000", "reg r0 0", "reg r3 0", "wp 0x20000 4 w", "resume", "wait_halt 2000",
         "reg pc", "reg r0", "mdw 0x20000", "rwp 0x20000", "wp 0x20004 4 r", "resume", "wait_halt 2000", "reg pc",
         "reg r3", "rwp 0x20004", "echo \"state [arm.cpu curstate]\"", "shutdown"});
    server.stop();
    const std::string text = out.toStdString();
    std::vector<std::string> shownValues;
    const QRegularExpression shown(QStringLiteral("^(pc|r0|r3) \\(/32\\): (0x[0-9a-f]{8})$"),
                                   QRegularExpression::MultilineOption);
    for (auto it = shown.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        shownValues.push_back(m.captured(1).toStdString() + " " + m.captured(2).toStdString());
    }
    // (The first three are the settings.) The store of r0 = 1 stops the core with the add done
    // (r0 = 2) in front of the load; the load stops it with the move done (r3 = the word read)
    // in front of the branch.
    const std::vector<std::string> want = {"pc 0x00008010", "r0 0x00000002", "pc 0x00008018", "r3 0x5a5aa5a5"};
    ASSERT_GE(shownValues.size(), want.size() + 3) << text;
    EXPECT_EQ(std::vector<std::string>(shownValues.begin() + 3, shownValues.begin() + 7), want) << text;
    EXPECT_NE(text.find("0x00020000: 00000001"), std::string::npos) << text;
    EXPECT_EQ(ram.read(0x20000, 4), 1u);
    EXPECT_NE(text.find("state halted"), std::string::npos) << text;
    for (const std::string &f : target.m_faults)
        ADD_FAILURE() << f;
}

} // namespace

namespace {

// The PC and r0 after each stop, as OpenOCD shows them ("pc (/32): 0x...").
std::vector<std::string> shownPcAndR0(const QString &out)
{
    std::vector<std::string> values;
    const QRegularExpression shown(QStringLiteral("^(pc|r0) \\(/32\\): (0x[0-9a-f]{8})$"),
                                   QRegularExpression::MultilineOption);
    for (auto it = shown.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        values.push_back(m.captured(1).toStdString() + " " + m.captured(2).toStdString());
    }
    return values;
}

// OpenOCD's run control in Thumb state on the emulated ARM7TDMI and ARM9TDMI: steps execute one
// Thumb instruction each, a resume from a hardware breakpoint runs the loop once to stop there
// again, and the core restarts from debug state in Thumb state each time (the ARM9TDMI's restart
// is its own: the instruction before the one clocked in with the system-speed bit is the one
// that runs).
void thumbSession(EmbeddedIceTarget::Kind kind, const char *openocdTarget)
{
    ARMSimulatorRAM ram;
    // 0x8000 movs r0,#1; 0x8002 adds r0,#1; 0x8004 b 0x8002
    const std::uint16_t program[] = {0x2001, 0x3001, 0xE7FD};
    ram.load(0x8000, program, sizeof program);
    EmbeddedIceTarget target(kind, &ram);
    target.registers().setRegister(ARMRegisters::cpsr, 0xF3); // SVC, Thumb
    target.registers().setRegister(ARMRegisters::r15, 0x8000);
    target.resume();
    JtagChain chain({&target});
    RemoteBitbangServer server(&chain, 80, 400u << 20);
    ASSERT_TRUE(server.error().empty()) << server.error();
    const QString out = runOpenOcd(
        server.port(),
        {"jtag newtap arm cpu -irlen 4 -expected-id 0x3f0f0f0f",
         QString("target create arm.cpu %1 -chain-position arm.cpu").arg(openocdTarget), "init", "halt",
         "reg pc 0x8000", "reg r0 0", "step", "reg pc", "reg r0", "step", "reg pc", "reg r0", "bp 0x8004 2 hw",
         "resume", "wait_halt 2000", "reg pc", "reg r0", "resume", "wait_halt 2000", "reg pc", "reg r0",
         "rbp 0x8004", "reg cpsr", "echo \"state [arm.cpu curstate]\"", "shutdown"});
    server.stop();
    const std::string text = out.toStdString();
    const std::vector<std::string> values = shownPcAndR0(out);
    // (The first two are the settings.) Two steps (movs, adds), then two resumes from the
    // breakpoint on the branch, a loop apart.
    const std::vector<std::string> want = {"pc 0x00008002", "r0 0x00000001", "pc 0x00008004", "r0 0x00000002",
                                           "pc 0x00008004", "r0 0x00000003", "pc 0x00008004", "r0 0x00000004"};
    ASSERT_GE(values.size(), want.size() + 2) << text;
    EXPECT_EQ(std::vector<std::string>(values.begin() + 2, values.begin() + 2 + long(want.size())), want) << text;
    // OpenOCD's account of the program's CPSR (in debug state the core itself is moved to ARM
    // state to be read): still Thumb after the restarts.
    const QRegularExpressionMatch cpsr =
        QRegularExpression(QStringLiteral("^cpsr \\(/32\\): (0x[0-9a-f]{8})$"), QRegularExpression::MultilineOption)
            .match(out);
    ASSERT_TRUE(cpsr.hasMatch()) << text;
    EXPECT_TRUE(cpsr.captured(1).toUInt(nullptr, 16) & 0x20) << "left Thumb state\n" << text;
    EXPECT_NE(text.find("state halted"), std::string::npos) << text;
    for (const std::string &f : target.m_faults)
        ADD_FAILURE() << f;
}

TEST(OpenOcdEmulator, ARM7TDMIThumbStepAndResume) { thumbSession(EmbeddedIceTarget::ARM7, "arm7tdmi"); }
TEST(OpenOcdEmulator, ARM9TDMIThumbStepAndResume) { thumbSession(EmbeddedIceTarget::ARM9, "arm9tdmi"); }

// 0x8000 mov r0,#1; 0x8004 add r0,r0,#1; 0x8008 b 0x8004
const std::uint32_t kCountingLoop[] = {0xE3A00001, 0xE2800001, 0xEAFFFFFD};

// The memory of a counting-loop session: the loop at 0x8000 and a word to read at 0x20000.
void loadCountingLoop(ARMSimulatorRAM &ram)
{
    ram.load(0x8000, kCountingLoop, sizeof kCountingLoop);
    ram.write(0x20000, 0xA5A55A5A, 4);
}

// What OpenOCD showed of a counting-loop session: after the two values set by hand, the PC and
// r0 of each stop as wanted, the word read, the word written, and the core halted at the end.
void expectCountingSession(const QString &out, ARMSimulatorRAM &ram, const std::vector<std::string> &want)
{
    const std::string text = out.toStdString();
    const std::vector<std::string> values = shownPcAndR0(out);
    ASSERT_GE(values.size(), want.size() + 2) << text;
    EXPECT_EQ(std::vector<std::string>(values.begin() + 2, values.begin() + 2 + long(want.size())), want) << text;
    EXPECT_NE(text.find("a5a55a5a"), std::string::npos) << text;
    EXPECT_EQ(ram.read(0x20004, 4), 0x12345678u) << text;
    EXPECT_NE(text.find("state halted"), std::string::npos) << text;
}

// OpenOCD's arm11 target on the emulated ARM1136's debug TAP: halt, memory, step, a hardware
// breakpoint resumed from.
TEST(OpenOcdEmulator, ARM11HaltStepBreakpointAndMemory)
{
    ARMSimulatorRAM ram;
    loadCountingLoop(ram);
    Arm11Tap tap(&ram);
    tap.registers().setRegister(ARMRegisters::cpsr, 0xD3);
    tap.registers().setRegister(ARMRegisters::r15, 0x8000);
    // Running when OpenOCD examines it: OpenOCD enables the instruction transfer register only
    // on a debug entry it sees.
    tap.core().simulator().m_running = true;
    JtagChain chain({&tap});
    RemoteBitbangServer server(&chain, 80, 400u << 20);
    ASSERT_TRUE(server.error().empty()) << server.error();
    const QString out = runOpenOcd(
        server.port(),
        {"jtag newtap arm11 cpu -irlen 5 -expected-id 0x07b36f0f",
         "target create arm11.cpu arm11 -chain-position arm11.cpu", "init", "halt", "wait_halt 2000", "mdw 0x20000",
         "mww 0x20004 0x12345678", "reg pc 0x8000", "reg r0 0", "step", "reg pc", "reg r0", "step", "reg pc",
         "reg r0", "bp 0x8004 4 hw", "resume", "wait_halt 2000", "reg pc", "reg r0", "resume", "wait_halt 2000",
         "reg pc", "reg r0", "rbp 0x8004", "echo \"state [arm11.cpu curstate]\"", "shutdown"});
    server.stop();
    for (const std::string &f : tap.core().m_faults)
        ADD_FAILURE() << f;
    const std::vector<std::string> want = {"pc 0x00008004", "r0 0x00000001", "pc 0x00008008", "r0 0x00000002",
                                           "pc 0x00008004", "r0 0x00000002", "pc 0x00008004", "r0 0x00000003"};
    expectCountingSession(out, ram, want);
}

} // namespace

namespace {

// OpenOCD's cortex_a target on the emulated Cortex-A8 (its debug registers behind the MEM-AP,
// which OpenOCD reaches through the same access port): halt, memory, steps (an address-mismatch
// breakpoint), a hardware breakpoint.
TEST(OpenOcdEmulator, CortexA8HaltStepBreakpointAndMemory)
{
    ARMSimulatorRAM ram;
    loadCountingLoop(ram);
    CortexARSystem system(&ram);
    system.registers().setRegister(ARMRegisters::cpsr, 0xD3);
    system.registers().setRegister(ARMRegisters::r15, 0x8000);
    system.core().simulator().m_running = true;
    SwjDpTarget swj(&system);
    swj.dap().m_apIdr = 0x24770001u; // an AHB-AP
    swj.dap().m_tarPage = 0x400u;     // a CoreSight DAP's, whose auto-increment wraps at 1 KiB
    RemoteBitbangServer server(&swj, 80, 400u << 20);
    ASSERT_TRUE(server.error().empty()) << server.error();
    const QString out = runOpenOcd(
        server.port(),
        {"jtag newtap a8 cpu -irlen 4 -expected-id 0x4ba00477", "dap create a8.dap -chain-position a8.cpu",
         "target create a8.cpu cortex_a -dap a8.dap -ap-num 0 -dbgbase 0x80010000", "init", "halt",
         "wait_halt 2000", "mdw 0x20000", "mww 0x20004 0x12345678", "reg pc 0x8000", "reg r0 0", "step", "reg pc",
         "reg r0", "step", "reg pc", "reg r0", "bp 0x8004 4 hw", "resume", "wait_halt 2000", "reg pc", "reg r0",
         "rbp 0x8004", "step", "reg pc", "reg r0", "bp 0x8004 4 hw", "resume", "wait_halt 2000", "reg pc", "reg r0",
         "rbp 0x8004", "echo \"state [a8.cpu curstate]\"", "shutdown"});
    server.stop();
    for (const std::string &f : system.core().m_faults)
        ADD_FAILURE() << f;
    // Two steps; a resume to the breakpoint; the breakpoint taken away for a step off it (a
    // breakpoint at the restart address stops the core again at once, and OpenOCD's cortex_a
    // does not step past it), set again and resumed to once more, a loop later.
    const std::vector<std::string> want = {"pc 0x00008004", "r0 0x00000001", "pc 0x00008008", "r0 0x00000002",
                                           "pc 0x00008004", "r0 0x00000002", "pc 0x00008008", "r0 0x00000003",
                                           "pc 0x00008004", "r0 0x00000003"};
    expectCountingSession(out, ram, want);
}

} // namespace
