// The ARM target base: the register files and their hooks, the byte-wise debug channel and the
// target's own property. The load bracket around a project's loader program, which the
// debugger's ELF cache reads, is tested with the debugger.
#include "ARMTargetTestSupport.h"

#include "arm/target/ARMChannelMemoryInterface.h"

#include <gtest/gtest.h>

namespace {

// Records the register hooks.
class HookTarget : public TestARMTarget
{
public:
    using TestARMTarget::TestARMTarget;
    void preGetRegister(unsigned r) override { hooks.append(QStringLiteral("get %1").arg(r)); }
    void postSetRegister(unsigned r) override { hooks.append(QStringLiteral("set %1").arg(r)); }
    QStringList hooks;
};

} // namespace

TEST(ARMTargetBase, RegisterFilesAndTheirHooks)
{
    RecordingHost host;
    HookTarget target(&host);
    EXPECT_EQ(target.registers(), target.registerSet(0));
    target.registers()->setRegister(ARMRegisters::r3, 7);
    EXPECT_EQ(target.registers()->getRegister(ARMRegisters::r3), 7u);
    EXPECT_EQ(target.hooks, (QStringList{"set 3", "get 3"})) << "the store comes before the set hook";

    target.pushRegisterSet();
    EXPECT_EQ(target.registerSetIndex(), 1);
    EXPECT_EQ(target.registers(), target.registerSet(1));
    EXPECT_EQ(target.registers()->getRegister(ARMRegisters::cpsr), 0xD3u) << "a pushed file starts reset";
    EXPECT_EQ(target.registerSet(0)->getRegister(ARMRegisters::r3), 7u);
    target.popRegisterSet();
    EXPECT_EQ(target.registers(), target.registerSet(0));
    EXPECT_EQ(target.registers2(), target.registerSet(0));
}

TEST(ARMTargetBase, BreakpointSetDefaults)
{
    RecordingHost host;
    TestARMTarget target(&host);
    target.addBreakpoint(0x100, 2, 0, 0xFFFFFFFF, 0, ARMTargetInterface::BreakExecution, false);
    target.addBreakpoint(0x200, 2, 0, 0xFFFFFFFF, 0, ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakTemporary,
                         true);
    target.events.clear();
    // Removing takes them out of the target and keeps them for the next apply.
    target.removeBreakpoints();
    target.events.sort(); // the set's order is not the order of adding
    EXPECT_EQ(target.events, (QStringList{"clear 100", "clear 200"}));
    EXPECT_EQ(target.allBreakpoints().size(), 2u);
    EXPECT_NE(target.breakpointIsSet(0x201, true), nullptr);
    EXPECT_EQ(target.breakpointIsSet(0x201, false), nullptr) << "temporary ones skipped";
    // Temporary ones are cleared and deleted.
    target.events.clear();
    target.clearTemporaryBreakpoints();
    EXPECT_EQ(target.events, QStringList{"clear 200"});
    EXPECT_EQ(target.allBreakpoints().size(), 1u);
    EXPECT_FALSE(target.hasChainedBreakPointPair());
    EXPECT_EQ(target.readOnlySoftwareBreakpointMode(), 0);
    EXPECT_EQ(target.readWriteSoftwareBreakpointMode(), 2);
}

TEST(ARMTargetBase, DebugChannelInBytes)
{
    RecordingHost host;
    TestARMTarget target(&host);
    const unsigned char five[] = {1, 2, 3, 4, 5};
    target.commWriteBytes(5, five, 300, true);
    EXPECT_EQ(target.written, (std::vector<unsigned long>{0x04030201, 0x05}));
    EXPECT_EQ(target.events, QStringList{"commWriteWords 2 300 1"});
    target.replies = {0x44332211, 0xFFFFFF55};
    unsigned char back[6] = {};
    target.commReadBytes(5, back, 300);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(back), 6), QByteArray("\x11\x22\x33\x44\x55\x00", 6));
    EXPECT_TRUE(target.replies.empty());
}

TEST(ARMTargetBase, RestrictMemoryAccessesProperty)
{
    RecordingHost host;
    TestARMTarget target(&host);
    PropertyValueList list;
    // The ARM base's list; the hardware target puts its own values before it.
    target.ARMTargetInterface::getProperties(list);
    ASSERT_FALSE(list.isEmpty());
    const PropertyClass *c = list.first()->propertyClass();
    EXPECT_EQ(c->saveName(), "restrictMemoryAccesses") << "the target's own value before the base's";
    EXPECT_EQ(c->group(), "Target");
    EXPECT_EQ(c->shortDescription(), "Restrict Memory Accesses");
    EXPECT_EQ(c->longDescription(), "Specifies whether memory accesses should be restricted to known memory segments "
                                    "and their associated access attributes.");
    EXPECT_EQ(list.first()->toString(), "No");
    EXPECT_FALSE(target.stopping());
    EXPECT_FALSE(target.canBeExternallyDisconnected());
}
