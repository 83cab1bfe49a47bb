#pragma once

// simrun's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage(const char *why)
{
    std::fprintf(stderr, "simrun: %s\nusage: simrun [-core NAME] [-base ADDR] [-entry ADDR] "
                         "[-sp ADDR] [-max N] [-trace] [-counts] [-tracering] FILE.bin\n",
                 why);
    return 2;
}
