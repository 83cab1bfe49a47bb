/*
 * Prints the whole usage as one string on standard output; both callers then return 1 as the exit
 * status.
 */
#include "programs/dravosvd/Usage.h"

#include <cstdio>

void printUsage()
{
    std::fputs("Usage:\n"
               "  dravosvd [options] svd_file memory_map_file\n"
               "\n"
               "Options:\n"
               "  -reg-size-bytes          SVD register size definitions are in bytes\n"
               "  -ignore-description      Ignore description fields in SVD file\n",
               stdout);
}
