@ ARM7TDMI start-up in ARM state: sets the stack, calls the Thumb check through interworking
@ and reports its result through semihosting SYS_EXIT (r1 the reason).
    .syntax unified
    .arm
    .section .vectors, "ax"
    .global _vectors
_vectors:
    b reset_handler

    .text
    .global reset_handler
    .type reset_handler, %function
reset_handler:
    ldr sp, =_stack_top
    ldr r0, =check
    mov lr, pc
    bx r0
    ldr r1, =0x20026
    cmp r0, #0
    ldrne r1, =0x20023
    mov r0, #0x18
    svc 0x123456
    b .

    .global divisor
    .type divisor, %function
divisor:
    mov r0, #7
    bx lr
