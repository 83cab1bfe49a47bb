#pragma once

// armdis's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage()
{
    std::fprintf(stderr, "usage: armdis [--thumb] [--arch ARCH] [--core CORE] [--pre-ual] [--big] "
                         "ADDRESS FILE\n");
    return 2;
}
