/*
 * Prints one usage line on stderr, beginning with the program name passed in.
 */
#include "programs/dravoxml/Usage.h"

#include <cstdio>

void printUsage(const char *program)
{
    std::fprintf(stderr, "%s: <infile> <outfile> [macro1=value;macro2=value;..]\n", program);
}
