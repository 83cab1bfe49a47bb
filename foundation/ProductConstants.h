// Product constants that the build rules take defaults from: the names of the default
// sections. Whether the product compiles C++ is a release constant (Release.h).
#pragma once

#include "foundation/Release.h"

inline const char *Get_DEFAULT_CODE_SECTION_NAME()
{
    return ".text";
}

inline const char *Get_DEFAULT_DATA_SECTION_NAME()
{
    return ".data";
}

inline const char *Get_DEFAULT_ZEROED_SECTION_NAME()
{
    return ".bss";
}

inline const char *Get_DEFAULT_CONST_SECTION_NAME()
{
    return ".rodata";
}

inline const char *Get_DEFAULT_VECTORS_SECTION_NAME()
{
    return ".vectors";
}
