/*
 * Controls an XScale core through a debug handler that reset loads into the mini instruction
 * cache, and through the DCSR scan register. When the core enters debug state the handler sends
 * the register file; after that, memory and register work is a dialogue of command words through
 * send and answers through receive, until exitDebugState returns the registers and resumes. The
 * order matters: reset must load the handler before any command, and commands need a stopped core
 * whose register words have already been read. The kept copies of the vector lines let go detect
 * that the program has changed its exception vectors and refresh the cached ones.
 */
#include "arm/target/BrevaneARMXScaleDebugInterface.h"

#include "arm/isa/ARMJumpCalculator.h"
#include "arm/isa/ARMRegisters.h"
#include "arm/isa/StepSimulator.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "expr/loadfile/Crc32.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstring>
#include <vector>

namespace {

// A cache line is eight words: in a vector line, word 0 is the branch to the handler and words 1
// to 7 are the program's other vectors.
constexpr unsigned kLineWords = 8;
constexpr unsigned kLineBytes = 32;
constexpr std::uint32_t kHighVectors = 0xFFFF0000u;
// The words at byte 1056 of a handler file: not all zero in a handler without a high vector line.
constexpr unsigned kVersionZeroMarkWord = 1056 / 4;
// The JTAG instruction that selects the DCSR scan register, used by getStoppedReason.
constexpr std::uint8_t kSELDCSR = 0x09;
constexpr std::uint8_t kIdcode = 0x7E;

// The texts of the three memory widths, by the command's width (0 words, 1 halfwords, 2 bytes).
struct WidthTexts {
    const char *readSend, *readTimeout, *writeSend, *writeTimeout, *writeFailed;
};
// Indexed directly by the read command code, and by the write code less WriteWords. Both groups of
// commands must therefore run words, halfwords, bytes without gaps, and the reads must start at 0.
constexpr WidthTexts kTexts[3] = {
    {"Cannot transmit 32 bit memory read operation", "32 bit memory read operation timed out",
     "Cannot transmit 32 bit memory write operation", "32 bit memory write operation timed out",
     "32 bit memory write operation failed"},
    {"Cannot transmit 16 bit memory read operation", "16 bit memory read operation timed out",
     "Cannot transmit 16 bit memory write operation", "16 bit memory write operation timed out",
     "16 bit memory write operation failed"},
    {"Cannot transmit 8 bit memory read operation", "8 bit memory read operation timed out",
     "Cannot transmit 8 bit memory write operation", "8 bit memory write operation timed out",
     "8 bit memory write operation failed"},
};

} // namespace

BrevaneARMXScaleDebugInterface::BrevaneARMXScaleDebugInterface(ARMHardwareTargetInterface *target, _armd_t &agent)
    : ARMXScaleDebugInterface(target), BrevaneDebugInterface(agent)
{
}

BrevaneARMXScaleDebugInterface::~BrevaneARMXScaleDebugInterface() = default;

// ---- the transfer rules ------------------------------------------------------------------------

bool BrevaneARMXScaleDebugInterface::send(unsigned n, const std::uint32_t *words, unsigned timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    unsigned sent = 0;
    while (sent < n) {
        // The agent may take fewer words than offered, so each call offers the rest. The time
        // limit is looked at only when a call moves nothing, which means at least one attempt is
        // made even with a limit of 0.
        const int moved = armd->XScale_commWriteWords(armd, int(n - sent), words + sent);
        if (moved > 0) {
            sent += unsigned(moved);
            continue;
        }
        if (timeoutMs != 0xFFFFFFFFu && timer.elapsed() > qint64(timeoutMs))
            return false;
    }
    return true;
}

// Collects exactly n words, however the agent splits them. On false some words may already have
// been stored and are gone from the channel, so the dialogue with the handler can't simply be
// repeated from the start.
bool BrevaneARMXScaleDebugInterface::receive(unsigned n, std::uint32_t *words, unsigned timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    unsigned got = 0;
    while (got < n) {
        const int moved = armd->XScale_commReadWords(armd, int(n - got), words + got);
        if (moved > 0) {
            got += unsigned(moved);
            // Each arrival restarts the clock, so a long answer may take far longer than timeoutMs
            // in total as long as words keep coming.
            timer.restart();
            continue;
        }
        if (timeoutMs != 0xFFFFFFFFu && timer.elapsed() > qint64(timeoutMs))
            return false;
    }
    return true;
}

// Waits actively instead of sleeping, so that the target's progress callback keeps running; it is
// called at least once even for 0 ms.
void BrevaneARMXScaleDebugInterface::wait(unsigned ms)
{
    QElapsedTimer timer;
    timer.start();
    target->progressing();
    while (timer.elapsed() < qint64(ms))
        target->progressing();
}

// Builds the DCSR value for normal running: the vector catch mask shifted up by 16, together with
// the bits for halt mode and the reset trap. Those must be in each write, since the scan replaces
// the whole register.
std::uint32_t BrevaneARMXScaleDebugInterface::vectorCatchDCSR() const
{
    return (target->getVectorCatch() << 16) | kHaltModeTrapReset;
}

// ---- connection and identification ------------------------------------------------------------

void BrevaneARMXScaleDebugInterface::connect(unsigned long *code)
{
    // No handler is known to be loaded after a new connection. Version 0 keeps
    // synchronizeExceptions inactive until reset has read a handler file.
    handlerVersion = 0;
    setNSRST(true);
    setNTRST(true);
    resetDebugInterface();
    if (code) {
        armd->XScale_shiftInIR(armd, kIdcode);
        *code = armd->shiftOutDR32(armd);
    }
}

unsigned long BrevaneARMXScaleDebugInterface::idcode()
{
    armd->XScale_shiftInIR(armd, kIdcode);
    return armd->shiftOutDR32(armd);
}

void BrevaneARMXScaleDebugInterface::resetDebugInterface2()
{
    armd->trst(armd);
    runTestIdle();
}

// ---- the handler file --------------------------------------------------------------------------

BrevaneARMXScaleDebugInterface::HandlerImage BrevaneARMXScaleDebugInterface::parseHandler(const QByteArray &bytes)
{
    HandlerImage image;
    const unsigned size = unsigned(std::min<qsizetype>(bytes.size(), kMaxHandlerBytes));
    image.lines = (size + kLineBytes - 1) / kLineBytes;
    if (image.lines < 3)
        throw HException("XScale debug handler too small");
    // Assembles little-endian words whatever the host's byte order: bytes 78 56 34 12 become
    // 0x12345678. The OR needs the words to be zero beforehand, which also pads a partial last
    // line.
    for (unsigned i = 0; i < size; ++i)
        image.words[i / 4] |= std::uint32_t(std::uint8_t(bytes[i])) << (8 * (i % 4));
    // A nonzero word 14 means version 1; otherwise word 15 is the version itself. The mark at byte
    // 1056 overrides both with version 0, so a version above 1 implies a handler for which reset
    // also loads the high vector line.
    image.version = image.words[14] != 0 ? 1 : image.words[15];
    bool marked = false;
    for (unsigned k = 0; k < kLineWords; ++k)
        marked = marked || image.words[kVersionZeroMarkWord + k] != 0;
    if (marked)
        image.version = 0;
    image.highVectors = !marked;
    return image;
}

// Rounds the setting down to a 4 KB boundary and adds one cache line, so "0xFE000800" gives
// 0xFE000020. Base 0 lets Qt accept hexadecimal with 0x, octal with a leading 0, and decimal.
// Blank text selects the default address, other text that is no number throws.
std::uint32_t BrevaneARMXScaleDebugInterface::handlerLoadAddress(const QString &setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return kDefaultLoadAddress;
    bool ok = false;
    const unsigned value = text.toUInt(&ok, 0);
    if (!ok)
        throw HException(QStringLiteral("Debug handler load address \"%1\" is not a number").arg(text));
    return (value & ~0xFFFu) + 0x20;
}

bool BrevaneARMXScaleDebugInterface::branchWord(std::uint32_t vectorAddress, std::uint32_t loadAddress,
                                                std::uint32_t &word)
{
    // An ARM branch counts from the address of the instruction plus 8. From vector 0 to 0x20 the
    // offset is 0x18, or six words, giving 0xEA000006. The subtraction is unsigned and wraps, so
    // the high vectors at 0xFFFF0000 can reach a handler just above address 0.
    const std::int32_t offset = std::int32_t(loadAddress - vectorAddress - 8);
    // The 24-bit word offset reaches about 32 MB either way. The handler must lie in that range
    // from each vector base that gets a line, or reset throws.
    if (offset < -0x1FFFFFE || offset > 0x1FFFFFE)
        return false;
    word = 0xEA000000u | (std::uint32_t(offset >> 2) & 0xFFFFFFu);
    return true;
}

// ---- reset -------------------------------------------------------------------------------------

void BrevaneARMXScaleDebugInterface::reset()
{
    // The core is about to lose its state, so it counts as running until the handler reports
    // again.
    stoppedState = false;
    armd->setTargetState(armd, 0);
    armd->setNSRST(armd, 0);
    wait(reset_delay);
    armd->trst(armd);
    armd->runTestIdle(armd);
    // The first argument stays 1 while reset is released and the handler is loaded, and becomes 0
    // only after the vector lines are in place. Released earlier, the core would take its reset
    // trap with no handler in the cache. The value is written again after the post-reset clocks.
    armd->XScale_setSELSCSR(armd, 1, 0, kHaltModeTrapReset);
    armd->setNSRST(armd, 1);
    wait(post_reset_delay);
    armd->setTMS(armd, 0);
    armd->multiCycleTCK(armd, int(post_reset_cycles));
    armd->XScale_setSELSCSR(armd, 1, 0, kHaltModeTrapReset);

    QString path = target->debugHandlerPath();
    if (path.isEmpty()) {
        path = QStringLiteral("$(TargetsDir)/XScale/Release/XScaleDebugHandler.bin");
        // Without a macro system the default path keeps its $(TargetsDir) text, and the open below
        // then fails unless such a path exists.
        if (macroSystem)
            path = macroSystem->replaceMacros(MacroSystem::MacroMap(), path, true, true);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("Cannot open file: ") + path);
    const HandlerImage image = parseHandler(file.read(kMaxHandlerBytes));
    const std::uint32_t load = handlerLoadAddress(target->debugHandlerAddress());
    handlerVersion = image.version;

    // Skips the first two lines of the file: the vector line is rebuilt below with a branch to the
    // chosen address, and the line with the version words is not loaded.
    armd->XScale_loadMiniICache(armd, load, image.words + 2 * kLineWords, image.lines - 2);
    // Builds one vector line for the given base, with the branch computed and the other seven
    // words taken from the file, and keeps a copy of what was cached. synchronizeExceptions
    // compares later memory with that copy, so the two must stay equal.
    const auto vectorLine = [&](std::uint32_t base, std::uint32_t *kept) {
        std::uint32_t line[kLineWords];
        if (!branchWord(base, load, line[0]))
            throw HException("Debug handler load address out of range");
        std::memcpy(line + 1, image.words + 1, (kLineWords - 1) * 4);
        armd->XScale_loadMiniICache(armd, base, line, 1);
        std::memcpy(kept, line, sizeof line);
    };
    vectorLine(0, lowVectorLine);
    if (image.highVectors)
        vectorLine(kHighVectors, highVectorLine);
    armd->setTMS(armd, 0);
    armd->multiCycleTCK(armd, int(post_ldic_cycles));
    armd->XScale_setSELSCSR(armd, 0, 0, vectorCatchDCSR());
    // The reset trap should bring the core straight into the handler, whose register words are the
    // proof that it was loaded and runs.
    if (!waitForDebugState(target->stopTimeout()))
        throw HException("Debug monitor not responding");
    setDebugRegister(DCSR, 0x80000000u);
}

// ---- debug state -------------------------------------------------------------------------------

bool BrevaneARMXScaleDebugInterface::enterDebugState()
{
    std::uint32_t words[ARMRegisters::numberOfRegisterSlots];
    if (armd->XScale_commReadWords(armd, 1, words) != 1)
        return false;
    if (!receive(ARMRegisters::numberOfRegisterSlots - 1, words + 1))
        throw HException("Cannot read register state");
    // The registers are stored only once the full set has arrived, so a failed read leaves the
    // register file as it was.
    ARMRegisters &file = *target->registers2();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        file.setRegister(ARMRegisters::Register(i), words[i]);
    stoppedState = true;
    armd->setTargetState(armd, 1);
    return true;
}

void BrevaneARMXScaleDebugInterface::exitDebugState()
{
    std::uint32_t words[ARMRegisters::numberOfRegisterSlots + 1];
    words[0] = RestoreAndResume;
    const ARMRegisters &file = *target->registers2();
    // The handler takes the registers in the reverse of the order in which it sent them: the
    // highest slot follows the command and slot 0 comes last.
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        words[1 + i] = file.getRegister(ARMRegisters::Register(ARMRegisters::numberOfRegisterSlots - 1 - i));
    if (!send(ARMRegisters::numberOfRegisterSlots + 1, words))
        throw HException("Cannot write register state");
    // Changed only after the full set is sent, so a failed send leaves the state as stopped.
    stoppedState = false;
    armd->setTargetState(armd, 0);
}

// Looks before it checks the clock, so a core that has already stopped is found even with a limit
// of 0. False means only that nothing arrived in time; errors within the register transfer are
// thrown from enterDebugState.
bool BrevaneARMXScaleDebugInterface::waitForDebugState(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (enterDebugState())
            return true;
        target->progressing();
        if (timer.elapsed() > qint64(timeoutMs))
            return false;
    }
}

void BrevaneARMXScaleDebugInterface::poll(bool &stopped, bool &commDataReady)
{
    // A stopped core is not asked again: the channel then carries answers to commands, not
    // register words.
    stopped = stoppedState ? true : enterDebugState();
    commDataReady = false;
}

// ---- run control -------------------------------------------------------------------------------

void BrevaneARMXScaleDebugInterface::go()
{
    // Must come before the registers are returned, since it reads memory and talks to the handler,
    // which is possible only in debug state.
    synchronizeExceptions();
    ARMRegisters *file = target->registers2();
    if (file->getPC() == 0) {
        // The cached line at 0 holds the branch to the handler, not the program's instruction.
        StepSimulator simulator(target, file, ARM::v5TE, ARM::XScale);
        if (!simulator.executeInstruction())
            throw HException("cannot step over reset vector");
    }
    exitDebugState();
}

// Steps by running to a hardware breakpoint on the computed next instruction. That address has to
// be worked out beforehand from the opcode and the current registers, including the target of a
// taken branch.
void BrevaneARMXScaleDebugInterface::step()
{
    ARMRegisters &file = *target->registers2();
    const unsigned pc = file.getCurrentModeRegister(ARMRegisters::CurrentPC);
    const unsigned cpsr = file.getRegister(ARMRegisters::cpsr);
    const bool irqWasOn = !(cpsr & 0x80), fiqWasOn = !(cpsr & 0x40);
    // Masks IRQ and FIQ for the step; otherwise a pending interrupt could take the core to a
    // vector, away from the breakpoint.
    file.setRegister(ARMRegisters::cpsr, cpsr | 0xC0);

    const bool thumb = file.inThumbState();
    ARMJumpCalculator calculator(target, ARM::v5TE, ARM::XScale);
    bool known = false, pending = false;
    unsigned destination = 0;
    ARM::InstructionSet set{};
    if (thumb) {
        // A Thumb BL is two halfwords: the calculator asks for the second one.
        unsigned short unit = 0;
        peekMultUint16(pc, 1, &unit);
        calculator.calculateJump(&file, pc, unit, true, true, known, destination, set, pending);
        if (pending) {
            peekMultUint16(pc + 2, 1, &unit);
            calculator.calculateJump(&file, pc, unit, true, true, known, destination, set, pending);
        }
    } else {
        const unsigned instruction = unsigned(peekWord(pc));
        calculator.calculateJump(&file, pc, instruction, true, true, known, destination, set, pending);
    }
    // Falls back to the following instruction when the calculator gives no destination. An ARM
    // instruction at 0x8000 that does not jump gives 0x8004, and the register is then written with
    // 0x8005, bit 0 enabling the breakpoint.
    const unsigned next = known ? destination : pc + (thumb ? 2 : 4);

    setDebugRegister(IBCR0, next | 1);
    armd->XScale_setSELSCSR(armd, 0, 0, kStepTraps);
    exitDebugState();
    if (!waitForDebugState(target->stopTimeout()))
        throw HException("Cannot single step");
    // Removes the temporary breakpoint and puts the normal vector catch back in place of the step
    // traps before anything else can resume the core.
    setDebugRegister(IBCR0, 0);
    armd->XScale_setSELSCSR(armd, 0, 0, vectorCatchDCSR());
    // Reads the status anew, because the step may have changed flags or mode. Only the masks that
    // step itself added are taken off; a mask that was set before stays set.
    unsigned after = file.getRegister(ARMRegisters::cpsr);
    if (irqWasOn)
        after &= ~0x80u;
    if (fiqWasOn)
        after &= ~0x40u;
    file.setRegister(ARMRegisters::cpsr, after);
}

void BrevaneARMXScaleDebugInterface::stop()
{
    if (stoppedState)
        return;
    const std::uint32_t dcsr = vectorCatchDCSR();
    // The second argument requests the break. It is held at 1 until the handler has reported and
    // then returned to 0 with the same DCSR value, so the request does not outlast the stop.
    armd->XScale_setSELSCSR(armd, 0, 1, dcsr);
    if (!waitForDebugState(target->stopTimeout()))
        throw HException("Cannot stop processor");
    armd->XScale_setSELSCSR(armd, 0, 0, dcsr);
}

// Writes the mask it is given straight to the core, in the same layout as vectorCatchDCSR. Later
// steps and stops use the mask the target holds, so the two have to agree for the setting to last.
void BrevaneARMXScaleDebugInterface::setVectorCatch(unsigned mask)
{
    armd->XScale_setSELSCSR(armd, 0, 0, (mask << 16) | kHaltModeTrapReset);
}

int BrevaneARMXScaleDebugInterface::getStoppedReason()
{
    // The scan is 36 bits long: three leading bits, the 32-bit DCSR in bits 3 to 34, and one
    // closing bit, which fit in five bytes. Reading also shifts a value in, so the usual DCSR is
    // sent to leave the vector catch as set.
    u8 in[5] = {}, out[5] = {};
    ARMD_packScanChain(in, 0, 0, 2);
    ARMD_packScanChain(in, vectorCatchDCSR(), 3, 34);
    ARMD_packScanChain(in, 0, 35, 35);
    // The instruction and data scans belong together, so the interface is held across both.
    armd->claimInterface(armd);
    armd->XScale_shiftInIR(armd, kSELDCSR);
    armd->shiftInOutDR(armd, 36, 1, in, out);
    armd->releaseInterface(armd);
    const std::uint32_t dcsr = ARMD_unpackScanChain(out, 3, 34);
    // Bits 2 to 4 tell how debug state was entered: 0 is reset, 2 a data breakpoint, 5 a trapped
    // exception vector.
    switch ((dcsr >> 2) & 7) {
    case 0:
        vectorCaughtMask = 1;
        return StoppedVectorCatch;
    case 2:
        return StoppedWatchpoint;
    case 5: {
        const unsigned pc = target->registers2()->getCurrentModeRegister(ARMRegisters::CurrentPC);
        // Turns the vector address into its bit in the mask. A PC of 0x18 gives 6 and so bit 6;
        // 0xFFFF0018 gives the same bit, because the remainder drops the high base.
        vectorCaughtMask = 1u << ((pc >> 2) % 32);
        return StoppedVectorCatch;
    }
    default:
        return StoppedOther;
    }
}

// ---- the exception vectors ---------------------------------------------------------------------

void BrevaneARMXScaleDebugInterface::synchronizeExceptions()
{
    if (!sync_exception_vectors || handlerVersion == 0 || target->loadNestingLevel() > 0)
        return;
    // The version is tested first because getControlRegister throws for version 1 and below. Bit
    // 13 of the control register selects the high vectors.
    const bool high = handlerVersion > 1 && (getControlRegister() & (1u << 13));
    const std::uint32_t base = high ? kHighVectors : 0;
    std::uint32_t *kept = high ? highVectorLine : lowVectorLine;
    unsigned int memory[kLineWords - 1];
    // Starts at the second vector, because word 0 of the cached line is the branch to the handler
    // and is meant to differ from memory. If the other seven words agree, the cache is left alone.
    peekMultUint32(base + 4, kLineWords - 1, memory);
    if (std::equal(memory, memory + (kLineWords - 1), kept + 1))
        return;
    const std::uint32_t command = SynchroniseForDownload;
    if (!send(1, &command))
        throw HException("Cannot send synchronize for download command");
    // The handler's token is awaited like any answer: a single look at DBGTX would fail
    // whenever the handler had not got round to it yet.
    std::uint32_t token = 0;
    if (!receive(1, &token))
        throw HException("Cannot synchronize for download");
    std::uint32_t line[kLineWords];
    // Keeps the branch in word 0; with the program's own reset instruction there, the handler
    // could no longer be entered through this line.
    line[0] = kept[0];
    std::copy(memory, memory + (kLineWords - 1), line + 1);
    // The old line is invalidated before the new one is loaded for the same address, and the
    // handler stays waiting for its token throughout.
    armd->XScale_invalidateMiniICacheLines(armd, base, 1);
    armd->XScale_loadMiniICache(armd, base, line, 1);
    armd->setTMS(armd, 0);
    armd->multiCycleTCK(armd, 15);
    // Remembers the new contents, so the next go with unchanged vectors returns after the
    // comparison.
    std::copy(memory, memory + (kLineWords - 1), kept + 1);
    // Sending the handler's own token back tells it that the cache work is done and ends the
    // exchange.
    if (!send(1, &token))
        throw HException("Cannot synchronize for download");
}

// Asks the handler, so the core must be stopped. Both the normal and the failing path end the
// debug access exactly once.
unsigned long BrevaneARMXScaleDebugInterface::getControlRegister()
{
    if (handlerVersion <= 1)
        throw HException("cannot get control register (incorrect debug handler version)");
    target->beginDebugAccess();
    try {
        const std::uint32_t command = ReadControlRegister;
        if (!send(1, &command))
            throw HException("cannot get control register (write failed)");
        std::uint32_t value = 0;
        if (!receive(1, &value))
            throw HException("cannot get control register (read failed)");
        target->endDebugAccess(0);
        return value;
    } catch (...) {
        target->endDebugAccess(0);
        throw;
    }
}

// ---- memory ------------------------------------------------------------------------------------

void BrevaneARMXScaleDebugInterface::readMemory(Command code, unsigned address, unsigned n, std::uint32_t *words,
                                                unsigned answerWords)
{
    const WidthTexts &texts = kTexts[code];
    target->beginDebugAccess();
    try {
        const std::uint32_t command[3] = {code, address, n};
        if (!send(3, command))
            throw HException(texts.readSend);
        if (!receive(answerWords, words))
            throw HException(texts.readTimeout);
    } catch (...) {
        target->endDebugAccess(0);
        throw;
    }
    target->endDebugAccess(0);
}

void BrevaneARMXScaleDebugInterface::writeMemory(Command code, unsigned address, unsigned n,
                                                 const std::uint32_t *words, unsigned dataWords, unsigned endAddress)
{
    const WidthTexts &texts = kTexts[code - WriteWords];
    target->beginDebugAccess();
    // The interface is held from the command to the answer, so that no other scan comes between
    // the data words. Success and failure both release it first and then end the debug access, the
    // reverse of how they were taken.
    armd->claimInterface(armd);
    try {
        const std::uint32_t command[3] = {code, address, n};
        // The word write takes no count: the last data word is the one without the high-speed flag.
        if (!send(code == WriteWords ? 2 : 3, command))
            throw HException(texts.writeSend);
        // The high-speed transfer gives no result to test. The word read next is the check: the
        // handler returns the address after its last write, and a different one means that data
        // was lost.
        armd->XScale_commWriteWordsHighSpeed(armd, int(dataWords), words);
        std::uint32_t end = 0;
        if (!receive(1, &end))
            throw HException(texts.writeTimeout);
        if (end != endAddress)
            throw HException(texts.writeFailed);
    } catch (...) {
        armd->releaseInterface(armd);
        target->endDebugAccess(0);
        throw;
    }
    armd->releaseInterface(armd);
    target->endDebugAccess(0);
}

void BrevaneARMXScaleDebugInterface::peekMultUint32(unsigned address, unsigned n, unsigned int *values)
{
    // With nothing to read no command is sent, and values may then be null.
    if (n == 0)
        return;
    std::vector<std::uint32_t> words(n);
    readMemory(ReadWords, address, n, words.data(), n);
    std::copy(words.begin(), words.end(), values);
}

void BrevaneARMXScaleDebugInterface::peekMultUint16(unsigned address, unsigned n, unsigned short *values)
{
    if (n == 0)
        return;
    // An odd count is rounded up to a whole word. For n = 3 two words arrive, and the third value
    // is the low half of the second.
    std::vector<std::uint32_t> words((n + 1) / 2);
    readMemory(ReadHalfwords, address, n, words.data(), unsigned(words.size()));
    // The lower address sits in the lower half: the word 0x22221111 gives 0x1111 first and then
    // 0x2222.
    for (unsigned i = 0; i < n; ++i)
        values[i] = static_cast<unsigned short>(words[i / 2] >> (16 * (i % 2)));
}

void BrevaneARMXScaleDebugInterface::peekBytes(unsigned address, unsigned n, unsigned char *data)
{
    if (n == 0)
        return;
    std::vector<std::uint32_t> words((n + 3) / 4);
    readMemory(ReadBytes, address, n, words.data(), unsigned(words.size()));
    // Byte 5 comes from word 1, bits 8 to 15; unused bytes of the last word are ignored.
    for (unsigned i = 0; i < n; ++i)
        data[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
}

void BrevaneARMXScaleDebugInterface::pokeMultUint32(unsigned address, unsigned n, const unsigned int *values)
{
    // Must return here: the handler finds the end of a word write by the last data word, and an
    // empty transfer would have none.
    if (n == 0)
        return;
    const std::vector<std::uint32_t> words(values, values + n);
    writeMemory(WriteWords, address, n, words.data(), n, address + 4 * n);
}

void BrevaneARMXScaleDebugInterface::pokeMultUint16(unsigned address, unsigned n, const unsigned short *values)
{
    if (n == 0)
        return;
    // The unused half of the last word is sent as zero, but the count in the command keeps it from
    // being part of the write. The expected end address likewise counts the real halfwords: three
    // from 0x100 end at 0x106.
    std::vector<std::uint32_t> words((n + 1) / 2, 0);
    for (unsigned i = 0; i < n; ++i)
        words[i / 2] |= std::uint32_t(values[i]) << (16 * (i % 2));
    writeMemory(WriteHalfwords, address, n, words.data(), unsigned(words.size()), address + 2 * n);
}

void BrevaneARMXScaleDebugInterface::pokeBytes(unsigned address, unsigned n, const unsigned char *data)
{
    if (n == 0)
        return;
    // Packs four bytes to a word, lowest address in the lowest bits, and pads the last word with
    // zeros. Five bytes from 0x100 take two words and must end at 0x105.
    std::vector<std::uint32_t> words((n + 3) / 4, 0);
    for (unsigned i = 0; i < n; ++i)
        words[i / 4] |= std::uint32_t(data[i]) << (8 * (i % 4));
    writeMemory(WriteBytes, address, n, words.data(), unsigned(words.size()), address + n);
}

void BrevaneARMXScaleDebugInterface::pokeWord(unsigned address, unsigned long long value)
{
    // Only the low 32 bits are written; the upper half of value is dropped.
    const unsigned int word = static_cast<unsigned int>(value);
    pokeMultUint32(address, 1, &word);
}

unsigned long long BrevaneARMXScaleDebugInterface::peekWord(unsigned address)
{
    unsigned int word = 0;
    peekMultUint32(address, 1, &word);
    return word;
}

// Compares checksums instead of reading the memory back, so only one word returns however large
// the range is. The command carries the start value and the polynomial, which must match what
// calc_crc32 uses on the host.
bool BrevaneARMXScaleDebugInterface::verifyBytes(unsigned address, unsigned n, const unsigned char *data)
{
    const std::uint32_t command[5] = {Crc, address, n, 0xFFFFFFFFu, 0x04C11DB7u};
    if (!send(5, command))
        throw HException("Cannot transmit 8 bit CRC32 operation");
    // Computed between command and answer, so the host works while the handler does.
    const std::uint32_t expected = calc_crc32(data, std::int32_t(n));
    std::uint32_t crc = 0;
    // The handler answers only after going through the whole range, hence the explicit ten-second
    // limit.
    if (!receive(1, &crc, 10000))
        throw HException("8 bit CRC32 operation timed out");
    return crc == expected;
}

// ---- the debug channel and the debug registers -------------------------------------------------

void BrevaneARMXScaleDebugInterface::commWriteWords(unsigned n, const unsigned long *words, unsigned timeoutMs, bool)
{
    // Copied because unsigned long may be 64 bits wide on the host while the channel carries
    // 32-bit words. The last parameter is not used here.
    const std::vector<std::uint32_t> w(words, words + n);
    if (!send(n, w.data(), timeoutMs))
        throw HException("Write to ARM debug comm port timed out");
}

void BrevaneARMXScaleDebugInterface::commReadWords(unsigned n, unsigned long *words, unsigned timeoutMs)
{
    std::vector<std::uint32_t> w(n);
    // The caller's buffer is filled only after all n words have arrived; on a time-out it is
    // unchanged.
    if (!receive(n, w.data(), timeoutMs))
        throw HException("Read from ARM debug comm port timed out");
    std::copy(w.begin(), w.end(), words);
}

void BrevaneARMXScaleDebugInterface::setDebugRegister(DebugRegisters reg, unsigned long value)
{
    // Registers beyond DCSR are ignored without an error, and getDebugRegister answers 0 for them.
    if (unsigned(reg) > DCSR)
        return;
    debugRegisterCopy[reg] = std::uint32_t(value);
    target->beginDebugAccess();
    // The command code is the base code plus the register number, so the order of DebugRegisters
    // has to match the handler's numbering.
    const std::uint32_t command[2] = {WriteDebugRegister + std::uint32_t(reg), std::uint32_t(value)};
    const bool sent = send(2, command);
    target->endDebugAccess(0);
    // Thrown only after the debug access has ended, so a failure doesn't leave it open.
    if (!sent)
        throw HException("Cannot set debug register");
}

unsigned long BrevaneARMXScaleDebugInterface::getDebugRegister(DebugRegisters reg)
{
    // Answers from the copy that setDebugRegister keeps and does not ask the core, so it can be
    // called while the program runs. Changes made on the core itself do not show here.
    return unsigned(reg) > DCSR ? 0 : debugRegisterCopy[reg];
}
