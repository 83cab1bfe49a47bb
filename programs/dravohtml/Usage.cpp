#include "programs/dravohtml/Usage.h"

#include "foundation/Release.h"

#include <cstdio>

void printHelp()
{
    RELEASE_printVersionToStderr("dravohtml");
    std::fputs("\nUsage: dravohtml input output\n       dravohtml -docgen input\n\n", stderr);
    std::fflush(stderr);
}
