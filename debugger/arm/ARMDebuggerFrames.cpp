// The ARM debugger's call stack: callers by DWARF call-frame information, by the classic ARM
// exception handlers' conventions, by the Cortex-M exception frame, and at a function's first
// instruction by its return address.
#include "debugger/arm/ARMDebugger.h"

#include "arm/isa/ARMRegisters.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/dwarf/DwarfLocation.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "foundation/HException.h"
#include "properties/EnvironmentSettings.h"

#include <algorithm>
#include <iterator>
#include <memory>

int ARMDebugger::maximumBacktraceCalls() const
{
    if (environment && environment->debuggerMaximumBacktraceCalls) {
        const QString text = environment->readSetting(environment->debuggerMaximumBacktraceCalls);
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok)
            return std::clamp(value, 0, 1024);
    }
    return 100;
}

namespace {

// After a frame of the code, one frame for each function inlined at its address, out to the
// code's own function: same registers, each further inlined call out (inline depth 1, 2, ...).
void addInlinedFrames(Frames &frames, ARMFrame *frame)
{
    ElfDwarfFile *file = frame->dwarfDebuggingInformation();
    if (!file || !file->dwarfFile)
        return;
    DwarfLocator locator(file->dwarfFile);
    if (!locator.locate(frame->lookupAddress()))
        return;
    // A frame that hides the inlined code starting at its address is already that far out.
    for (size_t depth = size_t(std::max(frame->inlineDepth(), 0)) + 1;
         depth <= std::min<size_t>(locator.inlined.size(), 64); ++depth) {
        auto *outer = new ARMFrame(frame, file);
        outer->setInstructionSet(frame->instructionSet());
        outer->setReturnAddress(frame->returnAddress());
        outer->setInlineDepth(int(depth));
        frames.add(outer);
    }
}

} // namespace

int ARMDebugger::inlinedFramesHiddenAtStop(unsigned pc)
{
    // Only a stop at a function breakpoint's own location (gdb: stopped by a user breakpoint
    // whose function is not the inlined one) hides the inlined code that starts there.
    ElfDwarfFile *file = pc == m_functionStopPc ? getElfDwarfFile(pc) : nullptr;
    if (!file || !file->dwarfFile)
        return 0;
    DwarfLocator locator(file->dwarfFile);
    if (!locator.locate(pc))
        return 0;
    // The innermost instances, outwards, as long as each starts at the stop's address.
    int hidden = 0;
    for (size_t i = locator.inlined.size(); i-- > 0;) {
        unsigned low = 0, high = 0;
        if (!DwarfLocator::inlinedRange(locator.inlined[i], pc, low, high) || low != pc)
            break;
        ++hidden;
    }
    return hidden;
}

void ARMDebugger::unwindCallStack(Frames &frames)
{
    auto *frame = dynamic_cast<ARMFrame *>(frames.getFrame(0));
    if (!frame || !frame->registers())
        return;
    const int limit = maximumBacktraceCalls();
    ElfDwarfFile *file = getElfDwarfFile(frame->registers()->getPC());
    if (!file)
        return;
    frame->setDwarfDebuggingInformation(file);
    if (limit < 1)
        return;
    addInlinedFrames(frames, frame);
    for (int count = 0; count < limit;) {
        std::unique_ptr<ARMFrame> caller(static_cast<ARMFrame *>(unwindDebugFrameCallStack(frame)));
        if (!caller)
            caller.reset(static_cast<ARMFrame *>(ARMRegisters::m_ARMnotCM3 ? unwindARMException(frame)
                                                                             : unwindCM3Exception(frame)));
        if (!caller) {
            // At a function's first instruction nothing has been saved yet: the caller is lr.
            const unsigned pc = frame->registers()->getRegister(ARMRegisters::r15);
            const unsigned lr = frame->getRegisterValue(14);
            ElfDwarfFile *holder = getElfDwarfFile(pc);
            if (!holder || !holder->elfFile || lr == 0 || lr == 0xFFFFFFFF)
                return;
            std::vector<ElfSymbol *> symbols;
            holder->elfFile->findSymbols(pc, symbols);
            bool atEntry = false;
            for (const ElfSymbol *symbol : symbols)
                atEntry = atEntry || (symbol->value() == pc && (symbol->entry->st_info & 0xF) == Elf::STT_FUNC);
            // A stale lr (the function was reached by a branch, after a return that did not
            // go through lr) invents a caller: only a call that reaches this function makes one.
            if (!atEntry || !callReaches(lr, pc))
                return;
            caller = std::make_unique<ARMFrame>(frame, nullptr);
            setRegistersToCaller(caller.get());
        }
        const unsigned callerPC = caller->registers()->getRegister(ARMRegisters::r15);
        if (callerPC == 0 || callerPC == 0xFFFFFFFF || caller->sameRegisters(*frame))
            return;
        caller->setDwarfDebuggingInformation(getElfDwarfFile(callerPC));
        frame = caller.get();
        frames.add(caller.release());
        addInlinedFrames(frames, frame);
        ++count;
    }
}

bool ARMDebugger::callReaches(unsigned returnAddress, unsigned entry)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return false;
    // Where a call leads: a BL or BLX with its destination in the instruction is that one (or
    // a linker's veneer that leads there); a call through a register could reach any.
    const auto reaches = [&](unsigned destination) {
        if ((destination & ~1u) == entry)
            return true;
        unsigned through = 0;
        bool arm = false;
        return veneerDestination(destination & ~1u, through, arm) && through == entry;
    };
    try {
        if (returnAddress & 1) {
            const unsigned at = (returnAddress & ~1u);
            const unsigned last = target->peekUint16(at - 2);
            // BLX rm / BX rm after MOV lr, pc.
            if ((last & 0xFF87) == 0x4780)
                return true;
            const unsigned first = target->peekUint16(at - 4);
            if ((first & 0xF800) == 0xF000 && (last & 0xC000) == 0xC000) {
                const unsigned s = (first >> 10) & 1, j1 = (last >> 13) & 1, j2 = (last >> 11) & 1;
                const unsigned i1 = !(j1 ^ s), i2 = !(j2 ^ s);
                unsigned offset = (s << 24) | (i1 << 23) | (i2 << 22) | ((first & 0x3FF) << 12) | ((last & 0x7FF) << 1);
                if (s)
                    offset |= 0xFE000000u;
                const unsigned base = at - 4 + 4;
                // BLX (bit 12 clear) lands in ARM code at a word boundary.
                return reaches((last & 0x1000) ? base + offset : ((base & ~3u) + offset));
            }
            return false;
        }
        const unsigned word = unsigned(target->peekUint32(returnAddress - 4));
        if ((word & 0x0FFFFFF0) == 0x012FFF30)
            return true; // BLX rm
        if ((word & 0xFE000000) == 0xFA000000) {
            const unsigned offset = ((word & 0x00FFFFFF) << 2) | ((word >> 23) & 2);
            const unsigned extended = (word & 0x00800000) ? (offset | 0xFC000000u) : offset;
            return reaches(returnAddress - 4 + 8 + extended);
        }
        if ((word & 0x0F000000) == 0x0B000000 && (word >> 28) != 0xF) {
            const unsigned offset = (word & 0x00FFFFFF) << 2;
            const unsigned extended = (word & 0x00800000) ? (offset | 0xFC000000u) : offset;
            return reaches(returnAddress - 4 + 8 + extended);
        }
        // MOV lr, pc before the branch or load of pc (the ARMv4T call through a register).
        return unsigned(target->peekUint32(returnAddress - 8)) == 0xE1A0E00F;
    } catch (const HException &) {
        return false;
    }
}

unsigned ARMDebugger::currentFrameAddress()
{
    ARMTargetInterface *target = armTarget();
    ARMRegisters *registers = target->registers2();
    const unsigned sp = registers->getCurrentModeRegister(ARMRegisters::CurrentSP);
    const unsigned pc = registers->getPC();
    ElfDwarfFile *file = getElfDwarfFile(pc);
    if (!file || !file->dwarfFile || !file->dwarfFile->frame.computeRegisters(pc))
        return sp;
    DwarfFrame &cfi = file->dwarfFile->frame;
    DwarfFrame::Rules rules = cfi.registers();
    if (!rules.count(cfi.cfaRegister()))
        return sp;
    ARMFrame frame(registers, nullptr);
    try {
        return getDwarfFrameReg(&frame, rules[cfi.cfaRegister()], -1, 0);
    } catch (const HException &) {
        return sp;
    }
}

Frame *ARMDebugger::unwindDebugFrameCallStack(Frame *frameIn)
{
    auto *frame = dynamic_cast<ARMFrame *>(frameIn);
    if (!frame || !frame->registers())
        return nullptr;
    const unsigned pc = frame->registers()->getPC();
    ElfDwarfFile *file = getElfDwarfFile(pc);
    if (!file || !file->dwarfFile || !file->dwarfFile->frame.computeRegisters(pc))
        return nullptr;
    DwarfFrame &cfi = file->dwarfFile->frame;
    // A copy: the caller's own rule lookup below reuses the frame reader.
    DwarfFrame::Rules rules = cfi.registers();
    const int cfaKey = cfi.cfaRegister();
    if (!rules.count(cfaKey))
        rules[cfaKey].setRegOffs(13, 0);

    auto caller = std::make_unique<ARMFrame>(frame, nullptr);
    try {
        const unsigned cfa = getDwarfFrameReg(frame, rules[cfaKey], -1, 0);
        for (const auto &[reg, rule] : rules) {
            if (reg < 0 || reg == cfaKey || reg > 15)
                continue;
            caller->setRegisterValue(unsigned(reg), getDwarfFrameReg(frame, rule, reg, cfa));
        }
        caller->setRegisterValue(13, cfa);
    } catch (const HException &) {
        return nullptr;
    }

    if (!ARMRegisters::m_ARMnotCM3) {
        if (Frame *exception = unwindCM3Exception(caller.get()))
            return exception;
    }
    setRegistersToCaller(caller.get());
    const unsigned callerPC = caller->registers()->getPC();
    ElfDwarfFile *callerFile = getElfDwarfFile(callerPC);
    if (!callerFile || !callerFile->dwarfFile || !callerFile->dwarfFile->frame.computeRegisters(callerPC))
        return nullptr;
    return caller.release();
}

unsigned ARMDebugger::getDwarfFrameReg(Frame *frame, const DwarfFrameRegister &rule, int reg, unsigned cfa)
{
    switch (rule.kind) {
    case DwarfFrameRegister::Undefined:
        return 0xFEFEFEFE;
    case DwarfFrameRegister::Offset: {
        ARMTargetInterface *target = armTarget();
        if (!target)
            throw HException("no target");
        return unsigned(target->peekWord(cfa + unsigned(rule.offset)));
    }
    case DwarfFrameRegister::Register:
        return frame->getRegisterValue(unsigned(rule.reg));
    case DwarfFrameRegister::RegisterOffset:
        return frame->getRegisterValue(unsigned(rule.reg)) + unsigned(rule.offset);
    default:
        return reg < 0 ? 0 : frame->getRegisterValue(unsigned(reg));
    }
}

void ARMDebugger::setRegistersToCaller(Frame *frameIn)
{
    auto *frame = dynamic_cast<ARMFrame *>(frameIn);
    if (!frame || !frame->registers())
        return;
    ARMRegisters *registers = frame->registers();
    const unsigned lr = frame->getRegisterValue(14);
    frame->setReturnAddress(lr);
    if (lr & 1) {
        unsigned pc = lr - 2;
        if (ARMTargetInterface *target = armTarget()) {
            try {
                // The return address follows the BL's second halfword: go back to its first.
                const unsigned half = target->peekUint16(pc & ~1u);
                if ((half & 0xE800) == 0xE800)
                    pc -= 2;
            } catch (const HException &) {
            }
        }
        registers->setThumbState(true);
        registers->setRegister(ARMRegisters::r15, pc & ~1u);
        frame->setInstructionSet(2);
    } else {
        registers->setThumbState(false);
        registers->setRegister(ARMRegisters::r15, lr - 4);
        frame->setInstructionSet(1);
    }
}

Frame *ARMDebugger::unwindARMException(Frame *frameIn)
{
    auto *frame = dynamic_cast<ARMFrame *>(frameIn);
    if (!frame || !frame->registers())
        return nullptr;
    const unsigned mode = ARMRegisters::getMode(frame->getRegisterValue(16));
    if (mode == ARMRegisters::User || mode == ARMRegisters::System)
        return nullptr;
    const unsigned pc = frame->registers()->getPC();
    ElfDwarfFile *file = getElfDwarfFile(pc);
    if (!file || !file->elfFile)
        return nullptr;
    const ElfSymbol *symbol = file->elfFile->findSymbol(pc);
    static const char *const handlers[] = {"undef_handler", "swi_handler", "pabort_handler",
                                           "dabort_handler", "fiq_handler", "irq_handler"};
    if (!symbol || std::none_of(std::begin(handlers), std::end(handlers),
                                [&](const char *name) { return symbol->name == QLatin1String(name); }))
        return nullptr;
    unsigned lr = frame->getRegisterValue(14);
    // A return address into the handler itself is a call the handler made, which overwrote the
    // exception's lr: where it was saved is unknown without call-frame information.
    if (lr - symbol->value() < std::max<unsigned>(symbol->entry->st_size, 1))
        return nullptr;
    auto *caller = new ARMFrame(frame, nullptr);
    if (mode == ARMRegisters::Abort)
        lr -= symbol->name == QLatin1String("pabort_handler") ? 4 : 8;
    // At an IRQ or FIQ handler's first instruction lr is still the interrupted instruction + 4;
    // the handlers turn it into the return address with their first instruction.
    else if ((mode == ARMRegisters::IRQ || mode == ARMRegisters::FIQ) && pc == symbol->value())
        lr -= 4;
    caller->registers()->setRegister(ARMRegisters::cpsr, frame->getRegisterValue(17));
    caller->registers()->setRegister(ARMRegisters::r15, lr);
    caller->setInstructionSet(caller->registers()->inThumbState() ? 2 : 1);
    return caller;
}

Frame *ARMDebugger::unwindCM3Exception(Frame *frameIn)
{
    auto *frame = dynamic_cast<ARMFrame *>(frameIn);
    ARMTargetInterface *target = armTarget();
    if (!frame || !frame->registers() || !target)
        return nullptr;
    const unsigned lr = frame->getRegisterValue(14);
    if ((lr & 0xFFFFFFE0) != 0xFFFFFFE0)
        return nullptr;
    ARMRegisters::Register stack;
    switch (lr & 0xF) {
    case 1:
    case 9:
        stack = ARMRegisters::sp_main;
        break;
    case 13:
        stack = ARMRegisters::sp_process;
        break;
    default:
        return nullptr;
    }
    // The active stack pointer of an exception handler is the main one, held in r13 as well.
    const unsigned sp = frame->registers()->getRegister(stack);
    unsigned words[8];
    try {
        target->peekMultUint32(sp, 8, words);
    } catch (const HException &) {
        return nullptr;
    }
    auto *caller = new ARMFrame(frame, nullptr);
    ARMRegisters *registers = caller->registers();
    static const ARMRegisters::Register order[] = {ARMRegisters::r0, ARMRegisters::r1, ARMRegisters::r2,
                                                   ARMRegisters::r3, ARMRegisters::r12, ARMRegisters::r14};
    for (int i = 0; i < 6; ++i)
        registers->setRegister(order[i], words[i]);
    registers->setRegister(ARMRegisters::r15, words[6] & ~1u);
    registers->setRegister(ARMRegisters::cpsr, words[7]);
    // Basic frame 8 words; with FP state (EXC_RETURN bit 4 clear) 18 more words (s0-s15,
    // FPSCR, a reserved word); 4 more bytes when the core aligned the frame (xPSR bit 9).
    unsigned size = (lr & 0x10) ? 32 : 32 + 18 * 4;
    if (words[7] & (1u << 9))
        size += 4;
    const unsigned callerSP = sp + size;
    registers->setRegister(ARMRegisters::r13, callerSP);
    registers->setRegister(stack, callerSP);
    // Thread mode on the process stack: CONTROL.SPSEL selects it for the caller.
    const unsigned control = registers->getRegister(ARMRegisters::cfbp);
    registers->setRegister(ARMRegisters::cfbp, (lr & 0xF) == 13 ? control | (1u << 25) : control & ~(1u << 25));
    caller->setInstructionSet(2);
    return caller;
}
