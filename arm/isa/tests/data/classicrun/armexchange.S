@ ARM-state calls and returns through BX and BLX of a register on a core without Thumb-2
@ (ARMv5TE): routines that return with BX LR, conditional returns (BXEQ, BXNE) taken and not
@ taken on flags set in the block before them, calls through a table with BLX, a routine in
@ Thumb state called with BLX (and one with BX) that returns to ARM state with BX LR, a call
@ whose return address is stored over by the routine (the return block's code rewritten), and a
@ routine that rewrites an instruction of its own block ahead of its BX, and code that is run
@ in both states (ARM state first, then Thumb state at the same address). The IRQ handler, ARM
@ code too, counts in memory through a routine that the main code calls too (the same code in
@ two modes).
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
    stmfd sp!, {r0, r1, lr}
    ldr r0, =0x8200
    ldr r1, [r0]
    bl bump                     @ the routine the main code calls too, here in IRQ mode
    str r1, [r0]
    ldmfd sp!, {r0, r1, lr}
    subs pc, lr, #4

    .balign 64
    .global entry
entry:
    mov r0, #0
    mov r7, #0
    mov r9, #0
    ldr r11, =table
loop:
    add r0, r0, #1
    @ A plain call and its BX LR.
    bl addOne
    bl bump
    @ Conditional returns, taken and not in turn on the flags the routine sets.
    and r1, r0, #3
    bl maybe
    @ Through the table (four ARM routines), with BLX.
    and r2, r0, #3
    ldr r3, [r11, r2, lsl #2]
    blx r3
    @ Into Thumb state and back, every eighth pass, by BLX and by BX.
    tst r0, #7
    bne 1f
    ldr r3, =thumbAdd + 1
    blx r3
    adr lr, 1f
    ldr r3, =thumbAdd + 1
    bx r3
1:
    @ Code that both states run: in ARM state a MOV and BX LR, in Thumb state its first
    @ halfword alone is BX LR. Called in ARM state, then entered in Thumb state by BLX.
    bl dual
    tst r0, #3
    bne 2f
    ldr r3, =dual + 1
    blx r3
    add r4, r4, #1
2:
    @ Every fourth pass, three times through 24 blocks that each end in a B to the next: a chain
    @ of blocks longer than any the runner lets run without a return to it.
    tst r0, #3
    bne 3f
    mov r2, #3
c0:
    eor r9, r9, r0, lsl #1
    b c1
c1:
    eor r9, r9, r0, lsl #2
    b c2
c2:
    eor r9, r9, r0, lsl #3
    b c3
c3:
    eor r9, r9, r0, lsl #4
    b c4
c4:
    eor r9, r9, r0, lsl #5
    b c5
c5:
    eor r9, r9, r0, lsl #6
    b c6
c6:
    eor r9, r9, r0, lsl #7
    b c7
c7:
    eor r9, r9, r0, lsl #1
    b c8
c8:
    eor r9, r9, r0, lsl #2
    b c9
c9:
    eor r9, r9, r0, lsl #3
    b c10
c10:
    eor r9, r9, r0, lsl #4
    b c11
c11:
    eor r9, r9, r0, lsl #5
    b c12
c12:
    eor r9, r9, r0, lsl #6
    b c13
c13:
    eor r9, r9, r0, lsl #7
    b c14
c14:
    eor r9, r9, r0, lsl #1
    b c15
c15:
    eor r9, r9, r0, lsl #2
    b c16
c16:
    eor r9, r9, r0, lsl #3
    b c17
c17:
    eor r9, r9, r0, lsl #4
    b c18
c18:
    eor r9, r9, r0, lsl #5
    b c19
c19:
    eor r9, r9, r0, lsl #6
    b c20
c20:
    eor r9, r9, r0, lsl #7
    b c21
c21:
    eor r9, r9, r0, lsl #1
    b c22
c22:
    eor r9, r9, r0, lsl #2
    b c23
c23:
    eor r9, r9, r0, lsl #3
    b c24
c24:
    subs r2, r2, #1
    bne c0
3:
    @ The routine stores over the instruction after the call now and then (seen by the return).
    bl patchReturn
patched:
    add r7, r7, #1
    @ A routine that rewrites an instruction of its own block ahead of its BX.
    bl selfPatch
    cmp r0, #0x10000
    blo loop
    bkpt #0

addOne:
    add r9, r9, #1
    eor r9, r9, r0, lsl #3
    bx lr

maybe:
    subs r1, r1, #1
    bxeq lr                     @ r1 was 1
    add r9, r9, #5
    cmp r1, #1
    bxne lr                     @ r1 was 0 or 3
    add r9, r9, #7
    bx lr

f0: add r9, r9, #0x10
    bx lr
f1: eor r9, r9, #0x20
    bx lr
f2: sub r9, r9, #3
    movs r4, r9, lsr #1
    bxcs lr
    add r9, r9, #1
    bx lr
f3: orr r9, r9, #0x100
    bx lr

patchReturn:
    tst r0, #15
    bxne lr
    ldr r4, =patched
    ldr r5, [r4]
    eor r5, r5, #3              @ add r7, r7, #1 <-> add r7, r7, #2
    str r5, [lr]                @ lr is patched
    bx lr

selfPatch:
    ldr r4, =selfPatched
    ldr r5, [r4]
    tst r0, #31
    eoreq r5, r5, #1            @ add r9, r9, #4 <-> add r9, r9, #5
    streq r5, [r4]
selfPatched:
    add r9, r9, #4
    bx lr

bump:
    add r1, r1, #1
    bx lr

dual:
    .word 0xE1A04770            @ ARM: mov r4, r0, ror #14; Thumb: bx lr
    bx lr

    .thumb
    .thumb_func
thumbAdd:
    adds r7, r7, #9
    bx lr

    .arm
    .balign 4
table:
    .word f0, f1, f2, f3
    .ltorg
