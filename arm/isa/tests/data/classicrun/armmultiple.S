@ ARM-state loads and stores of several registers and long multiplies on a core without
@ Thumb-2 (ARMv5TE), inside blocks: PUSH and POP around calls, the four address modes with and
@ without write-back, a store that lists its written-back base, a load that lists its base
@ (without write-back, and with it), conditional forms taken and not on flags set just before
@ in the same block, a store over an instruction ahead in its own block, words across a 4 KiB
@ page (and into 0x9000, where the aborting observer of a test aborts them), an unaligned base,
@ the IRQ handler's own stack (IRQ mode's r13 and r14) and a routine in FIQ mode whose r8 to
@ r12 are banked; UMULL and SMULL of values of both signs, one result register also an operand.
    .syntax unified
    .arch armv5te
    .text
    .arm
    .global vectors
vectors:
    b .                         @ reset
    b .                         @ undefined instruction
    b .                         @ software interrupt
    b .                         @ prefetch abort
    subs pc, lr, #4             @ data abort
    b .
    b irq
    subs pc, lr, #4             @ FIQ

irq:
    stmfd sp!, {r0-r3, r12, lr}
    ldr r0, =0x8200
    ldmia r0, {r1, r2}
    add r1, r1, #1
    eor r2, r2, r1, lsl #3
    stmia r0, {r1, r2}
    ldmfd sp!, {r0-r3, r12, lr}
    subs pc, lr, #4

    .balign 64
    .global entry
entry:
    mov r0, #0
    mov r9, #0
    ldr r10, =0x8400            @ a scratch area, compared at the end
    ldr r11, =0x12345678
loop:
    add r0, r0, #1
    @ PUSH and POP around a call, and in the routine.
    push {r4-r7, lr}
    mov r4, r0
    bl mix
    pop {r4-r7, lr}
    @ The four address modes, with write-back and without.
    mov r1, r0
    add r2, r0, r11
    eor r3, r0, r11, ror #7
    mov r5, r10
    stmia r5!, {r1-r3}
    stmib r5, {r1, r2}
    stmda r5!, {r2, r3}
    stmdb r5, {r1, r3}
    ldmia r10, {r6-r8}
    add r9, r9, r6
    eor r9, r9, r7
    add r9, r9, r8, ror #3
    ldmib r10!, {r6, r7}
    ldmda r10, {r6, r8}
    ldmdb r10!, {r7}
    add r9, r9, r6
    eor r9, r9, r7
    sub r9, r9, r8
    ldr r10, =0x8400
    @ A store that lists its base with write-back (the original base stored), a load that
    @ lists its base without write-back (the loaded value kept).
    mov r5, r10
    .word 0xE8A50026            @ stmia r5!, {r1, r2, r5}
    sub r5, r5, #12
    ldmia r5, {r1, r5}
    eor r9, r9, r5
    add r9, r9, r1
    @ A load that lists its base with write-back (the loaded value kept).
    mov r5, r10
    .word 0xE8B50060            @ ldmia r5!, {r5, r6}
    eor r9, r9, r5
    @ Conditional forms on the flags just set, taken and not in turn.
    tst r0, #1
    stmiane r10, {r0, r9}
    ldmiaeq r10, {r1, r2}
    addeq r9, r9, r2
    tst r0, #2
    ldmiane r10!, {r3}
    subne r10, r10, #4
    @ Long multiplies.
    umull r1, r2, r0, r11
    smull r3, r4, r9, r11
    add r9, r9, r1
    eor r9, r9, r2
    add r9, r9, r3
    eor r9, r9, r4
    mvn r5, r0
    smull r6, r5, r11, r5       @ RdHi also an operand
    umull r6, r7, r5, r9
    add r9, r9, r6
    eor r9, r9, r7
    @ Every eighth pass: a store over an instruction ahead in this block.
    tst r0, #7
    bne 1f
    bl storeAhead
1:
    @ Every fourth pass: words across a page, and an unaligned base.
    tst r0, #3
    bne 2f
    ldr r5, =0x8FF8
    stmia r5, {r0, r1, r9}
    ldmia r5, {r1, r2, r3}
    add r9, r9, r1
    eor r9, r9, r2
    ldr r5, =0x8406
    stmia r5, {r0, r9}
    ldmia r5, {r1, r2}
    add r9, r9, r2
2:
    @ Every sixteenth pass: a routine in FIQ mode (its own r8 to r12 and stack).
    tst r0, #15
    bleq fiqWork
    cmp r0, #0x8000
    blo loop
    bkpt #0

mix:
    push {r4, r8, lr}
    add r8, r4, r4, lsl #2
    eor r9, r9, r8
    bl leaf
    pop {r4, r8, lr}
    add r9, r9, r4
    bx lr

leaf:
    stmfd sp!, {r1, r2}
    add r1, r9, #3
    mov r2, r1, lsr #2
    eor r9, r9, r2
    ldmfd sp!, {r1, r2}
    bx lr

storeAhead:
    push {r1, r2, lr}
    ldr r1, =ahead
    ldr r2, [r1]
    eor r2, r2, #1              @ add r9, r9, #2 <-> add r9, r9, #3
    mov r3, r2
    stmia r1, {r2}              @ over the instruction two ahead
    add r9, r9, #1
ahead:
    add r9, r9, #2
    pop {r1, r2, lr}
    bx lr

fiqWork:
    mrs r1, cpsr
    msr cpsr_c, #0xD1           @ FIQ mode, interrupts masked
    ldr sp, =0x8600
    ldr r8, =0x8500
    mov r12, r0
    add r11, r0, #1
    stmia r8, {r8-r12}
    push {r8-r12, lr}
    ldmia r8, {r9, r10}
    pop {r8-r12, lr}
    add r12, r12, r9
    str r12, [r8, #20]
    msr cpsr_c, r1
    bx lr

    .ltorg
