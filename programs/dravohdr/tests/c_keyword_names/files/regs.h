// Copyright (c) @YEAR@ Brevane Limited. All rights reserved.
//
// This file may be distributed under the terms of the License Agreement
// provided with this software.
//
// THIS FILE IS PROVIDED AS IS WITH NO WARRANTY OF ANY KIND, INCLUDING THE
// WARRANTY OF DESIGN, MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.

#ifndef regs_h
#define regs_h


#define int_BASE 0x40000000

#define if_ (*(volatile unsigned long *)0x40000000)
#define while_ if_
#define if_OFFSET 0x0
#define while_OFFSET if_OFFSET
#define if_for_MASK 0x1
#define while_for_MASK if_for_MASK
#define if_for 0x1
#define while_for if_for
#define if_for_BIT 0
#define while_for_BIT if_for_BIT

#define bool_ (*(volatile unsigned short *)0x40000004)
#define bool_OFFSET 0x4

#define IF (*(volatile unsigned long *)0x40000008)
#define IF_OFFSET 0x8

#endif
