@ The exception vectors of the downloaded program (ARM state at address 0).
    .syntax unified
    .arm
    .section .vectors, "ax"
    .global _vectors
_vectors:
    ldr pc, =reset
    b .
    b .
    b .
    b .
    nop
    b .
    b .

    .text
reset:
    ldr sp, =0x40008000
    bl main
1:  b 1b
