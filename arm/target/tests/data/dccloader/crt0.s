@ Start-up and debug communications channel access of the DCC loader (ARM state, ARMv4T).
@ CP14 on ARM7/ARM9: c0 is the channel status (bit 0: a host word waits in the receive register,
@ bit 1: the transmit register still holds a word for the host), c1 the data register.

    .syntax unified
    .arm

    .section .init, "ax"
    .global _start
_start:
    ldr sp, =__stack_end__
    ldr r0, =__bss_start__
    ldr r1, =__bss_end__
    mov r2, #0
1:  cmp r0, r1
    strlo r2, [r0], #4
    blo 1b
    bl loader_main
    @ The server has ended: wait here until the host stops or resets the core.
2:  b 2b

    .text
@ uint32_t dcc_read(void): waits for a host word and returns it.
    .global dcc_read
    .type dcc_read, %function
dcc_read:
    mrc p14, 0, r1, c0, c0, 0
    tst r1, #1
    beq dcc_read
    mrc p14, 0, r0, c1, c0, 0
    bx lr

@ void dcc_write(uint32_t word): waits until the host has taken the last word, then sends one.
    .global dcc_write
    .type dcc_write, %function
dcc_write:
    mrc p14, 0, r1, c0, c0, 0
    tst r1, #2
    bne dcc_write
    mcr p14, 0, r0, c1, c0, 0
    bx lr

@ uint32_t call_function(uint32_t address, const uint32_t args[4]): calls the function at
@ address (bit 0: Thumb) with r0-r3 from args and returns its r0.
    .global call_function
    .type call_function, %function
call_function:
    push {r4, lr}
    mov r4, r0
    ldm r1, {r0-r3}
    mov lr, pc
    bx r4
    pop {r4, lr}
    bx lr
