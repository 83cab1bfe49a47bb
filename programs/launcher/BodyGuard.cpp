// Built into every program body: running out of memory ends a program with a message and
// status 1, never with std::terminate's abort (status 134 and a core file).
#include "programs/launcher/ProgramBody.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include <unistd.h>

namespace {

const char *programName = "program";

[[noreturn]] void outOfMemory()
{
    std::fprintf(stderr, "%s: out of memory\n", programName);
    std::fflush(stderr);
    // Nothing more can be relied on: no destructors, no atexit handlers that might allocate.
    ::_exit(1);
}

// Where an allocation fails inside code that may not throw (a destructor, a noexcept function)
// the exception never reaches the entry's handler: std::terminate runs instead.
[[noreturn]] void onTerminate()
{
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc &) {
            outOfMemory();
        } catch (...) {
        }
    }
    std::abort();
}

} // namespace

extern "C" int dravoGuardedBody(int (*entry)(int, char **), int argc, char **argv)
{
    if (argc > 0 && argv[0])
        programName = argv[0];
    std::set_terminate(onTerminate);
    try {
        return entry(argc, argv);
    } catch (const std::bad_alloc &) {
        // Unwound: the files being written aside are removed on the way, the outputs left as
        // they were.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: out of memory\n", programName);
        return 1;
    }
}
