/* A classic-core program that enters every exception once, each through its vector into a
   handler of its own: a supervisor call, an undefined instruction, a data abort and a prefetch
   abort (a load and a jump to 0xF0000000, where nothing answers), then an IRQ and an FIQ, each
   awaited with the interrupt unmasked at irq_wait and fiq_wait. Each handler counts its entry
   in result[] and passes the label <name>_mid, an instruction inside it, where the tests break.
   The program ends at "finished".
   With versatile_board set (qemu's Versatile board, where every address answers), the aborts
   are left out and the board's interrupt controller raises the interrupts (its software
   interrupt, routed to FIQ by VICIntSelect); without it the interrupts come from outside. */
        .syntax unified
        .arm
        .equ    VIC, 0x10140000
        .equ    VIC_INTSELECT, 0x0C
        .equ    VIC_INTENABLE, 0x10
        .equ    VIC_SOFTINT, 0x18
        .equ    VIC_SOFTINTCLEAR, 0x1C
        .equ    NOWHERE, 0xF0000000

        .section .vectors, "ax"
        .global _start
_start:
        b       reset
        b       undef_handler
        b       swi_handler
        b       pabort_handler
        b       dabort_handler
        nop
        b       irq_handler
        b       fiq_handler

        .text
reset:
        msr     cpsr_c, #0xD2            /* IRQ */
        ldr     sp, =irq_stack_top
        msr     cpsr_c, #0xD1            /* FIQ */
        ldr     sp, =fiq_stack_top
        msr     cpsr_c, #0xD7            /* abort */
        ldr     sp, =abt_stack_top
        msr     cpsr_c, #0xDB            /* undefined */
        ldr     sp, =und_stack_top
        msr     cpsr_c, #0xD3            /* supervisor, interrupts masked */
        ldr     sp, =svc_stack_top
        ldr     r4, =result
        mov     r0, #0
        mov     r1, #0
2:      str     r0, [r4, r1, lsl #2]
        add     r1, r1, #1
        cmp     r1, #8
        blo     2b

        ldr     r6, =versatile_board
        ldr     r6, [r6]
        ldr     r5, =VIC
        svc     #0x42
        .global after_swi
after_swi:
        .word   0xE7F000F0               /* permanently undefined */
        cmp     r6, #0
        bne     after_pabort             /* qemu's board answers every address */
        ldr     r0, =NOWHERE
        ldr     r1, [r0]                 /* data abort */
        ldr     r0, =NOWHERE
        bx      r0                       /* prefetch abort at NOWHERE */
        .global after_pabort
after_pabort:
        cmp     r6, #0
        movne   r0, #1 << 1
        strne   r0, [r5, #VIC_INTENABLE]
        strne   r0, [r5, #VIC_SOFTINT]   /* IRQ pending, taken when unmasked */
        msr     cpsr_c, #0x53            /* IRQs on */
        .global irq_wait
irq_wait:
        ldr     r1, [r4, #16]
        cmp     r1, #0
        beq     irq_wait
        msr     cpsr_c, #0xD3
        cmp     r6, #0
        movne   r0, #1 << 2
        strne   r0, [r5, #VIC_INTSELECT]
        strne   r0, [r5, #VIC_INTENABLE]
        strne   r0, [r5, #VIC_SOFTINT]   /* FIQ pending */
        msr     cpsr_c, #0x93            /* FIQs on */
        .global fiq_wait
fiq_wait:
        ldr     r1, [r4, #20]
        cmp     r1, #0
        beq     fiq_wait
        msr     cpsr_c, #0xD3
        .global finished
finished:
        nop
        b       finished

/* Each handler adds 1 to its word of result: 0 SWI, 1 undefined, 2 data abort, 3 prefetch
   abort, 4 IRQ, 5 FIQ. */
        .macro  count index, ra=r0, rb=r1
        ldr     \ra, =result
        ldr     \rb, [\ra, #4 * \index]
        add     \rb, \rb, #1
        str     \rb, [\ra, #4 * \index]
        .endm

        .type   swi_handler, %function
swi_handler:
        stmfd   sp!, {r0-r1}
        .global swi_mid
swi_mid:
        count   0
        ldmfd   sp!, {r0-r1}
        movs    pc, lr
        .size   swi_handler, . - swi_handler

        .type   undef_handler, %function
undef_handler:
        stmfd   sp!, {r0-r1}
        .global undef_mid
undef_mid:
        count   1
        ldmfd   sp!, {r0-r1}
        movs    pc, lr                   /* on past the undefined word */
        .size   undef_handler, . - undef_handler

        .type   dabort_handler, %function
dabort_handler:
        stmfd   sp!, {r0-r1}
        .global dabort_mid
dabort_mid:
        count   2
        ldmfd   sp!, {r0-r1}
        subs    pc, lr, #4               /* on past the faulting load */
        .size   dabort_handler, . - dabort_handler

        .type   pabort_handler, %function
pabort_handler:
        stmfd   sp!, {r0-r1}
        .global pabort_mid
pabort_mid:
        count   3
        ldmfd   sp!, {r0-r1}
        ldr     lr, =after_pabort        /* back to the code that jumped */
        movs    pc, lr
        .size   pabort_handler, . - pabort_handler

        .type   irq_handler, %function
irq_handler:
        stmfd   sp!, {r0-r1}
        .global irq_mid
irq_mid:
        count   4
        ldr     r0, =versatile_board
        ldr     r0, [r0]
        cmp     r0, #0
        ldrne   r0, =VIC
        movne   r1, #1 << 1
        strne   r1, [r0, #VIC_SOFTINTCLEAR]
        strne   r1, [r0, #VIC_INTENABLE + 4]  /* VICIntEnClear */
        ldmfd   sp!, {r0-r1}
        subs    pc, lr, #4
        .size   irq_handler, . - irq_handler

        .type   fiq_handler, %function
fiq_handler:
        .global fiq_mid
fiq_mid:
        count   5, r8, r9         /* r8-r12 are the FIQ mode's own */
        ldr     r8, =versatile_board
        ldr     r8, [r8]
        cmp     r8, #0
        ldrne   r8, =VIC
        movne   r9, #1 << 2
        strne   r9, [r8, #VIC_SOFTINTCLEAR]
        strne   r9, [r8, #VIC_INTENABLE + 4]
        subs    pc, lr, #4
        .size   fiq_handler, . - fiq_handler
        .ltorg

        .data
        .align  2
        .global versatile_board
versatile_board:
        .word   0

        .bss
        .align  3
        .global result
result:
        .space  32
        .space  256
irq_stack_top:
        .space  256
fiq_stack_top:
        .space  256
abt_stack_top:
        .space  256
und_stack_top:
        .space  1024
svc_stack_top:
