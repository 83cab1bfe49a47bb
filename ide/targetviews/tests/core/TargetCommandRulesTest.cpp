// Which targets-window commands are enabled, and which program actions a memory offers.
#include "ide/targetviews/core/TargetCommandRules.h"

#include "ide/targetviews/tests/common/TargetViewsSupport.h"

#include <gtest/gtest.h>

using namespace TargetCommands;

namespace {

// The target always exists here. JTAG is off and memory interfaces are present unless a case says
// otherwise, so a case spells out only what differs. A missing target is a default-made
// TargetFacts instead.
TargetFacts facts(bool connected, unsigned capabilities, bool jtag = false, bool memories = true)
{
    TargetFacts f;
    f.exists = true;
    f.connected = connected;
    f.capabilities = capabilities;
    f.canJTAG = jtag;
    f.hasMemoryInterfaces = memories;
    return f;
}

// The enabled actions as their names, in action order.
QStringList enabled(const ActionStates &states)
{
    // One index serves both the states and actionNames, so the two must keep the same order.
    // QStringList comparison is order-sensitive, so each expected list has to follow action order
    // too.
    QStringList out;
    for (int i = 0; i < ActionCount; ++i)
        if (states[i])
            out << QString::fromLatin1(actionNames[i]);
    return out;
}

// The selected row and the connected target are given separately because they can be different
// targets, or either can be absent. The busy flag stands for a debug session.
struct Case
{
    const char *name;
    TargetFacts selected;
    TargetFacts connected;
    bool busy;
    QStringList expected;
};

TEST(TargetCommandRules, ActionsFollowSelectionConnectionCapabilitiesAndDebugState)
{
    // Sets the low 20 bits. The case without reset or blank check clears bits 19 and 4 with
    // ~0x80010u, leaving 0x7FFEF, and loses just the two reset commands and
    // BlankCheckAllConnected.
    const unsigned all = 0xFFFFF;
    const TargetFacts none;
    const TargetFacts on = facts(true, all);
    // Neighbouring cases differ in few inputs, so a changed list points at one rule. With a target
    // connected but not selected, the erase, lock, program and upload commands stay off even
    // though it has every capability. Debugging also turns off TargetResetConnected but leaves
    // TargetResetSelected on.
    const Case cases[] = {
        {"no row, nothing connected", none, none, false, {"TargetProperties"}},
        {"no row, a target connected", none, on, false,
         {"TargetProperties", "TargetDisconnectConnected", "TargetReconnectConnected", "TargetResetConnected"}},
        {"not connected, JTAG capable", facts(false, all, true), none, false,
         {"TargetProperties", "TargetConnectSelected", "ExploreSelectedTarget"}},
        {"not connected, JTAG capable, debugging", facts(false, all, true), none, true,
         {"TargetProperties", "TargetConnectSelected"}},
        {"connected with every capability", on, on, false,
         {"TargetProperties", "TargetDisconnectSelected", "TargetDisconnectConnected", "TargetReconnectSelected",
          "TargetReconnectConnected", "TargetResetSelected", "TargetResetConnected", "BlankCheckAllConnected",
          "EraseAllConnected", "EraseMemoryRangeConnected", "LockAllConnected", "LockMemoryRangeConnected",
          "UnlockAllConnected", "UnlockMemoryRangeConnected", "ProgramConnectedTarget", "UploadConnectedTarget"}},
        {"connected while debugging", on, on, true,
         {"TargetProperties", "TargetDisconnectSelected", "TargetDisconnectConnected", "TargetReconnectSelected",
          "TargetReconnectConnected", "TargetResetSelected"}},
        {"connected without reset or blank check", facts(true, all & ~0x80010u), facts(true, all & ~0x80010u), false,
         {"TargetProperties", "TargetDisconnectSelected", "TargetDisconnectConnected", "TargetReconnectSelected",
          "TargetReconnectConnected", "EraseAllConnected", "EraseMemoryRangeConnected", "LockAllConnected",
          "LockMemoryRangeConnected", "UnlockAllConnected", "UnlockMemoryRangeConnected", "ProgramConnectedTarget",
          "UploadConnectedTarget"}},
        {"connected with only erase range, no memory interfaces", facts(true, 0x100, false, false),
         facts(true, 0x100, false, false), false,
         {"TargetProperties", "TargetDisconnectSelected", "TargetDisconnectConnected", "TargetReconnectSelected",
          "TargetReconnectConnected", "EraseMemoryRangeConnected"}},
        {"another target selected than connected", facts(false, all, false), on, false,
         {"TargetProperties", "TargetConnectSelected", "TargetDisconnectConnected", "TargetReconnectConnected",
          "TargetResetConnected"}},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the case name tells which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(enabled(actionStates(c.selected, c.connected, c.busy)), c.expected) << c.name;
}

TEST(TargetCommandRules, FactsComeFromTheTarget)
{
    FlashTarget target(&testHost(), 0x10 | 0x800);
    TargetFacts f = TargetFacts::of(&target);
    EXPECT_TRUE(f.exists);
    EXPECT_FALSE(f.connected);
    EXPECT_FALSE(f.canJTAG); // not a JTAG target
    // The facts are read again after connecting, since f was filled while the target was
    // unconnected.
    target.connect(QString(), false);
    f = TargetFacts::of(&target);
    EXPECT_TRUE(f.connected);
    EXPECT_EQ(f.capabilities, 0x810u);
    EXPECT_TRUE(f.hasMemoryInterfaces);
    // The target is still connected here, so the memory interface fact follows the list of
    // interfaces and not the connection.
    target.interfaces.clear();
    EXPECT_FALSE(TargetFacts::of(&target).hasMemoryInterfaces);
    EXPECT_FALSE(TargetFacts::of(nullptr).exists);
}

TEST(TargetCommandRules, ProgramActionsFollowTheMemorysCapabilities)
{
    struct Row
    {
        unsigned mask;
        QStringList actions;
    };
    // Program Only and Verify Only appear in every row, even for mask 0. Mask 63 sets all six bits
    // and gives all 13 actions; mask 1 adds the erase actions except those that erase all. The
    // rows also pin the order of the actions.
    const Row rows[] = {
        {0, {"Program Only", "Verify Only"}},
        {63,
         {"Erase, Program and Verify", "Erase All, Program and Verify", "Erase Only", "Program Only", "Verify Only",
          "Erase All", "Erase Range", "Lock All", "Lock", "Lock Range", "Unlock All", "Unlock", "Unlock Range"}},
        {1, {"Erase, Program and Verify", "Erase Only", "Program Only", "Verify Only", "Erase Range"}},
        {2 | 8 | 32, {"Erase All, Program and Verify", "Program Only", "Verify Only", "Erase All", "Lock All",
                      "Unlock All"}},
        {4 | 16, {"Program Only", "Verify Only", "Lock", "Lock Range", "Unlock", "Unlock Range"}},
    };
    for (const Row &row : rows) {
        MaskedFlash flash(0, 0x400, 0x400, row.mask);
        // The mask is printed in decimal on failure, so 2 | 8 | 32 shows as 42 and 4 | 16 as 20.
        EXPECT_EQ(programActions(MemoryCapabilities::of(&flash)), row.actions) << row.mask;
    }
    // The input is looked up by the action's displayed text, so rewording an action means changing
    // it here as well as in the rows above.
    EXPECT_EQ(programActionInput("Erase All"), ActionInput::Nothing);
    EXPECT_EQ(programActionInput("Unlock Range"), ActionInput::Range);
    EXPECT_EQ(programActionInput("Lock"), ActionInput::File);
}

} // namespace
