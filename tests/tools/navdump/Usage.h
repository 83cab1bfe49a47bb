#pragma once

// navdump's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage()
{
    std::fprintf(stderr, "usage: navdump [-q] FILE...\n");
    return 2;
}
