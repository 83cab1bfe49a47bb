/*
 * Prints the version and then the option summary on stderr, which keeps standard output free for
 * what scripts print. It returns normally, so the caller picks the exit status.
 */
#include "programs/dravoscript/Usage.h"

#include "foundation/Release.h"

#include <cstdio>

void printHelp()
{
    RELEASE_printVersionToStderr("DravoScript");
    std::fputs("\nUsage: dravoscript [options] script\n\n"
               "  -define 'variable'='value'  Define a global variable\n"
               "  -help                       Print options help\n"
               "  -load 'file'                Load a script file\n"
               "  -verbose                    Produce verbose output\n\n",
               stderr);
}
