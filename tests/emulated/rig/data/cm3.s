    .syntax unified
    .thumb
    .section .vectors
    .word 0x20001000
    .word _start + 1
    .text
    .thumb_func
    .global _start
_start:
    bl main
1:  b 1b
