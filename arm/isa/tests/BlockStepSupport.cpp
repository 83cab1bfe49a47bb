#include "arm/isa/tests/BlockStepSupport.h"

#include "arm/isa/sim/ARMInstructionBlocks.h"
#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/isa/sim/InstructionSetSimulatorInterfaces.h"

#include <array>

namespace blockstep {

namespace {

bool g_lastRanBlockHandler = false;

constexpr std::uint32_t kITBits = 0x0600FC00u;

} // namespace

bool lastRanBlockHandler()
{
    return g_lastRanBlockHandler;
}

bool stepAsBlock(ARMProgramSimulator &sim, ARMSimulatorRAM &ram)
{
    g_lastRanBlockHandler = false;
    if (!sim.m_running)
        return false;
    ARMRegisters &registers = sim.registers();
    unsigned *slot = registers.slotArray();
    const std::uint32_t psrMask = sim.PSRmask();
    const std::uint32_t psr = slot[ARMRegisters::cpsr];
    // Blocks are made of Thumb-2 entries only.
    if (!registers.inThumbState() || !ARM::hasThumb2(sim.m_architecture) || sim.m_thumb32Pending)
        return sim.stepInstruction();

    const std::uint32_t address = slot[ARMRegisters::r15] & ~1u;
    const std::uint32_t first = ram.read(address, 2);
    const bool wide = (first >> 11) >= 0x1D;
    ARMPredecodedInstruction entry;
    entry.address = address;
    entry.kind = wide ? ARMPredecodedInstruction::Thumb32 : ARMPredecodedInstruction::Thumb16;
    entry.opcode = wide ? first << 16 | ram.read(address + 2, 2) : first;
    ARMPredecode(sim.m_architecture, sim.m_coreType, entry.kind, entry.opcode, entry);

    // Under IT: the condition and the IT bits after the instruction, as the block records them
    // (what nextConditionFromIT reads and leaves).
    const unsigned it = ((psr >> 8) & 0xFC) | ((psr >> 25) & 3);
    const bool underIT = (psr & kITBits & psrMask) != 0;
    const unsigned condition = it >> 4;
    const unsigned advanced = (it & 0xF) == 0x8 ? 0 : (it & 0xE0) | ((it << 1) & 0x1F);
    const std::uint32_t itBitsAfter = (advanced & 0xFC) << 8 | (advanced & 3) << 25;

    // IT within IT is left to the step, as a block leaves it.
    if (underIT && ARMPredecodedFlowOf(entry) == ARMPredecodedFlow::IfThen)
        return sim.stepInstruction();
    const unsigned mode = ARMRegisters::m_ARMnotCM3 ? psr & 0x1Fu : 0u;
    const ARMBlockContext context = ARMBlockContextFor(mode, ARMRegisters::m_ARMnotCM3, psrMask);
    if (!ARMSpecialiseForBlock(entry, context, !underIT))
        return sim.stepInstruction();

    // The step state a block's entry leaves: this instruction, r15 after it, the prefetch
    // buffer refilled at the next fetch.
    std::array<std::uint32_t, ARMRegisters::numberOfRegisterSlots> before{};
    for (unsigned n = 0; n < before.size(); ++n)
        before[n] = slot[n];
    const bool inITBefore = sim.m_inITBlock;
    const unsigned conditionBefore = sim.m_condition;
    sim.m_thisInstructionAddress = address;
    slot[ARMRegisters::r15] = address + (wide ? 4 : 2);
    sim.m_nextAddress = 0xFFFFFFFFu;
    sim.enableDirectMemoryAccess(&ram, sim.m_writeLog ? nullptr : &ram);
    try {
        if (underIT) {
            sim.executeUnderKnownIT(slot, psrMask, entry, condition, itBitsAfter);
        } else {
            sim.m_inITBlock = false;
            sim.m_condition = 14;
            entry.handler(sim, entry);
        }
    } catch (const MemoryError &) {
        sim.enableDirectMemoryAccess(&ram, nullptr);
        for (unsigned n = 0; n < before.size(); ++n)
            slot[n] = before[n];
        sim.m_inITBlock = inITBefore;
        sim.m_condition = conditionBefore;
        return sim.stepInstruction();
    } catch (const ARMBlockEndsAfterEntry &) {
        // The entry completed; the block would end after it.
    }
    sim.enableDirectMemoryAccess(&ram, nullptr);
    sim.m_instruction = entry.opcode;
    ++sim.m_cycleCount;
    g_lastRanBlockHandler = true;
    return sim.m_running;
}

} // namespace blockstep
