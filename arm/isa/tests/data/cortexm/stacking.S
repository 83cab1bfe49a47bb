@ A fault whose HardFault frame cannot be stacked: the initial stack pointer 0x20000003 is
@ rounded down to 0x20000000, so the frame would start at 0x1FFFFFE0, below the SRAM. The UDF
@ takes the UsageFault (disabled), escalated to HardFault; its stacking fails (STKERR). The
@ HardFault handler records CFSR, HFSR and its SP in result and stops at finished.
    .syntax unified
    .cpu cortex-m3
    .thumb

    .section .vectors, "ax"
    .word 0x20000003
    .word Reset_Handler + 1
    .word Default_Handler + 1
    .word HardFault_Handler + 1
    .rept 12
    .word Default_Handler + 1
    .endr

    .text
    .thumb_func
    .global Reset_Handler
Reset_Handler:
    @ The flags are unknown after a reset: set them all clear.
    movs r0, #1
    adds r0, r0, #0
    udf #0
    b .

    .thumb_func
    .global HardFault_Handler
HardFault_Handler:
    ldr r0, =result
    ldr r1, =0xE000ED28
    ldr r2, [r1]
    ldr r3, [r1, #4]
    mov r12, sp
    str r2, [r0]
    str r3, [r0, #4]
    str r12, [r0, #8]
    .thumb_func
    .global finished
finished:
    b finished

    .thumb_func
Default_Handler:
    b Default_Handler

    .bss
    .balign 4
    .global result
result:
    .space 12
