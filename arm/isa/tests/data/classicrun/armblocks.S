@ ARM-state straight runs for a core without Thumb-2 (ARMv5TE), each run ending in a branch or
@ a write of the PC: every condition code on data processing, loads, stores and branches (the
@ flags set from the loop counter with MSR, so that all sixteen NZCV values come round), the
@ flag-setting forms with rotated immediates and immediate or register shifts by 0, 32 and
@ more, the PC as an operand and as the destination (jump tables, loads into the PC, pops),
@ unaligned words, write-back forms, accesses a memory observer may abort (0x9000-0x90FF), the
@ FIQ bank's registers, stores into the code ahead, a SWI and an undefined instruction whose
@ handlers change their banked r14. The IRQ handler counts in memory.
    .syntax unified
    .arch armv5te
    @ The flags after a flag-setting instruction, folded into r3.
    .macro fold
    adc r3, r3, r3
    addvs r3, r3, #0x10000
    addmi r3, r3, #0x100
    addeq r3, r3, #0x1000000
    .endm
    .text
    .arm
    .global vectors
vectors:
    b .                         @ reset
    b undef
    b swi
    b .                         @ prefetch abort
    b dabort
    b .
    b irq
    b .                         @ FIQ

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r12, =0x8000
    mov r9, #0
    mov r10, #0
    mov r11, #0
    mov r5, #0
    mov r6, #0
loop:
    add r0, r0, #1
    mov r1, r0, lsl #28         @ NZCV from the counter's low bits
    msr cpsr_f, r1
    moveq r2, #1
    movne r2, #2
    addcs r2, r2, #3
    addcc r2, r2, #4
    eormi r2, r2, #5
    eorpl r2, r2, #6
    orrvs r2, r2, #8
    orrvc r2, r2, #16
    subhi r2, r2, #1
    subls r2, r2, #2
    rsbge r2, r2, #100
    rsblt r2, r2, #200
    bicgt r2, r2, #1
    bicle r2, r2, #2
    addal r2, r2, #1
    str r2, [r12, #0x10]
    msr cpsr_f, r1
    ldreq r3, [r12, #0x10]
    strne r0, [r12, #0x14]
    ldrbcs r3, [r12, #0x11]
    strbcc r0, [r12, #0x15]
    ldrmi r3, [r12, r0, lsl #2]
    strpl r3, [r12, #0x18]
    ldrvs r4, [r12, #0x14]
    strvc r4, [r12, #0x1C]
    mulhi r3, r4, r0
    mlals r3, r4, r0, r3
    addge r3, r3, r4, lsl #1
    sublt r3, r3, r4, lsr #3
    strgt r3, [r12, #0x20]
    strle r4, [r12, #0x24]
    @ A branch on each condition, each skipping one instruction when taken.
    msr cpsr_f, r1
    beq 1f
    add r2, r2, #1
1:  bne 1f
    add r2, r2, #2
1:  bcs 1f
    add r2, r2, #3
1:  bcc 1f
    add r2, r2, #4
1:  bmi 1f
    add r2, r2, #5
1:  bpl 1f
    add r2, r2, #6
1:  bvs 1f
    add r2, r2, #7
1:  bvc 1f
    add r2, r2, #8
1:  bhi 1f
    add r2, r2, #9
1:  bls 1f
    add r2, r2, #10
1:  bge 1f
    add r2, r2, #11
1:  blt 1f
    add r2, r2, #12
1:  bgt 1f
    add r2, r2, #13
1:  ble 1f
    add r2, r2, #14
1:  bleq mark
    blne mark
    str r2, [r12, #0x28]

    @ Flag-setting forms on values that carry and overflow, each one's NZCV folded into r3.
    ldr r4, =0x7FFFFFFF
    mov r3, #0
    add r5, r5, r0, ror #5
    adds r5, r4, r5
    fold
    adcs r5, r5, r0, lsl #31
    fold
    sbcs r6, r5, r4
    fold
    rscs r6, r6, #0
    fold
    rsbs r7, r0, #0
    fold
    ands r7, r5, #0xF0000000    @ a rotated immediate: C from its bit 31
    fold
    ands r7, r5, #0x0FF00000    @ rotated, bit 31 clear
    fold
    orrs r7, r7, #3             @ not rotated: C stays
    fold
    eors r7, r7, r5, ror #3
    fold
    bics r7, r7, r6, lsr #32
    fold
    movs r8, r5, asr #32
    fold
    mvns r8, r6, rrx
    fold
    movs r8, r5, lsl #0         @ C stays
    fold
    movs r8, r6, lsr #1
    fold
    tst r0, #0x80000000
    fold
    teq r0, r5, lsl #0
    fold
    cmp r5, r6, asr #1
    fold
    cmn r5, r4
    fold
    subs r1, r0, #1
    fold
    sbc r3, r3, r1
    str r3, [r12, #0x30]
    mrs r3, cpsr
    str r3, [r12, #0x34]

    @ Register shifts by 0, 32, 33 and 255, their carries folded.
    and r1, r0, #3
    adr r2, amounts
    ldr r1, [r2, r1, lsl #2]
    mov r3, #0
    movs r7, r5, lsl r1
    fold
    add r3, r3, r7
    movs r7, r5, lsr r1
    fold
    add r3, r3, r7
    movs r7, r5, asr r1
    fold
    add r3, r3, r7
    movs r7, r5, ror r1
    fold
    add r3, r3, r7
    eor r3, r3, r6, ror r1
    rsc r3, r3, r6, lsl r1
    str r3, [r12, #0x38]

    @ The PC as an operand.
    add r1, pc, #4
    mov r2, pc
    add r3, r2, pc
    sub r3, r3, pc, lsl #1
    ldr r4, [pc, #-8]
    ldrb r7, [pc, #1]
    add r3, r3, r7
    str pc, [r12, #0x3C]
    add r3, r3, r4
    str r3, [r12, #0x40]

    @ The PC as the destination: a jump table, loads into the PC, a move, a pop.
    and r1, r0, #3
    add pc, pc, r1, lsl #2
    nop
    b 10f
    b 11f
    b 12f
    b 13f
10: add r2, r2, #1
    b 14f
11: ldr pc, =14f
12: adr r3, 14f
    mov pc, r3
13: adr r3, jumps
    ldr pc, [r3, r1, lsl #2]
14: bl routine

    @ Unaligned words (rotated loads, stores of the aligned word), write-back forms.
    and r3, r0, #3
    ldr r1, [r12, #0x41]
    ldr r2, [r12, r3]
    add r1, r1, r2
    str r1, [r12, #0x45]
    strb r1, [r12, r3]
    ldrb r4, [r12, #0x47]
    add r7, r12, #0x100
    str r1, [r7, #4]!
    ldr r2, [r7], #8
    ldrb r4, [r7, -r3]!
    str r4, [r7], -r3, lsl #2
    ldr r2, [r7, r3, lsl #1]!
    sub r7, r7, r12
    str r7, [r12, #0x48]

    @ Accesses the observer may abort.
    ldr r2, =0x9000
    ldr r1, [r2]
    add r1, r1, #1
    str r1, [r2, #4]!
    ldrb r4, [r2, r3]
    add r4, r4, r1
    strb r4, [r2, #0x20]
    ldmia r2, {r3, r4}
    stmib r2, {r3, r4}
    add r1, r1, r4
    str r1, [r12, #0x4C]

    @ The FIQ bank's r8-r14.
    mrs r1, cpsr
    msr cpsr_c, #0xD1
    ldr r12, =0x8300
    mov r8, r0
    add r9, r8, #1
    add r10, r9, r8, lsl #1
    orr r11, r10, r9
    mov r13, r11
    add r14, r13, #4
    stmia r12, {r8-r11, r13, r14}
    ldr r8, [r12, #8]
    str r8, [r12, #0x20]
    msr cpsr_c, r1

    @ Now and then stores into the code ahead in the same straight run, each rewriting the
    @ immediate of an add that the run then executes: a store multiple and a halfword (the
    @ general handler's accesses) one time, a word (the specialised handler's) another, and a
    @ conditional word a third.
    mov r1, r0, lsr #4
    and r1, r1, #7
    ldr r4, =0xE2822000         @ add r2, r2, #0
    orr r4, r4, r1
    add r7, r4, #1
    add r8, r4, #2
    adr r3, 2f
    tst r0, #15                 @ Z: the store multiple's and the halfword's turn
    addeq r1, r3, #8
    stmiaeq r1, {r7, r8}
    strheq r4, [r3]
    eor r1, r0, #4
    tst r1, #15                 @ Z: an unconditional word's turn (else it goes to data)
    addeq r1, r3, #0
    addne r1, r12, #0x58
    str r7, [r1, #12]
    eor r1, r0, #8
    tst r1, #15                 @ Z: a conditional word's turn
    streq r8, [r3, #4]
    add r2, r2, r0
2:  add r2, r2, #0
    add r2, r2, #0
    add r2, r2, #0
    add r2, r2, #0
    str r2, [r12, #0x54]

    @ Now and then a SWI and an undefined instruction.
    tst r0, #15
    bne 1f
    swi #0x12
    .word 0xE7F000F0
1:
    ldr r4, =20000
    cmp r0, r4
    blo loop
    bkpt #0

irq:
    stmfd sp!, {r0-r3}
    ldr r0, =0x8200
    ldr r1, [r0]
    add r1, r1, #1
    str r1, [r0]
    add r2, lr, #0              @ the IRQ bank's r14 as an operand
    str r2, [r0, #4]
    ldmfd sp!, {r0-r3}
    subs pc, lr, #4

undef:
    add r11, r11, #1
    add lr, lr, #8              @ the Undefined bank's r14
    sub lr, lr, #8
    movs pc, lr
swi:
    add r10, r10, #1
    add lr, lr, #12             @ the Supervisor bank's r14
    sub lr, lr, #12
    movs pc, lr
dabort:
    add r9, r9, #1
    subs pc, lr, #4             @ on after the aborting instruction

mark:
    add r6, r6, #1
    mov pc, lr

routine:
    stmfd sp!, {r4, r5, lr}
    ldr r4, [r12, #0x50]
    add r4, r4, r0
    str r4, [r12, #0x50]
    ldmfd sp!, {r4, r5, pc}

    .balign 4
amounts:
    .word 0, 32, 33, 255
jumps:
    .word 14b, 14b, 14b, 14b
    .ltorg
