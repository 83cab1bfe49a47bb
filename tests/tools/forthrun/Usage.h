#pragma once

// forthrun's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage()
{
    std::fprintf(stderr, "usage: forthrun FILE...\n");
    return 2;
}
