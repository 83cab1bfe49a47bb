#pragma once

// dravosvd's usage, shared by the executable and the body (C library only).

// The usage, on standard output.
void printUsage();
