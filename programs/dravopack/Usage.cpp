#include "programs/dravopack/Usage.h"

#include "foundation/Release.h"

#include <cstdio>

void printUsage()
{
    RELEASE_printVersionToStderr(kTitle);
    std::fputs("\n"
               "Usage:\n"
               "  dravopack [options] package file...\n"
               "  dravopack -x package output_directory\n"
               "  dravopack -f package file_wildcard\n"
               "  dravopack -wzr project.wzp [output.wzr]\n"
               "\n"
               "Options:\n"
               "  -c          create new package from files\n"
               "  -d          remove files from package\n"
               "  -f          output files to stdout\n"
               "  -r          replace file in package\n"
               "  -t          list contents of package\n"
               "  -v          verbose\n"
               "  -V          show version\n"
               "  -x          extract files from package\n",
               stderr);
}
