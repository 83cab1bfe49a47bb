#pragma once

// buildtool's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage(const char *problem)
{
    std::fprintf(stderr, "buildtool: %s\nusage: buildtool SOLUTION [-config NAME] [-rebuild|-clean|-export] [-quiet] [-arm]\n",
                 problem);
    return 2;
}
