@ Flags that are set and then written again before anything reads them, inside ARM-state blocks
@ on a core without Thumb-2 (ARMv5TE): an operation that sets the flags (with an immediate, a
@ shifted register and a register shifted by a register; logical and arithmetic) followed by a
@ compare or an arithmetic operation that writes all four, with other operations, multiplies
@ and long multiplies between them, at the block's end and before it, in a loop of one block;
@ and near misses whose flags are seen: an ADC, an RRX, a conditional operation, a load (which
@ an observer may abort), a side exit, a CLZ, a store over the instruction ahead between them,
@ and writers that read the carry, write only some flags or are conditional. The flags are
@ read after each case. The IRQ handler counts in memory.
#include "armvectors.inc"

@ New operands from the pseudo-random state (r8), some of them edge values, then \body (its
@ own block: the MRS after it ends the block), then the flags and results mixed into r9.
    .macro case a, b, c, d, e
    mla r8, r10, r8, r0
    mov r2, r8, lsr #3
    eor r3, r8, r8, ror #11
    tst r8, #0x300
    moveq r3, r2                @ equal operands
    tst r8, #0xC00
    mvneq r2, #0x80000000       @ the largest signed value: overflows
    mrs r7, cpsr
    bic r7, r7, #0xF0000000
    orr r7, r7, r8, lsl #28     @ pseudo-random flags before the case
    msr cpsr_f, r7
    \a
    \b
    \c
    \d
    \e
    mrs r7, cpsr
    eor r9, r9, r7, ror #3
    add r9, r9, r1
    eor r9, r9, r4, lsl #1
    add r9, r9, r5, ror #5
    .endm

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r8, =0x2545F491
    ldr r10, =0x41C64E6D
    mov r9, #0
    mov r4, #0
    mov r5, #0
loop:
    add r0, r0, #1
    @ Dead: the writer follows at once, after others, or is the block's last entry.
    case "movs r1, r2, lsr #3", "cmp r1, r3"
    case "ands r1, r2, #0xF0", "add r4, r4, r1", "subs r5, r3, #1", "add r4, r4, #3"
    case "eors r1, r2, r3, ror r0", "mul r4, r1, r2", "cmn r4, r3"
    case "adds r1, r2, r3", "rsbs r4, r1, #0", "eor r5, r5, r4"
    case "tst r2, #1", "teq r3, r2, lsl #4", "cmp r2, r3, lsl #2"
    case "subs r1, r2, r3", "umull r4, r5, r1, r2", "adds r4, r4, r5"
    case "movs r1, r2, asr r3", "orrs r4, r1, r3", "smull r4, r5, r1, r3", "subs r5, r5, r4, lsr #7"
    case "cmp r2, r3", "bic r1, r2, #7", "add r1, r1, r3, lsl #2", "rsb r4, r1, r2", "cmp r1, r4"
    @ Seen: something between them reads the flags, or may leave the block.
    case "adds r1, r2, r3", "adc r4, r4, r2", "cmp r1, r4"
    case "subs r1, r2, r3", "sbc r4, r4, r3", "cmp r1, r4"
    case "subs r1, r2, r3", "mov r4, r5, rrx", "cmp r1, r4"
    case "cmp r2, r3", "addhi r4, r4, #1", "cmp r4, r5"
    case "cmp r2, r3", "movlt r4, r2", "cmp r4, r3"
    case "adds r1, r2, r3", "clz r4, r1", "cmp r1, r4"
    case "adds r1, r2, r3", "and r11, r8, #0x1FC", "add r11, r11, #0x9000", "ldr r4, [r11]", "cmp r1, r4"
    case "adds r1, r2, r3", "and r11, r8, #0x1FC", "add r11, r11, #0x9000", "str r2, [r11]", "cmp r1, r2"
    @ Seen: the writer reads the carry, writes only N, Z and C, or is conditional.
    case "adds r1, r2, r3", "adcs r4, r2, r3"
    case "subs r1, r2, r3", "cmp r4, r3, rrx"
    case "adds r1, r2, r3", "ands r4, r1, #3"
    case "subs r1, r2, r3", "movs r4, r1, lsl #1"
    case "subs r1, r2, r3", "cmpne r1, r5"
    case "adds r1, r2, r3", "rscs r4, r1, r3"
    @ Seen: a side exit between them, taken and not.
    case "cmp r2, r3", "bhi 1f", "add r4, r4, #1", "cmp r4, r5", "1:"
    @ Seen: a store over the instruction ahead (a compare or an addition in turn, every 32nd
    @ pass; else to data) ends the block after it; the compare written is a writer only from
    @ the next run of the block on.
    tst r8, #0x1000
    ldreq r6, =0xE1510004       @ cmp r1, r4
    ldrne r6, =0xE2844001       @ add r4, r4, #1
    ldr r11, =0x8300
    tst r0, #31
    adreq r11, 2f
    case "adds r1, r2, r3", "str r6, [r11]", "2: cmp r1, r4", "add r5, r5, #1"
    @ A loop of one block whose shift's flags the SUBS writes again at every turn; its last
    @ turn's SUBS leaves the flags.
    and r6, r8, #15
    add r6, r6, #1
    mov r1, r2
3:  movs r1, r1, lsr #1
    add r4, r4, r1
    subs r6, r6, #1
    bne 3b
    mrs r7, cpsr
    eor r9, r9, r7, ror #3
    @ The same loop with an ADC between them: the shift's carry is seen.
    and r6, r8, #15
    add r6, r6, #1
    mov r1, r3
4:  movs r1, r1, lsr #1
    adc r4, r4, r1
    subs r6, r6, #1
    bne 4b
    mrs r7, cpsr
    eor r9, r9, r7, ror #3
    ldr r4, =0x8100
    str r9, [r4]
    b loop
    .ltorg
