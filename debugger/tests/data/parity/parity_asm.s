/* Globals of an assembler file, assembled without debug information. */
    .syntax unified
    .data
    .global svc_count
    .align 2
svc_count:
    .word 1
    .global svc_table
svc_table:
    .short 5, 7, 9, 11
