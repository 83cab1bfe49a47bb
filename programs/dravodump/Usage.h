#pragma once

// dravodump's usage, shared by the executable and the body (C library only).

// The help, on stderr.
void printHelp();
