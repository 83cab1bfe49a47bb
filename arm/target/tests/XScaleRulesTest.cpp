// The XScale architecture layer's rules with a transport whose agent is a scripted peer: the
// allocation of the two instruction and two data breakpoint registers and what their objects
// write, the shared DBCON copy, running to an address, the script-settable reset timing; and the
// transport's own rules that need no core: the handler file's version and vector lines, the
// load address, branch words against the ARM assembler and linker, the transfer time limits and
// the word layout of the memory commands.
#include "ARMTargetTestSupport.h"

#include "arm/target/BrevaneARMXScaleDebugInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "tests/common/TestUtil.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

using namespace dravo::test;

namespace {

// The handler's side of the channel: words it has for the host, words it took, and how many
// calls find it busy before it takes or answers.
struct Peer {
    // Words are handed out front first, so a test queues the replies in the order the handler
    // would send them.
    std::deque<u32> toHost;
    std::vector<u32> fromHost;
    std::vector<u32> highSpeed;
    // Counts down by one for each ordinary write call that is turned away; the high-speed path
    // ignores it.
    int busyWrites = 0;
    int readCalls = 0, writeCalls = 0;
    std::vector<std::string> calls;
};
// Global because the agent's callbacks are captureless lambdas with no other place to keep state.
// One peer therefore serves one agent at a time.
Peer g_peer;

// Turns the agent into the scripted peer. Callbacks that are not assigned here stay null, and the
// peer starts empty, so no words or counts carry over from the agent installed before.
void installPeer(_armd_t &a)
{
    std::memset(&a, 0, sizeof a);
    g_peer = Peer();
    a.XScale_commReadWords = [](_armd_t *, int count, u32 *words) {
        ++g_peer.readCalls;
        int n = 0;
        // Stops early when the queue runs dry, so the caller may get fewer words than it asked
        // for, or 0 when nothing waits.
        while (n < count && !g_peer.toHost.empty()) {
            words[n++] = g_peer.toHost.front();
            g_peer.toHost.pop_front();
        }
        return n;
    };
    a.XScale_commWriteWords = [](_armd_t *, int count, const u32 *words) {
        ++g_peer.writeCalls;
        // A busy call takes none of the words, so the caller has to offer the whole block again.
        if (g_peer.busyWrites > 0) {
            --g_peer.busyWrites;
            return 0;
        }
        g_peer.fromHost.insert(g_peer.fromHost.end(), words, words + count);
        return count;
    };
    // This callback returns nothing, so it cannot report a busy handler. Its words go to a
    // separate list, which lets a test tell them from the command words.
    a.XScale_commWriteWordsHighSpeed = [](_armd_t *, int count, const u32 *words) {
        g_peer.highSpeed.insert(g_peer.highSpeed.end(), words, words + count);
    };
    a.setTargetState = [](_armd_t *, int state) { g_peer.calls.push_back("state " + std::to_string(state)); };
    a.claimInterface = [](_armd_t *) { g_peer.calls.push_back("claim"); };
    a.releaseInterface = [](_armd_t *) { g_peer.calls.push_back("release"); };
}

// The transport with debug-register writes, go and the wait recorded.
class RecordingXScale final : public BrevaneARMXScaleDebugInterface
{
public:
    RecordingXScale(ARMHardwareTargetInterface *target, _armd_t &agent) : BrevaneARMXScaleDebugInterface(target, agent)
    {
    }
    // Logs the register number in decimal and the value in hex without a prefix, so register 0
    // with 0x1001 becomes "0 1001". The call still goes on to the base class, because tests read
    // the value back and check the command words it sends.
    void setDebugRegister(DebugRegisters reg, unsigned long value) override
    {
        writes << QStringLiteral("%1 %2").arg(int(reg)).arg(value, 0, 16);
        BrevaneARMXScaleDebugInterface::setDebugRegister(reg, value);
    }
    // Not forwarded to the base class: there is no core to resume, and only the place of the call
    // among the register writes matters.
    void go() override { writes << "go"; }
    bool waitForDebugState(int timeoutMs) override
    {
        writes << QStringLiteral("wait %1").arg(timeoutMs);
        return stops;
    }
    QStringList writes;
    // The answer waitForDebugState gives at once; false plays a core that does not stop in time.
    bool stops = true;
};

// Member order matters: the target holds the host's address, and the interface is built from the
// target and the agent. Being declared last, the interface is destroyed first.
struct Layer {
    ARMProject project;
    RecordingHost host;
    TestARMTarget target{&host};
    _armd_t agent;
    std::unique_ptr<RecordingXScale> xs;
    Layer()
    {
        target.syncSettingsWithProject(project.project(), "Debug");
        installPeer(agent);
        xs = std::make_unique<RecordingXScale>(&target, agent);
        // The DBCON copy is shared between interfaces, so without this reset the bits of an
        // earlier test would show up in the expected writes.
        xs->resetAllocatedBreakpoints();
        target.debugInterface = xs.get();
    }
    // Runs before the members are destroyed, so the target does not keep a pointer to the
    // interface that xs is about to delete.
    ~Layer() { target.debugInterface = nullptr; }
    // The caller owns the result, and destroying it gives the register back. The all-ones default
    // mask asks for no data comparison; the masks 0 and 0x0000FFFF used below do ask for one and
    // are refused.
    std::unique_ptr<ARMRangedBreakpoint> make(unsigned address, unsigned flags, unsigned mask = 0xFFFFFFFFu)
    {
        return std::unique_ptr<ARMRangedBreakpoint>(xs->createBreakpoint(address, 4, 0, mask, 0, flags));
    }
};

// Returns an empty string when nothing was thrown. The prefix lets a test tell a refused
// breakpoint from other failures with a similar message.
template <class Call> QString failureOf(Call &&call)
{
    try {
        call();
    } catch (const DebuggerBreakpointFailure &e) {
        return QStringLiteral("breakpoint: ") + e.message();
    } catch (const HException &e) {
        return e.message();
    }
    return QString();
}

constexpr unsigned kExec = 0x4 | 0x20;

} // namespace

// A register is claimed when the object is created, not when it is set, so the third creation
// fails although nothing has been written yet.
TEST(XScaleRules, InstructionBreakpointRegisters)
{
    Layer l;
    auto a = l.make(0x1000, kExec);
    // Flag 0x4 without 0x20, at an address that is only halfword aligned, still takes an
    // instruction register.
    auto b = l.make(0x2002, 0x4);
    EXPECT_EQ(static_cast<ARMXScaleBreakpoint *>(a.get())->index, 0);
    EXPECT_EQ(static_cast<ARMXScaleBreakpoint *>(b.get())->index, 1);
    // One bit per register: 3 is binary 11, both taken. The refused request below must leave it
    // unchanged.
    EXPECT_EQ(l.xs->usedIBCRs, 3u);
    EXPECT_EQ(failureOf([&] { l.make(0x3000, kExec); }), "breakpoint: Not enough hardware breakpoints");
    EXPECT_EQ(l.xs->usedIBCRs, 3u);
    a->set();
    b->set();
    b->clear();
    // Setting writes the address with bit 0 added, 0x2002 becoming 0x2003, and clearing writes 0.
    // Creation itself wrote nothing, or the list would be longer.
    EXPECT_EQ(l.xs->writes, (QStringList{"0 1001", "1 2003", "1 0"}));
    // True only at the breakpoint's own address: resuming there would hit it again before the
    // instruction runs.
    EXPECT_TRUE(a->requireSingleStep(0x1000));
    EXPECT_FALSE(a->requireSingleStep(0x1004));
    // Deleting the object frees its register without writing it.
    l.xs->writes.clear();
    a.reset();
    EXPECT_TRUE(l.xs->writes.isEmpty());
    // Binary 10: register 0 is free again and b still holds register 1, so the next object gets
    // index 0.
    EXPECT_EQ(l.xs->usedIBCRs, 2u);
    auto c = l.make(0x4000, kExec);
    EXPECT_EQ(static_cast<ARMXScaleBreakpoint *>(c.get())->index, 0);
    EXPECT_EQ(l.xs->getDebugRegister(ARMXScaleDebugInterface::IBCR0), 0x1001u) << "the register keeps its value";

    // These calls name a register directly and succeed although b and c hold registers 1 and 0.
    // Only the indexes 0 and 1 exist; 2 and -1 return false without a write.
    EXPECT_TRUE(l.xs->setBreakpoint(1, 0x500));
    EXPECT_TRUE(l.xs->clearBreakpoint(0));
    l.xs->writes.clear();
    EXPECT_FALSE(l.xs->setBreakpoint(2, 0x500));
    EXPECT_FALSE(l.xs->clearBreakpoint(-1));
    EXPECT_TRUE(l.xs->writes.isEmpty());
}

TEST(XScaleRules, DataBreakpointRegistersAndTheSharedDbcon)
{
    Layer l;
    // A data-value comparison is refused before any register is taken.
    EXPECT_EQ(failureOf([&] { l.make(0x100, 0x10, 0); }), "breakpoint: Data value match breakpoints not supported");
    EXPECT_EQ(failureOf([&] { l.make(0x100, kExec, 0x0000FFFF); }),
              "breakpoint: Data value match breakpoints not supported");
    EXPECT_EQ(l.xs->usedDBRs, 0u);
    EXPECT_EQ(l.xs->usedIBCRs, 0u);

    struct Case {
        unsigned flags, type;
    };
    // Each object dies at the end of its pass and frees its register; otherwise the third of the
    // four cases would find both data registers taken.
    for (const Case c : {Case{0x18, 2}, Case{0x8, 3}, Case{0x10, 1}, Case{0x0, 0}}) {
        auto b = l.make(0x100, c.flags);
        EXPECT_EQ(static_cast<ARMXScaleDataBreakpoint *>(b.get())->accessType, c.type) << c.flags;
    }

    auto writes = l.make(0x2000, 0x10);
    auto any = l.make(0x3000, 0x18);
    EXPECT_EQ(l.xs->usedDBRs, 3u);
    EXPECT_EQ(failureOf([&] { l.make(0x4000, 0x8); }), "breakpoint: Not enough hardware breakpoints");
    writes->set();
    any->set();
    writes->clear();
    // Register 4 is DBCON, with two bits per data register. Type 1 for the first gives 1, type 2
    // for the second is shifted to 8, together 9; clearing the first leaves 8. Each address is
    // written before the control bits that enable it.
    EXPECT_EQ(l.xs->writes, (QStringList{"2 2000", "4 1", "3 3000", "4 9", "4 8"}));
    // False even at its own address: a data breakpoint stops after the access, so there is nothing
    // to step over.
    EXPECT_FALSE(any->requireSingleStep(0x3000));

    // The copy outlives the interface; only resetAllocatedBreakpoints clears it, whatever DBCON
    // held before.
    writes.reset();
    any.reset();
    l.xs = std::make_unique<RecordingXScale>(&l.target, l.agent);
    // The assignment above deleted the old interface, so the target has to be pointed at the new
    // one.
    l.target.debugInterface = l.xs.get();
    {
        auto loads = l.make(0x10, 0x8);
        loads->set();
        // The second register's 8 was never cleared before its object was deleted, so it is still
        // in the copy and joins the new type 3: 8 + 3 = 0xb.
        EXPECT_EQ(l.xs->writes, (QStringList{"2 10", "4 b"}));
    }
    l.xs->resetAllocatedBreakpoints();
    auto first = l.make(0x10, 0x8);
    auto second = l.make(0x20, 0x8);
    l.xs->writes.clear();
    second->set();
    // Type 3 in the second register's field is 0xc. The first object was created but not set, so
    // it adds nothing; without the reset the leftover low bits would make this 0xf.
    EXPECT_EQ(l.xs->writes, (QStringList{"3 20", "4 c"}));
}

TEST(XScaleRules, RunToAnAddressRestoresIbcr0)
{
    for (bool stops : {true, false}) {
        SCOPED_TRACE(stops);
        Layer l;
        l.xs->setDebugRegister(ARMXScaleDebugInterface::IBCR0, 0x777);
        l.xs->writes.clear();
        l.xs->stops = stops;
        EXPECT_EQ(l.xs->goBreakAt(0x8000, 250), stops);
        // IBCR0 is borrowed for the target address and gets its old value back even when the wait
        // fails; otherwise a breakpoint held there would be lost. The timeout is passed on
        // unchanged.
        EXPECT_EQ(l.xs->writes, (QStringList{"0 8001", "go", "wait 250", "0 777"}));
        EXPECT_EQ(l.xs->getDebugRegister(ARMXScaleDebugInterface::IBCR0), 0x777u);
    }
}

TEST(XScaleRules, ScriptSetsTheResetTiming)
{
    Layer l;
    struct Case {
        const char *script, *result;
    };
    // The scripts run in turn on one interface, and the values are checked together after the
    // loop. A numeric string such as '12' and the number 1 for a flag are converted. Names are
    // case sensitive, so the last entry throws and reset_delay stays 25.
    const Case cases[] = {
        {"TargetInterface.setDebugInterfaceProperty('post_reset_cycles', 4000)", "undefined"},
        {"TargetInterface.setDebugInterfaceProperty('reset_delay', 25)", "undefined"},
        {"TargetInterface.setDebugInterfaceProperty('post_reset_delay', '12')", "undefined"},
        {"TargetInterface.setDebugInterfaceProperty('post_ldic_cycles', 99)", "undefined"},
        {"TargetInterface.setDebugInterfaceProperty('sync_exception_vectors', 1)", "undefined"},
        {"TargetInterface.setDebugInterfaceProperty('reset_debug_interface_enabled', false)", "undefined"},
        {"TargetInterface.setDebugInterfaceProperty('Reset_delay', 1)",
         "HException cannot set debug interface property : Reset_delay"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runTargetScript(l.target, QString::fromLatin1(c.script)), QLatin1String(c.result)) << c.script;
    EXPECT_EQ(l.xs->post_reset_cycles, 4000u);
    EXPECT_EQ(l.xs->reset_delay, 25u);
    EXPECT_EQ(l.xs->post_reset_delay, 12u);
    EXPECT_EQ(l.xs->post_ldic_cycles, 99u);
    EXPECT_TRUE(l.xs->sync_exception_vectors);
    EXPECT_FALSE(l.xs->resetDebugInterfaceIsEnabled());
    EXPECT_FALSE(l.xs->canAttach());
    EXPECT_FALSE(l.xs->canCycleCount());
}

// Versions and vector lines by the file's words 14, 15 and the line at byte 1056.
TEST(XScaleRules, HandlerFileLayout)
{
    struct Case {
        const char *name;
        int size;
        std::vector<std::pair<int, std::uint32_t>> words; // word index, value
        const char *failure;
        unsigned lines, version;
        bool highVectors;
    };
    // A line is 32 bytes and a partial one counts, so 65 bytes make 3 lines, while 4000 bytes are
    // capped at 64. Version comes from word 15, but a 1 in word 14 makes it 1 whatever word 15
    // holds. Word 1056 / 4 + 7 = 271 is the last one of the line at byte 1056; a nonzero value
    // there gives version 0 and no high vectors. A file too short to have that line keeps them.
    const std::vector<Case> cases = {
        {"two lines", 64, {}, "XScale debug handler too small", 0, 0, false},
        {"empty", 0, {}, "XScale debug handler too small", 0, 0, false},
        {"three lines, one of code", 65, {{15, 7}}, nullptr, 3, 7, true},
        {"flag word", 96, {{14, 1}, {15, 9}}, nullptr, 3, 1, true},
        {"version 2", 2048, {{15, 2}}, nullptr, 64, 2, true},
        {"marked line", 1088, {{15, 2}, {1056 / 4 + 7, 1}}, nullptr, 34, 0, false},
        {"longer than the cache", 4000, {{15, 2}}, nullptr, 64, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes(c.size, '\0');
        for (const auto &[index, value] : c.words)
            std::memcpy(bytes.data() + 4 * index, &value, 4);
        // The expectations inside run only when parsing succeeds, so the numbers in the rows with
        // a failure are not compared.
        const QString failure = failureOf([&] {
            const auto image = BrevaneARMXScaleDebugInterface::parseHandler(bytes);
            EXPECT_EQ(image.lines, c.lines);
            EXPECT_EQ(image.version, c.version);
            EXPECT_EQ(image.highVectors, c.highVectors);
        });
        EXPECT_EQ(failure, QLatin1String(c.failure ? c.failure : ""));
    }

    struct Address {
        const char *setting;
        std::uint32_t address;
        const char *failure;
    };
    // A given address is rounded down to a multiple of 0x800 and 0x20 is added: 0x01FFF7FF becomes
    // 0x01FFF000, then 0x01FFF020. The default for a blank setting does not follow that rounding.
    // A leading 0 means octal, so 010000 is 4096, and text after the number is refused, not
    // evaluated.
    const Address addresses[] = {
        {"", 0xFEFFFC20u, nullptr},         {"  ", 0xFEFFFC20u, nullptr},
        {"0x02000000", 0x02000020u, nullptr}, {"0x01FFF7FF", 0x01FFF020u, nullptr},
        {"4096", 0x1020u, nullptr},         {"010000", 0x1020u, nullptr},
        {"0x", 0, "Debug handler load address \"0x\" is not a number"},
        {"0xFEFFFC20 + 4", 0, "Debug handler load address \"0xFEFFFC20 + 4\" is not a number"},
    };
    for (const Address &a : addresses) {
        SCOPED_TRACE(a.setting);
        std::uint32_t got = 0;
        EXPECT_EQ(failureOf([&] { got = BrevaneARMXScaleDebugInterface::handlerLoadAddress(a.setting); }),
                  QLatin1String(a.failure ? a.failure : ""));
        if (!a.failure)
            EXPECT_EQ(got, a.address);
    }
}

// The branch from each vector line to the load address: in range, the word the ARM disassembler
// reads at the vector as "b L"; out of branch range (more than 32 MiB away, wrapping at 4 GiB),
// no word.
TEST(XScaleRules, VectorBranchesAsTheDisassemblerReadsThem)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objdump");
    struct Case {
        std::uint32_t vector, load;
        bool inRange;
    };
    // An ARM branch counts from its own address plus 8 and reaches from -0x2000000 to +0x1FFFFFC.
    // From vector 0 that makes 0x02000004 the last address reached and 0x02000008 the first beyond
    // it. From 0xFFFF0000, a target of 0x1020 is a short forward branch across the 4 GiB wrap.
    const Case cases[] = {
        {0, 0xFEFFFC20u, true},         {0xFFFF0000u, 0xFEFFFC20u, true}, {0, 0x01FFF020u, true},
        {0xFFFF0000u, 0x01FFF020u, false}, {0, 0x02000020u, false},        {0, 0x02000004u, true},
        {0, 0x02000008u, false},        {0, 0x00001020u, true},           {0xFFFF0000u, 0xFDFF0010u, true},
        {0xFFFF0000u, 0xFDFF0004u, false}, {0xFFFF0000u, 0x00001020u, true}, {0x20, 0x00000000u, true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("w.bin");
    // Captures the address, the word and the target. Only a plain "b" matches, so a conditional or
    // linking branch counts as not found.
    static const QRegularExpression branch(QStringLiteral("^\\s*([0-9a-f]+):\\s+([0-9a-f]{8})\\s+b\\s+0x([0-9a-f]+)"));
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("at %1 to %2").arg(c.vector, 0, 16).arg(c.load, 0, 16).toStdString());
        std::uint32_t word = 0;
        ASSERT_EQ(BrevaneARMXScaleDebugInterface::branchWord(c.vector, c.load, word), c.inRange);
        if (!c.inRange)
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(&word), 4);
        // Closing flushes the word to disk before objdump reads the file; each pass overwrites the
        // same file.
        file.close();
        QProcess objdump;
        // The adjusted address places the word at its vector, so objdump prints the absolute
        // target, which can be compared directly with the load address.
        objdump.start("arm-none-eabi-objdump", {"-D", "-b", "binary", "-m", "arm",
                                                QStringLiteral("--adjust-vma=0x%1").arg(c.vector, 0, 16), path});
        ASSERT_TRUE(objdump.waitForFinished(30000));
        bool found = false;
        for (const QByteArray &line : objdump.readAllStandardOutput().split('\n')) {
            const QRegularExpressionMatch m = branch.match(QString::fromLatin1(line));
            if (!m.hasMatch())
                continue;
            found = true;
            EXPECT_EQ(m.captured(1).toUInt(nullptr, 16), c.vector);
            EXPECT_EQ(m.captured(3).toUInt(nullptr, 16), c.load) << line.toStdString();
        }
        // Without this check, output with no matching line would skip the comparisons and pass.
        EXPECT_TRUE(found) << QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')).toStdString();
    }
}

// The transfer rules and the words of each memory command, on the scripted peer.
TEST(XScaleRules, TransfersAndCommandWords)
{
    Layer l;
    RecordingXScale &xs = *l.xs;

    // A Send that finds the handler busy keeps trying; with no limit it never gives up.
    g_peer.busyWrites = 5000;
    const unsigned long words[2] = {0x11, 0x22};
    xs.commWriteWords(2, words, 0xFFFFFFFFu, false);
    EXPECT_EQ(g_peer.fromHost, (std::vector<u32>{0x11, 0x22}));
    // 5000 refused calls and at least one that takes the words, which must arrive only once.
    EXPECT_GT(g_peer.writeCalls, 5000);
    g_peer.busyWrites = 1 << 30;
    EXPECT_EQ(failureOf([&] { xs.commWriteWords(1, words, 20, false); }), "Write to ARM debug comm port timed out");
    g_peer.busyWrites = 0;
    // One word for a read of two, so the read has to run into its limit.
    g_peer.toHost = {0x99};
    unsigned long back[2] = {};
    EXPECT_EQ(failureOf([&] { xs.commReadWords(2, back, 20); }), "Read from ARM debug comm port timed out");
    EXPECT_EQ(back[0], 0u) << "nothing is handed out of a failed read";

    // poll: no word waiting, the core runs; once stopped, poll does not touch the agent.
    bool stopped = true, ready = true;
    // The failed read has already drawn 0x99 from the queue, so this poll finds it empty.
    xs.poll(stopped, ready);
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(ready);
    // A stopping handler sends 37 words of register state. The last, number 36, belongs to
    // spsr_und, hence 0x100 + 36 below.
    for (u32 i = 0; i < 37; ++i)
        g_peer.toHost.push_back(0x100 + i);
    xs.poll(stopped, ready);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(xs.isStoppedState());
    EXPECT_EQ(l.target.registers2()->getRegister(ARMRegisters::spsr_und), 0x100u + 36);
    const int reads = g_peer.readCalls;
    // Set to the wrong value first, so that true can only come from the state the interface
    // remembers.
    stopped = false;
    xs.poll(stopped, ready);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(g_peer.readCalls, reads);

    // The command words: count and packing by width.
    struct Case {
        const char *name;
        std::function<void()> call;
        std::vector<u32> command, highSpeed;
    };
    const unsigned char five[] = {1, 2, 3, 4, 5};
    const unsigned short three[] = {0xA1A2, 0xB1B2, 0xC1C2};
    const unsigned int two[] = {0xDEADBEEF, 0x01234567};
    unsigned short halves[3];
    unsigned char bytes[5];
    // Each call queues the handler's reply before it runs. Write data is packed with the first
    // item in the lowest bits: bytes 1 to 4 become 0x04030201 and the fifth goes alone in a second
    // word. A write is answered with its end address, 0x1000 + 5 = 0x1005. A debug register's
    // command is 7 plus its number, so DBCON, number 4, uses 11; number 6 sends nothing.
    const std::vector<Case> cases = {
        {"bytes", [&] { g_peer.toHost = {0x1005}; xs.pokeBytes(0x1000, 5, five); }, {5, 0x1000, 5},
         {0x04030201, 0x05}},
        {"halfwords", [&] { g_peer.toHost = {0x2006}; xs.pokeMultUint16(0x2000, 3, three); }, {4, 0x2000, 3},
         {0xB1B2A1A2, 0xC1C2}},
        {"words", [&] { g_peer.toHost = {0x3008}; xs.pokeMultUint32(0x3000, 2, two); }, {3, 0x3000},
         {0xDEADBEEF, 0x01234567}},
        {"read halfwords", [&] { g_peer.toHost = {0x22221111, 0x3333}; xs.peekMultUint16(0x4000, 3, halves); },
         {1, 0x4000, 3}, {}},
        {"read bytes", [&] { g_peer.toHost = {0x44332211, 0x55}; xs.peekBytes(0x5000, 5, bytes); },
         {2, 0x5000, 5}, {}},
        {"crc", [&] { g_peer.toHost = {0}; xs.verifyBytes(0x6000, 0, nullptr); },
         {6, 0x6000, 0, 0xFFFFFFFF, 0x04C11DB7}, {}},
        {"debug register", [&] { xs.setDebugRegister(ARMXScaleDebugInterface::DBCON, 0xC); }, {11, 0xC}, {}},
        {"no register 6", [&] { xs.setDebugRegister(ARMXScaleDebugInterface::DebugRegisters(6), 1); }, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_peer.fromHost.clear();
        g_peer.highSpeed.clear();
        EXPECT_EQ(failureOf(c.call), QString());
        EXPECT_EQ(g_peer.fromHost, c.command);
        EXPECT_EQ(g_peer.highSpeed, c.highSpeed);
        // A leftover word would be taken as the answer to the next command.
        EXPECT_TRUE(g_peer.toHost.empty());
    }
    // Unpacking mirrors the writes: 0x22221111 yields 0x1111 and then 0x2222, and the odd third
    // item comes from the low half of the second word.
    EXPECT_EQ(halves[0], 0x1111);
    EXPECT_EQ(halves[1], 0x2222);
    EXPECT_EQ(halves[2], 0x3333);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes), 5), QByteArray("\x11\x22\x33\x44\x55", 5));
    EXPECT_EQ(xs.getDebugRegister(ARMXScaleDebugInterface::DebugRegisters(6)), 0u);

    // A write answered with another end address fails and gives the agent back.
    g_peer.calls.clear();
    // Five bytes from 0x1000 should end at 0x1005, so this answer is one short.
    g_peer.toHost = {0x1004};
    EXPECT_EQ(failureOf([&] { xs.pokeBytes(0x1000, 5, five); }), "8 bit memory write operation failed");
    EXPECT_EQ(g_peer.calls, (std::vector<std::string>{"claim", "release"}));
    // The reply queue is empty, so the read times out before it has anything to store through the
    // null pointer.
    EXPECT_EQ(failureOf([&] { xs.peekMultUint32(0x1000, 1, nullptr); }), "32 bit memory read operation timed out");
    // No handler file has been loaded here, so the version is below the 2 that this command needs.
    EXPECT_EQ(failureOf([&] { xs.getControlRegister(); }),
              "cannot get control register (incorrect debug handler version)");
}
