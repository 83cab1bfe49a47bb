/* Vectors and exception handlers of the ARM7TDMI session program: a stack per mode, bss
   cleared, main in Supervisor mode with IRQs on; the IRQ handler calls irq_work, the data-abort
   handler steps over the faulting instruction. */
        .syntax unified
        .arm
        .section .vectors, "ax"
        .global _start
_start:
        b       reset
        b       .
        b       .
        b       .
        b       dabort_handler
        nop
        b       irq_handler
        b       .

        .text
reset:
        msr     cpsr_c, #0xD2
        ldr     sp, =_irq_stack_top
        msr     cpsr_c, #0xD7
        ldr     sp, =_abt_stack_top
        msr     cpsr_c, #0x53            /* Supervisor, IRQs enabled */
        ldr     sp, =_svc_stack_top
        ldr     r0, =_sbss
        ldr     r1, =_ebss
        mov     r2, #0
1:      cmp     r0, r1
        strlo   r2, [r0], #4
        blo     1b
        bl      main
        .global finished
finished:
        b       finished

        .global irq_handler
        .type   irq_handler, %function
irq_handler:
        sub     lr, lr, #4
        stmfd   sp!, {r0-r3, r12, lr}
        bl      irq_work
        ldmfd   sp!, {r0-r3, r12, pc}^
        .size   irq_handler, . - irq_handler

        .global dabort_handler
        .type   dabort_handler, %function
dabort_handler:
        stmfd   sp!, {r0-r3}
        ldr     r0, =aborts
        ldr     r1, [r0]
        add     r1, r1, #1
        str     r1, [r0]
        ldmfd   sp!, {r0-r3}
        subs    pc, lr, #4
        .size   dabort_handler, . - dabort_handler
