@ Division steps in a row (CMP, SUBCS, ORRCS on one dividend and one quotient) in straight code
@ on a core without Thumb-2 (ARMv5TE): two, three, four and five in a row, the first shifting
@ left by 0 or right, the flags of the last read after them or written again, and near misses
@ that end a row or keep it from starting: another dividend, quotient or destination, the
@ dividend or the quotient as the divisor or the bit, the dividend as the quotient, another
@ shift, a first step by ASR. Each case's results and flags are mixed into r11. The IRQ handler
@ counts in memory.
#include "armvectors.inc"

@ A step: CMP, SUBCS and ORRCS with the shift \s, on dividend \d, quotient \q, divisor \m and
@ bit \b (the SUB's destination \t).
    .macro step d, q, m, b, s, t=
    .ifb \t
    cmp \d, \m, \s
    subcs \d, \d, \m, \s
    .else
    cmp \d, \m, \s
    subcs \t, \d, \m, \s
    .endif
    orrcs \q, \q, \b, \s
    .endm

@ New operands from the pseudo-random state (r10): the dividend r4, the divisor r1 (shifted up
@ as the loops shift it), the bit r3, the quotient r2, and r5 to r8 beside them.
    .macro operands
    mla r10, r12, r10, r0
    mov r4, r10, lsr #2
    and r1, r10, #0xFF
    add r1, r1, #1
    and r3, r10, #0x700
    mov r3, r3, lsr #8
    add r3, r3, #16
    mov r1, r1, lsl r3
    mov r9, #1
    mov r3, r9, lsl r3
    mov r2, #0
    mov r5, r10, ror #7
    mov r6, r10, lsr #11
    mov r7, r1, lsl #2
    mov r8, r10, ror #19
    .endm

@ The results and the flags into r11 (the MRS ends the block before it).
    .macro mix
    eor r11, r11, r4
    add r11, r11, r2, ror #3
    eor r11, r11, r5, lsl #1
    add r11, r11, r6, ror #9
    eor r11, r11, r8, lsl #5
    mrs r9, cpsr
    eor r11, r11, r9, lsr #28
    .endm

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r10, =0x12345679
    ldr r12, =1103515245
    mov r11, #0
pass:
    add r0, r0, #1
    @ Two, the flags of the last read by an ADC.
    operands
    step r4, r2, r1, r3, "lsl #0"
    step r4, r2, r1, r3, "lsr #1"
    adc r11, r11, r4
    mix
    @ Three from a shift right, the flags of the last left to the MRS.
    operands
    step r4, r2, r1, r3, "lsr #1"
    step r4, r2, r1, r3, "lsr #2"
    step r4, r2, r1, r3, "lsr #3"
    mix
    @ Five: a row of four and a single step; the flags written again by a compare.
    operands
    step r4, r2, r1, r3, "lsl #0"
    step r4, r2, r1, r3, "lsr #1"
    step r4, r2, r1, r3, "lsr #2"
    step r4, r2, r1, r3, "lsr #3"
    step r4, r2, r1, r3, "lsr #4"
    cmp r4, #0
    adc r11, r11, r2
    mix
    @ Another dividend in the second step: the row ends there.
    operands
    step r4, r2, r1, r3, "lsl #0"
    step r5, r2, r1, r3, "lsr #1"
    step r4, r2, r1, r3, "lsr #2"
    step r4, r2, r1, r3, "lsr #3"
    adc r11, r11, r4
    mix
    @ Another quotient in the second step.
    operands
    step r4, r2, r1, r3, "lsl #0"
    step r4, r6, r1, r3, "lsr #1"
    step r4, r2, r1, r3, "lsr #2"
    mix
    @ The second SUB writes another register.
    operands
    step r4, r2, r1, r3, "lsl #0"
    step r4, r2, r1, r3, "lsr #1", r8
    step r4, r2, r1, r3, "lsr #2"
    mix
    @ The bit is the dividend, then the divisor the quotient, then the bit the quotient.
    operands
    step r4, r2, r1, r3, "lsl #0"
    step r4, r2, r1, r4, "lsr #1"
    step r4, r2, r1, r3, "lsr #2"
    mix
    operands
    step r4, r2, r1, r3, "lsl #0"
    step r4, r2, r2, r3, "lsr #1"
    step r4, r2, r1, r3, "lsr #2"
    mix
    operands
    step r4, r2, r1, r3, "lsl #0"
    step r4, r2, r1, r2, "lsr #1"
    step r4, r2, r1, r3, "lsr #2"
    mix
    @ The divisor is the dividend.
    operands
    step r4, r2, r1, r3, "lsl #0"
    step r4, r2, r4, r3, "lsr #1"
    step r4, r2, r1, r3, "lsr #2"
    mix
    @ The dividend is the quotient.
    operands
    step r4, r4, r1, r3, "lsl #0"
    step r4, r4, r1, r3, "lsr #1"
    mix
    @ A second step shifting left, a first step by ASR, the divisor and the bit one register.
    operands
    step r4, r2, r1, r3, "lsl #0"
    step r4, r2, r1, r3, "lsl #1"
    step r4, r2, r1, r3, "lsr #2"
    step r4, r2, r1, r3, "lsr #3"
    mix
    operands
    step r4, r2, r5, r3, "asr #1"
    step r4, r2, r1, r3, "lsr #1"
    step r4, r2, r7, r7, "lsr #2"
    mix
    ldr r4, =0x8100
    str r11, [r4]
    b pass
    .ltorg
