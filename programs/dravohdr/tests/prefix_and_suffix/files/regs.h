// Copyright (c) @YEAR@ Brevane Limited. All rights reserved.
//
// This file may be distributed under the terms of the License Agreement
// provided with this software.
//
// THIS FILE IS PROVIDED AS IS WITH NO WARRANTY OF ANY KIND, INCLUDING THE
// WARRANTY OF DESIGN, MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.

#ifndef regs_h
#define regs_h


#define P_CTRL_REG (*(volatile unsigned long *)0x4000C000)
#define P_CONTROL P_CTRL
#define P_CTRL_EN_MASK 0x1
#define P_CONTROL_EN_MASK P_CTRL_EN_MASK
#define P_CTRL_EN 0x1
#define P_CONTROL_EN P_CTRL_EN
#define P_CTRL_EN_BIT 0
#define P_CONTROL_EN_BIT P_CTRL_EN_BIT
#define P_CTRL_MODE_MASK 0x70
#define P_CONTROL_MODE_MASK P_CTRL_MODE_MASK
#define P_CTRL_MODE_BIT 4
#define P_CONTROL_MODE_BIT P_CTRL_MODE_BIT
#define P_CTRL_B5_MASK 0x20
#define P_CONTROL_B5_MASK P_CTRL_B5_MASK
#define P_CTRL_B5 0x20
#define P_CONTROL_B5 P_CTRL_B5
#define P_CTRL_B5_BIT 5
#define P_CONTROL_B5_BIT P_CTRL_B5_BIT
#define P_CTRL_WIDE_MASK 0xFFFFFF00
#define P_CONTROL_WIDE_MASK P_CTRL_WIDE_MASK
#define P_CTRL_WIDE_BIT 8
#define P_CONTROL_WIDE_BIT P_CTRL_WIDE_BIT
#define P_CTRL_RESERVED1_MASK 0x3000
#define P_CONTROL_RESERVED1_MASK P_CTRL_RESERVED1_MASK
#define P_CTRL_RESERVED1_BIT 12
#define P_CONTROL_RESERVED1_BIT P_CTRL_RESERVED1_BIT
#define P_CTRL_XRES_MASK 0x4000
#define P_CONTROL_XRES_MASK P_CTRL_XRES_MASK
#define P_CTRL_XRES 0x4000
#define P_CONTROL_XRES P_CTRL_XRES
#define P_CTRL_XRES_BIT 14
#define P_CONTROL_XRES_BIT P_CTRL_XRES_BIT

#define P__2ND_REG_REG (*(volatile unsigned short *)0x4000C004)

#define P_CTRL_0__REG (*(volatile unsigned char *)0x4000C008)
#define P_CTRL_0__a_b_c_MASK 0x2
#define P_CTRL_0__a_b_c 0x2
#define P_CTRL_0__a_b_c_BIT 1

#define P_NOSIZE_REG (*(volatile unsigned *)0x4000C00C)

#define P_CTRL_EXTRA_MASK 0x2
#define P_CTRL_EXTRA 0x2
#define P_CTRL_EXTRA_BIT 1

#define P_RCGC2_REG (*(volatile unsigned long *)0x400FE060)
#define P_RCGC2_GPIOD_MASK 0x8
#define P_RCGC2_GPIOD 0x8
#define P_RCGC2_GPIOD_BIT 3

#define P_ALIAS_REG (*(volatile unsigned long *)0x42000000)
#define P_ALIAS_B0_MASK 0x1
#define P_ALIAS_B0 0x1
#define P_ALIAS_B0_BIT 0
#define Reset_Handler_Vector 0x00000004

#endif
