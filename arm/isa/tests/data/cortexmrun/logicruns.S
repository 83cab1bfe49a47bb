@ Cortex-M3 loops whose blocks hold runs of 32-bit AND, BIC, ORR and EOR with immediates on one
@ register (the masks a compiler builds from several immediates): a bitwise CRC step with its
@ polynomial cut from a sign by four BICs, runs of each kind, AND and BIC mixed, runs broken by
@ another register, by a flag-setting form, by a register read between them or by a different
@ operation, a run into the branch that ends its block, and runs whose operand is another
@ register. Each pass folds the results into r4 and stores it.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    movs r0, #0
    movs r4, #0
    ldr r6, =0x8100                 @ plain data
    movw r8, #1000
pass:
    @ Eight steps of a bitwise CRC-32 of the pass number.
    mvn r3, r0
    movs r5, #8
crc:
    sbfx r7, r3, #0, #1
    bic r7, r7, #0x12400000
    bic r7, r7, #0x77800
    bic r7, r7, #0x4d8
    bic r7, r7, #7
    eor r3, r7, r3, lsr #1
    subs r5, #1
    bne crc
    eor r4, r4, r3
    @ ORR and EOR runs, AND and BIC mixed, in one block with a store after them.
    mov r1, r0
    orr r1, r1, #0x10
    orr r1, r1, #0x300
    orr r1, r1, #0xF0000000
    eor r1, r1, #0x55
    eor r1, r1, #0x5500
    eor r1, r1, #0x550000
    and r1, r1, #0xFFFFFF0F
    bic r1, r1, #0x2000
    and r1, r1, #0x7FFFFFFF
    bic r1, r1, #0x1
    str r1, [r6, #0]
    add r4, r4, r1
    @ Runs broken by another register, a flag-setting form and a read of the register.
    add r2, r0, #0x123
    bic r2, r2, #0x1
    bic r3, r2, #0x2                @ another register, from r2
    bic r2, r2, #0x4
    bics r2, r2, #0x8
    bic r2, r2, #0x10
    adc r4, r4, r2
    orr r2, r2, #0x40
    add r5, r2, #1                  @ reads r2 between two ORRs
    orr r2, r2, #0x80
    and r2, r2, #0x3FC
    orr r2, r2, #0x1000             @ a different operation ends the AND run
    add r4, r4, r2
    add r4, r4, r3
    add r4, r4, r5
    @ A run into the branch that ends its block, taken on one pass in four.
    ands r5, r0, #3
    mov r1, r0
    eor r1, r1, #0xFF
    eor r1, r1, #0xF00
    eor r1, r1, #0xF000
    bne norun
    eor r4, r4, r1
norun:
    add r4, r4, r1
    @ A loop whose only block is a run, its branch after a compare.
    movs r2, #0
    mov r5, r0
turn:
    orr r5, r5, #0x100
    orr r5, r5, #0x200
    eor r5, r5, #0x300
    adds r2, #1
    cmp r2, #5
    bne turn
    add r4, r4, r5
    str r4, [r6, #4]
    adds r0, #1
    cmp r0, r8
    bne pass
    bkpt #0
    .ltorg
