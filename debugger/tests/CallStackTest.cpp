// The unwinder's exception and entry rules on a scripted target: Cortex-M exception frames
// (main and process stack, with and without floating-point state and the alignment pad), the
// classic ARM handlers' modes, the DWARF rule kinds, frame 0 at an address, and the source
// position of a frame.
#include "debugger/arm/ARMDebugger.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/DebuggerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds register sets and stack words by hand, asks the debugger for the calling frame, and
// checks the registers that frame reports. The exception tests go from a handler's registers,
// through the unwinder, to a new frame owned by the test; a null result means that the rule does
// not apply. The later tests check the single steps beneath that: how one saved register is
// recovered, how a return address becomes the address of the call, and how an address becomes a
// function and line. Each test creates its register model before the register sets and the
// debugger, with false for Cortex-M and true for the classic cores.
TEST(CallStack, CortexMExceptionFrameUnwindsToTheInterruptedFunction)
{
    RegisterModel model(false);
    struct Case {
        const char *name;
        unsigned excReturn;
        bool padded;           // xPSR bit 9: the core aligned the frame
        unsigned callerOffset; // caller's sp above the stacked words
    };
    // The offsets are sums: eight basic words make 32 bytes, the floating-point area adds 18 words
    // or 72 bytes, and the pad adds 4. For the padded process stack row this gives 108, so the
    // caller's sp is 0x20001000 + 0x6C = 0x2000106C.
    const Case cases[] = {
        {"main stack, basic", 0xFFFFFFF9, false, 32},
        {"main stack, basic, padded", 0xFFFFFFF9, true, 36},
        {"process stack, basic", 0xFFFFFFFD, false, 32},
        {"main stack, FP state", 0xFFFFFFE9, false, 32 + 72},
        {"process stack, FP state, padded", 0xFFFFFFED, true, 32 + 72 + 4},
        {"handler return to handler", 0xFFFFFFF1, false, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new target and debugger for each row, so stack words written for one row cannot
        // satisfy the next.
        ScriptedARMTarget target;
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.setTargetInterface(&target);
        // The low four bits tell the stacks apart: 0xD returns to the process stack, while 0x9 and
        // 0x1 return to the main stack.
        const bool process = (c.excReturn & 0xF) == 0xD;
        const unsigned stack = process ? 0x20001000 : 0x20002000;
        const unsigned xpsr = 0x21000000 | (c.padded ? 1u << 9 : 0);
        // The order is the one in which the core stacks them: r0 to r3, r12, lr, pc, xPSR. Each
        // value is different, so a register read from the wrong slot shows up.
        const unsigned words[8] = {0x10, 0x11, 0x12, 0x13, 0x1C, 0x0000abc5, 0x00000235, xpsr};
        for (unsigned i = 0; i < 8; ++i)
            target.setWord(stack + 4 * i, words[i]);
        ARMRegisters registers;
        registers.reset();
        registers.setRegister(ARMRegisters::r14, c.excReturn);
        registers.setRegister(ARMRegisters::sp_main, 0x20002000);
        registers.setRegister(ARMRegisters::sp_process, 0x20001000);
        // A handler runs on the main stack, so r13 holds that address in every row. In the process
        // stack rows the unwinder must not use r13 and has to take sp_process.
        registers.setRegister(ARMRegisters::r13, 0x20002000);
        registers.setRegister(ARMRegisters::cpsr, 0x0100000E);
        ARMFrame handler(&registers, nullptr);
        std::unique_ptr<Frame> caller(debugger.unwindCM3Exception(&handler));
        ASSERT_NE(caller, nullptr);
        // The stacked pc is 0x235 and comes back as 0x234, with bit 0 cleared. The stacked lr
        // below keeps its bit 0.
        EXPECT_EQ(caller->getRegisterValue(15), 0x234u);
        EXPECT_EQ(caller->getRegisterValue(14), 0xabc5u);
        EXPECT_EQ(caller->getRegisterValue(0), 0x10u);
        EXPECT_EQ(caller->getRegisterValue(3), 0x13u);
        EXPECT_EQ(caller->getRegisterValue(12), 0x1Cu);
        // Register 16 is the status register. It is returned as stacked, including bit 9 in the
        // padded rows.
        EXPECT_EQ(caller->getRegisterValue(16), xpsr);
        EXPECT_EQ(caller->getRegisterValue(13), stack + c.callerOffset);
    }
    // Not an exception return value, or one of an unknown kind: no caller.
    for (unsigned lr : {0x00000235u, 0xFFFFFFF5u}) {
        ScriptedARMTarget target;
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.setTargetInterface(&target);
        ARMRegisters registers;
        registers.reset();
        // 0x235 is an ordinary Thumb return address. 0xFFFFFFF5 has the high bits of an exception
        // return, but its low bits match none of the kinds in the table above.
        registers.setRegister(ARMRegisters::r14, lr);
        ARMFrame frame(&registers, nullptr);
        EXPECT_EQ(debugger.unwindCM3Exception(&frame), nullptr) << std::hex << lr;
    }
}

TEST(CallStack, ClassicHandlersReturnToTheInterruptedMode)
{
    RegisterModel model(true);
    const QString elf = session::program("arm7");
    ASSERT_FALSE(elf.isEmpty());
    ScriptedARMTarget target;
    session::loadImage(target, elf);
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(&target);
    debugger.loadSymbols(Path(elf), 0);
    ElfFile *file = debugger.getElfDwarfFile(0u)->elfFile;

    struct Case {
        const char *handler;
        unsigned mode;
        unsigned lrBack; // the caller's pc below the handler's lr
    };
    // On a data abort lr is 8 past the instruction that failed, so 0x1008 leads back to 0x1000.
    // For the interrupt handler the expected pc is lr itself.
    const Case cases[] = {{"dabort_handler", ARMRegisters::Abort, 8}, {"irq_handler", ARMRegisters::IRQ, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handler);
        ARMRegisters registers;
        registers.reset();
        registers.setCurrentMode(c.mode);
        // Placed 4 bytes into the handler, so the function has to be found from an address inside
        // it and not just from its start.
        registers.setRegister(ARMRegisters::r15, file->findSymbol(c.handler)->value() + 4);
        // CurrentLR refers to the bank of the current mode, so the mode has to be set first or the
        // value would land in another mode's lr.
        registers.setCurrentModeRegister(ARMRegisters::CurrentLR, 0x1008);
        registers.setSPSR(ARMRegisters::OperatingMode(c.mode), 0x60000013);
        ARMFrame frame(&registers, nullptr);
        std::unique_ptr<Frame> caller(debugger.unwindARMException(&frame));
        ASSERT_NE(caller, nullptr);
        EXPECT_EQ(caller->getRegisterValue(15), 0x1008 - c.lrBack);
        // The saved status word of the handler's mode becomes the caller's status register, which
        // puts the caller back in the mode that was interrupted.
        EXPECT_EQ(caller->getRegisterValue(16), 0x60000013u);
    }
    // User mode and a function that is no handler: no caller by this rule.
    ARMRegisters registers;
    registers.reset();
    registers.setCurrentMode(ARMRegisters::User);
    // The pc is in a real handler and the mode is wrong; the second half reverses this, with the
    // right mode and an ordinary function. Together they show that both conditions are needed.
    registers.setRegister(ARMRegisters::r15, file->findSymbol("dabort_handler")->value());
    ARMFrame user(&registers, nullptr);
    EXPECT_EQ(debugger.unwindARMException(&user), nullptr);
    registers.setCurrentMode(ARMRegisters::Abort);
    registers.setRegister(ARMRegisters::r15, file->findSymbol("raise_irq")->value());
    ARMFrame other(&registers, nullptr);
    EXPECT_EQ(debugger.unwindARMException(&other), nullptr);
}

TEST(CallStack, RuleKindsAndReturnAddresses)
{
    RegisterModel model(true);
    ScriptedARMTarget target;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(&target);
    ARMRegisters registers;
    registers.reset();
    registers.setCurrentMode(ARMRegisters::System);
    registers.setRegister(ARMRegisters::r4, 0x44);
    registers.setRegister(ARMRegisters::r13, 0x2000);
    target.setWord(0x2010, 0xCAFE);
    ARMFrame frame(&registers, nullptr);
    DwarfFrameRegister rule;
    rule.setUndef();
    // A register whose value is lost gets this fixed pattern instead of an error, so callers can
    // read it without a special case.
    EXPECT_EQ(debugger.getDwarfFrameReg(&frame, rule, 5, 0x2000), 0xFEFEFEFEu);
    rule.setOffs(0x10);
    // The offset counts from the frame address passed last: 0x2000 + 0x10 = 0x2010, where the word
    // 0xCAFE was stored.
    EXPECT_EQ(debugger.getDwarfFrameReg(&frame, rule, 5, 0x2000), 0xCAFEu);
    rule.setReg(4);
    // The rule names register 4 although register 5 is asked for, so the result is the value of
    // r4.
    EXPECT_EQ(debugger.getDwarfFrameReg(&frame, rule, 5, 0x2000), 0x44u);
    rule.setRegOffs(13, 8);
    // The sum itself is the result, with no memory read: r13 is 0x2000, plus 8 gives 0x2008. The
    // frame address passed is 0 and plays no part.
    EXPECT_EQ(debugger.getDwarfFrameReg(&frame, rule, -1, 0), 0x2008u);
    rule.setSame();
    EXPECT_EQ(debugger.getDwarfFrameReg(&frame, rule, 4, 0x2000), 0x44u);

    // Return addresses: Thumb after a 32-bit BL at 0x2000 (suffix halfword at 0x2002), and ARM.
    target.memory.clear();
    // Memory is little-endian, so the low halfword 0xF000 lies at 0x2000 and 0xF800 at 0x2002.
    target.setWord(0x2000, 0xF800F000); // BL prefix at 0x2000, suffix at 0x2002
    struct Case {
        unsigned lr;
        unsigned pc;
        int set;
    };
    // Bit 0 of lr marks Thumb, shown as set 2. For 0x2005 the return address is 0x2004, and 4 back
    // is the call at 0x2000. For 0x2003 it is 0x2002, inside the pair, and the result is again
    // 0x2000. The even 0x3008 is ARM, set 1, and goes back one instruction to 0x3004.
    for (const Case &c : {Case{0x2005, 0x2000, 2}, Case{0x2003, 0x2000, 2}, Case{0x3008, 0x3004, 1}}) {
        // The call below rewrites the frame in place, so each row works on its own copy.
        ARMFrame copy(&frame, nullptr);
        copy.setRegisterValue(14, c.lr);
        debugger.setRegistersToCaller(&copy);
        EXPECT_EQ(copy.getRegisterValue(15), c.pc) << std::hex << c.lr;
        EXPECT_EQ(copy.instructionSet(), c.set);
    }
}

TEST(CallStack, FrameAtAnAddressAndItsSourcePosition)
{
    RegisterModel model(true);
    const QString elf = session::program("arm7");
    ASSERT_FALSE(elf.isEmpty());
    ScriptedARMTarget target;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(&target);
    // The program image is not loaded into the target in this test, so the positions below come
    // from the symbol file.
    debugger.loadSymbols(Path(elf), 0);
    ElfFile *file = debugger.getElfDwarfFile(0u)->elfFile;
    const unsigned leaf = file->findSymbol("thumb_leaf")->value();

    // The set bit 0 asks for Thumb state. It ends up in the frame's state and not in its pc, which
    // is the even address.
    debugger.locate(leaf | 1);
    ASSERT_EQ(debugger.numcalls(), 1);
    auto *frame = static_cast<ARMFrame *>(debugger.getFrame(0));
    EXPECT_EQ(frame->registers()->getPC(), leaf);
    EXPECT_TRUE(frame->registers()->inThumbState());
    EXPECT_EQ(ARMRegisters::getMode(frame->getRegisterValue(16)), unsigned(ARMRegisters::User));
    EXPECT_EQ(frame->dwarfDebuggingInformation(), debugger.getElfDwarfFile(leaf));
    // A frame made from a bare address has no caller, and asking for one past the end gives null.
    EXPECT_EQ(debugger.getFrame(1), nullptr);

    QString executable, function;
    Path source;
    int line = 0;
    unsigned pc = 0;
    ASSERT_TRUE(debugger.locate(frame, executable, source, function, line, pc));
    // The function text includes the return type, so it cannot be compared directly with a symbol
    // name.
    EXPECT_EQ(function, "int thumb_leaf");
    EXPECT_EQ(source.fileName(), "arm7.c");
    EXPECT_EQ(pc, leaf);
    EXPECT_EQ(executable, Path(elf).osPathQString());

    // The assembly handler's lines come from the assembler's line table.
    bool thumb = true;
    const unsigned handler = file->findSymbol("irq_handler")->value();
    EXPECT_TRUE(debugger.locate2(handler + 4, thumb, executable, source, function, line));
    EXPECT_TRUE(function.endsWith("irq_handler")) << function.toStdString();
    EXPECT_EQ(source.fileName(), "arm7_vectors.S");

    // Seventeen names: r0 to r15 and the status register, which comes last.
    EXPECT_EQ(debugger.getLocateContext().size(), 17);
    EXPECT_EQ(debugger.getLocateContext().last(), "cpsr");
    // The source is now the assembly file, set by the lookup above. A line without code gives all
    // ones as its address.
    EXPECT_EQ(debugger.getLineAddress(QString(), source, 1), 0xFFFFFFFFu);
    QString exe;
    Path where;
    // An address that no line covers gives -1.
    EXPECT_EQ(debugger.getAddressLine(0x00F00000, exe, where), -1);
}

} // namespace
