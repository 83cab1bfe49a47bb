// A hardware target on the emulated ARM7TDMI/ARM9TDMI: the EmbeddedICE debug interface with
// the debug agent's EmbeddedICE entries as its transport, driving the emulated core at pin level
// through the bit-bang test driver, and a probe target that makes it. The project gives the
// target its architecture, core, debug interface type and breakpoint modes.
#pragma once

#include "ARMTargetTestSupport.h"

#include "arm/target/ARMChannelMemoryInterface.h"
#include "arm/target/BrevaneARMDIDebugInterface.h"
#include "arm/target/BrevaneARMTargetInterface.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/EmbeddedIceTarget.h"

#include "expr/loadfile/AddressRanges.h"
#include "expr/loadfile/LoadFile.h"

#include <QStringList>

#include <functional>
#include <memory>

// The agent transport of the product over the emulated core, recording every EmbeddedICE
// register write and answering the interface's own instruction execution when a test says so.
class AgentEmbeddedIceInterface final : public BrevaneARMDIDebugInterface
{
public:
    AgentEmbeddedIceInterface(ARMHardwareTargetInterface *target, _armd_t *agent)
        : BrevaneARMDIDebugInterface(target, *agent)
    {
    }

    void setDebugRegister(DebugRegisters reg, unsigned long value) override
    {
        if (recordWrites)
            registerWrites << QStringLiteral("%1 %2").arg(unsigned(reg)).arg(value, 0, 16);
        BrevaneARMDIDebugInterface::setDebugRegister(reg, value);
    }
    bool executeInstruction(unsigned long instruction, int inputs, int outputs, unsigned long *r0,
                            unsigned long *r1) override
    {
        return onExecuteInstruction && onExecuteInstruction(instruction, inputs, outputs, r0, r1);
    }
    std::function<bool(unsigned long, int, int, unsigned long *, unsigned long *)> onExecuteInstruction;

    // Every EmbeddedICE register write, as "register value" (hex), for the tests that count them.
    QStringList registerWrites;
    bool recordWrites = false;
};

// The emulated board: 1 MiB of RAM at 0 behind the core, the TAP chain and the probe.
struct EmbeddedIceRig
{
    // coreOnChain false: the chain holds only a bypass device.
    explicit EmbeddedIceRig(EmbeddedIceTarget::Kind kind = EmbeddedIceTarget::ARM7, bool coreOnChain = true);
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core;
    BypassDevice bypass{4};
    JtagChain chain;
    BitBangProbe probe;
    _armd_t agent;
};

// An agent-driven probe target on the rig: its own agent handle drives the rig's pins for the
// JTAG operations, and its debug interface is AgentEmbeddedIceInterface on the rig's handle
// (whose entries the tests may watch).
class EmbeddedIceProbeTarget : public BrevaneARMTargetInterface
{
public:
    EmbeddedIceProbeTarget(TargetInterfaceHelperFunctions *host, EmbeddedIceRig *rig);
    ~EmbeddedIceProbeTarget() override;

    ARMDebugInterface *createDebugInterface(const QString &, DebugInterfaceType, ARM::ARMCoreType) override;
    AgentEmbeddedIceInterface *ice() const { return static_cast<AgentEmbeddedIceInterface *>(debugInterface); }
    // The loader memory the flash-breakpoint tests give the target.
    void setLoader(ARMChannelMemoryInterface *memory, LoadFileInterface *file)
    {
        m_loaderMemory = memory;
        m_loaderFile = file;
    }
    // The memory map the tests give (null: the project's).
    AddressRanges *addressRanges() override { return ranges ? ranges : ARMHardwareTargetInterface::addressRanges(); }
    AddressRanges *ranges = nullptr;

    EmbeddedIceRig *rig;
};

// A flash loader over the rig's RAM: the flash is the range [base, base + size) in sectors of
// sectorSize bytes (read-only in the memory map the tests give); erases and programs happen in
// the rig's RAM and are recorded in events ("start", "erase 80000 1000", "program 80000 1000",
// "terminate"). failAtProgram n: the n-th program (from 1) throws HException "program failed".
class FlashLoaderStub final : public ARMChannelMemoryInterface
{
public:
    FlashLoaderStub(ARMTargetInterface *target, EmbeddedIceRig *rig, unsigned base, unsigned size,
                    unsigned sectorSize);

    bool providesEraseInfo() const override { return eraseInfo; }
    void getEraseInfo(unsigned address, unsigned size, unsigned &start, unsigned &length) override;
    bool communicationBuffer(unsigned &address, unsigned &size) const override;
    void setCommunicationBufferSize(unsigned size) override;
    void startServer(unsigned long entry, int hasParameter, unsigned long parameter, bool flag) override;
    void terminateServer() override { events << "terminate"; }
    void eraseBytes2(unsigned address, unsigned length, unsigned *erasedStart, unsigned *erasedLength) override;
    void pokeBytes2(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes2(unsigned address, unsigned length, unsigned char *data) override;
    void memsetBytes2(unsigned, unsigned, unsigned char) override {}
    bool verifyBytes2(unsigned, unsigned, const unsigned char *) override { return true; }

    EmbeddedIceRig *rig;
    unsigned base, size, sectorSize;
    bool eraseInfo = true;
    // Sectors reported by getEraseInfo are this much shorter than they are (0: exact).
    unsigned shortSectorBy = 0;
    unsigned bufferAddress = 0x70000, bufferSize = 0x2000;
    int failAtProgram = 0;
    int programs = 0;
    QStringList events;
};

// A load file over sections the test gives (address and bytes), for loader programs and images.
class SectionLoadFile final : public StandardLoadFile
{
public:
    void addSection(unsigned address, const QByteArray &bytes);
    bool hasLoadAddress() const override { return true; }
    void setLoadAddress(uint32_t) override {}
    bool createLoadFileSections() override;

private:
    std::vector<std::pair<unsigned, QByteArray>> parts;
};

// A configured, connected and halted hardware target on a fresh rig. Its project world is the
// program's one: one session (or simulator session) at a time.
struct EmbeddedIceSession
{
    // The project's core (ARM7TDMI or ARM9TDMI) and debug interface type.
    explicit EmbeddedIceSession(EmbeddedIceTarget::Kind kind = EmbeddedIceTarget::ARM7,
                                const char *debugInterfaceType = "ARM7TDI", bool coreOnChain = true);
    ~EmbeddedIceSession();
    // syncSettingsWithProject, connect, then halt the core and read its registers.
    void connect();
    // Writes the image at 0 through the target; every register 0, Supervisor mode, PC 0.
    void download(const QByteArray &image);
    // Polls until the core stops; false when it did not within maxPolls polls.
    bool waitForStop(int maxPolls = 200000);

    ARMRegisters &registers() { return *target->registers2(); }

    EmbeddedIceRig rig;
    ARMProject project;
    RecordingHost host;
    std::unique_ptr<EmbeddedIceProbeTarget> target;
};
