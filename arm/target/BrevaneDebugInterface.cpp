/*
 * Turns identification, trace-buffer and access-port requests into calls on the agent's driver
 * table. The trace-buffer methods shift the chain position in the agent's parameters, make one
 * register transfer and shift it back. The access-port methods alternate between debug port and
 * access port and end with SELECT at 0 and the access port chosen.
 */
#include "arm/target/BrevaneDebugInterface.h"

namespace {

constexpr u8 kIdcodeInstruction = 0xE;
constexpr u32 kDpSelect = 0x8;
constexpr u8 kEtbAddressBits = 7;
constexpr u8 kEtbChain = 0;
constexpr u32 kEtbRamReadData = 4;

} // namespace

unsigned long BrevaneDebugInterface::idcode()
{
    armd->shiftInIR(armd, kIdcodeInstruction);
    return armd->shiftOutDR32(armd);
}

void BrevaneARMDebugInterface::selectETB()
{
    // Works on a copy, which takes effect through setParams. With a core of IR length 4,
    // irBitsAfter goes from 4 to 0 and irBitsBefore from 0 to 4.
    _armd_params_t p = armd->params;
    p.irBitsAfter -= 4;
    p.irBitsBefore += getIRLength();
    p.drBitsAfter -= 1;
    p.drBitsBefore += 1;
    armd->setParams(armd, &p);
}

void BrevaneARMDebugInterface::deSelectETB()
{
    // The exact reverse of selectETB. The shifts are relative, so an unpaired call would leave
    // later transfers addressing the wrong device.
    _armd_params_t p = armd->params;
    p.irBitsAfter += 4;
    p.irBitsBefore -= getIRLength();
    p.drBitsAfter += 1;
    p.drBitsBefore -= 1;
    armd->setParams(armd, &p);
}

void BrevaneARMDebugInterface::setETBRegister(unsigned n, unsigned value)
{
    selectETB();
    const u32 word = value;
    try {
        armd->setARMDIDebugRegister(armd, n, kEtbAddressBits, kEtbChain, &word, 1);
    } catch (...) {
        // Without this, the core's own accesses after an error would still go to the trace buffer.
        deSelectETB();
        throw;
    }
    deSelectETB();
}

unsigned BrevaneARMDebugInterface::getETBRegister(unsigned n)
{
    selectETB();
    u32 word = 0;
    try {
        armd->getARMDIDebugRegister(armd, n, kEtbAddressBits, kEtbChain, &word, 1);
    } catch (...) {
        deSelectETB();
        throw;
    }
    deSelectETB();
    return word;
}

void BrevaneARMDebugInterface::getETBData(unsigned count, unsigned *words)
{
    selectETB();
    try {
        armd->getARMDIDebugRegister(armd, kEtbRamReadData, kEtbAddressBits, kEtbChain, words, int(count));
    } catch (...) {
        deSelectETB();
        throw;
    }
    deSelectETB();
}

bool BrevaneADIv5DebugInterface::getDebugRegister2(unsigned address, unsigned long &value)
{
    armd->ADIv5_setAPnotDP(armd, 0);
    // SELECT belongs to the debug port, hence the switch to 0 before it and to 1 before the access
    // itself.
    armd->ADIv5_setRegister(armd, kDpSelect, address);
    armd->ADIv5_setAPnotDP(armd, 1);
    u32 v = 0;
    armd->ADIv5_getRegister(armd, address, 1, &v);
    value = v;
    armd->ADIv5_setAPnotDP(armd, 0);
    const int ok = armd->ADIv5_setRegister(armd, kDpSelect, 0);
    armd->ADIv5_setAPnotDP(armd, 1);
    return ok != 0;
}

bool BrevaneADIv5DebugInterface::setDebugRegister2(unsigned address, unsigned long value)
{
    armd->ADIv5_setAPnotDP(armd, 0);
    armd->ADIv5_setRegister(armd, kDpSelect, address);
    armd->ADIv5_setAPnotDP(armd, 1);
    armd->ADIv5_setRegister(armd, address, u32(value));
    armd->ADIv5_setAPnotDP(armd, 0);
    const int ok = armd->ADIv5_setRegister(armd, kDpSelect, 0);
    armd->ADIv5_setAPnotDP(armd, 1);
    return ok != 0;
}
