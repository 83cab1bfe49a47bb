#pragma once

// elfdump's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage()
{
    std::fprintf(stderr, "usage: elfdump [-raw] [-header] [-dwarf] [-lines] FILE\n");
    return 2;
}
