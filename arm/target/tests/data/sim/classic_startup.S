/* Start-up of the classic-core test programs (RAM from 0): the vectors, a stack for each mode,
   bss cleared, main, then the exit trap "finished". IRQs go to irq_handler when a program has one;
   an abort records the fault status and address and ends the program. */
        .syntax unified
        .arm
        .section .vectors, "ax"
        .global _start
_start:
        b       reset
        b       .               /* undefined */
        b       .               /* SWI */
        b       .               /* prefetch abort */
        b       data_abort
        nop
        b       irq_entry
        b       .               /* FIQ */

        .text
reset:
        msr     cpsr_c, #0xD2   /* IRQ mode */
        ldr     sp, =irq_stack_top
        msr     cpsr_c, #0xD7   /* Abort mode */
        ldr     sp, =abt_stack_top
        msr     cpsr_c, #0xD3   /* Supervisor */
        ldr     sp, =svc_stack_top
        ldr     r0, =_sbss
        ldr     r1, =_ebss
        mov     r2, #0
1:      cmp     r0, r1
        strlo   r2, [r0], #4
        blo     1b
        bl      main
        .global finished
finished:
        nop
        b       finished

irq_entry:
        sub     lr, lr, #4
        stmfd   sp!, {r0-r3, r12, lr}
        bl      irq_handler
        ldmfd   sp!, {r0-r3, r12, pc}^

data_abort:
        mrc     p15, 0, r0, c5, c0, 0
        mrc     p15, 0, r1, c6, c0, 0
        ldr     r2, =abort_info
        sub     r3, lr, #8
        stmia   r2, {r0, r1, r3}
        b       finished

        .weak   irq_handler
irq_handler:
        bx      lr

        .bss
        .align  3
        .global abort_info
abort_info:
        .space  12
        .space  1024
irq_stack_top:
        .space  1024
abt_stack_top:
        .space  4096
svc_stack_top:
