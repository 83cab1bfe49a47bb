@ ARM-state blocks that end in a compare (CMP with an immediate and of a register shifted left,
@ SUBS with an immediate) and a conditional B after it, on a core without Thumb-2 (ARMv5TE):
@ every condition code, each taken and not on pseudo-random operands and on values chosen for
@ the edges (equal, one apart, signed overflow both ways), the B leaving the block forward and
@ the B back to the start of a loop of one block (counting down to its end, some loops led
@ into by the block before them, the flags of the compare read after the loop).
#include "armvectors.inc"

@ A block ending in \compare and B\cond forward: the not-taken side adds, both sides mix.
    .macro forward cond, compare
    \compare
    b\cond 1f
    add r9, r9, #0x110
1:
    eor r9, r9, r9, ror #7
    .endm

@ All conditions after one compare.
    .macro everyCondition compare
    forward eq, "\compare"
    forward ne, "\compare"
    forward cs, "\compare"
    forward cc, "\compare"
    forward mi, "\compare"
    forward pl, "\compare"
    forward vs, "\compare"
    forward vc, "\compare"
    forward hi, "\compare"
    forward ls, "\compare"
    forward ge, "\compare"
    forward lt, "\compare"
    forward gt, "\compare"
    forward le, "\compare"
    .endm

@ A loop of one block from r6 as \start sets it, down (\step sub) or up (add) by one, while
@ \compare and B\cond say so; the flags it leaves read after it.
    .macro turns cond, start, step, compare
    \start
2:
    \step r6, r6, #1
    add r9, r9, r6
    \compare
    b\cond 2b
    mrs r7, cpsr
    eor r9, r9, r7, lsr #28
    .endm

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r8, =0x2545F491         @ the pseudo-random state
    ldr r10, =0x41C64E6D
    mov r9, #0
loop:
    add r0, r0, #1
    mla r8, r10, r8, r0
    mov r1, r8
    mov r2, r8, ror #13
    and r3, r8, #7              @ 0..7 about the immediates 3 and 4
    everyCondition "cmp r3, #3"
    everyCondition "cmp r1, #0x80000000"
    everyCondition "cmp r1, #1"
    everyCondition "subs r5, r3, #4"
    everyCondition "cmp r1, r2, lsl #1"
    everyCondition "cmp r3, r2, lsl #0"
    and r4, r8, #3
    turns hi, "mov r6, #6", sub, "cmp r6, #1"
    turns gt, "mov r6, #6", sub, "cmp r6, #1"
    turns ge, "mov r6, #6", sub, "cmp r6, #1"
    turns cs, "mov r6, #6", sub, "cmp r6, #1"
    turns pl, "mov r6, #6", sub, "subs r5, r6, #1"
    turns ne, "mov r6, #6", sub, "cmp r6, #0"
    turns eq, "mov r6, #6", sub, "cmp r6, #5"
    turns vs, "mov r6, #3", sub, "cmp r6, #0x80000000"
    turns mi, "mov r6, #6", sub, "cmp r6, #0x80000000"
    turns vc, "ldr r6, =0x80000002", sub, "cmp r6, #1"
    turns cc, "mov r6, #2", sub, "cmp r6, #3"
    turns lt, "mov r6, #0", add, "cmp r6, #4"
    turns le, "mov r6, #0", add, "subs r5, r6, #4"
    turns ls, "mov r6, #0", add, "cmp r6, #4"
    turns ne, "mov r6, #9", sub, "cmp r6, r4, lsl #1"
    turns hi, "mov r6, #9", sub, "cmp r6, r4, lsl #0"
    turns lt, "mvn r6, #3", add, "cmp r6, r4, lsl #2"
    cmp r0, #0x8000
    blo loop
    bkpt #0

    .ltorg
