@ A Thumb-2 loop on a classic core that masks IRQs with CPSID and unmasks them with an MSR,
@ loads and stores data, and now and then (conditional stores in IT blocks) rewrites the
@ instruction right after a store (not seen until the loop comes back) and one further ahead
@ (seen at once). The exception vectors are ARM code.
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
    subs pc, lr, #4             @ data abort: on with the instruction after the faulting one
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
    movs r7, #0
    ldr r2, =0x8000
    ldr r5, =patchNext
    ldr r6, =patchFar
loop:
    adds r0, r0, #1
    cpsid i
    add.w r1, r1, #3
    eor.w r1, r1, r0, lsl #2
    mrs r3, cpsr
    bic r3, r3, #0x80
    orr r3, r3, #0x20           @ MRS hides the T bit on ARMv7: keep Thumb state
    msr cpsr_c, r3
    and r4, r0, #0xFF
    str.w r1, [r2, r4, lsl #2]
    ldrh r4, [r5]
    eor r4, r4, #3
    tst r0, #63
    it eq
    strheq r4, [r5]
patchNext:
    adds r7, #1
    ldrh r4, [r6]
    eor r4, r4, #3
    tst r0, #31
    it eq
    strheq r4, [r6]
    nop
    nop
patchFar:
    adds r7, #1
    ldr.w r4, [r2, #0x100]
    add r1, r1, r4
    movw r4, #60000
    cmp r0, r4
    blo loop
    bkpt #0
    .ltorg
