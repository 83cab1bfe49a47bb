// The ARM debugger's loaded programs: loading and unloading symbols, which file holds an
// address, addresses to source positions and functions and back, the lists the views show, and
// frame 0 of the call stack.
#include "debugger/arm/ARMDebugger.h"

#include "arm/isa/ARMRegisters.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/arm/ARMSymbolEvaluator.h"
#include "debugger/dwarf/DwarfLocation.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/elf/ElfDwarfObjectFileInterface.h"
#include "debugger/gcclib.h"

#include <algorithm>

namespace {

// The low four bits of st_info hold the ELF symbol type and the upper four the binding, so the
// mask makes local and global symbols compare alike: 0x12, a global function, gives 2, which is
// STT_FUNC.
unsigned symbolType(const ElfSymbol *symbol)
{
    return symbol->entry->st_info & 0xF;
}

} // namespace

// Takes the type already masked out of st_info, as getAssemblyLocation passes it. The whole byte
// of a global function, 0x12, would match none of these values.
bool ARMDebugger::isCodeSymbolType(unsigned type)
{
    return type == Elf::STT_FUNC || type == 13 || type == 15;
}

// Puts the program at the front of m_files, replacing an entry of the same path. Each entry stands
// for one reference taken with get, which must be given back with release when the entry goes.
void ARMDebugger::loadSymbols(const Path &file, unsigned loadOffset)
{
    ElfDwarfFile *loaded = elfDwarfFiles.get(file, true, loadOffset);
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        // The very same object is already held: the reference just taken is given back, so that
        // the entry keeps one, and the order of the files and the evaluator's state stay as they
        // were.
        if (*it == loaded) {
            elfDwarfFiles.release(loaded);
            return;
        }
        // The same path came back as another object, so the old one makes room for it. The pointer
        // is saved before erase invalidates the iterator, and the loop must end here for the same
        // reason.
        if (elfDwarfFiles.getPath(*it) == file) {
            ElfDwarfFile *old = *it;
            m_files.erase(it);
            elfDwarfFiles.release(old);
            break;
        }
    }
    // The front is the default program: an empty executable name selects it, and a search by
    // address tries it first.
    m_files.insert(m_files.begin(), loaded);
    m_evaluator->executable.clear();
    initDebugIO(loaded->elfFile);
}

// An empty path unloads everything, any other path the one program loaded from it; a path that is
// not loaded changes no file. The evaluator's state is reset in each case.
void ARMDebugger::unloadSymbols(const Path &file)
{
    if (file.isEmpty()) {
        // The interfaces are deleted before the files are released, because each was built on a
        // file object that may not outlive its release.
        for (auto &entry : m_objectFileInterfaces)
            delete entry.second;
        m_objectFileInterfaces.clear();
        for (ElfDwarfFile *f : m_files)
            elfDwarfFiles.release(f);
        m_files.clear();
    } else {
        for (auto it = m_files.begin(); it != m_files.end(); ++it) {
            if (elfDwarfFiles.getPath(*it) == file) {
                ElfDwarfFile *old = *it;
                // The interface made for the file shares its reference: it goes with it.
                for (auto o = m_objectFileInterfaces.begin(); o != m_objectFileInterfaces.end(); ++o) {
                    if (o->first == old) {
                        delete o->second;
                        m_objectFileInterfaces.erase(o);
                        break;
                    }
                }
                m_files.erase(it);
                elfDwarfFiles.release(old);
                break;
            }
        }
    }
    // The symbol evaluator keeps the program and frame of its last use. Both are dropped so that
    // nothing stale is carried past the unload; evaluateExpression sets them again before it uses
    // this evaluator.
    m_evaluator->executable.clear();
    m_evaluator->frame = nullptr;
}

// Finds the program for an address. A sole loaded program is returned without looking at the
// address, so a result does not prove that the address lies in it. With several, the first whose
// ELF file finds a program for the address wins, and null means none did.
ElfDwarfFile *ARMDebugger::getElfDwarfFile(unsigned address) const
{
    if (m_files.size() == 1)
        return m_files.front();
    for (ElfDwarfFile *file : m_files)
        if (file->elfFile && file->elfFile->findProgram(address))
            return file;
    return nullptr;
}

// An empty name means the front program, the one most recently put there by loadSymbols. A given
// name must equal the whole path; unlike source names in mapSourceLine, it is not matched by its
// ending.
ElfDwarfFile *ARMDebugger::getElfDwarfFile(const QString &executable) const
{
    if (executable.isEmpty())
        return m_files.empty() ? nullptr : m_files.front();
    const Path path(executable);
    for (ElfDwarfFile *file : m_files)
        if (elfDwarfFiles.getPath(file) == path)
            return file;
    return nullptr;
}

QStringList ARMDebugger::executableNames()
{
    QStringList names;
    for (ElfDwarfFile *file : m_files)
        names << elfDwarfFiles.getPath(file).osPathQString();
    return names;
}

// Lists in the order of symbolsByName. The functionsOnly filter is narrower than isCodeSymbolType:
// it takes STT_FUNC and leaves out the other two code types.
QStringList ARMDebugger::symbolNames(const QString &executable, bool functionsOnly)
{
    QStringList names;
    ElfDwarfFile *file = getElfDwarfFile(executable);
    if (!file || !file->elfFile)
        return names;
    for (const ElfSymbol *symbol : file->elfFile->symbolsByName)
        if (!functionsOnly || symbolType(symbol) == Elf::STT_FUNC)
            names << symbol->name;
    return names;
}

QStringList ARMDebugger::sourceFileNames(const QString &executable)
{
    QStringList names;
    ElfDwarfFile *file = getElfDwarfFile(executable);
    if (!file || !file->dwarfFile)
        return names;
    for (const SourceFileInfo *info : file->dwarfFile->sourceAddressMap.files())
        names << info->path.osPathQString();
    return names;
}

// Appends to lines without clearing it, one entry per row, so a line with three rows is listed
// three times. An unknown program or source adds nothing.
void ARMDebugger::lineNumbers(const QString &executable, const QString &sourceFile, QList<unsigned> &lines)
{
    ElfDwarfFile *file = getElfDwarfFile(executable);
    if (!file || !file->dwarfFile)
        return;
    if (const SourceFileInfo *info = file->dwarfFile->sourceAddressMap.getSourceFileInfo(Path(sourceFile)))
        for (const AddressInfo *row : info->rows)
            lines << unsigned(row->line);
}

// Makes the interface on the first request and hands out the same one afterwards, keyed by the
// file object. The debugger keeps ownership: callers must not delete it, nor use it after
// unloadSymbols has dropped the file.
ObjectFileInterface *ARMDebugger::getObjectFileInterface(const QString &executable)
{
    ElfDwarfFile *file = getElfDwarfFile(executable);
    if (!file)
        return nullptr;
    for (auto &entry : m_objectFileInterfaces)
        if (entry.first == file)
            return entry.second;
    auto *objectFile = new ElfDwarfObjectFileInterface(file);
    m_objectFileInterfaces.emplace_back(file, objectFile);
    return objectFile;
}

// The fileOut argument may be null. When given, it is set even if the mapping fails, so a caller
// can still learn which program was chosen, or get null for none.
bool ARMDebugger::mapAddress(unsigned address, ElfDwarfFile **fileOut, QString &function, QString &type,
                             Path &source, int &line, unsigned &start, unsigned &end)
{
    ElfDwarfFile *file = getElfDwarfFile(address);
    if (fileOut)
        *fileOut = file;
    return file && file->dwarfFile && file->dwarfFile->mapAddress(address, function, type, source, line, start, end);
}

// Collects the addresses of a source line in two passes: first by the exact path, then by the
// path's ending. The first program that yields addresses ends the search, and true means at least
// one was found. An empty executable searches the programs in m_files order. The callers here pass
// an empty vector.
bool ARMDebugger::mapSourceLine(const QString &executable, const Path &source, int line,
                                std::vector<unsigned long> &addresses)
{
    const Path wanted(executable);
    for (ElfDwarfFile *file : m_files) {
        if (!executable.isEmpty() && elfDwarfFiles.getPath(file) != wanted)
            continue;
        if (file->dwarfFile && file->dwarfFile->sourceAddressMap.getAddresses(source, line, addresses)
            && !addresses.empty())
            return true;
        // Whatever a failed try left behind is dropped, so that the next program starts from an
        // empty list.
        addresses.clear();
    }
    // A bare or relative name ("demo.c", "Demo/demo.c") names the program's files whose path
    // ends in it, as gdb takes it.
    const QString name = source.osPathQString();
    // An absolute name has had its chance in the exact pass; an ending match could not make it
    // more precise.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    // The slash makes the match start at a directory boundary: "demo.c" finds "/src/demo.c" but
    // not "/src/mydemo.c".
    const QString tail = QLatin1Char('/') + name;
    for (ElfDwarfFile *file : m_files) {
        if ((!executable.isEmpty() && elfDwarfFiles.getPath(file) != wanted) || !file->dwarfFile)
            continue;
        SourceAddressMap &map = file->dwarfFile->sourceAddressMap;
        for (SourceFileInfo *f : map.files()) {
            const QString path = f->path.osPathQString();
            // Matching files of one program add up: with "/a/demo.c" and "/b/demo.c" both loaded,
            // "demo.c" gives the addresses of both.
            if (path == name || path.endsWith(tail))
                map.getAddresses(f->path, line, addresses);
        }
        if (!addresses.empty())
            return true;
    }
    return false;
}

bool ARMDebugger::mapBreakpointLine(const QString &executable, const Path &source, int &line,
                                    std::vector<unsigned long> &addresses)
{
    // An address without a DWARF file to judge it counts as a statement and is kept.
    auto statement = [this](unsigned long address) {
        ElfDwarfFile *elf = getElfDwarfFile(unsigned(address));
        return !elf || !elf->dwarfFile || elf->dwarfFile->isStatement(unsigned(address));
    };
    // The last line that has rows, so that the search ends.
    int last = 0;
    const QString name = source.osPathQString();
    const QString tail = QLatin1Char('/') + name;
    // The bound takes the last row of a matching file as its highest line. It looks at the loaded
    // programs regardless of executable, so it may be too high, which costs a few fruitless tries.
    // For an unknown source it stays 0 and no line is tried.
    for (ElfDwarfFile *file : m_files) {
        if (!file->dwarfFile)
            continue;
        for (SourceFileInfo *f : file->dwarfFile->sourceAddressMap.files()) {
            const QString path = f->path.osPathQString();
            if (!f->rows.empty() && (f->path == source || path == name || path.endsWith(tail)))
                last = std::max(last, f->rows.back()->line);
        }
    }
    for (int at = line; at <= last; ++at) {
        std::vector<unsigned long> rows;
        if (!mapSourceLine(executable, source, at, rows))
            continue;
        // A line whose rows are all in mid-statement is passed over like a line without code.
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](unsigned long a) { return !statement(a); }), rows.end());
        if (rows.empty())
            continue;
        addresses = rows;
        line = at;
        return true;
    }
    return false;
}

// Leaves address untouched when the line has no code. The lookup of the minimum needs a non-empty
// list, which mapSourceLine guarantees by returning true. Rows at 0x8020 and 0x8004 give 0x8004.
bool ARMDebugger::getAddress(const QString &executable, const Path &source, int line, unsigned &address)
{
    std::vector<unsigned long> addresses;
    if (!mapSourceLine(executable, source, line, addresses))
        return false;
    // The line's lowest address, where its breakpoint is: the rows come in line-table order,
    // where a loop's condition can come before the loop's start.
    address = unsigned(*std::min_element(addresses.begin(), addresses.end()));
    return true;
}

// The failure value is 0xFFFFFFFF and not 0, since 0 can be a real code address.
unsigned ARMDebugger::getLineAddress(const QString &executable, const Path &file, int line)
{
    unsigned address = 0;
    return getAddress(executable, file, line, address) ? address : 0xFFFFFFFF;
}

// The result tells whether the DWARF mapping succeeded, but executable and function can be filled
// in even when it is false. The caller sets thumb beforehand; it is changed only where the symbol
// table names the code and knows its instruction set.
bool ARMDebugger::locate2(unsigned address, bool &thumb, QString &executable, Path &source, QString &function,
                          int &line)
{
    function.clear();
    ElfDwarfFile *file = getElfDwarfFile(address);
    QString type;
    unsigned start = 0;
    unsigned end = 0;
    const bool found = file && file->dwarfFile
                       && file->dwarfFile->mapAddress(address, function, type, source, line, start, end);
    executable = file ? elfDwarfFiles.getPath(file).osPathQString() : QString();
    if (!function.isEmpty()) {
        function = DwarfFile::declarationOf(type, function);
    } else if (file && file->elfFile) {
        // Code without a DWARF function (assembly code, a library without debug information)
        // is named by the symbol table as gdb names it: an assembler label without a type or
        // size names the code after it, a function with a size only the code within it.
        if (ElfSymbol *symbol = file->elfFile->findCodeSymbol(address)) {
            function = symbol->name;
            // A symbol of kind Other says nothing about the instruction set, so the caller's value
            // of thumb stands.
            if (auto *arm = dynamic_cast<ARMElfSymbol *>(symbol); arm && arm->kind != ARMElfSymbol::Other)
                thumb = arm->kind == ARMElfSymbol::ThumbCode;
        }
    }
    return found;
}

// Returns -1 for an address without a line; executable may be set all the same. The thumb value is
// needed for the call and then dropped.
int ARMDebugger::getAddressLine(unsigned address, QString &executable, Path &file)
{
    bool thumb = m_disassemblyMode == 2;
    QString function;
    int line = -1;
    return locate2(address, thumb, executable, file, function, line) ? line : -1;
}

// Describes where a frame stands. A frame that is not an ARMFrame, or has no registers, gives
// false with the outputs untouched. The plain answer comes from locate2, then function and line
// are corrected for inlined code.
bool ARMDebugger::locate(Frame *frame, QString &executable, Path &file, QString &function, int &line, unsigned &pc)
{
    auto *armFrame = dynamic_cast<ARMFrame *>(frame);
    if (!armFrame || !armFrame->registers())
        return false;
    pc = armFrame->registers()->getPC();
    bool thumb = armFrame->registers()->inThumbState();
    const bool found = locate2(pc, thumb, executable, file, function, line);
    // A frame's function is named as gdb names it, without the parameter list of a demangled
    // name (the frame's parameters follow it with their values).
    function = gcclib::withoutParameters(function);
    // A function inlined here is a frame of its own, named by its abstract instance; the frames
    // further out are at the lines that made the inlined calls.
    ElfDwarfFile *holder = getElfDwarfFile(pc);
    if (!found || !holder || !holder->dwarfFile)
        return found;
    DwarfLocator locator(holder->dwarfFile, armFrame->inlineDepth());
    // The inline lookup uses the frame's lookupAddress and not pc. Without inlined calls there,
    // the answer of locate2 holds.
    if (!locator.locate(armFrame->lookupAddress()) || locator.inlined.empty())
        return found;
    if (locator.function != locator.subprogram) {
        QString name = locator.function->qualifiedName();
        function = DwarfFile::declarationOf(holder->dwarfFile->returnTypeName(locator.function),
                                            name.isEmpty() ? QStringLiteral("unknown") : name);
    }
    const size_t depth = size_t(armFrame->inlineDepth());
    if (depth > 0) {
        Path site;
        int siteLine = 0;
        // The depth counts back from the end of the list: with three inlined calls, depth 1 takes
        // index 2 and depth 3 index 0. The min keeps a greater depth at index 0 instead of
        // wrapping below it. Depth 0 is excluded above, as it would index one past the end.
        if (DwarfLocator::callPosition(locator.inlined[locator.inlined.size() - std::min(depth, locator.inlined.size())],
                                       site, siteLine)) {
            file = site;
            line = siteLine;
        }
    }
    return found;
}

// Names registers 0 to 16 in the order in which locate(unsigned *values) reads them, so values[i]
// belongs to the name at index i.
QStringList ARMDebugger::getLocateContext()
{
    QStringList names;
    for (unsigned i = 0; i <= 16; ++i)
        names << QString::fromLatin1(ARMRegisters::getRegisterName(i));
    return names;
}

// Rebuilds the call stack from the target's current registers. Without a target the list stays
// empty, because the old frames are cleared first.
void ARMDebugger::locate()
{
    m_frames.clear();
    ARMTargetInterface *target = armTarget();
    if (!target)
        return;
    auto *frame = new ARMFrame(target->registers2(), nullptr);
    // The inline depth is set before unwinding, which starts from this frame.
    frame->setInlineDepth(inlinedFramesHiddenAtStop(target->registers2()->getPC()));
    m_frames.add(frame);
    m_disassemblyMode = frame->instructionSet();
    unwindCallStack(m_frames);
}

// Rebuilds the stack from given register values, without needing a target. The array must hold 17
// values, for registers 0 to 16.
void ARMDebugger::locate(unsigned *values)
{
    m_frames.clear();
    auto *registers = new ARMRegisters;
    for (unsigned i = 0; i <= 16; ++i)
        registers->setRegister(ARMRegisters::Register(i), values[i]);
    auto *frame = new ARMFrame(registers, nullptr);
    frame->setRegisters(registers, true);
    m_frames.add(frame);
    m_disassemblyMode = frame->instructionSet();
    unwindCallStack(m_frames);
}

// Makes a single frame for a bare address; there is no stack to unwind, and m_disassemblyMode is
// left alone. Bit 0 selects Thumb state as in an ARM branch address: 0x8001 gives Thumb state with
// pc 0x8000.
void ARMDebugger::locate(unsigned address)
{
    m_frames.clear();
    auto *registers = new ARMRegisters;
    // The zeroing has to come first, since it would wipe the pc set below.
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        registers->setRegister(ARMRegisters::Register(i), 0);
    registers->setCurrentMode(ARMRegisters::User);
    registers->setThumbState(address & 1);
    registers->setRegister(ARMRegisters::r15, address & ~1u);
    auto *frame = new ARMFrame(registers, getElfDwarfFile(address & ~1u));
    frame->setRegisters(registers, true);
    m_frames.add(frame);
}
