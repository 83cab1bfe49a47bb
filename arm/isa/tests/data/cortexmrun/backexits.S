@ Cortex-M3 loops whose blocks hold conditional branches back to code before them, which need
@ not end them: an insertion sort laid out as gcc -O1 lays it out (the inner loop's block leaves
@ back to the outer loop's code on the compare of the values and on the index reaching 0, both
@ fused with their compare, one 32-bit on flags written two instructions back), its runs long
@ or short as the numbers fall; a scan whose block leaves back on most of its visits, on its
@ first run (its side exits are given up, then given back after a while, again and again); a
@ branch back into its own block (a loop's, which ends the block); a CBZ that leaves a loop's
@ block between two subtractions that write all the flags; a compare before a back exit whose
@ flags the next subtraction writes again, with a device read between. A loop whose block leaves
@ back holds a store to ICSR (pending PendSV), a device read (a line on every eighth read) and a
@ read the bus refuses (the handler steps over it) on some passes, and an IT block folded
@ into it. Each pass folds its results into r4 and stores it.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .balign 64
    .thumb_func
    .global entry
entry:
    ldr r1, =0xE000ED24             @ SHCSR: bus and usage faults enabled
    ldr r2, [r1]
    orr r2, r2, #0x60000
    str r2, [r1]
    ldr r1, =0xE000E100             @ NVIC_ISER0: external interrupts 0 and 1
    movs r2, #3
    str r2, [r1]
    movs r0, #0
    movs r4, #0
    ldr r9, =0x2545F491             @ the numbers' state
    ldr r10, =0x20000               @ the device
    ldr r11, =0xE000ED04            @ ICSR
pass:
    @ 8 to 23 numbers (the pass's), pseudo-random, some equal, into the words at 0x8100.
    ldr r7, =0x8100
    and r8, r0, #15
    add r8, r8, #8
    movs r3, #0
fill:
    ldr r1, =1664525
    ldr r2, =1013904223
    mla r9, r9, r1, r2
    lsr r1, r9, #26
    str.w r1, [r7, r3, lsl #2]
    adds r3, #1
    cmp r3, r8
    bne fill
    @ The sort, as gcc -O1 lays it out.
    movs r3, #1
    b first
place:
    str.w r1, [r7, r2, lsl #2]
    adds r3, #1
    cmp r3, r8
    beq sorted
first:
    ldr.w r1, [r7, r3, lsl #2]
    mov r2, r3
inner:
    subs r5, r2, #1
    ldr.w r6, [r7, r5, lsl #2]
    cmp r1, r6
    bcs place
    str.w r6, [r7, r2, lsl #2]
    mov r2, r5
    cmp r5, #0
    beq place
    b inner
sorted:
    @ The same sort descending, its back branch 32-bit on the flags of the compare two
    @ instructions before it.
    movs r3, #1
    b first2
place2:
    str.w r1, [r7, r2, lsl #2]
    adds r3, #1
    cmp r3, r8
    beq sorted2
first2:
    ldr.w r1, [r7, r3, lsl #2]
    mov r2, r3
inner2:
    subs r5, r2, #1
    ldr.w r6, [r7, r5, lsl #2]
    cmp r6, r1
    add r12, r6, r5
    eor r12, r12, r1
    bhs.w place2
    str.w r6, [r7, r2, lsl #2]
    add r4, r4, r12
    subs r2, r2, #1
    beq place2
    b inner2
sorted2:
    @ The sorted words into r4.
    ldr r1, [r7]
    add r4, r4, r1
    sub r2, r8, #1
    ldr.w r1, [r7, r2, lsl #2]
    eor r4, r4, r1, ror #3
    @ A scan of the 40 bytes at 0x8200 (set on all but one in eight): its probe block leaves
    @ back to skip at once on most of its visits.
    ldr r7, =0x8200
    movs r1, #0
fillflags:
    add r2, r0, r1
    and r2, r2, #7
    strb r2, [r7, r1]
    adds r1, #1
    cmp r1, #40
    bne fillflags
    movs r1, #0
    b probe
skip:
    adds r1, #1
    cmp r1, #40
    beq scanned
probe:
    ldrb r2, [r7, r1]
    cmp r2, #0
    bne skip
    add r4, r4, r1
    cmp r1, #36
    bhi skip
    add r4, r4, r1, lsl #2
    adds r1, #1
    b probe
scanned:
    @ A loop of one block whose CBZ leaves it between two flag-setting subtractions: where it
    @ leaves, the flags are the first's (the second, which writes them all again, has not run).
    and r3, r0, #3
    mov r5, r0
cbzl:
    subs r2, r5, #2
    cbz r3, cbzout
    subs r3, #1
    b cbzl
cbzout:
    mrs r1, apsr
    add r4, r4, r1, lsr #28
    @ A loop whose compare before a back exit leaves its flags to the subtraction that writes
    @ them again, with a device read between (a line on every eighth read, whose entry stacks
    @ them; the run may end right after it).
    and r12, r0, #3
    movs r1, #7
    b devl
devback:
    adds r4, r4, r1
    b devdone
devl:
    cmp r12, r1
    beq devback
    ldr r3, [r10]
    eor r4, r4, r3
    subs r1, #1
    add r4, r4, #1
    b devl
devdone:
    @ A loop that branches back into its own block (to lp2), which ends the block there.
    movs r1, #6
    movs r2, #0
lp1:
    adds r2, #3
lp2:
    add r4, r4, r2
    subs r1, #1
    bne lp2
    @ An inner loop whose block leaves back, with, on some passes, PendSV pended by a store, a
    @ device read, a refused read, and an IT block folded into it.
    and r6, r0, #7
    movs r1, #5
    b evin
evback:
    add r4, r4, r1
    b evdone
evin:
    cmp r6, #3
    itt eq
    moveq r2, #0x10000000           @ PENDSVSET
    streq r2, [r11]
    cmp r6, #5
    bne 1f
    ldr r3, [r10]                   @ the device
    add r4, r4, r3
1:  cmp r6, #6
    bne 2f
    ldr.w r3, [r10, #16]            @ a bus fault: the handler steps over it
2:  eor r4, r4, r1
    subs r1, #1
    beq evback
    cmp r1, #2
    it hi
    addhi r4, r4, #7
    b evin
evdone:
    ldr r7, =0x8400
    str r4, [r7]
    adds r0, #1
    movw r1, #400
    cmp r0, r1
    blo.w pass
    bkpt #0
    .ltorg
