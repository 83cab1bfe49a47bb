@ The RAM mailbox loader's start and server loop: after each request it halts at the breakpoint,
@ and the host resumes it four bytes further on, behind the breakpoint and the no-op.
    .syntax unified
    .thumb
    .section .init, "ax"
    .global _start
    .thumb_func
_start:
    ldr r0, =__stack_end__
    mov sp, r0
    bl loader_init
serve:
    bkpt #0
    nop
    bl mailbox_serve
    b serve
    .pool
