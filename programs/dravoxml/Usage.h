#pragma once

// dravoxml's usage, shared by the executable and the body (C library only).

// The usage line, naming the program as started, on stderr.
void printUsage(const char *program);
