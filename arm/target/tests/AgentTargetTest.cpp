// The agent-driven target base on the emulated chain: the agent's parameter record from the
// settings, fragment sizes by the clock divider, the interface version after connecting, the
// debug interface by type and core, JTAG operations as agent calls, RTCK detection, and the
// agent's error text in failures.
#include "EmbeddedIceSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Returns the text of the HException that the call throws, or an empty string if it returns
// normally. Exceptions of other types pass through and fail the test.
QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const HException &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(AgentTarget, TheParameterRecordFollowsTheSettings)
{
    struct Case
    {
        const char *type;
        bool fast;
        int divider;
        const char *interfaceType;
        u32 flags;
    };
    // The divider stands in the flags from bit 8 up: 4 gives 0x400, 255 gives 0xFF00. Bit 3 is set
    // in the two rows with fast accesses and clear in the others. Feroceon differs from ARM9TDI by
    // bit 20 alone.
    const Case cases[] = {
        {"ARM7DI", true, 4, "JTAG", 0x408},
        {"ARM7TDI", false, 1, "JTAG", 0x110},
        {"ARM9TDI", false, 1, "JTAG", 0x112},
        {"Feroceon", false, 1, "JTAG", 0x100112},
        {"XScale7BitIR", false, 2, "JTAG", 0x290},
        {"ADIv5", true, 255, "SWD", 0x8FF18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EmbeddedIceSession session(EmbeddedIceTarget::ARM7, c.type);
        session.project.set("arm_target_interface_type", QLatin1String(c.interfaceType));
        // Four different pad values, so that two fields swapped on the way into the record cannot
        // go unnoticed.
        session.project.set("arm_linker_jtag_pad_post_ir", QStringLiteral("8"));
        session.project.set("arm_linker_jtag_pad_pre_ir", QStringLiteral("5"));
        session.project.set("arm_linker_jtag_pad_post_dr", QStringLiteral("2"));
        session.project.set("arm_linker_jtag_pad_pre_dr", QStringLiteral("1"));
        EmbeddedIceProbeTarget &t = *session.target;
        t.syncSettingsWithProject(session.project.project(), "Debug");
        t.fastMemoryAccessesProperty()->setValue(c.fast);
        t.jtagDividerProperty()->setValue(c.divider);
        // Starts from zero, so a field that getArmdParams does not write reads as 0.
        _armd_params_t p{};
        t.getArmdParams(&p);
        // The whole word is compared, so a flag too many fails as well as one missing.
        EXPECT_EQ(p.flags, c.flags) << std::hex << p.flags;
        EXPECT_EQ(p.irBitsAfter, 8u);
        EXPECT_EQ(p.irBitsBefore, 5u);
        EXPECT_EQ(p.drBitsAfter, 2u);
        EXPECT_EQ(p.drBitsBefore, 1u);
    }
}

TEST(AgentTarget, FragmentsShrinkWithTheClockDivider)
{
    EmbeddedIceSession session;
    EmbeddedIceProbeTarget &t = *session.target;
    struct Case
    {
        int divider;
        unsigned transfer, memsetVerify, erase;
    };
    // Each size is the one for divider 1 divided by the divider and rounded down: 64512 / 255
    // gives 252, 65536 / 255 gives 257, 131072 / 4 gives 32768.
    for (const Case &c : {Case{1, 64512, 65536, 131072}, Case{255, 252, 257, 514}, Case{4, 16128, 16384, 32768}}) {
        t.jtagDividerProperty()->setValue(c.divider);
        EXPECT_EQ(t.optimumPokeBytesFragment(), c.transfer);
        EXPECT_EQ(t.optimumDownloadBytesFragment(), c.transfer);
        EXPECT_EQ(t.optimumPeekBytesFragment(), c.transfer);
        EXPECT_EQ(t.optimumUploadBytesFragment(), c.transfer);
        EXPECT_EQ(t.optimumMemsetBytesFragment(), c.memsetVerify);
        EXPECT_EQ(t.optimumVerifyBytesFragment(), c.memsetVerify);
        EXPECT_EQ(t.optimumEraseBytesFragment(), c.erase);
    }
}

TEST(AgentTarget, ConnectShowsTheInterfaceVersion)
{
    struct Case
    {
        const char *text;
        const char *shown;
    };
    // Static because the agent entry below captures nothing and still has to return the text of
    // the current case.
    static const char *g_text;
    // A null text and an empty one both show the bare number, without the dash.
    for (const Case &c : {Case{nullptr, "2.17"}, Case{"abc", "2.17 - abc"}, Case{"", "2.17"}}) {
        EmbeddedIceSession session;
        g_text = c.text;
        // Replaced before connecting, because the version is asked for while the target connects.
        session.target->agentHandle().getInterfaceVersion = [](_armd_t *, u32 *major, u32 *minor) {
            *major = 2;
            *minor = 17;
            return g_text;
        };
        PropertyValueList before;
        session.target->getProperties(before);
        EXPECT_FALSE(before.contains(session.target->interfaceVersionProperty())) << "not listed unconnected";
        session.connect();
        EXPECT_EQ(session.target->interfaceVersionProperty()->toString(), QLatin1String(c.shown));
        PropertyValueList list;
        session.target->getProperties(list);
        EXPECT_TRUE(list.contains(session.target->interfaceVersionProperty()));
        session.target->disconnect();
        // The text is dropped at the disconnect, so a version from an earlier connection cannot
        // linger.
        EXPECT_TRUE(session.target->interfaceVersionProperty()->toString().isEmpty());
    }
}

TEST(AgentTarget, TheDebugInterfaceFollowsTypeAndCore)
{
    EmbeddedIceSession session;
    // The qualified calls below bypass virtual dispatch, so it is the base class's choice that is
    // tested, whatever the session's target overrides. The caller owns the interface returned.
    BrevaneARMTargetInterface &t = *session.target;
    using H = ARMHardwareTargetInterface;
    for (H::DebugInterfaceType type : {H::ARM7DI, H::ARM7TDI, H::ARM9TDI, H::Feroceon}) {
        std::unique_ptr<ARMDebugInterface> di(t.BrevaneARMTargetInterface::createDebugInterface(QString(), type, ARM::ARM7TDMI));
        EXPECT_NE(dynamic_cast<BrevaneARMDIDebugInterface *>(di.get()), nullptr) << type;
    }
    // Types this class has no interface for give null, not an exception or a default, so callers
    // have to check.
    EXPECT_EQ(t.BrevaneARMTargetInterface::createDebugInterface(QString(), H::ADIv5, ARM::ARM7TDMI), nullptr);
    EXPECT_EQ(t.BrevaneARMTargetInterface::createDebugInterface(QString(), H::DebugInterfaceType(9), ARM::ARM7TDMI),
              nullptr);
    EXPECT_EQ(t.targetInterfaceImplementation(), QStringLiteral("dravoworks_hardware"));
}

// The JTAG operations of target scripts reach the chain: IDCODE through the instruction and
// data registers.
TEST(AgentTarget, ScriptJtagOperationsScanTheChain)
{
    EmbeddedIceSession session;
    EmbeddedIceProbeTarget &t = *session.target;
    t.trst();
    t.runTestIdle();
    t.fillScanChain(false, 0, 31);
    // The instruction goes into bits 0 to 3 of the buffer. The buffer serves both directions: a
    // scan sends its bits and leaves the captured ones in their place, which is why it is filled
    // again before the data scan.
    t.packScanChain(0xE, 0, 3);
    t.scanIR(4, 1);
    t.fillScanChain(false, 0, 31);
    t.scanDR(32, 1);
    EXPECT_EQ(t.unpackScanChain(0, 31), session.rig.core.m_idcode);
    // Two scans of 32 bits at once: the second gives the same code again after Update-DR.
    t.scanDR(32, 2);
    // The results of repeated scans lie one after the other, so the second scan's 32 bits start at
    // bit 32.
    EXPECT_EQ(t.unpackScanChain(32, 63), session.rig.core.m_idcode);
    // Both requests run past the end of the scan buffer and are refused with an exception: bits
    // 8190 to 8200, and three scans of 4096 bits, 12288 in all.
    EXPECT_FALSE(messageOf([&] { t.packScanChain(1, 8190, 8200); }).isEmpty());
    EXPECT_FALSE(messageOf([&] { t.scanDR(4096, 3); }).isEmpty());
    // selectDevice changes the agent's pads only.
    t.selectDevice(8, 0, 1, 0);
    EXPECT_EQ(t.agentHandle().params.irBitsAfter, 8u);
    EXPECT_EQ(t.jtagPadPostIR(), 0u);
    _armd_params_t p{};
    // The record is built from the settings and not from the agent's current pads, so sending it
    // to the agent again would undo selectDevice.
    t.getArmdParams(&p);
    EXPECT_EQ(p.irBitsAfter, 0u);
}

TEST(AgentTarget, RtckDetectionWaitsForTheLineEachWay)
{
    EmbeddedIceSession session;
    EmbeddedIceProbeTarget &t = *session.target;
    // The entry below captures nothing, so it finds this session's chain through a static pointer.
    static JtagChain *chain;
    chain = &session.rig.chain;
    t.agentHandle().setTCK = [](_armd_t *, int level) {
        if (level)
            chain->risingEdge();
        else
            chain->fallingEdge();
    };
    session.rig.chain.m_rtck = RtckMode::Follows;
    EXPECT_TRUE(t.targetHasRTCK(100));
    // The line has to be seen at both levels: stuck high it fails the wait for low, stuck low the
    // wait for high. The elapsed time shows that false comes only after the full 100 ms.
    for (RtckMode mode : {RtckMode::StuckHigh, RtckMode::StuckLow}) {
        session.rig.chain.m_rtck = mode;
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(t.targetHasRTCK(100));
        EXPECT_GE(took.elapsed(), 100);
    }
}

TEST(AgentTarget, AgentFailuresCarryTheAgentsText)
{
    EmbeddedIceSession session;
    EmbeddedIceProbeTarget &t = *session.target;
    t.agentHandle().errorText = "no adapter answered";
    EXPECT_EQ(messageOf([&] { t.throwARMDError(QStringLiteral("Cannot open target interface")); }),
              QStringLiteral("Cannot open target interface: no adapter answered"));
    // The agent's text is used up by the first failure. The same call again gives the bare
    // message, so an old text cannot attach itself to a later error.
    EXPECT_EQ(messageOf([&] { t.throwARMDError(QStringLiteral("Cannot open target interface")); }),
              QStringLiteral("Cannot open target interface"));
    // An agent result of 0 means refused and becomes an exception; with 1, further down, the call
    // returns quietly and messageOf gives an empty string.
    t.agentHandle().setMaximumJTAGFrequency = [](_armd_t *, u32) { return 0; };
    EXPECT_EQ(messageOf([&] { t.setMaximumJTAGFrequency(1000000); }),
              QStringLiteral("cannot set maximum JTAG frequency using this target interface"));
    t.agentHandle().setMaximumJTAGFrequency = [](_armd_t *, u32) { return 1; };
    EXPECT_EQ(messageOf([&] { t.setMaximumJTAGFrequency(1000000); }), QString());
}
