#pragma once

// svdtool's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage()
{
    std::fprintf(stderr, "usage: svdtool FILE.svd\n");
    return 2;
}
