@ Cortex-M3 loops whose blocks divide by constants as a compiler does for a signed divisor: SMULL
@ of the magic number and the dividend, the dividend's sign (ASR #31 into a register of its own),
@ and RSB of the sign from the product's high word shifted right (ASR #k), the quotient. The
@ groups take registers over: the low word over the dividend, the sign over the high word, the
@ quotient over the low word, the high word, the sign or the dividend, an RSB of another
@ register than the high word or from another than the sign; the shifts are 1, 2, 3 and 31, and
@ one group comes right before the block's tail. Beside them near misses: a sign by ASR #30, an
@ ASR #32 (its amount encoded 0), an LSR, UMULL, RSBS whose flags a conditional instruction
@ reads, SUB in place of RSB, an instruction between. The dividends and the magic numbers come
@ from two generators (negative half the time); one pass in eight takes 0x80000000 and
@ 0x7FFFFFFF. Each pass folds its results into r4 and stores it.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    movs r0, #0
    movs r4, #0
    ldr r6, =0x8100                 @ plain data
    ldr r9, =0x2545F491             @ the dividends' state
    ldr r10, =0x4EC4EC4F            @ the magic numbers' state
pass:
    movs r5, #12
turn:
    ldr r7, =1664525
    ldr r8, =1013904223
    mla r9, r9, r7, r8
    ldr r7, =22695477
    mla r10, r10, r7, r8
    mov r3, r9
    mov r12, r10
    and r1, r0, #7
    cmp r1, #7
    itt eq
    moveq r3, #0x80000000
    mvneq r12, #0x80000000
    @ The plain group, shift 2.
    smull r1, r2, r12, r3
    asr.w r7, r3, #31
    rsb r1, r7, r2, asr #2
    add r4, r4, r1
    @ The low word over the dividend: the sign is that of the low word.
    mov r8, r3
    smull r8, r2, r8, r12
    asr.w r7, r8, #31
    rsb r8, r7, r2, asr #1
    eor r4, r4, r8
    @ The sign over the high word, the quotient over the sign, shift 31.
    smull r1, r2, r3, r12
    asr.w r2, r3, #31
    rsb r2, r2, r2, asr #31
    add r4, r4, r2
    @ The quotient over the dividend, shift 3.
    mov r8, r3
    smull r1, r2, r12, r8
    asr.w r7, r8, #31
    rsb r8, r7, r2, asr #3
    eor r4, r4, r8, ror #7
    @ The quotient over the high word, and over the sign.
    smull r1, r2, r12, r3
    asr.w r7, r3, #31
    rsb r2, r7, r2, asr #2
    add r4, r4, r2
    add r4, r4, r1, ror #3
    smull r1, r2, r3, r12
    asr.w r7, r3, #31
    rsb r7, r7, r2, asr #1
    eor r4, r4, r7
    add r4, r4, r2
    @ The RSB of another register than the high word, and from another than the sign.
    smull r1, r2, r12, r3
    asr.w r7, r3, #31
    rsb r1, r7, r9, asr #2
    add r4, r4, r1
    smull r1, r2, r12, r3
    asr.w r7, r3, #31
    rsb r1, r3, r2, asr #2
    eor r4, r4, r1
    @ Near misses: ASR #30 for the sign; ASR #32; LSR; UMULL; RSBS with its flags read; SUB;
    @ an instruction between.
    smull r1, r2, r12, r3
    asr.w r7, r3, #30
    rsb r1, r7, r2, asr #2
    add r4, r4, r1
    smull r1, r2, r12, r3
    asr.w r7, r3, #31
    rsb r1, r7, r2, asr #32
    eor r4, r4, r1
    smull r1, r2, r12, r3
    asr.w r7, r3, #31
    rsb r1, r7, r2, lsr #2
    add r4, r4, r1
    umull r1, r2, r12, r3
    asr.w r7, r3, #31
    rsb r1, r7, r2, asr #2
    eor r4, r4, r1
    smull r1, r2, r12, r3
    asr.w r7, r3, #31
    rsbs r1, r7, r2, asr #2
    it mi
    addmi r4, r4, #0x100
    add r4, r4, r1
    smull r1, r2, r12, r3
    asr.w r7, r3, #31
    sub r1, r7, r2, asr #2
    eor r4, r4, r1
    smull r1, r2, r12, r3
    add r2, r2, r3
    asr.w r7, r3, #31
    rsb r1, r7, r2, asr #2
    add r4, r4, r1
    @ A group right before the tail: its quotient is added on the next turn (the flags are the
    @ SUBS's, which the group leaves alone).
    add r4, r4, r11
    subs r5, #1
    smull r1, r2, r3, r12
    asr.w r7, r3, #31
    rsb r11, r7, r2, asr #2
    bne turn
    add r4, r4, r11
    str r4, [r6]
    adds r0, #1
    cmp r0, #300
    bne pass
    bkpt #0
    .ltorg
