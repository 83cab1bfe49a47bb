// One entry of the simulator's decode cache: an instruction decoded once into the handler that
// executes it and the fields the decoder cut out, so that executing it again needs neither the
// classification nor the decoder's dispatch.
#pragma once

#include "arm/architecture/ARMArchitecture.h"

#include <cstdint>

class ARMInstructionSetSimulatorWithRegisters;

struct ARMPredecodedInstruction {
    using Handler = void (*)(ARMInstructionSetSimulatorWithRegisters &,
                             const ARMPredecodedInstruction &);
    enum Kind : std::uint8_t { None = 0, ARMOpcode = 1, Thumb16 = 2, Thumb32 = 3 };

    // The entry holds the instruction of this kind and opcode at this address (a 32-bit Thumb
    // opcode is first halfword << 16 | second halfword).
    bool holds(std::uint32_t at, std::uint32_t op, Kind k) const
    {
        return address == at && opcode == op && kind == k;
    }

    std::uint32_t address = 0xFFFFFFFFu;
    std::uint32_t opcode = 0;
    Handler handler = nullptr;
    Kind kind = None;
    // The decoder callback the entry makes (its place in the callback list), kNoCallback where
    // the entry makes none or decides at run time.
    static constexpr std::uint8_t kNoCallback = 0xFF;
    std::uint8_t callback = kNoCallback;
    // For a simulator that runs from its cache without fetching (ARMProgramSimulator): the
    // halfword after the instruction, as memory held it when the entry was confirmed.
    std::uint16_t nextUnit = 0;
    // The callback's arguments in order (booleans as 0/1, signed offsets as their bits), or the
    // fields a specialised handler chose to keep.
    std::uint32_t args[10] = {};
    // The low half of the memory's code generation in which the entry was confirmed to hold what
    // memory holds, its bytes and nextUnit watched; 0 for none (ARMPredecode sets 0).
    std::uint32_t generation = 0;
};
static_assert(sizeof(ARMPredecodedInstruction) == 64, "one entry a cache line");

// Decodes opcode as an instruction of this kind for the architecture into entry's handler and
// arguments; address, opcode and kind are the caller's to set.
void ARMPredecode(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                  ARMPredecodedInstruction::Kind kind, std::uint32_t opcode,
                  ARMPredecodedInstruction &entry);

// What a Thumb entry can do beyond its registers, flags and data memory, for a runner that
// executes straight-line runs of entries with one check for the run: Continues where the
// instruction cannot write r15, change the status register's state, mode, IT or mask bits,
// or stop the run (it may still raise a memory fault); IfThen for IT, which sets the IT bits
// for the instructions after it; Ends for everything else.
enum class ARMPredecodedFlow : std::uint8_t { Ends, Continues, IfThen };
ARMPredecodedFlow ARMPredecodedFlowOf(const ARMPredecodedInstruction &entry);
// Whether a Thumb entry can write data memory (every entry but those known not to).
bool ARMPredecodedMayWriteMemory(const ARMPredecodedInstruction &entry);
// For an entry copied into a block (ARMInstructionBlocks), in which the mode does not change:
// the register file's slot of each register in the block's mode, kNone where a register must
// take the register interface (r15; r8..r12 in FIQ mode; r13 written on Cortex-M), the
// status register's mask, whether the core is a Cortex-M one, and whether the simulator may
// model a system control space of its own that its inline accesses could reach (false where it
// is known to model none, or to keep that space's page out of its direct tables: its loads and
// stores then test nothing for that space).
struct ARMBlockContext {
    static constexpr std::uint8_t kNone = 0xFF;
    std::uint8_t readSlot[16];
    std::uint8_t writeSlot[16];
    std::uint32_t psrMask;
    bool cortexM = true;
    bool systemSpace = true;
};
// Replaces the entry's handler, for the hottest forms, by one that reaches the registers in
// their slots, with the flag setting of the 16-bit forms fixed (outsideIT: the entry runs
// outside IT). Everything else is left as it is. The handler needs a plain register file;
// returns whether it was replaced (such handlers read neither r15 nor the instruction's address).
bool ARMSpecialiseForBlock(ARMPredecodedInstruction &entry, const ARMBlockContext &context,
                           bool outsideIT);
// For two entries of a block in a row (first before branch), both on a block's handler: where
// branch is a branch to a target below the exception return values and first one of the
// register operations, gives first the handler that also takes the branch (the branch then
// needs no run of its own: running it after changes nothing) and returns true; else changes
// nothing and returns false.
bool ARMFuseWithBranch(ARMPredecodedInstruction &first, ARMPredecodedInstruction &branch);
// For entries of a block that run one after another with nothing looking at the registers
// between them (Plain entries before a fast block's tail): where a run of Thumb-2 AND and BIC,
// ORR, or EOR with a modified immediate, none setting flags, each writes the register it reads
// (x = x op imm, the same slot), gives the first of the run the one operation that does what
// the whole run does and the others a handler that does nothing. Returns the entries so
// emptied.
unsigned ARMFoldImmediateRuns(ARMPredecodedInstruction *entries, unsigned count);
// For the entries of a fast block (all Plain but the last, which only announces; entries[count - 1]
// its tail, not yet fused with the entry before it), which run one after another with nothing
// looking at the registers between them: gives each register operation whose flags are all
// written again by a later register operation of the block, with only register operations
// between them and none of them reading a flag, the handler of the same operation without the
// flags (a compare or test that then does nothing: the handler that does nothing). Nothing can
// see the flags so dropped: no register operation faults, ends the block or stops the core, and
// the block runs whole or not at all (a run that stops inside it steps the decode cache's
// entries, not the block's). Returns the entries so changed.
unsigned ARMDropDeadFlags(ARMPredecodedInstruction *entries, unsigned count);
// The index of the entry that completes the writes of N, Z, C and V where the count entries (on
// a block's handlers, before ARMDropDeadFlags) write them all before anything reads one of
// them, with only register operations (none of which faults, ends the block or reads the step
// state) and loads, stores and divides on a block's handler (whose accesses that leave plain
// memory, and divides by zero, go through beforeFullAccess first, which writes them all: none
// of them after an entry that writes one) before it; else count.
unsigned ARMFlagsWrittenAt(const ARMPredecodedInstruction *entries, unsigned count);
// For the count entries before a fast block's tail (entries[count]), all on a block's handler,
// that run one after another: makes them and the tail a chain that the first one's chain
// handler runs whole (ARMBlockHandlers::chainOf), the pc set to fallThrough before the tail.
// Returns false, and leaves the first one without a chain, where count is 0 or an entry's
// handler has no chained form. An entry under a condition (ARMBlockHandlers::underCondition,
// its handler in its chain) takes the link that runs its handler where the condition passes.
bool ARMChainEntries(ARMPredecodedInstruction *entries, unsigned count, std::uint32_t fallThrough);
// For the count chained entries before a fast block's tail, once their links are final: the
// second, third and fourth entry of the block on the same register operation's link (of those
// that have copies) take copies of it, each at a jump site of its own, so that every site of a
// block's chain jumps to one successor (a loop's repeated ADD, say, no longer jumps from one
// place to two or three handlers in turn, which a predictor by the jump's address misses).
void ARMSpreadJumpSites(ARMPredecodedInstruction *entries, unsigned count);
// For the tail of a fast block, on a handler that takes the block's branch (fused with it, or
// the branch itself), where the entries before it are chained by ARMChainEntries or it is alone
// (the block's first entry): gives it the form that leads into the next block's chain by itself
// within the runner's budget (ARMBlockHandlers::linkTail; for a compare or subtraction fused
// with its branch, linkCompare), and a tail alone the chain handler that sets the pc to
// fallThrough first. Returns false, and changes nothing, where the tail has
// no such form.
// A compare's tail whose branch goes back to start, the block's own address, takes the form for
// a loop of one block (ARMBlockHandlers::loopCompare), with flags 0 where it writes the flags
// as it turns the block again, 1 where it owes them to the block (its flagsAt is an entry), 2
// where nothing can see them before that entry (flagsUnseen).
bool ARMLinkChain(ARMPredecodedInstruction &tail, bool alone, std::uint32_t fallThrough,
                  std::uint32_t start, unsigned flags);
// For a fast block of length entries chained whole whose tail (entries[lead]) leads on by itself:
// where it is a loop of one block that stores through an index register and steps it (a store
// with a register offset of another register's value at another base, ADD of another register to
// the index, a compare of the index with an immediate or another register fused with the branch
// back to the block's start), gives its first entry the link that turns the loop in one call
// while its branch is taken (ARMBlockHandlers::storeLoop) and returns true; else changes
// nothing and returns false.
bool ARMTurnStoreLoop(ARMPredecodedInstruction *entries, unsigned length, unsigned lead);
// The same for a loop of one block that is a bit field's mask and the operation on it (one link,
// the operation right before the tail) and a count stepped down by the tail (SUBS of an
// immediate fused with the branch back), the field's source, the operation's second operand and
// its result one register, the mask and the counter two others (a bitwise CRC's bit loop):
// ARMBlockHandlers::maskLoop.
bool ARMTurnMaskLoop(ARMPredecodedInstruction *entries, unsigned length, unsigned lead);
// The same for a fast block with one side exit that scans memory (ARMBlockHandlers::scanLoop):
// ADD of an immediate to an index; a compare of the index with an immediate and the side exit;
// MOV of a pointer into a copy; ADD of an immediate to the copy into the pointer; a load through
// the copy; a compare of the loaded value with an immediate fused with the branch back, the index,
// the copy, the pointer and the value four registers. Keeps the side exit's condition in its
// entry's args[5].
bool ARMTurnScanLoop(ARMPredecodedInstruction *entries, unsigned length, unsigned lead);
// The same for a fast block with two side exits that moves words up while they are above a key
// (an insertion sort's inner loop: ARMBlockHandlers::insertLoop): SUBS of an immediate from a
// position into the next one; a word load of a value through a pointer; CMP of the key with the
// value and the first side exit; a word store of the value through the pointer, post-indexed;
// CMP of the next position with an immediate and the second side exit; MOV of the next position
// into the position fused with the branch back, the five registers distinct. Keeps the side
// exits' conditions in their entries' args[5].
bool ARMTurnInsertLoop(ARMPredecodedInstruction *entries, unsigned length, unsigned lead);
// Whether the count entries are all register operations on a block's handlers (none reaches
// memory, faults, ends the block or reads the step state).
bool ARMOnlyRegisterOperations(const ARMPredecodedInstruction *entries, unsigned count);
// Whether the count entries (count > 0, handlers as a block's entries are made, before fusing)
// are register operations that neither read nor write a flag, the last a branch that reads none
// (B, CBZ, CBNZ): ARMInstructionBlock::flagsPass.
bool ARMPassesFlagsThrough(const ARMPredecodedInstruction *entries, unsigned count);
// Whether the entry is on a block's branch handler, with its target and condition (14 always).
bool ARMBlockBranchTarget(const ARMPredecodedInstruction &entry, std::uint32_t &target,
                          unsigned &condition);
// Whether a fast block that starts at start may go on after the entry, on a block's handler that
// would end it: a conditional branch (B<c>, CBZ, CBNZ) to a target below the exception return
// values, forward, or back to before start (a loop's own branch back to the block's start or
// into it, taken far more than not, ends its block), which is then one of the block's side exits
// (ARMInstructionBlock::exits).
bool ARMBlockMaySideExit(const ARMPredecodedInstruction &entry, std::uint32_t start);
// The number of instructions an IT entry makes conditional (1..4).
unsigned ARMPredecodedITLength(const ARMPredecodedInstruction &entry);
// The IT state (ITSTATE[7:0]: first condition, mask) an IT entry sets.
unsigned ARMPredecodedITState(const ARMPredecodedInstruction &entry);
