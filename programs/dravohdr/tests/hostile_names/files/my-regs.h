// Copyright (c) @YEAR@ Brevane Limited. All rights reserved.
//
// This file may be distributed under the terms of the License Agreement
// provided with this software.
//
// THIS FILE IS PROVIDED AS IS WITH NO WARRANTY OF ANY KIND, INCLUDING THE
// WARRANTY OF DESIGN, MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.

#ifndef my_regs_h
#define my_regs_h


#define G_1____BASE 0x40000000

#define _1_R_x____define (*(volatile unsigned long *)0x40000000)
#define a_k_a _1_R_x____define
#define _1_R_x____define_OFFSET 0x0
#define a_k_a_OFFSET _1_R_x____define_OFFSET
#define _1_R_x____define_F_1__MASK 0x1
#define a_k_a_F_1__MASK _1_R_x____define_F_1__MASK
#define _1_R_x____define_F_1_ 0x1
#define a_k_a_F_1_ _1_R_x____define_F_1_
#define _1_R_x____define_F_1__BIT 0
#define a_k_a_F_1__BIT _1_R_x____define_F_1__BIT

#define R_1 (*(volatile unsigned long *)0x40000004)
#define R_1_OFFSET 0x4

#define R_2 (*(volatile unsigned long *)0x40000008)
#define R_2_OFFSET 0x8

#endif
