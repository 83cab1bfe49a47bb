@ An ARM-state loop for a core without Thumb-2 (ARMv5TE): it masks IRQs with an MSR and
@ unmasks them a few instructions later, loads and stores words and bytes, calls a routine
@ that saves registers with STMFD, runs conditional instructions, and now and then rewrites the
@ instruction right after a store (not seen until the loop comes back: the prefetch read it)
@ and one further ahead (seen at once). The IRQ handler, ARM code too, counts in memory.
#include "armvectors.inc"

    .balign 64
    .global entry
entry:
    mov r0, #0
    mov r1, #0
    mov r7, #0
    ldr r2, =0x8000
    ldr r5, =patchNext
    ldr r6, =patchFar
loop:
    add r0, r0, #1
    mrs r3, cpsr
    orr r3, r3, #0x80
    msr cpsr_c, r3              @ IRQs masked
    add r1, r1, #3
    eor r1, r1, r0, lsl #2
    bic r3, r3, #0x80
    msr cpsr_c, r3              @ and unmasked
    and r4, r0, #0xFF
    str r1, [r2, r4, lsl #2]
    ldrb r8, [r2, r4]
    add r1, r1, r8
    bl mix
    ldr r4, [r5]
    eor r4, r4, #1              @ add r7, r7, #1 <-> add r7, r7, #2
    tst r0, #63
    streq r4, [r5]
patchNext:
    add r7, r7, #1
    ldr r4, [r6]
    eor r4, r4, #1
    tst r0, #31
    streq r4, [r6]
    nop
    nop
patchFar:
    add r7, r7, #1
    ldr r4, [r2, #0x100]
    addne r1, r1, r4
    ldr r4, =60000
    cmp r0, r4
    blo loop
    bkpt #0

mix:
    stmfd sp!, {r4, r5, lr}
    mov r4, r1, ror #7
    movs r5, r0, lsr #1
    eorcs r1, r1, r4
    strb r1, [r2, #0x180]
    ldmfd sp!, {r4, r5, pc}
    .ltorg
