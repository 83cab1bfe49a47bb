/* What the channel's functions share: the request word's flag and the codes of the variant. */
#ifndef HOSTCHAN_H
#define HOSTCHAN_H

#include "debugio.h"
#include "debugio_codes.h"

/* Bit 7 of the request word: 8-byte arguments lie at multiples of 8 (EABI builds). */
#ifdef __ARM_EABI__
#define HOSTCHAN_ABI_FLAG DEBUGIO_AlignmentFlag
#else
#define HOSTCHAN_ABI_FLAG 0
#endif

/* The formatted-I/O codes of builds whose double is 32 bits wide take floats in the va_list. */
#if __SIZEOF_DOUBLE__ == 4
#define HOSTCHAN_VFPRINTF DEBUGIO_VfprintfFloat
#define HOSTCHAN_VPRINTF DEBUGIO_VprintfFloat
#define HOSTCHAN_VFSCANF DEBUGIO_VfscanfFloat
#define HOSTCHAN_VSCANF DEBUGIO_VscanfFloat
#else
#define HOSTCHAN_VFPRINTF DEBUGIO_Vfprintf
#define HOSTCHAN_VPRINTF DEBUGIO_Vprintf
#define HOSTCHAN_VFSCANF DEBUGIO_Vfscanf
#define HOSTCHAN_VSCANF DEBUGIO_Vscanf
#endif

/* The result that asks for the same request again: no console input yet. */
#define HOSTCHAN_AGAIN (-2)

#define HOSTCHAN_WORD(h) ((unsigned)(h))

#endif
