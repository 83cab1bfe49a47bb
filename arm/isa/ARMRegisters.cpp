/*
 * Holds the registers of one core in a single array of 37 slots and works out which slot a
 * register number, a name or the current mode refers to. The m_ARMnotCM3 switch is shared by all
 * instances and selects how slots 16 to 19 are named and whether a mode field exists.
 * Mode-relative access runs from getCurrentModeRegister or setCurrentModeRegister through
 * bankedSlot, which reads the mode from the CPSR, to the virtual pair getRegister and setRegister.
 * Banking therefore depends on the CPSR at the moment of the call, and no values are copied when
 * the mode changes.
 */
#include "arm/isa/ARMRegisters.h"

#include <typeinfo>

#include <cstdio>
#include <strings.h>

// Changing this only changes how the slots are interpreted; stored values are not converted, so
// slot 17 is r8_fiq or sp_main depending on the switch.
bool ARMRegisters::m_ARMnotCM3 = true;

namespace {

// Indexed directly by slot number, so the order has to match enum Register.
constexpr const char *kClassicNames[ARMRegisters::numberOfRegisterSlots] = {
    "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "r13",
    "r14", "r15", "cpsr", "r8_fiq", "r9_fiq", "r10_fiq", "r11_fiq", "r12_fiq", "r13_fiq",
    "r14_fiq", "spsr_fiq", "r13_svc", "r14_svc", "spsr_svc", "r13_abt", "r14_abt", "spsr_abt",
    "r13_irq", "r14_irq", "spsr_irq", "r13_und", "r14_und", "spsr_und",
};

constexpr const char *kCortexMNames[] = {"xpsr", "sp_main", "sp_process", "cfbp"}; // 16..19
constexpr unsigned kCortexMRegisters = 20;
constexpr unsigned kNoRegister = ARMRegisters::numberOfRegisterSlots; // 37

} // namespace

ARMRegisters::ARMRegisters()
{
    // Leaves the CPSR at 0, which is no valid mode, until reset() or a write sets it; bankedSlot
    // then falls back to the User slots.
    for (unsigned &r : m_registers)
        r = 0;
}

int ARMRegisters::numRegisters()
{
    return m_ARMnotCM3 ? int(numberOfRegisterSlots) : int(kCortexMRegisters);
}

QString ARMRegisters::numberToName(unsigned number)
{
    return QString::fromLatin1(getRegisterName(number));
}

unsigned ARMRegisters::nameToNumber(const QString &name)
{
    // The temporary byte array lives until the end of this full expression, so the pointer stays
    // valid for the whole lookup.
    return getRegisterIdentifier(name.toLatin1().constData());
}

unsigned ARMRegisters::sizeInBytes(unsigned) { return 4; }
// Numbers come from outside here (and nameToNumber gives 37 for an unknown name): one outside
// the 37 slots reads 0 and is not written, instead of reaching past the register array.
unsigned ARMRegisters::getValue(unsigned number)
{
    // The bound is the array size in both models, not numRegisters(), which is 20 on Cortex-M.
    return number < numberOfRegisterSlots ? getRegister(Register(number)) : 0;
}

void ARMRegisters::setValue(unsigned number, unsigned value)
{
    if (number < numberOfRegisterSlots)
        setRegister(Register(number), value);
}
unsigned ARMRegisters::pcIndex() { return 15; }
unsigned ARMRegisters::getPC() { return getRegister(r15); }
// Follows the banking: in Supervisor mode this reads slot 25, on Cortex-M slot 13.
unsigned ARMRegisters::getSP() { return getCurrentModeRegister(CurrentSP); }
void ARMRegisters::setPC(unsigned value) { setRegister(r15, value); }

unsigned ARMRegisters::getRegister(Register number) const { return m_registers[number]; }
void ARMRegisters::setRegister(Register number, unsigned value) { m_registers[number] = value; }

int ARMRegisters::bankedSlot(unsigned which) const
{
    // These registers are shared by all modes. Returning before the mode is looked up saves a CPSR
    // read, which a subclass may direct to a live core.
    if (which <= 7 || which == 15 || which == 16)
        return int(which);
    const unsigned mode = getCurrentMode();
    if (which >= 8 && which <= 12)
        return mode == FIQ ? int(which) + 9 : int(which); // r8..r12 -> 17..21 in FIQ
    int r13, r14, spsr;
    // On Cortex-M getCurrentMode gives User, so the default branch applies and slots 17 to 19 are
    // never taken for banked registers.
    switch (mode) {
    case FIQ: r13 = 22; r14 = 23; spsr = 24; break;
    case Supervisor: r13 = 25; r14 = 26; spsr = 27; break;
    case Abort: r13 = 28; r14 = 29; spsr = 30; break;
    case IRQ: r13 = 31; r14 = 32; spsr = 33; break;
    case Undefined: r13 = 34; r14 = 35; spsr = 36; break;
    default: r13 = 13; r14 = 14; spsr = -1; break; // User, System, any other value
    }
    if (which == 13)
        return r13;
    if (which == 14)
        return r14;
    if (which == 17)
        return spsr;
    return -1;
}

unsigned ARMRegisters::getCurrentModeRegister(CurrentModeRegister which) const
{
    // The cast turns a negative value into a large one, so a single comparison rejects both ends.
    if (unsigned(which) > 17)
        return 0;
    const int slot = bankedSlot(which);
    return slot < 0 ? 0 : getRegister(Register(slot));
}

void ARMRegisters::setCurrentModeRegister(CurrentModeRegister which, unsigned value)
{
    // This limit also guarantees a valid slot below: for 0 to 16 bankedSlot never returns -1.
    // Writing 16 replaces the mode bits too, so later calls may select another bank.
    if (unsigned(which) > 16)
        return; // the SPSR is written through setSPSR
    const int slot = bankedSlot(which);
    setRegister(Register(slot), value);
    if (!m_ARMnotCM3 && which == CurrentSP) {
        // Keep the active stack pointer's own slot in step: CONTROL bit 1 (bit 25 of cfbp)
        // selects the process stack. Stored slots, not the virtual pair.
        const bool process = (m_registers[cfbp] >> 25) & 1;
        m_registers[process ? sp_process : sp_main] = value;
    }
}

unsigned ARMRegisters::getCurrentMode() const
{
    // Cortex-M has no mode field in its xPSR; the low bits there hold the exception number and
    // must not be read as a mode.
    return m_ARMnotCM3 ? getMode(getRegister(cpsr)) : unsigned(User);
}

void ARMRegisters::setCurrentMode(unsigned mode)
{
    if (!m_ARMnotCM3)
        return;
    // Only bits 4:0 change; flags, interrupt masks and the Thumb bit survive. Switching 0xD3 to
    // User (0x10) gives 0xD0.
    setRegister(cpsr, (getRegister(cpsr) & ~0x1Fu) | (mode & 0x1F));
}

bool ARMRegisters::inThumbState() const
{
    return m_ARMnotCM3 ? ((getRegister(cpsr) >> 5) & 1) : true;
}

void ARMRegisters::setThumbState(bool thumb)
{
    // The T bit is bit 5 of the CPSR but bit 24 of the xPSR.
    const unsigned bit = m_ARMnotCM3 ? 1u << 5 : 1u << 24;
    const unsigned psr = getRegister(cpsr);
    setRegister(cpsr, thumb ? psr | bit : psr & ~bit);
}

namespace {
// Takes an explicit mode instead of the current one. The numbers must agree with the spsr column
// in bankedSlot.
int spsrSlot(unsigned mode)
{
    switch (mode) {
    case ARMRegisters::FIQ: return 24;
    case ARMRegisters::IRQ: return 33;
    case ARMRegisters::Supervisor: return 27;
    case ARMRegisters::Abort: return 30;
    case ARMRegisters::Undefined: return 36;
    default: return -1;
    }
}
} // namespace

unsigned ARMRegisters::getSPSR(OperatingMode mode) const
{
    const int slot = spsrSlot(mode);
    return slot < 0 ? 0 : getRegister(Register(slot));
}

void ARMRegisters::setSPSR(OperatingMode mode, unsigned value)
{
    const int slot = spsrSlot(mode);
    if (slot >= 0)
        setRegister(Register(slot), value);
}

void ARMRegisters::reset()
{
    // The zeros go straight into the array; only the writes below pass through setRegister and
    // reach an override.
    for (unsigned &r : m_registers)
        r = 0;
    if (m_ARMnotCM3) {
        setRegister(cpsr, 0xD3); // Supervisor, IRQ and FIQ masked, ARM state
    } else {
        setRegister(cpsr, 0x01000000); // Thumb bit
        setRegister(r14, 0xFFFFFFFF);
    }
}

const char *ARMRegisters::getRegisterName(unsigned number)
{
    if (number <= 15)
        return kClassicNames[number];
    if (m_ARMnotCM3)
        return number < numberOfRegisterSlots ? kClassicNames[number] : "unknown";
    // Numbers up to 15 have returned already, so the subtraction cannot wrap: 18 gives index 2,
    // sp_process.
    return number < kCortexMRegisters ? kCortexMNames[number - 16] : "unknown";
}

unsigned ARMRegisters::getRegisterIdentifier(const char *name)
{
    if (!name)
        return kNoRegister;
    for (unsigned i = 0; i <= 15; ++i)
        if (strcasecmp(name, kClassicNames[i]) == 0)
            return i;
    // Whole strings are compared, so "sp_main" does not match here. The aliases give the unbanked
    // numbers whatever the current mode is.
    if (strcasecmp(name, "sp") == 0)
        return 13;
    if (strcasecmp(name, "lr") == 0)
        return 14;
    if (strcasecmp(name, "pc") == 0)
        return 15;
    // Only the active model's names are tried: "cpsr" is unknown on Cortex-M, "xpsr" on a classic
    // core.
    if (m_ARMnotCM3) {
        for (unsigned i = 16; i < numberOfRegisterSlots; ++i)
            if (strcasecmp(name, kClassicNames[i]) == 0)
                return i;
    } else {
        for (unsigned i = 16; i < kCortexMRegisters; ++i)
            if (strcasecmp(name, kCortexMNames[i - 16]) == 0)
                return i;
    }
    return kNoRegister;
}

const char *ARMRegisters::getRegisterAlias(unsigned number)
{
    switch (number) {
    case 13: case 22: case 25: case 28: case 31: case 34: return "sp";
    case 14: case 23: case 26: case 29: case 32: case 35: return "lr";
    case 15: return "pc";
    default: return nullptr;
    }
}

bool ARMRegisters::isPSR(unsigned number)
{
    // The CPSR and the five SPSR slots of the classic numbering.
    return number == 16 || number == 24 || number == 27 || number == 30 || number == 33
           || number == 36;
}

QString ARMRegisters::getModeString(unsigned psr)
{
    // Only bits 4:0 count, so 0x600000D3 gives "SVC".
    switch (getMode(psr)) {
    case User: return QStringLiteral("User");
    case FIQ: return QStringLiteral("FIQ");
    case IRQ: return QStringLiteral("IRQ");
    case Supervisor: return QStringLiteral("SVC");
    case Abort: return QStringLiteral("Abort");
    case Undefined: return QStringLiteral("Undef");
    case System: return QStringLiteral("System");
    default: return QString();
    }
}

QString ARMRegisters::getCM3ModeString(unsigned psr)
{
    const unsigned exception = psr & 0x1FF;
    switch (exception) {
    case 0: return QStringLiteral("thread");
    case 1: return QStringLiteral("reset");
    case 2: return QStringLiteral("NMI");
    case 3: return QStringLiteral("HardFault");
    case 4: return QStringLiteral("MemManage");
    case 5: return QStringLiteral("BusFault");
    case 6: return QStringLiteral("UsageFault");
    case 11: return QStringLiteral("SVCall");
    case 12: return QStringLiteral("Debug Monitor");
    case 14: return QStringLiteral("PendSV");
    case 15: return QStringLiteral("SysTick");
    default:
        if (exception < 16)
            return QStringLiteral("RESERVED"); // 7..10 and 13
        // Interrupts start at exception 16, so exception 21 prints as interrupt 5.
        return QStringLiteral("External Interrupt(%1)").arg(exception - 16);
    }
}

void ARMRegisters::dump() const
{
    // Reads through getRegister, so an override supplies the values. On Cortex-M, sp_main appears
    // under the name r8_fiq.
    for (unsigned i = 0; i < numberOfRegisterSlots; ++i)
        std::printf("%s: 0x%08X\n", kClassicNames[i], getRegister(Register(i)));
}

bool ARMRegisters::plainStorage() const
{
    // typeid yields the dynamic type, so a derived class gets false even if it overrides neither
    // accessor, unless it overrides this method as well.
    return typeid(*this) == typeid(ARMRegisters);
}
