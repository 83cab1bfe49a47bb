@ ARM-state blocks whose last instruction stores over the code that runs next: a block of the
@ longest length whose last entry rewrites an instruction of the block after it (an ADD whose
@ immediate alternates from pass to pass, further on than the prefetch reaches), and a loop
@ whose store before its branch rewrites the loop's own first instruction. Each pass runs the
@ instruction as just written. The IRQ handler counts in memory.
    .syntax unified
    .arch armv5te
    .text
    .arm
    .global vectors
vectors:
    b .                         @ reset
    b .
    b .
    b .
    b .
    b .
    b irq
    b .                         @ FIQ

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r10, =after + 16
    ldr r11, =0x8100            @ plain data
    ldr r4, =0xE2800001         @ add r0, r0, #1
    ldr r5, =0xE2800002         @ add r0, r0, #2
    ldr r7, =self
    ldr r8, =0xE2811001         @ add r1, r1, #1
    ldr r9, =0xE2811003         @ add r1, r1, #3
    mov r1, #0
    ldr r3, =100000
pass:
    @ The block below stores over the code after it on two passes of every eight, else over
    @ data.
    ands r6, r3, #6
    moveq r2, r10
    movne r2, r11
    b body
body:
    eor r4, r4, r5
    eor r5, r5, r4
    eor r4, r4, r5
    .rept 28
    add r6, r6, #1
    .endr
    str r4, [r2]                @ the 32nd instruction from body
after:
    .rept 4
    mov r6, #0                  @ beyond what the prefetch holds after the store
    .endr
    add r0, r0, #1
    b rest                      @ the block after the store ends here
rest:
    @ The loop stores over its own first instruction on two passes of every eight too.
    ands r6, r3, #6
    movne r7, r11
    eor r8, r8, r9
    eor r9, r9, r8
    eor r8, r8, r9
    mov r6, #2
self:
    add r1, r1, #1
    subs r6, r6, #1
    str r8, [r7]
    bne self
    ldr r7, =self
    subs r3, r3, #1
    bne pass
    bkpt #0

irq:
    stmfd sp!, {r0-r3}
    ldr r0, =0x8200
    ldr r1, [r0]
    add r1, r1, #1
    str r1, [r0]
    ldmfd sp!, {r0-r3}
    subs pc, lr, #4
    .ltorg
