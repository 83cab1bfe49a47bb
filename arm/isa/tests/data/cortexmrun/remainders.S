@ Cortex-M3 loops whose blocks take remainders as a compiler does, a UDIV or SDIV and the MLS
@ after it that takes the divisor times the quotient from the dividend: unsigned with the
@ remainder over the quotient, signed into another register with the product's operands the
@ other way round, and a pair right before the block's tail. The divisors are 0 now and then
@ (with DIV_0_TRP set on one pass in four: the usage fault's handler steps over the divide),
@ SDIV meets 0x80000000 by -1, the dividends are negative half the time. Beside them near
@ misses: an MLS whose addend is not the dividend, a quotient in the dividend's or the
@ divisor's register, another product, an MLA, an instruction between, a pair under IT. A
@ device read between two pairs raises a line on every eighth read, and one pass in eight
@ runs with one MLS written over by the pass before it (its addend another register). Each
@ pass folds its results into r4 and stores it.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    ldr r1, =0xE000ED24             @ SHCSR: bus and usage faults enabled
    ldr r2, [r1]
    orr r2, r2, #0x60000
    str r2, [r1]
    ldr r1, =0xE000E100             @ NVIC_ISER0: external interrupts 0 and 1
    movs r2, #3
    str r2, [r1]
    movs r0, #0
    movs r4, #0
    ldr r6, =0x8100                 @ plain data
    ldr r9, =0x2545F491             @ the numbers' state
    ldr r10, =0x20000               @ the device
    ldr r11, =0xE000ED14            @ CCR
pass:
    @ DIV_0_TRP on passes 3 mod 4.
    ldr r2, [r11]
    bic r2, r2, #0x10
    and r3, r0, #3
    cmp r3, #3
    it eq
    orreq r2, r2, #0x10
    str r2, [r11]
    @ On passes 5 and 6 mod 8 the addend of the MLS at `patched` is changed (r3 to r9 and back).
    and r3, r0, #7
    cmp r3, #5
    it ne
    cmpne r3, #6
    bne unpatched
    ldr r2, =patched
    ldrh r1, [r2, #2]
    eor r1, r1, #0xA000             @ Ra r3 <-> r9
    strh r1, [r2, #2]
unpatched:
    movs r5, #16
    movs r1, #0
turn:
    add r4, r4, r1                  @ the last turn's remainder
    ldr r7, =1664525
    ldr r8, =1013904223
    mla r9, r9, r7, r8
    lsr r2, r9, #28                 @ 0..15: 0 one turn in 16
    udiv r1, r9, r2
    mls r1, r2, r1, r9              @ the remainder over the quotient
    add r4, r4, r1
    lsl r12, r9, #4
    asr r12, r12, #29               @ -4..3
    mov r3, r9
    tst r9, #0x3F0
    itt eq
    moveq r3, #0x80000000
    moveq r12, #-1
    sdiv r7, r3, r12
patched:
    mls r8, r7, r12, r3             @ another register, the product the other way
    eor r4, r4, r7
    add r4, r4, r8
    ldr r7, [r10]                   @ the device
    add r4, r4, r7
    @ Near misses.
    udiv r1, r9, r2
    mls r3, r2, r1, r12             @ the addend not the dividend
    add r4, r4, r3
    mov r3, r9
    udiv r3, r3, r2
    mls r3, r2, r3, r3              @ the quotient over the dividend
    add r4, r4, r3
    mov r1, r2
    udiv r1, r9, r1
    mls r1, r1, r1, r9              @ the quotient over the divisor
    add r4, r4, r1
    sdiv r1, r9, r12
    mls r1, r12, r12, r9            @ the divisor squared
    eor r4, r4, r1
    udiv r1, r9, r2
    mla r1, r2, r1, r9              @ MLA
    add r4, r4, r1
    udiv r1, r9, r2
    add r4, r4, #1
    mls r1, r2, r1, r9              @ an instruction between
    add r4, r4, r1
    cmp r2, #8
    itt hi
    udivhi r1, r9, r2
    mlshi r1, r2, r1, r9            @ under IT
    add r4, r4, r1
    @ A pair right before the tail: its remainder is added on the next turn.
    lsr r3, r9, #3
    udiv r1, r3, r2
    mls r1, r2, r1, r3
    subs r5, #1
    bne turn
    add r4, r4, r1
    str r4, [r6]
    adds r0, #1
    cmp r0, #200
    bne pass
    bkpt #0
    .ltorg
