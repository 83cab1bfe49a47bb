// The choice of block handlers: the handler of a block's entry that reaches the registers in their
// slots of the block's mode, chosen for the hottest forms.
#include "arm/isa/sim/ARMBlockHandlers.h"
#include "arm/isa/sim/ARMPredecodeSupport.h"

#include <initializer_list>

using namespace ARMPredecoding;

namespace {


#define DRAVO_BLOCK_TABLE(name, count, handler)                                                   \
    constexpr auto name = byOperation<count>([](auto k) -> Entry::Handler {                      \
        return &ARMBlockHandlers::handler<decltype(k)::value>;                                   \
    })
// The memory handlers by whether the simulator may model a system control space.
#define DRAVO_BLOCK_MEMORY_TABLE(name, count, handler)                                            \
    constexpr std::array<std::array<Entry::Handler, count>, 2> name = {                           \
        byOperation<count>([](auto k) -> Entry::Handler {                                         \
            return &ARMBlockHandlers::handler<decltype(k)::value, false>;                         \
        }),                                                                                       \
        byOperation<count>([](auto k) -> Entry::Handler {                                         \
            return &ARMBlockHandlers::handler<decltype(k)::value, true>;                          \
        })}
DRAVO_BLOCK_TABLE(kBlockShifted, 256, shiftedRegister);
DRAVO_BLOCK_TABLE(kBlockModified, 64, modifiedImmediate);
// Its logical operations with S (op < 5) whose immediate gives no carry.
DRAVO_BLOCK_TABLE(kBlockModifiedKeepingCarry, 20, modifiedKeepingCarry);
DRAVO_BLOCK_TABLE(kBlockImmediate8, 8, immediate8);
DRAVO_BLOCK_TABLE(kBlockShiftByImmediate, 6, shiftByImmediate);
DRAVO_BLOCK_TABLE(kBlockAddSubtract, 8, addSubtract);
DRAVO_BLOCK_TABLE(kBlockDataProcessingRegister, 32, dataProcessingRegister);
DRAVO_BLOCK_TABLE(kBlockSpecial, 3, special);
DRAVO_BLOCK_TABLE(kBlockExtend, 4, extend);
DRAVO_BLOCK_MEMORY_TABLE(kBlockOffset, 32, offset);
DRAVO_BLOCK_MEMORY_TABLE(kBlockPostIndexed, 16, postIndexed);
DRAVO_BLOCK_MEMORY_TABLE(kBlockPreIndexed, 16, preIndexed);
DRAVO_BLOCK_MEMORY_TABLE(kBlockRegisterOffset, 32, registerOffset);
DRAVO_BLOCK_MEMORY_TABLE(kBlockAbsolute, 16, absolute);
DRAVO_BLOCK_MEMORY_TABLE(kBlockMultiple, 32, multiple);
DRAVO_BLOCK_MEMORY_TABLE(kBlockPair, 8, pair);
DRAVO_BLOCK_TABLE(kBlockMultiply, 3, multiply);
DRAVO_BLOCK_TABLE(kBlockDivide, 2, divide);
DRAVO_BLOCK_TABLE(kBlockMultiplyLong, 2, multiplyLong);
DRAVO_BLOCK_TABLE(kBlockMove16, 2, move16);
DRAVO_BLOCK_TABLE(kBlockAddImmediate, 2, addImmediate);
DRAVO_BLOCK_TABLE(kBlockBranch, 15, branch);
DRAVO_BLOCK_TABLE(kBlockExtendAdd, 16, extendAdd);
DRAVO_BLOCK_TABLE(kBlockBitFieldExtract, 2, bitFieldExtract);
DRAVO_BLOCK_TABLE(kBlockCompareZeroBranch, 2, compareZeroBranch);
DRAVO_BLOCK_TABLE(kBlockBranchExchange, 2, branchExchange);
#undef DRAVO_BLOCK_TABLE
#undef DRAVO_BLOCK_MEMORY_TABLE

// The handlers of the register operations (none reaches memory, reads the step state or can
// fault), each with its counterpart that also takes the branch after it (thenBranch), at the
// same index.
template <const auto &Table, std::size_t... I>
constexpr auto thenBranchTable(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::thenBranch<Table[I]>...};
}
struct FusedTable {
    const Entry::Handler *handlers;
    const Entry::Handler *fused;
    std::size_t size;
};
#define DRAVO_FUSED_TABLE(name)                                                                   \
    constexpr auto name##ThenBranch =                                                             \
        thenBranchTable<name>(std::make_index_sequence<name.size()>())
DRAVO_FUSED_TABLE(kBlockShifted);
DRAVO_FUSED_TABLE(kBlockModified);
DRAVO_FUSED_TABLE(kBlockModifiedKeepingCarry);
DRAVO_FUSED_TABLE(kBlockImmediate8);
DRAVO_FUSED_TABLE(kBlockShiftByImmediate);
DRAVO_FUSED_TABLE(kBlockAddSubtract);
DRAVO_FUSED_TABLE(kBlockDataProcessingRegister);
DRAVO_FUSED_TABLE(kBlockSpecial);
DRAVO_FUSED_TABLE(kBlockExtend);
DRAVO_FUSED_TABLE(kBlockMultiply);
DRAVO_FUSED_TABLE(kBlockMultiplyLong);
DRAVO_FUSED_TABLE(kBlockMove16);
DRAVO_FUSED_TABLE(kBlockAddImmediate);
DRAVO_FUSED_TABLE(kBlockExtendAdd);
DRAVO_FUSED_TABLE(kBlockBitFieldExtract);
#undef DRAVO_FUSED_TABLE
#define DRAVO_FUSED_ROW(name) FusedTable{name.data(), name##ThenBranch.data(), name.size()}
constexpr FusedTable kFusedTables[] = {
    DRAVO_FUSED_ROW(kBlockShifted),     DRAVO_FUSED_ROW(kBlockModified),
    DRAVO_FUSED_ROW(kBlockModifiedKeepingCarry),
    DRAVO_FUSED_ROW(kBlockImmediate8),  DRAVO_FUSED_ROW(kBlockShiftByImmediate),
    DRAVO_FUSED_ROW(kBlockAddSubtract), DRAVO_FUSED_ROW(kBlockDataProcessingRegister),
    DRAVO_FUSED_ROW(kBlockSpecial),     DRAVO_FUSED_ROW(kBlockExtend),
    DRAVO_FUSED_ROW(kBlockMultiply),    DRAVO_FUSED_ROW(kBlockMultiplyLong),
    DRAVO_FUSED_ROW(kBlockMove16),      DRAVO_FUSED_ROW(kBlockAddImmediate),
    DRAVO_FUSED_ROW(kBlockExtendAdd),   DRAVO_FUSED_ROW(kBlockBitFieldExtract),
};
#undef DRAVO_FUSED_ROW

// The fused handlers and the branches as the tail of a block that leads into the next by
// itself (linkTail), at the same index.
template <const auto &Table, std::size_t... I>
constexpr auto linkTailTable(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::linkTail<Table[I]>...};
}
template <const auto &Table, std::size_t... I>
constexpr auto tailAloneTable(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::tailAlone<Table[I]>...};
}
#define DRAVO_LINK_TABLE(name)                                                                    \
    constexpr auto name##Link = linkTailTable<name>(std::make_index_sequence<name.size()>());    \
    constexpr auto name##Alone = tailAloneTable<name##Link>(std::make_index_sequence<name.size()>())
DRAVO_LINK_TABLE(kBlockShiftedThenBranch);
DRAVO_LINK_TABLE(kBlockModifiedThenBranch);
DRAVO_LINK_TABLE(kBlockModifiedKeepingCarryThenBranch);
DRAVO_LINK_TABLE(kBlockImmediate8ThenBranch);
DRAVO_LINK_TABLE(kBlockShiftByImmediateThenBranch);
DRAVO_LINK_TABLE(kBlockAddSubtractThenBranch);
DRAVO_LINK_TABLE(kBlockDataProcessingRegisterThenBranch);
DRAVO_LINK_TABLE(kBlockSpecialThenBranch);
DRAVO_LINK_TABLE(kBlockExtendThenBranch);
DRAVO_LINK_TABLE(kBlockMultiplyThenBranch);
DRAVO_LINK_TABLE(kBlockMultiplyLongThenBranch);
DRAVO_LINK_TABLE(kBlockMove16ThenBranch);
DRAVO_LINK_TABLE(kBlockAddImmediateThenBranch);
DRAVO_LINK_TABLE(kBlockExtendAddThenBranch);
DRAVO_LINK_TABLE(kBlockBitFieldExtractThenBranch);
DRAVO_LINK_TABLE(kBlockBranch);
DRAVO_LINK_TABLE(kBlockBranchExchange);
#undef DRAVO_LINK_TABLE
struct LinkTable {
    const Entry::Handler *handlers;
    const Entry::Handler *link;
    const Entry::Handler *alone;
    std::size_t size;
};
#define DRAVO_LINK_ROW(name) LinkTable{name.data(), name##Link.data(), name##Alone.data(), name.size()}
constexpr LinkTable kLinkTables[] = {
    DRAVO_LINK_ROW(kBlockShiftedThenBranch),     DRAVO_LINK_ROW(kBlockModifiedThenBranch),
    DRAVO_LINK_ROW(kBlockModifiedKeepingCarryThenBranch),
    DRAVO_LINK_ROW(kBlockImmediate8ThenBranch),  DRAVO_LINK_ROW(kBlockShiftByImmediateThenBranch),
    DRAVO_LINK_ROW(kBlockAddSubtractThenBranch), DRAVO_LINK_ROW(kBlockDataProcessingRegisterThenBranch),
    DRAVO_LINK_ROW(kBlockSpecialThenBranch),     DRAVO_LINK_ROW(kBlockExtendThenBranch),
    DRAVO_LINK_ROW(kBlockMultiplyThenBranch),    DRAVO_LINK_ROW(kBlockMultiplyLongThenBranch),
    DRAVO_LINK_ROW(kBlockMove16ThenBranch),      DRAVO_LINK_ROW(kBlockAddImmediateThenBranch),
    DRAVO_LINK_ROW(kBlockExtendAddThenBranch),   DRAVO_LINK_ROW(kBlockBitFieldExtractThenBranch),
    DRAVO_LINK_ROW(kBlockBranch),
    // BX and BLX: of the blocks at their targets, the one they led into last (a return's own
    // call site, or a call through a table to the function called last).
    DRAVO_LINK_ROW(kBlockBranchExchange),
};
#undef DRAVO_LINK_ROW

// The compares and subtractions fused with their branch whose linking tail takes the branch
// from the operands and writes the flags only where they may be read (linkCompare), by the
// branch's condition: the handler as fused (thenBranch) and the source of its operands.
template <unsigned Source, std::size_t... C>
constexpr auto compareLinkRow(std::index_sequence<C...>)
{
    return std::array<Entry::Handler, sizeof...(C)>{&ARMBlockHandlers::linkCompare<Source, C>...};
}
template <const auto &Row, std::size_t... C>
constexpr auto compareAloneRow(std::index_sequence<C...>)
{
    return std::array<Entry::Handler, sizeof...(C)>{&ARMBlockHandlers::tailAlone<Row[C]>...};
}
#define DRAVO_COMPARE_ROW(name, source)                                                           \
    constexpr auto name##Link = compareLinkRow<source>(std::make_index_sequence<15>());           \
    constexpr auto name##Alone = compareAloneRow<name##Link>(std::make_index_sequence<15>())
DRAVO_COMPARE_ROW(kCompareImmediate8, 0);  // CMP Rn, #imm8
DRAVO_COMPARE_ROW(kSubtractImmediate8, 1); // SUBS Rdn, #imm8
DRAVO_COMPARE_ROW(kCompareModified, 2);    // CMP.W Rn, #imm
DRAVO_COMPARE_ROW(kSubtractModified, 3);   // SUBS.W Rd, Rn, #imm
DRAVO_COMPARE_ROW(kCompareRegister, 4);    // CMP Rn, Rm
DRAVO_COMPARE_ROW(kCompareSpecial, 5);     // CMP of any registers
#undef DRAVO_COMPARE_ROW
// And where the branch goes back to the block's own start (loopCompare), by what becomes of
// the flags: written (0), owed to the block (1), or neither (2: nothing sees them).
template <unsigned Source, unsigned Owes, std::size_t... C>
constexpr auto loopCompareRow(std::index_sequence<C...>)
{
    return std::array<Entry::Handler, sizeof...(C)>{
        &ARMBlockHandlers::loopCompare<Source, unsigned(C), Owes>...};
}
template <unsigned Source> constexpr auto loopCompareRows()
{
    return std::array<std::array<Entry::Handler, 15>, 3>{
        loopCompareRow<Source, 0>(std::make_index_sequence<15>()),
        loopCompareRow<Source, 1>(std::make_index_sequence<15>()),
        loopCompareRow<Source, 2>(std::make_index_sequence<15>())};
}
constexpr std::array<std::array<std::array<Entry::Handler, 15>, 3>, 6> kLoopCompares = {
    loopCompareRows<0>(), loopCompareRows<1>(), loopCompareRows<2>(),
    loopCompareRows<3>(), loopCompareRows<4>(), loopCompareRows<5>()};
// CMP Rn, #0 fused with its branch (kCompareImmediate8's with a zero immediate) as a linking
// tail, and as the tail of a loop that writes its flags (Owes 0): the compare with zero's flags
// (C set, V clear) and branch, without a subtraction's. A loop tail that owes its flags or
// leaves them unseen keeps kLoopCompares' (the loops turned in one call look for those).
constexpr auto kCompareZeroLink = compareLinkRow<6>(std::make_index_sequence<15>());
constexpr auto kLoopComparesZero = loopCompareRow<6, 0>(std::make_index_sequence<15>());
struct CompareRow {
    Entry::Handler fused;
    const Entry::Handler *link;
    const Entry::Handler *alone;
};
#define DRAVO_COMPARE_ROW(name, fused) CompareRow{fused, name##Link.data(), name##Alone.data()}
constexpr CompareRow kCompareRows[] = {
    DRAVO_COMPARE_ROW(kCompareImmediate8, kBlockImmediate8ThenBranch[3]),
    DRAVO_COMPARE_ROW(kSubtractImmediate8, kBlockImmediate8ThenBranch[7]),
    DRAVO_COMPARE_ROW(kCompareModified, kBlockModifiedThenBranch[55]),
    DRAVO_COMPARE_ROW(kSubtractModified, kBlockModifiedThenBranch[54]),
    DRAVO_COMPARE_ROW(kCompareRegister, kBlockDataProcessingRegisterThenBranch[21]),
    DRAVO_COMPARE_ROW(kCompareSpecial, kBlockSpecialThenBranch[1]),
};
#undef DRAVO_COMPARE_ROW

// Each handler that may run before a fast block's tail with its chained form (chained), at the
// same index.
template <const auto &Table, std::size_t... I>
constexpr auto chainedTable(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::chained<Table[I]>...};
}
// And with the form that links to the tail (chainedToTail).
template <const auto &Table, std::size_t... I>
constexpr auto toTailTable(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::chainedToTail<Table[I]>...};
}
#define DRAVO_CHAINED_TABLE(name)                                                                 \
    constexpr auto name##Chained = chainedTable<name>(std::make_index_sequence<name.size()>());   \
    constexpr auto name##ToTail = toTailTable<name>(std::make_index_sequence<name.size()>())
// The memory handlers' own links (ARMBlockHandlers::goOn): chained (1) and to the tail (2), by
// whether the simulator may model a system control space.
#define DRAVO_LINKED_MEMORY_TABLE(name, count, handler, link)                                     \
    constexpr std::array<std::array<Entry::Handler, count>, 2> name = {                           \
        byOperation<count>([](auto k) -> Entry::Handler {                                         \
            return &ARMBlockHandlers::handler<decltype(k)::value, false, link>;                   \
        }),                                                                                       \
        byOperation<count>([](auto k) -> Entry::Handler {                                         \
            return &ARMBlockHandlers::handler<decltype(k)::value, true, link>;                    \
        })}
#define DRAVO_LINKED_MEMORY_TABLES(name, count, handler)                                          \
    DRAVO_LINKED_MEMORY_TABLE(name##Chained, count, handler, 1);                                  \
    DRAVO_LINKED_MEMORY_TABLE(name##ToTail, count, handler, 2)
DRAVO_CHAINED_TABLE(kBlockShifted);
DRAVO_CHAINED_TABLE(kBlockModified);
DRAVO_CHAINED_TABLE(kBlockModifiedKeepingCarry);
DRAVO_CHAINED_TABLE(kBlockImmediate8);
DRAVO_CHAINED_TABLE(kBlockShiftByImmediate);
DRAVO_CHAINED_TABLE(kBlockAddSubtract);
DRAVO_CHAINED_TABLE(kBlockDataProcessingRegister);
DRAVO_CHAINED_TABLE(kBlockSpecial);
DRAVO_CHAINED_TABLE(kBlockExtend);
DRAVO_CHAINED_TABLE(kBlockMultiply);
// The divides' own links, whose divide by zero goes on along the chain out of line.
constexpr std::array<Entry::Handler, 2> kBlockDivideChained = {&ARMBlockHandlers::divideLinked<0, 1>,
                                                               &ARMBlockHandlers::divideLinked<1, 1>};
constexpr std::array<Entry::Handler, 2> kBlockDivideToTail = {&ARMBlockHandlers::divideLinked<0, 2>,
                                                              &ARMBlockHandlers::divideLinked<1, 2>};
DRAVO_CHAINED_TABLE(kBlockMultiplyLong);
DRAVO_CHAINED_TABLE(kBlockMove16);
DRAVO_CHAINED_TABLE(kBlockAddImmediate);
DRAVO_CHAINED_TABLE(kBlockExtendAdd);
DRAVO_CHAINED_TABLE(kBlockBitFieldExtract);
DRAVO_LINKED_MEMORY_TABLES(kBlockOffset, 32, offset);
DRAVO_LINKED_MEMORY_TABLES(kBlockPostIndexed, 16, postIndexed);
DRAVO_LINKED_MEMORY_TABLES(kBlockPreIndexed, 16, preIndexed);
DRAVO_LINKED_MEMORY_TABLES(kBlockRegisterOffset, 32, registerOffset);
DRAVO_LINKED_MEMORY_TABLES(kBlockAbsolute, 16, absolute);
DRAVO_LINKED_MEMORY_TABLES(kBlockMultiple, 32, multiple);
DRAVO_LINKED_MEMORY_TABLES(kBlockPair, 8, pair);
#undef DRAVO_CHAINED_TABLE
#undef DRAVO_LINKED_MEMORY_TABLE
#undef DRAVO_LINKED_MEMORY_TABLES
// The side exits (ARMBlockHandlers::sideExit) of the conditional branches (conditions 0..13)
// and of CBZ and CBNZ (14, 15), as links and as the link before the tail.
template <int Link, std::size_t... I> constexpr auto sideExitTable(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::sideExit<unsigned(I), Link>...};
}
constexpr auto kSideExits = sideExitTable<1>(std::make_index_sequence<16>());
constexpr auto kSideExitsToTail = sideExitTable<2>(std::make_index_sequence<16>());
constexpr Entry::Handler kDone[] = {&ARMBlockHandlers::done};
constexpr Entry::Handler kDoneChained[] = {&ARMBlockHandlers::chained<&ARMBlockHandlers::done>};
constexpr Entry::Handler kDoneToTail[] = {
    &ARMBlockHandlers::chainedToTail<&ARMBlockHandlers::done>};
// A handler with its chained form and its form that links to the tail, at the same index.
struct ChainedTable {
    const Entry::Handler *handlers;
    const Entry::Handler *chained;
    const Entry::Handler *toTail;
    std::size_t size;
};
#define DRAVO_CHAINED_ROW(name)                                                                   \
    ChainedTable{name.data(), name##Chained.data(), name##ToTail.data(), name.size()}
#define DRAVO_CHAINED_MEMORY_ROWS(name)                                                           \
    ChainedTable{name[0].data(), name##Chained[0].data(), name##ToTail[0].data(), name[0].size()}, \
        ChainedTable{name[1].data(), name##Chained[1].data(), name##ToTail[1].data(), name[1].size()}
constexpr ChainedTable kChainedTables[] = {
    DRAVO_CHAINED_ROW(kBlockShifted),
    DRAVO_CHAINED_ROW(kBlockModified),
    DRAVO_CHAINED_ROW(kBlockModifiedKeepingCarry),
    DRAVO_CHAINED_ROW(kBlockImmediate8),
    DRAVO_CHAINED_ROW(kBlockShiftByImmediate),
    DRAVO_CHAINED_ROW(kBlockAddSubtract),
    DRAVO_CHAINED_ROW(kBlockDataProcessingRegister),
    DRAVO_CHAINED_ROW(kBlockSpecial),
    DRAVO_CHAINED_ROW(kBlockExtend),
    DRAVO_CHAINED_ROW(kBlockMultiply),
    DRAVO_CHAINED_ROW(kBlockDivide),
    DRAVO_CHAINED_ROW(kBlockMultiplyLong),
    DRAVO_CHAINED_ROW(kBlockMove16),
    DRAVO_CHAINED_ROW(kBlockAddImmediate),
    DRAVO_CHAINED_ROW(kBlockExtendAdd),
    DRAVO_CHAINED_ROW(kBlockBitFieldExtract),
    DRAVO_CHAINED_MEMORY_ROWS(kBlockOffset),
    DRAVO_CHAINED_MEMORY_ROWS(kBlockPostIndexed),
    DRAVO_CHAINED_MEMORY_ROWS(kBlockPreIndexed),
    DRAVO_CHAINED_MEMORY_ROWS(kBlockRegisterOffset),
    DRAVO_CHAINED_MEMORY_ROWS(kBlockAbsolute),
    DRAVO_CHAINED_MEMORY_ROWS(kBlockMultiple),
    DRAVO_CHAINED_MEMORY_ROWS(kBlockPair),
    ChainedTable{kDone, kDoneChained, kDoneToTail, 1},
    // A conditional branch before the tail is a side exit (never the branch always, 14).
    ChainedTable{kBlockBranch.data(), kSideExits.data(), kSideExitsToTail.data(), 14},
    ChainedTable{kBlockCompareZeroBranch.data(), kSideExits.data() + 14,
                 kSideExitsToTail.data() + 14, 2},
};
#undef DRAVO_CHAINED_ROW
#undef DRAVO_CHAINED_MEMORY_ROWS

// The register operations' links with their copies at jump sites of their own (copies 1 to 3 of
// ARMBlockHandlers::chained), at the same index.
template <const auto &Table, unsigned Copy, std::size_t... I>
constexpr auto chainedCopyTable(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::chained<Table[I], Copy>...};
}
#define DRAVO_COPIES_TABLE(name)                                                                  \
    constexpr std::array<std::array<Entry::Handler, name.size()>, 3> name##Copies = {            \
        chainedCopyTable<name, 1>(std::make_index_sequence<name.size()>()),                       \
        chainedCopyTable<name, 2>(std::make_index_sequence<name.size()>()),                       \
        chainedCopyTable<name, 3>(std::make_index_sequence<name.size()>())}
DRAVO_COPIES_TABLE(kBlockShifted);
DRAVO_COPIES_TABLE(kBlockModified);
DRAVO_COPIES_TABLE(kBlockImmediate8);
DRAVO_COPIES_TABLE(kBlockShiftByImmediate);
DRAVO_COPIES_TABLE(kBlockAddSubtract);
DRAVO_COPIES_TABLE(kBlockDataProcessingRegister);
DRAVO_COPIES_TABLE(kBlockSpecial);
DRAVO_COPIES_TABLE(kBlockExtend);
DRAVO_COPIES_TABLE(kBlockMultiply);
DRAVO_COPIES_TABLE(kBlockMultiplyLong);
DRAVO_COPIES_TABLE(kBlockMove16);
DRAVO_COPIES_TABLE(kBlockAddImmediate);
DRAVO_COPIES_TABLE(kBlockExtendAdd);
DRAVO_COPIES_TABLE(kBlockBitFieldExtract);
#undef DRAVO_COPIES_TABLE
struct CopiesTable {
    const Entry::Handler *chained;
    const Entry::Handler *copies[3];
    std::size_t size;
};
#define DRAVO_COPIES_ROW(name)                                                                    \
    CopiesTable{name##Chained.data(),                                                             \
                {name##Copies[0].data(), name##Copies[1].data(), name##Copies[2].data()},         \
                name.size()}
constexpr CopiesTable kCopiesTables[] = {
    DRAVO_COPIES_ROW(kBlockShifted),     DRAVO_COPIES_ROW(kBlockModified),
    DRAVO_COPIES_ROW(kBlockImmediate8),  DRAVO_COPIES_ROW(kBlockShiftByImmediate),
    DRAVO_COPIES_ROW(kBlockAddSubtract), DRAVO_COPIES_ROW(kBlockDataProcessingRegister),
    DRAVO_COPIES_ROW(kBlockSpecial),     DRAVO_COPIES_ROW(kBlockExtend),
    DRAVO_COPIES_ROW(kBlockMultiply),    DRAVO_COPIES_ROW(kBlockMultiplyLong),
    DRAVO_COPIES_ROW(kBlockMove16),      DRAVO_COPIES_ROW(kBlockAddImmediate),
    DRAVO_COPIES_ROW(kBlockExtendAdd),   DRAVO_COPIES_ROW(kBlockBitFieldExtract),
};
#undef DRAVO_COPIES_ROW

// Copy `copy` (1 to 3) of a register operation's link, else null.
Entry::Handler chainedCopyOf(Entry::Handler link, unsigned copy)
{
    for (const CopiesTable &table : kCopiesTables)
        for (std::size_t i = 0; i < table.size; ++i)
            if (link == table.chained[i])
                return table.copies[copy - 1][i];
    return nullptr;
}

// The chained form of a handler that may run before a fast block's tail (toTail: the form that
// links to the tail), else null.
Entry::Handler chainedFormOf(Entry::Handler handler, bool toTail)
{
    for (const ChainedTable &table : kChainedTables)
        for (std::size_t i = 0; i < table.size; ++i)
            if (handler == table.handlers[i])
                return toTail ? table.toTail[i] : table.chained[i];
    return nullptr;
}

// The links of the register operations and the loads and stores under a condition (an IT's
// instructions folded into their block, ARMBlockHandlers::chainedIf), at the same index as
// their handler.
template <const auto &Table, std::size_t... I>
constexpr auto chainedIfTable(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::chainedIf<Table[I]>...};
}
template <const auto &Table, std::size_t... I>
constexpr auto chainedIfToTailTable(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::chainedIfToTail<Table[I]>...};
}
// The memory forms under a condition, from their own links (a table of two rows, by whether
// the simulator may model a system control space: the row is a parameter of its own, since a
// reference to a row is not taken as a template argument by every compiler).
template <const auto &Table, std::size_t Row, int Link, std::size_t... I>
constexpr auto linkedIfRowTable(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::linkedIf<Table[Row][I], Link>...};
}
#define DRAVO_CONDITIONAL_TABLE(name)                                                             \
    constexpr auto name##If = chainedIfTable<name>(std::make_index_sequence<name.size()>());      \
    constexpr auto name##IfToTail = chainedIfToTailTable<name>(std::make_index_sequence<name.size()>())
#define DRAVO_CONDITIONAL_MEMORY_TABLE(name)                                                      \
    constexpr auto name##If0 =                                                                    \
        linkedIfRowTable<name##Chained, 0, 1>(std::make_index_sequence<name[0].size()>());        \
    constexpr auto name##If1 =                                                                    \
        linkedIfRowTable<name##Chained, 1, 1>(std::make_index_sequence<name[1].size()>());        \
    constexpr auto name##IfToTail0 =                                                              \
        linkedIfRowTable<name##ToTail, 0, 2>(std::make_index_sequence<name[0].size()>());         \
    constexpr auto name##IfToTail1 =                                                              \
        linkedIfRowTable<name##ToTail, 1, 2>(std::make_index_sequence<name[1].size()>())
DRAVO_CONDITIONAL_TABLE(kBlockShifted);
DRAVO_CONDITIONAL_TABLE(kBlockModified);
DRAVO_CONDITIONAL_TABLE(kBlockModifiedKeepingCarry);
DRAVO_CONDITIONAL_TABLE(kBlockImmediate8);
DRAVO_CONDITIONAL_TABLE(kBlockShiftByImmediate);
DRAVO_CONDITIONAL_TABLE(kBlockAddSubtract);
DRAVO_CONDITIONAL_TABLE(kBlockDataProcessingRegister);
DRAVO_CONDITIONAL_TABLE(kBlockSpecial);
DRAVO_CONDITIONAL_TABLE(kBlockExtend);
DRAVO_CONDITIONAL_TABLE(kBlockMultiply);
DRAVO_CONDITIONAL_TABLE(kBlockMove16);
DRAVO_CONDITIONAL_TABLE(kBlockAddImmediate);
DRAVO_CONDITIONAL_TABLE(kBlockExtendAdd);
DRAVO_CONDITIONAL_TABLE(kBlockBitFieldExtract);
DRAVO_CONDITIONAL_MEMORY_TABLE(kBlockOffset);
DRAVO_CONDITIONAL_MEMORY_TABLE(kBlockPreIndexed);
DRAVO_CONDITIONAL_MEMORY_TABLE(kBlockPostIndexed);
DRAVO_CONDITIONAL_MEMORY_TABLE(kBlockRegisterOffset);
#define DRAVO_CONDITIONAL_ROW(name)                                                               \
    ChainedTable{name.data(), name##If.data(), name##IfToTail.data(), name.size()}
#define DRAVO_CONDITIONAL_MEMORY_ROWS(name)                                                       \
    ChainedTable{name[0].data(), name##If0.data(), name##IfToTail0.data(), name[0].size()},       \
        ChainedTable{name[1].data(), name##If1.data(), name##IfToTail1.data(), name[1].size()}
constexpr ChainedTable kConditionalTables[] = {
    DRAVO_CONDITIONAL_ROW(kBlockShifted),
    DRAVO_CONDITIONAL_ROW(kBlockModified),
    DRAVO_CONDITIONAL_ROW(kBlockModifiedKeepingCarry),
    DRAVO_CONDITIONAL_ROW(kBlockImmediate8),
    DRAVO_CONDITIONAL_ROW(kBlockShiftByImmediate),
    DRAVO_CONDITIONAL_ROW(kBlockAddSubtract),
    DRAVO_CONDITIONAL_ROW(kBlockDataProcessingRegister),
    DRAVO_CONDITIONAL_ROW(kBlockSpecial),
    DRAVO_CONDITIONAL_ROW(kBlockExtend),
    DRAVO_CONDITIONAL_ROW(kBlockMultiply),
    DRAVO_CONDITIONAL_ROW(kBlockMove16),
    DRAVO_CONDITIONAL_ROW(kBlockAddImmediate),
    DRAVO_CONDITIONAL_ROW(kBlockExtendAdd),
    DRAVO_CONDITIONAL_ROW(kBlockBitFieldExtract),
    DRAVO_CONDITIONAL_MEMORY_ROWS(kBlockOffset),
    DRAVO_CONDITIONAL_MEMORY_ROWS(kBlockPreIndexed),
    DRAVO_CONDITIONAL_MEMORY_ROWS(kBlockPostIndexed),
    DRAVO_CONDITIONAL_MEMORY_ROWS(kBlockRegisterOffset),
};
#undef DRAVO_CONDITIONAL_TABLE
#undef DRAVO_CONDITIONAL_MEMORY_TABLE
#undef DRAVO_CONDITIONAL_ROW
#undef DRAVO_CONDITIONAL_MEMORY_ROWS

// The link of a handler under a condition (toTail: the one that links to the tail), else null.
Entry::Handler conditionalFormOf(Entry::Handler handler, bool toTail)
{
    for (const ChainedTable &table : kConditionalTables)
        for (std::size_t i = 0; i < table.size; ++i)
            if (handler == table.handlers[i])
                return toTail ? table.toTail[i] : table.chained[i];
    return nullptr;
}

} // namespace

// The folded operations' links over the 1..3 emptied entries after them (chainedOver), by the
// operation (AND, ORR, EOR: kBlockModified op << 2) and the entries skipped.
template <unsigned Op, std::size_t... I> constexpr auto chainedOverRow(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{
        &ARMBlockHandlers::chainedOver<kBlockModified[Op << 2], I + 1>...};
}
constexpr std::array<Entry::Handler, 3> kFoldedOver[] = {
    chainedOverRow<0>(std::make_index_sequence<3>()),
    chainedOverRow<2>(std::make_index_sequence<3>()),
    chainedOverRow<4>(std::make_index_sequence<3>()),
};
constexpr unsigned kFoldedOps[] = {0, 2, 4};

namespace {

// The compares and subtractions fused with a side exit after them (compareExit), by the source
// of their operands (as for linkCompare), flags and tail (Flags << 1 | ToTail: Flags 0 left out,
// 1 written, 2 owed), and condition.
template <unsigned Source, unsigned Flags, bool ToTail, std::size_t... C>
constexpr auto compareExitRow(std::index_sequence<C...>)
{
    return std::array<Entry::Handler, sizeof...(C)>{
        &ARMBlockHandlers::compareExit<Source, unsigned(C), Flags, ToTail>...};
}
template <unsigned Source> constexpr auto compareExitRows()
{
    constexpr auto conditions = std::make_index_sequence<14>();
    return std::array<std::array<Entry::Handler, 14>, 6>{
        compareExitRow<Source, 0, false>(conditions), compareExitRow<Source, 0, true>(conditions),
        compareExitRow<Source, 1, false>(conditions), compareExitRow<Source, 1, true>(conditions),
        compareExitRow<Source, 2, false>(conditions), compareExitRow<Source, 2, true>(conditions)};
}
constexpr std::array<std::array<std::array<Entry::Handler, 14>, 6>, 6> kCompareExits = {
    compareExitRows<0>(), compareExitRows<1>(), compareExitRows<2>(),
    compareExitRows<3>(), compareExitRows<4>(), compareExitRows<5>()};

// The source of a compare's or subtraction's operands (linkCompare), by its handler; -1 for
// another handler.
int compareSourceOf(Entry::Handler h)
{
    const Entry::Handler sources[] = {kBlockImmediate8[3],  kBlockImmediate8[7],
                                      kBlockModified[55],   kBlockModified[54],
                                      kBlockDataProcessingRegister[21], kBlockSpecial[1]};
    for (int i = 0; i < 6; ++i)
        if (h == sources[i])
            return i;
    return -1;
}

// Whether the entries from `from` to `count` write N, Z, C and V again before anything reads
// them, with only register operations up to there; overTransfers: or with loads and stores on
// a block's handler too, all before the first operation that writes a flag. at: the entry that
// writes the last of them.
bool flagsWrittenAgain(const Entry *entries, unsigned from, unsigned count, bool overTransfers,
                       unsigned &at);

// The links that run two entries of a chain in a row, by the first one's Key and by where they go
// on (along the chain, to the tail).
constexpr Entry::Handler kDivideRemainders[2][2] = {
    {&ARMBlockHandlers::divideRemainder<0, 1>, &ARMBlockHandlers::divideRemainder<0, 2>},
    {&ARMBlockHandlers::divideRemainder<1, 1>, &ARMBlockHandlers::divideRemainder<1, 2>}};

// And the signed division by a constant (divideByConstant).
constexpr Entry::Handler kDivideByConstant[2] = {&ARMBlockHandlers::divideByConstant<1>,
                                                 &ARMBlockHandlers::divideByConstant<2>};

// And the bit field's mask and the operation on it (maskThenOperate), by the field's sign, the
// operation (kMaskOperations, by shift types LSL, LSR, ASR) and where the chain goes on.
constexpr unsigned kMaskOperations[] = {0, 2, 4, 8, 13}; // AND, ORR, EOR, ADD, SUB
template <unsigned Key, int Link, std::size_t... I>
constexpr auto maskThenOperateRow(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{&ARMBlockHandlers::maskThenOperate<
        Key, (kMaskOperations[I / 3] << 4) | (unsigned(I % 3) << 2), Link>...};
}
constexpr std::array<Entry::Handler, 15> kMaskThenOperate[2][2] = {
    {maskThenOperateRow<0, 1>(std::make_index_sequence<15>()),
     maskThenOperateRow<0, 2>(std::make_index_sequence<15>())},
    {maskThenOperateRow<1, 1>(std::make_index_sequence<15>()),
     maskThenOperateRow<1, 2>(std::make_index_sequence<15>())}};

// UDIV or SDIV q, n, m at i, then MLS d, m, q, n (or d, q, m, n): the remainder, with q neither
// n nor m (which the MLS reads as they were before the divide). The entries it runs, or 0.
unsigned fuseRemainder(Entry *entries, unsigned i, unsigned count)
{
    const Entry &first = entries[i], &second = entries[i + 1];
    for (unsigned key = 0; key < 2; ++key) {
        if (first.handler != kBlockDivide[key] || second.handler != kBlockMultiply[2])
            continue;
        const unsigned q = first.args[0], n = first.args[1], m = first.args[2];
        const bool product = (second.args[1] == m && second.args[2] == q)
                             || (second.args[1] == q && second.args[2] == m);
        if (!product || second.args[3] != n || q == n || q == m)
            return 0;
        ARMBlockHandlers::setChain(entries[i], kDivideRemainders[key][i + 2 == count ? 1 : 0]);
        return 2;
    }
    return 0;
}

// SMULL lo, hi, m, n at i; MOV t, x, ASR #31 (the shifted-register MOV without flags); RSB q, t,
// hi, ASR #k (without flags, k 1..31, an amount 0 being 32). The entries it runs, or 0.
unsigned fuseDivideByConstant(Entry *entries, unsigned i, unsigned count)
{
    if (i + 2 >= count || entries[i].handler != kBlockMultiplyLong[1])
        return 0;
    const Entry &sign = entries[i + 1], &quotient = entries[i + 2];
    constexpr unsigned kMoveAsr = 2 << 4 | 2 << 2 | 1, kReverseSubtractAsr = 14 << 4 | 2 << 2;
    if (sign.handler != kBlockShifted[kMoveAsr] || sign.args[3] != 31
        || quotient.handler != kBlockShifted[kReverseSubtractAsr] || quotient.args[3] == 0
        || quotient.args[3] > 31)
        return 0;
    ARMBlockHandlers::setChain(entries[i], kDivideByConstant[i + 3 == count ? 1 : 0]);
    return 3;
}

// SBFX or UBFX d, x at i; AND d, d, #imm (and the entries its run emptied, which do nothing);
// then AND, ORR, EOR, ADD or SUB y, d, z by LSL, LSR or ASR, without flags. The field's entry
// keeps the operation's distance in its args[2] (which its handler does not read). The entries
// it runs, or 0.
unsigned fuseMaskThenOperate(Entry *entries, unsigned i, unsigned count)
{
    const Entry &first = entries[i], &second = entries[i + 1];
    const unsigned d = first.args[0];
    for (unsigned key = 0; key < 2; ++key) {
        if (first.handler != kBlockBitFieldExtract[key])
            continue;
        if (second.handler != kBlockModified[0] || second.args[0] != d || second.args[1] != d)
            return 0;
        unsigned k = i + 2;
        while (k < count && entries[k].handler == &ARMBlockHandlers::done)
            ++k;
        if (k == count || entries[k].args[1] != d)
            return 0;
        for (unsigned operation = 0; operation < 15; ++operation)
            if (entries[k].handler
                == kBlockShifted[kMaskOperations[operation / 3] << 4 | (operation % 3) << 2]) {
                entries[i].args[2] = k - i;
                ARMBlockHandlers::setChain(entries[i],
                                           kMaskThenOperate[key][k + 1 == count ? 1 : 0][operation]);
                return k + 1 - i;
            }
        return 0;
    }
    return 0;
}

// Gives the first of the entries in a row (of the count before the tail) that are a known group
// the link that runs them all; the others keep their own links (which a group's uncommon path
// goes on with), and all keep their handlers.
void fuseChainGroups(Entry *entries, unsigned count)
{
    for (unsigned i = 0; i + 1 < count;) {
        unsigned run = fuseRemainder(entries, i, count);
        if (run == 0)
            run = fuseMaskThenOperate(entries, i, count);
        if (run == 0)
            run = fuseDivideByConstant(entries, i, count);
        i += run ? run : 1;
    }
}

} // namespace

bool ARMChainEntries(Entry *entries, unsigned count, std::uint32_t fallThrough)
{
    if (count == 0)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        // An entry under a condition keeps its handler in its chain until it is chained.
        const Entry::Handler chained =
            entries[i].handler == &ARMBlockHandlers::underCondition
                ? conditionalFormOf(ARMBlockHandlers::chainOf(entries[i]), i + 1 == count)
                : chainedFormOf(entries[i].handler, i + 1 == count);
        if (!chained) {
            ARMBlockHandlers::setChain(entries[0], nullptr);
            return false;
        }
        ARMBlockHandlers::setChain(entries[i], chained);
    }
    // A folded operation whose emptied entries are followed by another link (not the tail)
    // jumps over them: they do nothing.
    for (unsigned i = 0; i + 1 < count; ++i) {
        unsigned skip = 0;
        while (i + 1 + skip < count && entries[i + 1 + skip].handler == &ARMBlockHandlers::done)
            ++skip;
        if (skip == 0 || skip > 3 || i + 1 + skip == count)
            continue;
        for (unsigned k = 0; k < 3; ++k)
            if (entries[i].handler == kBlockModified[kFoldedOps[k] << 2])
                ARMBlockHandlers::setChain(entries[i], kFoldedOver[k][skip - 1]);
        i += skip;
    }
    // A compare right before a side exit takes the exit too: one link for both, the exit taken
    // from the operands, and the flags left out where it goes on and they are written again.
    for (unsigned i = 0; i + 1 < count; ++i) {
        std::uint32_t target;
        unsigned condition;
        const int source = compareSourceOf(entries[i].handler);
        if (source < 0 || !ARMBlockBranchTarget(entries[i + 1], target, condition) || condition >= 14)
            continue;
        // The flags left out, else owed up to the entry that writes them again (args[7], which
        // no block handler reads: a compare is never the chain's last link), else written.
        unsigned at = 0;
        unsigned flags = 1;
        if (flagsWrittenAgain(entries, i + 2, count, false, at)) {
            flags = 0;
        } else if (flagsWrittenAgain(entries, i + 2, count, true, at)) {
            flags = 2;
            entries[i].args[7] = at;
        }
        ARMBlockHandlers::setChain(
            entries[i], kCompareExits[unsigned(source)][flags << 1 | (i + 2 == count ? 1 : 0)][condition]);
        ++i;
    }
    fuseChainGroups(entries, count);
    entries[count - 1].args[7] = fallThrough;
    return true;
}

void ARMSpreadJumpSites(Entry *entries, unsigned count)
{
    Entry::Handler links[ARMInstructionBlock::kMaxLength];
    count = std::min<unsigned>(count, ARMInstructionBlock::kMaxLength);
    for (unsigned i = 0; i < count; ++i) {
        links[i] = ARMBlockHandlers::chainOf(entries[i]);
        unsigned before = 0;
        for (unsigned k = 0; k < i; ++k)
            before += links[k] == links[i];
        if (before % 4 == 0)
            continue;
        if (const Entry::Handler copy = chainedCopyOf(links[i], before % 4))
            ARMBlockHandlers::setChain(entries[i], copy);
    }
}

namespace {

// The loops of one block that store through an index and step it (ARMBlockHandlers::storeLoop),
// by whether the simulator may model a system control space, the store (kStoreLoopKeyOrder:
// STRB.W, STRH.W, STR of either width, the 16-bit STRB and STRH), whether the limit is a
// register, and the condition.
template <bool Space, unsigned Key, bool RegisterLimit, std::size_t... C>
constexpr auto storeLoopRow(std::index_sequence<C...>)
{
    return std::array<Entry::Handler, sizeof...(C)>{
        &ARMBlockHandlers::storeLoop<Key, Space, RegisterLimit, unsigned(C)>...};
}
template <bool Space, unsigned Key> constexpr auto storeLoopRows()
{
    return std::array<std::array<Entry::Handler, 14>, 2>{
        storeLoopRow<Space, Key, false>(std::make_index_sequence<14>()),
        storeLoopRow<Space, Key, true>(std::make_index_sequence<14>())};
}
template <bool Space> constexpr auto storeLoopTables()
{
    return std::array<std::array<std::array<Entry::Handler, 14>, 2>, 5>{
        storeLoopRows<Space, 0>(), storeLoopRows<Space, 2>(), storeLoopRows<Space, 4>(),
        storeLoopRows<Space, 16>(), storeLoopRows<Space, 18>()};
}
constexpr std::array<std::array<std::array<Entry::Handler, 14>, 2>, 5> kStoreLoops[2] = {
    storeLoopTables<false>(), storeLoopTables<true>()};
constexpr unsigned kStoreLoopKeyOrder[] = {0, 2, 4, 16, 18};

// And those that store through a base they step (ARMBlockHandlers::steppedStoreLoop), by space,
// store (the first three of kStoreLoopKeyOrder), pre-indexed, register limit and condition.
template <bool Space, unsigned Key, bool Pre, bool RegisterLimit, std::size_t... C>
constexpr auto steppedStoreLoopRow(std::index_sequence<C...>)
{
    return std::array<Entry::Handler, sizeof...(C)>{
        &ARMBlockHandlers::steppedStoreLoop<Key, Space, Pre, RegisterLimit, unsigned(C)>...};
}
template <bool Space, unsigned Key> constexpr auto steppedStoreLoopRows()
{
    constexpr auto conditions = std::make_index_sequence<14>();
    return std::array<std::array<Entry::Handler, 14>, 4>{
        steppedStoreLoopRow<Space, Key, false, false>(conditions),
        steppedStoreLoopRow<Space, Key, false, true>(conditions),
        steppedStoreLoopRow<Space, Key, true, false>(conditions),
        steppedStoreLoopRow<Space, Key, true, true>(conditions)};
}
template <bool Space> constexpr auto steppedStoreLoopTables()
{
    return std::array<std::array<std::array<Entry::Handler, 14>, 4>, 3>{
        steppedStoreLoopRows<Space, 0>(), steppedStoreLoopRows<Space, 2>(),
        steppedStoreLoopRows<Space, 4>()};
}
constexpr std::array<std::array<std::array<Entry::Handler, 14>, 4>, 3> kSteppedStoreLoops[2] = {
    steppedStoreLoopTables<false>(), steppedStoreLoopTables<true>()};

// Whether tail is that of a loop of one block that compares the register `compared` (CMP with an
// immediate or another register, fused with the branch back, owing its flags to the block as it
// turns again), with its condition and whether the limit is a register.
bool storeLoopTail(const Entry &tail, unsigned compared, unsigned &condition, bool &registerLimit)
{
    const unsigned sources[] = {0, 2, 4, 5};
    for (const unsigned source : sources)
        for (unsigned c = 0; c < 14; ++c) {
            if (tail.handler != kLoopCompares[source][1][c])
                continue;
            const unsigned a = source == 0 || source == 4 ? tail.args[0] : tail.args[1];
            registerLimit = source >= 4;
            if (a != compared || (registerLimit && tail.args[2] == compared))
                return false;
            condition = c;
            return true;
        }
    return false;
}

} // namespace

bool ARMTurnStoreLoop(Entry *entries, unsigned length, unsigned lead)
{
    // A store with write-back of another register's value, then the tail that compares its base.
    if (length == 3 && lead == 1) {
        const Entry &store = entries[0];
        for (unsigned sp = 0; sp < 2; ++sp)
            for (unsigned k = 0; k < 3; ++k) // the 32-bit STRB, STRH, STR: none of 16 bits writes back
                for (unsigned pre = 0; pre < 2; ++pre) {
                    const auto &table = pre ? kBlockPreIndexed[sp] : kBlockPostIndexed[sp];
                    if (store.handler != table[kStoreLoopKeyOrder[k]])
                        continue;
                    unsigned condition;
                    bool registerLimit;
                    if (store.args[0] == store.args[1]
                        || !storeLoopTail(entries[1], store.args[1], condition, registerLimit))
                        return false;
                    ARMBlockHandlers::setChain(
                        entries[0],
                        kSteppedStoreLoops[sp][k][pre << 1 | (registerLimit ? 1 : 0)][condition]);
                    return true;
                }
        return false;
    }
    if (length != 4 || lead != 2)
        return false;
    const Entry &store = entries[0], &add = entries[1], &tail = entries[2];
    const unsigned index = store.args[2];
    // The store, through the index, of a value from another register at another base.
    int space = -1, key = -1;
    for (int sp = 0; sp < 2 && key < 0; ++sp)
        for (int k = 0; k < 5; ++k)
            if (store.handler == kBlockRegisterOffset[sp][kStoreLoopKeyOrder[k]]) {
                space = sp;
                key = k;
                break;
            }
    if (key < 0 || store.args[0] == index || store.args[1] == index)
        return false;
    // The step: ADD index, step (another register).
    if (add.handler != kBlockSpecial[0] || add.args[0] != index || add.args[2] == index)
        return false;
    // The tail: CMP of the index with an immediate or another register, fused with the branch
    // back to the start (a loop of one block) under its condition, owing its flags to the block
    // as it turns again (they are all the compare's, and the store before it may see them).
    const unsigned sources[] = {0, 2, 4, 5};
    for (const unsigned source : sources)
        for (unsigned condition = 0; condition < 14; ++condition) {
            if (tail.handler != kLoopCompares[source][1][condition])
                continue;
            const unsigned compared = source == 0 || source == 4 ? tail.args[0] : tail.args[1];
            const bool registerLimit = source >= 4;
            if (compared != index || (registerLimit && tail.args[2] == index))
                return false;
            ARMBlockHandlers::setChain(
                entries[0], kStoreLoops[space][unsigned(key)][registerLimit ? 1 : 0][condition]);
            return true;
        }
    return false;
}

namespace {

// The loops of one block of a bit field's mask, the operation on it and a count stepped down
// (ARMBlockHandlers::maskLoop), by the field's sign, the operation (as kMaskThenOperate's) and
// whether the condition is NE (a count down to 0) or another.
template <unsigned Key, unsigned Cond, std::size_t... I> constexpr auto maskLoopRow(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{
        &ARMBlockHandlers::maskLoop<Key, (kMaskOperations[I / 3] << 4) | (unsigned(I % 3) << 2), Cond>...};
}
constexpr std::array<Entry::Handler, 15> kMaskLoops[2][2] = {
    {maskLoopRow<0, 1>(std::make_index_sequence<15>()), maskLoopRow<0, 14>(std::make_index_sequence<15>())},
    {maskLoopRow<1, 1>(std::make_index_sequence<15>()), maskLoopRow<1, 14>(std::make_index_sequence<15>())}};

// The loops of one block that scan memory with their exit out of the block
// (ARMBlockHandlers::scanLoop), by whether the simulator may model a system control space and
// the load (kScanLoadKeys: LDRB, LDRH, LDR of either width, LDRSB, LDRSH) and whether the
// conditions are the common pair (the exit at EQ, the branch back at NE) or others.
constexpr unsigned kScanLoadKeys[] = {1, 3, 5, 7, 9, 11};
template <bool Space, unsigned ExitCond, unsigned Cond, std::size_t... I>
constexpr auto scanLoopRow(std::index_sequence<I...>)
{
    return std::array<Entry::Handler, sizeof...(I)>{
        &ARMBlockHandlers::scanLoop<kScanLoadKeys[I], Space, ExitCond, Cond>...};
}
constexpr std::array<Entry::Handler, 6> kScanLoops[2][2] = {
    {scanLoopRow<false, 0, 1>(std::make_index_sequence<6>()), scanLoopRow<false, 14, 14>(std::make_index_sequence<6>())},
    {scanLoopRow<true, 0, 1>(std::make_index_sequence<6>()), scanLoopRow<true, 14, 14>(std::make_index_sequence<6>())}};

// The loops of one block that move words up while they are above a key
// (ARMBlockHandlers::insertLoop), by whether the simulator may model a system control space,
// the key's compare (CMP of low registers, of any) and whether the exits' conditions are the
// common pair (CS, EQ) or others.
template <bool Space, unsigned Source>
constexpr std::array<Entry::Handler, 2> kInsertLoopPair = {
    &ARMBlockHandlers::insertLoop<Space, Source, 2, 0>,
    &ARMBlockHandlers::insertLoop<Space, Source, 14, 14>};
constexpr std::array<Entry::Handler, 2> kInsertLoops[2][2] = {
    {kInsertLoopPair<false, 4>, kInsertLoopPair<false, 5>},
    {kInsertLoopPair<true, 4>, kInsertLoopPair<true, 5>}};

// The condition of a compare's tail fused with its branch back that nothing sees the flags of
// (loopCompare's Owes 2), of one of the sources given, with the register it compares; false
// for another tail.
bool unseenLoopTail(const Entry &tail, std::initializer_list<unsigned> sources, unsigned &compared)
{
    for (const unsigned source : sources)
        for (unsigned c = 0; c < 14; ++c)
            if (tail.handler == kLoopCompares[source][2][c]) {
                // The condition is also the branch's (ARMFuseWithBranch), which the loop reads.
                if ((&tail)[1].args[5] != c)
                    return false;
                compared = source == 0 || source == 1 || source == 4 ? tail.args[0] : tail.args[1];
                return true;
            }
    return false;
}

} // namespace

bool ARMTurnMaskLoop(Entry *entries, unsigned length, unsigned lead)
{
    if (lead < 3 || length != lead + 2)
        return false;
    const Entry &field = entries[0];
    // The mask and the operation on it, the operation right before the tail.
    int key = -1, operation = -1;
    for (unsigned k = 0; k < 2; ++k)
        for (unsigned o = 0; o < 15; ++o)
            if (ARMBlockHandlers::chainOf(field) == kMaskThenOperate[k][1][o]) {
                key = int(k);
                operation = int(o);
            }
    if (key < 0 || field.args[2] + 1 != lead)
        return false;
    const Entry &op = entries[lead - 1], &tail = entries[lead];
    // The tail: SUBS of the counter and an immediate (the 16-bit form, or the 32-bit one into its
    // own register).
    unsigned counter;
    if (!unseenLoopTail(tail, {1, 3}, counter) || tail.args[0] != counter)
        return false;
    // The field's source, the operation's second operand and its result one register; the mask
    // and the counter others.
    const unsigned x = field.args[1], mask = field.args[0];
    if (op.args[0] != x || op.args[2] != x || op.args[1] != mask || mask == x || counter == x
        || counter == mask)
        return false;
    const bool countDown = (&tail)[1].args[5] == 1; // NE
    ARMBlockHandlers::setChain(entries[0], kMaskLoops[key][countDown ? 0 : 1][unsigned(operation)]);
    return true;
}

bool ARMTurnScanLoop(Entry *entries, unsigned length, unsigned lead)
{
    if (length != 8 || lead != 6)
        return false;
    const Entry &step = entries[0], &compare = entries[1], &copy = entries[3], &add = entries[4],
                &load = entries[5], &tail = entries[6];
    // ADD of an immediate to the index.
    if (step.handler != kBlockImmediate8[4] || ARMBlockHandlers::chainOf(step) != kBlockImmediate8Chained[4])
        return false;
    const unsigned index = step.args[0];
    // The compare of the index with an immediate and the side exit after it, as one link.
    const int source = compareSourceOf(compare.handler);
    std::uint32_t target;
    unsigned exitCondition;
    if ((source != 0 && source != 2) || !ARMBlockBranchTarget(entries[2], target, exitCondition)
        || exitCondition >= 14 || (source == 0 ? compare.args[0] : compare.args[1]) != index)
        return false;
    bool fused = false;
    for (unsigned flags = 0; flags < 3; ++flags)
        fused = fused || ARMBlockHandlers::chainOf(compare) == kCompareExits[unsigned(source)][flags << 1][exitCondition];
    if (!fused)
        return false;
    // MOV of the pointer into its copy, then ADD of an immediate to the copy into the pointer.
    const unsigned copied = copy.args[0], pointer = copy.args[2];
    if (copy.handler != kBlockSpecial[2] || add.args[0] != pointer || add.args[1] != copied)
        return false;
    if (add.handler != kBlockAddSubtract[6] && add.handler != kBlockAddSubtract[7]
        && add.handler != kBlockModified[8 << 2] && add.handler != kBlockModified[8 << 2 | 2])
        return false;
    // A load of the value through the copy.
    int space = -1, key = -1;
    for (int sp = 0; sp < 2; ++sp)
        for (int k = 0; k < 6; ++k)
            if (load.handler == kBlockOffset[sp][kScanLoadKeys[k]]) {
                space = sp;
                key = k;
            }
    if (key < 0 || load.args[1] != copied)
        return false;
    const unsigned value = load.args[0];
    // The tail: CMP of the value with an immediate, fused with the branch back.
    unsigned compared;
    if (!unseenLoopTail(tail, {0, 2}, compared) || compared != value)
        return false;
    const unsigned registers[] = {index, copied, pointer, value};
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = i + 1; j < 4; ++j)
            if (registers[i] == registers[j])
                return false;
    entries[2].args[5] = exitCondition; // which its side exit's link does not read
    const bool common = exitCondition == 0 && (&tail)[1].args[5] == 1; // EQ, NE
    ARMBlockHandlers::setChain(entries[0], kScanLoops[space][common ? 0 : 1][unsigned(key)]);
    return true;
}

bool ARMTurnInsertLoop(Entry *entries, unsigned length, unsigned lead)
{
    if (length != 9 || lead != 7)
        return false;
    const Entry &sub = entries[0], &load = entries[1], &compare = entries[2], &store = entries[4],
                &test = entries[5], &tail = entries[7], &back = entries[8];
    // SUBS of an immediate from the position into the next one (16-bit, setting the flags: the
    // handler leaves them to its chain's SUBS to write).
    if (sub.handler != kBlockAddSubtract[5] || ARMBlockHandlers::chainOf(sub) != kBlockAddSubtractChained[5])
        return false;
    const unsigned next = sub.args[0], position = sub.args[1];
    // A word load through the pointer at an offset.
    int space = -1;
    for (int sp = 0; sp < 2; ++sp)
        for (const unsigned k : {5u, 7u})
            if (load.handler == kBlockOffset[sp][k])
                space = sp;
    if (space < 0)
        return false;
    const unsigned value = load.args[0], pointer = load.args[1];
    // CMP of the key with the value and the first side exit after it, as one link.
    const int keySource = compareSourceOf(compare.handler);
    std::uint32_t target;
    unsigned exitCondition, leaveCondition;
    if ((keySource != 4 && keySource != 5) || !ARMBlockBranchTarget(entries[3], target, exitCondition)
        || exitCondition >= 14 || compare.args[2] != value)
        return false;
    const unsigned key = keySource == 4 ? compare.args[0] : compare.args[1];
    bool fused = false;
    for (unsigned flags = 0; flags < 3; ++flags)
        fused = fused || ARMBlockHandlers::chainOf(compare) == kCompareExits[unsigned(keySource)][flags << 1][exitCondition];
    if (!fused)
        return false;
    // A word store of the value through the pointer, post-indexed.
    if (store.handler != kBlockPostIndexed[space][4] && store.handler != kBlockPostIndexed[space][6])
        return false;
    if (store.args[0] != value || store.args[1] != pointer)
        return false;
    // CMP of the next position with an immediate and the second side exit, before the tail.
    const int testSource = compareSourceOf(test.handler);
    if ((testSource != 0 && testSource != 2) || !ARMBlockBranchTarget(entries[6], target, leaveCondition)
        || leaveCondition >= 14 || (testSource == 0 ? test.args[0] : test.args[1]) != next)
        return false;
    fused = false;
    for (unsigned flags = 0; flags < 3; ++flags)
        fused = fused || ARMBlockHandlers::chainOf(test) == kCompareExits[unsigned(testSource)][flags << 1 | 1][leaveCondition];
    if (!fused)
        return false;
    // The tail: MOV of the next position into the position, fused with the branch back.
    if (tail.handler != kBlockSpecialThenBranchLink[2] || tail.args[0] != position || tail.args[2] != next
        || back.args[5] != 14 || (back.args[3] & ~1u) != sub.address)
        return false;
    // Five registers of their own slots, lr among them where a compiler has no other left (the
    // block's handlers reach r0 to r14 in their slots and write none of sp's).
    const unsigned registers[] = {position, next, pointer, value, key};
    for (unsigned i = 0; i < 5; ++i) {
        if (registers[i] >= 15)
            return false;
        for (unsigned j = i + 1; j < 5; ++j)
            if (registers[i] == registers[j])
                return false;
    }
    // which their side exits' links do not read
    entries[3].args[5] = exitCondition;
    entries[6].args[5] = leaveCondition;
    const bool common = exitCondition == 2 && leaveCondition == 0; // CS, EQ
    ARMBlockHandlers::setChain(entries[0],
                               kInsertLoops[space][keySource == 4 ? 0 : 1][common ? 0 : 1]);
    return true;
}

bool ARMLinkChain(Entry &tail, bool alone, std::uint32_t fallThrough, std::uint32_t start,
                  unsigned flags)
{
    // A fused tail's branch is the entry after it, its condition in args[5].
    for (std::size_t source = 0; source < std::size(kCompareRows); ++source) {
        const CompareRow &row = kCompareRows[source];
        if (tail.handler == row.fused && (&tail)[1].args[5] <= 14) {
            const unsigned condition = (&tail)[1].args[5];
            tail.handler = row.link[condition];
            const bool zero = source == 0 && tail.args[3] == 0;
            if (!alone && zero)
                tail.handler = kCompareZeroLink[condition];
            if (!alone && ((&tail)[1].args[3] & ~1u) == start)
                tail.handler = zero && flags == 0 ? kLoopComparesZero[condition]
                                                  : kLoopCompares[source][flags][condition];
            if (alone) {
                ARMBlockHandlers::setChain(tail, row.alone[condition]);
                tail.args[7] = fallThrough;
            }
            return true;
        }
    }
    for (const LinkTable &table : kLinkTables)
        for (std::size_t i = 0; i < table.size; ++i)
            if (tail.handler == table.handlers[i]) {
                tail.handler = table.link[i];
                if (alone) {
                    ARMBlockHandlers::setChain(tail, table.alone[i]);
                    tail.args[7] = fallThrough;
                }
                return true;
            }
    return false;
}

bool ARMBlockBranchTarget(const Entry &e, std::uint32_t &target, unsigned &condition)
{
    for (unsigned c = 0; c < kBlockBranch.size(); ++c)
        if (e.handler == kBlockBranch[c]) {
            target = e.args[3];
            condition = c;
            return true;
        }
    return false;
}

bool ARMBlockMaySideExit(const Entry &e, std::uint32_t start)
{
    std::uint32_t target;
    unsigned condition;
    if (ARMBlockBranchTarget(e, target, condition)) {
        if (condition == 14)
            return false;
    } else if (e.handler == kBlockCompareZeroBranch[0] || e.handler == kBlockCompareZeroBranch[1]) {
        target = e.args[3];
    } else {
        return false;
    }
    // A branch back to the block's start or into the block is its loop's, taken far more than
    // not; one back to before the block most often leaves an inner loop whose block holds it
    // (a block whose side exit is taken often is made again without them for a while).
    return (target > e.address || target < start) && target < 0xFFFFFFF0u;
}

bool ARMFuseWithBranch(Entry &first, Entry &branch)
{
    std::uint32_t target;
    unsigned condition;
    if (&branch != &first + 1 || !ARMBlockBranchTarget(branch, target, condition)
        || target >= 0xFFFFFFF0u)
        return false;
    for (const FusedTable &table : kFusedTables)
        for (std::size_t i = 0; i < table.size; ++i)
            if (first.handler == table.handlers[i]) {
                first.handler = table.fused[i];
                branch.args[5] = condition;
                branch.args[6] =
                    branch.address + (branch.kind == ARMPredecodedInstruction::Thumb32 ? 4 : 2);
                return true;
            }
    return false;
}

unsigned ARMFoldImmediateRuns(Entry *entries, unsigned count)
{
    // The operations that fold, by their handler: AND and BIC into one AND, ORR, EOR (of
    // kBlockModified: op << 2, without S, not the MOV form of ORR).
    enum Fold { None, And, Or, Xor };
    const auto foldOf = [](const Entry &e, std::uint32_t &value) {
        if (e.args[0] != e.args[1])
            return None;
        if (e.handler == kBlockModified[0 << 2]) {
            value = e.args[3];
            return And;
        }
        if (e.handler == kBlockModified[1 << 2]) {
            value = ~e.args[3];
            return And;
        }
        if (e.handler == kBlockModified[2 << 2]) {
            value = e.args[3];
            return Or;
        }
        if (e.handler == kBlockModified[4 << 2]) {
            value = e.args[3];
            return Xor;
        }
        return None;
    };
    unsigned emptied = 0;
    for (unsigned i = 0; i + 1 < count;) {
        std::uint32_t value;
        const Fold fold = foldOf(entries[i], value);
        unsigned j = i + 1;
        if (fold != None) {
            for (std::uint32_t next; j < count && foldOf(entries[j], next) == fold
                                     && entries[j].args[0] == entries[i].args[0];
                 ++j) {
                if (fold == And)
                    value &= next;
                else if (fold == Or)
                    value |= next;
                else
                    value ^= next;
                entries[j].handler = &ARMBlockHandlers::done;
            }
        }
        if (j > i + 1) {
            entries[i].handler = kBlockModified[(fold == And ? 0u : fold == Or ? 2u : 4u) << 2];
            entries[i].args[3] = value;
            emptied += j - i - 1;
        }
        i = j;
    }
    return emptied;
}

namespace {

// What a register operation on a block's handler does with the flags: the flags it reads (any
// of them, kAllFlags: the scan below tells none apart) and writes (N, Z, C, V in bits 3..0), and
// the handler of the same operation without writing them (null where it has none).
constexpr unsigned kNZ = 0xC, kNZC = 0xE, kNZCV = 0xF, kAllFlags = 0xF;
struct FlagUse {
    bool registerOnly = false; // one of the register operations (else the scan stops at it)
    unsigned reads = 0, writes = 0;
    Entry::Handler withoutFlags = nullptr;
    unsigned readsWithout = 0; // what withoutFlags still reads
};

template <std::size_t N>
bool indexIn(const std::array<Entry::Handler, N> &table, Entry::Handler h, unsigned &key)
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == h) {
            key = unsigned(i);
            return true;
        }
    return false;
}

// The Thumb-2 data-processing operations (op 0..15) with S: what they write, and whether their
// result reads the carry (ADC, SBC).
unsigned thumb2Writes(unsigned op)
{
    return op < 5 ? kNZC : kNZCV;
}
bool thumb2ReadsCarry(unsigned op)
{
    return op == 10 || op == 11;
}
bool thumb2TestForm(unsigned op)
{
    return op == 0 || op == 4 || op == 8 || op == 13;
}

FlagUse flagUseOf(const Entry &e)
{
    const Entry::Handler h = e.handler;
    FlagUse u;
    u.registerOnly = true;
    unsigned k;
    if (h == &ARMBlockHandlers::done)
        return u;
    if (indexIn(kBlockImmediate8, h, k)) {
        // MOVS (NZ), CMP (NZCV whatever the flag bit), ADDS, SUBS (NZCV).
        const unsigned op = k >> 1;
        if (op == 1) {
            u.writes = kNZCV;
            u.withoutFlags = &ARMBlockHandlers::done;
        } else if (k & 1) {
            u.writes = op == 0 ? kNZ : kNZCV;
            u.withoutFlags = kBlockImmediate8[k & ~1u];
        }
        return u;
    }
    if (indexIn(kBlockAddSubtract, h, k)) {
        if (k & 1) {
            u.writes = kNZCV;
            u.withoutFlags = kBlockAddSubtract[k & ~1u];
        }
        return u;
    }
    if (indexIn(kBlockShiftByImmediate, h, k)) {
        // LSLS #0 keeps the carry: it reads it. LSRS and ASRS #0 shift by 32, and every other
        // shift takes the carry from the bits shifted out: none of them reads a flag.
        if (k & 1) {
            if ((k >> 1) == 0 && e.args[3] == 0)
                u.reads = kAllFlags;
            u.writes = kNZC;
            u.withoutFlags = kBlockShiftByImmediate[k & ~1u];
        }
        return u;
    }
    if (indexIn(kBlockDataProcessingRegister, h, k)) {
        const unsigned op = k >> 1;
        const bool flags = (k & 1) != 0;
        const bool shift = op == 2 || op == 3 || op == 4 || op == 7;
        const bool carryIn = op == 5 || op == 6; // ADC, SBC
        if (carryIn)
            u.reads = u.readsWithout = kAllFlags;
        if (op == 8) { // TST
            u.writes = kNZ;
            u.withoutFlags = &ARMBlockHandlers::done;
        } else if (op == 10 || op == 11) { // CMP, CMN
            u.writes = kNZCV;
            u.withoutFlags = &ARMBlockHandlers::done;
        } else if (flags) {
            u.writes = shift ? kNZC : (carryIn || op == 9) ? kNZCV : kNZ;
            if (shift)
                u.reads = kAllFlags; // a shift by 0 keeps the carry
            u.withoutFlags = kBlockDataProcessingRegister[k & ~1u];
        }
        return u;
    }
    if (indexIn(kBlockSpecial, h, k)) {
        if (k == 1) { // CMP of any registers
            u.writes = kNZCV;
            u.withoutFlags = &ARMBlockHandlers::done;
        }
        return u;
    }
    if (indexIn(kBlockModifiedKeepingCarry, h, k)) {
        // A logical operation with S whose immediate gives no carry: N and Z, the carry kept.
        const unsigned op = k >> 2;
        u.writes = kNZ;
        u.withoutFlags = thumb2TestForm(op) && (k & 1) ? &ARMBlockHandlers::done : kBlockModified[k & ~2u];
        return u;
    }
    if (indexIn(kBlockModified, h, k)) {
        // Key op << 2 | S << 1 | variant; a logical operation's carry is the expansion's
        // (args[5]) or the flag's.
        const unsigned op = k >> 2;
        const bool S = (k >> 1) & 1, variant = k & 1;
        if (thumb2ReadsCarry(op))
            u.reads = u.readsWithout = kAllFlags;
        if (S) {
            // A logical operation keeps the carry where the immediate gives none.
            u.writes = op < 5 && !e.args[5] ? kNZ : thumb2Writes(op);
            u.withoutFlags = thumb2TestForm(op) && variant ? &ARMBlockHandlers::done
                                                           : kBlockModified[k & ~2u];
        }
        return u;
    }
    if (indexIn(kBlockShifted, h, k)) {
        // Key op << 4 | type << 2 | S << 1 | variant; the shifter's carry may be the flag's, and
        // ROR #0 (RRX) shifts it in.
        const unsigned op = k >> 4, type = (k >> 2) & 3;
        const bool S = (k >> 1) & 1, variant = k & 1;
        if (thumb2ReadsCarry(op) || type == 3)
            u.reads = u.readsWithout = kAllFlags;
        if (S) {
            u.writes = thumb2Writes(op);
            // A logical operation's carry is the shifter's: the flag's only by LSL #0 (and RRX,
            // above).
            if (op < 5 && type == 0 && e.args[3] == 0)
                u.reads = kAllFlags;
            u.withoutFlags = thumb2TestForm(op) && variant ? &ARMBlockHandlers::done
                                                           : kBlockShifted[k & ~2u];
        }
        return u;
    }
    if (indexIn(kBlockBranch, h, k)) {
        if (k != 14)
            u.reads = kAllFlags;
        return u;
    }
    if (indexIn(kBlockCompareZeroBranch, h, k)) {
        // Before a block's tail it is a side exit: where it passes the chain leaves the block
        // there, and what runs next may read any flag.
        u.reads = kAllFlags;
        return u;
    }
    if (indexIn(kBlockExtend, h, k) || indexIn(kBlockMultiply, h, k)
        || indexIn(kBlockMultiplyLong, h, k) || indexIn(kBlockMove16, h, k)
        || indexIn(kBlockAddImmediate, h, k) || indexIn(kBlockExtendAdd, h, k)
        || indexIn(kBlockBitFieldExtract, h, k))
        return u;
    return FlagUse{};
}

} // namespace

unsigned ARMDropDeadFlags(Entry *entries, unsigned count)
{
    // From the end back: dead holds the flags that a later register operation writes before
    // anything reads them, with only register operations between (none at the block's end:
    // the next block, an exception entry or the debugger may read them all).
    unsigned dead = 0, dropped = 0;
    for (unsigned i = count; i-- > 0;) {
        const FlagUse u = flagUseOf(entries[i]);
        if (!u.registerOnly) {
            dead = 0;
            continue;
        }
        if (u.writes != 0 && (u.writes & ~dead) == 0 && u.withoutFlags) {
            entries[i].handler = u.withoutFlags;
            ++dropped;
            dead &= ~u.readsWithout;
            continue;
        }
        dead = (dead | u.writes) & ~u.reads;
    }
    return dropped;
}

namespace {

// Whether h is a load or store on a block's handler (which reads no flag).
bool blockDivide(Entry::Handler h)
{
    return h == kBlockDivide[0] || h == kBlockDivide[1];
}
bool blockTransfer(Entry::Handler h)
{
    unsigned k;
    for (unsigned space = 0; space < 2; ++space)
        if (indexIn(kBlockOffset[space], h, k) || indexIn(kBlockPostIndexed[space], h, k)
            || indexIn(kBlockPreIndexed[space], h, k) || indexIn(kBlockRegisterOffset[space], h, k)
            || indexIn(kBlockAbsolute[space], h, k) || indexIn(kBlockMultiple[space], h, k)
            || indexIn(kBlockPair[space], h, k))
            return true;
    return false;
}

} // namespace

namespace {

bool flagsWrittenAgain(const Entry *entries, unsigned from, unsigned count, bool overTransfers,
                       unsigned &at)
{
    unsigned written = 0;
    for (unsigned i = from; i < count; ++i) {
        const FlagUse u = flagUseOf(entries[i]);
        if (!u.registerOnly) {
            // A load or store whose access leaves plain memory writes the flags owed first, all
            // four: over none an entry before it wrote already.
            if (overTransfers && written == 0 && blockTransfer(entries[i].handler))
                continue;
            return false;
        }
        if ((u.reads & ~written) != 0)
            return false;
        written |= u.writes;
        if (written == kNZCV) {
            at = i;
            return true;
        }
    }
    return false;
}

} // namespace

bool ARMOnlyRegisterOperations(const Entry *entries, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        if (!flagUseOf(entries[i]).registerOnly)
            return false;
    return true;
}

bool ARMPassesFlagsThrough(const Entry *entries, unsigned count)
{
    // The tail, which ends the block, only so (a CBZ or CBNZ there reads none).
    for (unsigned i = 0; i + 1 < count; ++i) {
        const FlagUse u = flagUseOf(entries[i]);
        if (!u.registerOnly || u.reads != 0 || u.writes != 0)
            return false;
    }
    const Entry::Handler tail = entries[count - 1].handler;
    return tail == kBlockBranch[14] || tail == kBlockCompareZeroBranch[0]
           || tail == kBlockCompareZeroBranch[1];
}

unsigned ARMFlagsWrittenAt(const Entry *entries, unsigned count)
{
    unsigned written = 0;
    for (unsigned i = 0; i < count; ++i) {
        const FlagUse u = flagUseOf(entries[i]);
        if (!u.registerOnly) {
            // A load or store whose access leaves plain memory writes the flags owed first
            // (beforeFullAccess), all four: over flags an entry before it wrote already. So
            // does a divide by zero, before the core's hook that may trap.
            if ((blockTransfer(entries[i].handler) || blockDivide(entries[i].handler)) && written == 0)
                continue;
            return count;
        }
        if ((u.reads & ~written) != 0)
            return count;
        written |= u.writes;
        if (written == kNZCV)
            return i;
    }
    return count;
}

bool ARMSpecialiseForBlock(Entry &e, const ARMBlockContext &context, bool outsideIT)
{
    if (e.callback == Entry::kNoCallback)
        return false;
    const std::uint32_t a[10] = {e.args[0], e.args[1], e.args[2], e.args[3],
                                 e.args[4], e.args[5], e.args[6], e.args[7],
                                 e.args[8], e.args[9]};
    constexpr std::uint8_t none = ARMBlockContext::kNone;
    const auto read = [&](unsigned n) { return context.readSlot[n & 15]; };
    const auto write = [&](unsigned n) { return context.writeSlot[n & 15]; };
    const unsigned flags = outsideIT ? 1 : 0;
    const unsigned space = context.systemSpace ? 1 : 0;
    // Installs handler with destination d, operands n and m (slots), value v; false where a
    // register has no slot.
    const auto install = [&](Entry::Handler handler, unsigned d, unsigned n, unsigned m,
                             std::uint32_t v) {
        if (d == none || n == none || m == none)
            return;
        e.handler = handler;
        e.args[0] = d;
        e.args[1] = n;
        e.args[2] = m;
        e.args[3] = v;
        e.args[4] = context.psrMask;
    };
    const std::uint8_t any = 0; // an operand the form does not read
    const std::uint32_t pc = (e.address + 4) & ~3u; // the aligned PC an instruction reads
    const Entry::Handler before = e.handler;
    [&] {
    switch (Callback(e.callback)) {
    case Callback::Thumb2DataProcessingWithConstantShift: { // op, S, Rn, Rd, imm5, type, Rm
        const unsigned op = a[0] & 15;
        if (op == 6)
            return;
        const bool testForm = a[1] && a[3] == 15 && (op == 0 || op == 4 || op == 8 || op == 13);
        const bool noRn = (op == 2 || op == 3) && a[2] == 15;
        const unsigned key = op << 4 | (a[5] & 3) << 2 | (a[1] ? 2 : 0) | (testForm || noRn);
        install(kBlockShifted[key], testForm ? any : write(a[3]), noRn ? any : read(a[2]),
                read(a[6]), a[4] & 31);
        return;
    }
    case Callback::Thumb2DataProcessingModified12BitImmediate: { // op, S, Rn, Rd, imm12
        const unsigned op = a[0] & 15;
        const bool testForm = a[1] && a[3] == 15 && (op == 0 || op == 4 || op == 8 || op == 13);
        const bool noRn = (op == 2 || op == 3) && a[2] == 15;
        bool valid = false, carryOut = false;
        const unsigned operand = ARMInstructionSetDecoder::ThumbExpandImmWithC(a[4], &valid, &carryOut);
        const unsigned key = op << 2 | (a[1] ? 2 : 0) | (testForm || noRn);
        install(a[1] && op < 5 && !valid ? kBlockModifiedKeepingCarry[key] : kBlockModified[key],
                testForm ? any : write(a[3]), noRn ? any : read(a[2]), any, operand);
        if (e.handler != before) {
            e.args[5] = valid;
            e.args[6] = carryOut;
        }
        return;
    }
    case Callback::ThumbAddSubtractCompareMoveImmediate: // op, Rd, imm8
        install(kBlockImmediate8[(a[0] & 3) << 1 | flags], a[1] & 7, any, any, a[2]);
        return;
    case Callback::ThumbShiftByImmediate: // op, imm5, Rm, Rd
        if ((a[0] & 3) == 3)
            return;
        install(kBlockShiftByImmediate[(a[0] & 3) << 1 | flags], a[3] & 7, any, a[2] & 7, a[1]);
        return;
    case Callback::ThumbAddSubtractRegister: // add, Rm, Rn, Rd
        install(kBlockAddSubtract[(a[0] ? 2 : 0) | flags], a[3] & 7, a[2] & 7, a[1] & 7, 0);
        return;
    case Callback::ThumbAddSubtractImmediate: // add, imm3, Rn, Rd
        install(kBlockAddSubtract[4 | (a[0] ? 2 : 0) | flags], a[3] & 7, a[2] & 7, any, a[1]);
        return;
    case Callback::ThumbDataProcessingRegister: // op, Rm, Rd
        install(kBlockDataProcessingRegister[(a[0] & 15) << 1 | flags], a[2] & 7, any, a[1] & 7,
                0);
        return;
    case Callback::ThumbSpecialDataProcessingRegister: // op, Rm, Rd
        if (a[0] == 1)
            install(kBlockSpecial[1], any, read(a[2]), read(a[1]), 0);
        else if (a[0] == 0)
            install(kBlockSpecial[0], write(a[2]), read(a[2]), read(a[1]), 0);
        else if (a[0] == 2)
            install(kBlockSpecial[2], write(a[2]), any, read(a[1]), 0);
        return;
    case Callback::ThumbSignZeroExtend: // op, Rm, Rd
        install(kBlockExtend[a[0] & 3], a[2] & 7, any, a[1] & 7, 0);
        return;
    case Callback::Thumb2LoadStoreFormat2: // S, size, L, Rn, Rt, imm12
    case Callback::Thumb2LoadStoreFormat3: // S, size, L, Rn, Rt, imm8 (down)
    case Callback::Thumb2LoadStoreFormat4: {
        const unsigned key = a[0] << 3 | (a[1] & 3) << 1 | a[2];
        const std::uint32_t offset =
            Callback(e.callback) == Callback::Thumb2LoadStoreFormat3 ? 0u - a[5] : a[5];
        install(kBlockOffset[space][key], a[2] ? write(a[4]) : read(a[4]), read(a[3]), any, offset);
        return;
    }
    case Callback::Thumb2LoadStoreFormat5: // S, size, L, Rn, Rt, U, imm8
    case Callback::Thumb2LoadStoreFormat6: {
        const unsigned key = a[0] << 3 | (a[1] & 3) << 1 | a[2];
        const std::uint32_t offset = a[5] ? a[6] : 0u - a[6];
        if (write(a[3]) == none)
            return;
        const auto &table = Callback(e.callback) == Callback::Thumb2LoadStoreFormat5
                                ? kBlockPostIndexed[space]
                                : kBlockPreIndexed[space];
        install(table[key], a[2] ? write(a[4]) : read(a[4]), read(a[3]), any, offset);
        return;
    }
    case Callback::Thumb2LoadStoreFormat7: { // S, size, L, Rn, Rt, shift, Rm
        const unsigned key = a[0] << 3 | (a[1] & 3) << 1 | a[2];
        install(kBlockRegisterOffset[space][key], a[2] ? write(a[4]) : read(a[4]), read(a[3]),
                read(a[6]), a[5] & 3);
        return;
    }
    case Callback::Thumb2LoadStoreDouble: { // P, U, W, L, Rn, Rt, Rt2, imm8
        if ((!a[0] || a[2]) && write(a[4]) == none)
            return;
        const std::uint32_t offset = a[1] ? 4 * a[7] : 0u - 4 * a[7];
        const auto t = [&](unsigned n) { return a[3] ? write(n) : read(n); };
        install(kBlockPair[space][a[0] << 2 | a[2] << 1 | a[3]], t(a[5]), read(a[4]), t(a[6]),
                offset);
        return;
    }
    // The 16-bit single loads and stores: r0..r7 (and SP as the base), the stored value cut
    // to its size.
    case Callback::ThumbLoadStoreWordByteImmediateOffset: { // B, L, imm5, Rn, Rd
        const unsigned key = a[0] ? (a[1] ? 1u : 16u) : 4u | a[1];
        install(kBlockOffset[space][key], a[4] & 7, a[3] & 7, any, a[0] ? a[2] : 4 * a[2]);
        return;
    }
    case Callback::ThumbLoadStoreHalfWordImmediateOffset: // L, imm5, Rn, Rd
        install(kBlockOffset[space][a[0] ? 2u | 1u : 16u | 2u], a[3] & 7, a[2] & 7, any, 2 * a[1]);
        return;
    case Callback::ThumbLoadStoreToFromStack: // L, Rd, imm8
        install(kBlockOffset[space][4 | a[0]], a[1] & 7, read(13), any, 4 * a[2]);
        return;
    case Callback::ThumbLoadStoreRegisterOffset: { // op, Rm, Rn, Rd
        // STR, STRH, STRB, LDRSB, LDR, LDRH, LDRB, LDRSH as masked << 4 | S << 3 | size << 1 | L.
        static constexpr std::uint8_t kKeys[8] = {4,     16 | 2, 16 | 0, 8 | 1,
                                                  4 | 1, 2 | 1,  1,      8 | 2 | 1};
        install(kBlockRegisterOffset[space][kKeys[a[0] & 7]], a[3] & 7, a[2] & 7, a[1] & 7, 0);
        return;
    }
    case Callback::ThumbLoadFromLiteralPool: // Rd, imm8
        install(kBlockAbsolute[space][4 | 1], a[0] & 7, any, any, pc + 4 * a[1]);
        return;
    case Callback::Thumb2LoadStoreFormat1: // S, U, size, L, Rt, imm12: loads only
        if (a[3])
            install(kBlockAbsolute[space][a[0] << 3 | (a[2] & 3) << 1 | 1], write(a[4]), any, any,
                    a[1] ? pc + a[5] : pc - a[5]);
        return;
    // LDM/STM and PUSH/POP as ARMLoadStoreMultipleInstruction takes them: P, U, W, L, Rn, the
    // list; not with the PC, or with r0..r12 outside their own slots.
    case Callback::ThumbPushPopRegisterList: // L, R, list
    case Callback::ThumbLoadStoreMultiple:   // L, Rn, list
    case Callback::Thumb2LoadStoreMultiple: { // DB, IA, W, L, Rn, PC, LR, list
        bool P, U, W, L;
        unsigned n, list;
        if (Callback(e.callback) == Callback::ThumbPushPopRegisterList) {
            L = a[0];
            P = !L, U = L, W = true, n = 13;
            list = (a[2] & 0xFF) | (a[1] ? (L ? 0x8000u : 0x4000u) : 0);
        } else if (Callback(e.callback) == Callback::ThumbLoadStoreMultiple) {
            L = a[0], n = a[1] & 7, list = a[2] & 0xFF;
            P = false, U = true, W = !(L && (list & (1u << n)));
        } else {
            if (a[0] == a[1])
                return;
            P = a[0], U = a[1], W = a[2], L = a[3], n = a[4] & 15;
            list = (a[7] & 0x1FFF) | (a[5] ? 0x8000u : 0) | (a[6] ? 0x4000u : 0);
        }
        if (list == 0 || (list & 0x8000u) || P == U)
            return;
        for (unsigned r = 0; r < 13; ++r)
            if ((list >> r) & 1 && (L ? write(r) : read(r)) != r)
                return;
        const auto slot = [&](unsigned r) { return L ? write(r) : read(r); };
        if (((list >> 13) & 1 && slot(13) == none) || ((list >> 14) & 1 && slot(14) == none)
            || read(n) == none)
            return;
        const bool listed = (list >> n) & 1;
        const bool viaSetReg = W && write(n) == none;
        if (viaSetReg && n != 13)
            return;
        e.handler = kBlockMultiple[space][unsigned(L) | unsigned(U) << 1 | unsigned(W) << 2
                                   | unsigned(listed) << 3 | unsigned(viaSetReg) << 4];
        e.args[0] = list;
        e.args[1] = read(n);
        e.args[2] = n;
        e.args[3] = 4 * unsigned(std::popcount(list));
        e.args[4] = slot(13);
        e.args[5] = slot(14);
        e.args[6] = W ? write(n) : 0;
        return;
    }
    case Callback::ARM_MLA: // S, Rd, Ra, Rs, Rm
        if (a[0] || read(a[2]) == none)
            return;
        install(kBlockMultiply[1], write(a[1]), read(a[4]), read(a[3]), read(a[2]));
        return;
    case Callback::ARM_MLS: // Rd, Ra, Rs, Rm
        if (read(a[1]) == none)
            return;
        install(kBlockMultiply[2], write(a[0]), read(a[3]), read(a[2]), read(a[1]));
        return;
    // A divide can trap by zero: not a register operation (it is never fused with a branch, nor
    // are the flags dropped across it), but it runs in a fast block's chain as a load does.
    case Callback::Thumb2Divide: // U, Rn, Rd, Rm
        install(kBlockDivide[a[0] ? 0 : 1], write(a[2]), read(a[1]), read(a[3]), 0);
        return;
    case Callback::ARM_MUL: // S, Rd, Rs, Rm
        if (a[0])
            return;
        install(kBlockMultiply[0], write(a[1]), read(a[3]), read(a[2]), 0);
        return;
    case Callback::ARM_UMULL: // S, RdHi, RdLo, Rs, Rm
    case Callback::ARM_SMULL:
        if (a[0] || write(a[1]) == none)
            return;
        install(kBlockMultiplyLong[Callback(e.callback) == Callback::ARM_SMULL],
                write(a[2]), read(a[4]), read(a[3]), write(a[1]));
        return;
    case Callback::Thumb2DataProcessingPlain16BitImmediate: // top, op, Rd, imm16
        if (a[1] == 0)
            install(kBlockMove16[a[0] ? 1 : 0], write(a[2]), any, any, a[3] & 0xFFFF);
        return;
    case Callback::Thumb2AddSubtractPlain12BitImmediate: { // sub, op, Rn, Rd, imm12
        const bool add = !a[0] && a[1] == 0, sub = a[0] && a[1] == 2;
        if (!add && !sub)
            return;
        const std::uint32_t offset = add ? a[4] : 0u - a[4];
        if (a[2] == 15)
            install(kBlockAddImmediate[1], write(a[3]), any, any, pc + offset);
        else
            install(kBlockAddImmediate[0], write(a[3]), read(a[2]), any, offset);
        return;
    }
    case Callback::ThumbIfThen: // firstCondition, mask
        install(&ARMBlockHandlers::ifThen, any, any, any,
                (a[0] & 0xF) << 12 | ((a[1] >> 2) & 3) << 10 | (a[1] & 3) << 25);
        return;
    case Callback::signZeroExtend: // operation, Rn, Rd, rotate, Rm
        install(kBlockExtendAdd[(a[0] & 7) << 1 | (a[1] == 15)], write(a[2]),
                a[1] == 15 ? any : read(a[1]), read(a[4]), 8 * (a[3] & 3));
        return;
    case Callback::Thumb2BitFieldExtractSaturationWithShift: { // op, Rn, Rd, lsb, widthm1
        // SBFX (op 2) and UBFX (op 6) whose field lies inside the register (else the general
        // handler leaves the destination as it was).
        const unsigned op = a[0], lsb = a[3], width = a[4] + 1;
        if ((op != 2 && op != 6) || lsb + width > 32)
            return;
        install(kBlockBitFieldExtract[op == 6], write(a[2]), read(a[1]), any, 32 - lsb - width);
        if (e.handler != before)
            e.args[5] = 32 - width;
        return;
    }
    case Callback::ThumbConditionalBranch: // condition, imm8
        if ((a[0] & 15) < 14)
            install(kBlockBranch[a[0] & 15], any, any, any,
                    e.address + 4 + ARMSimBits::signExtend((a[1] & 0xFF) << 1, 9));
        return;
    case Callback::ThumbUnconditionalBranch: // imm11
        install(kBlockBranch[14], any, any, any,
                e.address + 4 + ARMSimBits::signExtend((a[0] & 0x7FF) << 1, 12));
        return;
    case Callback::Thumb2BranchConditional: // condition, offset
        if ((a[0] & 15) < 14)
            install(kBlockBranch[a[0] & 15], any, any, any,
                    e.address + 4 + ARMSimBits::signExtend(a[1] & 0x1FFFFF, 21));
        return;
    case Callback::Thumb2Branch: // offset
        install(kBlockBranch[14], any, any, any, e.address + 4 + a[0]);
        return;
    case Callback::ThumbBranchExchangeInstructionSet: // link, Rm
        // On a Cortex-M core only, where the T bit stays as it is (a classic core's BX may
        // change the state, which ends its block run).
        if (context.cortexM)
            install(kBlockBranchExchange[a[0] ? 1 : 0], a[0] ? write(14) : any, read(a[1]),
                    a[1] & 15, (e.address + 2) | 1);
        return;
    case Callback::ThumbCompareWithZeroAndBranch: // nonzero, offset, Rn
        install(kBlockCompareZeroBranch[a[0] ? 1 : 0], any, a[2] & 7, any, e.address + 4 + a[1]);
        return;
    default:
        return;
    }
    }();
    return e.handler != before;
}
