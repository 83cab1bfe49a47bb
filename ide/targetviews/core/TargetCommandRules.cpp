/*
 * Decides which target and programming commands are offered. TargetFacts::of reduces a target to a
 * few flags, and actionStates turns the flags of the selected and the connected target, plus the
 * busy state, into one enabled flag per action without asking a target itself. The program dialog
 * works in the same two stages: MemoryCapabilities::of queries a memory interface and
 * programActions picks the matching texts. programActionInput then tells from a chosen text what
 * input it needs. The tables are tied together by position, so their order must not change on one
 * side alone.
 */
#include "ide/targetviews/core/TargetCommandRules.h"

#include "target/TargetInterface.h"
#include "target/TargetJTAGInterface.h"
#include "target/TargetMemoryInterface.h"

namespace TargetCommands {

// A name left out would still compile: the later ones would shift against Action and the last
// entry would be null.
const std::array<const char *, ActionCount> actionNames = {
    "TargetProperties",          "TargetConnectSelected",     "TargetDisconnectSelected",
    "TargetDisconnectConnected", "TargetReconnectSelected",   "TargetReconnectConnected",
    "TargetResetSelected",       "TargetResetConnected",      "BlankCheckAllConnected",
    "EraseAllConnected",         "EraseMemoryRangeConnected", "LockAllConnected",
    "LockMemoryRangeConnected",  "UnlockAllConnected",        "UnlockMemoryRangeConnected",
    "ExploreSelectedTarget",     "ProgramConnectedTarget",    "UploadConnectedTarget",
};

TargetFacts TargetFacts::of(TargetInterface *target)
{
    TargetFacts facts;
    if (!target)
        return facts;
    facts.exists = true;
    facts.connected = target->isConnected();
    facts.capabilities = target->capabilities();
    // A connected target's chain is not explored, so its probe is not asked then.
    if (!facts.connected)
        if (auto *jtag = dynamic_cast<TargetJTAGInterface *>(target))
            facts.canJTAG = jtag->canJTAG();
    // Stays false for an unconnected target, where it means "not asked" rather than "none".
    if (facts.connected)
        facts.hasMemoryInterfaces = !target->allMemoryInterfaces().isEmpty();
    return facts;
}

ActionStates actionStates(const TargetFacts &selected, const TargetFacts &connected, bool busy)
{
    // Starts with every action disabled, so one added to Action without a rule here stays off.
    ActionStates on{};
    const bool selectedConnected = selected.exists && selected.connected;
    const bool connectedReports = connected.exists && connected.connected;
    // The shared condition of the seven erase, blank check, lock and unlock commands, judged on
    // the selected target. If that is connected, busy is false and CapabilityEraseAll is its only
    // capability, EraseAll comes on and the other six stay off.
    const auto memory = [&](unsigned bit) {
        return selectedConnected && !busy && (selected.capabilities & bit) != 0;
    };
    on[Properties] = true;
    on[ConnectSelected] = selected.exists && !selected.connected;
    on[DisconnectSelected] = selectedConnected;
    on[DisconnectConnected] = connectedReports;
    on[ReconnectSelected] = selectedConnected;
    on[ReconnectConnected] = connectedReports;
    on[ResetSelected] = selectedConnected && (selected.capabilities & TargetInterface::CapabilityReset);
    on[ResetConnected] = connectedReports && !busy && (connected.capabilities & TargetInterface::CapabilityReset);
    on[EraseAll] = memory(TargetInterface::CapabilityEraseAll);
    on[EraseRange] = memory(TargetInterface::CapabilityEraseRange);
    on[BlankCheckAll] = memory(TargetInterface::CapabilityBlankCheckAll);
    on[LockAll] = memory(TargetInterface::CapabilityLockAll);
    on[LockRange] = memory(TargetInterface::CapabilityLockRange);
    on[UnlockAll] = memory(TargetInterface::CapabilityUnlockAll);
    on[UnlockRange] = memory(TargetInterface::CapabilityUnlockRange);
    // canJTAG is filled in only for an unconnected target, so this rule and TargetFacts::of have
    // to change together.
    on[ExploreSelected] = selected.exists && !selected.connected && !busy && selected.canJTAG;
    on[ProgramConnected] = selectedConnected && !busy && selected.hasMemoryInterfaces;
    on[UploadConnected] = on[ProgramConnected];
    return on;
}

const std::array<const char *, 13> programActionTexts = {
    "Erase, Program and Verify", "Erase All, Program and Verify", "Erase Only", "Program Only", "Verify Only",
    "Erase All", "Erase Range", "Lock All", "Lock", "Lock Range", "Unlock All", "Unlock", "Unlock Range",
};

MemoryCapabilities MemoryCapabilities::of(const TargetMemoryInterface *memory)
{
    MemoryCapabilities c;
    if (!memory)
        return c;
    c.eraseRange = memory->eraseRangeSupported();
    c.eraseAll = memory->eraseAllSupported();
    c.lockRange = memory->lockRangeSupported();
    c.lockAll = memory->lockAllSupported();
    c.unlockRange = memory->unlockRangeSupported();
    c.unlockAll = memory->unlockAllSupported();
    return c;
}

QStringList programActions(const MemoryCapabilities &m)
{
    // Matches programActionTexts index by index. Programming and verifying need no capability, so
    // an interface with only eraseAll set gets entries 1, 3, 4 and 5, and one with nothing set, or
    // a null one, still gets 3 and 4.
    const bool offered[13] = {m.eraseRange, m.eraseAll,  m.eraseRange, true,        true,
                              m.eraseAll,   m.eraseRange, m.lockAll,   m.lockRange, m.lockRange,
                              m.unlockAll,  m.unlockRange, m.unlockRange};
    QStringList actions;
    for (size_t i = 0; i < programActionTexts.size(); ++i)
        if (offered[i])
            actions.append(QString::fromLatin1(programActionTexts[i]));
    return actions;
}

ActionInput programActionInput(const QString &action)
{
    // Whole texts are compared, so "Erase All, Program and Verify" does not match and ends as
    // File, as do "Lock", "Unlock" and any unknown text. Rewording an entry of programActionTexts
    // means rewording it here too.
    if (action == QLatin1String("Erase All") || action == QLatin1String("Lock All")
        || action == QLatin1String("Unlock All"))
        return ActionInput::Nothing;
    if (action == QLatin1String("Erase Range") || action == QLatin1String("Lock Range")
        || action == QLatin1String("Unlock Range"))
        return ActionInput::Range;
    return ActionInput::File;
}

} // namespace TargetCommands
