@ Cortex-M3 blocks whose last instruction stores over the code that runs next: a block of
@ the longest length whose last entry rewrites an instruction of the block after it (an ADDS
@ whose immediate alternates from pass to pass, further on than the prefetch reaches), and a loop
@ whose last instruction before its branch rewrites the loop's own first instruction. Each pass
@ runs the instruction as just written.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    movs r0, #0
    ldr r10, =after + 8
    ldr r11, =0x8100                @ plain data
    ldr r4, =0x3001                 @ adds r0, #1
    ldr r5, =0x3002                 @ adds r0, #2
    ldr r7, =self
    ldr r8, =0x3101                 @ adds r1, #1
    ldr r9, =0x3103                 @ adds r1, #3
    movs r1, #0
    movw r3, #1000
pass:
    @ The block below stores over the code after it on two passes of every eight, else over
    @ data.
    ands r6, r3, #6
    ite eq
    moveq r2, r10
    movne r2, r11
    b body
body:
    eors r4, r5
    eors r5, r4
    eors r4, r5
    .rept 28
    adds r6, #1
    .endr
    strh r4, [r2]                   @ the 32nd instruction from body
after:
    .rept 4
    movs r6, #0                     @ beyond what the prefetch holds after the store
    .endr
    adds r0, #1
    b rest                          @ the block after the store ends here
rest:
    @ The loop stores over its own first instruction on two passes of every eight too.
    ands r6, r3, #6
    ite eq
    moveq r7, r7
    movne r7, r11
    eor r8, r8, r9
    eor r9, r9, r8
    eor r8, r8, r9
    movs r6, #2
self:
    adds r1, #1
    subs r6, #1
    strh r8, [r7]
    bne self
    ldr r7, =self
    subs r3, #1
    bne pass
    bkpt #0
    .ltorg
