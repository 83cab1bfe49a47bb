@ A Thumb-2 loop on a classic core of short blocks that follow one another through branches
@ (taken, not taken and IT-conditional), so that runs go from block to block without leaving
@ the core's loop, with stores and loads of plain memory in some and, every fourth pass, a
@ CPSID/CPSIE pair that masks IRQs for a dozen instructions. The exception vectors are ARM code.
    .syntax unified
    .arch armv7-a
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
    subs pc, lr, #4             @ IRQ
    subs pc, lr, #4             @ FIQ

    .balign 64
    .thumb
    .thumb_func
    .global entry
entry:
    movs r0, #0
    movs r5, #0
    ldr r6, =0x8000
one:
    adds r0, #1
    eor r5, r5, r0
    b two
three:
    and r3, r0, #7
    cmp r3, #0
    ite eq
    addeq r5, r5, #3
    subne r5, r5, #1
    str r5, [r6, #8]
    b four
two:
    lsls r4, r5, #3
    add r5, r5, r4, lsr #7
    tst r0, #3
    beq three                   @ taken on every fourth pass
    ror r5, r5, #5
    b three
four:
    ldr r4, [r6, #8]
    add r5, r5, r4, lsr #2
    tst r0, #3
    bne one
    cpsid i                     @ IRQs masked for a dozen instructions on every fourth pass
    adds r5, #1
    eor r5, r5, r0
    add r5, r5, r0, lsl #3
    ror r5, r5, #7
    eor r5, r5, r4
    adds r5, #5
    add r5, r5, r0, lsr #1
    eor r5, r5, r0, ror #4
    subs r5, #3
    ror r5, r5, #9
    cpsie i                     @ the end of a block: a poll deferred while masked is due
    b one
    .ltorg
