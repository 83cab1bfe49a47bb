// The disassembler's entry points, text primitives and the IT state.
#include "arm/isa/ARMInstructionSetDisassembler.h"

#include "arm/isa/ARMEncodingTable.h"

#include <cstdio>

namespace {

constexpr const char *kConditions[16] = {"eq", "ne", "cs", "cc", "mi", "pl", "vs", "vc",
                                         "hi", "ls", "ge", "lt", "gt", "le", "",   ""};

constexpr const char *kSYSm[21] = {"apsr", "iapsr", "eapsr", "xpsr", nullptr, "ipsr", "epsr",
                                   "iepsr", "msp", "psp", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, "primask", "basepri", "basepri_max",
                                   "faultmask", "control"};

} // namespace

ARMInstructionSetDisassembler::ARMInstructionSetDisassembler(
    ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType)
    : ARMInstructionSetDecoder(architecture, coreType),
      m_labelAddress(0),
      m_armState(true),
      m_ual(true),
      m_address(0),
      m_itState(0),
      m_inITBlock(false)
{
}

void ARMInstructionSetDisassembler::disassemble(bool arm, unsigned address, unsigned opcode,
                                                char *text, std::size_t size,
                                                bool &secondHalfwordNeeded)
{
    m_address = address;
    m_armState = arm;
    m_text.start(text, size);
    m_inITBlock = false;
    if (arm) {
        decodeARMInstruction(opcode);
    } else {
        // Without IT blocks the decoder leaves the condition alone for Thumb halfwords: never
        // carry the condition of an earlier ARM instruction into Thumb text.
        if (!ARM::hasThumb2(m_architecture))
            m_condition = 14;
        decodeThumbInstruction(opcode & 0xFFFF);
    }
    m_text.terminate();
    secondHalfwordNeeded = !arm && m_thumb32Pending;
}

void ARMInstructionSetDisassembler::disassembleToStdout(bool arm, unsigned address,
                                                        unsigned opcode)
{
    char line[kLineSize] = {};
    bool second = false;
    disassemble(arm, address, opcode, line, sizeof line, second);
    std::puts(line);
}

void ARMInstructionSetDisassembler::addPretty(unsigned value)
{
    if (value <= 32)
        m_text.putDecimal(value);
    else
        m_text.putHex(value, 0, true);
}

void ARMInstructionSetDisassembler::addReg(unsigned r)
{
    switch (r) {
    case 13: add("sp"); return;
    case 14: add("lr"); return;
    case 15: add("pc"); return;
    default:
        add('r');
        addNumber(r);
    }
}

void ARMInstructionSetDisassembler::addRlist(unsigned mask)
{
    bool first = true;
    for (unsigned r = 0; r < 16; ++r) {
        if (!(mask >> r & 1))
            continue;
        unsigned last = r;
        while (last + 1 < 16 && (mask >> (last + 1) & 1))
            ++last;
        if (!first)
            add(", ");
        first = false;
        addReg(r);
        if (last != r) {
            add('-');
            addReg(last);
        }
        r = last;
    }
}

void ARMInstructionSetDisassembler::addMSRFieldMask(bool spsr, unsigned mask)
{
    add(spsr ? "spsr_" : "cpsr_");
    static constexpr char kLetters[] = "cxsf";
    for (unsigned i = 0; i < 4; ++i)
        if (mask >> i & 1)
            add(kLetters[i]);
}

void ARMInstructionSetDisassembler::addSYSm(unsigned sysm)
{
    if (sysm < 21 && kSYSm[sysm])
        add(kSYSm[sysm]);
    else
        addNumber(sysm);
}

void ARMInstructionSetDisassembler::addLabelAddress()
{
    addHexString(m_labelAddress, 8, true);
}

void ARMInstructionSetDisassembler::mnemonicWithCondition(const char *mnemonic, bool wide)
{
    add(mnemonic);
    add(kConditions[m_condition & 15]);
    if (wide)
        add(".w");
}

void ARMInstructionSetDisassembler::undefinedText()
{
    add("undefined opcode");
}

bool ARMInstructionSetDisassembler::conditionPassed(unsigned)
{
    return true;
}

unsigned ARMInstructionSetDisassembler::getConditionFromIT()
{
    m_inITBlock = m_itState != 0;
    if (m_itState == 0)
        return 14;
    const unsigned condition = m_itState >> 4 & 15;
    if ((m_itState & 15) == 8)
        m_itState = 0;
    else
        m_itState = (m_itState & 0xE0) | ((m_itState << 1) & 0x1F);
    return condition;
}
