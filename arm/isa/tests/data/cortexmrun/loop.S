@ A Cortex-M3 loop under SysTick that masks interrupts with CPSID and PRIMASK, loads and stores
@ data, and now and then (conditional stores in IT blocks) rewrites the instruction right after
@ a store (not seen until the loop comes back), one further ahead (seen at once) and the second
@ half of a 32-bit instruction, and the one after a branch at the end of a block of code.
@ The SysTick handler counts its entries.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .global vectors
vectors:
    .word 0x00F00000, entry + 1
    .fill 13, 4, 0
    .word tick + 1

    .balign 64
    .thumb_func
    .global entry
entry:
    movs r0, #0
    movs r1, #0
    movs r6, #0
    movs r7, #0
    ldr r2, =0x8000
    ldr r5, =patchNext
loop:
    adds r0, r0, #1
    cpsid i
    add.w r1, r1, #3
    eor.w r1, r1, r0, lsl #2
    cpsie i
    and r4, r0, #0xFF
    str.w r1, [r2, r4, lsl #2]
    ldrh r4, [r5]
    eor r4, r4, #3
    tst r0, #63
    it eq
    strheq r4, [r5]
patchNext:
    adds r7, #1
    ldrh r4, [r5, #patchFar - patchNext]
    eor r4, r4, #3
    tst r0, #31
    it eq
    strheq r4, [r5, #patchFar - patchNext]
    nop
    nop
patchFar:
    adds r7, #1
    ldrh r4, [r5, #patchWide - patchNext + 2]
    eor r4, r4, #3
    tst r0, #15
    itt ne
    movne r3, #1
    msrne primask, r3
    it eq
    strheq r4, [r5, #patchWide - patchNext + 2]
patchWide:
    add.w r6, r6, #1
    movs r3, #0
    msr primask, r3
    ldr.w r4, [r2, #0x100]
    add r1, r1, r4
    ldr r4, =edgeNext
    ldrh r3, [r4]
    eor r3, r3, #3
    strh r3, [r4]
    bl edge
    movw r4, #60000
    cmp r0, r4
    blo loop
    bkpt #0
    .ltorg

    @ A branch that ends a 256-byte block of code, falling through once in 8 calls into an
    @ instruction that the loop rewrites on every pass.
    .org 0x1FA
edgeOut:
    bx lr
    .thumb_func
edge:
    lsls r3, r0, #29            @ Z: the low 3 bits of r0 are 0
    bne edgeOut
edgeNext:
    adds r6, #1
    bx lr

    .balign 16
    .thumb_func
tick:
    ldr r3, =0x9000             @ r0-r3 are in the frame
    ldr r2, [r3]
    adds r2, #1
    str r2, [r3]
    bx lr
    .ltorg
