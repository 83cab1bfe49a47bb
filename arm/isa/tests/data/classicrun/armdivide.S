@ The step of the shift-and-subtract division loops on a core without Thumb-2 (ARMv5TE):
@ CMP Rn, Rm, <shift>; SUBCS Rn, Rn, Rm, <shift>; ORRCS Rd, Rd, Rs, <shift>, with LSR by 1, 2,
@ 3 and 32 (LSR #0), LSL, ASR and ROR, the compare passing and failing, the ORR's shifted
@ register the one the SUB writes, and near misses that are not the step (another condition,
@ another shift in the SUB, another register, RRX), in a division loop of one block and in
@ straight code, each followed by an instruction that reads the flags. The IRQ handler counts in
@ memory.
#include "armvectors.inc"

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r10, =0x12345679
    mov r11, #0
pass:
    add r0, r0, #1
    @ A dividend and divisor from a pseudo-random sequence.
    ldr r4, =1103515245
    mul r10, r4, r10
    add r10, r10, #12288
    add r10, r10, #57
    mov r4, r10, lsr #3         @ dividend
    and r5, r0, #0xFF
    add r5, r5, #1              @ divisor
    @ The division loop as libgcc builds it: the divisor and bit shifted up, then four steps
    @ a turn.
    mov r3, #1
    mov r1, r5
1:  cmp r1, #0x10000000
    cmpcc r1, r4
    movcc r1, r1, lsl #4
    movcc r3, r3, lsl #4
    bcc 1b
    mov r2, #0
2:  cmp r4, r1
    subcs r4, r4, r1
    orrcs r2, r2, r3
    cmp r4, r1, lsr #1
    subcs r4, r4, r1, lsr #1
    orrcs r2, r2, r3, lsr #1
    cmp r4, r1, lsr #2
    subcs r4, r4, r1, lsr #2
    orrcs r2, r2, r3, lsr #2
    cmp r4, r1, lsr #3
    subcs r4, r4, r1, lsr #3
    orrcs r2, r2, r3, lsr #3
    cmp r4, #0
    movsne r3, r3, lsr #4
    movne r1, r1, lsr #4
    bne 2b
    add r11, r11, r2
    eor r11, r11, r4, lsl #7
    @ Straight steps with other shifts, the ORR's register the one the SUB writes, the flags
    @ read after them (ADC), and near misses.
    mov r6, r10
    mov r7, r10, ror #13
    cmp r6, r7, lsr #0          @ LSR #32: 0
    subcs r6, r6, r7, lsr #0
    orrcs r8, r8, r6, lsl #3    @ reads the difference
    adc r11, r11, r8
    cmp r6, r7, lsl #2
    subcs r6, r6, r7, lsl #2
    orrcs r8, r8, r7, asr #5
    adc r11, r11, r6
    cmp r7, r6, asr #1
    subcs r7, r7, r6, asr #1
    orrcs r9, r9, r7, ror #9
    adc r11, r11, r9
    cmp r6, r7, ror #3
    subcs r6, r6, r7, ror #3
    orrcs r9, r9, r6, rrx       @ RRX: not the step
    adc r11, r11, r6
    cmp r6, r7, rrx             @ RRX in the compare: the SUB's reads the compare's carry
    subcs r6, r6, r7, rrx
    orrcs r9, r9, r7
    adc r11, r11, r6
    cmp r6, r7, lsr #4
    subcc r6, r6, r7, lsr #4    @ another condition
    orrcc r9, r9, r7
    adc r11, r11, r9
    cmp r6, r7, lsr #4
    subcs r6, r6, r7, lsr #5    @ another shift
    orrcs r9, r9, r7
    adc r11, r11, r6
    cmp r6, r7
    subcs r8, r6, r7            @ another destination
    orrcs r9, r9, r8
    adc r11, r11, r8
    eor r11, r11, r6
    eor r11, r11, r7, lsl #1
    eor r11, r11, r8, lsl #2
    eor r11, r11, r9, lsl #3
    ldr r4, =0x8100
    str r11, [r4]
    b pass
    .ltorg
