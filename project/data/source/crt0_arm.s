@ ARM7/ARM9 start-up of the executable templates, for programs served over the debug I/O
@ channel and linked with the generated script: one stack per processor mode from the
@ mode-stack sections, .data copied from its stored image, .bss zeroed, the constructors run,
@ then main(argc, argv) with the arguments the host serves (debug_getargs: dravoload's words
@ after -serve, argv[0] first), and main's result handed to exit, so that a return from main
@ ends the program as exit does. Calls go through bx, so the libraries may be ARM or Thumb code.
    .cpu arm7tdmi
    .arm

    .section .vectors, "ax"
    .global _vectors
_vectors:
    ldr pc, =reset_handler
    .rept 7
    ldr pc, =fault
    .endr

@ The argument pointers, a null pointer and the strings, as the host lays them out.
    .equ ARGS_SIZE, 512
    .section .bss.startup_args, "aw", %nobits
    .balign 4
args:
    .space ARGS_SIZE

    .text
    .global reset_handler
reset_handler:
    msr cpsr_c, #0xd2          @ IRQ
    ldr sp, =__stack_irq_end__
    msr cpsr_c, #0xd1          @ FIQ
    ldr sp, =__stack_fiq_end__
    msr cpsr_c, #0xd7          @ abort
    ldr sp, =__stack_abt_end__
    msr cpsr_c, #0xdb          @ undefined
    ldr sp, =__stack_und_end__
    msr cpsr_c, #0xd3          @ supervisor
    ldr sp, =__stack_svc_end__
    msr cpsr_c, #0xdf          @ system: main runs here
    ldr sp, =__stack_end__

@ The copy and the zeroing go word by word while below the end: the end of .data or .bss need
@ not be a multiple of 4 (a char array last), and the last word then reaches past it.
    ldr r0, =__data_load_start__
    ldr r1, =__data_start__
    ldr r2, =__data_end__
1:  cmp r1, r2
    ldrlo r3, [r0], #4
    strlo r3, [r1], #4
    blo 1b
    ldr r1, =__bss_start__
    ldr r2, =__bss_end__
    mov r3, #0
2:  cmp r1, r2
    strlo r3, [r1], #4
    blo 2b
    ldr r4, =__ctors_start__
    ldr r5, =__ctors_end__
3:  cmp r4, r5
    beq 4f
    ldr r0, [r4], #4
    mov lr, pc
    bx r0
    b 3b
4:  mov r0, #ARGS_SIZE
    ldr r1, =args
    ldr r2, =debug_getargs
    mov lr, pc
    bx r2
    ldr r1, =args
    ldr r2, =main
    mov lr, pc
    bx r2
    ldr r2, =exit
    bx r2

@ An exception nobody handles ends the program with status 2.
fault:
    msr cpsr_c, #0xdf
    ldr sp, =__stack_end__
    mov r0, #2
    ldr r2, =_exit
    bx r2

@ newlib's exit runs the finalisers through _fini; this start-up has none of its own.
    .weak _fini
_fini:
    bx lr
