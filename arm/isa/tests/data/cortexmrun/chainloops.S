@ Cortex-M3 loops whose block turns again from its own tail, several turns inside one run of the
@ block: a loop of device reads (every eighth raises a line, which ends the block after the read
@ in whatever turn it falls), a pointer walk that reaches words the bus refuses after one to four
@ turns (two bus faults a pass, taken as HardFault as BusFault is not enabled, each skipped by
@ the fault handler), a loop whose load stands between its flag-setting count and its branch (the
@ branch is the tail alone), a loop whose logical run folds right into the tail, loops of two
@ blocks that lead into each other (one reading the device for 44 turns, one walking into the
@ refused words), a loop of three blocks two of which are a
@ tail alone, and a loop of byte stores over plain data.
@ Each pass folds the results into r4 and stores it.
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
    ldr r7, =0x20000                @ the device: two counting words, two plain, then refused
    movw r8, #1500
pass:
    @ Device reads, 3 to 10 turns.
    and r1, r0, #7
    adds r1, #3
dev:
    ldr.w r5, [r7, #0]
    add r4, r4, r5
    subs r1, #1
    bne dev
    @ A walk from 1 to 4 words below the refused ones to 2 words into them.
    and r3, r0, #3
    lsls r3, r3, #2
    rsb r3, r3, #12
    add r3, r3, r7
    add r2, r7, #24
walk:
    ldr.w r5, [r3, #0]
    eor r4, r4, r5
    adds r3, #4
    cmp r3, r2
    bne walk
    @ The load between the count and its branch: 5 to 12 turns.
    and r1, r0, #7
    adds r1, #5
tailb:
    add r4, r4, r1
    subs r1, #1
    ldr.w r5, [r6, #4]
    bne tailb
    add r4, r4, r5
    @ A fold that runs into the tail.
    mov r3, r0
    movs r1, #6
fold:
    add r3, r3, r1
    and r3, r3, #0xFFFFFFF0
    and r3, r3, #0x00FF00FF
    bic r3, r3, #0x100
    subs r1, #1
    bne fold
    add r4, r4, r3
    @ Two blocks a turn, 44 turns: the first ends at a branch out not taken, the second reads
    @ the device and branches back.
    movs r1, #44
pair:
    adds r4, r4, r1
    cmp r1, #0
    beq pairout
    ldr.w r5, [r7, #0]
    eor r4, r4, r5
    subs r1, #1
    bne pair
pairout:
    @ Two blocks a turn again, the second walking from 8 to 15 words below the refused ones to
    @ 2 words into them, its branch back unconditional.
    and r3, r0, #7
    adds r3, #8
    lsls r3, r3, #2
    add r2, r7, #16
    sub r3, r2, r3
    add r2, r7, #24
pwalk:
    adds r4, #1
    cmp r3, r2
    beq pwout
    ldr.w r5, [r3, #0]
    eor r4, r4, r5
    adds r3, #4
    b pwalk
pwout:
    @ Three blocks a turn, 12 turns, two of them a tail alone: a compare fused with its branch
    @ out, and an unconditional branch back.
    movs r1, #12
lone:
    cmp r1, #0
    beq loneout
    ldr.w r5, [r7, #4]
    eor r4, r4, r5
    subs r1, #1
    b lonejump
lonejump:
    b lone
loneout:
    @ Byte stores over plain data, 16 turns.
    add r2, r6, #16
    movs r1, #16
bytes:
    strb r4, [r2], #1
    lsrs r4, r4, #1
    adc r4, r4, r1
    subs r1, #1
    bne bytes
    str r4, [r6, #0]
    adds r0, #1
    cmp r0, r8
    bne pass
    bkpt #0
    .ltorg
