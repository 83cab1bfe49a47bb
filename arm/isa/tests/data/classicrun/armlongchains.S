@ ARM-state code whose blocks lead into one another for thousands of blocks without a return to
@ the run loop: calls by BL and returns by BX LR, conditional branches both ways, a loop of one
@ short block called from the loop (its turns made where a tail led into it) and one of a longer
@ block, stores to plain data beside them. Every 32nd pass a load from 0x9000 up (which an
@ aborting observer refuses: the handler goes on after it), and every 16th pass the routine
@ called most is written anew (its first instruction a return or the increment in turn, so that
@ the next calls run the new code, a block of one instead of two or the other way).
@ Nothing changes state. The IRQ handler, ARM code too, counts in memory.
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
    stmfd sp!, {r0, r1}
    ldr r0, =0x8200
    ldr r1, [r0]
    add r1, r1, #1
    str r1, [r0]
    ldmfd sp!, {r0, r1}
    subs pc, lr, #4

    .balign 64
    .global entry
entry:
    mov r0, #0
    mov r7, #0
    ldr r6, =0x8100             @ plain data
loop:
    add r0, r0, #1
    bl addOne
    and r1, r0, #3
    bl spin                     @ a loop of one block, r1 + 1 turns
    tst r0, #1
    beq 1f
    bl addOne
    b 2f
1:  add r7, r7, #3
2:  and r2, r0, #15
    str r7, [r6, r2, lsl #2]
    mov r3, #2
3:  add r7, r7, r3              @ a longer loop of one block
    eor r8, r7, r0
    orr r8, r8, #1
    str r8, [r6, #64]
    subs r3, r3, #1
    bne 3b
    bl twice
    tst r0, #31
    bne 4f
    and r2, r0, #0xFC
    add r2, r2, #0x9000
    ldr r5, [r2]                @ refused under the observer
    add r7, r7, r5
4:  tst r0, #15
    bne loop
    ldr r2, =addOne
    ldr r3, [r2]
    ldr r4, =0xE2877001 ^ 0xE12FFF1E
    eor r3, r3, r4              @ add r7, r7, #1 <-> bx lr (a block of two or of one)
    str r3, [r2]
    b loop

addOne:
    add r7, r7, #1
    bx lr

spin:
    add r7, r7, r1
    subs r1, r1, #1
    bpl spin
    bx lr

twice:
    mov r9, lr
    bl addOne
    bl addOne
    bx r9
