#include "programs/dravommu/Usage.h"

#include "foundation/BatchedOutput.h"
#include "foundation/Release.h"

void printHelp()
{
    RELEASE_printVersionToStderr("dravommu");
    static const char *const items[][2] = {
        {"<inputfile>", "memory map file name"},
        {"<outputfile>", "C output file name"},
        {"<segments>", "semicolon seperated cacheable segment name list"},
        {"<macros>", "semicolon seperated macro definitions list"},
    };
    BatchedOutput out(stderr);
    out.put("\nUsage: dravommu <inputfile> <outputfile> [<segments>] [<macros>]\n\n");
    for (const auto &item : items)
        out.print("  %-17s%s\n", item[0], item[1]);
}
