// The register file: banking, names and identifiers, reset values, in both register models.
#include "arm/isa/ARMRegisters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Switches the process-wide register model for one test and restores it.
class RegisterModel
{
public:
    explicit RegisterModel(bool classic) : m_saved(ARMRegisters::m_ARMnotCM3)
    {
        // The model is a static member, so the old value is saved first and the destructor puts it
        // back even when a failed ASSERT leaves the test early.
        ARMRegisters::m_ARMnotCM3 = classic;
    }
    ~RegisterModel() { ARMRegisters::m_ARMnotCM3 = m_saved; }

private:
    bool m_saved;
};

// Fills every slot with its own number + 0x100 so a read shows which slot it reached.
void fillWithSlotNumbers(ARMRegisters &r)
{
    // The offset keeps slot 0 apart from a register that reads 0. The CPSR slot is filled too,
    // with 0x110, so a test that needs a certain mode must set the CPSR after this call.
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        r.setValue(i, 0x100 + i);
}

TEST(Registers, ClassicBankingByMode)
{
    RegisterModel model(true);
    struct Case {
        unsigned mode;
        unsigned r8, r12, r13, r14, spsr; // slot read, or 0 for "reads 0"
    };
    // In FIQ mode (0x11), r8 reads 0x111, which is slot 17, while IRQ mode (0x12) still reads slot
    // 8 for r8 and banks just r13, r14 and the SPSR. User and System have no SPSR, and 0x00, which
    // is no mode, reads the User bank.
    const Case cases[] = {
        {0x10, 8, 12, 13, 14, 0},   {0x11, 17, 21, 22, 23, 24}, {0x12, 8, 12, 31, 32, 33},
        {0x13, 8, 12, 25, 26, 27},  {0x17, 8, 12, 28, 29, 30},  {0x1B, 8, 12, 34, 35, 36},
        {0x1F, 8, 12, 13, 14, 0},   {0x00, 8, 12, 13, 14, 0},
    };
    for (const Case &c : cases) {
        ARMRegisters r;
        fillWithSlotNumbers(r);
        r.setValue(ARMRegisters::cpsr, 0xC0 | c.mode);
        auto slotOf = [&](ARMRegisters::CurrentModeRegister which) {
            const unsigned v = r.getCurrentModeRegister(which);
            return v == 0 ? 0u : v - 0x100;
        };
        EXPECT_EQ(slotOf(ARMRegisters::CurrentModeRegister(8)), c.r8) << std::hex << c.mode;
        EXPECT_EQ(slotOf(ARMRegisters::CurrentModeRegister(12)), c.r12) << std::hex << c.mode;
        EXPECT_EQ(slotOf(ARMRegisters::CurrentSP), c.r13) << std::hex << c.mode;
        EXPECT_EQ(slotOf(ARMRegisters::CurrentLR), c.r14) << std::hex << c.mode;
        EXPECT_EQ(slotOf(ARMRegisters::CurrentSPSR), c.spsr) << std::hex << c.mode;
        EXPECT_EQ(slotOf(ARMRegisters::CurrentPC), 15u);
        EXPECT_EQ(r.getSP() - 0x100, c.r13);
        // 18 is no register of the current mode, so it reads 0 although slot 18 itself holds
        // 0x112.
        EXPECT_EQ(r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(18)), 0u);
    }

    ARMRegisters r;
    r.setValue(ARMRegisters::cpsr, 0xD1); // FIQ
    // FIQ banks r8 to r12 from slot 17 on, so r9 lands in slot 18 and the User r9 in slot 9 stays
    // 0.
    r.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(9), 0x99);
    r.setCurrentModeRegister(ARMRegisters::CurrentSPSR, 0x55); // no effect
    EXPECT_EQ(r.getValue(18), 0x99u);
    EXPECT_EQ(r.getValue(9), 0u);
    EXPECT_EQ(r.getValue(24), 0u);
    // Unlike the write through CurrentSPSR above, setSPSR names the mode and does reach slot 24.
    // It comes after the check that slot 24 is still 0.
    r.setSPSR(ARMRegisters::FIQ, 0x1234);
    r.setSPSR(ARMRegisters::User, 0x4321); // no SPSR in User mode
    EXPECT_EQ(r.getCurrentModeRegister(ARMRegisters::CurrentSPSR), 0x1234u);
    EXPECT_EQ(r.getSPSR(ARMRegisters::User), 0u);
}

TEST(Registers, CortexMStackPointerFollowsControl)
{
    RegisterModel model(false);
    ARMRegisters r;
    // CONTROL is the top byte of cfbp, so its bit 1 is bit 25 of the word. While it is set, a
    // write to the current SP must reach both r13 and sp_process and leave sp_main alone.
    r.setValue(ARMRegisters::cfbp, 0x02000000); // CONTROL bit 1: process stack
    r.setCurrentModeRegister(ARMRegisters::CurrentSP, 0x20001000);
    EXPECT_EQ(r.getValue(13), 0x20001000u);
    EXPECT_EQ(r.getValue(ARMRegisters::sp_process), 0x20001000u);
    EXPECT_EQ(r.getValue(ARMRegisters::sp_main), 0u);

    r.setValue(ARMRegisters::cfbp, 0);
    r.setCurrentModeRegister(ARMRegisters::CurrentSP, 0x20002000);
    EXPECT_EQ(r.getValue(ARMRegisters::sp_main), 0x20002000u);
    EXPECT_EQ(r.getValue(ARMRegisters::sp_process), 0x20001000u);
    EXPECT_EQ(r.getCurrentModeRegister(ARMRegisters::CurrentSP), 0x20002000u);

    // The mode field has no meaning on Cortex-M: banking never applies.
    r.setValue(ARMRegisters::cpsr, 0x11);
    // 0x11 would select FIQ in the classic model. Here getCurrentMode answers 0x10 whatever the
    // low bits hold, and setCurrentMode must leave the xPSR unchanged, since those bits are the
    // exception number.
    EXPECT_EQ(r.getCurrentMode(), 0x10u);
    r.setCurrentMode(0x13);
    EXPECT_EQ(r.getValue(ARMRegisters::cpsr), 0x11u);
}

// A subclass that reaches a "live core" sees every access through the virtual pair.
class CountingRegisters : public ARMRegisters
{
public:
    unsigned getRegister(Register number) const override
    {
        ++reads[number];
        return ARMRegisters::getRegister(number);
    }
    void setRegister(Register number, unsigned value) override
    {
        ++writes[number];
        ARMRegisters::setRegister(number, value);
    }
    // Mutable because getRegister is const and still has to count.
    mutable std::map<unsigned, int> reads;
    std::map<unsigned, int> writes;
};

TEST(Registers, EveryAccessGoesThroughTheVirtualPair)
{
    RegisterModel model(true);
    CountingRegisters r;
    r.reset();
    EXPECT_EQ(r.writes[ARMRegisters::cpsr], 1);
    r.setPC(0x100);
    EXPECT_EQ(r.getPC(), 0x100u);
    r.setThumbState(true);
    EXPECT_TRUE(r.inThumbState());
    // reset() left the core in SVC mode, so the current SP is r13_svc, and the write must arrive
    // there once through setRegister.
    r.setCurrentModeRegister(ARMRegisters::CurrentSP, 5);
    EXPECT_EQ(r.getValue(ARMRegisters::r13_svc), 5u);
    EXPECT_EQ(r.writes[ARMRegisters::r13_svc], 1);
    // Finding the bank and the Thumb state needs the CPSR, but how often it is read is left open;
    // the write counts are exact.
    EXPECT_GT(r.reads[ARMRegisters::cpsr], 0);
    // The count covers the whole test, reset() included, so setPC accounts for the single write.
    EXPECT_EQ(r.writes[ARMRegisters::r15], 1);
}

// Register numbers reach getValue/setValue from outside (the debugger, the views, scripts), and
// nameToNumber gives 37 for an unknown name: such a number must not reach past the 37 slots.
struct GuardedRegisters : ARMRegisters {
    // Members of the derived class lie behind the base's storage, so a write past the last slot
    // would change one of these known words.
    unsigned after[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
};

TEST(Registers, NumbersOutsideTheFileReadZeroAndWriteNothing)
{
    RegisterModel model(true);
    GuardedRegisters r;
    // The unknown name gives 37, the first number past the last slot, 36. 0xFFFFFFFF would be -1
    // as a signed number and pass a check made only against the upper bound.
    for (unsigned number : {r.nameToNumber(QStringLiteral("nonsense")), 38u, 40u, 0xFFFFFFFFu})
        r.setValue(number, 0xDEADBEEF);
    EXPECT_EQ(r.after[0], 0x11111111u);
    EXPECT_EQ(r.after[1], 0x22222222u);
    EXPECT_EQ(r.after[3], 0x44444444u);
    for (unsigned number : {37u, 38u, 0xFFFFFFFFu})
        EXPECT_EQ(r.getValue(number), 0u) << number;
    r.setValue(36, 7); // the last slot still works
    EXPECT_EQ(r.getValue(36), 7u);
}

TEST(Registers, ResetValues)
{
    {
        RegisterModel model(true);
        ARMRegisters r;
        // Every slot starts nonzero, so a 0 read below was put there by reset() and not by the
        // constructor.
        fillWithSlotNumbers(r);
        r.reset();
        EXPECT_EQ(r.getCurrentMode(), 0x13u);
        EXPECT_FALSE(r.inThumbState());
        // 0xD3 is SVC mode (0x13) with I (0x80) and F (0x40) set and the Thumb bit (0x20) clear.
        EXPECT_EQ(r.getValue(ARMRegisters::cpsr), 0xD3u);
        EXPECT_EQ(r.getValue(14), 0u);
        EXPECT_EQ(r.getValue(36), 0u);
        EXPECT_EQ(r.numRegisters(), 37);
    }
    {
        RegisterModel model(false);
        ARMRegisters r;
        fillWithSlotNumbers(r);
        r.reset();
        EXPECT_TRUE(r.inThumbState());
        EXPECT_EQ(r.getValue(14), 0xFFFFFFFFu);
        // Only bit 24, the Thumb bit of the xPSR, is set; the classic CPSR keeps its Thumb bit at
        // bit 5.
        EXPECT_EQ(r.getValue(ARMRegisters::cpsr), 0x01000000u);
        EXPECT_EQ(r.getValue(19), 0u);
        // r0 to r15 plus xpsr, sp_main, sp_process and cfbp make 20. The Cortex-M model names
        // fewer registers than the 37 slots of the file.
        EXPECT_EQ(r.numRegisters(), 20);
        r.setThumbState(false);
        EXPECT_EQ(r.getValue(ARMRegisters::cpsr), 0u);
        EXPECT_TRUE(r.inThumbState()); // always on Cortex-M
    }
}

TEST(Registers, FlagsReadTheirBits)
{
    ARMRegisters r;
    // 0xA sets bits 31 (N) and 29 (C) and leaves 30 (Z) and 28 (V) clear; 0x8 sets bit 27 (Q).
    r.setValue(ARMRegisters::cpsr, 0xA8000000); // N, C, Q
    EXPECT_TRUE(r.getNflag());
    EXPECT_FALSE(r.getZflag());
    EXPECT_TRUE(r.getCflag());
    EXPECT_FALSE(r.getVflag());
    EXPECT_TRUE(r.getQflag());
}

TEST(Registers, NamesAndIdentifiers)
{
    struct Case {
        bool classic;
        const char *name;
        unsigned number;
    };
    // 37 stands for "no such register". Letter case is ignored, and a name is found only in its
    // own model: number 17 is r8_fiq on a classic core and sp_main on Cortex-M.
    const Case cases[] = {
        {true, "SP", 13},        {false, "SP", 13},        {true, "Lr", 14},
        {false, "PC", 15},       {true, "R7", 7},          {true, "r8_fiq", 17},
        {false, "r8_fiq", 37},   {false, "sp_main", 17},   {true, "sp_main", 37},
        {false, "XPSR", 16},     {true, "cpsr", 16},       {false, "cpsr", 37},
        {false, "cfbp", 19},     {true, "spsr_und", 36},   {true, "r16", 37},
        {true, "", 37},
    };
    for (const Case &c : cases) {
        RegisterModel model(c.classic);
        EXPECT_EQ(ARMRegisters::getRegisterIdentifier(c.name), c.number)
            << c.name << (c.classic ? " classic" : " Cortex-M");
        ARMRegisters r;
        EXPECT_EQ(r.nameToNumber(QString::fromLatin1(c.name)), c.number);
        // The way back from number to name is checked only where it can give the same text: not
        // for 37, not for 13 to 15, whose names are r13 to r15 and not the aliases, and not for
        // spellings with capitals.
        if (c.number < 37 && c.number != 13 && c.number != 14 && c.number != 15
            && QByteArray(c.name).toLower() == c.name) {
            EXPECT_STREQ(ARMRegisters::getRegisterName(c.number), c.name);
        }
    }
    {
        RegisterModel model(false);
        EXPECT_STREQ(ARMRegisters::getRegisterName(18), "sp_process");
        EXPECT_STREQ(ARMRegisters::getRegisterName(20), "unknown");
        EXPECT_STREQ(ARMRegisters::getRegisterName(3), "r3");
    }
    {
        RegisterModel model(true);
        EXPECT_STREQ(ARMRegisters::getRegisterName(33), "spsr_irq");
        EXPECT_STREQ(ARMRegisters::getRegisterName(37), "unknown");
        ARMRegisters r;
        EXPECT_EQ(r.numberToName(24), QStringLiteral("spsr_fiq"));
    }
    for (unsigned n : {13u, 22u, 25u, 28u, 31u, 34u})
        EXPECT_STREQ(ARMRegisters::getRegisterAlias(n), "sp") << n;
    for (unsigned n : {14u, 23u, 26u, 29u, 32u, 35u})
        EXPECT_STREQ(ARMRegisters::getRegisterAlias(n), "lr") << n;
    EXPECT_STREQ(ARMRegisters::getRegisterAlias(15), "pc");
    EXPECT_EQ(ARMRegisters::getRegisterAlias(16), nullptr);
    // Runs past slot 36, so numbers outside the file must answer false as well.
    for (unsigned n = 0; n < 40; ++n)
        EXPECT_EQ(ARMRegisters::isPSR(n), n == 16 || n == 24 || n == 27 || n == 30 || n == 33
                                              || n == 36)
            << n;
}

TEST(Registers, NumbersPinTheNames)
{
    // The register numbers are identifiers the debugger and the views keep: they never change.
    const char *const classic[] = {
        "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12",
        "r13", "r14", "r15", "cpsr", "r8_fiq", "r9_fiq", "r10_fiq", "r11_fiq", "r12_fiq",
        "r13_fiq", "r14_fiq", "spsr_fiq", "r13_svc", "r14_svc", "spsr_svc", "r13_abt",
        "r14_abt", "spsr_abt", "r13_irq", "r14_irq", "spsr_irq", "r13_und", "r14_und",
        "spsr_und"};
    {
        RegisterModel model(true);
        for (unsigned i = 0; i < 37; ++i) {
            EXPECT_STREQ(ARMRegisters::getRegisterName(i), classic[i]) << i;
            EXPECT_EQ(ARMRegisters::getRegisterIdentifier(classic[i]), i) << classic[i];
        }
    }
    {
        RegisterModel model(false);
        const char *const cortexM[] = {"xpsr", "sp_main", "sp_process", "cfbp"};
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_STREQ(ARMRegisters::getRegisterName(16 + i), cortexM[i]) << 16 + i;
        // These slots exist in the array, but the Cortex-M model gives them no name.
        for (unsigned i = 20; i < 37; ++i)
            EXPECT_STREQ(ARMRegisters::getRegisterName(i), "unknown") << i;
    }
}

TEST(Registers, ModeTexts)
{
    // Only the low five bits count: 0xFF is read as 0x1F, System. 0x14 is no mode and gives an
    // empty text.
    const std::pair<unsigned, const char *> modes[] = {
        {0x10, "User"}, {0x11, "FIQ"},   {0x12, "IRQ"},    {0x13, "SVC"},
        {0x17, "Abort"}, {0x1B, "Undef"}, {0xFF, "System"}, {0x14, ""},
    };
    for (const auto &[psr, text] : modes)
        EXPECT_EQ(ARMRegisters::getModeString(psr), QString::fromLatin1(text)) << psr;

    // The exception number is the low nine bits, and external interrupts start at 16. 0x61000025
    // carries flags and the Thumb bit above the number 0x25, so it gives 37 - 16 = 21, and 0x1FF
    // gives 511 - 16 = 495.
    const std::pair<unsigned, const char *> exceptions[] = {
        {0, "thread"},      {1, "reset"},          {2, "NMI"},
        {3, "HardFault"},   {4, "MemManage"},      {5, "BusFault"},
        {6, "UsageFault"},  {7, "RESERVED"},       {10, "RESERVED"},
        {11, "SVCall"},     {12, "Debug Monitor"}, {13, "RESERVED"},
        {14, "PendSV"},     {15, "SysTick"},       {16, "External Interrupt(0)"},
        {0x25, "External Interrupt(21)"},         {0x61000025, "External Interrupt(21)"},
        {0x1FF, "External Interrupt(495)"},
    };
    for (const auto &[psr, text] : exceptions)
        EXPECT_EQ(ARMRegisters::getCM3ModeString(psr), QString::fromLatin1(text)) << psr;
}

TEST(Registers, DumpPrintsEverySlot)
{
    // No RegisterModel is set here, and spsr_und is a classic name, so this test depends on the
    // process-wide setting being classic, as the other tests restore it.
    ARMRegisters r;
    r.setValue(0, 0xABCDEF01);
    r.setValue(36, 7);
    testing::internal::CaptureStdout();
    r.dump();
    const std::string out = testing::internal::GetCapturedStdout();
    // The first line is exactly 15 characters long with its newline, which pins the eight
    // upper-case hex digits and the start of the output.
    EXPECT_EQ(out.substr(0, 15), "r0: 0xABCDEF01\n");
    EXPECT_NE(out.find("\nspsr_und: 0x00000007\n"), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 37);
}

} // namespace
