/*
 * Runs a single target instruction on the host. executeInstruction saves the PC and calls
 * executeAt, which advances it, fetches the instruction and hands it to the inherited decoder;
 * that reaches target memory through the peek and poke overrides. Operations that need the real
 * core end in refuse(), which clears m_executed and throws, and executeInstruction then restores
 * the PC. Nothing sets m_executed again, so after a refusal the object keeps returning false.
 */
#include "arm/isa/StepSimulator.h"

StepSimulator::StepSimulator(TargetMemoryInterface *memory, ARMRegisters *registers,
                             ARM::ARMInstructionSetArchitecture architecture,
                             ARM::ARMCoreType coreType)
    : ARMInstructionSetSimulatorWithRegisters(architecture, coreType, registers),
      m_memory(memory),
      m_executed(true)
{
    m_traceEnabled = false;
    m_countEnabled = false;
    m_decodeMask = 0; // one instruction, decoded once
}

StepSimulator::~StepSimulator() = default;

// Ends the instruction at once: MRC and MRRC would otherwise still write their destination
// registers with values no coprocessor produced.
void StepSimulator::refuse()
{
    // Must be set before the throw: executeInstruction judges by this flag, not by the exception,
    // so an ExceptionRaised without it counts as executed.
    m_executed = false;
    throw ExceptionRaised();
}

bool StepSimulator::executeInstruction()
{
    const unsigned pc = m_registers->getRegister(ARMRegisters::r15);
    m_thisInstructionAddress = pc;
    if (!m_executed) {
        m_registers->setRegister(ARMRegisters::r15, pc);
        return false;
    }
    try {
        executeAt(pc);
    } catch (const ExceptionRaised &) {
    }
    if (!m_executed)
        m_registers->setRegister(ARMRegisters::r15, pc);
    return m_executed;
}

void StepSimulator::executeAt(unsigned pc)
{
    if (!m_registers->inThumbState()) {
        // Advanced before execution, so that a branch can overwrite it; advancing afterwards would
        // destroy the branch target.
        m_registers->setRegister(ARMRegisters::r15, pc + 4);
        m_instruction = executePeekWord(pc);
        executeARMInstruction(m_instruction);
    } else {
        m_registers->setRegister(ARMRegisters::r15, pc + 2);
        m_instruction = executePeekShort(pc);
        executeTHUMBInstruction(m_instruction);
        // The second halfword is read only when the first one asks for it, so a 16-bit instruction
        // causes no extra target read. For a 32-bit instruction at 0x8000 it comes from 0x8002 and
        // the PC becomes 0x8004.
        if (m_thumb32Pending) {
            m_thisInstructionAddress = pc + 2;
            m_registers->setRegister(ARMRegisters::r15, pc + 4);
            const unsigned second = executePeekShort(pc + 2);
            executeTHUMBInstruction(second);
        }
    }
}

void StepSimulator::executePokeByte(unsigned address, unsigned value)
{
    // Keeps the low 8 bits: 0x1234 stores 0x34.
    const unsigned char b = static_cast<unsigned char>(value);
    m_memory->pokeBytes(address, 1, &b);
}

void StepSimulator::executePokeShort(unsigned address, unsigned value)
{
    const std::uint16_t h = static_cast<std::uint16_t>(value);
    m_memory->pokeMultUint16(address, 1, &h);
}

// Word accesses reach the unaligned address on ARMv6 and later, as the core performs them; the
// earlier architectures access the aligned word (their loads rotate it).
unsigned StepSimulator::wordAddress(unsigned address) const
{
    // Address 0x1002 becomes 0x1000 on v4T and v5TE and stays 0x1002 otherwise. Loads, stores and
    // ARM instruction fetches all pass through here.
    return m_architecture == ARM::v4T || m_architecture == ARM::v5TE ? address & ~3u : address;
}

void StepSimulator::executePokeWord(unsigned address, unsigned value)
{
    m_memory->pokeWord(wordAddress(address), value);
}

unsigned StepSimulator::executePeekByte(unsigned address)
{
    // The byte is returned zero-extended.
    unsigned char b = 0;
    m_memory->peekBytes(address, 1, &b);
    return b;
}

unsigned StepSimulator::executePeekShort(unsigned address)
{
    std::uint16_t h = 0;
    m_memory->peekMultUint16(address, 1, &h);
    return h;
}

unsigned StepSimulator::executePeekWord(unsigned address)
{
    return unsigned(m_memory->peekWord(wordAddress(address)));
}

void StepSimulator::executeCDP(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned)
{
    refuse();
}
void StepSimulator::executeMCR(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned)
{
    refuse();
}
void StepSimulator::executeMRC(unsigned, unsigned, unsigned *, unsigned, unsigned, unsigned)
{
    refuse();
}
void StepSimulator::executeMCRR(unsigned, unsigned, unsigned, unsigned, unsigned)
{
    refuse();
}
void StepSimulator::executeMRRC(unsigned *, unsigned *, unsigned, unsigned, unsigned)
{
    refuse();
}
bool StepSimulator::startLoadStore(bool, bool, bool, bool, bool, unsigned, unsigned, unsigned)
{
    refuse();
    // Not reached, since refuse() does not return; it only satisfies the return type.
    return false;
}
bool StepSimulator::executeLoadStore(unsigned *)
{
    refuse();
    return false;
}
void StepSimulator::ThumbChangeProcessorState(bool, bool, bool, bool) { refuse(); }
void StepSimulator::Thumb2MoveToStatusFromRegister(bool, unsigned, unsigned, unsigned)
{
    refuse();
}
void StepSimulator::Thumb2MoveToRegisterFromStatus(bool, unsigned, unsigned)
{
    refuse();
}
// Instructions the decoder does not model are refused like coprocessor ones, so the caller can
// step the hardware.
void StepSimulator::instructionNotImplemented(const char *) { refuse(); }
