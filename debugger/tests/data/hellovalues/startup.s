@ The vector table under an assembler label without a type or size, then reset: .data copied
@ from its stored image, .bss zeroed, the constructors run, main called, and a breakpoint
@ instruction at its end.
    .syntax unified
    .cpu cortex-m3
    .thumb

    .section .vectors, "ax"
    .global _vectors
_vectors:
    .word _stack_top
    .word reset_handler + 1
    .rept 14
    .word hang + 1
    .endr

    .text
@ A local label without a type at reset_handler's address: the code is still reset_handler's.
start_of_code:
    .thumb_func
    .global reset_handler
reset_handler:
    ldr r0, =_data_load
    ldr r1, =_data_start
    ldr r2, =_data_end
1:  cmp r1, r2
    bhs 2f
    ldr r3, [r0], #4
    str r3, [r1], #4
    b 1b
2:  ldr r1, =_bss_start
    ldr r2, =_bss_end
    movs r3, #0
3:  cmp r1, r2
    bhs 4f
    str r3, [r1], #4
    b 3b
4:  ldr r4, =__init_array_start
    ldr r5, =__init_array_end
5:  cmp r4, r5
    bhs 6f
    ldr r3, [r4], #4
    blx r3
    b 5b
6:  bl main
    .thumb_func
    .global hang
hang:
    b hang
    .pool
