@ A CMP of an immediate and a MOV or MOVS of a register shifted by an immediate under a condition
@ on its flags (CMP then MOVSNE, as the division routines' loops end) on a core without Thumb-2
@ (ARMv5TE): every condition code, each shift type (LSL, LSR, ASR, ROR, RRX, the amounts that
@ mean 32 and none), with and without S, the moved register being the shifted one or the
@ compared one, on pseudo-random operands and edge values (zero, equal, signed overflow), the
@ flags and registers read after them; in loops of one block (the division loops' end), before
@ a B that leaves the block; near misses: a conditional CMP, a CMP of a register, a CMN, a TST,
@ an MVN, a move shifted by a register; a second conditional MOV after the move (MOVSNE then
@ MOVNE), on the flags the first leaves, and its near misses. The IRQ handler counts in memory.
#include "armvectors.inc"

@ New operands from the pseudo-random state (r10): r1 (some times zero, equal to 0x80 or the
@ largest signed value), r2, r3 and r4; then \first, \second and \third if any (the MRS after
@ them ends the block), and the registers and flags mixed into r11 with conditional operations.
    .macro pair first, second, third=""
    mla r10, r12, r10, r0
    mov r1, r10, lsr #3
    mov r2, r10, ror #7
    eor r3, r10, r10, ror #13
    and r4, r10, #0xFF
    tst r10, #0x300
    moveq r1, #0
    tst r10, #0xC00
    moveq r1, #0x80
    tst r10, #0x3000
    mvneq r1, #0x80000000
    \first
    \second
    \third
    addhi r11, r11, #3
    eorlt r11, r11, r1
    eor r11, r11, r3
    add r11, r11, r1, ror #3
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
    .irp cond, eq, ne, cs, cc, mi, pl, vs, vc, hi, ls, ge, lt, gt, le
    pair "cmp r1, #0x80", "movs\cond r3, r2, lsr #4"
    pair "cmp r1, #0", "mov\cond r3, r2, lsl #3"
    pair "cmp r1, #0x80000000", "movs\cond r1, r1, asr #1"
    pair "cmp r4, #0x7F", "movs\cond r3, r2, rrx"
    .endr
    .irp second, "movsne r1, r1, lsr #4", "mvnne r1, r1, lsr #4", "movne r1, r1, lsr r4"
    pair "cmp r1, #0x80", "movsne r3, r2, lsr #4", "\second"
    .endr
    @ The other shifts, and the amounts that mean 32 and none.
    .irp cond, eq, cs, mi, hi, lt
    pair "cmp r1, #0x80", "movs\cond r3, r2, ror #9"
    pair "cmp r1, #1", "movs\cond r3, r2, lsr #32"
    pair "cmp r4, #0x80", "movs\cond r3, r2, asr #32"
    pair "cmp r1, #0x80", "movs\cond r3, r2"
    .endr
    @ A second conditional MOV after the move, on the flags the first leaves: every shift type,
    @ the same condition and others (near misses, a MOVS, an MVN and a shift by a register,
    @ after the moves alone).
    .irp cond, eq, ne, cs, cc, hi, lt
    pair "cmp r1, #0x80", "movs\cond r3, r2, lsr #4", "movne r1, r1, lsr #4"
    pair "cmp r1, #0", "mov\cond r3, r2, lsl #3", "mov\cond r1, r3, asr #2"
    pair "cmp r4, #0x7F", "movs\cond r3, r2, ror #3", "movcs r1, r2, ror #7"
    pair "cmp r4, #0x80", "movs\cond r3, r2, asr #32", "movmi r1, r1, rrx"
    .endr
    @ Near misses: a conditional CMP, a CMP of a register, a CMN, a TST, an MVN, a move shifted
    @ by a register.
    pair "cmpne r1, #0x80", "movscc r3, r2, lsr #1"
    pair "cmp r1, r2", "movscc r3, r2, lsr #1"
    pair "cmn r1, #0x80", "movscc r3, r2, lsr #1"
    pair "tst r1, #0x80", "movsne r3, r2, lsr #1"
    pair "cmp r1, #0x80", "mvnsne r3, r2, lsr #1"
    pair "cmp r1, #0x80", "movsne r3, r2, lsr r4"
    @ Before a B that leaves the block, taken and not.
    mla r10, r12, r10, r0
    mov r1, r10, lsr #30
    mov r2, r10
    cmp r1, #2
    movscs r2, r2, lsr #3
    bne 1f
    add r11, r11, #5
1:  eor r11, r11, r2
    @ The division loops' end: loops of one block, left by the compare or by the move.
    mla r10, r12, r10, r0
    and r5, r10, #31
    mov r3, #1
    mov r3, r3, lsl r5          @ the bit
    mov r1, r10                 @ the divisor
    and r6, r10, #0x700         @ the dividend, zero at times
2:  cmp r6, #0
    movsne r3, r3, lsr #4
    movne r1, r1, lsr #4
    bne 2b
    mrs r9, cpsr
    eor r11, r11, r9, lsr #28
    add r11, r11, r1
    eor r11, r11, r3, ror #5
    mla r10, r12, r10, r0
    and r5, r10, #31
    mov r3, #1
    mov r3, r3, lsl r5
    mov r1, r10
    and r6, r10, #0x7
3:  sub r6, r6, #1
    cmp r6, #0
    movsne r3, r3, lsr #2
    movne r1, r1, lsr #2
    bne 3b
    mrs r9, cpsr
    eor r11, r11, r9, lsr #28
    add r11, r11, r1
    eor r11, r11, r3, ror #5
    add r11, r11, r6
    ldr r4, =0x8100
    str r11, [r4]
    b loop
    .ltorg
