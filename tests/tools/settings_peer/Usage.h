#pragma once

// settings_peer's usage, shared by the executable and the body (C library only).

#include <cstdio>

inline int usage()
{
    std::fprintf(stderr, "usage: settings_peer FILE [set NAME VALUE | remove NAME | get NAME | sync]...\n");
    return 2;
}
