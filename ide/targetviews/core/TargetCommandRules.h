// When the targets window's commands are offered: the eighteen named actions, the rule that
// enables each from the selected target, the connected target and the debug state, and the
// actions of the program dialog that a memory interface's capabilities allow.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

class TargetInterface;
class TargetMemoryInterface;

namespace TargetCommands {

// The actions in creation order; the numbers index actionNames and ActionStates.
enum Action {
    Properties,
    ConnectSelected,
    DisconnectSelected,
    DisconnectConnected,
    ReconnectSelected,
    ReconnectConnected,
    ResetSelected,
    ResetConnected,
    BlankCheckAll,
    EraseAll,
    EraseRange,
    LockAll,
    LockRange,
    UnlockAll,
    UnlockRange,
    ExploreSelected,
    ProgramConnected,
    UploadConnected,
    ActionCount
};

// "TargetProperties", "TargetConnectSelected", ... in the order of Action.
extern const std::array<const char *, ActionCount> actionNames;

// What the rules look at, taken from the targets as they are now.
struct TargetFacts
{
    bool exists = false;
    bool connected = false;
    unsigned capabilities = 0;
    bool canJTAG = false;        // a JTAG-capable target whose connection can drive JTAG
    bool hasMemoryInterfaces = false;

    // The facts of a target (null: none). canJTAG and the memory interfaces are asked only
    // where a rule needs them.
    static TargetFacts of(TargetInterface *target);
};

using ActionStates = std::array<bool, ActionCount>;

// The enabled state of every action. busy: a debug session is in progress.
ActionStates actionStates(const TargetFacts &selected, const TargetFacts &connected, bool busy);

// The program dialog's actions in their fixed order.
extern const std::array<const char *, 13> programActionTexts;

// The capabilities of a memory interface that decide the program actions.
struct MemoryCapabilities
{
    bool eraseRange = false, eraseAll = false, lockRange = false, lockAll = false, unlockRange = false,
         unlockAll = false;
    static MemoryCapabilities of(const TargetMemoryInterface *memory);
};

// The actions offered for a memory interface, in the fixed order.
QStringList programActions(const MemoryCapabilities &memory);

// What a program action works on.
enum class ActionInput { File, Nothing, Range };
ActionInput programActionInput(const QString &action);

} // namespace TargetCommands
