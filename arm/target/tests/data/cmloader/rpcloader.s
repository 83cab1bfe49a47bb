@ The NVPROG RPC loader's start and exit. The host starts it at _start with r0 = flags and
@ r1 = parameter; it halts inside nvprog_rpc_loader_start with the start record in r0-r3 and its
@ return address in lr. The host then calls the nvprog_ functions on this stack, and at the end
@ resumes at that return address with its last status in r0: the loader halts again in
@ nvprog_rpc_loader_exit with the exit record.
    .syntax unified
    .thumb
    .equ SIGNATURE, 0x4E565250
    .section .init, "ax"
    .global _start
    .thumb_func
_start:
    ldr r2, =__stack_end__
    mov sp, r2
    bl loader_init
    ldr r0, =__comm_buffer_start__
    ldr r1, =__comm_buffer_end__
    subs r1, r1, #1
    movs r2, #0
    ldr r3, =SIGNATURE
    bl nvprog_rpc_loader_start
    bl nvprog_rpc_loader_exit
    b .

    .text
    .global nvprog_rpc_loader_start
    .thumb_func
nvprog_rpc_loader_start:
    bkpt #0
    bx lr

    .global nvprog_rpc_loader_exit
    .thumb_func
nvprog_rpc_loader_exit:
    cmp r0, #1
    movs r1, #0
    movs r2, #1
    ldr r3, =SIGNATURE
    bkpt #0
    b .
    .pool
