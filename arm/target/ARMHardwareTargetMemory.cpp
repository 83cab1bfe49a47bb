// The hardware target as its own memory: each access goes to the debug interface, refused
// outside the memory map when accesses are restricted, and reads show the program's own
// instructions under the software breakpoints. Also the nested debug access, the coprocessor
// registers and one instruction run in target RAM.
#include "arm/target/ARMHardwareTargetInterface.h"

#include "arm/target/ARMDebugInterface.h"
#include "arm/target/ARMSoftwareBreakpoint.h"
#include "foundation/HException.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Turns a missing interface into an exception in one place, so the callers below can use the
// returned reference without a null check of their own.
ARMDebugInterface &memoryInterface(ARMDebugInterface *debugInterface)
{
    if (!debugInterface)
        throw HException("No ARM debug interface");
    return *debugInterface;
}

// The wider reads fill with the same byte repeated, 0xFEFE and 0xFEFEFEFE, so a refused range
// looks alike at each element size.
constexpr unsigned char kRefusedFill = 0xFE;

} // namespace

// True means the write was queued and the caller must return without touching the probe; false
// means the caller makes the write itself. count is in elements but length is in bytes, so three
// halfwords arrive as count 3 and length 6.
bool ARMHardwareTargetInterface::keepForWorker(int kind, unsigned address, unsigned count, const void *elements,
                                               unsigned length)
{
    // A view's change worked out on the window's thread while the worker owns the probe: the
    // worker makes the write (what the views read before stays theirs until it is made).
    if (!m_windowReads.keepingWrites())
        return false;
    TargetReadCache::Write write;
    write.kind = TargetReadCache::Write::Kind(kind);
    write.address = address;
    write.count = count;
    const auto *bytes = static_cast<const unsigned char *>(elements);
    // The data is copied because the write is made later, when the caller's buffer may no longer
    // exist.
    write.data.assign(bytes, bytes + length);
    m_windowReads.keepWrite(std::move(write));
    return true;
}

// Changes only the buffer just read, never the target. A byte buffer follows the target's memory
// order, while halfwords and words are whole values, so each element size needs its own way of
// placing the saved instruction.
void ARMHardwareTargetInterface::overlayBreakpoints(unsigned address, unsigned count, unsigned elementSize,
                                                    void *elements)
{
    if (count == 0)
        return;
    // Worked out in 64 bits so that a range reaching the top of the address space does not wrap:
    // one word at 0xFFFFFFFC ends at 0x100000000, not at 0.
    const std::uint64_t end = std::uint64_t(address) + std::uint64_t(count) * elementSize;
    const bool big = endian() == Endian::Big;
    for (ARMBreakpoint *b : breakpoints.breakpoints()) {
        auto *software = dynamic_cast<ARMSoftwareBreakpoint *>(b);
        // One that was never inserted (or was taken out) has no saved instruction to show:
        // the memory holds the program's own.
        if (!software || !software->isPatched())
            continue;
        const unsigned at = software->m_address;
        const unsigned size = software->instructionSize();
        // An instruction that does not lie wholly inside the range is skipped, which also keeps
        // the writes below within the buffer.
        if (at < address || std::uint64_t(at) + size > end)
            continue;
        const unsigned offset = at - address;
        const unsigned saved = software->saved();
        switch (elementSize) {
        case 1: {
            auto *bytes = static_cast<unsigned char *>(elements) + offset;
            // A saved 0x11223344 becomes 44 33 22 11 on a little-endian target and 11 22 33 44 on
            // a big-endian one.
            for (unsigned i = 0; i < size; ++i)
                bytes[i] = static_cast<unsigned char>(saved >> (8 * (big ? size - 1 - i : i)));
            break;
        }
        case 2: {
            auto *halves = static_cast<unsigned short *>(elements) + offset / 2;
            if (size == 2) {
                halves[0] = static_cast<unsigned short>(saved);
            } else {
                // A four-byte instruction fills two elements. A saved 0x11223344 gives 0x3344 then
                // 0x1122 when little-endian, and 0x1122 then 0x3344 when big-endian.
                halves[0] = static_cast<unsigned short>(big ? saved >> 16 : saved);
                halves[1] = static_cast<unsigned short>(big ? saved : saved >> 16);
            }
            break;
        }
        default: {
            auto *words = static_cast<unsigned *>(elements) + offset / 4;
            if (size == 4) {
                words[0] = saved;
            } else {
                // A two-byte instruction replaces half of a word and leaves the other half as
                // read. At 0x102 on a little-endian target it is the upper half (lower and big are
                // both false); on a big-endian target the same address is the lower half.
                const bool lower = (at & 2) == 0;
                if (lower != big)
                    words[0] = (words[0] & 0xFFFF0000u) | (saved & 0xFFFF);
                else
                    words[0] = (words[0] & 0x0000FFFFu) | ((saved & 0xFFFF) << 16);
            }
            break;
        }
        }
    }
}

// The four block writes share one order: the range check first, so that a refused write is neither
// queued nor sent, then the queue for the worker, and only then the probe. A refused write is
// dropped without an exception from here.
void ARMHardwareTargetInterface::downloadBytes(unsigned address, unsigned count, const unsigned char *bytes)
{
    if (restrictedMemoryRange(address, count, false))
        return;
    if (keepForWorker(TargetReadCache::Write::Download, address, count, bytes, count))
        return;
    // Cleared before the write, so that contents read earlier are not served from the cache
    // afterwards, even when the write throws part way.
    m_windowReads.clear();
    memoryInterface(debugInterface).downloadBytes(address, count, bytes);
}

void ARMHardwareTargetInterface::pokeBytes(unsigned address, unsigned count, const unsigned char *bytes)
{
    if (restrictedMemoryRange(address, count, false))
        return;
    if (keepForWorker(TargetReadCache::Write::Bytes, address, count, bytes, count))
        return;
    m_windowReads.clear();
    memoryInterface(debugInterface).pokeBytes(address, count, bytes);
}

void ARMHardwareTargetInterface::pokeMultUint16(unsigned address, unsigned count, const unsigned short *values)
{
    // The range check counts bytes while the write itself counts elements: five halfwords are
    // checked as 10 bytes.
    if (restrictedMemoryRange(address, count * 2, false))
        return;
    if (keepForWorker(TargetReadCache::Write::Halves, address, count, values, count * 2))
        return;
    m_windowReads.clear();
    memoryInterface(debugInterface).pokeMultUint16(address, count, values);
}

void ARMHardwareTargetInterface::pokeMultUint32(unsigned address, unsigned count, const unsigned *values)
{
    if (restrictedMemoryRange(address, count * 4, false))
        return;
    if (keepForWorker(TargetReadCache::Write::Words, address, count, values, count * 4))
        return;
    m_windowReads.clear();
    memoryInterface(debugInterface).pokeMultUint32(address, count, values);
}

void ARMHardwareTargetInterface::pokeWord(unsigned address, unsigned long long value)
{
    if (restrictedMemoryRange(address, 4, false))
        return;
    // Queued here rather than through keepForWorker() because the value travels in the write's
    // word field, not in its data bytes.
    if (m_windowReads.keepingWrites()) {
        TargetReadCache::Write write;
        write.kind = TargetReadCache::Write::Word;
        write.address = address;
        write.word = value;
        m_windowReads.keepWrite(std::move(write));
        return;
    }
    m_windowReads.clear();
    memoryInterface(debugInterface).pokeWord(address, value);
}

// A refused range gives the same false as a mismatch. The comparison is left to the debug
// interface, so neither the read cache nor the breakpoint overlay takes part.
bool ARMHardwareTargetInterface::verifyBytes(unsigned address, unsigned count, const unsigned char *bytes)
{
    if (restrictedMemoryRange(address, count, true))
        return false;
    return memoryInterface(debugInterface).verifyBytes(address, count, bytes);
}

void ARMHardwareTargetInterface::peekBytes(unsigned address, unsigned count, unsigned char *bytes)
{
    // Checked before the cache, so a refused range is never looked up or read. The buffer is still
    // filled, and the caller always gets defined contents.
    if (restrictedMemoryRange(address, count, true)) {
        std::memset(bytes, kRefusedFill, count);
        return;
    }
    if (m_windowReads.throughCache()) {
        m_windowReads.lookup({address, 1, count}, bytes);
        return;
    }
    memoryInterface(debugInterface).peekBytes(address, count, bytes);
    // Must follow the read, since it writes the saved instructions over what the read put in the
    // buffer.
    overlayBreakpoints(address, count, 1, bytes);
}

void ARMHardwareTargetInterface::uploadBytes(unsigned address, unsigned count, unsigned char *bytes)
{
    if (restrictedMemoryRange(address, count, true)) {
        std::memset(bytes, kRefusedFill, count);
        return;
    }
    if (m_windowReads.throughCache()) {
        m_windowReads.lookup({address, 1, count}, bytes);
        return;
    }
    memoryInterface(debugInterface).uploadBytes(address, count, bytes);
    overlayBreakpoints(address, count, 1, bytes);
}

void ARMHardwareTargetInterface::peekMultUint16(unsigned address, unsigned count, unsigned short *values)
{
    if (restrictedMemoryRange(address, count * 2, true)) {
        std::fill(values, values + count, static_cast<unsigned short>(0xFEFE));
        return;
    }
    if (m_windowReads.throughCache()) {
        // The request is address, element size and number of elements, so three halfwords at 0x200
        // are {0x200, 2, 3}. The cache fills the caller's array through a byte pointer.
        m_windowReads.lookup({address, 2, count}, reinterpret_cast<unsigned char *>(values));
        return;
    }
    memoryInterface(debugInterface).peekMultUint16(address, count, values);
    overlayBreakpoints(address, count, 2, values);
}

void ARMHardwareTargetInterface::peekMultUint32(unsigned address, unsigned count, unsigned *values)
{
    if (restrictedMemoryRange(address, count * 4, true)) {
        std::fill(values, values + count, 0xFEFEFEFEu);
        return;
    }
    if (m_windowReads.throughCache()) {
        m_windowReads.lookup({address, 4, count}, reinterpret_cast<unsigned char *>(values));
        return;
    }
    memoryInterface(debugInterface).peekMultUint32(address, count, values);
    overlayBreakpoints(address, count, 4, values);
}

unsigned long long ARMHardwareTargetInterface::peekWord(unsigned address)
{
    if (restrictedMemoryRange(address, 4, true))
        return 0xFEFEFEFEu;
    if (m_windowReads.throughCache()) {
        unsigned value = 0;
        m_windowReads.lookup({address, 4, 1}, reinterpret_cast<unsigned char *>(&value));
        return value;
    }
    // Cut to 32 bits because the overlay works on a buffer of four-byte elements; the result
    // therefore never has bits above 31 set.
    unsigned word = unsigned(memoryInterface(debugInterface).peekWord(address));
    overlayBreakpoints(address, 1, 4, &word);
    return word;
}

// ---- nested debug access ---------------------------------------------------------------------------

void ARMHardwareTargetInterface::beginDebugAccess()
{
    ARMDebugInterface &di = memoryInterface(debugInterface);
    // Without a debug mode the nesting count is left alone, and endDebugAccess() returns early on
    // the same test, so the pair stays balanced.
    if (!di.hasDebugMode()) {
        debugAccessWasStopped = false;
        return;
    }
    // Only the outermost call records the core's state and halts it. Begin, begin, end, end takes
    // the count through 1, 2, 1, 0, and the core is let go only at the last step.
    if (debugAccessCount++ == 0) {
        debugAccessHalted = false;
        debugAccessWasStopped = di.isStoppedState();
        if (!debugAccessWasStopped) {
            try {
                haltForAccess();
                debugAccessHalted = true;
            } catch (...) {
                // After a failed halt no access is open: the count is back at 0, and the caller,
                // which gets the exception, must not call endDebugAccess().
                debugAccessCount = 0;
                throw;
            }
        }
    }
}

void ARMHardwareTargetInterface::endDebugAccess(int flags)
{
    if (!debugInterface || !debugInterface->hasDebugMode())
        return;
    // Bit 0 asks for the core to run at the end and bit 1 for it to stay stopped; with both set,
    // bit 1 wins because it is applied last. An inner call's flags are kept in
    // debugAccessWasStopped until the outermost call ends.
    if (flags & 1)
        debugAccessWasStopped = false;
    if (flags & 2)
        debugAccessWasStopped = true;
    if (--debugAccessCount != 0)
        return;
    // Taken and reset before the early return and before the core is run, so the flag does not
    // outlive this access.
    const bool halted = std::exchange(debugAccessHalted, false);
    if (debugAccessWasStopped)
        return;
    // A core the access halted goes on; one that was stopped before it and is let go (the end
    // of debugging) is run.
    if (halted)
        resumeAfterAccess();
    else
        go();
}

// ---- coprocessor registers ---------------------------------------------------------------------------

namespace {

// The transfer register field stays zero, so the value passes through r0. Reading coprocessor 15
// with CRn 1 and the other fields 0 gives 0xEE110F10. Each field is masked to its width and cannot
// spill into its neighbour.
unsigned long encodeMRC(unsigned coproc, unsigned op1, unsigned op2, unsigned crn, unsigned crm, bool read)
{
    return (read ? 0xEE100010u : 0xEE000010u) | (crn & 15) << 16 | (op1 & 7) << 21 | (coproc & 15) << 8
           | (op2 & 7) << 5 | (crm & 15);
}

// The two register fields are fixed to r0 and r1, with r0 taking the low word. Reading coprocessor
// 15 with opc 0 and CRm 2 gives 0xEC510F02.
unsigned long encodeMRRC(unsigned coproc, unsigned opc, unsigned crm, bool read)
{
    return (read ? 0xEC510000u : 0xEC410000u) | (coproc & 15) << 8 | (opc & 15) << 4 | (crm & 15);
}

} // namespace

bool ARMHardwareTargetInterface::getCPRegister(unsigned coproc, unsigned op1, unsigned op2, unsigned crn,
                                               unsigned crm, unsigned &value)
{
    ARMDebugInterface &di = memoryInterface(debugInterface);
    unsigned long v = 0;
    // The interface takes op2 last, whereas this class takes it before CRn.
    if (di.executeMRC(coproc, op1, crn, crm, op2, v)) {
        value = unsigned(v);
        return true;
    }
    const unsigned long instruction = encodeMRC(coproc, op1, op2, crn, crm, true);
    unsigned long r0 = 0, r1 = 0;
    // Tried in order of cost to the target: the interface's own way of executing an instruction,
    // then the run in target RAM, which happens only if the first reports false. value is left
    // untouched when all of them fail.
    if (di.executeInstruction(instruction, 0, 1, &r0, &r1) || executeInstruction(instruction, 0, 1, &r0, &r1)) {
        value = unsigned(r0);
        return true;
    }
    return false;
}

bool ARMHardwareTargetInterface::setCPRegister(unsigned coproc, unsigned op1, unsigned op2, unsigned crn,
                                               unsigned crm, unsigned value)
{
    ARMDebugInterface &di = memoryInterface(debugInterface);
    if (di.executeMCR(coproc, op1, crn, crm, op2, value))
        return true;
    const unsigned long instruction = encodeMRC(coproc, op1, op2, crn, crm, false);
    unsigned long r0 = value, r1 = 0;
    return di.executeInstruction(instruction, 1, 0, &r0, &r1) || executeInstruction(instruction, 1, 0, &r0, &r1);
}

bool ARMHardwareTargetInterface::getCPRegister(unsigned coproc, unsigned opc, unsigned crm, unsigned long long &value)
{
    ARMDebugInterface &di = memoryInterface(debugInterface);
    const unsigned long instruction = encodeMRRC(coproc, opc, crm, true);
    unsigned long r0 = 0, r1 = 0;
    if (di.executeInstruction(instruction, 0, 2, &r0, &r1) || executeInstruction(instruction, 0, 2, &r0, &r1)) {
        // r1 is the high word: r1 = 1 and r0 = 2 give 0x100000002. The casts drop anything above
        // 32 bits where unsigned long is wider.
        value = (static_cast<unsigned long long>(unsigned(r1)) << 32) | unsigned(r0);
        return true;
    }
    return false;
}

bool ARMHardwareTargetInterface::setCPRegister(unsigned coproc, unsigned opc, unsigned crm, unsigned long long value)
{
    ARMDebugInterface &di = memoryInterface(debugInterface);
    const unsigned long instruction = encodeMRRC(coproc, opc, crm, false);
    unsigned long r0 = unsigned(value), r1 = unsigned(value >> 32);
    return di.executeInstruction(instruction, 2, 0, &r0, &r1) || executeInstruction(instruction, 2, 0, &r0, &r1);
}

// Borrows one word of target RAM and the core's registers, then puts both back. The result tells
// whether the core stopped after the instruction; r0 and r1 mean something only when it is true.
bool ARMHardwareTargetInterface::executeInstruction(unsigned long instruction, int inputs, int outputs,
                                                    unsigned long *r0, unsigned long *r1)
{
    // With no address configured there is no RAM to borrow, so the fallback reports false before
    // the core is touched.
    if (coprocessorExecuteAddressText().isEmpty())
        return false;
    ARMDebugInterface &di = memoryInterface(debugInterface);
    beginDebugAccess();
    unsigned address = 0;
    unsigned savedWord = 0;
    bool wordSaved = false, registersPushed = false;
    bool stopped = false;
    try {
        address = callbacks()->evaluateExpression(coprocessorExecuteAddressText());
        // Read straight from the interface, without the breakpoint overlay, so that what goes back
        // later is exactly what the memory held.
        savedWord = di.peekUint32(address);
        wordSaved = true;
        di.pokeInstruction(address, unsigned(instruction), true);
        pushRegisterSet();
        registersPushed = true;
        ARMRegisters *file = registers2();
        file->setPC(address);
        if (inputs >= 1 && r0)
            file->setCurrentModeRegister(ARMRegisters::CurrentR0, unsigned(*r0));
        if (inputs == 2 && r1)
            file->setCurrentModeRegister(ARMRegisters::CurrentModeRegister(1), unsigned(*r1));
        // The instruction is four bytes long, so the core is caught at the word after it: run from
        // 0x1000, it stops at 0x1004.
        stopped = di.goBreakAt(address + 4, 10);
        // The results must be fetched before popRegisterSet() brings the program's registers back.
        if (outputs >= 1 && r0)
            *r0 = file->getCurrentModeRegister(ARMRegisters::CurrentR0);
        if (outputs == 2 && r1)
            *r1 = file->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(1));
    } catch (...) {
        // A second failure while restoring the word is swallowed, so that the registers are still
        // popped, the access is still closed and the caller sees the first exception.
        try {
            if (wordSaved)
                di.pokeInstruction(address, savedWord, true);
        } catch (...) {
        }
        if (registersPushed)
            popRegisterSet();
        endDebugAccess(0);
        throw;
    }
    di.pokeInstruction(address, savedWord, true);
    popRegisterSet();
    endDebugAccess(0);
    return stopped;
}
