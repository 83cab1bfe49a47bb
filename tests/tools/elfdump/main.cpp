// elfdump [-raw] [-header] [-dwarf] [-lines] FILE: the ELF model's dump on standard output.
// -raw keeps symbol values and names as stored (no Thumb bit cleared, no demangling); -header
// prints the header block only; -dwarf prints every compilation unit's entries and -lines the
// source-address map instead. Errors go to standard error with status 1.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "programs/launcher/ProgramBody.h"
#include "tests/tools/elfdump/Usage.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int dravoProgramBody(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool raw = args.removeAll(QStringLiteral("-raw")) > 0;
    const bool headerOnly = args.removeAll(QStringLiteral("-header")) > 0;
    const bool dwarf = args.removeAll(QStringLiteral("-dwarf")) > 0;
    const bool lines = args.removeAll(QStringLiteral("-lines")) > 0;
    if (args.size() != 1)
        return usage();
    ElfFile elf(!raw, !raw);
    try {
        elf.load(Path(args.first()));
    } catch (const HException &e) {
        std::fprintf(stderr, "elfdump: %s\n", e.what());
        return 1;
    }
    if (dwarf || lines) {
        DwarfFile debug(elf.endian());
        debug.loadDebugInformation(&elf, 0);
        if (lines)
            debug.sourceAddressMap.dump(stdout);
        if (dwarf)
            for (DwarfCompilationUnit *unit : debug.units)
                unit->dump(stdout);
        return 0;
    }
    if (headerOnly)
        elf.dumpElfHeader(stdout);
    else
        elf.dump(stdout);
    return 0;
}
