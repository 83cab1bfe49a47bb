// dravoload's usage text; the C library only, so that the program's executable prints it without
// loading the program's body.
#pragma once

#include "target/TargetInterfaceInfo.h"

#include <cstddef>

// The version, the options and the examples on stderr; the examples name the first of the
// target kinds <rows> (or 'target' when there are none) and the first without the flag.
void printLoaderUsage(const char *programName, const TargetInterfaceInfo *rows, std::size_t count);
