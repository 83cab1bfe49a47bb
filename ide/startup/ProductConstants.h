// Product constants that the build rules take defaults from: whether the product compiles C++
// and the names of the default sections. Header only, so that lower libraries can read them
// without linking the start-up library.
#pragma once

inline bool Get_TARGET_CPP()
{
    return true;
}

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
