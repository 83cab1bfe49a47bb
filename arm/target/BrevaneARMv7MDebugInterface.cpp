/*
 * Joins the Cortex-M debug logic to the agent's ADIv5 transfers. Memory operations come in with an
 * address and a count and go out to the agent with the target's time-out and, for words and
 * halfwords, a byte-order flag added. Peeks also pass through codeRegionRead, which can bracket
 * them with a debug access. Debug entry and exit pass the register file to the agent through a
 * local array and change stoppedState only on success. Floating-point transfers are decoded into
 * core-register selectors once fpuEnabled agrees. A script property can switch the bracket on
 * after connect has cleared it.
 */
#include "arm/target/BrevaneARMv7MDebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "arm/target/BrevaneARMTargetInterface.h"
#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"

namespace {

constexpr unsigned kCpacr = 0xE000ED88u;
constexpr unsigned kSHalt = 1u << 17;
constexpr unsigned kFpscrSelector = 0x21;
// Selector of S0; Sn is 0x40 + n, so S5 is 0x45.
constexpr unsigned kFirstSingleSelector = 0x40;
constexpr unsigned kDefaultTimeoutMs = 1000;

} // namespace

BrevaneARMv7MDebugInterface::BrevaneARMv7MDebugInterface(ARMHardwareTargetInterface *target, _armd_t &agent)
    : ARMv7MDebugInterface(target), BrevaneADIv5DebugInterface(agent)
{
}

int BrevaneARMv7MDebugInterface::timeoutMs() const
{
    // The cast gives null for a null target as well as for a target of another kind, so both fall
    // back to 1000 ms.
    if (auto *agentTarget = dynamic_cast<BrevaneARMTargetInterface *>(ARMDebugInterface::target))
        return agentTarget->memoryAccessTimeoutProperty()->toInt();
    return int(kDefaultTimeoutMs);
}

bool BrevaneARMv7MDebugInterface::bigEndian() const
{
    return ARMDebugInterface::target && ARMDebugInterface::target->endian() == Endian::Big;
}

bool BrevaneARMv7MDebugInterface::wordsBigEndian(unsigned address) const
{
    // The start address decides for the whole block. A word at 0xE000ED88 stays little-endian even
    // on a big-endian target, while a block at 0x20000000 follows the target.
    return bigEndian() && !(address >= 0xE0000000u && address <= 0xE00FFFFFu);
}

// Only the start address is compared: a read from 0x1FFFFFF0 is bracketed even where it runs on
// past 0x1FFFFFFF, and one from 0x20000000 is not.
template <class Read>
void BrevaneARMv7MDebugInterface::codeRegionRead(unsigned address, Read read)
{
    ARMHardwareTargetInterface *t = ARMDebugInterface::target;
    if (!peekFlashWorkaround || address > 0x1FFFFFFFu || !t) {
        read();
        return;
    }
    t->beginDebugAccess();
    // A read can throw, for example on a time-out. The debug access has to be closed then too,
    // before the exception goes on to the caller.
    try {
        read();
    } catch (...) {
        t->endDebugAccess(0);
        throw;
    }
    t->endDebugAccess(0);
}

void BrevaneARMv7MDebugInterface::connect(unsigned long *idcode)
{
    // A setting from an earlier connection does not carry over; a script has to set the property
    // again.
    peekFlashWorkaround = false;
    // The debug port is identified and powered up first, because memory accesses run through it.
    connectADIv5(idcode);
    ARMv7MDebugInterface::connect(idcode);
}

// ---- memory --------------------------------------------------------------------------------------

void BrevaneARMv7MDebugInterface::peekBytes(unsigned address, unsigned n, unsigned char *data)
{
    // The three-argument override hides the base overload that takes a time-out, so the class name
    // is needed to reach it.
    codeRegionRead(address, [&] { BrevaneADIv5DebugInterface::peekBytes(address, n, data, timeoutMs()); });
}

void BrevaneARMv7MDebugInterface::pokeBytes(unsigned address, unsigned n, const unsigned char *data)
{
    BrevaneADIv5DebugInterface::pokeBytes(address, n, data, timeoutMs());
}

void BrevaneARMv7MDebugInterface::peekMultUint16(unsigned address, unsigned n, unsigned short *values)
{
    codeRegionRead(address, [&] {
        BrevaneADIv5DebugInterface::peekMultUint16(address, n, values, timeoutMs(), bigEndian());
    });
}

void BrevaneARMv7MDebugInterface::pokeMultUint16(unsigned address, unsigned n, const unsigned short *values)
{
    BrevaneADIv5DebugInterface::pokeMultUint16(address, n, values, timeoutMs(), bigEndian());
}

void BrevaneARMv7MDebugInterface::peekMultUint32(unsigned address, unsigned n, unsigned *values)
{
    codeRegionRead(address, [&] {
        BrevaneADIv5DebugInterface::peekMultUint32(address, n, values, timeoutMs(), wordsBigEndian(address));
    });
}

void BrevaneARMv7MDebugInterface::pokeMultUint32(unsigned address, unsigned n, const unsigned *values)
{
    BrevaneADIv5DebugInterface::pokeMultUint32(address, n, values, timeoutMs(), wordsBigEndian(address));
}

void BrevaneARMv7MDebugInterface::uploadBytes(unsigned address, unsigned n, unsigned char *data)
{
    // With false the bytes of each word are not reversed, whatever the endianness of the target.
    BrevaneADIv5DebugInterface::uploadBytes(address, n, data, timeoutMs(), false);
}

void BrevaneARMv7MDebugInterface::downloadBytes(unsigned address, unsigned n, const unsigned char *data)
{
    BrevaneADIv5DebugInterface::downloadBytes(address, n, data, timeoutMs(), false);
}

bool BrevaneARMv7MDebugInterface::verifyBytes(unsigned address, unsigned n, const unsigned char *data)
{
    // The qualified call bypasses virtual dispatch; an unqualified one would come back to this
    // override.
    if (verifyByUpload)
        return ARMDebugInterface::verifyBytes(address, n, data);
    return BrevaneADIv5DebugInterface::verifyBytes(address, n, data, timeoutMs(), false);
}

// ---- debug port, debug state ---------------------------------------------------------------------

void BrevaneARMv7MDebugInterface::resetDebugInterface2()
{
    // The wire protocol is chosen first, since the port reset and the power-up that follow already
    // run over it.
    armd->ADIv5_enableSWD(armd, usingSWD() ? 1 : 0);
    armd->ADIv5_resetDP(armd);
    initialiseDP();
}

unsigned BrevaneARMv7MDebugInterface::getROMBaseAddress()
{
    unsigned long base = 0;
    // In 0xF8 the AP number (bits 27:24) is 0 and the register is 0xF8.
    return BrevaneADIv5DebugInterface::getDebugRegister2(0xF8, base) ? unsigned(base) : 0u;
}

bool BrevaneARMv7MDebugInterface::enterDebugState()
{
    u32 dhcsr = 0;
    // S_HALT is bit 17: a DHCSR of 0x00030003 has it set and goes on, 0x00010003 does not and
    // returns false. A failed read counts as not halted.
    if (armd->ADIv5_peekWords(armd, DHCSR, 1, &dhcsr) != 1 || !(dhcsr & kSHalt))
        return false;
    ARMRegisters &file = *ARMDebugInterface::target->registers2();
    u32 values[ARMRegisters::numberOfRegisterSlots];
    // The array starts from the current register file, so a slot the agent does not write goes
    // back with its old value.
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        values[i] = u32(file.getRegister(ARMRegisters::Register(i)));
    // Zero is the agent's "not read" as well as negative results.
    if (armd->ADIv5_enterDebugState(armd, values) <= 0)
        throw HException("Cannot read processor state");
    // Reached only after a successful read; a failure leaves both the register file and
    // stoppedState as they were.
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        file.setRegister(ARMRegisters::Register(i), values[i]);
    stoppedState = true;
    return true;
}

void BrevaneARMv7MDebugInterface::exitDebugState(bool step)
{
    ARMRegisters &file = *ARMDebugInterface::target->registers2();
    u32 values[ARMRegisters::numberOfRegisterSlots];
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        values[i] = u32(file.getRegister(ARMRegisters::Register(i)));
    if (armd->ADIv5_exitDebugState(armd, values, step ? 1 : 0) <= 0)
        throw HException("Cannot write processor state");
    // Cleared only once the agent has accepted the registers, so after a failure the interface
    // still counts as stopped.
    stoppedState = false;
}

// ---- floating point ------------------------------------------------------------------------------

bool BrevaneARMv7MDebugInterface::fpuEnabled()
{
    u32 cpacr = 0;
    // A failed read counts as a disabled unit, which makes the floating-point operations return
    // false.
    if (armd->ADIv5_peekWords(armd, kCpacr, 1, &cpacr) != 1)
        cpacr = 0;
    // Tests the CP10 access field for nonzero: 0x00F00000 gives 3 and 0x00100000 gives 1, both
    // enabled.
    return (cpacr >> 20) & 3;
}

bool BrevaneARMv7MDebugInterface::executeMCR(unsigned coprocessor, unsigned op1, unsigned crn, unsigned, unsigned op2,
                                             unsigned long value)
{
    if (!fpuEnabled() || coprocessor != 10)
        return false;
    // The single register number is 2 * crn plus bit 2 of op2. With crn 2 and op2 4 that is S5,
    // selector 0x40 + 4 + 1 = 0x45.
    if (op1 == 0) // VMOV Sn, Rt
        return armd->ADIv5_setCoreRegister(armd, kFirstSingleSelector + 2 * crn + ((op2 >> 2) & 1), u32(value)) == 1;
    if (op1 == 7 && crn == 1) // VMSR FPSCR, Rt
        return armd->ADIv5_setCoreRegister(armd, kFpscrSelector, u32(value)) == 1;
    return false;
}

bool BrevaneARMv7MDebugInterface::executeMRC(unsigned coprocessor, unsigned op1, unsigned crn, unsigned, unsigned op2,
                                             unsigned long &value)
{
    if (!fpuEnabled() || coprocessor != 10)
        return false;
    u32 v = 0;
    bool ok = false;
    if (op1 == 0) // VMOV Rt, Sn
        ok = armd->ADIv5_getCoreRegister(armd, kFirstSingleSelector + 2 * crn + ((op2 >> 2) & 1), &v) == 1;
    else if (op1 == 7 && crn == 1) // VMRS Rt, FPSCR
        ok = armd->ADIv5_getCoreRegister(armd, kFpscrSelector, &v) == 1;
    // The caller's value is written only on success; an operand pattern not handled above leaves
    // it alone and returns false.
    if (ok)
        value = v;
    return ok;
}

bool BrevaneARMv7MDebugInterface::executeInstruction(unsigned long instruction, int, int, unsigned long *r0,
                                                     unsigned long *r1)
{
    // VMOV between two core registers and Dm only.
    if ((instruction & 0xFFE00F00u) != 0xEC400B00u || !fpuEnabled())
        return false;
    // Dm is the pair S(2m), S(2m+1). For 0xEC510B13, m is 3, so the selectors are 0x46 and 0x47,
    // and bit 20 is set: the move is towards the core registers.
    const unsigned m = unsigned(instruction & 0xF);
    const unsigned low = kFirstSingleSelector + 2 * m;
    if (instruction & (1u << 20)) {
        u32 a = 0, b = 0;
        // Both halves go to locals first, so the caller never gets one half of a double without
        // the other.
        const bool ok = armd->ADIv5_getCoreRegister(armd, low, &a) == 1 && armd->ADIv5_getCoreRegister(armd, low + 1, &b) == 1;
        if (ok) {
            *r0 = a;
            *r1 = b;
        }
        return ok;
    }
    // The low half is written first; if that fails the high half is not tried.
    return armd->ADIv5_setCoreRegister(armd, low, u32(*r0)) == 1 &&
           armd->ADIv5_setCoreRegister(armd, low + 1, u32(*r1)) == 1;
}

// ---- script methods ------------------------------------------------------------------------------

void BrevaneARMv7MDebugInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc,
                                       ESValue *args)
{
    // Only the two property names below are taken here; other names and other script functions go
    // on to the base class.
    if (function->builtinId == ARMHardwareTargetInterface::ScriptSetDebugInterfaceProperty) {
        const ESHostCall c{context, argc, args};
        const QString name = c.has(0) ? c.text(0) : QString();
        if (name == QLatin1String("peek_flash_workaround")) {
            // Without a second argument the workaround is switched off.
            peekFlashWorkaround = c.has(1) && c.boolean(1);
            c.result() = ESValue();
            return;
        }
        if (name == QLatin1String("max_ap_num")) {
            // Without a second argument the limit becomes 0, not the default of 10.
            maxApNum = c.has(1) ? c.u32(1) : 0u;
            c.result() = ESValue();
            return;
        }
    }
    ARMv7MDebugInterface::call(context, function, thisObject, argc, args);
}
