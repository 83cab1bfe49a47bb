// dravodump's executable: the usage without any set-up; a listing of a file's header, programs,
// sections and symbols alone, by itself (the C library and the ELF tables: none of the body's
// libraries to load); else the body.
#include "debugger/elf/ElfTables.h"
#include "programs/dravodump/Usage.h"
#include "programs/launcher/ProgramBody.h"

#include <cstdio>
#include <cstring>

namespace {

// The tables asked for when the arguments are those listing options and one input file (no
// output file, no indirect file) named so that the body would open the very same file: plain
// ASCII, no "." or ".." component, no doubled separator (which the body's path tidies first).
// 0 for any other start.
unsigned tablesAlone(int argc, char **argv, const char *&file)
{
    static const struct {
        const char *option;
        unsigned listing;
    } options[] = {
        {"-header", ElfTables::Header},
        {"-programs", ElfTables::Programs},
        {"-sections", ElfTables::Sections},
        {"-symbols", ElfTables::Symbols},
    };
    unsigned what = 0;
    file = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        unsigned listing = 0;
        for (const auto &o : options)
            if (std::strcmp(word, o.option) == 0)
                listing = o.listing;
        if (listing) {
            what |= listing;
            continue;
        }
        if (file || word[0] == '\0' || word[0] == '-' || word[0] == '@')
            return 0;
        for (const char *c = word; *c; ++c)
            if (*c < 0x20 || *c > 0x7E)
                return 0;
        if (std::strstr(word, "//") || std::strstr(word, "/."))
            return 0;
        file = word;
    }
    return file ? what : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        printHelp();
        return 0;
    }
    const char *file;
    if (const unsigned what = tablesAlone(argc, argv, file)) {
        // Listings run to megabytes: written in large blocks, as the body writes them.
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        // Anything it does not list as the body would (a file it cannot read, a bad table), it
        // leaves to the body, having written nothing.
        if (ElfTables::listFile(file, what, stdout))
            return flushListing() ? 0 : 1;
    }
    return runProgramBody(DRAVO_PROGRAM_BODY_FILE, argc, argv);
}
