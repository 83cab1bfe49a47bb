#include "programs/dravocopy/Usage.h"

#include "foundation/Release.h"

#include <cstdio>

void printUsage()
{
    RELEASE_printVersionToStderr("dravocopy");
    std::fputs("\n"
               "Usage: dravocopy [option] source destination\n"
               "\n"
               "  -D macro=value         Define macro\n"
               "  -help                  Print options help\n"
               "  -expandmacros          Copy file as text file and expand macros\n"
               "  -makedir               Create destination directory if it doesn't exist\n"
               "  -verbose               Produce verbose output\n"
               "\n",
               stderr);
}
