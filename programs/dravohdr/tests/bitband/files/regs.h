// Copyright (c) @YEAR@ Brevane Limited. All rights reserved.
//
// This file may be distributed under the terms of the License Agreement
// provided with this software.
//
// THIS FILE IS PROVIDED AS IS WITH NO WARRANTY OF ANY KIND, INCLUDING THE
// WARRANTY OF DESIGN, MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.

#ifndef regs_h
#define regs_h


#define CTRL (*(volatile unsigned long *)0x4000C000)
#define CONTROL CTRL
#define CTRL_EN_MASK 0x1
#define CONTROL_EN_MASK CTRL_EN_MASK
#define CTRL_EN 0x1
#define CONTROL_EN CTRL_EN
#define CTRL_EN_BITBAND_ADDRESS 0x42180000
#define CTRL_EN_BITBAND (*(volatile unsigned *)0x42180000)
#define CTRL_EN_BIT 0
#define CONTROL_EN_BIT CTRL_EN_BIT
#define CTRL_MODE_MASK 0x70
#define CONTROL_MODE_MASK CTRL_MODE_MASK
#define CTRL_MODE_BIT 4
#define CONTROL_MODE_BIT CTRL_MODE_BIT
#define CTRL_B5_MASK 0x20
#define CONTROL_B5_MASK CTRL_B5_MASK
#define CTRL_B5 0x20
#define CONTROL_B5 CTRL_B5
#define CTRL_B5_BITBAND_ADDRESS 0x42180014
#define CTRL_B5_BITBAND (*(volatile unsigned *)0x42180014)
#define CTRL_B5_BIT 5
#define CONTROL_B5_BIT CTRL_B5_BIT
#define CTRL_WIDE_MASK 0xFFFFFF00
#define CONTROL_WIDE_MASK CTRL_WIDE_MASK
#define CTRL_WIDE_BIT 8
#define CONTROL_WIDE_BIT CTRL_WIDE_BIT
#define CTRL_RESERVED1_MASK 0x3000
#define CONTROL_RESERVED1_MASK CTRL_RESERVED1_MASK
#define CTRL_RESERVED1_BIT 12
#define CONTROL_RESERVED1_BIT CTRL_RESERVED1_BIT
#define CTRL_XRES_MASK 0x4000
#define CONTROL_XRES_MASK CTRL_XRES_MASK
#define CTRL_XRES 0x4000
#define CONTROL_XRES CTRL_XRES
#define CTRL_XRES_BITBAND_ADDRESS 0x42180038
#define CTRL_XRES_BITBAND (*(volatile unsigned *)0x42180038)
#define CTRL_XRES_BIT 14
#define CONTROL_XRES_BIT CTRL_XRES_BIT

#define _2ND_REG (*(volatile unsigned short *)0x4000C004)

#define CTRL_0_ (*(volatile unsigned char *)0x4000C008)
#define CTRL_0__a_b_c_MASK 0x2
#define CTRL_0__a_b_c 0x2
#define CTRL_0__a_b_c_BITBAND_ADDRESS 0x42180104
#define CTRL_0__a_b_c_BITBAND (*(volatile unsigned *)0x42180104)
#define CTRL_0__a_b_c_BIT 1

#define NOSIZE (*(volatile unsigned *)0x4000C00C)

#define CTRL_EXTRA_MASK 0x2
#define CTRL_EXTRA 0x2
#define CTRL_EXTRA_BITBAND_ADDRESS 0x42180204
#define CTRL_EXTRA_BITBAND (*(volatile unsigned *)0x42180204)
#define CTRL_EXTRA_BIT 1

#define RCGC2 (*(volatile unsigned long *)0x400FE060)
#define RCGC2_GPIOD_MASK 0x8
#define RCGC2_GPIOD 0x8
#define RCGC2_GPIOD_BITBAND_ADDRESS 0x43FC0C0C
#define RCGC2_GPIOD_BITBAND (*(volatile unsigned *)0x43FC0C0C)
#define RCGC2_GPIOD_BIT 3

#define ALIAS (*(volatile unsigned long *)0x42000000)
#define ALIAS_B0_MASK 0x1
#define ALIAS_B0 0x1
#define ALIAS_B0_BIT 0
#define Reset_Handler_Vector 0x00000004

#endif
