// Stepping: into, over and out by source line or instruction, and setting the next statement.
// The core is never single-stepped for a source step: each leg scans the instructions of the
// line from the PC, plants temporary breakpoints where control can leave it (the jump
// calculator predicts the transfers) and runs; onStopped plans the next leg while the PC is
// still inside the line.
#include "debugger/arm/ARMDebugger.h"

#include "arm/isa/ARMJumpCalculator.h"
#include "arm/isa/ARMRegisters.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/dwarf/DwarfLocation.h"
#include "debugger/dwarf/DwarfLookup.h"
#include "debugger/elf/ElfDwarfFile.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Type words of step breakpoints: execute, temporary, stop address matched; 0x020 ARM code.
constexpr unsigned StepBreakpointARM = 0x026;
constexpr unsigned StepBreakpointThumb = 0x006;
// The longest line a leg scans; longer ranges are cut (their end then counts as an exit).
constexpr unsigned MaximumStepRange = 0x10000;

unsigned readInstruction(const unsigned char *bytes, unsigned length, Endian::EndianType order)
{
    unsigned value = 0;
    for (unsigned i = 0; i < length; ++i) {
        const unsigned byte = bytes[order == Endian::Big ? i : length - 1 - i];
        value = (value << 8) | byte;
    }
    return value;
}

// The inlined instances that hold the address, outermost first.
std::vector<DwarfDebuggingInformationEntry *> inlinedAt(ElfDwarfFile *file, unsigned address)
{
    if (!file || !file->dwarfFile)
        return {};
    DwarfLocator locator(file->dwarfFile);
    locator.locate(address);
    return locator.inlined;
}

} // namespace

void ARMDebugger::stepinto(bool byInstruction)
{
    steprange(byInstruction, true);
}

void ARMDebugger::stepover(bool byInstruction)
{
    steprange(byInstruction, false);
}

bool ARMDebugger::stepLineRange(unsigned address, unsigned &low, unsigned &high, Path &file, int &line)
{
    QString function, type;
    if (!mapAddress(address, nullptr, function, type, file, line, low, high) || high < low)
        return false;
    // The line table can split one line into several rows (statement views, columns): they
    // are one line for the user.
    for (int rows = 0; rows < 256 && high != 0xFFFFFFFF; ++rows) {
        Path nextFile;
        int nextLine = 0;
        unsigned start = 0, end = 0;
        if (!mapAddress(high + 1, nullptr, function, type, nextFile, nextLine, start, end) || start != high + 1
            || nextLine != line || !(nextFile == file) || end < start)
            break;
        high = end;
    }
    return true;
}

void ARMDebugger::steprange(bool byInstruction, bool into)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return;
    ARMRegisters *registers = target->registers2();
    m_frames.clear();
    m_frames.add(new ARMFrame(registers, nullptr));
    const unsigned pc = registers->getPC();
    m_stepRangeLow = m_stepRangeHigh = pc;
    m_stepFile = Path();
    m_stepLine = 0;
    m_stepByInstruction = byInstruction;
    if (!byInstruction) {
        unsigned low = 0, high = 0;
        if (stepLineRange(pc, low, high, m_stepFile, m_stepLine) && low <= pc && pc <= high) {
            m_stepRangeLow = low;
            m_stepRangeHigh = high;
        } else {
            m_stepByInstruction = true; // no line-table row: an instruction step
        }
    }
    m_stepStackPointer = currentFrameAddress();
    m_stepOutAddress = 0xFFFFFFFF;
    m_stepMode = into ? 1 : 2;
    m_stepInlineLevels = inlinedAt(getElfDwarfFile(pc), pc).size();
    // Stopped at the start of an inlined call, shown as the call's line: a step over runs
    // through the call as through any other.
    if (!into) {
        const int hidden = inlinedFramesHiddenAtStop(pc);
        m_stepInlineLevels -= std::min<size_t>(m_stepInlineLevels, size_t(std::max(hidden, 0)));
    }
    m_stepOutInlined = nullptr;
    go();
}

void ARMDebugger::planStepLeg()
{
    ARMTargetInterface *target = armTarget();
    ARMRegisters *registers = target->registers2();
    const unsigned pc = registers->getPC();
    const unsigned high = std::min(m_stepRangeHigh, pc + (MaximumStepRange - 1));
    // The scan reads up to one instruction past the range's end.
    const unsigned length = (high >= pc ? high - pc + 1 : 0) + 4;
    std::vector<unsigned char> bytes(length);
    try {
        target->peekBytes(pc, length, bytes.data());
    } catch (const HException &e) {
        throw DebuggerBreakpointFailure(QStringLiteral("Cannot single step: ") + e.message());
    }
    ARMFrame frame(registers, getElfDwarfFile(pc));
    m_stepLeg.clear();
    setBreakOnPaths(&frame, pc, m_stepRangeLow, high, bytes.data(), target->endian(), m_stepMode == 1);
}

void ARMDebugger::replantStepLeg()
{
    const auto leg = m_stepLeg;
    for (const auto &[address, arm] : leg)
        setStepBreakpoint(address, arm);
    m_stepLeg = leg;
}

void ARMDebugger::setBreakOnPaths(Frame *frameIn, unsigned pc, unsigned, unsigned high, const unsigned char *bytes,
                                  Endian::EndianType order, bool into)
{
    auto *frame = dynamic_cast<ARMFrame *>(frameIn);
    ARMTargetInterface *target = armTarget();
    if (!frame || !frame->registers() || !target)
        return;
    ARMRegisters *registers = frame->registers();
    const bool thumb = registers->inThumbState();
    ARMJumpCalculator calculator(target, m_architecture, m_coreType);
    unsigned address = pc;
    bool afterMovLrPc = false;
    for (;;) {
        if (address > high || address < pc) {
            setStepBreakpoint(address, !thumb);
            return;
        }
        unsigned length = thumb ? 2 : 4;
        const unsigned instruction = readInstruction(bytes, length, order);
        bool known = false, pending = false;
        unsigned destination = 0;
        ARM::InstructionSet set = thumb ? ARM::InstructionSetThumb : ARM::InstructionSetARM;
        const bool current = address == pc;
        bool transfers = calculator.calculateJump(registers, address, instruction, current, into, known, destination,
                                                  set, pending);
        if (pending) {
            transfers = calculator.calculateJump(registers, address, readInstruction(bytes + 2, 2, order), current,
                                                 into, known, destination, set, pending);
            length = 4;
        }
        if (transfers && (!afterMovLrPc || into)) {
            if (known)
                setStepBreakpoint(destination, set == ARM::InstructionSetARM);
            else
                setStepBreakpoint(address, !thumb); // stop on it: its condition is then evaluated
            return;
        }
        afterMovLrPc = thumb ? instruction == 0x46FE : instruction == 0xE1A0E00F;
        address += length;
        bytes += length;
    }
}

bool ARMDebugger::setStepBreakpoint(unsigned address, bool arm)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return false;
    try {
        addTargetBreakpoint(address, 1, 0, 0xFFFFFFFF, 0, arm ? StepBreakpointARM : StepBreakpointThumb, true);
    } catch (const DebuggerBreakpointFailure &failure) {
        throw DebuggerBreakpointFailure(QStringLiteral("Cannot single step: ") + failure.message());
    }
    m_stepLeg.emplace_back(address, arm);
    return false;
}

bool ARMDebugger::veneerDestination(unsigned pc, unsigned &destination, bool &arm)
{
    QString name;
    unsigned offset = 1;
    getAssemblyLocation(pc, name, offset);
    if (name.isEmpty() || offset != 0)
        return false;
    // The interworking and long-branch veneers the GNU linker writes (__f_from_arm,
    // __f_from_thumb, __f_veneer, __f_change_to_arm) name the function they reach.
    static const QRegularExpression veneer(
        QStringLiteral("^__(.+?)(_from_arm|_from_thumb|_veneer|_change_to_arm|_change_to_thumb)$"));
    const QRegularExpressionMatch m = veneer.match(name);
    if (!m.hasMatch())
        return false;
    ElfDwarfFile *file = getElfDwarfFile(pc);
    ElfSymbol *symbol =
        file && file->elfFile ? file->elfFile->findSymbol(m.captured(1).toUtf8().constData()) : nullptr;
    if (!symbol)
        return false;
    const unsigned address = symbol->value();
    if ((address & ~1u) == pc)
        return false;
    arm = !(address & 1) && isARMCodeAt(address & ~1u);
    destination = address & ~1u;
    return true;
}

bool ARMDebugger::stubDestination(unsigned pc, unsigned &destination, bool &arm)
{
    if (veneerDestination(pc, destination, arm))
        return true;
    QString name;
    unsigned offset = 1;
    getAssemblyLocation(pc, name, offset);
    if (name.isEmpty() || offset != 0)
        return false;
    // libgcc's _call_via_rN reaches the address in rN.
    static const QRegularExpression callVia(QStringLiteral("^_?_call_via_(r\\d+|sl|fp|ip|lr)$"));
    const QRegularExpressionMatch m = callVia.match(name);
    if (!m.hasMatch())
        return false;
    static const QStringList aliases = {QStringLiteral("sl"), QStringLiteral("fp"), QStringLiteral("ip")};
    const QString reg = m.captured(1);
    int number = 14;
    if (reg.startsWith(QLatin1Char('r')))
        number = reg.mid(1).toInt();
    else if (aliases.contains(reg))
        number = 10 + int(aliases.indexOf(reg));
    if (number < 0 || number > 14)
        return false;
    const unsigned value =
        armTarget()->registers2()->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(number));
    arm = !(value & 1);
    destination = value & ~1u;
    return destination != pc;
}

bool ARMDebugger::continueStep(unsigned pc)
{
    ARMTargetInterface *target = armTarget();
    // A breakpoint of the user's, a stop request or the target's own stop ends the step.
    if (m_stopRequested || target->stopping() || !target->matchedBreakpoints().empty())
        return false;
    if (pc >= m_stepRangeLow && pc <= m_stepRangeHigh) {
        go();
        return true;
    }
    unsigned low = 0, high = 0;
    // Out of an inlined function: its other ranges are still inside it.
    if (m_stepOutInlined) {
        if (!DwarfLocator::inlinedRange(m_stepOutInlined, pc, low, high))
            return false;
        m_stepRangeLow = low;
        m_stepRangeHigh = high - 1;
        go();
        return true;
    }
    if (m_stepByInstruction)
        return false;
    ARMRegisters *registers = target->registers2();
    // The frame, not the stack pointer: a step from a function's entry sees its own prologue
    // push, which is no deeper call.
    const unsigned sp = currentFrameAddress();
    if (m_stepMode == 2 && sp < m_stepStackPointer) {
        // A deeper call (a recursion) left the same code: the step is the caller's.
        replantStepLeg();
        target->go();
        return true;
    }
    Path file;
    int line = 0;
    if (!stepLineRange(pc, low, high, file, line)) {
        // A linker's veneer or call stub (no line information of its own) is followed to the
        // function it reaches, where the step stops as in a direct call (gdb's rule).
        unsigned reached = 0;
        bool reachedARM = false;
        if (m_stepMode == 1 && stubDestination(pc, reached, reachedARM)) {
            m_stepLeg.clear();
            setStepBreakpoint(reached, reachedARM);
            target->go();
            return true;
        }
        // Stepped into code without line information: run back to the call in the line.
        const unsigned lr = registers->getRegister(ARMRegisters::r14);
        const unsigned back = lr & ~1u;
        if (m_stepMode == 1 && back >= m_stepRangeLow && back <= m_stepRangeHigh + 1) {
            m_stepLeg.clear();
            setStepBreakpoint(back, !(lr & 1));
            target->go();
            return true;
        }
        return false;
    }
    QString entryName;
    unsigned entryOffset = 1;
    if (m_stepMode == 1)
        getAssemblyLocation(pc, entryName, entryOffset);
    const bool entry = !entryName.isEmpty() && entryOffset == 0;
    const bool sameLine = line == m_stepLine && file == m_stepFile;
    // A row that begins no statement (is_stmt clear) is no place to stop either.
    ElfDwarfFile *holder = getElfDwarfFile(pc);
    const bool statement = !holder || !holder->dwarfFile || holder->dwarfFile->isStatement(pc);
    // A step into a function that has line information stops where its breakpoint would, past
    // the prologue (gdb's rule): at once where there is none to pass, as in a function whose
    // whole body is one line (newlib's strcpy).
    if (entry && holder && holder->dwarfFile) {
        const unsigned stop = holder->dwarfFile->functionBreakAddress(pc);
        if (stop == pc)
            return false;
        if (stop > pc && stop - pc < MaximumStepRange) {
            m_stepRangeLow = pc;
            m_stepRangeHigh = stop - 1;
            m_stepFile = Path();
            m_stepLine = 0;
            m_stepStackPointer = sp;
            go();
            return true;
        }
    }
    // The middle of a line is a return into a caller; another row of the stepped line is the
    // same line: in each the step goes on to the start of a new line.
    if (!statement && !entry && low == pc && !sameLine) {
        // The stepped line stays the one the step began on; returned into a caller (its frame
        // is further out), the step is in the caller's line from there on, as gdb takes it.
        const bool returned = sp > m_stepStackPointer;
        if (returned) {
            m_stepFile = file;
            m_stepLine = line;
        }
        // Within the stepped function the range is this row alone: a statement row of the
        // same line after it begins that line, where the step stops (gdb's rule).
        if (!returned) {
            QString rowFunction, rowType;
            Path rowFile;
            int rowLine = 0;
            unsigned rowLow = 0, rowHigh = 0;
            if (mapAddress(pc, nullptr, rowFunction, rowType, rowFile, rowLine, rowLow, rowHigh) && rowLow == pc
                && rowHigh >= pc && rowHigh < high)
                high = rowHigh;
        }
        m_stepRangeLow = low;
        m_stepRangeHigh = high;
        m_stepStackPointer = sp;
        go();
        return true;
    }
    if (entry || low != pc || sameLine) {
        m_stepRangeLow = low;
        m_stepRangeHigh = high;
        m_stepFile = file;
        m_stepLine = line;
        m_stepStackPointer = sp;
        go();
        return true;
    }
    // A step over runs through a function inlined deeper than where it began, as over a call;
    // but the start of an inlined call on another line of the stepped function is a stop at
    // that call's line, the inlined function not yet entered (gdb's rule).
    if (m_stepMode == 2) {
        const std::vector<DwarfDebuggingInformationEntry *> inlined = inlinedAt(getElfDwarfFile(pc), pc);
        if (inlined.size() > m_stepInlineLevels
            && DwarfLocator::inlinedRange(inlined[m_stepInlineLevels], pc, low, high) && high > low) {
            DwarfDebuggingInformationEntry *call = inlined[m_stepInlineLevels];
            std::vector<std::pair<unsigned, unsigned>> ranges;
            Path callFile;
            int callLine = 0;
            ElfDwarfFile *holderFile = getElfDwarfFile(pc);
            const unsigned offset = holderFile && holderFile->dwarfFile ? holderFile->dwarfFile->loadOffset : 0;
            if (dwarfRanges(call, ranges) && !ranges.empty() && ranges.front().first + offset == pc
                && DwarfLocator::callPosition(call, callFile, callLine)
                && (callLine != m_stepLine || callFile.fileName() != m_stepFile.fileName())) {
                m_functionStopPc = pc; // the frames show the call, not the inlined code
                return false;
            }
            m_stepRangeLow = low;
            m_stepRangeHigh = high - 1;
            m_stepStackPointer = sp;
            go();
            return true;
        }
    }
    return false;
}

void ARMDebugger::stepout(Frame *callerFrame)
{
    ARMTargetInterface *target = armTarget();
    auto *caller = dynamic_cast<ARMFrame *>(callerFrame);
    if (!target || !caller || !caller->registers())
        return;
    // The caller of an inlined function runs the same code: the step ends where the PC leaves
    // the inlined instance's code (a call it makes is stepped over).
    if (caller->inlineDepth() > 0) {
        const unsigned pc = caller->lookupAddress();
        const std::vector<DwarfDebuggingInformationEntry *> inlined = inlinedAt(getElfDwarfFile(pc), pc);
        const size_t depth = std::min(size_t(caller->inlineDepth()), inlined.size());
        unsigned low = 0, high = 0;
        if (depth == 0 || !DwarfLocator::inlinedRange(inlined[inlined.size() - depth], pc, low, high) || high <= low)
            return;
        m_frames.clear();
        m_stepRangeLow = low;
        m_stepRangeHigh = high - 1;
        m_stepByInstruction = true;
        m_stepFile = Path();
        m_stepLine = 0;
        m_stepStackPointer = currentFrameAddress();
        m_stepOutAddress = 0xFFFFFFFF;
        m_stepMode = 2;
        m_stepInlineLevels = inlined.size();
        m_stepOutInlined = inlined[inlined.size() - depth];
        go();
        return;
    }
    // The caller's PC is its call instruction: the return lands after it.
    const unsigned pc = caller->registers()->getPC();
    unsigned returnAddress = pc + 4;
    unsigned flags = StepBreakpointARM;
    if (caller->instructionSet() == 2) {
        returnAddress = pc + 2;
        if (isThumbBlSuffix(target->peekUint16(pc + 2)))
            returnAddress += 2;
        flags = StepBreakpointThumb;
    }
    const unsigned callerSP = caller->getRegisterValue(13);
    if (!addTargetBreakpoint(returnAddress, 1, 0, 0xFFFFFFFF, 0, flags, true))
        return;
    m_stepOutAddress = returnAddress;
    m_stepOutFlags = flags;
    m_stepOutStackPointer = callerSP;
    m_frames.clear();
    go();
}

bool ARMDebugger::setNextStatement(Frame *, const Path &file, int line)
{
    auto *frame = dynamic_cast<ARMFrame *>(getFrame(0));
    if (!frame || !frame->registers())
        return false;
    // The line's first address: its rows come in line-table order, where a loop's condition
    // can come before the loop's start.
    std::vector<unsigned long> addresses;
    if (!mapSourceLine(QString(), file, line, addresses))
        return false;
    const auto address = unsigned(*std::min_element(addresses.begin(), addresses.end()));
    frame->registers()->setRegister(ARMRegisters::r15, address);
    return true;
}
