// The DWARF reader over any section contents. Input: the byte order, then .debug_abbrev,
// .debug_info, .debug_line, .debug_str, .debug_line_str, .debug_aranges, .debug_frame,
// .debug_loc, .debug_loclists, .debug_ranges, .debug_rnglists, .debug_pubnames, .debug_addr and
// one location expression, each as a 4-byte little-endian length and its bytes (missing ones
// are empty). Every unit's tree is built and dumped, every entry's attributes are searched
// (with parents and references), the line map is queried, the call-frame rules are computed
// at the rows' addresses, every location attribute is evaluated, and the locator and the
// address and name queries run at every row.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfLocation.h"
#include "tests/fuzz/DwarfFuzzInput.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Registers and memory that read as their own numbers.
class Context : public DwarfLocationExpressionEvaluator
{
public:
    explicit Context(Endian::EndianType order) : DwarfLocationExpressionEvaluator(order) {}
    // Applying the XOR twice gives the first address back, so a chain of dereferences alternates
    // between two values: 0 reads as 0x5a5a5a5a, and that address reads as 0.
    unsigned deref(unsigned int address) override { return address ^ 0x5a5a5a5au; }
    unsigned getfb() override { return 0x20001000; }
    unsigned getpc() override { return pc; }
    // Neighbouring registers differ by 4, so register 3 reads as 0x2000000c.
    unsigned getreg(unsigned int reg) override { return 0x20000000u + reg * 4; }
    // The low bytes of the address serve as the value: one byte at 0x20001234 reads as 0x34, and
    // size 0 gives 0. Sizes of 4 and up skip the mask, because shifting a 32-bit value by 32 or
    // more is undefined.
    unsigned deref(unsigned int address, unsigned int size) override { return size < 4 ? address & ((1u << (8 * size)) - 1) : address; }
    unsigned gettls() override { return 0x1000; }
    // Stays 0 for the free expression and the walk over the units; the row loop sets it to each
    // located address.
    unsigned pc = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    // The byte order is taken from data[0], so an empty input must leave here. Exactly 1 MiB is
    // still accepted.
    if (size < 1 || size > (1u << 20))
        return 0;
    // Bit 0 picks the byte order, and bit 1 of the same byte is passed to the frame reader further
    // down: 0x03 means big endian with that flag set.
    const Endian::EndianType order = (data[0] & 1) ? Endian::Big : Endian::Little;
    DwarfFile dwarf(order);
    fuzz::DwarfInput input;
    fuzz::readDwarfInput(data, size, dwarf, input);
    DwarfFile::Section &expression = input.expression;
    const fuzz::QuietStdout quiet;
    FILE *const null = quiet.file();
    // The assignment replaces the whole frame object, so the file name and the source have to be
    // set after it.
    dwarf.frame = DwarfFrame(order, nullptr, 0, -1);
    dwarf.frame.fileName = dwarf.fileName;
    dwarf.frame.setSource((data[0] & 2) != 0, dwarf.frameSection.data, int(dwarf.frameSection.size));
    dwarf.readUnits(dwarf.arangesSection.data != nullptr);
    Context context(order);
    {
        bool inRegister, isValue;
        unsigned result;
        // Evaluated with no entry behind it. The outputs are ignored, as in the other calls: the
        // evaluation itself is what is exercised.
        context.call(expression.data, expression.size, nullptr, inRegister, isValue, result);
    }
    for (DwarfCompilationUnit *unit : dwarf.units) {
        unit->dump(null);
        for (DwarfDebuggingInformationEntry *e : unit->entries) {
            DwarfAttributeValue v;
            e->getAttribute(0x49, v, true);
            e->getAttribute(0x11, v, true);
            (void)e->getName();
            unsigned low, high;
            e->getPcRange(low, high);
            // Entry offsets count from their unit, so an entry at 0x0b in a unit at 0x40 must be
            // found at 0x4b, and as the very same object.
            fuzz::check(dwarf.getoffset(unit->offset + e->offset) == e, "an entry is not found at its offset");
            // The second lookup runs only if the first fails, so v holds whichever attribute was
            // found and at most one expression is evaluated per entry.
            if (e->getAttribute(0x02, v, false) || e->getAttribute(0x40, v, false)) {
                unsigned length = 0;
                const unsigned char *bytes = context.getLocationExpression(e, v, length);
                bool inRegister, isValue;
                unsigned result;
                if (bytes)
                    context.call(bytes, length, e, inRegister, isValue, result);
            }
            std::vector<std::pair<unsigned, unsigned>> ranges;
            dwarfRanges(e, ranges);
        }
        (void)unit->getFileNames();
    }
    std::vector<unsigned long> addresses;
    for (const AddressInfo *row : dwarf.sourceAddressMap.rows()) {
        Path path;
        int line;
        unsigned long start, end;
        // Any source will do; the file and line found are not compared with the row's own.
        fuzz::check(dwarf.sourceAddressMap.getSource(row->address, row->address, row->address, path, line, start, end),
                    "a row's address has no source");
        addresses.clear();
        fuzz::check(dwarf.sourceAddressMap.getAddresses(row->file->path, row->line, addresses),
                    "a row's line has no address");
        // Row addresses are unsigned long, but the queries below take 32 bits: where long is
        // wider, 0x100000010 becomes 0x10.
        const unsigned a = unsigned(row->address);
        dwarf.frame.computeRegisters(a);
        DwarfLocator locator(&dwarf);
        if (locator.locate(a)) {
            std::list<DwarfDebuggingInformationEntry *> found;
            locator.getLocals(found);
            locator.getParameters(found);
            (void)locator.getLocatedCompilationUnitName();
            // Set before the loop, so that choosing and evaluating each variable's expression both
            // see this row's address.
            context.pc = a;
            for (DwarfDebuggingInformationEntry *e : found) {
                DwarfAttributeValue v;
                unsigned length = 0;
                const unsigned char *bytes = e->getAttribute(0x02, v, false) ? context.getLocationExpression(e, v, length) : nullptr;
                bool inRegister, isValue;
                unsigned result;
                if (bytes)
                    context.call(bytes, length, e, inRegister, isValue, result);
            }
        }
        QString function, type;
        int l;
        unsigned first, last;
        // Outside the locator's branch, so these queries also run at addresses where it found
        // nothing.
        dwarf.mapAddress(a, function, type, path, l, first, last);
        dwarf.getStatementRange(a, first, last);
        dwarf.getFunctionRange(a, first, last);
        (void)dwarf.getVariable(a);
    }
    for (const DwarfPubname *p : dwarf.pubnames.records()) {
        // Several records may share a name, so the check asks for some match, not for this record.
        fuzz::check(dwarf.pubnames.find(p->name) != nullptr, "a pubname is not found by its name");
        (void)dwarf.getScopedSymbol({QString::fromLatin1(p->name)});
        (void)dwarf.getScopedSymbol({QStringLiteral("ns"), QString::fromLatin1(p->name)});
        (void)dwarf.getGlobalType(p->name);
    }
    dwarf.frame.dump(null);
    dwarf.locationList.dump(null);
    dwarf.sourceAddressMap.dump(null);
    dwarf.dump(null);
    return 0;
}
