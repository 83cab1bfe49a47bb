#pragma once

// lftool's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage()
{
    std::fprintf(stderr, "usage: lftool dump FILE [TYPE] [LOADADDR]\n"
                         "       lftool write TYPE OUT ADDR IN.bin [ENTRY]\n");
    return 2;
}
