// The ARM target base: register files, memory-map ranges and the access check, the breakpoint
// type decision, the byte-wise debug channel, code run from the host, part identification and
// the dumps. Project settings and the loader are in ARMTargetLoader.cpp, the script methods in
// ARMTargetScriptMethods.cpp.
#include "arm/target/ARMTargetInterface.h"

#include "arm/isa/ARMInstructionSetDisassembler.h"
#include "arm/target/ARMChannelMemoryInterface.h"
#include "buildsystem/BuildSystem.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "project/MemoryMap.h"

#include <algorithm>
#include <cstdio>
#include <vector>

unsigned ARMTargetInterfaceRegisters::getRegister(Register number) const
{
    if (target)
        target->preGetRegister(number);
    return ARMRegisters::getRegister(number);
}

void ARMTargetInterfaceRegisters::setRegister(Register number, unsigned value)
{
    ARMRegisters::setRegister(number, value);
    if (target)
        target->postSetRegister(number);
}

ARMTargetInterface::ARMTargetInterface(const char *, const char *, int capabilities, const char *name,
                                       TargetInterfaceHelperFunctions *callbacks)
    : TargetInterface(capabilities, name, callbacks)
    , TargetMemoryInterface(Endian::Little, 4, false)
{
    restrictMemoryAccessesClass = new PropertyClass(
        QStringLiteral("restrictMemoryAccesses"), QString(), QStringLiteral("Target"),
        QStringLiteral("Restrict Memory Accesses"),
        QStringLiteral("Specifies whether memory accesses should be restricted to known memory segments and their "
                       "associated access attributes."),
        false);
    restrictMemoryAccessesValue = new TargetInterfacePropertyValue(this, restrictMemoryAccessesClass);
    for (ARMTargetInterfaceRegisters &file : registerSets)
        file.bind(this);
    currentRegisters = &registerSets[0];
}

ARMTargetInterface::~ARMTargetInterface()
{
    dropLoader();
    // The breakpoints are deleted without being cleared: a derived target, whose breakpoints
    // reach its probe, is already gone here.
    breakpoints.removeBreakpoints(false);
    delete restrictMemoryAccessesValue;
    delete restrictMemoryAccessesClass;
}

void ARMTargetInterface::getProperties(PropertyValueList &list)
{
    list.appendUnique(restrictMemoryAccessesValue);
    TargetInterface::getProperties(list);
}

// ---- Register files --------------------------------------------------------------------------

void ARMTargetInterface::setRegisterSet(int index)
{
    m_registerSetIndex = index;
    currentRegisters = &registerSets[index];
}

void ARMTargetInterface::pushRegisterSet()
{
    setRegisterSet(m_registerSetIndex + 1);
    currentRegisters->reset();
}

void ARMTargetInterface::popRegisterSet()
{
    setRegisterSet(m_registerSetIndex - 1);
}

// ---- Address ranges and the access check -----------------------------------------------------

AddressRanges *ARMTargetInterface::addressRanges()
{
    const Path path(memoryMapFile());
    if (path.isEmpty()) {
        m_addressRanges.clear();
        return &m_addressRanges;
    }
    if (m_addressRanges.count() == 0)
        loadAddressRangesFromMemoryMapFile(path.osPathQString());
    return &m_addressRanges;
}

void ARMTargetInterface::loadAddressRangesFromMemoryMapFile(const QString &path)
{
    m_addressRanges.clear();
    std::shared_ptr<MemoryMap> map;
    if (buildSystem && boundProjectElement())
        map = buildSystem->getMemoryMapFileForLink(boundProjectElement(), boundConfiguration(), path);
    if (!map)
        throw HException(QStringLiteral("cannot load memory map file: ") + path);
    const MemoryMapElementList segments = map->getSegments(true);
    for (const MemoryMapElement *segment : segments) {
        if (segment->size() == 0)
            continue;
        const AddressRange::Type type = segment->isReadOnly()    ? AddressRange::readonly
                                        : segment->isWriteOnly() ? AddressRange::writeonly
                                        : segment->isNone()      ? AddressRange::noaccess
                                                                 : AddressRange::readwrite;
        // A segment that would reach past 0xFFFFFFFF ends there. Segments are not merged: an
        // access must lie in one segment, so one that runs on into the next is refused.
        const std::uint64_t last = std::uint64_t(segment->address()) + segment->size() - 1;
        m_addressRanges.add(segment->address(), unsigned(std::min<std::uint64_t>(last, 0xFFFFFFFFu)), type, false);
    }
}

bool ARMTargetInterface::restrictedMemoryRange(unsigned address, unsigned length, bool read)
{
    if (!restrictMemoryAccessesValue->toBool())
        return false;
    AddressRanges *ranges = addressRanges();
    const auto refused = [&](unsigned first, unsigned last) {
        const AddressRange *range = ranges->find(first, last);
        if (!range)
            return true;
        switch (range->type()) {
        case AddressRange::readwrite: return false;
        case AddressRange::readonly: return !read;
        case AddressRange::writeonly: return read;
        default: return true;
        }
    };
    const unsigned last = address + length - 1;
    if (last >= address)
        return refused(address, last);
    return refused(address, 0xFFFFFFFFu) || refused(0, last);
}

bool ARMTargetInterface::inReadOnlyMemoryRange(unsigned address, unsigned length)
{
    const AddressRange *range = addressRanges()->find(address, address + length - 1);
    return range && range->type() == AddressRange::readonly;
}

bool ARMTargetInterface::hardwareBreakpointTypeRequired(unsigned address, bool softwareAllowed, bool &permanent)
{
    permanent = false;
    if (!softwareAllowed)
        return true;
    const AddressRange *range = addressRanges()->find(address);
    const int mode = range && range->type() == AddressRange::readwrite ? readWriteSoftwareBreakpointMode()
                                                                       : readOnlySoftwareBreakpointMode();
    switch (mode) {
    case 0: return true;
    case 1:
        if (isDebugging())
            return true;
        permanent = true;
        return false;
    default: return false;
    }
}

void ARMTargetInterface::removeBreakpoints()
{
    for (ARMBreakpoint *breakpoint : breakpoints.breakpoints())
        breakpoint->clear();
}

// ---- Debug channel in bytes ------------------------------------------------------------------

void ARMTargetInterface::commWriteBytes(unsigned count, const unsigned char *bytes, unsigned timeout, bool noSync)
{
    std::vector<unsigned long> words((std::size_t(count) + 3) / 4, 0);
    for (unsigned i = 0; i < count; ++i)
        words[i / 4] |= static_cast<unsigned long>(bytes[i]) << (8 * (i % 4));
    commWriteWords(unsigned(words.size()), words.data(), timeout, noSync);
}

void ARMTargetInterface::commReadBytes(unsigned count, unsigned char *bytes, unsigned timeout)
{
    std::vector<unsigned long> words((std::size_t(count) + 3) / 4, 0);
    commReadWords(unsigned(words.size()), words.data(), timeout);
    for (unsigned i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
}

// ---- Code run from the host ------------------------------------------------------------------

namespace {

// Ends the debug access (and pops the register file when asked) however the frame is left.
struct DebugAccessScope {
    ARMTargetInterface &target;
    bool popRegisters = false;
    ~DebugAccessScope()
    {
        if (popRegisters)
            target.popRegisterSet();
        target.endDebugAccess(0);
    }
};

} // namespace

bool ARMTargetInterface::runFromAddress(unsigned address, unsigned timeout)
{
    beginDebugAccess();
    DebugAccessScope scope{*this};
    registerSets[0].setPC(address);
    const bool ok = gowait(timeout);
    if (!ok)
        stop();
    return ok;
}

bool ARMTargetInterface::runToAddress(unsigned address, unsigned timeout)
{
    beginDebugAccess();
    DebugAccessScope scope{*this};
    ARMBreakpoint *breakpoint = nullptr;
    try {
        breakpoint = addBreakpoint(address, 1, 0, 0xFFFFFFFFu, 0, BreakExecution, true);
        const bool ok = gowait(timeout);
        ARMBreakpoint *made = breakpoint;
        breakpoint = nullptr;
        removeBreakpoint(made);
        return ok;
    } catch (const QString &text) {
        if (breakpoint)
            removeBreakpoint(breakpoint);
        throw HException(QStringLiteral("cannot run to address: ") + text);
    } catch (...) {
        if (breakpoint)
            removeBreakpoint(breakpoint);
        throw;
    }
}

unsigned ARMTargetInterface::executeFunction(unsigned address, unsigned r0, unsigned r1, unsigned r2, unsigned r3,
                                             unsigned sp, int timeout, unsigned *r1Out)
{
    beginDebugAccess();
    DebugAccessScope scope{*this};
    if (sp == 0xFFFFFFFFu)
        sp = currentRegisters->getCurrentModeRegister(ARMRegisters::CurrentSP);
    pushRegisterSet();
    scope.popRegisters = true;
    try {
        ARMRegisters &file = *currentRegisters;
        file.reset();
        file.setThumbState(address & 1);
        file.setCurrentModeRegister(ARMRegisters::CurrentR0, r0);
        file.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(1), r1);
        file.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(2), r2);
        file.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(3), r3);
        file.setCurrentModeRegister(ARMRegisters::CurrentSP, sp);
        file.setCurrentModeRegister(ARMRegisters::CurrentLR, 0);
        file.setCurrentModeRegister(ARMRegisters::CurrentPC, address & ~1u);
        ARMBreakpoint *breakpoint = addBreakpoint(0, 1, 0, 0, 0, BreakExecution, true);
        bool ok = false;
        try {
            ok = gowait(unsigned(timeout));
        } catch (...) {
            removeBreakpoint(breakpoint);
            throw;
        }
        // Another breakpoint stopped it (one of the user's in the function): r0 holds no result.
        bool elsewhere = false;
        for (ARMBreakpoint *b : matchedBreakpoints())
            elsewhere = elsewhere || b != breakpoint;
        removeBreakpoint(breakpoint);
        if (!ok)
            throw HException("execute function timed out");
        if (elsewhere)
            throw HException(QStringLiteral("The program stopped at 0x%1 in the called function before it returned.")
                                 .arg(currentRegisters->getCurrentModeRegister(ARMRegisters::CurrentPC) & ~1u, 8, 16,
                                      QLatin1Char('0')));
        const unsigned result = currentRegisters->getCurrentModeRegister(ARMRegisters::CurrentR0);
        if (r1Out)
            *r1Out = currentRegisters->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(1));
        return result;
    } catch (const QString &text) {
        throw HException(QStringLiteral("cannot execute function: ") + text);
    }
}

// ---- Part identification ---------------------------------------------------------------------

void ARMTargetInterface::setPartName()
{
    m_partName.clear();
    if (m_getPartNameScript.isEmpty())
        return;
    hostCallbacks->message(QStringLiteral("Executing get part name script ") + m_getPartNameScript);
    const QStringList result =
        hostCallbacks->executeJavaScriptWithResult(targetScript() + QLatin1Char('\n') + m_getPartNameScript);
    if (!result.isEmpty()) {
        m_partName = result.first();
        setDeviceId(m_partName);
    }
}

bool ARMTargetInterface::isCompatibleWith(const QString &target) const
{
    if (m_partName.isEmpty())
        return true;
    if (m_matchPartNameScript.isEmpty())
        return m_partName == target;
    MacroSystem::MacroMap macros;
    macros.insert(QStringLiteral("Target"), target);
    // Only the one macro: neither the global nor the system macros take part.
    const QString script = macroSystem ? macroSystem->replaceMacros(macros, m_matchPartNameScript, false, false)
                                       : MacroSystem().replaceMacros(macros, m_matchPartNameScript, false, false);
    hostCallbacks->message(QStringLiteral("Executing match part name script ") + script);
    auto *self = const_cast<ARMTargetInterface *>(this);
    const QStringList result = hostCallbacks->executeJavaScriptWithResult(self->targetScript() + QLatin1Char('\n') + script);
    return !result.isEmpty() && result.first() == QLatin1String("true");
}

// ---- Diagnostic dumps ------------------------------------------------------------------------

void ARMTargetInterface::dumpMemory(unsigned address, unsigned count)
{
    std::vector<unsigned> words(std::min(count, 1024u));
    unsigned column = 0;
    while (count > 0) {
        const unsigned n = std::min(count, 1024u);
        peekMultUint32(address, n, words.data());
        for (unsigned i = 0; i < n; ++i) {
            if (column == 0)
                std::printf("%08X ", address + 4 * i);
            std::printf("%08X ", words[i]);
            if (++column == 6) {
                std::printf("\n");
                column = 0;
            }
        }
        address += 4 * n;
        count -= n;
    }
    if (column != 0)
        std::printf("\n");
}

void ARMTargetInterface::dumpDisassembly(unsigned address, unsigned count)
{
    ARMDisassembler disassembler(m_architecture, m_coreType);
    std::vector<unsigned> words(std::min(count, 1024u));
    while (count > 0) {
        const unsigned n = std::min(count, 1024u);
        peekMultUint32(address, n, words.data());
        for (unsigned i = 0; i < n; ++i)
            disassembler.disassembleToStdout(true, address + 4 * i, words[i]);
        address += 4 * n;
        count -= n;
    }
}

void ARMTargetInterface::requireUsableVectorTable(bool startsAtAddress)
{
    const unsigned table = vectorTableAddress();
    const unsigned sp = peekUint32(table), reset = peekUint32(table + 4);
    const auto unusable = [](unsigned word) { return word == 0 || word == 0xFFFFFFFFu; };
    if (unusable(sp) || (!startsAtAddress && unusable(reset)))
        throw HException(QStringLiteral("no usable vector table at 0x%1: initial stack pointer 0x%2, "
                                        "reset vector 0x%3")
                             .arg(table, 8, 16, QLatin1Char('0'))
                             .arg(sp, 8, 16, QLatin1Char('0'))
                             .arg(reset, 8, 16, QLatin1Char('0')));
}
