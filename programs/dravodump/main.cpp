// dravodump: lists the header, programs, sections, symbols, relocations, DWARF information and
// disassembly of an ARM ELF file, compares the code sections of two files, patches a file in
// place, and writes memory-map register groups from the debugging information of its globals.
#include "arm/architecture/ARMArchitecture.h"
#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfRegisterGroups.h"
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDump.h"
#include "foundation/ArgParse.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "foundation/SaveDevice.h"
#include "programs/dravodump/Usage.h"
#include "programs/launcher/ProgramBody.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>

namespace {

class DwarfDumpArgParse : public ArgParse
{
public:
    bool header = false, programs = false, sections = false, symbols = false, disassemble = false, dwarf = false,
         setVFPflags = false, deTISection = false, relocations = false, mm = false, ual = false, ThumbSymbols = false;
    QString elfFile;
    QString outputFile;
    const char *cmpFile = nullptr;
    const char *arch = nullptr;

    DwarfDumpArgParse()
    {
        const struct {
            const char *name;
            bool *flag;
        } flags[] = {
            {"-header", &header},           {"-programs", &programs},     {"-sections", &sections},
            {"-symbols", &symbols},         {"-dwarf", &dwarf},           {"-disassemble", &disassemble},
            {"-ual", &ual},                 {"-setVFPflags", &setVFPflags}, {"-deTISection", &deTISection},
            {"-ThumbSymbols", &ThumbSymbols}, {"-relocations", &relocations}, {"-mm", &mm},
        };
        for (const auto &f : flags)
            onOptionSetFlag(f.name, f.flag, 1);
        onOptionGetArg("-cmp", false, &cmpFile, nullptr, 1);
        // "-arch v7m" and "-arch=v7m" alike.
        onOptionGetArg("-arch", false, &arch, nullptr, 1);
        onOptionGetArg("-arch=", true, &arch, nullptr, 1);
    }

protected:
    void onArgument(const char *argument) override
    {
        (elfFile.isEmpty() ? elfFile : outputFile) = QString::fromLocal8Bit(argument);
    }
};

// The listing goes to standard output, or is collected and written to the output file when
// the run ends (also after a failure), through a temporary file renamed into place: an output
// file that names one of the input files is not cut short before they are read.
class Output
{
public:
    bool open(const QString &name)
    {
        if (name.isEmpty()) {
            // Listings run to megabytes: written in large blocks, not line by line.
            static char buffer[1 << 16];
            std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
            stream = stdout;
            return true;
        }
        file = std::make_unique<QTx::SaveDevice>(name);
        if (!file->open(QIODevice::WriteOnly))
            return false;
        stream = open_memstream(&buffer, &size);
        return stream != nullptr;
    }

    // Writes the collected text out; false when the file (or standard output, which then says
    // so) could not be written. Without keep the output file is left as it was (the input could
    // not be read: nothing was listed).
    bool close(bool keep)
    {
        if (!file)
            return flushListing();
        std::fclose(stream);
        stream = nullptr;
        if (!keep) {
            file->cancelWriting();
            std::free(buffer);
            buffer = nullptr;
            return true;
        }
        const bool ok = file->write(buffer, qint64(size)) == qint64(size) && file->commit();
        std::free(buffer);
        buffer = nullptr;
        return ok;
    }

    FILE *stream = nullptr;
    std::unique_ptr<QTx::SaveDevice> file;

private:
    char *buffer = nullptr;
    size_t size = 0;
};

// Mapped unless the file is to be patched and saved: a listing reads only what it lists.
bool loadElf(ElfFile &elf, const QString &name, bool mapped = false)
{
    try {
        if (mapped)
            elf.loadMapped(Path(name));
        else
            elf.load(Path(name));
        return true;
    } catch (const HException &e) {
        std::fprintf(stderr, "open error %s\n", e.what());
        return false;
    }
}

bool save(ElfFile &elf, const QString &name)
{
    try {
        elf.save(Path(name));
        return true;
    } catch (const HException &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

// Sets loaded once the ELF file has been read.
int run(DwarfDumpArgParse &args, Output &output, ARM::ARMInstructionSetArchitecture arch, bool &loaded)
{
    FILE *out = output.stream;
    ElfFile elf(true, true);
    // The header, programs and sections alone need no symbols.
    elf.readSymbols = args.symbols || args.dwarf || args.disassemble || args.cmpFile || args.setVFPflags
                      || args.deTISection || args.ThumbSymbols || args.relocations || args.mm;
    if (!loadElf(elf, args.elfFile, !args.setVFPflags && !args.deTISection && !args.ThumbSymbols))
        return 1;
    loaded = true;
    if (args.header)
        elf.dumpElfHeader(out);
    if (args.programs)
        for (ElfProgram *p : elf.programs)
            p->dump(out);
    if (args.sections)
        for (int i = 0; i < elf.sectionCount(); ++i)
            if (ElfSection *s = elf.getSection(i))
                s->dump(out);
    if (args.symbols)
        ElfDump::dumpSymbols(elf, out);
    if (args.dwarf) {
        DwarfFile dwarf(elf.endian());
        dwarf.keepEntryTrees = false; // listed one unit at a time
        dwarf.loadDebugInformation(&elf, 0);
        dwarf.dump(out);
    }
    if (args.disassemble)
        ElfDump::disassemble(elf, out, arch, args.ual);
    if (args.cmpFile) {
        ElfFile other(true, true);
        if (!loadElf(other, QString::fromLocal8Bit(args.cmpFile)))
            return 1;
        std::fflush(out);
        if (!ElfDump::compareCode(elf, other, stderr))
            return 1;
    }
    if (args.setVFPflags) {
        ElfDump::setVFPflags(elf);
        if (!save(elf, args.elfFile))
            return 1;
    }
    if (args.deTISection) {
        ElfDump::deTISection(elf);
        if (!save(elf, args.elfFile))
            return 1;
    }
    if (args.ThumbSymbols) {
        ElfDump::thumbSymbols(elf);
        if (!save(elf, args.elfFile))
            return 1;
    }
    if (args.relocations)
        ElfDump::dumpRelocations(elf, out);
    if (args.mm) {
        DwarfFile dwarf(elf.endian());
        dwarf.loadDebugInformation(&elf, 0);
        DwarfRegisterGroupWriter(&dwarf, elf.endian(), out).write(elf);
    }
    // Damaged debugging information is listed as far as it reads, its diagnostics on standard
    // error; the listing is incomplete, and the status says so.
    return DwarfFile::diagnosticCount() == 0 ? 0 : 1;
}

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    // The help needs none of the set-up below.
    if (argc < 2) {
        printHelp();
        return 0;
    }
    QCoreApplication app(argc, argv);
    ErrorReporter reporter(argv[0]);
    report = &reporter;
    DwarfDumpArgParse args;
    args.parse(argc - 1, argv + 1, 1);
    if (reporter.errorCount > 0 || args.elfFile.isEmpty()) {
        printHelp();
        return 1;
    }
    ARM::ARMInstructionSetArchitecture arch = ARM::unknownArchitecture;
    if (args.arch) {
        // Any case: the help writes the names in lower case, the architecture list in mixed.
        const QString name = QString::fromLocal8Bit(args.arch);
        QStringList names;
        for (int i = 1;; ++i) {
            const auto candidate = static_cast<ARM::ARMInstructionSetArchitecture>(i);
            const QString text = ARM::archToString(candidate);
            if (text == QLatin1String("error"))
                break;
            names << text.toLower();
            if (text.compare(name, Qt::CaseInsensitive) == 0)
                arch = candidate;
        }
        if (arch == ARM::unknownArchitecture) {
            std::fprintf(stderr, "%s: unknown architecture '%s' for -arch; one of %s\n", argv[0], args.arch,
                         names.join(QStringLiteral(", ")).toLocal8Bit().constData());
            return 1;
        }
    }
    Output output;
    if (!output.open(args.outputFile)) {
        std::fprintf(stderr, "cannot create %s: %s\n", args.outputFile.toLocal8Bit().constData(),
                     std::strerror(output.file ? output.file->file().error() : errno));
        return 1;
    }
    bool loaded = false;
    const int status = run(args, output, arch, loaded);
    if (!output.close(loaded)) {
        if (!args.outputFile.isEmpty())
            std::fprintf(stderr, "cannot create %s: %s\n", args.outputFile.toLocal8Bit().constData(),
                         std::strerror(output.file ? output.file->file().error() : errno));
        return 1;
    }
    return status;
}
