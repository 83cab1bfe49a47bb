/*
 * Provides two ARM targets for tests, the ELF programs that run on one of them, and a project to
 * configure. TestARMTarget logs run control and channel traffic in events and answers from state
 * the test sets beforehand. ARM7BoardTarget replaces that with a simulated core: BoardCore sends
 * data accesses to the board's RAM, flash or controller registers, and the core advances only
 * inside runUntil, which gowait and the channel transfers call. Host and core meet in the core's
 * m_rxFull and m_txFull flags and in the running flag. BoardPrograms compiles the loader and a
 * program in its constructor, so ok() should be asked before its files are used.
 */
#include "ARMTargetTestSupport.h"

#include "foundation/HException.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "script/ESContext.h"
#include "tests/common/TestUtil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace dravo::test;

// ---- TestARMTarget ---------------------------------------------------------------------------

namespace {

// A breakpoint of the test targets: the comparison is the target's; set and clear are recorded
// as "set <address hex>" and "clear <address hex>".
class TestBreakpoint final : public ARMRangedBreakpoint
{
public:
    TestBreakpoint(QStringList &log, unsigned address, unsigned size, unsigned dataValue, unsigned dataMask, int count,
                   unsigned flags)
        : ARMRangedBreakpoint(address, size, dataValue, dataMask, count, flags), log(log)
    {
    }
    void clear() override { log.append(QStringLiteral("clear %1").arg(m_address, 0, 16)); }
    void set() override { log.append(QStringLiteral("set %1").arg(m_address, 0, 16)); }
    bool requireSingleStep(unsigned) override { return false; }

private:
    // Refers to the target's own events list, so a breakpoint must not outlive the target that
    // made it.
    QStringList &log;
};

} // namespace

TestARMTarget::TestARMTarget(TargetInterfaceHelperFunctions *host, unsigned memoryBase, unsigned memorySize,
                             int capabilities)
    : ARMHardwareTargetInterface("", "", capabilities, "Test ARM", host)
    , base(memoryBase)
    , memory(int(memorySize), '\0')
{
}

TestARMTarget::~TestARMTarget() = default;

bool TestARMTarget::connect(const QString &, bool)
{
    setConnected(true);
    setPartName();
    return true;
}

// The event is logged and the target marked stopped before the script runs, so the script finds a
// stopped target and whatever it logs follows the reset entry.
void TestARMTarget::reset(bool forLoader, bool runScript)
{
    events.append(QStringLiteral("reset %1 %2").arg(int(forLoader)).arg(int(runScript)));
    currentRegisters->reset();
    stopped = true;
    executeResetScript(runScript);
}

void TestARMTarget::go()
{
    events.append(QStringLiteral("go"));
    stopped = false;
}

// With setPC false the PC becomes 0 instead of keeping its value, while the event still shows the
// address passed: start(false, 0x100) logs "start 100" and sets PC to 0.
void TestARMTarget::start(bool setPC, unsigned address)
{
    events.append(QStringLiteral("start %1").arg(address, 0, 16));
    currentRegisters->setPC(setPC ? address : 0);
    stopped = false;
}

void TestARMTarget::stop()
{
    events.append(QStringLiteral("stop"));
    stopped = true;
}

// The write is logged before it can be dropped or rejected, so events also shows writes that never
// reached memory. A dropped write skips the range check and cannot throw.
void TestARMTarget::pokeBytes(unsigned address, unsigned length, const unsigned char *data)
{
    if (recordPokes)
        events.append(QStringLiteral("poke %1 %2").arg(address, 0, 16).arg(length));
    if (dropWrites)
        return;
    // The end is computed in 64 bits so that it cannot wrap. With base 0 and size 0x1000, address
    // 0xFF0 with length 0x10 just fits, while address 0xFFFFFFFF with length 2 gives 0x100000001
    // and throws; in 32 bits it would give 1 and pass.
    if (address < base || std::uint64_t(address) - base + length > std::uint64_t(memory.size()))
        throw HException(QStringLiteral("outside test memory: 0x%1").arg(address, 8, 16, QLatin1Char('0')));
    std::memcpy(memory.data() + (address - base), data, length);
}

// Reads are not logged and ignore dropWrites, so reading back after a dropped write returns the
// old contents.
void TestARMTarget::peekBytes(unsigned address, unsigned length, unsigned char *data)
{
    if (address < base || std::uint64_t(address) - base + length > std::uint64_t(memory.size()))
        throw HException(QStringLiteral("outside test memory: 0x%1").arg(address, 8, 16, QLatin1Char('0')));
    std::memcpy(data, memory.constData() + (address - base), length);
}

ARMBreakpoint *TestARMTarget::addBreakpoint(unsigned address, unsigned size, unsigned dataValue, unsigned dataMask,
                                            int ignoreCount, unsigned flags, bool hardware)
{
    events.append(QStringLiteral("addBreakpoint %1 %2 %3").arg(address, 0, 16).arg(flags).arg(hardware ? "hw" : "sw"));
    auto *breakpoint = new TestBreakpoint(events, address, size, dataValue, dataMask, ignoreCount, flags);
    breakpoints.add(breakpoint);
    return breakpoint;
}

// Leaves the set before it is deleted, so the set never holds a dangling pointer. The caller's
// pointer is invalid afterwards.
void TestARMTarget::removeBreakpoint(ARMBreakpoint *breakpoint)
{
    events.append(QStringLiteral("removeBreakpoint"));
    breakpoints.remove(breakpoint);
    delete breakpoint;
}

void TestARMTarget::commWriteWords(unsigned count, const unsigned long *words, unsigned timeout, bool noSync)
{
    events.append(QStringLiteral("commWriteWords %1 %2 %3").arg(count).arg(timeout).arg(int(noSync)));
    for (unsigned i = 0; i < count; ++i) {
        written.push_back(words[i]);
        // Runs after the word is stored, so the hook sees it in written and can queue the matching
        // reply before the host reads.
        if (onWrite)
            onWrite(words[i]);
    }
}

void TestARMTarget::commReadWords(unsigned count, unsigned long *words, unsigned timeout)
{
    events.append(QStringLiteral("commReadWords %1 %2").arg(count).arg(timeout));
    for (unsigned i = 0; i < count; ++i) {
        // Words taken before the queue runs dry are already consumed: asking for 3 with 2 queued
        // fills two entries, empties the queue and then throws.
        if (replies.empty())
            throw HException("no reply");
        words[i] = replies.front();
        replies.pop_front();
    }
}

void TestARMTarget::poll(bool &isStopped, bool &commDataReady)
{
    isStopped = stopped;
    commDataReady = !replies.empty();
}

// Returns at once; the timeout is only logged. The hook gets the live register file, so a test can
// plant register values for the caller to read, and stopped keeps its value.
bool TestARMTarget::gowait(unsigned timeout)
{
    events.append(QStringLiteral("gowait %1").arg(timeout));
    if (onGowait)
        onGowait(*currentRegisters);
    return gowaitResult;
}

// The depth counts unmatched begin calls, so a test can check for 0 to see that each was paired
// with an end.
void TestARMTarget::beginDebugAccess()
{
    ++debugAccessDepth;
    events.append(QStringLiteral("beginDebugAccess"));
}

void TestARMTarget::endDebugAccess(int alwaysRun)
{
    --debugAccessDepth;
    events.append(QStringLiteral("endDebugAccess %1").arg(alwaysRun));
}

void TestARMTarget::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    ARMTargetInterface::installScriptObjectMethods(context, hostClass, object);
    if (debugInterface)
        debugInterface->installScriptObjectMethods(context, hostClass, object);
    else
        installAllScriptObjectMethods(context, hostClass, object);
}

void TestARMTarget::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    const int id = function->builtinId;
    // An id without a row in the hardware method table belongs to the base class and is passed on
    // before anything is logged.
    if (!scriptMethodRow(id)) {
        ARMTargetInterface::call(context, function, thisObject, argc, args);
        return;
    }
    if (debugInterface) {
        debugInterface->call(context, function, thisObject, argc, args);
        return;
    }
    events.append(QStringLiteral("script %1 %2").arg(id).arg(argc));
    // The result goes back in args[0], so args needs room for one value even when argc is 0.
    args[0] = ESValue::fromNumber(id);
}

// ---- The board -------------------------------------------------------------------------------

namespace {
// Start of a 0x20-byte register window that load and store test before memory. Instruction fetches
// do not look at it, so code cannot run from there.
constexpr unsigned kControllerBase = 0xE0000000;
} // namespace

// The ARM7TDMI of the board: its data and instruction accesses reach RAM, the flash (read
// only) and the flash controller; anything else aborts.
class BoardCore final : public ARMSimulator
{
public:
    BoardCore(ARM7BoardTarget &board, ARMRegisters *registers)
        : ARMSimulator(registers, ARM::v4T, ARM::ARM7TDMI, false), board(board)
    {
    }

    void executePokeByte(unsigned address, unsigned value) override { store(address, value, 1); }
    void executePokeShort(unsigned address, unsigned value) override { store(address, value, 2); }
    void executePokeWord(unsigned address, unsigned value) override { store(address, value, 4); }
    unsigned executePeekByte(unsigned address) override { return load(address, 1); }
    unsigned executePeekShort(unsigned address) override { return load(address, 2); }
    unsigned executePeekWord(unsigned address) override { return load(address, 4); }
    bool executeFetchWord(unsigned address, std::uint32_t &word) override
    {
        const unsigned char *p = bytes(address, 4);
        if (!p)
            return false;
        word = unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24;
        return true;
    }
    bool executeFetchShort(unsigned address, std::uint16_t &halfword) override
    {
        const unsigned char *p = bytes(address, 2);
        if (!p)
            return false;
        halfword = std::uint16_t(p[0] | p[1] << 8);
        return true;
    }

    unsigned controllerAddress = 0;
    // Result of the latest command: 0 for success, 1 for a locked sector or a failed whole-flash
    // erase, 2 for an address outside flash or a failed program or sector erase.
    unsigned controllerStatus = 0;

private:
    // The host bytes of a RAM or flash access, or null.
    const unsigned char *bytes(unsigned address, unsigned size)
    {
        // One unsigned comparison checks both ends, because an address below the base wraps to a
        // huge offset. For a 4-byte access 0x40007FFC gives offset 0x7FFC, the last that fits;
        // 0x40007FFE would run past the end and is refused.
        if (address - ARM7BoardTarget::kRamBase <= ARM7BoardTarget::kRamSize - size)
            return board.ram.data() + (address - ARM7BoardTarget::kRamBase);
        if (address - ARM7BoardTarget::kFlashBase <= ARM7BoardTarget::kFlashSize - size)
            return board.flash.bytes().data() + (address - ARM7BoardTarget::kFlashBase);
        return nullptr;
    }
    unsigned load(unsigned address, unsigned size)
    {
        // Registers are matched by exact offset whatever the access size, so a read at any other
        // offset in the window returns 0 instead of aborting.
        if (address - kControllerBase < 0x20) {
            switch (address - kControllerBase) {
            case 0x00: return controllerAddress;
            case 0x0C: return controllerStatus;
            case 0x10: return ARM7BoardTarget::kSectorSize;
            default: return 0;
            }
        }
        const unsigned char *p = bytes(address, size);
        if (!p)
            throw MemoryError();
        // Assembles the bytes lowest address first, the little-endian order that store and the
        // fetches also use.
        unsigned value = 0;
        for (unsigned i = 0; i < size; ++i)
            value |= unsigned(p[i]) << (8 * i);
        return value;
    }
    void store(unsigned address, unsigned value, unsigned size)
    {
        if (address - kControllerBase < 0x20) {
            control(address - kControllerBase, value);
            return;
        }
        // Flash is programmed through the controller only.
        if (address - ARM7BoardTarget::kRamBase > ARM7BoardTarget::kRamSize - size)
            throw MemoryError();
        for (unsigned i = 0; i < size; ++i)
            board.ram[address - ARM7BoardTarget::kRamBase + i] = (unsigned char)(value >> (8 * i));
    }
    void control(unsigned offset, unsigned value)
    {
        // Runs one flash operation and turns its outcome into a status. The range comes first, so
        // sectorOf is only asked about flash addresses, and the lock comes before the work, so a
        // locked sector reports 1 and not the 2 of a failure.
        const auto attempt = [&](unsigned address, auto work) {
            if (address - ARM7BoardTarget::kFlashBase >= ARM7BoardTarget::kFlashSize) {
                controllerStatus = 2;
                return;
            }
            if (board.flash.locked(board.flash.sectorOf(address))) {
                controllerStatus = 1;
                return;
            }
            try {
                work();
                controllerStatus = 0;
            } catch (const HException &) {
                controllerStatus = 2;
            }
        };
        switch (offset) {
        case 0x00: controllerAddress = value; break;
        case 0x04: {
            const unsigned char byte = (unsigned char)value;
            // The address advances even when programming fails. From 0x1000, two data writes go to
            // 0x1000 and 0x1001 and leave the register at 0x1002, so a loader sets it once per run
            // of bytes.
            const unsigned address = controllerAddress++;
            attempt(address, [&] { board.flash.pokeBytes(address, 1, &byte); });
            break;
        }
        case 0x08:
            if (value == 1) {
                attempt(controllerAddress, [&] { board.flash.eraseBytes(controllerAddress, 1, nullptr, nullptr); });
            } else if (value == 2) {
                // The whole-flash erase bypasses attempt because it has no address to check; an
                // exception is reported as status 1. Command values other than 1 and 2 leave the
                // status as it was.
                try {
                    board.flash.eraseAll();
                    controllerStatus = 0;
                } catch (const HException &) {
                    controllerStatus = 1;
                }
            }
            break;
        default: break;
        }
    }

    ARM7BoardTarget &board;
};

// The inherited byte memory gets size 0, since this class overrides both byte accessors to use ram
// and flash.
ARM7BoardTarget::ARM7BoardTarget(TargetInterfaceHelperFunctions *host)
    : TestARMTarget(host, 0, 0, 0x11BF)
    , flash(kFlashBase, kFlashSize, kSectorSize)
    , ram(kRamSize, 0)
{
    // A static member, so this choice applies to all register files in the process and not just
    // this board's.
    ARMRegisters::m_ARMnotCM3 = true;
    core = std::make_unique<BoardCore>(*this, currentRegisters);
    core->reset();
    currentRegisters->reset();
}

// Defined here because destroying the unique_ptr needs the complete BoardCore, which the header
// only declares.
ARM7BoardTarget::~ARM7BoardTarget() = default;

void ARM7BoardTarget::setRegisterSet(int index)
{
    ARMTargetInterface::setRegisterSet(index);
    // The core keeps its own pointer to the register file, so it must follow each switch or it
    // would go on running on the previous set. core is null until the constructor has made it.
    if (core)
        core->m_registers = currentRegisters;
}

void ARM7BoardTarget::reset(bool forLoader, bool runScript)
{
    events.append(QStringLiteral("reset %1 %2").arg(int(forLoader)).arg(int(runScript)));
    core->reset();
    running = false;
    executeResetScript(runScript);
}

void ARM7BoardTarget::go()
{
    events.append(QStringLiteral("go"));
    running = true;
}

void ARM7BoardTarget::start(bool setPC, unsigned address)
{
    events.append(QStringLiteral("start %1").arg(address, 0, 16));
    // Bit 0 of the address selects Thumb state and is masked off the PC: 0x40000101 starts Thumb
    // code at 0x40000100.
    currentRegisters->setThumbState(address & 1);
    currentRegisters->setPC(setPC ? address & ~1u : 0);
    // Must follow the PC change, so that nothing prefetched from the old location is executed.
    core->flushPipeline();
    running = true;
}

void ARM7BoardTarget::stop()
{
    events.append(QStringLiteral("stop"));
    running = false;
}

// A false result covers both a stopped core and a time-out; running tells them apart, being still
// true after a time-out. A core that is already stopped is not waited for.
template <typename Done>
bool ARM7BoardTarget::runUntil(Done done, unsigned timeout)
{
    // The board's time is counted in executed instructions at a nominal 10 MHz, not on the host's
    // clock: a loaded machine or a sanitizer build makes the simulation slower, never a time-out.
    const std::uint64_t budget = std::uint64_t(timeout) * 10000;
    std::uint64_t executed = 0;
    // Belongs to the whole call and not to a batch, so later batches do test the breakpoint at
    // their first instruction.
    bool first = true;
    while (!done()) {
        if (!running)
            return false;
        // Asks done before each instruction, so the core runs no further than the condition needs.
        // Leaving a batch early returns to the outer test, which asks done once more before
        // reporting a stop.
        for (int i = 0; i < 4096 && running && !done(); ++i) {
            // A breakpoint stops the core before the instruction runs (not on the first one,
            // which a real core steps over).
            const unsigned pc = currentRegisters->getRegister(ARMRegisters::r15);
            if (!first && breakpoints.isSet(pc, true)) {
                running = false;
                break;
            }
            first = false;
            // Set before each step so that the test below sees whether this very instruction
            // halted the core.
            core->m_running = true;
            core->step();
            ++executed;
            if (!core->m_running)
                running = false;
        }
        // The budget is compared only between batches, so it can be overrun by part of one: 1 ms
        // allows 10000 instructions, and the wait gives up after three batches, 12288. Even a
        // timeout of 0 runs one batch.
        if (!done() && executed > budget)
            return false;
        progressing();
    }
    return true;
}

// Waits for the previous word to be taken, not for the one it writes, so the last word is still
// pending on return and the core picks it up during a later wait. The timeout applies to each word
// separately.
void ARM7BoardTarget::commWriteWords(unsigned count, const unsigned long *words, unsigned timeout, bool)
{
    for (unsigned i = 0; i < count; ++i) {
        if (!runUntil([&] { return !core->m_rxFull; }, timeout))
            throw HException("comms channel write timed out");
        core->m_rxData = std::uint32_t(words[i]);
        core->m_rxFull = true;
        ++wordsToTarget;
    }
}

void ARM7BoardTarget::commReadWords(unsigned count, unsigned long *words, unsigned timeout)
{
    for (unsigned i = 0; i < count; ++i) {
        if (!runUntil([&] { return core->m_txFull; }, timeout))
            throw HException("comms channel read timed out");
        words[i] = core->m_txData;
        // Cleared after the copy; this frees the register for the core's next word.
        core->m_txFull = false;
        ++wordsFromTarget;
    }
}

// Only looks at the flag and does not run the core.
bool ARM7BoardTarget::commReadReady()
{
    return core->m_txFull;
}

bool ARM7BoardTarget::gowait(unsigned timeout)
{
    events.append(QStringLiteral("gowait %1").arg(timeout));
    running = true;
    // The condition never holds, so this ends only on a stop or a time-out, and running must be
    // read before it is cleared below. The board is stopped on return either way.
    runUntil([] { return false; }, timeout);
    const bool stoppedByBreakpoint = !running;
    running = false;
    return stoppedByBreakpoint;
}

void ARM7BoardTarget::pokeBytes(unsigned address, unsigned length, const unsigned char *data)
{
    // An empty write succeeds at any address, flash included, because it returns before the range
    // check.
    if (length == 0)
        return;
    if (address >= kRamBase && std::uint64_t(address) + length <= std::uint64_t(kRamBase) + kRamSize) {
        std::memcpy(ram.data() + (address - kRamBase), data, length);
        return;
    }
    throw HException(QStringLiteral("cannot write flash at 0x%1 without a loader").arg(address, 8, 16, QLatin1Char('0')));
}

void ARM7BoardTarget::peekBytes(unsigned address, unsigned length, unsigned char *data)
{
    if (length == 0)
        return;
    if (address >= kRamBase && std::uint64_t(address) + length <= std::uint64_t(kRamBase) + kRamSize) {
        std::memcpy(data, ram.data() + (address - kRamBase), length);
        return;
    }
    // Everything not wholly inside RAM goes to the flash model, including a range that straddles
    // the end of RAM.
    flash.peekBytes(address, length, data);
}

// ---- Programs built from source --------------------------------------------------------------

namespace {

// Reports a failed tool as a non-fatal test failure and returns false, so the caller can skip the
// steps that depend on it.
bool run(const QString &program, const QStringList &args)
{
    const ToolResult r = runTool(program, args);
    if (r.exitCode != 0)
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << " failed (" << r.exitCode
                      << "): " << r.err.toStdString();
    return r.exitCode == 0;
}

QByteArray programSource(unsigned blobSize, bool ramBlock)
{
    QByteArray blob;
    for (unsigned i = 0; i < blobSize; ++i) {
        if (i % 24 == 0)
            blob += "\n  ";
        // The second term shifts each 256-byte page by 7, so neighbouring pages differ: byte 0 is
        // 3 and byte 256 is 10. Data placed one page off therefore does not compare equal.
        blob += QByteArray::number((i * 29 + (i >> 8) * 7 + 3) & 0xFF) + ",";
    }
    // The generated loop uses i % 13 to cycle through the 13 characters of greeting without its
    // terminator.
    QByteArray source = "const unsigned char blob[" + QByteArray::number(blobSize) + "] = {" + blob + "\n};\n"
                        "int counter = 0x12345678;\n"
                        "char greeting[] = \"hello, loader\";\n"
                        "unsigned sum;\n"
                        "int main(void)\n"
                        "{\n"
                        "  for (unsigned i = 0; i < sizeof blob; ++i) sum += blob[i] ^ greeting[i % 13];\n"
                        "  return counter + sum;\n"
                        "}\n";
    // main does not refer to ramblock; the used attribute makes the compiler emit it anyway.
    if (ramBlock) {
        source += "__attribute__((section(\".ramblock\"), used)) const unsigned char ramblock[48] = {";
        for (int i = 0; i < 48; ++i)
            source += QByteArray::number((i * 37 + 11) & 0xFF) + ",";
        source += "};\n";
    }
    return source;
}

} // namespace

// The files live in a QTemporaryDir that is deleted with this object, so paths obtained from it
// must not be used afterwards.
BoardPrograms::BoardPrograms(unsigned blobSize, bool withRamBlock)
{
    const QString data = dataPath("");
    writeFile(path("main.c"), programSource(blobSize, withRamBlock));
    const QStringList cpu{"-mcpu=arm7tdmi", "-marm", "-nostdlib", "-ffreestanding"};
    // The steps are joined with && so a failure skips the rest. The loop option keeps GCC from
    // turning loops into memcpy or memset calls, which -nostdlib leaves undefined. The flash image
    // leaves out .ramblock because a raw binary spans its lowest to highest address, and one
    // reaching from flash at 0 to RAM at 0x40000000 would take a gigabyte.
    m_ok = run("arm-none-eabi-gcc",
               cpu + QStringList{"-O2", "-fno-tree-loop-distribute-patterns", "-I", data + "dccloader", "-T",
                                 data + "dccloader/loader.ld", "-o", loader(), data + "dccloader/crt0.s",
                                 data + "dccloader/loader.c"})
        && run("arm-none-eabi-gcc", cpu + QStringList{"-O1", "-T", data + "program/program.ld", "-o", program(),
                                                       data + "program/vectors.s", path("main.c")})
        && run("arm-none-eabi-objcopy",
               {"-O", "binary", "--gap-fill", "0xff", "-R", ".ramblock", program(), path("flash.bin")});
    if (m_ok && withRamBlock)
        m_ok = run("arm-none-eabi-objcopy", {"-O", "binary", "-j", ".ramblock", program(), path("ram.bin")});
}

QByteArray BoardPrograms::flashImage() const
{
    return readFile(path("flash.bin"));
}

QByteArray BoardPrograms::ramBlock() const
{
    // An empty result can also mean that the build failed; ok() tells the two apart.
    return QFile::exists(path("ram.bin")) ? readFile(path("ram.bin")) : QByteArray();
}

// ---- ARM project -----------------------------------------------------------------------------

ARMProject::ARMProject() = default;

void ARMProject::set(const char *saveName, const QString &value, const char *configurationName)
{
    world.projects->setProperty(world.project, QLatin1String(saveName), QLatin1String(configurationName), value,
                                false);
}

ProjectElement *ARMProject::configuration(const char *name)
{
    // The new configuration hangs under the project's parent, beside the project and not inside
    // it.
    return world.projects->createConfiguration(world.project->parent(), QLatin1String(name));
}
