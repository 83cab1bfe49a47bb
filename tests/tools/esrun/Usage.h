#pragma once

// esrun's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage()
{
    std::fprintf(stderr, "usage: esrun [--collect-every N] FILE\n");
    return 2;
}
