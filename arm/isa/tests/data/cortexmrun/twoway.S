@ Cortex-M3 loops of blocks whose conditional tail goes both ways in turn, as a sieve's loop
@ over its flags does: a block that falls into the next one most steps and branches out on the
@ last, one whose tail goes back to the loop's start three steps in four and falls into a side
@ block on the fourth, and the side block, which reads the device (every eighth read raises a
@ line) or, on the last steps of a pass, a word the bus refuses (a bus fault, taken as
@ HardFault as BusFault is not enabled, skipped by the fault handler) and branches back. A pass
@ is 300 steps, some 2,300 instructions over about 700 blocks in a row; a second loop runs two
@ blocks that lead into each other 400 times (800 blocks in a row), for more than a run of
@ linked blocks holds; a third, blocks two of which share a slot of the block table.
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
    movw r8, #200
pass:
    movs r1, #0
step:
    adds r1, #1
    cmp r1, #300
    beq stepout
    add r3, r0, r1
    tst r3, #3
    bne step
    @ The side block: from step 280 on a refused word (offset 16), else the counting one.
    sub r2, r1, #280
    asr r2, r2, #31
    mvn r2, r2
    and r2, r2, #16
    ldr.w r5, [r7, r2]
    eor r4, r4, r5
    b step
stepout:
    @ Two blocks a turn, 400 turns, the second's tail going back to the first.
    movw r1, #400
pair:
    adds r4, r4, r1
    cmp r1, #0
    beq pairout
    eor r4, r4, r1, lsl #3
    subs r1, #1
    b pair
pairout:
    @ Blocks two of which share a slot of the block table (1 KiB apart), 64 turns: the loop's
    @ start leads into the first, which goes back to it on seven turns in eight and into the
    @ second on the eighth. The second takes the first's slot, so the link to the first finds
    @ the second in its place.
    movs r1, #64
xloop:
    add r4, r4, r1
    b ynear
xback:
    str r4, [r6, #0]
    adds r0, #1
    cmp r0, r8
    bne pass
    bkpt #0
    .ltorg

    .balign 1024
ynear:
    adds r4, #1
    subs r1, #1
    beq xback
    tst r1, #7
    bne xloop
    b zfar
    .balign 1024
zfar:
    eor r4, r4, r1, ror #5
    b xloop
