// The hardware target's breakpoints: hardware comparators of the debug interface, software
// breakpoints in RAM and in flash (written through the flash loader a sector at a time), the
// watchpoint unit that pattern breakpoints share, and breakpoints patched into program images.
#include "arm/target/ARMHardwareTargetInterface.h"

#include "arm/target/ARMChannelMemoryInterface.h"
#include "arm/target/ARMDIDebugInterface.h"
#include "arm/target/ARMDebugInterface.h"
#include "arm/target/ARMSoftwareBreakpoint.h"
#include "arm/target/ARMTracepoint.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "arm/target/LoaderProgramFiles.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr unsigned kTracepointFlag = 0x200;

void putValue(unsigned char *at, unsigned size, unsigned value, bool big)
{
    for (unsigned i = 0; i < size; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * (big ? size - 1 - i : i)));
}

unsigned getValue(const unsigned char *at, unsigned size, bool big)
{
    unsigned v = 0;
    for (unsigned i = 0; i < size; ++i)
        v |= unsigned(at[i]) << (8 * (big ? size - 1 - i : i));
    return v;
}

} // namespace

bool ARMHardwareTargetInterface::doNotUseBkptInstruction() const
{
    if (doNotUseBkpt)
        return true;
    return architecture() == ARM::v4T
           && (m_debugInterfaceType == ARM7DI || m_debugInterfaceType == ARM7TDI || m_debugInterfaceType == ARM9TDI);
}

bool ARMHardwareTargetInterface::hasChainedBreakPointPair()
{
    return dynamic_cast<ARMDIDebugInterface *>(debugInterface) != nullptr;
}

void ARMHardwareTargetInterface::createSoftwareBreakpoint()
{
    if (softwareBreakpointUnitUsers == 0) {
        if (!debugInterface)
            throw HException("No ARM debug interface");
        softwareBreakpointUnit = debugInterface->createBreakpoint(0, 0, 0xDFFFDFFF, 0x10001, 0, BreakExecution);
    }
    ++softwareBreakpointUnitUsers;
}

void ARMHardwareTargetInterface::deleteSoftwareBreakpoint()
{
    if (softwareBreakpointUnitUsers == 0)
        return;
    if (--softwareBreakpointUnitUsers == 0 && softwareBreakpointUnit) {
        std::unique_ptr<ARMRangedBreakpoint> unit(softwareBreakpointUnit);
        softwareBreakpointUnit = nullptr;
        unit->clear();
    }
}

void ARMHardwareTargetInterface::enableSoftwareBreakpoints(bool on)
{
    if (architecture() != ARM::v4T)
        return;
    if (on)
        createSoftwareBreakpoint();
    else
        deleteSoftwareBreakpoint();
}

void ARMHardwareTargetInterface::throwIfShortOfUnits(const DebuggerBreakpointFailure &failure)
{
    // The interfaces say which kind of comparator ran out; the user is told how many are taken
    // (by their own breakpoints and by the session's hidden ones alike).
    const QString text = failure.message();
    if (!text.startsWith(QLatin1String("Not enough hardware")))
        return;
    const bool dataOnly = text.contains(QLatin1String(" data "));
    const bool instructionOnly = text.contains(QLatin1String(" instruction "));
    int used = softwareBreakpointUnit ? 1 : 0;
    for (ARMBreakpoint *b : breakpoints.breakpoints()) {
        if (dynamic_cast<ARMSoftwareBreakpoint *>(b) || dynamic_cast<ARMTracepoint *>(b))
            continue;
        const bool data = b->m_flags & (BreakDataRead | BreakDataWrite);
        if ((dataOnly && !data) || (instructionOnly && data))
            continue;
        ++used;
    }
    throw DebuggerBreakpointFailure(QStringLiteral("no hardware breakpoint left: %1 in use").arg(used));
}

ARMBreakpoint *ARMHardwareTargetInterface::addBreakpoint(unsigned address, unsigned size, unsigned dataValue,
                                                         unsigned dataMask, int count, unsigned flags, bool hardware)
{
    if (!debugInterface)
        throw HException("No ARM debug interface");
    ARMBreakpoint *made = nullptr;
    if (hardware) {
        if (flags & kTracepointFlag)
            return addTracepoint(address, size, dataValue, dataMask, count, flags);
        try {
            made = debugInterface->createBreakpoint(address, size, dataValue, dataMask, count, flags);
        } catch (const DebuggerBreakpointFailure &failure) {
            throwIfShortOfUnits(failure);
            throw;
        }
    } else {
        std::unique_ptr<ARMSoftwareBreakpoint> software;
        const bool pattern = doNotUseBkptInstruction();
        if (pattern)
            software = std::make_unique<ARMDISoftwareBreakpoint>(debugInterface, address, size, dataValue, dataMask,
                                                                 count, flags);
        else
            software = std::make_unique<ARMArch5SoftwareBreakpoint>(debugInterface, address, size, dataValue,
                                                                    dataMask, count, flags);
        // Only a breakpoint in flash needs the loader's sector sizes; one in RAM is written
        // by the debug interface whatever the loader.
        if (readOnlyBreakpointMode == 2 && loaderMemory() && software->isInReadOnlyMemory()
            && !loaderMemory()->providesEraseInfo())
            throw DebuggerBreakpointFailure("Loader does not support flash breakpoints");
        if (pattern) {
            try {
                createSoftwareBreakpoint();
            } catch (const DebuggerBreakpointFailure &failure) {
                throwIfShortOfUnits(failure);
                throw;
            }
        }
        made = software.release();
    }
    breakpoints.add(made);
    if (isDebugging() && targetStopped != 1)
        setBreakpoints();
    return made;
}

void ARMHardwareTargetInterface::removeBreakpoint(ARMBreakpoint *breakpoint)
{
    if (!breakpoint)
        return;
    if (auto *tracepoint = dynamic_cast<ARMTracepoint *>(breakpoint)) {
        removeTracepoint(tracepoint);
        return;
    }
    if (breakpoint->isPermanent())
        throw HException("Cannot delete permanent breakpoint");
    if (!breakpoints.remove(breakpoint))
        return;
    std::unique_ptr<ARMBreakpoint> owned(breakpoint);
    beginDebugAccess();
    try {
        breakpoint->clear();
        if (dynamic_cast<ARMDISoftwareBreakpoint *>(breakpoint))
            deleteSoftwareBreakpoint();
    } catch (...) {
        endDebugAccess(0);
        throw;
    }
    endDebugAccess(0);
}

void ARMHardwareTargetInterface::setBreakpoints()
{
    for (ARMBreakpoint *b : breakpoints.breakpoints())
        if (auto *software = dynamic_cast<ARMSoftwareBreakpoint *>(b))
            software->patch();
    setReadOnlyBreakpoints();
    breakpoints.set();
    if (softwareBreakpointUnit)
        softwareBreakpointUnit->set();
}

void ARMHardwareTargetInterface::startupComplete()
{
    for (ARMBreakpoint *b : breakpoints.breakpoints())
        if (auto *software = dynamic_cast<ARMSoftwareBreakpoint *>(b))
            software->refresh();
    if (debugInterface)
        debugInterface->startupComplete();
}

void ARMHardwareTargetInterface::setReadOnlyBreakpoints()
{
    PatchReadOnlyWords &pending = patchReadOnlyWords();
    if (readOnlyBreakpointMode != 2 || pending.empty())
        return;
    if (!debugInterface)
        throw HException("No ARM debug interface");
    ARMChannelMemoryInterface *loader = loaderMemory();
    if (!loader || !loader->providesEraseInfo()) {
        pending.clear();
        throw DebuggerBreakpointFailure("Loader does not support flash breakpoints");
    }
    TargetInterfaceHelperFunctions *host = callbacks();
    const bool withDebugMode = debugInterface->hasDebugMode();
    const bool big = endian() == Endian::Big;
    std::vector<RAMSaveArea> savedAreas;
    bool serverRunning = false;
    const auto saveArea = [&](unsigned address, unsigned size) {
        RAMSaveArea area{address, size, QByteArray(qsizetype(size), '\0')};
        if (size)
            debugInterface->uploadBytes(address, size, reinterpret_cast<unsigned char *>(area.bytes.data()));
        savedAreas.push_back(std::move(area));
    };
    const auto restoreAreas = [&](bool report) {
        if (report)
            host->progress(0, int(savedAreas.size()), "Restoring RAM", nullptr, true);
        int done = 0;
        for (const RAMSaveArea &area : savedAreas) {
            if (area.size)
                debugInterface->downloadBytes(area.address, area.size,
                                              reinterpret_cast<const unsigned char *>(area.bytes.constData()));
            if (report)
                host->progress(++done, -1, nullptr, nullptr, true);
        }
        savedAreas.clear();
    };

    if (withDebugMode)
        beginDebugAccess();
    pushRegisterSet();
    try {
        host->progress(0, 10, "Saving RAM and downloading flash loader", nullptr, true);
        int step = 0;
        for (const LoaderProgramSection &section : loaderProgramFiles().sections(loaderFile())) {
            if (section.type != LoaderProgramSection::ProgramData && section.type != LoaderProgramSection::NoBits)
                continue;
            if (!(section.flags
                  & (LoaderProgramSection::Executable | LoaderProgramSection::Writable | LoaderProgramSection::Allocated)))
                continue;
            saveArea(section.address, section.size);
            host->progress(++step, -1, nullptr, nullptr, true);
            const bool code = (section.flags & LoaderProgramSection::Executable)
                              || ((section.flags & LoaderProgramSection::Allocated)
                                  && !(section.flags & LoaderProgramSection::Writable));
            if (code && !section.bytes.isEmpty()) {
                debugInterface->downloadBytes(section.address, unsigned(section.bytes.size()),
                                              reinterpret_cast<const unsigned char *>(section.bytes.constData()));
                host->progress(++step, -1, nullptr, nullptr, true);
            }
        }
        unsigned entry = 0;
        if (LoadFileInterface *file = loaderFile())
            entry = file->entryPoint();
        loader->startServer(entry, loaderHasParameter(), loaderParameter(), true);
        serverRunning = true;

        unsigned largest = 0;
        for (const patchInfo &write : pending) {
            unsigned start = 0, length = 0;
            loader->getEraseInfo(write.address, write.size, start, length);
            largest = std::max(largest, length);
        }
        unsigned bufferAddress = 0, bufferSize = 0;
        if (loader->communicationBuffer(bufferAddress, bufferSize)) {
            if (largest && largest < bufferSize) {
                bufferSize = std::max(largest, 8u);
                loader->setCommunicationBufferSize(bufferSize);
            }
            saveArea(bufferAddress, bufferSize);
        }
        host->progress(10, -1, nullptr, nullptr, true);

        while (!pending.empty()) {
            const patchInfo first = pending.front();
            unsigned start = 0, length = 0;
            loader->getEraseInfo(first.address, first.size, start, length);
            // A write that the loader's sector does not hold whole would stay first for ever.
            if (length == 0 || first.address < start || std::uint64_t(first.address) + first.size
                                                             > std::uint64_t(start) + length)
                throw DebuggerBreakpointFailure(
                    QStringLiteral("Breakpoint at 0x%1 does not lie within one flash sector").arg(first.address, 0, 16));
            const QString text =
                QStringLiteral("Programming %1 bytes at address 0x%2").arg(length).arg(start, 0, 16);
            const QByteArray operation = text.toUtf8();
            host->progress(0, 4, operation.constData(), nullptr, true);
            std::vector<unsigned char> buffer(length);
            debugInterface->uploadBytes(start, length, buffer.data());
            host->progress(0, -1, nullptr, nullptr, true);
            unsigned erasedStart = start, erasedLength = length;
            loader->eraseBytes(first.address, first.size, &erasedStart, &erasedLength);
            host->progress(1, -1, nullptr, nullptr, true);
            for (auto it = pending.begin(); it != pending.end();) {
                if (it->address >= start && std::uint64_t(it->address) + it->size <= std::uint64_t(start) + length) {
                    putValue(buffer.data() + (it->address - start), it->size == 2 ? 2 : 4, it->value, big);
                    it = pending.erase(it);
                } else {
                    ++it;
                }
            }
            loader->pokeBytes(start, length, buffer.data());
            host->progress(2, -1, nullptr, nullptr, true);
            host->progress(4, -1, nullptr, nullptr, true);
        }
        serverRunning = false;
        loader->terminateServer();
        restoreAreas(true);
    } catch (...) {
        // The user's RAM goes back even when writing the flash failed (best effort).
        pending.clear();
        if (serverRunning) {
            try {
                loader->terminateServer();
            } catch (...) {
            }
        }
        try {
            restoreAreas(false);
        } catch (...) {
        }
        popRegisterSet();
        if (withDebugMode)
            endDebugAccess(0);
        throw;
    }
    pending.clear();
    popRegisterSet();
    if (withDebugMode)
        endDebugAccess(0);
}

void ARMHardwareTargetInterface::patchLoadFile(LoadFileInterface *file)
{
    if (!file)
        return;
    const bool big = endian() == Endian::Big;
    LoadFileSections &sections = file->loadFileSections();
    for (ARMBreakpoint *b : breakpoints.breakpoints()) {
        auto *software = dynamic_cast<ARMSoftwareBreakpoint *>(b);
        if (!software)
            continue;
        const unsigned size = software->instructionSize();
        LoadFileSectionInterface *section = sections.find(software->m_address, size);
        if (!section || !section->data(false))
            continue;
        const unsigned offset = software->m_address - section->address();
        software->setPatched(getValue(section->data(false) + offset, size, big));
        putValue(section->createPatch() + offset, size, software->breakpointInstruction(), big);
    }
}
