@ Cortex-M3 blocks whose flag-setting operations have their flags written again before anything
@ reads them (a fast block does not compute those), beside ones whose flags something does read:
@ a later partial writer (LSLS keeps V, MOVS keeps C and V, and so do ORRS.W, TST.W and ANDS.W
@ of an immediate without a carry of its own; shifts by 32 and by other immediates read no flag),
@ a carry reader (ADCS, RRX, LSLS #0), MRS APSR, a
@ conditional branch, an IT and the instructions under it, and, between the writer and the next
@ one, a load that faults, a device read that raises a line and a store that pends PendSV, each
@ of which stacks the flags. The operands come from the pass number shifted to the top, so that
@ every flag changes from pass to pass.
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
    ldr r6, =0x20010                @ refuses every access (a bus fault, taken as HardFault)
    ldr r9, =0x20000                @ the device: every eighth read raises a line
    ldr r10, =0x8100                @ plain data
    ldr r11, =0xE000ED04            @ ICSR
    movw r8, #1200
pass:
    lsls r7, r0, #23                @ the pass number at the top: N, Z, C, V change
    adds r7, r7, r0
    @ Every writer dead but the compare: MOVS, ADDS, SUBS, LSLS, ANDS, EORS, MULS, TST, CMN.
    movs r1, r0
    adds r1, #3
    subs r2, r1, r0
    lsls r3, r1, #2
    ands r3, r1
    eors r3, r7
    muls r3, r2
    tst r3, r7
    cmn r3, r7
    cmp r2, #3
    bne bad
    @ Partial writers, each in a block of its own: LSLS keeps the V of ADDS, MOVS keeps C and
    @ V; a conditional branch reads them.
    adds r1, r7, r7
    lsls r2, r1, #1
    bvc 1f
    adds r4, #1
1:  adds r1, r7, r7
    movs r2, r0
    bcc 1f
    adds r4, #2
    @ Shifts by an immediate but LSL #0 take their carry from the bits shifted out and read no
    @ flag (LSRS and ASRS #0 shift by 32): the ADDS before each keeps only the V that BVC reads,
    @ BCC reads the carry of ASRS #32 (bit 31). MOVS of a register (LSLS #0) keeps the carry of
    @ the LSLS before it, which BCC reads: that LSLS is not dead.
1:  adds r1, r7, r7
    lsrs r2, r1, #32
    bvc 1f
    adds r4, #1
1:  adds r1, r7, r7
    asrs r2, r1, #32
    bcc 1f
    adds r4, #2
1:  lsls r1, r7, #3
    movs r2, r0
    bcc 1f
    adds r4, #4
    @ The same for a logical operation of a shifted register: ANDS.W by LSR #1 reads no flag,
    @ ANDS.W by LSL #0 keeps the carry of the LSLS before it.
1:  adds r1, r7, r7
    ands.w r2, r1, r7, lsr #1
    bvc 1f
    adds r4, #8
1:  lsls r1, r7, #5
    ands.w r2, r1, r7
    bcc 1f
    adds r4, #16
    @ Carry readers after a writer: ADCS, RRX, ORRS.W #1 (its carry the flag's).
1:  adds r1, r7, r7
    adcs r2, r7
    add r4, r4, r2
    b 1f
1:  adds r1, r7, r7
    rrx r3, r1
    add r4, r4, r3
    b 1f
1:  adds r1, r7, r7
    orrs r2, r1, #1
    bcc 1f
    adds r4, #4
1:  adds r1, r7, r7
    orrs r2, r1, #1                 @ dead itself, so the ADDS before it is too
    cmp r2, r7
    bhi 1f
    adds r4, #8
    @ Logical operations of an immediate that gives no carry of its own (TST.W, ANDS.W) keep
    @ the C and V of the ADDS before them, set and clear from pass to pass: ADCS, BVC and an
    @ IT read them.
1:  adds r1, r7, r7
    tst.w r1, #1
    adcs r2, r7
    add r4, r4, r2
    adds r1, r7, r7
    ands.w r3, r1, #0x70
    bvc 1f
    adds r4, #16
1:  adds r1, r7, r7
    ands.w r3, r1, #0x70
    itt cs
    addcs r4, #32
    adccs r4, r4, r3
    @ Thumb-2 writers and tests, dead before a compare: ADDS.W, SUBS.W of a shifted register,
    @ TST.W, TEQ.W, CMN.W of an immediate, then a 32-bit compare and branch.
1:  adds.w r1, r7, #0x1000
    subs.w r2, r1, r7, lsl #1
    tst.w r2, #0xFF00
    teq.w r1, r2
    cmn.w r1, #7
    cmp.w r1, r7
    blo.w bad
    @ Flags left at a block's end, read by MRS in the next.
    adds r1, r7, r7
    lsls r2, r1, #1
    b 1f
1:  mrs r5, apsr
    add r4, r4, r5, lsr #28
    @ A compare after dead writers, read under IT.
    adds r1, r7, r0
    subs r2, r7, #1
    cmp r1, r2
    ite hi
    addhi r4, #1
    subls r4, #1
    @ A writer, then a load that faults (its handler runs with the writer's flags, and stacks
    @ them), then the next writer: the first is not dead.
    adds r1, r7, r7
    ldr.w r2, [r6]
    cmp r1, r7
    bne 1f
    adds r4, #1
1:  adds r1, r7, r7
    ldr.w r2, [r6, #4]
    bvc 1f
    adds r4, #2
    @ A device read that raises a line now and then, between a writer and the next.
1:  subs r1, r7, r0
    ldr r2, [r9]
    cmp r1, r0
    bne 1f
    adds r4, #1
1:  subs r1, r0, r7
    ldr r2, [r9, #4]
    adds r3, r1, r7
    bcc 1f
    adds r4, #2
    @ A store that pends PendSV between a writer and the next, on every eighth pass.
1:  ands r2, r0, #7
    bne nopend
    mov.w r3, #0x10000000
    adds r1, r7, r7
    str r3, [r11]
    cmp r1, r7
    bhi nopend
    adds r4, #1
nopend:
    @ A loop whose block counts down with dead writers before its SUBS and BNE.
    and r2, r0, #7
    adds r2, #1
turn:
    adds r1, r2, r7
    lsls r3, r1, #3
    add r4, r4, r3
    subs r2, #1
    bne turn
    str r4, [r10]
    adds r0, #1
    cmp r0, r8
    bne pass
    bkpt #0
bad:
    movs r0, #0
    bkpt #1
    .ltorg
