#pragma once

// session_saver's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage()
{
    std::fprintf(stderr, "usage: session_saver FILE COUNT [ROUNDS]\n");
    return 2;
}
