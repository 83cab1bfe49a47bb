#pragma once

#include <cstddef>

// A windowless program is two files: its executable, which needs the C library only and answers
// at once what needs no set-up (its usage), and its body, a module beside it that holds the
// program proper with QtCore and the libraries below. Only a start with work to do loads the
// body, so a start that shows the usage maps none of those libraries.

// The program proper, which the body's main.cpp defines: takes main's arguments and returns the
// exit status.
extern "C" int dravoProgramBody(int argc, char **argv);

// Built into every body beside it (BodyGuard.cpp): runs entry with the arguments, so that running
// out of memory anywhere in the program ends it with "<program>: out of memory" and status 1.
extern "C" int dravoGuardedBody(int (*entry)(int, char **), int argc, char **argv);

// The body module <file>'s path beside the executable's own file into path. False when it
// cannot be formed; then, given the program's name, the reason is on stderr.
bool programBodyPath(const char *file, char *path, size_t size, const char *program = nullptr);

// Loads the body module <file> from the directory of the executable's own file (/proc/self/exe,
// never the search path, argv[0] or the working directory) and runs it with the arguments. If it
// cannot be loaded, prints the program, the body's path and the loader's reason on stderr and
// returns 127, as a missing shared library ends a program.
int runProgramBody(const char *file, int argc, char **argv);
