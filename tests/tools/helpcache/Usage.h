#pragma once

// helpcache's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage()
{
    std::fprintf(stderr, "usage: helpcache <description.json> <out.bin> | --synthetic <entries> <words> <pages> <out.bin>\n");
    return 2;
}
