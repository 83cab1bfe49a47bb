@ ARM-state loops of one block that turn many times (a B or BL back to the block's start, taken
@ and not taken, with a BL among them): a post-indexed load walks up through words that an
@ aborting observer refuses (0x9000-0x90FF), so that an abort falls in every turn of the loop
@ in turn; the abort handler steps over the load. A loop of a single short block and one as
@ long as the budget allows few turns of, with stores beside them. The IRQ handler counts in
@ memory.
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
    b abort                     @ data abort
    b .
    b irq
    b .                         @ FIQ

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r3, =100000
    ldr r6, =0x8100             @ plain data
pass:
    @ From below the refused words into them: the walk's start moves by a word each pass, so
    @ that the first refused load falls at every turn of the loop in turn.
    and r4, r3, #63
    ldr r1, =0x9000 - 64 * 4
    add r1, r1, r4, lsl #2
    mov r2, #96
short:
    ldr r5, [r1], #4            @ refused from 0x9000 on: the handler goes on after it
    add r0, r0, #1
    subs r2, r2, #1
    bne short
    @ A longer loop of one block that turns from a conditional BL back to its start, with
    @ runs of one operation on one register with immediates (as constants are built), broken
    @ by another register, the flags, a condition and the end of the block.
    mov r2, #9
long:
    str r0, [r6, r2, lsl #2]
    add r7, r0, r2
    eor r7, r7, r3
    bic r7, r7, #0x12000000
    bic r7, r7, #0x00770000
    bic r7, r7, #0x0000CD00
    orr r7, r7, #3
    orr r7, r7, #0x300
    add r7, r7, #0x10000
    add r7, r7, #0x1000000
    add r8, r7, #5
    add r7, r7, #7
    sub r7, r7, #4
    sub r7, r7, #0x400
    subs r7, r7, #1
    subne r7, r7, #2
    eor r7, r7, #0xFF
    eor r7, r7, #0xFF00
    and r7, r7, #0x3FC
    and r7, r7, #0xFF0
    str r7, [r6, #0x80]
    add r7, r7, #3
    sub r7, r7, #1
    orr r7, r7, #4
    and r7, r7, r0
    ldr r5, [r1, #-4]           @ a refused word where the walk ended in them
    add r0, r0, #1
    subs r2, r2, #1
    blne long
    @ A run that reaches the block's last entry.
    orr r9, r9, #1
    orr r9, r9, #2
    orr r9, r9, #4
    b done
done:
    @ Blocks that end in an operation that sets the flags and a conditional B: TST, CMN,
    @ ADDS and CMP of registers, each taken and not in turn.
    tst r3, #4
    beq 1f
    add r9, r9, #1
1:  cmn r3, #5
    bmi 2f
    add r9, r9, #2
2:  lsl r10, r3, #29
    adds r10, r10, #0x80000000
    bvs 3f
    add r9, r9, #4
3:  and r10, r3, #15
    cmp r10, r4
    bhi 4f
    add r9, r9, #8
4:  subs r3, r3, #1
    bne pass
    bkpt #0

abort:
    @ Back to the instruction after the refused load (lr is its address + 8).
    add r0, r0, #0x100
    subs pc, lr, #4

irq:
    stmfd sp!, {r0-r3}
    ldr r0, =0x8200
    ldr r1, [r0]
    add r1, r1, #1
    str r1, [r0]
    ldmfd sp!, {r0-r3}
    subs pc, lr, #4
    .ltorg
