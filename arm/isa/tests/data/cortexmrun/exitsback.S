@ A loop whose side exit is taken on its second turn on each of its first 64 visits (so that its
@ block's side exits are given up: the block runs once a visit, after the turn of the block before
@ it) and on its 200th on each of the 336 visits after them, about 340,000 instructions in all.
@ r0 sums the turns' counts.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .thumb_func
    .global entry
entry:
    movs r0, #0
    movs r3, #0
outer:
    @ The visit's turns: 2 while r3 is below 64, else 200.
    sub.w r2, r3, #64
    asrs r2, r2, #31
    mvns r2, r2
    movs r1, #198
    ands r2, r1
    adds r2, #2
    movs r1, #0
inner:
    adds r1, #1
    cmp r1, r2
    beq innerdone
    adds r0, r0, r1
    b inner
innerdone:
    adds r3, #1
    cmp.w r3, #400
    bne outer
    bkpt #0
