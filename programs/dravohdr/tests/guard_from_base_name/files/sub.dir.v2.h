// Copyright (c) @YEAR@ Brevane Limited. All rights reserved.
//
// This file may be distributed under the terms of the License Agreement
// provided with this software.
//
// THIS FILE IS PROVIDED AS IS WITH NO WARRANTY OF ANY KIND, INCLUDING THE
// WARRANTY OF DESIGN, MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.

#ifndef sub_h
#define sub_h


#define CTRL (*(volatile unsigned long *)0x4000C000)
#define CONTROL CTRL

#define _2ND_REG (*(volatile unsigned short *)0x4000C004)

#define CTRL_0_ (*(volatile unsigned char *)0x4000C008)

#define NOSIZE (*(volatile unsigned *)0x4000C00C)


#define RCGC2 (*(volatile unsigned long *)0x400FE060)

#define ALIAS (*(volatile unsigned long *)0x42000000)
#define Reset_Handler_Vector 0x00000004

#endif
