#include "programs/dravohdr/Usage.h"

#include "foundation/BatchedOutput.h"
#include "foundation/Release.h"

void printHelp()
{
    RELEASE_printVersionToStderr("dravohdr");
    static const char *const items[][2] = {
        {"<inputfile>", "memory map file name"},
        {"<outputfile>", "header file name"},
        {"<targetname>", "name of target"},
        {"<macros>", "macro definitions"},
        {"-bitband", "peripheral base"},
        {"-defprefixstring", "definition prefix"},
        {"-excludebitfield", "exclude bitfield matching regular expression"},
        {"-fixdefs", "fix any register or bitfield definitions that are not valid C"},
        {"-nobitfields", "no bitfields"},
        {"-prependreggroup", "prepend register group name to registers"},
        {"-regbaseoffs", "include register offsets"},
        {"-regbasestring", "register base suffix"},
        {"-regoffsetstring", "register offset suffix"},
        {"-regstring", "register suffix"},
    };
    BatchedOutput out(stderr);
    out.put("\nUsage: dravohdr <inputfile> <outputfile> [<targetname>] [<macros>] [option]\n\n");
    for (const auto &item : items)
        out.print("  %-25s%s\n", item[0], item[1]);
}
