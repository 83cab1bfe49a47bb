@ A compare and a compare after it under a condition on the first one's flags (CMP then CMPcc,
@ as conditions joined by && or || are built) on a core without Thumb-2 (ARMv5TE): every
@ condition code, each compare of an immediate or of a register shifted left, on pseudo-random
@ operands and edge values (equal, one apart, signed overflow), the flags read after them and
@ by conditional operations; before a B that leaves the block, in a loop of one block (the
@ divisor's shifts of the division routines); near misses: a conditional first compare, a
@ second one shifting right, by a register or a CMN. The IRQ handler counts in memory.
#include "armvectors.inc"

@ New operands from the pseudo-random state (r10): r1 to r4, some of them equal, one apart or
@ the largest signed value; then \first and \second (the MRS after them ends the block), and
@ the flags mixed into r11 with a conditional operation under each condition.
    .macro pair first, second
    mla r10, r12, r10, r0
    mov r1, r10, lsr #3
    eor r2, r10, r10, ror #13
    mov r3, r10, ror #7
    and r4, r10, #0xFF
    tst r10, #0x300
    moveq r2, r1
    tst r10, #0xC00
    addeq r4, r3, #1
    tst r10, #0x3000
    mvneq r1, #0x80000000
    \first
    \second
    addhi r11, r11, #3
    eorlt r11, r11, r1
    mrs r9, cpsr
    eor r11, r11, r9, lsr #28
    add r11, r11, r11, lsl #3
    .endm

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r10, =0x2545F491
    ldr r12, =0x41C64E6D
    mov r11, #0
    b loop
    .ltorg
loop:
    add r0, r0, #1
    @ Immediate then register, register then immediate, both registers, both immediates.
    .irp cond, eq, ne, cs, cc, mi, pl, vs, vc, hi, ls, ge, lt, gt, le
    pair "cmp r1, #0x100", "cmp\cond r2, r3"
    pair "cmp r1, r2", "cmp\cond r3, #0x7F"
    pair "cmp r1, r2, lsl #1", "cmp\cond r3, r4, lsl #4"
    pair "cmp r4, #0x80", "cmp\cond r3, #0x80000000"
    .endr
    @ Near misses: a conditional first compare, a second shifting right, by a register, a CMN.
    pair "cmpne r1, r2", "cmpcc r3, r4"
    pair "cmp r1, r2", "cmpcc r3, r4, lsr #1"
    pair "cmp r1, r2", "cmpcc r3, r4, lsl r0"
    pair "cmp r1, r2", "cmncc r3, r4"
    pair "cmp r1, r2", "cmpcc r3, r4, rrx"
    @ Before a B that leaves the block, taken and not.
    pair "cmp r1, r3", "cmpcc r2, r4"
    mla r10, r12, r10, r0
    mov r1, r10, lsr #1
    mov r2, r10, ror #3
    cmp r1, #0x10000000
    cmpcc r2, r1
    bcc 1f
    add r11, r11, #5
1:  eor r11, r11, r11, ror #11
    @ The divisor's shifts: a loop of one block on the pair.
    mla r10, r12, r10, r0
    mov r4, r10, lsr #1         @ dividend
    and r1, r10, #0xFF
    add r1, r1, #1              @ divisor
    mov r3, #1
2:  cmp r1, #0x10000000
    cmpcc r1, r4
    movcc r1, r1, lsl #4
    movcc r3, r3, lsl #4
    bcc 2b
3:  cmp r1, #0x80000000
    cmpcc r1, r4
    movcc r1, r1, lsl #1
    movcc r3, r3, lsl #1
    bcc 3b
    mrs r9, cpsr
    eor r11, r11, r9, lsr #28
    add r11, r11, r1
    eor r11, r11, r3, ror #5
    ldr r4, =0x8100
    str r11, [r4]
    b loop
    .ltorg
