#pragma once

// dravohtml's usage, shared by the executable and the body (C library only).

// The version banner and the help, on stderr.
void printHelp();
