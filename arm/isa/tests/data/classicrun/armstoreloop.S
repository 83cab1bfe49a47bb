@ Loops of one block that store a register over an array on a core without Thumb-2 (ARMv5TE), as
@ a sieve marks its multiples (STRB or STR at a base plus an index shifted left, ADD of a stride
@ to the index, CMP of the index with a bound, a conditional B back): bytes and words, strides of
@ a register (shifted) and of an immediate, under CC, NE, LS and LT, over hundreds of turns,
@ into 0x9000 (where the aborting observer of a test aborts the stores), at an unaligned base,
@ over instructions run later; and near misses (the index stored, as the base, as the stride,
@ another register compared, another added to). Then loops that store through a base they step
@ by write-back (a memset's), with their near misses. The flags and registers are read after
@ each loop. The IRQ handler counts in memory.
#include "armvectors.inc"

    .balign 64
    .global entry
entry:
    mov r0, #0
    ldr r10, =0x3C6EF372
    mov r11, #0
pass:
    add r0, r0, #1
    ldr r4, =1103515245
    mul r10, r4, r10
    add r10, r10, #12288
    add r10, r10, #57
    @ Bytes as a sieve marks them: a stride of a register, under CC, hundreds of turns.
    ldr r6, =0x8400
    and r1, r10, #7
    add r1, r1, #1              @ the stride
    and r7, r10, #0x30          @ the first index
    mov r5, r0
1:  strb r5, [r6, r7]
    add r7, r7, r1
    cmp r7, #0x800
    bcc 1b
    bl sum
    @ Words: a stride of an immediate, the index shifted left by 2, under NE.
    ldr r6, =0x8C00
    mov r7, #0
    eor r5, r10, r0
2:  str r5, [r6, r7, lsl #2]
    add r7, r7, #2
    cmp r7, #64
    bne 2b
    bl sum
    @ A stride of a register shifted, under LS.
    ldr r6, =0x8D00
    mov r7, r10, lsr #29
    mov r1, #1
    mov r5, r10, ror #7
3:  strb r5, [r6, r7]
    add r7, r7, r1, lsl #2
    cmp r7, #0xF0
    bls 3b
    bl sum
    @ Under LT from a negative index (a base above the array).
    ldr r6, =0x8E80
    mvn r7, #0x7F               @ -128
    mov r5, r0, lsl #3
4:  strb r5, [r6, r7]
    add r7, r7, #3
    cmp r7, #16
    blt 4b
    bl sum
    @ Into 0x9000 at the end (aborted under the test's observer), words and bytes.
    ldr r6, =0x8FC0
    and r7, r10, #0xF
    mov r5, r10
5:  str r5, [r6, r7, lsl #2]
    add r7, r7, #1
    cmp r7, #24
    bcc 5b
    bl sum
    ldr r6, =0x8FF0
    mov r7, #0
6:  strb r5, [r6, r7]
    add r7, r7, #5
    cmp r7, #40
    bcc 6b
    bl sum
    @ Words at an unaligned base.
    ldr r6, =0x8B01
    mov r7, #0
    mov r5, r10, ror #3
7:  str r5, [r6, r7, lsl #2]
    add r7, r7, #1
    cmp r7, #8
    bne 7b
    bl sum
    @ Every eighth pass, over instructions run after it: in turn the one or the other of two
    @ additions (the other passes run in one generation of the code).
    adr r6, patch
    mov r7, #0
    ldr r5, =0xE2899001         @ add r9, r9, #1
    tst r0, #8
    ldrne r5, =0xE2899003       @ add r9, r9, #3
    tst r0, #7
    bne patch
8:  str r5, [r6, r7, lsl #2]
    add r7, r7, #1
    cmp r7, #4
    bcc 8b
    mov r9, #0
patch:
    add r9, r9, #2
    add r9, r9, #2
    add r9, r9, #2
    add r9, r9, #2
    add r11, r11, r9
    bl sum

    @ Near misses: the index stored, as the base, as the stride; another register compared;
    @ another register added to.
    ldr r6, =0x8A00
    mov r7, #0
9:  strb r7, [r6, r7]
    add r7, r7, #3
    cmp r7, #0xC0
    bcc 9b
    bl sum
    mov r7, #0x4400
    mov r5, r0
10: strb r5, [r7, r7]
    add r7, r7, #0x10
    cmp r7, #0x4500
    bcc 10b
    bl sum
    ldr r6, =0x8900
    mov r7, #1
11: strb r5, [r6, r7]
    add r7, r7, r7
    cmp r7, #0x80
    bcc 11b
    bl sum
    @ (The two below leave at once: their blocks are branched to, so that they run.)
    ldr r6, =0x8800
    mov r7, #0
    mov r1, #0x50
    b 12f
12: strb r5, [r6, r7]
    add r7, r7, #1
    cmp r1, #0x40
    bcc 12b
    bl sum
    ldr r6, =0x8700
    mov r7, #0
    mov r3, #0x50
    b 13f
13: strb r5, [r6, r7]
    add r7, r3, #2
    cmp r7, #0x40
    bcc 13b
    bl sum

    @ Stores through a base that each turn steps by write-back, as a memset: bytes pre-indexed
    @ up to a register limit under NE, words post-indexed to an immediate under CC, bytes
    @ pre-indexed down under HI, words post-indexed to a register shifted left under CC, words at
    @ an unaligned base (each store off the inline path), words down into the code's grain; near
    @ misses (the base stored, the base compared with itself, another register compared).
    ldr r6, =0x8300
    and r2, r10, #0x7F
    add r2, r6, r2
    add r2, r2, #0x40           @ the limit
    mov r5, r0
14: strb r5, [r6, #1]!
    cmp r6, r2
    bne 14b
    bl sum
    ldr r6, =0x8600
    eor r5, r10, r0, lsl #4
15: str r5, [r6], #4
    cmp r6, #0x8700
    bcc 15b
    bl sum
    ldr r6, =0x83C0
    ldr r2, =0x8340
    mov r5, r10, ror #11
16: strb r5, [r6, #-1]!
    cmp r6, r2
    bhi 16b
    bl sum
    ldr r6, =0x8600
    ldr r2, =0x4340             @ 0x8680 shifted right by 1
    mov r5, r10, ror #5
17: str r5, [r6], #4
    cmp r6, r2, lsl #1
    bcc 17b
    bl sum
    ldr r6, =0x8B41
    ldr r2, =0x8B61
    mov r5, r10, ror #9
18: str r5, [r6], #4
    cmp r6, r2
    bne 18b
    bl sum
    @ Words down from plain memory into the 4 KiB grain of the code, beside it (the stores
    @ there leave the inline path after turns made inline).
    ldr r6, =0x1040
    ldr r2, =0x0F80
    mov r5, r10, ror #13
22: str r5, [r6, #-4]!
    cmp r6, r2
    bhi 22b
    bl sum
    ldr r6, =0x8300
    ldr r2, =0x8320
    b 21f
21: .inst 0xE4866004            @ str r6, [r6], #4: the base stored
    cmp r6, r2
    bcc 21b
    bl sum
    @ (The two below leave at once: their blocks are branched to, so that they run.)
    ldr r6, =0x8300
    b 19f
19: strb r5, [r6, #1]!
    cmp r6, r6
    bne 19b
    bl sum
    ldr r6, =0x8300
    mov r1, #0x30
    b 20f
20: str r5, [r6], #4
    cmp r1, #0x40
    bcs 20b
    bl sum

    ldr r4, =0x8100
    str r11, [r4]
    b pass

@ The flags, index and a word of the arrays into the sum.
sum:
    mrs r9, cpsr
    eor r11, r11, r9, lsr #28
    add r11, r11, r7, ror #5
    ldr r9, [r6]
    eor r11, r11, r9
    bx lr
    .ltorg
