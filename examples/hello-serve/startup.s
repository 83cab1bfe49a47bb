@ Cortex-M3 start-up for programs served over the debug I/O channel and linked with the
@ generated script: the vector table in .vectors, .data copied from its stored image, .bss
@ zeroed, the constructors run, then main(argc, argv) with the arguments the host serves
@ (debug_getargs: dravoload's words after -serve, argv[0] first), and main's result handed to
@ exit, so that a return from main ends the program as exit does.
    .syntax unified
    .cpu cortex-m3
    .thumb

    .section .vectors, "ax"
    .global _vectors
_vectors:
    .word __stack_end__
    .word reset_handler + 1
    .rept 14
    .word fault + 1
    .endr

@ The argument pointers, a null pointer and the strings, as the host lays them out.
    .equ ARGS_SIZE, 512
    .section .bss.startup_args, "aw", %nobits
    .balign 4
args:
    .space ARGS_SIZE

    .text
    .thumb_func
    .global reset_handler
@ The copy and the zeroing go word by word while below the end: the end of .data or .bss need
@ not be a multiple of 4 (a char array last), and the last word then reaches past it.
reset_handler:
    ldr r0, =__data_load_start__
    ldr r1, =__data_start__
    ldr r2, =__data_end__
1:  cmp r1, r2
    bhs 2f
    ldr r3, [r0], #4
    str r3, [r1], #4
    b 1b
2:  ldr r1, =__bss_start__
    ldr r2, =__bss_end__
    movs r3, #0
3:  cmp r1, r2
    bhs 4f
    str r3, [r1], #4
    b 3b
4:  ldr r4, =__ctors_start__
    ldr r5, =__ctors_end__
5:  cmp r4, r5
    beq 6f
    ldr r0, [r4], #4
    blx r0
    b 5b
6:  movs r0, #ARGS_SIZE
    ldr r1, =args
    bl debug_getargs
    ldr r1, =args
    bl main
    bl exit
    b .

@ An exception nobody handles ends the program with status 2.
    .thumb_func
fault:
    movs r0, #2
    bl _exit
    b .

@ newlib's exit runs the finalisers through _fini; this start-up has none of its own.
    .thumb_func
    .weak _fini
_fini:
    bx lr
