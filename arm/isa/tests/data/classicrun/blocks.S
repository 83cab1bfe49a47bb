@ A Thumb-2 loop on a classic core made of long straight runs between branches: data
@ processing, loads and stores, IT blocks inside the runs (taken and not), a run longer than
@ the simulator's longest block, and now and then a store that rewrites an instruction further
@ on in the same run. The exception vectors are ARM code.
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
    movs r1, #0
    movs r3, #0
    ldr r2, =0x8000
    ldr r6, =patch
loop:
    adds r0, r0, #1
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #1
    str r3, [r2, #0]
    ldr r4, [r2, #20]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #2
    str r3, [r2, #4]
    ldr r4, [r2, #24]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #3
    str r3, [r2, #8]
    ldr r4, [r2, #28]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #4
    str r3, [r2, #12]
    ldr r4, [r2, #32]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #5
    str r3, [r2, #16]
    ldr r4, [r2, #36]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #6
    str r3, [r2, #20]
    ldr r4, [r2, #40]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #7
    str r3, [r2, #24]
    ldr r4, [r2, #44]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #8
    str r3, [r2, #28]
    ldr r4, [r2, #0]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #9
    str r3, [r2, #32]
    ldr r4, [r2, #4]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #10
    str r3, [r2, #36]
    ldr r4, [r2, #8]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #11
    str r3, [r2, #40]
    ldr r4, [r2, #12]
    adds r1, r1, r0
    eor.w r3, r3, r1, ror #12
    str r3, [r2, #44]
    ldr r4, [r2, #16]
    tst r0, #3
    itte eq
    addeq r1, r1, #7
    subeq r3, r3, r1
    eorne r3, r3, #0x55
    and r5, r0, #0x3F
    add.w r1, r1, r5, lsl #3
    ldrh r5, [r6]
    eor r5, r5, #1
    tst r0, #15
    it eq
    strheq r5, [r6]
    mov r4, r4
    mov r4, r4
patch:
    adds r7, #1
    mul r4, r1, r0
    add r3, r3, r4
    ite mi
    movmi r4, #1
    movpl r4, #2
    add r1, r1, r4
    movw r4, #60000
    cmp r0, r4
    blo loop
    bkpt #0
    .ltorg
