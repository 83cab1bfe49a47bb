#pragma once

// dravodump's usage, shared by the executable and the body (C library only).

// The help, on stderr.
void printHelp();

// Flushes the listing on standard output; false, having said so on stderr, when standard output
// did not take all of it (a full disk, a closed descriptor).
bool flushListing();
