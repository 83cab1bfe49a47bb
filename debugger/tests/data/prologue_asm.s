@ Functions written in assembler, with the assembler's line table: a breakpoint on them skips
@ their first instruction line as gdb does for assembler units.
    .syntax unified
    .text

    .global asm_add
    .type   asm_add, %function
asm_add:
    push    {r4, lr}
    adds    r4, r0, r1
    mov     r0, r4
    pop     {r4, pc}
    .size   asm_add, . - asm_add

    .global asm_idle
    .type   asm_idle, %function
asm_idle:
    nop
    bx      lr
    .size   asm_idle, . - asm_idle
