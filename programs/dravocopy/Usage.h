#pragma once

// dravocopy's usage, shared by the executable and the body (C library only).

// The version and the usage, on stderr.
void printUsage();
