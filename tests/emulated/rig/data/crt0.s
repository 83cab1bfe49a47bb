    .arm
    .global _start
_start:
    ldr sp, =0x8000
    bl main
    mov r1, r0
    mov r0, #0x18
    ldr r1, =0x20026
    swi 0x123456
1:  b 1b
