@ Cortex-M3 loops whose block branches back to its own start, so that a run goes round the same
@ block without leaving it: a byte store loop, a loop of bit-field extracts, a loop whose store
@ to ICSR pends PendSV in its first turn on every eighth pass, a loop with an IT block inside,
@ on every fourth pass a walk along a linked list whose tail compares the link with zero (a store to ICSR under IT
@ pending PendSV at its odd values, which stacks the flags; the flags read after it),
@ and a loop that rewrites its own first instruction (the same word) at every turn.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    movs r0, #0
    ldr r6, =0x8100                 @ plain data
    ldr r7, =0xE000ED04             @ ICSR
    ldr r9, =patch
    ldr r10, [r9]                   @ the word that the last loop writes over itself
    movw r8, #3000
pass:
    movs r1, #0
    mov r2, r6
fill:
    strb r1, [r2], #1
    adds r1, #3
    cmp r1, #90
    bcc fill
    movs r3, #12
    movs r4, #0
bits:
    sbfx r5, r0, #3, #7
    add r4, r4, r5
    ubfx r5, r4, #2, #13
    eor r4, r4, r5, lsl #1
    sbfx r5, r4, #0, #32
    subs r3, #1
    bne bits
    str r4, [r6, #128]
    and r3, r0, #7
    cmp r3, #5
    ite eq
    moveq r2, #0x10000000
    movne r2, #0
    movs r1, #4
pend:
    str r2, [r7]
    movs r2, #0
    subs r1, #1
    bne pend
    movs r1, #10
cond:
    tst r1, #1
    it ne
    addne r4, r4, #1
    subs r1, #1
    bne cond
    str r4, [r6, #132]
    tst r0, #3                      @ on every fourth pass
    bne walked
    ldr r1, =nodes
    mov r12, #0x10000000            @ ICSR.PENDSVSET
    movs r3, #0
    cmp r3, #1                      @ C clear as the walk begins: its tail's compare sets it
    b walk
walk:
    ldr r2, [r1, #4]
    add r3, r3, r2
    tst r2, #1
    itt ne
    addne r4, r4, r3
    strne r12, [r7]                 @ PendSV at an odd value: its entry stacks the flags
    ldr r1, [r1, #0]
    cmp r1, #0
    bne walk
    adc r4, r4, r3
    mrs r2, apsr
    eor r4, r4, r2
    str r4, [r6, #136]
walked:
    movs r1, #3
    .balign 4
patch:
    str.w r10, [r9]
    subs r1, #1
    bne patch
    adds r0, #1
    cmp r0, r8
    bne pass
    bkpt #0
    .ltorg
@ A list of four nodes (the next node's address, a value) whose last link is null.
    .balign 4
nodes:
    .word node2, 6
node2:
    .word node3, 5
node3:
    .word node4, 0x80000000
node4:
    .word 0, 0x7FFFFFFF
