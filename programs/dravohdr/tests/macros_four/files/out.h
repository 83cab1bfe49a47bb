// T register and bit definitions.
//
// Copyright (c) @YEAR@ Brevane Limited. All rights reserved.
//
// This file may be distributed under the terms of the License Agreement
// provided with this software.
//
// THIS FILE IS PROVIDED AS IS WITH NO WARRANTY OF ANY KIND, INCLUDING THE
// WARRANTY OF DESIGN, MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.

#ifndef out_h
#define out_h


#define R (*(volatile unsigned long *)0x50000004)

#endif
