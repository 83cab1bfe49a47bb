#include "programs/dravodump/Usage.h"

#include "foundation/BatchedOutput.h"

#include <cstdio>

void printHelp()
{
    static const char *const lines[] = {
        "usage: dravodump [options] elffile [outputfile]",
        "",
        "  -arch=v4t|v5te|v6|v6m|v7m|v7em|v7a|v7r specify architecture for disassembly",
        "  -cmp elffile2  compare text sections of <elffile> with <elffile2>",
        "  -dwarf         show dwarf debugging information",
        "  -disassemble   disassemble",
        "  -header        show header",
        "  -mm            create register groups from globals",
        "  -programs      show programs",
        "  -sections      show sections",
        "  -symbols       show symbols",
        "  -setVFPflags   set Elf header to indicate VFP float format",
        "  -deTISection   change TI section to ARM",
        "  -relocations   show relocation sections",
        "  -ual           disassemble UAL",
        "  -ThumbSymbols  set bottom address of STT_FUNC symbols in .text section",
    };
    BatchedOutput out(stderr);
    for (const char *line : lines) {
        out.put(line);
        out.put("\n");
    }
}

bool flushListing()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "cannot write standard output\n");
    return false;
}
