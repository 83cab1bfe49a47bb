@ ARM7TDMI start-up for programs linked with the generated script: one stack per processor
@ mode from the mode-stack sections, .data copied from its stored image, .bss zeroed, the
@ constructors run, then main's result reported to the host by a semihosting exit.
    .cpu arm7tdmi
    .arm

    .section .vectors, "ax"
    .global _vectors
_vectors:
    ldr pc, =reset_handler
    .rept 7
    b .
    .endr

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
4:  ldr r0, =main
    mov lr, pc
    bx r0

@ SYS_EXIT: "application exit" for 0, "run-time error" (the host exits with 1) otherwise.
    .global exit_with
exit_with:
    cmp r0, #0
    ldreq r1, =0x20026
    ldrne r1, =0x20023
    mov r0, #0x18
    svc 0x123456
    b .
