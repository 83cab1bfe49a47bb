/* Vectors, stacks and the context switch of the ARM7TDMI port. A context on a task's stack,
   from low to high addresses: SPSR, r0-r14 (the task's own bank), the PC to return to. */
        .syntax unified
        .arm
        .section .vectors, "ax"
        .global _start
_start:
        b       reset
        b       .               /* undefined */
        b       swi_entry
        b       .               /* prefetch abort */
        b       .               /* data abort */
        nop
        b       irq_entry
        b       .               /* FIQ */

        .text
reset:
        msr     cpsr_c, #0xD2   /* IRQ mode */
        ldr     sp, =irq_stack_top
        msr     cpsr_c, #0xD3   /* Supervisor */
        ldr     sp, =svc_stack_top
        msr     cpsr_c, #0xDF   /* System, IRQ masked until the first task runs */
        ldr     sp, =main_stack_top
        bl      port_reset
        b       .

        .macro  save_context
        stmfd   sp!, {r0}
        stmdb   sp, {sp}^       /* the task's SP */
        nop
        sub     sp, sp, #4
        ldmfd   sp!, {r0}
        stmfd   r0!, {lr}       /* the return address */
        mov     lr, r0
        ldmfd   sp!, {r0}
        stmdb   lr, {r0-lr}^    /* the task's r0-r14 */
        nop
        sub     lr, lr, #60
        mrs     r0, spsr
        stmfd   lr!, {r0}
        ldr     r0, =current
        ldr     r0, [r0]
        str     lr, [r0]
        .endm

        .macro  restore_context
        ldr     r0, =current
        ldr     r0, [r0]
        ldr     lr, [r0]
        ldmfd   lr!, {r0}
        msr     spsr_cxsf, r0
        ldmfd   lr, {r0-lr}^
        nop
        ldr     lr, [lr, #60]
        movs    pc, lr
        .endm

irq_entry:
        sub     lr, lr, #4
        save_context
        bl      port_irq
        bl      port_switch
        restore_context

swi_entry:
        save_context
        bl      port_switch
        restore_context

        .global port_start_first
port_start_first:
        msr     cpsr_c, #0xD3
        restore_context

        .bss
        .align  3
        .space  1024
irq_stack_top:
        .space  1024
svc_stack_top:
        .space  1024
main_stack_top:
