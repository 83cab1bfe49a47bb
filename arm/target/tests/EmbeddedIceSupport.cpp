#include "EmbeddedIceSupport.h"

#include "foundation/HException.h"

#include <cstring>
#include <vector>

// The chain holds exactly one device, either the core or a plain bypass register.
EmbeddedIceRig::EmbeddedIceRig(EmbeddedIceTarget::Kind kind, bool coreOnChain)
    : core(kind, &ram), chain(coreOnChain ? std::vector<TapDevice *>{&core} : std::vector<TapDevice *>{&bypass}),
      probe(&chain)
{
    // Cleared before install(), since clearing afterwards would wipe what the probe puts there.
    std::memset(&agent, 0, sizeof agent);
    probe.install(&agent);
    _armd_params_t p{};
    p.flags = kind == EmbeddedIceTarget::ARM9 ? u32(ARMD_FLAG_ARM9) : 0u;
    agent.setParams(&agent, &p);
    core.m_instructionsPerClock = 4;
    // The core sits in a loop at 0 until the debugger halts it.
    const u32 loop = 0xEAFFFFFE;
    // The word is an ARM branch to itself: its offset of -2 words cancels the pc being 8 bytes
    // ahead.
    ram.load(0, &loop, 4);
    // 0xD3 is supervisor mode in ARM state with IRQ and FIQ masked.
    core.registers().setRegister(ARMRegisters::cpsr, 0xD3);
    core.registers().setRegister(ARMRegisters::r15, 0);
    core.resume();
}

EmbeddedIceProbeTarget::EmbeddedIceProbeTarget(TargetInterfaceHelperFunctions *host, EmbeddedIceRig *r)
    : BrevaneARMTargetInterface("Emulated EmbeddedICE", host), rig(r)
{
    rig->probe.install(&agent);
}

EmbeddedIceProbeTarget::~EmbeddedIceProbeTarget()
{
    if (isConnected())
        disconnect();
}

// The requested interface and core types are ignored; the settings do not change which class is
// created.
ARMDebugInterface *EmbeddedIceProbeTarget::createDebugInterface(const QString &, DebugInterfaceType,
                                                                ARM::ARMCoreType)
{
    return new AgentEmbeddedIceInterface(this, &rig->agent);
}

EmbeddedIceSession::EmbeddedIceSession(EmbeddedIceTarget::Kind kind, const char *debugInterfaceType,
                                       bool coreOnChain)
    : rig(kind, coreOnChain), target(std::make_unique<EmbeddedIceProbeTarget>(&host, &rig))
{
    project.set("arm_architecture", QStringLiteral("v4T"));
    project.set("arm_core_type", kind == EmbeddedIceTarget::ARM9 ? QStringLiteral("ARM9TDMI") : QStringLiteral("ARM7TDMI"));
    project.set("arm_target_debug_interface_type", QLatin1String(debugInterfaceType));
    project.set("arm_target_read_write_software_breakpoints", QStringLiteral("Dynamic"));
    project.set("arm_target_read_only_software_breakpoints", QStringLiteral("Dynamic"));
}

EmbeddedIceSession::~EmbeddedIceSession()
{
    if (target && target->isConnected())
        target->disconnect();
}

void EmbeddedIceSession::connect()
{
    target->syncSettingsWithProject(project.project(), "Debug");
    target->connect(QString(), true);
    target->stop();
}

void EmbeddedIceSession::download(const QByteArray &image)
{
    target->downloadBytes(0, unsigned(image.size()), reinterpret_cast<const unsigned char *>(image.constData()));
    ARMRegisters &r = registers();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        r.setRegister(ARMRegisters::Register(i), 0);
    // Must follow the loop, which clears the CPSR slot as well.
    r.setRegister(ARMRegisters::cpsr, 0xD3);
    r.setPC(0);
}

// Returns at the first poll that reports a stop, or false after maxPolls; the data-ready flag is
// ignored.
bool EmbeddedIceSession::waitForStop(int maxPolls)
{
    for (int i = 0; i < maxPolls; ++i) {
        bool stopped = false, commDataReady = false;
        target->poll(stopped, commDataReady);
        if (stopped)
            return true;
    }
    return false;
}

FlashLoaderStub::FlashLoaderStub(ARMTargetInterface *owner, EmbeddedIceRig *r, unsigned b, unsigned s, unsigned sector)
    : ARMChannelMemoryInterface(owner, 2000, 20000), rig(r), base(b), size(s), sectorSize(sector)
{
}

void FlashLoaderStub::getEraseInfo(unsigned address, unsigned, unsigned &start, unsigned &length)
{
    // Rounds down to a sector start counted from base: with base 0x8000 and sectors of 0x400,
    // address 0x8523 gives 0x8400.
    start = address - (address - base) % sectorSize;
    // A nonzero shortSectorBy reports less than the full sector that eraseBytes2 clears.
    length = sectorSize - shortSectorBy;
}

bool FlashLoaderStub::communicationBuffer(unsigned &address, unsigned &bytes) const
{
    address = bufferAddress;
    bytes = bufferSize;
    return true;
}

void FlashLoaderStub::setCommunicationBufferSize(unsigned bytes)
{
    bufferSize = bytes;
    events << QStringLiteral("buffer %1").arg(bytes, 0, 16);
}

void FlashLoaderStub::startServer(unsigned long, int, unsigned long, bool)
{
    // The caller's arguments are dropped, and the event is logged only once the base call has
    // returned.
    ARMChannelMemoryInterface::startServer(0, 0, 0, false);
    events << "start";
}

// The requested length is ignored: one call fills one whole sector with 0xFF. Either output
// pointer may be null.
void FlashLoaderStub::eraseBytes2(unsigned address, unsigned, unsigned *erasedStart, unsigned *erasedLength)
{
    const unsigned start = address - (address - base) % sectorSize;
    events << QStringLiteral("erase %1 %2").arg(start, 0, 16).arg(sectorSize, 0, 16);
    for (unsigned i = 0; i < sectorSize; ++i)
        rig->ram.write(start + i, 0xFF, 1);
    if (erasedStart)
        *erasedStart = start;
    if (erasedLength)
        *erasedLength = sectorSize;
}

void FlashLoaderStub::pokeBytes2(unsigned address, unsigned length, const unsigned char *data)
{
    events << QStringLiteral("program %1 %2").arg(address, 0, 16).arg(length, 0, 16);
    // The failing call is logged but writes no byte. With failAtProgram at 2, the count going from
    // 1 to 2 throws, and a later call at 3 writes again.
    if (++programs == failAtProgram)
        throw HException("program failed");
    for (unsigned i = 0; i < length; ++i)
        rig->ram.write(address + i, data[i], 1);
}

void FlashLoaderStub::peekBytes2(unsigned address, unsigned length, unsigned char *data)
{
    for (unsigned i = 0; i < length; ++i)
        data[i] = static_cast<unsigned char>(rig->ram.read(address + i, 1));
}

void SectionLoadFile::addSection(unsigned address, const QByteArray &bytes)
{
    parts.emplace_back(address, bytes);
    invalidateLoadFileSections();
}

bool SectionLoadFile::createLoadFileSections()
{
    // Bound by reference, so the data pointer refers to the bytes kept in parts and not to a loop
    // copy.
    for (const auto &[address, bytes] : parts)
        m_sections.add(new StandardLoadFileSection("test", address, unsigned(bytes.size()),
                                                   reinterpret_cast<const uint8_t *>(bytes.constData())));
    return true;
}
