#pragma once

// dravoscript's usage, shared by the executable and the body (C library only).

// The version and the help, on stderr.
void printHelp();
