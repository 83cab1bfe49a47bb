@ Loops of one block that scan bytes for a zero one while counting, on a core without Thumb-2
@ (ARMv5TE), as a sieve looks for its next prime (ADD to a count, CMP of it with a bound, a
@ conditional B out of the block, MOV of a pointer, ADD to it, LDRB, CMP with 0 and BNE back):
@ the count reaching its bound (the way out taken) and a zero byte found, over hundreds of
@ turns, ways out under EQ, CS and GT, loads from 0x9000 (where the aborting observer of a test
@ aborts them); and near misses (the count as the loaded register, the pointer moved onto
@ itself, the load from another base, the test of another register, the ADD from another
@ register). The flags and registers are read after each loop. The IRQ handler counts in memory.
#include "armvectors.inc"

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r10, =0x7F4A7C15
    mov r11, #0
    @ An array of bytes, mostly nonzero: a zero every 450 to 600 bytes.
    ldr r6, =0x8400
    mov r7, #0
    mov r5, #1
fill:
    strb r5, [r6, r7]
    add r7, r7, #1
    cmp r7, #0x800
    bcc fill
    mov r7, #0x37
    mov r5, #0
mark:
    strb r5, [r6, r7]
    add r7, r7, #0x1C0
    add r7, r7, r7, lsr #4
    cmp r7, #0x800
    bcc mark
pass:
    add r0, r0, #1
    ldr r4, =1103515245
    mul r10, r4, r10
    add r10, r10, #12288
    add r10, r10, #57
    @ From a pseudo-random place, a bound that the count reaches in some passes first.
    ldr r6, =0x8400
    mov r1, r10, lsr #23        @ 0 to 511
    add r4, r6, r1
    and r2, r10, #0xFF
    mov r3, r2, lsl #1
    add r3, r3, #64             @ the bound: even, 64 to 574 above the count's start
    add r3, r3, r2              @ ...from the count's start
1:  add r2, r2, #2
    cmp r2, r3
    beq 2f
    mov r8, r4
    add r4, r8, #1
    ldrb r12, [r8, #1]
    cmp r12, #0
    bne 1b
2:  bl sum
    @ The same with the bound an immediate: EQ, CS and GT.
    mov r1, r10, ror #9
    mov r1, r1, lsr #23
    add r4, r6, r1
    mov r2, #0
3:  add r2, r2, #2
    cmp r2, #0x200
    beq 4f
    mov r8, r4
    add r4, r8, #1
    ldrb r12, [r8, #1]
    cmp r12, #0
    bne 3b
4:  bl sum
    add r4, r6, r10, lsr #24
    mov r2, #0
5:  add r2, r2, #1
    cmp r2, #0x90
    bcs 6f
    mov r8, r4
    add r4, r8, #1
    ldrb r12, [r8, #1]
    cmp r12, #0
    bne 5b
6:  bl sum
    add r4, r6, r10, lsr #25
    mvn r2, #0x3F               @ -64
7:  add r2, r2, #1
    cmp r2, #0x20
    bgt 8f
    mov r8, r4
    add r4, r8, #1
    ldrb r12, [r8, #1]
    cmp r12, #0
    bne 7b
8:  bl sum
    @ Loads from 0x9000 on (zeros, or aborted under the test's observer).
    ldr r4, =0x8FF0
    mov r2, #0
9:  add r2, r2, #1
    cmp r2, #40
    beq 10f
    mov r8, r4
    add r4, r8, #1
    ldrb r12, [r8, #1]
    cmp r12, #0
    beq 9b
10: bl sum

    @ Near misses. The count as the loaded register.
    add r4, r6, r10, lsr #24
    mov r12, #0
    b 11f                       @ (run as its own block: it leaves at its first byte)
11: add r12, r12, #2
    cmp r12, #0x80
    beq 12f
    mov r8, r4
    add r4, r8, #1
    ldrb r12, [r8, #1]
    cmp r12, #0
    bne 11b
12: bl sum
    @ The pointer moved onto itself.
    add r4, r6, r10, lsr #24
    mov r2, #0
13: add r2, r2, #1
    cmp r2, #0x80
    beq 14f
    mov r4, r4
    add r4, r4, #1
    ldrb r12, [r4, #1]
    cmp r12, #0
    bne 13b
14: bl sum
    @ The load from another base than the moved pointer.
    add r4, r6, r10, lsr #24
    add r9, r6, #0x400
    mov r2, #0
    b 15f                       @ (run as its own block: it leaves at its first byte)
15: add r2, r2, #1
    cmp r2, #0x80
    beq 16f
    mov r8, r4
    add r4, r8, #1
    ldrb r12, [r9, #1]
    cmp r12, #0
    bne 15b
16: bl sum
    @ The test of another register than the loaded one.
    add r4, r6, r10, lsr #24
    mov r2, #0
    mov r9, #1
17: add r2, r2, #1
    cmp r2, #0x80
    beq 18f
    mov r8, r4
    add r4, r8, #1
    ldrb r12, [r8, #1]
    cmp r9, #0
    bne 17b
18: bl sum
    @ The ADD from another register than the moved pointer.
    add r4, r6, r10, lsr #24
    mov r9, r4
    mov r2, #0
19: add r2, r2, #1
    cmp r2, #0x80
    beq 20f
    mov r8, r4
    add r4, r9, #1
    ldrb r12, [r8, #1]
    cmp r12, #0
    bne 19b
20: bl sum

    ldr r4, =0x8100
    str r11, [r4]
    b pass

@ The flags, count, pointers and the byte into the sum.
sum:
    mrs r9, cpsr
    eor r11, r11, r9, lsr #28
    add r11, r11, r2, ror #5
    eor r11, r11, r4, ror #9
    add r11, r11, r8
    eor r11, r11, r12, lsl #3
    bx lr
    .ltorg
