// The breakpoints one leg of a step plants, on hand-assembled ARM and Thumb code: where control
// can leave the range, calls followed or passed over, a MOV LR, PC call, conditional branches
// current or not, 32-bit Thumb instructions, and the return address of a step out.
#include "arm/isa/ARMRegisters.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/tests/DebuggerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PathCase {
    const char *name;
    bool thumb;
    std::vector<unsigned> code; // ARM words or Thumb halfwords from 0x100 on
    unsigned pc;
    unsigned high;
    bool into;
    bool zero; // the Z flag
    QStringList expected;
};

std::vector<unsigned char> bytesOf(const PathCase &c)
{
    std::vector<unsigned char> bytes;
    const unsigned width = c.thumb ? 2 : 4;
    for (unsigned value : c.code)
        for (unsigned i = 0; i < width; ++i)
            bytes.push_back((value >> (8 * i)) & 0xFF);
    bytes.resize(bytes.size() + 8, 0);
    return bytes;
}

class StepPathsTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(StepPathsTest, PlantsTheLegsBreakpoints)
{
    const PathCase &c = GetParam();
    RegisterModel model(!c.thumb);
    ScriptedARMTarget target;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(&target);
    ARMRegisters *registers = target.registers2();
    registers->setThumbState(c.thumb);
    const unsigned zBit = 1u << 30;
    const unsigned psr = registers->getRegister(ARMRegisters::cpsr);
    registers->setRegister(ARMRegisters::cpsr, c.zero ? psr | zBit : psr & ~zBit);
    registers->setPC(c.pc);
    ARMFrame frame(registers, nullptr);
    const std::vector<unsigned char> bytes = bytesOf(c);
    target.events.clear();
    debugger.setBreakOnPaths(&frame, c.pc, 0x100, c.high, bytes.data() + (c.pc - 0x100), Endian::Little, c.into);
    EXPECT_EQ(target.events, c.expected);
}

constexpr unsigned MovR0 = 0xE1A00000;      // mov r0, r0
constexpr unsigned Bl200At108 = 0xEB00003C; // bl 0x200 (at 0x108)
constexpr unsigned MovLrPc = 0xE1A0E00F;    // mov lr, pc
constexpr unsigned LdrPcR3 = 0xE593F000;    // ldr pc, [r3]
constexpr unsigned Beq100At104 = 0x0AFFFFFD; // beq 0x100 (at 0x104)

INSTANTIATE_TEST_SUITE_P(
    Legs, StepPathsTest,
    ::testing::Values(
        PathCase{"StraightLineARM", false, {MovR0, MovR0, MovR0}, 0x100, 0x10B, false, false, {"add 10c 1 026 hw"}},
        PathCase{"CallSteppedOver", false, {MovR0, MovR0, Bl200At108}, 0x100, 0x10B, false, false,
                 {"add 10c 1 026 hw"}},
        PathCase{"CallSteppedInto", false, {MovR0, MovR0, Bl200At108}, 0x100, 0x10B, true, false,
                 {"add 200 1 026 hw"}},
        PathCase{"MovLrPcCallSteppedOver", false, {MovLrPc, LdrPcR3, MovR0}, 0x100, 0x10B, false, false,
                 {"add 10c 1 026 hw"}},
        PathCase{"MovLrPcCallSteppedIntoStopsOnTheLoad", false, {MovLrPc, LdrPcR3, MovR0}, 0x100, 0x10B, true,
                 false, {"add 104 1 026 hw"}},
        PathCase{"ConditionalBranchAheadStopsOnIt", false, {MovR0, Beq100At104, MovR0}, 0x100, 0x10B, false, true,
                 {"add 104 1 026 hw"}},
        PathCase{"CurrentConditionalBranchTaken", false, {MovR0, Beq100At104, MovR0}, 0x104, 0x10B, false, true,
                 {"add 100 1 026 hw"}},
        PathCase{"CurrentConditionalBranchNotTaken", false, {MovR0, Beq100At104, MovR0}, 0x104, 0x10B, false,
                 false, {"add 10c 1 026 hw"}},
        // movs r0, #0; mov.w r1, #1; adds r1, #1
        PathCase{"Thumb32InsideTheRange", true, {0x2000, 0xF04F, 0x0101, 0x3101}, 0x100, 0x107, false, false,
                 {"add 108 1 006 hw"}},
        // movs r0, #0; bl 0x200 (at 0x102: F000 F87D)
        PathCase{"ThumbCallSteppedInto", true, {0x2000, 0xF000, 0xF87D}, 0x100, 0x105, true, false,
                 {"add 200 1 006 hw"}},
        PathCase{"ThumbCallSteppedOver", true, {0x2000, 0xF000, 0xF87D}, 0x100, 0x105, false, false,
                 {"add 106 1 006 hw"}}),
    [](const ::testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

// Step out of a Thumb function called by a 32-bit BL at 0x2000: the return is at 0x2004; by a
// 16-bit BLX at 0x2000 it is at 0x2002.
TEST(StepOut, ReturnAddressFollowsTheCall)
{
    RegisterModel model(false);
    struct Case {
        unsigned first, second, expected;
    };
    for (const Case &c : {Case{0xF7FF, 0xFFFE, 0x2004}, Case{0x4798 /* blx r3 */, 0x2000, 0x2002}}) {
        ScriptedARMTarget target;
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.setTargetInterface(&target);
        for (unsigned i = 0; i < 2; ++i) {
            target.memory[0x2000 + i] = (c.first >> (8 * i)) & 0xFF;
            target.memory[0x2002 + i] = (c.second >> (8 * i)) & 0xFF;
        }
        ARMRegisters callerRegisters;
        callerRegisters.setThumbState(true);
        callerRegisters.setPC(0x2000);
        ARMFrame caller(&callerRegisters, nullptr);
        caller.setInstructionSet(2);
        target.events.clear();
        debugger.stepout(&caller);
        ASSERT_FALSE(target.events.isEmpty());
        EXPECT_EQ(target.events.front(), QStringLiteral("add %1 1 006 hw").arg(c.expected, 0, 16));
    }
}

// A step breakpoint the target refuses ends the step with "Cannot single step: " and the
// target's text.
TEST(StepFailure, RefusedBreakpointNamesTheStep)
{
    RegisterModel model(true);
    ScriptedARMTarget target;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(&target);
    target.failAfter = 0;
    target.failText = QStringLiteral("no free hardware breakpoint");
    try {
        debugger.setStepBreakpoint(0x100, true);
        ADD_FAILURE() << "no failure";
    } catch (const DebuggerBreakpointFailure &failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Cannot single step: no free hardware breakpoint"));
    }
}

} // namespace
