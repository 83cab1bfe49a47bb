// The debug interface base: verification in pieces, the one-element operations, instruction
// writes, the debug-logic reset with and without a project script, and its script methods as
// scripts reach them through the hardware target.
#include "ARMTargetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A transport over a byte array that records uploads, resets and the reset line.
class ArrayDebugInterface final : public ARMDebugInterface
{
public:
    // The array covers addresses 0 to 0xFFFF and the byte operations index it with no bounds
    // check, so a test must keep address plus length within 0x10000. It starts as zeros, which
    // lets a test show that a neighbouring location was not written.
    explicit ArrayDebugInterface(ARMHardwareTargetInterface *target) : ARMDebugInterface(target), bytes(0x10000, 0) {}

    void connect(unsigned long *) override {}
    void disconnect() override {}
    // In decimal this is 1327435535, the text the idcode script case expects.
    unsigned long idcode() override { return 0x4F1F0F0F; }
    void setNSRST(bool level) override { log.append(QStringLiteral("nSRST %1").arg(int(level))); }
    void setNTRST(bool level) override { log.append(QStringLiteral("nTRST %1").arg(int(level))); }
    void runTestIdle() override { log.append("runTestIdle"); }
    void reset() override {}
    void go() override {}
    void step() override {}
    void stop() override {}
    bool goBreakAt(unsigned, unsigned) override { return false; }
    void attach() override {}
    void poll(bool &, bool &) override {}
    ARMRangedBreakpoint *createBreakpoint(unsigned, unsigned, unsigned, unsigned, int, unsigned) override
    {
        return nullptr;
    }
    void resetAllocatedBreakpoints() override {}
    void commWriteWords(unsigned, const unsigned long *, unsigned, bool) override {}
    void commReadWords(unsigned, unsigned long *, unsigned) override {}
    bool commReadReady() override { return false; }
    bool hasVectorCatch() override { return false; }
    void setVectorCatch(unsigned) override {}
    unsigned getVectorCaught() override { return 0; }
    bool hasInterruptsEnabled() override { return false; }
    void setInterruptsEnabled(bool) override {}
    // Byte pokes and peeks leave no log entry, so the log shows which wider operation or upload
    // the base class chose and not the copying beneath it.
    void pokeBytes(unsigned address, unsigned n, const unsigned char *data) override
    {
        std::memcpy(bytes.data() + address, data, n);
    }
    void peekBytes(unsigned address, unsigned n, unsigned char *data) override
    {
        std::memcpy(data, bytes.data() + address, n);
    }
    void downloadBytes(unsigned address, unsigned n, const unsigned char *data) override { pokeBytes(address, n, data); }
    // Addresses are logged in hexadecimal without a prefix and counts in decimal, so one byte at
    // 0x4010 reads "upload 4010 1".
    void uploadBytes(unsigned address, unsigned n, unsigned char *data) override
    {
        log.append(QStringLiteral("upload %1 %2").arg(address, 0, 16).arg(n));
        peekBytes(address, n, data);
    }
    // The count is in halfwords: the log shows n while 2 * n bytes are copied in the host's byte
    // order. The 32-bit pair below works the same way with 4 * n.
    void pokeMultUint16(unsigned address, unsigned n, const unsigned short *values) override
    {
        log.append(QStringLiteral("pokeMultUint16 %1 %2").arg(address, 0, 16).arg(n));
        pokeBytes(address, 2 * n, reinterpret_cast<const unsigned char *>(values));
    }
    void peekMultUint16(unsigned address, unsigned n, unsigned short *values) override
    {
        peekBytes(address, 2 * n, reinterpret_cast<unsigned char *>(values));
    }
    void pokeMultUint32(unsigned address, unsigned n, const unsigned int *values) override
    {
        log.append(QStringLiteral("pokeMultUint32 %1 %2").arg(address, 0, 16).arg(n));
        pokeBytes(address, 4 * n, reinterpret_cast<const unsigned char *>(values));
    }
    void peekMultUint32(unsigned address, unsigned n, unsigned int *values) override
    {
        peekBytes(address, 4 * n, reinterpret_cast<unsigned char *>(values));
    }
    // Only the low 32 bits are kept, so a word access on this transport never touches the four
    // bytes after it.
    void pokeWord(unsigned address, unsigned long long value) override { pokeUint32(address, unsigned(value)); }
    unsigned long long peekWord(unsigned address) override { return peekUint32(address); }
    bool canAttach() const override { return false; }
    bool canCycleCount() const override { return false; }
    // Returns at once with the preset answer; the time-out is only logged, so the failure path
    // costs no real waiting.
    bool waitForDebugState(int timeoutMs) override
    {
        log.append(QStringLiteral("waitForDebugState %1").arg(timeoutMs));
        return halts;
    }
    void resetDebugInterface2() override { log.append("resetDebugInterface2"); }

    std::vector<unsigned char> bytes;
    QStringList log;
    bool halts = true;
};

} // namespace

TEST(DebugInterface, VerifyInPiecesOf16384Bytes)
{
    RecordingHost host;
    TestARMTarget target(&host);
    ArrayDebugInterface debug(&target);
    // Multiplying by 7 makes each byte differ from its neighbours, so a comparison shifted by one
    // byte would fail. The pattern repeats every 256 bytes, a divisor of 16384, so a wrong piece
    // address could still match; the upload log is what pins the addresses.
    for (std::size_t i = 0; i < debug.bytes.size(); ++i)
        debug.bytes[i] = (unsigned char)(i * 7);
    // 16385 is one byte more than a full piece, the shortest length that needs a second one. From
    // 0x10 that second piece starts at 0x10 + 0x4000 = 0x4010.
    std::vector<unsigned char> expected(debug.bytes.begin() + 0x10, debug.bytes.begin() + 0x10 + 16385);

    // A zero length succeeds without using the data pointer, which is null here.
    EXPECT_TRUE(debug.verifyBytes(0x10, 0, nullptr));
    EXPECT_TRUE(debug.log.isEmpty()) << "nothing read for nothing to verify";
    EXPECT_TRUE(debug.verifyBytes(0x10, 16385, expected.data()));
    EXPECT_EQ(debug.log, (QStringList{"upload 10 16384", "upload 4010 1"}));
    // The last byte is the only one in the second piece, so the first piece still matches and the
    // failure must come from the second.
    expected.back() ^= 1;
    EXPECT_FALSE(debug.verifyBytes(0x10, 16385, expected.data())) << "a difference in the second piece";
    // Flipping the same bit again restores the last byte, leaving the first byte as the only
    // difference for the next check.
    expected.back() ^= 1;
    expected.front() ^= 1;
    debug.log.clear();
    EXPECT_FALSE(debug.verifyBytes(0x10, 16385, expected.data()));
    EXPECT_EQ(debug.log, QStringList{"upload 10 16384"}) << "stops at the first piece that differs";
}

TEST(DebugInterface, SingleValuesAndInstructions)
{
    RecordingHost host;
    TestARMTarget target(&host);
    ArrayDebugInterface debug(&target);
    // The last argument picks the instruction set: true writes a 32-bit ARM word, false a 16-bit
    // Thumb halfword taken from the low half, here 0xBE00 out of 0xABCDBE00.
    debug.pokeInstruction(0x100, 0xE1200070, true);
    debug.pokeInstruction(0x200, 0xABCDBE00, false);
    EXPECT_EQ(debug.log, (QStringList{"pokeMultUint32 100 1", "pokeMultUint16 200 1"}));
    EXPECT_EQ(debug.peekUint32(0x100), 0xE1200070u);
    EXPECT_EQ(debug.peekUint16(0x200), 0xBE00u);
    EXPECT_EQ(debug.peekUint16(0x202), 0u) << "a Thumb instruction writes one halfword only";
    // 0xE1200070 is stored low byte first as 70 00 20 E1, so offset 1 holds 0x00 and offset 3
    // holds 0xE1.
    EXPECT_EQ(debug.peekUint8(0x101), 0x00u);
    EXPECT_EQ(debug.peekUint8(0x103), 0xE1u);
    debug.pokeWord(0x300, 0x1122334455667788ull);
    EXPECT_EQ(debug.peekWord(0x300), 0x55667788ull);
    EXPECT_EQ(debug.peekUint32(0x304), 0u);
    // From here on the answers come from the base class, since the array transport overrides none
    // of these methods. They are what a transport without such support reports.
    EXPECT_EQ(debug.getStoppedReason(), ARMDebugInterface::StoppedOther);
    EXPECT_FALSE(debug.canExecuteFunction());
    unsigned long value = 0;
    EXPECT_FALSE(debug.executeMRC(15, 0, 0, 0, 0, value));
    EXPECT_TRUE(debug.hasDebugMode());
    EXPECT_EQ(debug.deviceName(), nullptr);
}

TEST(DebugInterface, ScriptMethodsAndTheDebugLogicReset)
{
    ARMProject project;
    RecordingHost host;
    TestARMTarget target(&host);
    target.syncSettingsWithProject(project.project(), "Debug");
    ArrayDebugInterface debug(&target);
    target.debugInterface = &debug;

    struct Case {
        const char *script;
        const char *result;
        QStringList log;
    };
    // The cases share one interface and run in order. The reset that reaches resetDebugInterface2
    // must come before the case that switches the reset off, because that setting persists.
    const Case cases[] = {
        {"TargetInterface.idcode()", "1327435535", {}},
        {"TargetInterface.setNSRST(0); TargetInterface.setNSRST('x'); TargetInterface.setNTRST(1)", "undefined",
         {"nSRST 0", "nSRST 1", "nTRST 1"}},
        {"TargetInterface.runTestIdle()", "undefined", {"runTestIdle"}},
        {"TargetInterface.waitForDebugState(100)", "undefined", {"waitForDebugState 100"}},
        {"TargetInterface.resetDebugInterface()", "undefined", {"resetDebugInterface2"}},
        {"TargetInterface.setDebugInterfaceProperty('reset_delay', 5)",
         "HException cannot set debug interface property : reset_delay", {}},
        // Switched off by script, and no reset script: the reset does nothing.
        {"TargetInterface.setDebugInterfaceProperty('reset_debug_interface_enabled', false); "
         "TargetInterface.resetDebugInterface()",
         "undefined", {}},
        {"typeof TargetInterface.setICEBreakerRegister + typeof TargetInterface.getDebugRegister", "undefinedundefined",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        // Without this, entries of earlier cases would show up in the comparison below.
        debug.log.clear();
        EXPECT_EQ(runTargetScript(target, QString::fromLatin1(c.script)), QLatin1String(c.result));
        EXPECT_EQ(debug.log, c.log);
    }
    // The flag set to false by a script inside the loop is still in force, and the reset script
    // check at the end relies on that.
    EXPECT_FALSE(debug.resetDebugInterfaceIsEnabled());

    // A running core that does not stop in time.
    debug.halts = false;
    // The transport only returns false; the script method turns that into an exception, which
    // reaches the script runner as text.
    EXPECT_EQ(runTargetScript(target, "TargetInterface.waitForDebugState(100)"), "HException cannot stop CPU");

    // With a debug-interface reset script the script runs whatever the flag says.
    project.set("target_debug_interface_reset_script", "ResetDebug();");
    debug.log.clear();
    host.lines.clear();
    debug.resetDebugInterface();
    // The script replaces the transport's own reset, so resetDebugInterface2 is not called in
    // addition to it.
    EXPECT_TRUE(debug.log.isEmpty());
    EXPECT_EQ(host.linesStartingWith("script"), QStringList{"script \nResetDebug();"});
}
