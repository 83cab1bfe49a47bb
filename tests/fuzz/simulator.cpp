// The instruction-set simulators: random instruction words on every core, run three ways from
// the same start, the run loop without a write log (direct memory access), the run loop with
// one, and single steps. All three end with the same registers, stop reason, instruction
// count and memory, and the logged runs log the same writes.
// Input: core (byte 0), Thumb state (byte 1, bit 0), the registers r0..r12 as offsets into the
// data area (bytes 2..14), then the code.
#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/sim/ARMProgramSimulator.h"
#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QByteArray>

#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t codeBase = 0x8000;
constexpr std::uint32_t dataBase = 0x40000;
constexpr std::uint32_t dataSize = 0x2000;
constexpr std::uint32_t stackTop = 0x60000;
constexpr std::uint64_t maxInstructions = 256;

struct Outcome
{
    std::vector<std::uint32_t> registers;
    std::uint32_t stopReason = 0;
    std::uint64_t instructions = 0;
    std::vector<std::uint8_t> memory; // code and data areas
    std::vector<ARMProgramSimulator::MemoryWrite> writes;
};

enum class Way { RunDirect, RunLogged, Steps };

Outcome runOnce(ARM::ARMCoreType core, bool thumb, const std::uint8_t *offsets, const std::uint8_t *code,
                std::size_t codeSize, Way way)
{
    ARMSimulatorRAM ram;
    ram.load(codeBase, code, codeSize);
    std::vector<std::uint8_t> data(dataSize);
    for (std::uint32_t i = 0; i < dataSize; ++i)
        data[i] = std::uint8_t(i * 37 + 11);
    ram.load(dataBase, data.data(), data.size());

    ARMProgramSimulator sim(ARM::getArchOfCoreType(core), core, &ram);
    Outcome out;
    if (way != Way::RunDirect)
        sim.m_writeLog = &out.writes;
    sim.start(codeBase | (thumb ? 1 : 0), stackTop);
    sim.m_countEnabled = false;
    ARMRegisters &r = sim.registers();
    for (unsigned n = 0; n < 13; ++n)
        r.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(n), dataBase + 0x1000 + 8u * offsets[n] - 0x400);
    if (way == Way::Steps) {
        // Counted as the run loop counts: the instruction that stops the run is one.
        while (out.instructions < maxInstructions) {
            ++out.instructions;
            if (!sim.stepInstruction())
                break;
        }
        if (sim.m_running && out.instructions >= maxInstructions)
            sim.m_stopReason = ARMProgramSimulator::StoppedAtLimit;
    } else {
        out.instructions = sim.run(maxInstructions);
    }
    for (unsigned n = 0; n < 16; ++n)
        out.registers.push_back(r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n)));
    out.registers.push_back(r.getRegister(ARMRegisters::cpsr));
    out.stopReason = sim.m_stopReason;
    for (std::uint32_t a = codeBase; a < codeBase + codeSize; ++a)
        out.memory.push_back(ram.readByte(a));
    for (std::uint32_t a = dataBase; a < dataBase + dataSize; ++a)
        out.memory.push_back(ram.readByte(a));
    return out;
}

QByteArray describe(const Outcome &o)
{
    QByteArray text = "stop " + QByteArray::number(o.stopReason) + " after " + QByteArray::number(qulonglong(o.instructions))
        + "\n";
    for (std::size_t n = 0; n < o.registers.size(); ++n)
        text += (n == 16 ? QByteArray("cpsr") : "r" + QByteArray::number(qulonglong(n))) + "=0x"
            + QByteArray::number(o.registers[n], 16) + " ";
    text += "\nwrites:";
    for (const auto &w : o.writes)
        text += " " + QByteArray::number(w.address, 16) + "/" + QByteArray::number(w.size) + "=" + QByteArray::number(w.value, 16);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 15 + 2)
        return 0;
    const auto core = ARM::ARMCoreType(1 + data[0] % ARM::XScale);
    const bool mProfile = !ARM::isARMnotCM(ARM::getArchOfCoreType(core));
    const bool thumb = mProfile || (data[1] & 1);
    const std::uint8_t *offsets = data + 2;
    const std::uint8_t *code = data + 15;
    const std::size_t codeSize = std::min<std::size_t>(size - 15, 4096);

    const Outcome direct = runOnce(core, thumb, offsets, code, codeSize, Way::RunDirect);
    const Outcome logged = runOnce(core, thumb, offsets, code, codeSize, Way::RunLogged);
    const Outcome steps = runOnce(core, thumb, offsets, code, codeSize, Way::Steps);
    const QByteArray name = ARM::coreTypeToString(core).toUtf8() + (thumb ? " Thumb\n" : " ARM\n");
    const auto same = [](const Outcome &a, const Outcome &b) {
        return a.registers == b.registers && a.stopReason == b.stopReason && a.instructions == b.instructions
            && a.memory == b.memory;
    };
    fuzz::check(same(direct, logged), "the run loop ends otherwise with a write log than without",
                name + "direct: " + describe(direct) + "\nlogged: " + describe(logged));
    fuzz::check(same(logged, steps) && logged.writes == steps.writes, "single steps end otherwise than the run loop",
                name + "run: " + describe(logged) + "\nsteps: " + describe(steps));
    return 0;
}
