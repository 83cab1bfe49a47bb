/* Vectors, stacks and the usual vectored IRQ entry of the PL190: the handler reads VICVectAddr
   (which acknowledges the interrupt), calls the routine it names and writes VICVectAddr at the
   end (which ends the interrupt's priority). */
    .section .vectors, "ax"
    .arm
    .global _start
_start:
    b reset
    b .
    b .
    b .
    b .
    nop
    b irq
    b .
reset:
    ldr sp, =0x80000
    msr cpsr_c, #0xD2
    ldr sp, =0x7F000
    msr cpsr_c, #0xD3
    bl main
    .global finished
finished:
    b finished

irq:
    sub lr, lr, #4
    stmfd sp!, {r0-r3, r12, lr}
    ldr r0, =0x10140030
    ldr r0, [r0]
    mov lr, pc
    bx r0
    ldr r0, =0x10140030
    str r0, [r0]
    ldmfd sp!, {r0-r3, r12, pc}^

    .global enable_irq
enable_irq:
    msr cpsr_c, #0x53
    bx lr
    .global disable_irq
disable_irq:
    msr cpsr_c, #0xD3
    bx lr
