// The disassembler's own text: the forms that the oracles cannot check (pre-UAL syntax, the
// system's spellings, IT state across calls, BL pairs of the older architectures, symbol labels
// and the bounded line buffer).
#include "arm/isa/ARMInstructionSetDisassembler.h"
#include "arm/isa/MyARMInstructionSetDisassembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Wraps one ARMDisassembler so that a test can feed an instruction and compare the returned
// string. The syntax flag is set again on every call and a half-read Thumb instruction is dropped,
// but the IT state is kept, so a block opened by one thumb() call conditions the instructions of
// the next. Tests that share one Dis between table rows therefore rely on no row leaving a block
// open.
struct Dis {
    explicit Dis(ARM::ARMInstructionSetArchitecture arch = ARM::v7A,
                 ARM::ARMCoreType core = ARM::unknownCoreType)
        : d(arch, core)
    {
    }
    ARMDisassembler d;

    std::string arm(unsigned opcode, unsigned address = 0x1000, bool ual = true)
    {
        d.m_ual = ual;
        char line[ARMInstructionSetDisassembler::kLineSize];
        // Starts as true so that the check below proves that the call cleared it: an ARM word is
        // complete by itself and never waits for a second half.
        bool second = true;
        d.disassemble(true, address, opcode, line, second);
        EXPECT_FALSE(second);
        return line;
    }
    // One Thumb instruction of one or two halfwords (as a listing feeds it).
    std::string thumb(std::vector<unsigned> halfwords, unsigned address = 0x1000, bool ual = true)
    {
        d.m_ual = ual;
        // Forgets a first halfword left over from an earlier call. Without this, one failing row
        // could make the next row's first halfword count as the second half of a pair. The IT
        // state is deliberately not touched here.
        d.m_thumb32Pending = false;
        char line[ARMInstructionSetDisassembler::kLineSize];
        bool second = false;
        // Halfword i sits at address + 2 * i, so {0xF000, 0xF800} at 0x1000 is fed as 0x1000 and
        // 0x1002. The list must hold at least one halfword, because only this loop fills the line.
        for (std::size_t i = 0; i < halfwords.size(); ++i) {
            d.disassemble(false, address + 2 * static_cast<unsigned>(i), halfwords[i], line,
                          second);
            // The flag must ask for another halfword exactly while one is left: false at once for
            // a 16-bit instruction, true and then false for a 32-bit one. The line stays empty
            // until the instruction is complete.
            EXPECT_EQ(second, i + 1 < halfwords.size()) << std::hex << halfwords[i];
            if (second) {
                EXPECT_STREQ(line, "");
            }
        }
        return line;
    }
};

// Runs a single writer primitive outside any instruction and returns what it wrote. The parameter
// is a plain function pointer, so the lambdas in the case table can't capture anything.
std::string text(void (*write)(ARMDisassembler &))
{
    ARMDisassembler d(ARM::v7A, ARM::unknownCoreType);
    char line[64];
    bool second = false;
    // Start the writer with a harmless instruction text, then replace it.
    d.disassemble(true, 0, 0xE1A00000, line, second);
    line[0] = 0;
    // Points the writer back at the start of the buffer, so the text of the instruction above
    // doesn't stand in front of the primitive's output.
    d.m_text.start(line, sizeof line);
    write(d);
    // The primitives are called without the end of a normal disassemble call, so the text has to
    // be terminated here before it is read as a C string.
    d.m_text.terminate();
    return line;
}

TEST(DisassemblerPrimitives, NumbersRegisterListsAndSpecialRegisters)
{
    struct Case {
        void (*write)(ARMDisassembler &);
        const char *expected;
    };
    // The rows sit on the edges of each rule. Numbers are decimal up to 32 and hexadecimal from
    // 33. The digit count is a minimum, so 0x12345 with 4 digits keeps all five. In register lists
    // two neighbours already form a range (0x0003 gives r0-r1), while 0x4010, bits 4 and 14, gives
    // "r4, lr".
    const Case cases[] = {
        {[](ARMDisassembler &d) { d.addPretty(32); }, "32"},
        {[](ARMDisassembler &d) { d.addPretty(33); }, "0x21"},
        {[](ARMDisassembler &d) { d.addPretty(0x12345678); }, "0x12345678"},
        {[](ARMDisassembler &d) { d.addPretty(0); }, "0"},
        {[](ARMDisassembler &d) { d.addPretty(0xFFFFFFFF); }, "0xFFFFFFFF"},
        {[](ARMDisassembler &d) { d.addHexString(0x1F, 4, true); }, "0x001F"},
        {[](ARMDisassembler &d) { d.addHexString(0x12345, 4, false); }, "12345"},
        {[](ARMDisassembler &d) { d.addHexString(0, 0, false); }, "0"},
        {[](ARMDisassembler &d) { d.addRlist(0x0003); }, "r0-r1"},
        {[](ARMDisassembler &d) { d.addRlist(0x4010); }, "r4, lr"},
        {[](ARMDisassembler &d) { d.addRlist(0x5555); }, "r0, r2, r4, r6, r8, r10, r12, lr"},
        {[](ARMDisassembler &d) { d.addRlist(0xE000); }, "sp-pc"},
        {[](ARMDisassembler &d) { d.addRlist(0x3000); }, "r12-sp"},
        {[](ARMDisassembler &d) { d.addRlist(0xFFFF); }, "r0-pc"},
        {[](ARMDisassembler &d) { d.addRlist(0); }, ""},
        {[](ARMDisassembler &d) { d.addSYSm(4); }, "4"},
        {[](ARMDisassembler &d) { d.addSYSm(21); }, "21"},
        {[](ARMDisassembler &d) { d.addSYSm(18); }, "basepri_max"},
        {[](ARMDisassembler &d) { d.addMSRFieldMask(false, 0); }, "cpsr_"},
        {[](ARMDisassembler &d) { d.addMSRFieldMask(true, 15); }, "spsr_cxsf"},
        {[](ARMDisassembler &d) { d.m_labelAddress = 0; d.addLabelAddress(); }, "0x00000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(c.write), c.expected);
}

// Encodings assembled with arm-none-eabi-as -march=armv7-a; UAL and pre-UAL texts.
TEST(DisassemblerArm, BothSyntaxes)
{
    struct Case {
        unsigned opcode;
        const char *ual;
        const char *preUal;
    };
    // The two syntaxes mostly differ in where the condition stands: 0x10910002 is "addsne" in UAL
    // and "addnes" before it. A right shift encoded as 0 means 32, as in 0xE1A00022. The bfi row
    // pins unsigned arithmetic on an odd field: the top bit is 3 and the low bit 8, so the width 3
    // - 8 + 1 = -4 prints as 4294967292.
    const Case cases[] = {
        {0x10910002, "addsne r0, r1, r2", "addnes r0, r1, r2"},
        {0x15D10004, "ldrbne r0, [r1, #4]", "ldrneb r0, [r1, #4]"},
        {0x14F10004, "ldrbtne r0, [r1], #4", "ldrnebt r0, [r1], #4"},
        {0xE1A00022, "lsr r0, r2, #32", "mov r0, r2, lsr #32"},
        {0x11B00182, "lslsne r0, r2, #3", "movnes r0, r2, lsl #3"},
        {0xE1A00312, "lsl r0, r2, r3", "mov r0, r2, lsl r3"},
        {0xE1A00062, "rrx r0, r2", "mov r0, r2, rrx"},
        {0xE1E00062, "mvn r0, r2, rrx", "mvn r0, r2, rrx"},
        {0x192D4FF0, "pushne {r4-r11, lr}", "stmnefd sp!, {r4-r11, lr}"},
        {0xE90D4010, "stmdb sp, {r4, lr}", "stmfd sp, {r4, lr}"},
        {0xE8FD8001, "ldmia sp!, {r0, pc}^", "ldmfd sp!, {r0, pc}^"},
        {0xE8B1000E, "ldm r1!, {r1-r3}", "ldmia r1!, {r1-r3}"},
        {0xE8900000, "ldm r0, {}", "ldmia r0, {}"},
        {0x11410092, "swpbne r0, r2, [r1]", "swpneb r0, r2, [r1]"},
        {0x11D121B4, "ldrhne r2, [r1, #20]", "ldrneh r2, [r1, #20]"},
        {0xE0F121B4, "ldrht r2, [r1], #20", "ldrh r2, [r1], #20!"},
        {0xE0E121F4, "strd r2, r3, [r1], #20!", "strd r2, [r1], #20!"},
        {0xE00120F3, "strd r2, r3, [r1], -r3", "strd r2, [r1], -r3"},
        {0x10910392, "umullsne r0, r1, r2, r3", "umullnes r0, r1, r2, r3"},
        {0x10101293, "mulsne r0, r3, r2", "mulnes r0, r3, r2"},
        {0xE6631F32, "uqasx r1, r3, r2", "uqaddsubx r1, r3, r2"},
        {0xEF000011, "svc #17", "swi #17"},
        {0xE14F0000, "mrs r0, spsr", "mrs r0, spsr"},
        {0xE3C0F002, "bic pc, r0, #2", "bic pc, r0, #2"},
        {0xE7F000F0, "undefined opcode", "undefined opcode"},
        // The system's own forms.
        {0xE6BF1052, "ssat r1, #32, r2, asr #32", "ssat r1, #32, r2, asr #32"},
        {0xE7C31412, "bfi r1, r2, #8, #4294967292", "bfi r1, r2, #8, #4294967292"},
        {0xF1000000, "cps ", "cps "},
        {0xF96D0513, "srsdb sp, #19!", "srsdb sp, #19!"},
        {0xE1212374, "bkpt #0x1234", "bkpt #0x1234"},
        {0xE320F000, "nop", "nop"},
        {0xF57FF06F, "isb", "isb"},
    };
    Dis d;
    // Each opcode goes through the same decoder in both syntaxes, one right after the other, which
    // also shows that a change of m_ual takes effect on the next call.
    for (const Case &c : cases) {
        EXPECT_EQ(d.arm(c.opcode, 0x1000, true), c.ual) << std::hex << c.opcode;
        EXPECT_EQ(d.arm(c.opcode, 0x1000, false), c.preUal) << std::hex << c.opcode;
    }
}

// The unconditional ARM forms and the Thumb forms with bit 28 set of coprocessors 10 and 11 are
// no VFP instruction of the decoded architectures (later ones put vsel, vmaxnm and vrinta
// there): they print as undefined, never as the VFP instruction of the conditional form.
TEST(DisassemblerVfp, UnconditionalFormsAreUndefined)
{
    const unsigned words[] = {0xFE000B07, 0xFE800A00, 0xFEB80A40, 0xFC510B1E, 0xFD9F0B00, 0xFE000B10};
    // One application-profile and one microcontroller-profile decoder, since both accept Thumb-2
    // and both have to refuse these words. ARM state is checked on the first only.
    Dis a(ARM::v7A), m(ARM::v7EM);
    for (unsigned w : words) {
        EXPECT_EQ(a.arm(w), "undefined opcode") << std::hex << w;
        // A Thumb-2 word is fed with its upper half first: 0xFE000B07 becomes 0xFE00, then 0x0B07.
        EXPECT_EQ(a.thumb({w >> 16, w & 0xFFFF}), "undefined opcode") << std::hex << w;
        EXPECT_EQ(m.thumb({w >> 16, w & 0xFFFF}), "undefined opcode") << std::hex << w;
    }
    // The same operations with a condition (ARM) or bit 28 clear (Thumb) stay VFP.
    EXPECT_EQ(a.arm(0xEE000B07), "vmla.f64 d0, d0, d7");
    // The counterpart of the first word above: clearing bit 28 turns 0xFE00 into 0xEE00. It guards
    // against the checks above passing merely because all VFP words print as undefined.
    EXPECT_EQ(m.thumb({0xEE00, 0x0B07}), "vmla.f64 d0, d0, d7");
}

TEST(DisassemblerArm, AddressOperands)
{
    struct Case {
        unsigned address;
        unsigned opcode;
        const char *expected;
    };
    // In ARM state the PC reads as the instruction's address plus 8, so 0xE59F0004 at 0x1000 names
    // 0x1000 + 8 + 4 = 0x100C. A branch offset counts words: 0xFFFFFE is -2, that is -8 bytes, and
    // leads back to 0x1000. A subtracted offset of zero keeps the form [pc, #-0], because a
    // resolved address would lose the sign bit of the encoding. Register and post-indexed forms
    // have no fixed target and keep their operands too.
    const Case cases[] = {
        {0x1000, 0xE59F0004, "ldr r0, 0x0000100C"},
        {0x1000, 0xE51F0000, "ldr r0, [pc, #-0]"},
        {0x1000, 0xE59F0000, "ldr r0, 0x00001008"},
        {0x1000, 0xE49F0004, "ldr r0, [pc], #4"},
        {0x1000, 0xE79F0002, "ldr r0, [pc, +r2]"},
        {0x1000, 0xE28F0000, "adr r0, 0x00001008"},
        {0x1000, 0xE28F0008, "adr r0, 0x00001010"},
        {0x1000, 0xE24F0000, "sub r0, pc, #0"},
        {0x1000, 0xE29F0008, "adds r0, pc, #8"},
        {0x1000, 0xE1DF21B0, "ldrh r2, 0x00001018"},
        {0x1000, 0xE15F20B0, "ldrh r2, [pc, #-0]"},
        {0x1000, 0xE1FF21B0, "ldrh r2, 0x00001018!"},
        {0x1000, 0xF55FF123, "pld 0x00000EE5"},
        {0x1000, 0xEA000000, "b 0x00001008"},
        {0x1000, 0x0AFFFFFE, "beq 0x00001000"},
        {0x1000, 0xEB00000E, "bl 0x00001040"},
        {0x1000, 0xFB000000, "blx 0x0000100A"},
        {0xFFFFFFF0, 0xEA000000, "b 0xFFFFFFF8"},
        {0x1000, 0xED9F3B02, "vldr d3, 0x00001010"},
        {0x1000, 0xED1F3B00, "vldr d3, [pc, #-0]"},
        {0x1000, 0xED9F3B00, "vldr d3, 0x00001008"},
    };
    Dis d;
    for (const Case &c : cases)
        EXPECT_EQ(d.arm(c.opcode, c.address), c.expected) << std::hex << c.opcode;
}

// Coprocessor, VFP and XScale transfers in both syntaxes (encodings from arm-none-eabi-as).
TEST(DisassemblerCoprocessor, TransfersInBothSyntaxes)
{
    struct Case {
        unsigned opcode;
        const char *ual;
        const char *preUal;
    };
    // The list length is a count of words. 0xECFD3A04 starts at 3 * 2 + 1 = s7 and holds 4
    // singles, up to s10; 0xECC00B04 has 4 words, so two doubles from d16. An odd count with
    // doubles is the x form: 5 words give d3 and d4. Lists that leave the register file or are too
    // long print as invalid: 0xECCD3B20 asks for 16 doubles from d19, and 0xECB00A21 for 33
    // singles.
    const Case cases[] = {
        {0xECBD3B05, "fldmfdx sp!, {d3, d4}", "fldmfdx sp!, {d3, d4}"},
        {0xECFD3A04, "vpop {s7, s8, s9, s10}", "fldmfds sp!, {s7, s8, s9, s10}"},
        {0xECDD3A04, "vldmia sp, {s7, s8, s9, s10}", "fldmfds sp, {s7, s8, s9, s10}"},
        {0xECCD3B20, "vstmia sp, {invalid register list}", "fstmead sp, {invalid register list}"},
        {0xECC00B04, "vstmia r0, {d16, d17}", "fstmiad r0, {d16, d17}"},
        {0xECB00B22, "vldmia r0!, {invalid register list}", "fldmiad r0!, {invalid register list}"},
        {0xECB00A21, "vldmia r0!, {invalid register list}", "fldmias r0!, {invalid register list}"},
        {0xED0D3A01, "vstr s6, [sp, #-4]", "fsts s6, [sp, #-4]"},
        {0xEE232B30, "vmov.16 d3[2], r2", "vmov.16 d3[2], r2"},
        {0x0E032B30, "vmoveq.16 d3[0], r2", "vmoveq.16 d3[0], r2"},
        {0xEE232B90, "vmov.32 d19[1], r2", "fmdhr d19, r2"},
        {0xEE53EB10, "vmov.s8 r14, d3[0]", "vmov.s8 r14, d3[0]"},
        {0xEEE22B10, "vdup.8 q1, r2", "vdup.8 q1, r2"},
        {0xEC443A30, "vmov s1, s2, r3, r4", "fmsrr {s1, s2}, r3, r4"},
        {0xEC543B15, "vmov r3, r4, d5", "fmrrd r3, r4, d5"},
        {0xEEF1FA10, "fmstat", "fmstat"},
        {0xEEF10A10, "vmrs r0, fpscr", "fmrx r0, fpscr"},
        {0xEEE81A10, "vmsr fpexc, r1", "fmxr fpexc, r1"},
        {0xEE112F10, "mrc p15, 0, r2, c1, c0", "mrc p15, 0, r2, c1, c0"},
        {0xEC9235FF, "ldc p5, c3, [r2], {0xFF}", "ldc p5, c3, [r2], {0xFF}"},
        {0x0D623502, "stcleq p5, c3, [r2, #-8]!", "stceql p5, c3, [r2, #-8]!"},
        {0xEC4D7003, "mar acc3, r7, sp", "mar acc3, r7, sp"},
    };
    Dis d;
    for (const Case &c : cases) {
        EXPECT_EQ(d.arm(c.opcode, 0x1000, true), c.ual) << std::hex << c.opcode;
        EXPECT_EQ(d.arm(c.opcode, 0x1000, false), c.preUal) << std::hex << c.opcode;
    }
    // The same word has two readings, and the core type chooses between them: an XScale core takes
    // it as a multiply into an accumulator, and the default core as a plain coprocessor transfer.
    // Changing either decoder path has to keep both results.
    Dis xscale(ARM::v5TE, ARM::XScale);
    EXPECT_EQ(xscale.arm(0xEE201033), "mia acc1, r3, r1"); // CRn 0, opc2 1, CRm 3, Rt 1
    EXPECT_EQ(d.arm(0xEE201033), "mcr p0, 1, r1, c0, c3, 1");
}

TEST(DisassemblerVfp, DataProcessingInBothSyntaxes)
{
    struct Case {
        unsigned opcode;
        const char *ual;
        const char *preUal;
    };
    // A single register's number is its four-bit field times two plus the extra bit: field 3 with
    // a clear bit is s6. In the fixed-point rows the encoded value is subtracted from the operand
    // size, so 11 gives 16 - 11 = 5 fraction bits for s16 and 32 - 11 = 21 for s32. The vmov
    // constant is printed as its raw eight bits (0xC0 = 192), not as the floating-point value it
    // stands for.
    const Case cases[] = {
        {0x0E363A05, "vaddeq.f32 s6, s12, s10", "faddseq s6, s12, s10"},
        {0xEEBD3B45, "vcvtr.s32.f64 s6, d5", "ftosid s6, d5"},
        {0xEEB73AC5, "vcvt.f64.f32 d3, s10", "fcvtds d3, s10"},
        {0xEEB73BC5, "vcvt.f32.f64 s6, d5", "fcvtsd s6, d5"},
        {0xEEB53B40, "vcmp.f64 d3, #0", "fcmpzd d3"},
        {0xEEBA3A65, "vcvt.f32.s16 s6, s6, #5", "vcvt.f32.s16 s6, s6, #5"},
        {0xEEBA3AE5, "vcvt.f32.s32 s6, s6, #21", "vcvt.f32.s32 s6, s6, #21"},
        {0xEEBC3A00, "vmov.f32 s6, #192", "fconsts s6, #192"},
        {0xEEA21B03, "vfma.f64 d1, d2, d3", "vfmad d1, d2, d3"},
        {0xEE863A45, "undefined opcode", "undefined opcode"}, // division with op set
    };
    Dis d;
    for (const Case &c : cases) {
        EXPECT_EQ(d.arm(c.opcode, 0x1000, true), c.ual) << std::hex << c.opcode;
        EXPECT_EQ(d.arm(c.opcode, 0x1000, false), c.preUal) << std::hex << c.opcode;
    }
}

TEST(DisassemblerSimd, SystemForms)
{
    struct Case {
        unsigned opcode;
        const char *expected;
    };
    // Right shifts are stored as a distance from the element size: the field holds 8 in the first
    // row, so the shift is 64 - 8 = 56 = 0x38. An OR of a register with itself prints as vmov. For
    // structure loads the last register field selects the addressing: 13 means write-back ("!"),
    // 15 none, and any other number a register to add, such as r14.
    const Case cases[] = {
        {0xF2884096, "vshr.s64 d4, d6, #0x38"},
        {0xF2264116, "vmov d4, d6"},
        {0xF3B10903, "vtbl/vtbx"},
        {0xF2C00E3F, "vmov.i64 d16, #0xFFFFFFFF"},
        {0xF42D421D, "vld1.8 { d4, d5, d6, d7 }, [r13,:64]!"},
        {0xF46D421E, "vld1.8 { d20, d21, d22, d23 }, [r13,:64], r14"},
        {0xF4A24FFF, "vld4.32 { d4[], d6[], d8[], d10[] }, [r2,:128]"},
        {0xF482457F, "vst2.16 { d4[1], d6[1] }, [r2,:32]"},
    };
    Dis d;
    for (const Case &c : cases)
        EXPECT_EQ(d.arm(c.opcode), c.expected) << std::hex << c.opcode;
    // Inside an IT block the condition stands between the base name and the type, also for the
    // names that carry a fixed type.
    const Case inBlock[] = {
        {0xEF024806, "vaddeq.i8 d4, d2, d6"},
        {0xF920070F, "vld1eq.8 { d0 }, [r0]"},
        {0xFFBB0442, "vrecpeeq.u32 q0, q1"},
        {0xFFBB05C2, "vrsqrteeq.f32 q0, q1"},
        {0xFFB60606, "vcvteq.f16.f32 d0, q3"},
        {0xFFB60706, "vcvteq.f32.f16 q0, d6"},
        {0xFFA20942, "vmuleq.f32 q0, q1, d2[0]"},
        {0xEFB10302, "vexteq.8 d0, d1, d2, #3"},
    };
    Dis t;
    for (const Case &c : inBlock) {
        // 0xBF08 is "it eq" and covers just one instruction, so the block has to be opened again
        // before every row. The result of this call is not needed, only the state it leaves in the
        // decoder.
        t.thumb({0xBF08});
        // The instruction follows the two-byte IT at 0x1000, hence the address 0x1002.
        EXPECT_EQ(t.thumb({c.opcode >> 16, c.opcode & 0xFFFF}, 0x1002), c.expected)
            << std::hex << c.opcode;
    }
}

TEST(DisassemblerThumb, SixteenBitInBothSyntaxes)
{
    struct Case {
        unsigned halfword;
        const char *ual;
        const char *preUal;
    };
    // The Thumb PC is the address plus 4, aligned down to a word for literals: 0x4801 at 0x1000
    // loads from 0x1004 + 4 = 0x1008. The two ldm rows show when the base is written back: 0xC90C
    // loads r2-r3 and prints "r1!", while 0xC906 has r1 in its own list and prints it without the
    // mark.
    const Case cases[] = {
        {0x0148, "lsls r0, r1, #5", "lsl r0, r1, #5"},
        {0x0800, "lsrs r0, r0, #32", "lsr r0, r0, #32"},
        {0x4248, "rsbs r0, r1, #0", "neg r0, r1"},
        {0x4348, "muls r0, r1", "mul r0, r1"},
        {0xC90C, "ldm r1!, {r2-r3}", "ldmia r1!, {r2-r3}"},
        {0xC906, "ldm r1, {r1-r2}", "ldmia r1, {r1-r2}"},
        {0xB081, "sub sp, sp, #4", "sub sp, #4"},
        {0xDF10, "svc #16", "swi #16"},
        {0xB510, "push {r4, lr}", "push {r4, lr}"},
        {0x4801, "ldr r0, 0x00001008", "ldr r0, 0x00001008"},
        {0xD0FE, "beq 0x00001000", "beq 0x00001000"},
        {0xB909, "cbnz r1, 0x00001006", "cbnz r1, 0x00001006"},
        {0xB662, "cpsie i", "cpsie i"},
        {0xB660, "cpsie ", "cpsie "},
        {0xE7FE, "b 0x00001000", "b 0x00001000"},
        {0xB001, "add sp, sp, #4", "add sp, #4"},
        {0x7808, "ldrb r0, [r1]", "ldrb r0, [r1]"},
        {0x9001, "str r0, [sp, #4]", "str r0, [sp, #4]"},
        {0xA001, "adr r0, 0x00001008", "adr r0, 0x00001008"},
        {0xDEFF, "undefined opcode", "undefined opcode"},
        {0xB400, "push {}", "push {}"},
        {0xBA88, "??? r0, r1", "??? r0, r1"}, // the reserved reverse-bytes operation
    };
    // Shared by all rows, which works because none of them is an IT instruction. Such a row would
    // put a condition on the rows after it and belongs in the test of IT blocks below.
    Dis d;
    for (const Case &c : cases) {
        EXPECT_EQ(d.thumb({c.halfword}, 0x1000, true), c.ual) << std::hex << c.halfword;
        EXPECT_EQ(d.thumb({c.halfword}, 0x1000, false), c.preUal) << std::hex << c.halfword;
    }
}

TEST(DisassemblerThumb, ItBlockConditionsCarryFromLineToLine)
{
    struct Step {
        std::vector<unsigned> halfwords;
        const char *expected;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // The block's length comes from its mask and counts instructions, not halfwords: the 32-bit bl
    // uses up one place, and the next line already takes the "else" condition. Each case with
    // 16-bit data processing steps past the end of its block where the flag-setting "s" must come
    // back. A conditional wide branch shows its own condition: inside "it eq" the last branch
    // still prints as bne.w.
    const Case cases[] = {
        {"ite eq",
         {{{0xBF0C}, "ite eq"}, {{0x1C08}, "addeq r0, r1, #0"}, {{0x1C08}, "addne r0, r1, #0"},
          {{0x1C08}, "adds r0, r1, #0"}}},
        {"32-bit instruction inside the block",
         {{{0xBF0C}, "ite eq"}, {{0xF000, 0xF800}, "bleq 0x00001006"},
          {{0x1C08}, "addne r0, r1, #0"}}},
        // Inside any block, "always" included, 16-bit data processing sets no flags.
        {"always",
         {{{0xBFE8}, "it "}, {{0x1888}, "add r0, r1, r2"}, {{0x1888}, "adds r0, r1, r2"}}},
        {"itt al",
         {{{0xBFE4}, "itt "}, {{0x1C08}, "add r0, r1, #0"}, {{0x4048}, "eor r0, r1"},
          {{0x4048}, "eors r0, r1"}}},
        {"iteee ne",
         {{{0xBF11}, "iteee ne"}, {{0x1C08}, "addne r0, r1, #0"}, {{0x1C08}, "addeq r0, r1, #0"},
          {{0x1C08}, "addeq r0, r1, #0"}, {{0x1C08}, "addeq r0, r1, #0"},
          {{0x1C08}, "adds r0, r1, #0"}}},
        {"wide branch, barrier and cps in a block",
         {{{0xBF08}, "it eq"}, {{0xF000, 0xB800}, "beq.w 0x00001006"}, {{0xBF08}, "it eq"},
          {{0xF3BF, 0x8F4F}, "dsbeq sy"}, {{0xBF08}, "it eq"},
          {{0xF3AF, 0x8500}, "cpsie.w , #0"}, {{0xBF08}, "it eq"},
          {{0xF47F, 0xAFFE}, "bne.w 0x00001014"}, {{0xBF08}, "it eq"},
          {{0xFB01, 0x3002}, "mlaeq r0, r1, r2, r3"}, {{0xBF08}, "it eq"},
          {{0xBA88}, "???eq r0, r1"}}},
    };
    for (const Case &c : cases) {
        // A new decoder for each case, so that a block still open at the end of one, or after a
        // failure, can't condition the first steps of the next.
        Dis d;
        unsigned address = 0x1000;
        for (const Step &s : c.steps) {
            EXPECT_EQ(d.thumb(s.halfwords, address), s.expected) << c.name;
            // Moves on by the instruction's real length, since branch targets in the steps depend
            // on it. In the last case the bne.w is reached at 0x1014, and its offset of -4 from
            // the PC brings it back to that address.
            address += 2 * static_cast<unsigned>(s.halfwords.size());
        }
    }
}

TEST(DisassemblerThumb, OlderArchitecturesPairBlAndIgnoreArmConditions)
{
    Dis d(ARM::v5TE);
    char line[ARMInstructionSetDisassembler::kLineSize];
    bool second = false;
    // Before Thumb-2 a BL is a pair of 16-bit instructions. The first carries the high part of the
    // offset and prints nothing; the second completes the target. With both parts zero that is
    // 0x1002 + 4 = 0x1006.
    d.d.disassemble(false, 0x1002, 0xF000, line, second);
    EXPECT_STREQ(line, "");
    EXPECT_TRUE(second);
    d.d.disassemble(false, 0x1004, 0xF800, line, second);
    EXPECT_STREQ(line, "bl 0x00001006");
    EXPECT_FALSE(second);
    d.d.disassemble(false, 0x1002, 0xF000, line, second);
    // The BLX suffix switches to ARM state, so its target has to be word-aligned: 0x1006 plus one
    // halfword is 0x1008.
    d.d.disassemble(false, 0x1004, 0xE801, line, second);
    EXPECT_STREQ(line, "blx 0x00001008");
    // An ARM instruction carries its own condition. The Thumb instruction decoded next on the same
    // object must print without "ne", which shows that this condition doesn't leak into the state
    // used for IT blocks.
    EXPECT_EQ(d.arm(0x11A00001), "movne r0, r1");
    d.d.disassemble(false, 0x1000, 0x1C08, line, second);
    EXPECT_STREQ(line, "adds r0, r1, #0");
}

// Texts of the 32-bit Thumb-2 instructions at 0x1000 (second halfword at 0x1002).
TEST(DisassemblerThumb2, DataProcessingBranchesAndSystem)
{
    struct Case {
        unsigned hw1, hw2;
        const char *v7a;
        const char *v7m; // nullptr: as v7a
    };
    // Modified immediates repeat a byte: 0x31FF selects the pattern that puts 0xFF in all four
    // bytes. Bit-field widths are stored less one, so 31 prints as #32. The last column is filled
    // only where the profiles name different registers: number 9 in mrs is psp on v7-M, but plays
    // no part in the v7-A text, which is cpsr.
    const Case cases[] = {
        {0xF04F, 0x31FF, "mov.w r1, #0xFFFFFFFF", nullptr},
        {0xF1B0, 0x3FFF, "cmp.w r0, #0xFFFFFFFF", nullptr},
        {0xF110, 0x0F01, "cmn r0, #1", nullptr},
        {0xEA4F, 0x0101, "mov.w r1, r1", nullptr},
        {0xEA4F, 0x0010, "lsr.w r0, r0, #32", nullptr},
        {0xEA4F, 0x0130, "rrx r1, r0", nullptr},
        {0xEB00, 0x0141, "add.w r1, r0, r1, lsl #1", nullptr},
        {0xEBB1, 0x0F02, "cmp.w r1, r2", nullptr},
        {0xEA90, 0x0F01, "teq r0, r1", nullptr},
        {0xEAC1, 0x00A2, "pkhtb r0, r1, r2, asr #2", nullptr},
        {0xF202, 0x1123, "addw r1, r2, #0x123", nullptr},
        {0xF2AF, 0x0000, "sub r0, pc, #0", nullptr},
        {0xF3C1, 0x721F, "ubfx r2, r1, #28, #32", nullptr},
        {0xF321, 0x0005, "ssat16 r0, #6, r1", nullptr},
        {0xFB91, 0xF0F2, "sdiv r0, r1, r2", nullptr},
        {0xF7FF, 0xBFFE, "b.w 0x00001000", nullptr},
        {0xF43F, 0xAFFE, "beq.w 0x00001000", nullptr},
        {0xF000, 0xE800, "blx 0x00001004", nullptr},
        {0xF3EF, 0x8009, "mrs r0, cpsr", "mrs r0, psp"},
        {0xF380, 0x8808, "msr cpsr_f, r0", "msr msp, r0"},
        {0xF3DE, 0x8F04, "subs pc, lr, #4", nullptr},
        {0xF3BF, 0x8F4F, "dsb sy", nullptr},
        {0xF3BF, 0x8F6F, "isb", nullptr},
        {0xF3AF, 0x8000, "nop.w", nullptr},
        {0xF3AF, 0x8500, "cpsie.w , #0", nullptr},
        {0xFA91, 0xF081, "rev.w r0, r1", nullptr},
        {0xFB01, 0x3002, "mla r0, r1, r2, r3", nullptr},
        {0xFBA1, 0x0102, "umull r0, r1, r1, r2", nullptr},
    };
    Dis a(ARM::v7A), m(ARM::v7M);
    for (const Case &c : cases) {
        EXPECT_EQ(a.thumb({c.hw1, c.hw2}), c.v7a) << std::hex << c.hw1 << " " << c.hw2;
        EXPECT_EQ(m.thumb({c.hw1, c.hw2}), c.v7m ? c.v7m : c.v7a)
            << std::hex << c.hw1 << " " << c.hw2;
    }
    // At an address of 2 modulo 4 the PC 0x1006 is aligned down first: 0x1004 + 0x123 = 0x1127.
    // Leaving out the alignment would give 0x1129.
    EXPECT_EQ(a.thumb({0xF20F, 0x1123}, 0x1002), "adr.w r1, 0x00001127");
}

TEST(DisassemblerThumb2, LoadsAndStores)
{
    struct Case {
        unsigned hw1, hw2;
        const char *expected;
    };
    // Literal forms resolve against 0x1004 here: 0xF81F 0x2004 subtracts 4 and names 0x1000, and
    // ldrd scales its offset by 4, so 2 gives 0x100C. As in ARM state, a subtracted zero keeps
    // [pc, #-0]. A single-register store or load that moves sp by 4 prints as push.w or pop.w.
    const Case cases[] = {
        {0xF8DF, 0x0004, "ldr.w r0, 0x00001008"},
        {0xF85F, 0x0000, "ldr.w r0, [pc, #-0]"},
        {0xF8DF, 0x0000, "ldr.w r0, 0x00001004"},
        {0xF81F, 0x2004, "ldrb r2, 0x00001000"},
        {0xE92D, 0x4FF0, "push.w {r4-r11, lr}"},
        {0xE8BD, 0x8FF0, "pop.w {r4-r11, pc}"},
        {0xE8AD, 0x0030, "stm sp!, {r4-r5}"},
        {0xF84D, 0x2D04, "push.w {r2}"},
        {0xF85D, 0x2B04, "pop.w {r2}"},
        {0xF850, 0x0922, "ldr r0, [r0], #-0x22"},
        {0xF840, 0xC77D, "str r12, [r0, #+0x7D]!"},
        {0xF854, 0xD03B, "ldr.w sp, [r4, r11, lsl #3]"},
        {0xF834, 0xE295, "ldrht lr, [r4, #0x95]"},
        {0xF89F, 0xF066, "pld [pc, #0x66]"},
        {0xF896, 0xF992, "pld [r6, #+0x992]"},
        {0xE9D3, 0x4501, "ldrd r4, r5, [r3, #4]"},
        {0xE8D2, 0xF00A, "tbb [r2, r10]"},
        {0xE8D2, 0xF01A, "tbh [r2, r10, lsl #1]"},
        {0xE853, 0x2F01, "ldrex r2, [r3, #4]"},
        {0xE8C1, 0x2374, "strexd r4, r2, r3, [r1]"},
        {0xE9BD, 0xC000, "rfeia sp!"},
        {0xE82D, 0xC013, "srsdb #19!"},
        {0xE95F, 0x0100, "ldrd r0, r1, [pc, #-0]"},
        {0xE9DF, 0x0102, "ldrd r0, r1, 0x0000100C"},
        // Coprocessor literals use the aligned Thumb PC (second halfword's address + 2).
        {0xED9F, 0x3A03, "vldr s6, 0x00001010"},
        {0xED9F, 0x3503, "ldc p5, c3, 0x00001010"},
    };
    Dis d;
    for (const Case &c : cases)
        EXPECT_EQ(d.thumb({c.hw1, c.hw2}), c.expected) << std::hex << c.hw1 << " " << c.hw2;
    // PC-relative doublewords take the word-aligned PC, as objdump shows them.
    EXPECT_EQ(d.thumb({0xE9DF, 0x4501}, 0x1002), "ldrd r4, r5, 0x00001008");
    EXPECT_EQ(d.thumb({0xE9CF, 0x4501}, 0x1002), "strd r4, r5, 0x00001008");
    // From 0x1000 the PC is 0x1004 already, and from 0x1002 it is 0x1006 aligned down to 0x1004.
    // Adding 4 gives 0x1008 both times.
    EXPECT_EQ(d.thumb({0xE9DF, 0x4501}, 0x1000), "ldrd r4, r5, 0x00001008");
}

TEST(DisassemblerStdout, OneLinePerCallWithTheFirstHalfwordEmpty)
{
    ARMDisassembler d(ARM::v7A, ARM::unknownCoreType);
    testing::internal::CaptureStdout();
    d.disassembleToStdout(true, 0x1000, 0xE0810002);
    // The two halves have to come in this order on the same object: this call prints only an empty
    // line and remembers the halfword, and the next one prints the whole instruction.
    d.disassembleToStdout(false, 0x1000, 0xF04F);
    d.disassembleToStdout(false, 0x1002, 0x31FF);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "add r0, r1, r2\n\nmov.w r1, #0xFFFFFFFF\n");
}

// Symbol names come from outside (ELF files): a label must never run past the line buffer.
struct FakeLocator : ARMAssemblyLocator {
    std::string name;
    unsigned value = 0;
    // Answers every address with the same symbol, whichever file is passed. With an empty name
    // both outputs are left as they were, which stands for an address without a symbol.
    void getAssemblyLocation(ElfDwarfFile *, unsigned, QString &n, unsigned &a) override
    {
        if (!name.empty()) {
            n = QString::fromLatin1(name.c_str());
            a = value;
        }
    }
};

TEST(DisassemblerLabels, SymbolNamesAfterAddresses)
{
    FakeLocator locator;
    MyARMInstructionSetDisassembler d(&locator, ARM::v7A);
    auto *file = reinterpret_cast<ElfDwarfFile *>(&locator); // opaque: only passed through
    char line[ARMInstructionSetDisassembler::kLineSize];
    bool second = false;

    locator.name = "main";
    locator.value = 0x8000;
    d.disassemble(true, 0x8000, 0xEBFFFFFE, line, second); // bl 0x8000
    EXPECT_STREQ(line, "bl 0x00008000"); // labels off, no file
    // A file alone must not bring up labels. The name appears only once m_showLabels is set as
    // well, so the three calls turn on one condition at a time.
    d.m_elfFile = file;
    d.disassemble(true, 0x8000, 0xEBFFFFFE, line, second);
    EXPECT_STREQ(line, "bl 0x00008000");
    d.m_showLabels = true;
    d.disassemble(true, 0x8000, 0xEBFFFFFE, line, second);
    EXPECT_STREQ(line, "bl 0x00008000 <main>");
    // The target is 0x800C + 8 + 2 * 4 = 0x801C. It lies 0x1C past the symbol at 0x8000, so the
    // offset is added to the name; the bl above hits the symbol exactly and shows none.
    d.disassemble(true, 0x800C, 0xEA000002, line, second); // b 0x801C
    EXPECT_STREQ(line, "b 0x0000801C <main+0x1C>");
    locator.name.clear();
    d.disassemble(true, 0x800C, 0xEA000002, line, second);
    EXPECT_STREQ(line, "b 0x0000801C");
}

TEST(DisassemblerLabels, LongNamesAreCutToTheBufferAndTerminated)
{
    FakeLocator locator;
    // Longer than the largest buffer tried below, so the name has to be cut at every size.
    locator.name.assign(5000, 'x');
    locator.value = 0x8000;
    MyARMInstructionSetDisassembler d(&locator, ARM::v7A);
    d.m_elfFile = reinterpret_cast<ElfDwarfFile *>(&locator);
    d.m_showLabels = true;
    // The size 1 leaves room for the terminator only, so the line must then be empty. At 20 not
    // even the address with a shortened label fits.
    for (std::size_t size : {std::size_t(1024), std::size_t(40), std::size_t(20), std::size_t(1)}) {
        // The 16 extra bytes behind the stated size are filled with '#' as a guard. They belong to
        // the vector, so a write just past the limit is caught by the loop below instead of
        // damaging other memory.
        std::vector<char> buffer(size + 16, '#');
        bool second = false;
        d.disassemble(true, 0x800C, 0xEA000002, buffer.data(), size, second);
        const std::string line(buffer.data());
        EXPECT_LT(line.size(), size) << size;
        for (std::size_t i = size; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], '#') << "written past the buffer of " << size;
        // From 40 bytes on there is room for the address, part of the name and the offset. The cut
        // has to fall inside the name, so that "+0x1C>" still closes the label.
        if (size >= 40) {
            // rfind with start position 0 can match only at the beginning, so this is a prefix
            // test.
            EXPECT_EQ(line.rfind("b 0x0000801C <xxx", 0), 0u) << line;
            EXPECT_EQ(line.substr(line.size() - 6), "+0x1C>") << line;
        }
    }
}

} // namespace
