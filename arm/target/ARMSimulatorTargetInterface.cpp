// The ARM simulator target: the plug-in's life, the run loop on the GUI thread, breakpoints,
// interrupts, the debug channel, coprocessor registers and the debugger's memory access.
#include "arm/target/ARMSimulatorTargetInterface.h"

#include "arm/target/ARMSimulatorCores.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "project/ProjectElement.h"
#include "script/ESObject.h"
#include "target/TargetInterfaceHelperFunctions.h"
#include "target/TargetJTAGInterface.h"
#include "toolchain/ARMBuildSystem.h"

#include <QScopeGuard>

#include <algorithm>
#include <vector>

namespace {

// The classic core's and the Cortex-M core's base of the simulator object.
ARMSimulator *classicCore(ARMInstructionSetSimulatorWithRegisters *simulator)
{
    // The cast gives null for a Cortex-M core and for no core at all, so callers use one test to
    // learn both whether a core is connected and which family it belongs to.
    return dynamic_cast<ARMSimulator *>(simulator);
}

CM3Simulator *cortexCore(ARMInstructionSetSimulatorWithRegisters *simulator)
{
    return dynamic_cast<CM3Simulator *>(simulator);
}

} // namespace

bool ARMSimulatorBreakpoint::hasHit(unsigned address, bool &counted)
{
    // The unit that sets the chain is matched by the target itself (it never stops).
    if ((m_flags & ARMTargetInterface::BreakChainSecond) && !(m_flags & ARMTargetInterface::BreakChainFirst))
        return false;
    // chainSet points at the target's own m_chainSet once rebuildBreakpointLists has chosen this
    // unit as the stopper. The flag can therefore open or close the unit with no call to it, and
    // while the flag is clear the base's hit test, which also counts, is not reached.
    if (chainSet && !*chainSet)
        return false;
    return ARMRangedBreakpoint::hasHit(address, counted);
}

ARMSimulatorTargetInterface::ARMSimulatorTargetInterface(TargetInterfaceHelperFunctions *callbacks)
    : ARMTargetInterface("", "", 0x11BF, "ARM Simulator", callbacks)
{
    // The simulator reads and writes its registers in place, with no hooks: its cores then
    // reach the files' slots directly.
    for (ARMTargetInterfaceRegisters &file : registerSets)
        file.bind(nullptr);
}

ARMSimulatorTargetInterface::~ARMSimulatorTargetInterface()
{
    // The owner disconnects first; a target dropped while connected still frees its core and
    // gives the plug-in its memory object back.
    delete m_core;
    // m_core, m_cortexCore and m_simulator are views of one object, so a single delete frees it
    // and all three have to be cleared together.
    m_core = nullptr;
    m_cortexCore = nullptr;
    m_simulator = nullptr;
    // The memory goes last because the core was built with a pointer to it.
    releaseMemory();
}

QString ARMSimulatorTargetInterface::platformLibraryName(const QString &name)
{
    // Stored projects name the plug-in with the Windows suffix; this platform's is ".so".
    QString result = name;
    // Case does not matter, so "Sim.DLL" becomes "Sim.so". A name that has no such suffix comes
    // back unchanged, which lets connect store the result over the setting and convert it again at
    // the next connection.
    result.replace(QLatin1String(".dll"), QLatin1String(".so"), Qt::CaseInsensitive);
    return result;
}

void ARMSimulatorTargetInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc,
                                       ESValue *args)
{
    // The hardware methods (49 on) and the JTAG methods (0 to 9) are there for scripts written
    // for probes: they do nothing.
    if (function->builtinId >= ScriptReset && function->builtinId <= ScriptType)
        ARMTargetInterface::call(context, function, thisObject, argc, args);
}

void ARMSimulatorTargetInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass,
                                                             ESObject *object)
{
    // All three sets of methods are installed so that a script finds every function name it may
    // use; which of them act is decided in call by their builtin ids.
    ARMTargetInterface::installScriptObjectMethods(context, hostClass, object);
    ARMHardwareTargetInterface::installAllScriptObjectMethods(context, hostClass, object);
    TargetJTAGInterface::installScriptObjectMethods(context, hostClass, object);
}

QString ARMSimulatorTargetInterface::getObjectPixmap(bool) const
{
    return isConnected() ? QStringLiteral("TargetSimulatorSelected") : QStringLiteral("TargetSimulator");
}

// ---- Settings and connection -----------------------------------------------------------------

void ARMSimulatorTargetInterface::syncSettingsWithProject(ProjectElement *element, const QString &configurationName)
{
    ARMTargetInterface::syncSettingsWithProject(element, configurationName);
    // A null element leaves the name empty, and connect then omits the project from its error
    // message.
    m_projectName = element ? element->getName() : QString();
    auto *rules = dynamic_cast<ARMBuildSystem *>(buildSystem);
    if (!rules)
        throw HException("this can't occur");
    m_memorySimulationFilename = propertyValue(rules->arm_simulator_memory_simulation_filename, true);
    const QString parameter = propertyValue(rules->arm_simulator_memory_simulation_parameter, false);
    MacroSystem macroSystem;
    const QStringList items = MacroSystem::stringListFromString(
        propertyValue(rules->arm_simulator_memory_simulation_parameter_macros, true), false);
    const MacroSystem::MacroMap macros = macroSystem.macrosFromStringList(items);
    // Macros are replaced here, before connect splits the parameter at semicolons, so a macro
    // whose value holds a semicolon contributes more than one item to the plug-in.
    m_memorySimulationParameter = macroSystem.replaceMacros(macros, parameter, false, false);
    m_runTargetLoader = propertyValue(rules->arm_simulator_run_target_loader, true) == QLatin1String("Yes");
}

// Sets up the target without a project. The filename, the parameter and the byte order are used
// when connect loads the plug-in and builds the core, so a later change leaves a connected core as
// it is, while classic() answers by the new architecture at once.
void ARMSimulatorTargetInterface::configure(ARM::ARMInstructionSetArchitecture architecture,
                                            ARM::ARMCoreType coreType, const QString &filename,
                                            const QString &parameter)
{
    m_architecture = architecture;
    m_coreType = coreType;
    setEndian(Endian::Little);
    m_memorySimulationFilename = filename;
    m_memorySimulationParameter = parameter;
}

// Gives the memory object back and unloads the plug-in. It may be called at any time, also twice,
// since it clears both pointers. The core must be gone first, because it works on the same memory
// object.
void ARMSimulatorTargetInterface::releaseMemory()
{
    if (!m_library)
        return;
    // The object is released before the library is unloaded: its virtual functions and the release
    // function itself are code inside that library. The object can be null here when allocation
    // failed, and then only the library is unloaded.
    if (m_memory) {
        auto release = reinterpret_cast<ReleaseARMSimulatorMemoryInterfaceFunction>(
            QTx::getDLLAddress(m_library, "ReleaseARMSimulatorMemoryInterface"));
        if (release)
            release(m_memory);
    }
    m_memory = nullptr;
    QTx::unloadDLL(m_library);
    m_library = nullptr;
}

// Loads the plug-in, creates and initialises its memory object, builds the core for the
// architecture and brings the core to its cleared state. The connected flag is set near the end,
// so a connect that throws leaves the target disconnected. Failures found after the object exists
// give it and the library back before they throw.
bool ARMSimulatorTargetInterface::connect(const QString &, bool)
{
    if (isConnected())
        throw HException("target interface already connected");
    if (m_memorySimulationFilename.isEmpty())
        throw HException(QStringLiteral("memory simulation filename project property not set: the simulator needs the "
                                        "property arm_simulator_memory_simulation_filename%1 to name its memory "
                                        "plug-in")
                             .arg(m_projectName.isEmpty() ? QString()
                                                          : QStringLiteral(" of project \"%1\"").arg(m_projectName)));
    // A failed connect before this one may have left its plug-in loaded.
    releaseMemory();
    m_memorySimulationFilename = platformLibraryName(m_memorySimulationFilename);
    const QByteArray file = m_memorySimulationFilename.toLocal8Bit();
    m_library = QTx::loadDLL(file.constData());
    if (!m_library) {
        QString text = QStringLiteral("Cannot access ") + m_memorySimulationFilename;
        if (const char *why = QTx::getloadDLLerror(); why && *why)
            text += QStringLiteral(": ") + QString::fromLocal8Bit(why);
        throw HException(text);
    }
    auto allocate = reinterpret_cast<AllocateARMSimulatorMemoryInterfaceFunction>(
        QTx::getDLLAddress(m_library, "AllocateARMSimulatorMemoryInterface"));
    // There is no memory object yet, so the library is unloaded directly instead of through
    // releaseMemory.
    if (!allocate) {
        QTx::unloadDLL(m_library);
        m_library = nullptr;
        throw HException("AllocateARMSimulatorMemoryInterface not found in dll");
    }
    m_memory = allocate();
    if (!m_memory) {
        releaseMemory();
        throw HException("unsupported memory simulation parameter");
    }

    // Empty parts are dropped: "a;;b" passes two items, and an empty parameter passes a count of
    // 0.
    const QStringList items = m_memorySimulationParameter.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<QByteArray> texts;
    std::vector<const char *> pointers;
    texts.reserve(std::size_t(items.size()));
    for (const QString &item : items) {
        // texts owns the characters that pointers refers to, so it has to live until initialise
        // returns. The plug-in may not keep the pointers after that.
        texts.push_back(item.toLatin1());
        pointers.push_back(texts.back().constData());
    }
    if (!m_memory->initialise(endian() == Endian::Little, int(pointers.size()), pointers.data())) {
        releaseMemory();
        throw HException("unsupported memory simulation parameter");
    }

    const bool big = endian() == Endian::Big;
    // A recorded conflict about the architecture prevents any core from being built, whatever
    // m_architecture holds. The plug-in is already loaded by now, so it is given back first.
    if (!m_architectureConflict.isEmpty()) {
        releaseMemory();
        throw HException(QStringLiteral("Unsupported ARM architecture: ") + m_architectureConflict);
    }
    switch (m_architecture) {
    case ARM::v4T:
    case ARM::v5TE:
    case ARM::v6:
    case ARM::v6T2:
    case ARM::v7R:
    case ARM::v7A: {
        // This switch belongs to the register class and not to one target, so each connect sets it
        // to suit the family of the core it is about to build.
        ARMRegisters::m_ARMnotCM3 = true;
        auto *core = new ARMBaseSimulator(this, m_memory, currentRegisters, m_architecture, m_coreType, big);
        // The three lookups below are for optional exports. A plug-in without the forecast leads
        // to a poll before every instruction.
        core->setInterruptForecast(reinterpret_cast<NextARMSimulatorInterruptFunction>(
            QTx::getDLLAddress(m_library, "NextARMSimulatorInterrupt")));
        core->setPlainMemoryLookup(reinterpret_cast<PlainARMSimulatorMemoryFunction>(
            QTx::getDLLAddress(m_library, "PlainARMSimulatorMemory")));
        const auto directWrites = reinterpret_cast<DirectARMSimulatorMemoryWritesFunction>(
            QTx::getDLLAddress(m_library, "DirectARMSimulatorMemoryWrites"));
        // Direct writes are allowed only when the plug-in exports the function and it answers true
        // for this object; a missing export counts as no. The question is put once for each
        // connection, after initialise has set up the memory.
        core->mapPlainMemory(directWrites && directWrites(m_memory));
        m_simulator = core;
        m_core = core;
        break;
    }
    case ARM::v6M:
    case ARM::v7M:
    case ARM::v7EM: {
        ARMRegisters::m_ARMnotCM3 = false;
        auto *core = new CM3BaseSimulator(this, m_memory, currentRegisters, m_architecture, m_coreType, big);
        // The core gets the address of its vector table before clear and any later reset of the
        // core.
        core->m_resetVectorTable = vectorTableAddress();
        core->setPlainMemoryLookup(reinterpret_cast<PlainARMSimulatorMemoryFunction>(
            QTx::getDLLAddress(m_library, "PlainARMSimulatorMemory")));
        core->setInterruptForecast(reinterpret_cast<NextARMSimulatorInterruptFunction>(
            QTx::getDLLAddress(m_library, "NextARMSimulatorInterrupt")));
        const auto directWrites = reinterpret_cast<DirectARMSimulatorMemoryWritesFunction>(
            QTx::getDLLAddress(m_library, "DirectARMSimulatorMemoryWrites"));
        core->mapPlainMemory(directWrites && directWrites(m_memory));
        m_simulator = core;
        m_core = core;
        // Only this branch sets m_cortexCore. Elsewhere a non-null value therefore stands for a
        // connected Cortex-M core and saves a cast on paths that run often.
        m_cortexCore = core;
        break;
    }
    default:
        // Nothing can use the plug-in now: give it back rather than keep it loaded.
        releaseMemory();
        throw HException("Unsupported ARM architecture");
    }
    m_simulator->clear();
    applyRecordsKept();
    // Breakpoints set before the connection reach the new core's inline accesses.
    rebuildBreakpointLists();
    // A debug access begun on an earlier core has nothing to resume on this one.
    m_debugAccessDepth = 0;
    setConnected(true);
    setPartName();
    return true;
}

void ARMSimulatorTargetInterface::disconnect()
{
    if (!isConnected())
        throw HException("target interface not connected");
    // The run loop may still be on the stack (a disconnect from the UI's events): it returns
    // when it finds the target disconnected.
    if (m_simulator)
        m_simulator->m_running = false;
    delete m_core;
    m_core = nullptr;
    m_cortexCore = nullptr;
    // go, runUntilStopped and endDebugAccess test this pointer after calls during which a
    // disconnect can happen, so it has to be null by the time control returns to them.
    m_simulator = nullptr;
    releaseMemory();
    m_debugAccessDepth = 0;
    setConnected(false);
}

// Guards the operations that need a core. The argument completes the sentence: "read memory" gives
// "cannot read memory: target interface not connected".
void ARMSimulatorTargetInterface::requireSimulator(const char *operation) const
{
    if (!m_simulator)
        throw HException(QStringLiteral("cannot %1: target interface not connected").arg(QLatin1String(operation)));
}

bool ARMSimulatorTargetInterface::classic() const
{
    // Judged by the configured architecture, so it also answers before a connection, when
    // classicCore and cortexCore would both give null.
    return ARM::isARMnotCM(m_architecture);
}

// ---- Run control -----------------------------------------------------------------------------

bool ARMSimulatorTargetInterface::isStopped()
{
    // With no core the target counts as stopped, so callers need not test for a connection first.
    return !m_simulator || !m_simulator->m_running;
}

unsigned ARMSimulatorTargetInterface::cycleCount() const
{
    return m_simulator ? m_simulator->m_cycleCount : 0;
}

void ARMSimulatorTargetInterface::reset(bool, bool forLoader)
{
    requireSimulator("reset");
    // The mask is saved before anything is cleared and put back when the method ends, after a
    // reset script that succeeds as well as after one that throws.
    const unsigned vectorCatch = m_simulator->m_vectorCatch;
    m_simulator->clear();
    m_memory->reset();
    m_core->forgetInterruptForecast();
    // The plug-in's reset may have changed its memory: nothing decoded before is trusted.
    m_core->forgetWatches();
    // The core is reset after the plug-in, so it starts from the memory as the plug-in's own reset
    // leaves it.
    m_simulator->reset();
    applyRecordsKept(); // (the core's reset clears it, which turns them on)
    m_chainSet = false;
    // A reset script that fails (its error passes on) leaves the caught vectors as they were.
    const auto restore = qScopeGuard([&] { m_simulator->m_vectorCatch = vectorCatch; });
    executeResetScript(forLoader);
}

// Derives from the breakpoint set what the fast tests use: the two range lists, their address
// bounds, the page marks, the chain pair and the ranges kept off the core's inline accesses. The
// data list and the chain pointers hold raw pointers to breakpoints, so this has to run after
// every change to the set and before the core steps again.
void ARMSimulatorTargetInterface::rebuildBreakpointLists()
{
    ++m_breakpointListsSerial;
    m_dataBreakpoints.clear();
    m_executionRanges.clear();
    ARMSimulatorBreakpoint *setter = nullptr, *stopper = nullptr;
    for (ARMBreakpoint *b : breakpoints.breakpoints()) {
        auto *breakpoint = static_cast<ARMSimulatorBreakpoint *>(b);
        // A unit with both chain flags counts as the stopper, the reading that hasHit and
        // addBreakpoint use too.
        if (breakpoint->m_flags & BreakChainFirst)
            stopper = breakpoint;
        else if (breakpoint->m_flags & BreakChainSecond)
            setter = breakpoint;
        // A breakpoint may ask for data and execution at once; it then enters both lists.
        if (breakpoint->m_flags & (BreakDataRead | BreakDataWrite))
            m_dataBreakpoints.push_back({breakpoint, breakpoint->m_address, breakpoint->m_size, breakpoint->m_flags});
        if (breakpoint->m_flags & BreakExecution)
            m_executionRanges.push_back({breakpoint->m_address, breakpoint->m_size, breakpoint->isInverted()});
    }
    // A changed pair starts with the chain clear, as reprogrammed units do.
    if (setter != m_chainSetter || stopper != m_chainStopper)
        m_chainSet = false;
    m_chainSetter = setter;
    m_chainStopper = stopper;
    if (stopper)
        stopper->chainSet = &m_chainSet;
    // Matching looks at the unit that sets the chain first: an access both units match stops.
    std::stable_partition(m_dataBreakpoints.begin(), m_dataBreakpoints.end(),
                          [setter](const DataBreakpoint &d) { return d.breakpoint == setter; });
    // Finds the half-open interval from low to high that covers a list. It is held in 64 bits so
    // that a range reaching the top of memory keeps its end: address 0xFFFFFFF0 with size 0x10
    // gives high 0x100000000. An empty list leaves low at 4 GiB and high at 0, and no address
    // passes that test.
    const auto span = [](const auto &list, std::uint64_t &low, std::uint64_t &high) {
        low = 0x100000000ull;
        high = 0;
        for (const auto &entry : list) {
            const bool inverted = entry.isInverted();
            if (inverted || entry.size == 0) {
                // An inverted range holds nearly everything; an empty one nothing: look always.
                low = 0;
                high = 0x100000000ull;
                return;
            }
            low = std::min<std::uint64_t>(low, entry.address);
            high = std::max<std::uint64_t>(high, std::uint64_t(entry.address) + entry.size);
        }
    };
    span(m_executionRanges, m_executionLow, m_executionHigh);
    span(m_dataBreakpoints, m_dataLow, m_dataHigh);
    markExecutionPages();
    auto *const classicView = dynamic_cast<ARMBaseSimulator *>(m_simulator);
    // Without a core both pointers are null and this part is skipped; connect calls the method
    // again once it has built one.
    if (m_cortexCore || classicView) {
        // The core's inline accesses skip matching: the pages of each kind's ranges go back to
        // the path that matches.
        std::vector<CM3BaseSimulator::DataRange> reads, writes;
        bool allReads = false, allWrites = false;
        for (const DataBreakpoint &d : m_dataBreakpoints) {
            const bool inverted = d.isInverted();
            if (d.flags & BreakDataRead) {
                // An inverted range matches outside its bounds, so its address and size do not
                // describe the pages it concerns. The flag carries that to the core beside the
                // list.
                allReads |= inverted;
                reads.push_back({d.address, d.size});
            }
            if (d.flags & BreakDataWrite) {
                allWrites |= inverted;
                writes.push_back({d.address, d.size});
            }
        }
        if (m_cortexCore)
            m_cortexCore->keepDataPagesIndirect(reads, allReads, writes, allWrites);
        else
            classicView->keepDataPagesIndirect(reads, allReads, writes, allWrites);
    }
}

// Keeps one bit for each page of 2^kExecutionPageBits bytes, set when an execution range touches
// the page, with 64 pages to a word: page 130 is bit 2 of word 2.
void ARMSimulatorTargetInterface::markExecutionPages()
{
    // Only the words marked before are cleared: a debugger rebuilds the lists for every step
    // it makes with a temporary breakpoint.
    for (const unsigned word : m_markedPageWords)
        m_executionPages[word] = 0;
    m_markedPageWords.clear();
    m_executionEverywhere = false;
    for (const ExecutionRange &r : m_executionRanges) {
        if (r.inverted || r.size == 0) {
            // The flag stands for every page, so marking can end here with the remaining ranges
            // unmarked. Readers of the marks have to look at the flag as well, as
            // executionRangeMeets does.
            m_executionEverywhere = true;
            return;
        }
        // The range may wrap at 4 GiB, as executionBreakpointAt's test does.
        const std::uint64_t last = std::uint64_t(r.address) + r.size - 1;
        for (std::uint64_t page = r.address >> kExecutionPageBits; page <= last >> kExecutionPageBits; ++page) {
            // The page counter runs in 64 bits and may pass the last page when a range wraps; the
            // mask brings it back to page 0 and upwards, while the loop still ends at the
            // unwrapped last page.
            const unsigned p = unsigned(page & ((1u << (32 - kExecutionPageBits)) - 1));
            // A word is noted just before it gets its first bit, so it stands in the list once
            // however many of its pages are marked.
            if (!m_executionPages[p >> 6])
                m_markedPageWords.push_back(p >> 6);
            m_executionPages[p >> 6] |= std::uint64_t(1) << (p & 63);
        }
    }
}

// Tells whether any execution range covers pc without touching ignore counts, so it may be asked
// freely. A true answer is only a candidate, which the set's own hit test has to confirm.
bool ARMSimulatorTargetInterface::executionBreakpointAt(unsigned pc) const
{
    // A quick look at the ranges before the set's own hit test, which also counts.
    if (pc < m_executionLow || pc >= m_executionHigh)
        return false;
    // The unsigned subtraction tests both ends at once. For address 0x100 and size 4, pc 0x102
    // gives 2 and is inside, while pc 0xFC gives 0xFFFFFFFC and is outside. Comparing with the
    // inverted flag then turns the answer round for inverted ranges.
    for (const ExecutionRange &r : m_executionRanges)
        if ((pc - r.address < r.size) != r.inverted)
            return true;
    return false;
}

// Tells whether an execution range may touch the addresses from low to high, both included. It
// errs towards true: inverted and empty ranges count as meeting everything.
bool ARMSimulatorTargetInterface::executionRangeMeets(unsigned low, unsigned high) const
{
    if (m_executionEverywhere)
        return true;
    for (const ExecutionRange &r : m_executionRanges) {
        // The range may wrap at 4 GiB, as executionBreakpointAt's test does: then it holds
        // [address, 4 GiB) and [0, end - 4 GiB).
        const std::uint64_t start = r.address, end = start + r.size;
        if (r.inverted || r.size == 0 || (start <= high && end > low)
            || (end > 0x100000000ull && low < end - 0x100000000ull))
            return true;
    }
    return false;
}

// Lets an execution unit that sets the chain act at pc. It never stops the core itself; it sets
// m_chainSet, which the stopper's hasHit then sees.
void ARMSimulatorTargetInterface::matchChainAt(unsigned pc)
{
    ARMSimulatorBreakpoint *b = m_chainSetter;
    // The last test leaves when pc does not match: outside a normal range, or inside an inverted
    // one.
    if (!b || !(b->m_flags & BreakExecution) || b->isInRange(pc) == b->isInverted())
        return;
    bool counted = false;
    // The unit's ignore count applies here, so the chain is set only by a pass that doCount
    // accepts.
    if (b->doCount(true, counted))
        m_chainSet = true;
}

bool ARMSimulatorTargetInterface::runStep()
{
    // One whole instruction: the first half of a 32-bit Thumb instruction only opens it.
    m_simulator->stepWholeInstruction();
    return continueAfterStep();
}

// Runs up to count steps in the core's own loop and answers whether the core is still running;
// false means that something stopped it on the way.
bool ARMSimulatorTargetInterface::runSteps(unsigned count)
{
    // The core calls continueAfterStep after each of its steps. The Cortex-M core's class is
    // final: its run is a direct call.
    if (m_cortexCore)
        m_cortexCore->runSteps(count);
    else
        m_simulator->runSteps(count);
    return m_simulator->m_running;
}

// Decides after a step whether the run goes on. Data breakpoints that matched during the
// instruction are already in the matched set; execution breakpoints are tested against the
// instruction to come, so the core stops before it executes. As the test follows a step, a run
// started on a breakpoint's address first gets past it.
bool ARMSimulatorTargetInterface::checkBreakpointsAfterStep()
{
    if (!breakpoints.matchedBreakpoints().empty()) {
        m_simulator->m_running = false;
        return false;
    }
    if (!m_executionRanges.empty()) {
        const unsigned pc = m_simulator->storedPC(); // the core's file is currentRegisters
        bool counted = false;
        if (executionBreakpointAt(pc)) {
            // The chain is updated before the hit test, so a setter and a stopper at the same
            // address stop at the same pass. The order also keeps hasHit, which counts, to
            // addresses that a range covers.
            matchChainAt(pc);
            if (breakpoints.hasHit(pc, counted)) {
                m_simulator->m_running = false;
                return false;
            }
        }
    }
    return m_simulator->m_running;
}

void ARMSimulatorTargetInterface::reportLockup() const
{
    // A core that locked up stays stopped until its reset: the stop's reason is the error.
    if (!m_simulator->m_lockup.empty())
        throw HException(QString::fromStdString(m_simulator->m_lockup));
}

void ARMSimulatorTargetInterface::go()
{
    requireSimulator("run");
    // A core that is already locked up is refused before the run; the second check reports a
    // lockup that ended it.
    reportLockup();
    runUntilStopped();
    // Events handled during the run may have disconnected the target, and then there is no core
    // left to ask.
    if (m_simulator)
        reportLockup();
}

void ARMSimulatorTargetInterface::runUntilStopped()
{
    // Matches left from the last stop would end this run at its first check.
    breakpoints.clearMatchedBreakpoints();
    clearStopReason();
    m_simulator->m_running = true;
    ++m_runLoopDepth;
    // Lowers the depth on every way out, exceptions included. endDebugAccess relies on the depth
    // to know whether a loop is there to carry on.
    struct Leave {
        int &depth;
        ~Leave() { --depth; }
    } leave{m_runLoopDepth};
    // The UI is updated before every 300th instruction (passes counted from 1: after the first
    // 299, then after every 300); the instructions between run in the core's loop, and so do
    // those of the calls the host says it would return from at once (at most 255 in a row).
    constexpr unsigned kUIEvery = 300;
    for (unsigned chunk = kUIEvery - 1;;) {
        if (!runSteps(chunk))
            return;
        callbacks()->updateUI();
        // The UI's events may have disconnected the target (the core is gone then) or pressed
        // Stop.
        if (!m_simulator || !isConnected() || !m_simulator->m_running)
            return;
        // With no calls to skip the next chunk is 300 instructions, with 2 it is 900, and at the
        // limit of 255 it is 76800. The limit bounds how long the UI waits for its next update.
        chunk = kUIEvery * (1 + std::min(callbacks()->updateUICallsToSkip(), 255u));
    }
}

// Runs without updating the UI until the core stops, which gives true, or until the budget is used
// up, which gives false with the core halted. The timeout is measured in steps of the core, a
// thousand to the unit, not in elapsed time.
bool ARMSimulatorTargetInterface::gowait(unsigned timeout)
{
    requireSimulator("run");
    reportLockup();
    breakpoints.clearMatchedBreakpoints();
    clearStopReason();
    m_simulator->m_running = true;
    const std::uint64_t budget = std::uint64_t(timeout) * 1000;
    // Passes are counted from 1, so a timeout of 1 has a budget of 1000 and runs 999 steps, and a
    // timeout of 0 runs none. The chunk limit keeps the count within what runSteps takes.
    for (std::uint64_t pass = 1; pass < budget;) {
        const unsigned chunk = unsigned(std::min<std::uint64_t>(budget - pass, 1u << 20));
        if (!runSteps(chunk)) {
            reportLockup();
            return true;
        }
        pass += chunk;
    }
    m_simulator->m_running = false;
    return false;
}

void ARMSimulatorTargetInterface::clearStopReason()
{
    // The Cortex-M core sets its caught vector on a catch and leaves it: a run or step that
    // ends any other way must not report the old catch.
    m_simulator->m_stopReason = 0;
}

void ARMSimulatorTargetInterface::start(bool useAddress, unsigned address)
{
    requireSimulator("run");
    if (m_cortexCore) {
        // A Cortex-M program starts from its vector table (its stack pointer at least, also
        // when it starts at an entry point): erased or empty words there cannot run.
        requireUsableVectorTable(useAddress);
        // The second word of the vector table is the reset vector. If it holds 0x8000 and the run
        // starts at 0x8000, the condition below holds; with 0x8001 there the start is an ordinary
        // one.
        const unsigned reset = unsigned(peekWord(vectorTableAddress() + 4));
        // Started where a reset vector with bit 0 clear points (the Thumb bit clear), the
        // first instruction takes INVSTATE as after a reset.
        if (useAddress && !(address & 1) && !(reset & 1) && address == reset)
            enterWithThumbBitClear(address);
    }
    currentRegisters->setPC(useAddress ? address : 0);
    go();
}

// Has an effect on a Cortex-M core only; for a classic core it does nothing.
void ARMSimulatorTargetInterface::enterWithThumbBitClear(unsigned address)
{
    if (m_cortexCore)
        m_cortexCore->invalidStateAt(address);
}

void ARMSimulatorTargetInterface::step()
{
    requireSimulator("step");
    reportLockup();
    // The core executes only while its running flag is set; a step is a run of one.
    const bool wasRunning = m_simulator->m_running;
    clearStopReason();
    m_simulator->m_running = true;
    m_simulator->stepWholeInstruction();
    // The earlier state comes back unless the step itself stopped the core. A step from rest thus
    // ends stopped, while one made during a run, as the debug channel makes them, leaves the core
    // running if nothing stopped it.
    m_simulator->m_running = wasRunning && m_simulator->m_running;
    reportLockup();
}

// Only lowers the flag. A loop on the stack ends when it next looks at it.
void ARMSimulatorTargetInterface::stop()
{
    if (m_simulator)
        m_simulator->m_running = false;
}

void ARMSimulatorTargetInterface::clear()
{
    breakpoints.clearAndRemoveBreakpoints(false);
    // The lists still point at the breakpoints just removed, so they are rebuilt before anything
    // else uses them.
    rebuildBreakpointLists();
    if (m_simulator) {
        m_simulator->clear();
        applyRecordsKept();
    }
    m_debugAccessDepth = 0;
    ARMTargetInterface::clear();
}

// The base's preparation belongs to the target loader. loadEndFinal tests the same setting, so
// either both halves of the base's work run or neither does.
void ARMSimulatorTargetInterface::loadBeginInitial()
{
    if (m_runTargetLoader)
        ARMTargetInterface::loadBeginInitial();
}

void ARMSimulatorTargetInterface::loadEndFinal()
{
    if (m_runTargetLoader)
        ARMTargetInterface::loadEndFinal();
    else if (resetAfterDownload())
        reset(true, false);
}

void ARMSimulatorTargetInterface::eraseAll()
{
    requireSimulator("erase");
    // The erase goes straight to the plug-in, past the core. The core therefore has to drop its
    // interrupt forecast, which an erase ends, and whatever it holds about the old contents.
    m_memory->eraseAll();
    m_core->forgetInterruptForecast();
    m_core->forgetWatches();
}

// Halts a running core for a debugger access. Only an access that really stopped the core is
// counted; one that finds it stopped leaves nothing for endDebugAccess to resume.
void ARMSimulatorTargetInterface::beginDebugAccess()
{
    if (!m_simulator || !m_simulator->m_running)
        return;
    stop();
    ++m_debugAccessDepth;
}

void ARMSimulatorTargetInterface::endDebugAccess(int)
{
    // A depth of 0 means that the core was already stopped when the access began, so it stays
    // stopped.
    if (m_debugAccessDepth == 0)
        return;
    if (--m_debugAccessDepth > 0 || !m_simulator)
        return;
    // Inside go's loop (an access made from the UI's events) the loop itself resumes: a go
    // here would nest one run loop in another for every access.
    if (m_runLoopDepth > 0) {
        m_simulator->m_running = true;
        return;
    }
    // With no loop on the stack the run is started anew, so this call returns only when the core
    // stops again.
    go();
}

// ---- Breakpoints -----------------------------------------------------------------------------

void ARMSimulatorTargetInterface::enableSoftwareBreakpoints(bool on)
{
    // Only a connected core is told. The setting is not remembered here for a later connection.
    if (m_simulator)
        m_simulator->setInstructionExecuteBkpt(0xDFFF, 0xDFFFDFFFu, on ? 0x00010001u : 0xFFFFFFFFu);
}

// Adds a breakpoint to the set and rebuilds the derived lists. The pair for chaining has one place
// for each role, and an occupied place is refused before anything is allocated. The object
// returned stays in the set until it is removed; removeBreakpoint also deletes it.
ARMBreakpoint *ARMSimulatorTargetInterface::addBreakpoint(unsigned address, unsigned size, unsigned dataValue,
                                                         unsigned dataMask, int ignoreCount, unsigned flags, bool)
{
    if ((flags & BreakChainFirst) && m_chainStopper)
        throw DebuggerBreakpointFailure("Watchpoint 0 in use");
    if ((flags & (BreakChainFirst | BreakChainSecond)) == BreakChainSecond && m_chainSetter)
        throw DebuggerBreakpointFailure("Watchpoint 1 in use");
    auto *breakpoint = new ARMSimulatorBreakpoint(address, size, dataValue, dataMask, ignoreCount, flags);
    breakpoints.add(breakpoint);
    rebuildBreakpointLists();
    return breakpoint;
}

void ARMSimulatorTargetInterface::removeBreakpoint(ARMBreakpoint *breakpoint)
{
    // The breakpoint leaves the set before it is deleted, and the rebuild then clears the list
    // entries and chain pointers that referred to it.
    breakpoints.remove(breakpoint);
    delete breakpoint;
    rebuildBreakpointLists();
}

void ARMSimulatorTargetInterface::clearTemporaryBreakpoints()
{
    ARMTargetInterface::clearTemporaryBreakpoints();
    rebuildBreakpointLists();
}

// Tests one data access against the data breakpoints and adds those that stop the core to the
// matched set. The answer is true while that set holds anything, so it also reports a match from
// an earlier access in the same run. checkBreakpointsAfterStep makes the actual stop.
bool ARMSimulatorTargetInterface::matchDataBreakpoints(unsigned address, unsigned value, unsigned size, bool read)
{
    if (address < m_dataLow || address >= m_dataHigh)
        return !breakpoints.matchedBreakpoints().empty();
    const unsigned kind = read ? BreakDataRead : BreakDataWrite;
    for (const DataBreakpoint &d : m_dataBreakpoints) {
        if (!(d.flags & kind))
            continue;
        // The same unsigned test as for execution: address 0x2004 in a range at 0x2000 of size 8
        // gives 4, which is inside.
        const bool inside = address - d.address < d.size;
        if (inside == bool(d.flags & BreakInverted))
            continue;
        ARMSimulatorBreakpoint *b = d.breakpoint;
        // The stopper is passed over before its ignore count is touched, so accesses made before
        // the chain is set do not use up that count.
        if (b == m_chainStopper && !m_chainSet)
            continue;
        const unsigned mask = b->m_dataMask;
        // Bits set in the mask are ignored in the comparison: with 0xFFFFFF00 only the low eight
        // bits have to agree, and with 0xFFFFFFFF any value does.
        if (mask != 0) {
            if ((b->m_dataValue & ~mask) != (value & ~mask))
                continue;
        } else if (size == 1 || size == 2 || size == 4) {
            // With a zero mask the comparison covers the width of the access, so a byte access
            // compares 0x34 of a data value 0x1234. Size 4 is a case of its own because shifting a
            // 32-bit value by 32 is undefined. For other sizes the value is not compared at all.
            const unsigned width = size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
            if ((b->m_dataValue & width) != (value & width))
                continue;
        }
        // With a reload of 3 and a full count, two matching accesses lower the count to 1, and the
        // third hits and reloads it. A reload of 0 means that every match counts.
        if (b->m_countReload != 0) {
            if (b->m_count <= 1) {
                b->m_count = b->m_countReload;
            } else {
                --b->m_count;
                continue;
            }
        }
        // The setter only arms the chain and is not added to the matched set. The loop goes on, so
        // the stopper further down the list can match this same access.
        if (b == m_chainSetter) {
            m_chainSet = true;
            continue;
        }
        breakpoints.matchedBreakpoints().insert(b);
    }
    return !breakpoints.matchedBreakpoints().empty();
}

// ---- Interrupts and vector catch -------------------------------------------------------------

int ARMSimulatorTargetInterface::getNumInterrupts()
{
    // The Cortex-M figure is made up of PendSV, SysTick and 17 external interrupts.
    return classic() ? 2 : 19;
}

void ARMSimulatorTargetInterface::getInterruptInformation(unsigned index, unsigned &number, QString &name,
                                                          QString &description)
{
    if (classic()) {
        number = index;
        name = index == 0 ? QStringLiteral("IRQ") : QStringLiteral("FIQ");
    } else if (index == 0) {
        number = 14;
        name = QStringLiteral("PendSV");
    } else if (index == 1) {
        number = 15;
        name = QStringLiteral("SysTick");
    } else {
        // External interrupts begin at exception 16: index 2 is number 16 and External
        // Interrupt(0), and index 18 is number 32 and External Interrupt(16).
        number = index + 14;
        name = QStringLiteral("External Interrupt(%1)").arg(index - 2);
    }
    description = name;
}

// Leaves a request with the core, using the numbers that getInterruptInformation gives. IRQ and
// FIQ each have a flag of their own, while a Cortex-M core has one place, so a second number
// replaces one still waiting there. Other numbers, and calls with no core, do nothing.
void ARMSimulatorTargetInterface::raiseInterrupt(int number)
{
    if (ARMSimulator *core = classicCore(m_simulator)) {
        if (number == 0)
            core->m_irqPending = true;
        else if (number == 1)
            core->m_fiqPending = true;
    } else if (CM3Simulator *core = cortexCore(m_simulator)) {
        if (number > 0)
            core->m_pendingException = unsigned(number);
    }
}

bool ARMSimulatorTargetInterface::interruptsEnabled()
{
    return m_simulator && m_simulator->interruptsEnabled();
}

void ARMSimulatorTargetInterface::setInterruptsEnabled(bool on)
{
    if (m_simulator)
        m_simulator->setInterruptsEnabled(on);
}

unsigned ARMSimulatorTargetInterface::getVectorCatchSupport()
{
    return classic() ? 0 : 1;
}

unsigned ARMSimulatorTargetInterface::getVectorCatch()
{
    return m_simulator ? m_simulator->m_vectorCatch : 0;
}

void ARMSimulatorTargetInterface::setVectorCatch(unsigned mask)
{
    if (m_simulator)
        m_simulator->m_vectorCatch = mask;
}

unsigned ARMSimulatorTargetInterface::getVectorCaught()
{
    // This is the reason for the last stop; each new run or step clears it at its start.
    return m_simulator ? m_simulator->m_stopReason : 0;
}

void ARMSimulatorTargetInterface::setRegisterSet(int index)
{
    // The base selects the file first; the core is then moved to it. checkBreakpointsAfterStep
    // depends on the core and currentRegisters naming the same file.
    ARMTargetInterface::setRegisterSet(index);
    if (ARMSimulator *core = classicCore(m_simulator))
        core->useRegisterFile(currentRegisters);
    else if (CM3Simulator *core = cortexCore(m_simulator))
        core->useRegisterFile(currentRegisters);
}

// ---- Debug communications channel ------------------------------------------------------------

bool ARMSimulatorTargetInterface::commReadReady()
{
    // Asked at every poll of a run: a Cortex-M core has no communications channel, and is
    // known without a cast.
    if (m_cortexCore)
        return false;
    // The names are from the core's side: a full tx holds a word that the program has sent to the
    // debugger.
    ARMSimulator *core = classicCore(m_simulator);
    return core && core->m_txFull;
}

// Fetches words that the program sends, stepping the core until each one arrives. The core has to
// be running already: step returns a stopped core to rest, so if no word is waiting the call fails
// after one step.
void ARMSimulatorTargetInterface::commReadWords(unsigned count, unsigned long *words, unsigned timeout)
{
    ARMSimulator *core = classicCore(m_simulator);
    if (!core)
        throw HException("Read from simulator debug comm port failed");
    // The budget counts steps and is shared by all the words, not renewed for each. A timeout of 0
    // allows 2^32 steps.
    std::uint64_t budget = timeout ? timeout : 0x100000000ull;
    for (unsigned i = 0; i < count; ++i) {
        while (!core->m_txFull) {
            step();
            if (!core->m_running)
                throw HException("Read from simulator debug comm port failed");
            if (--budget == 0)
                throw HException("Read from simulator debug comm port timed out");
        }
        words[i] = core->m_txData;
        // Clearing the flag marks the word as taken; without it the next pass would return the
        // same word again.
        core->m_txFull = false;
    }
}

// The counterpart of commReadWords: it steps the core until the program has taken the previous
// word, then leaves the next one. It returns once the last word is placed, without waiting for it
// to be read, and its step budget is shared in the same way.
void ARMSimulatorTargetInterface::commWriteWords(unsigned count, const unsigned long *words, unsigned timeout, bool)
{
    ARMSimulator *core = classicCore(m_simulator);
    if (!core)
        throw HException("Write to simulator debug comm port failed");
    std::uint64_t budget = timeout ? timeout : 0x100000000ull;
    for (unsigned i = 0; i < count; ++i) {
        while (core->m_rxFull) {
            step();
            if (!core->m_running)
                throw HException("Write to simulator debug comm port failed");
            if (--budget == 0)
                throw HException("Write to simulator debug comm port timed out");
        }
        core->m_rxData = std::uint32_t(words[i]);
        core->m_rxFull = true;
    }
}

// Only one of the two results is written, so the caller has to set both to false beforehand.
void ARMSimulatorTargetInterface::poll(bool &stopped, bool &commDataReady)
{
    if (isStopped())
        stopped = true;
    else
        commDataReady = commReadReady();
}

// ---- Coprocessors ----------------------------------------------------------------------------

bool ARMSimulatorTargetInterface::getCPRegister(unsigned coprocessor, unsigned opcode1, unsigned opcode2,
                                                unsigned CRn, unsigned, unsigned &value)
{
    if (coprocessor == 15 && CRn <= 15) {
        auto *core = dynamic_cast<ARMBaseSimulator *>(m_simulator);
        if (!core)
            return false;
        // Only the low two bits of opcode2 reach the core, so 4 selects the same register as 0.
        // CRm plays no part in the choice.
        value = core->getCP15Register(CRn, opcode2 & 3);
        return true;
    }
    if (coprocessor == 10 || coprocessor == 11) {
        auto *vfp = dynamic_cast<VFPSimulator *>(m_simulator);
        unsigned long v = 0;
        // The single-precision register number is CRn with bit 2 of opcode2 as its lowest bit: CRn
        // 3 with opcode2 4 is register 7, and with opcode2 0 it is register 6. setCPRegister
        // numbers them the same way.
        if (!vfp || !vfp->getSingle(opcode1, coprocessor, 2 * CRn + ((opcode2 >> 2) & 1), &v))
            return false;
        value = unsigned(v);
        return true;
    }
    return false;
}

bool ARMSimulatorTargetInterface::setCPRegister(unsigned coprocessor, unsigned opcode1, unsigned opcode2,
                                                unsigned CRn, unsigned, unsigned value)
{
    if (coprocessor == 15 && CRn <= 15) {
        auto *core = dynamic_cast<ARMBaseSimulator *>(m_simulator);
        if (!core)
            return false;
        core->setCP15Register(CRn, opcode2 & 3, value);
        return true;
    }
    if (coprocessor == 10 || coprocessor == 11) {
        auto *vfp = dynamic_cast<VFPSimulator *>(m_simulator);
        return vfp && vfp->setSingle(opcode1, coprocessor, 2 * CRn + ((opcode2 >> 2) & 1), value);
    }
    return false;
}

bool ARMSimulatorTargetInterface::getCPRegister(unsigned coprocessor, unsigned opcode1, unsigned CRm,
                                                unsigned long long &value)
{
    auto *vfp = dynamic_cast<VFPSimulator *>(m_simulator);
    if (coprocessor != 11 || !vfp)
        return false;
    unsigned low = 0, high = 0;
    // Bit 1 of opcode1 selects the upper sixteen double registers: CRm 2 is register 2 with the
    // bit clear and register 18 with it set. The low word forms the low half of the value.
    vfp->getDouble(CRm + ((opcode1 & 2) ? 16 : 0), &low, &high);
    value = (std::uint64_t(high) << 32) | low;
    return true;
}

bool ARMSimulatorTargetInterface::setCPRegister(unsigned coprocessor, unsigned opcode1, unsigned CRm,
                                                unsigned long long value)
{
    auto *vfp = dynamic_cast<VFPSimulator *>(m_simulator);
    if (coprocessor != 11 || !vfp)
        return false;
    vfp->setDouble(CRm + ((opcode1 & 2) ? 16 : 0), unsigned(value), unsigned(value >> 32));
    return true;
}

// ---- Counts and trace ------------------------------------------------------------------------

ARMTargetInterface::ExecutionCounts ARMSimulatorTargetInterface::getCounts()
{
    // The member keeps a copy of what is returned. It is emptied before the test for a core, so
    // after a disconnect both are empty.
    m_counts.clear();
    ExecutionCounts counts;
    if (!m_simulator)
        return counts;
    for (const auto &[address, count] : m_simulator->m_counts.toMap()) {
        m_counts.append({address, count});
        counts.emplace_back(address, count);
    }
    return counts;
}

void ARMSimulatorTargetInterface::resetTrace()
{
    if (m_simulator)
        m_simulator->m_trace.clear();
}

void ARMSimulatorTargetInterface::setTraceEnabled(bool on)
{
    if (m_simulator)
        m_simulator->m_traceEnabled = on;
}

// The choice outlasts the connection, since connect applies it to each new core. Turning records
// off acts at once; turning them on takes effect when the core is next cleared.
void ARMSimulatorTargetInterface::setExecutionRecordsKept(bool kept)
{
    m_recordsKept = kept;
    if (m_simulator)
        applyRecordsKept();
}

// Only ever turns the trace and the counts off. Clearing the core turns them on again, so each
// clear or reset has to be followed by this call. A later setTraceEnabled can still switch the
// trace on until the next one.
void ARMSimulatorTargetInterface::applyRecordsKept()
{
    if (!m_recordsKept)
        m_simulator->m_traceEnabled = m_simulator->m_countEnabled = false;
}

bool ARMSimulatorTargetInterface::getTraceEnabled()
{
    return m_simulator && m_simulator->m_traceEnabled;
}

std::vector<unsigned> ARMSimulatorTargetInterface::getTrace()
{
    // As in getCounts, the member keeps the same addresses as the returned list, and both are
    // empty without a core.
    m_trace.clear();
    std::vector<unsigned> trace;
    if (!m_simulator)
        return trace;
    for (std::uint32_t address : m_simulator->m_trace) {
        m_trace.append(address);
        trace.push_back(address);
    }
    return trace;
}

// ---- Debugger memory access ------------------------------------------------------------------

void ARMSimulatorTargetInterface::eraseBytes(unsigned address, unsigned length, unsigned *erasedStart,
                                             unsigned *erasedLength)
{
    requireSimulator("erase");
    m_memory->erase(address, length);
    m_core->forgetInterruptForecast();
    // The erase bypasses the core, which has to learn which addresses changed. Unlike eraseAll,
    // only this range is reported, so what the core holds for other addresses can stay.
    m_core->noteWritten(address, length);
    // The erased range is reported exactly as requested, with no rounding to larger blocks. Either
    // pointer may be null.
    if (erasedStart)
        *erasedStart = address;
    if (erasedLength)
        *erasedLength = length;
}

void ARMSimulatorTargetInterface::pokeBytes(unsigned address, unsigned length, const unsigned char *data)
{
    requireSimulator("write memory");
    m_core->debugPokeBytes(address, length, data);
}

void ARMSimulatorTargetInterface::peekBytes(unsigned address, unsigned length, unsigned char *data)
{
    requireSimulator("read memory");
    m_core->debugPeekBytes(address, length, data);
}

void ARMSimulatorTargetInterface::pokeWord(unsigned address, unsigned long long value)
{
    requireSimulator("write memory");
    // Memory words have 32 bits, so the upper half of the value is dropped.
    m_core->debugPokeWord(address, std::uint32_t(value));
}

unsigned long long ARMSimulatorTargetInterface::peekWord(unsigned address)
{
    requireSimulator("read memory");
    // Starting from 0 gives a defined answer if the read stores nothing.
    std::uint32_t value = 0;
    m_core->debugPeekWord(address, value);
    return value;
}

void ARMSimulatorTargetInterface::pokeMultUint16(unsigned address, unsigned count, const unsigned short *values)
{
    requireSimulator("write memory");
    for (unsigned i = 0; i < count; ++i)
        m_core->debugPokeShort(address + 2 * i, values[i]);
}

void ARMSimulatorTargetInterface::peekMultUint16(unsigned address, unsigned count, unsigned short *values)
{
    requireSimulator("read memory");
    for (unsigned i = 0; i < count; ++i) {
        // The value is set to 0 anew for each element, so a read that stores nothing cannot repeat
        // its predecessor's value.
        std::uint16_t v = 0;
        m_core->debugPeekShort(address + 2 * i, v);
        values[i] = v;
    }
}

void ARMSimulatorTargetInterface::pokeMultUint32(unsigned address, unsigned count, const unsigned *values)
{
    // The connection is checked by pokeWord for each word, so a count of 0 passes even without a
    // core, unlike in pokeMultUint16. peekMultUint32 behaves the same way through peekWord.
    for (unsigned i = 0; i < count; ++i)
        pokeWord(address + 4 * i, values[i]);
}

void ARMSimulatorTargetInterface::peekMultUint32(unsigned address, unsigned count, unsigned *values)
{
    for (unsigned i = 0; i < count; ++i)
        values[i] = unsigned(peekWord(address + 4 * i));
}
