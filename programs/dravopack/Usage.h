#pragma once

// dravopack's title and usage, shared by the executable and the body (C library only).

inline constexpr char kTitle[] = "Package Maintainer";

// The version and the usage, on stderr.
void printUsage();
