// The built-in vocabulary of the Forth system.
#pragma once

class FSContext;

// Makes the FORTH word list, the compilation word list and the one entry of the search order,
// and enters the 191 built-in words into it. Runs once, on a fresh context.
void init_core(FSContext *context);
