@ A loop that calls func and keeps a running sum, for runs that change code and breakpoints
@ between them. Each pass stores the sum at [r6], reads [r6, #4], and when the word at
@ [r6, #0x100] is non-zero stores its low half over func's first instruction (and clears it).
@ Every fault ends in "fault" with r5 = 0xEE. No .thumb_func: the addresses are as written.
    .syntax unified
    .cpu cortex-m3
    .thumb
    .section .text
    .global _start
_start:
    .word 0x20004000
    .word reset + 1
    .rept 14
    .word fault + 1
    .endr
reset:
    movs r4, #0
    movs r5, #0
    ldr r6, =0x20000100
loop:
    bl func
after:
    add r4, r4, r0
    str r4, [r6]
stored:
    ldr r1, [r6, #4]
loaded:
    ldr r2, [r6, #0x100]
    cbz r2, next
    ldr r3, =func
    strh r2, [r3]
    movs r2, #0
    str r2, [r6, #0x100]
next:
    b loop
fault:
    movs r5, #0xEE
spin:
    b spin
    .ltorg
    @ func in a page of its own, which a layout may make a ROM region of its own
    .org 0x10000
func:
    movs r0, #1
    bx lr
    .balign 256
    nop
