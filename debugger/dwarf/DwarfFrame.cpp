/*
 * Decodes the entries of a DWARF call-frame section to find, for one code address, the rules by
 * which a caller's registers are recovered. computeRegisters() looks for the FDE whose range
 * covers the address, has readCie() decode the CIE it points to, and runs first the CIE's
 * instructions and then the FDE's through exec(), which edits the rule map m_current until
 * advance() reports that the next row would start beyond m_target. The alignment factors,
 * m_location and m_entry are members shared by these steps, so they must be set before exec()
 * runs. dump() walks the same entries to print them, and dumpRegisters() shows what the last run
 * left behind.
 */
#include "debugger/dwarf/DwarfFrame.h"

#include "debugger/dwarf/Dwarf.h"

#include <algorithm>

using namespace Dwarf;

namespace {

// DWARF register numbers of ARM reach 0x13F (the VFP D registers at 256); a larger one in an
// instruction is taken as malformed data rather than made a map key.
constexpr uint64_t maxRegister = 0xFFFF;

ByteReader::Order readerOrder(Endian::EndianType order)
{
    return order == Endian::Little ? ByteReader::Little : ByteReader::Big;
}

} // namespace

// Prints only the fields that the kind gives a meaning to: the offset for Offset, the register for
// Register, both for RegisterOffset.
void DwarfFrameRegister::dump(FILE *out) const
{
    switch (kind) {
    case Undefined: std::fprintf(out, "undef\n"); break;
    case Same: std::fprintf(out, "same\n"); break;
    case Offset: std::fprintf(out, "offs(%d)\n", offset); break;
    case Register: std::fprintf(out, "reg(%d)\n", reg); break;
    case RegisterOffset: std::fprintf(out, "regoffs(%d, %d)\n", reg, offset); break;
    case Architectural: std::fprintf(out, "arch\n"); break;
    default: break;
    }
}

// Keeps the pointer and makes no copy, so the buffer must outlive its use here. Null data or a
// negative size becomes size 0.
DwarfFrame::DwarfFrame(Endian::EndianType byteOrder, const unsigned char *data, int size, int cfaRegister)
    : m_data(data), m_size(data ? std::max(size, 0) : 0), m_cfaRegister(cfaRegister), m_byteOrder(byteOrder)
{
}

// Switches to another buffer under the same size rules as the constructor. Rules already computed
// stay in place until the next computeRegisters() or dump().
void DwarfFrame::setSource(bool ads, const unsigned char *data, int size)
{
    m_ads = ads;
    m_data = data;
    m_size = data ? std::max(size, 0) : 0;
    // The set holds offsets into the previous buffer; kept, they would silence messages about
    // unrelated entries of the new one.
    m_reported.clear();
}

// Passes on only the first problem of an entry. computeRegisters() walks the section anew for each
// address, so without the set a single bad entry would be reported on every lookup; the price is
// that a second, different problem in that entry stays unsaid.
void DwarfFrame::report(size_t entryOffset, const QString &detail)
{
    if (m_reported.insert(entryOffset).second)
        DwarfFile::diagnostic(fileName, "call-frame entry", entryOffset, detail);
}

// Moves to the row that starts at to, or returns false when the current row, from m_location up to
// but not including to, contains m_target. With m_location 0x100 and to 0x108, target 0x106 stops
// here and m_location stays 0x100; target 0x108 moves on. The parameter has 64 bits so that a sum
// beyond 32 bits still compares as larger.
bool DwarfFrame::advance(uint64_t to)
{
    if (m_target < m_location || uint64_t(m_target) >= to) {
        m_location = unsigned(to);
        return true;
    }
    return false;
}

bool DwarfFrame::setAddress(unsigned int address)
{
    return advance(address);
}

// Returns the rule to edit for a register, creating it on first use. For a number above
// maxRegister it hands out a throwaway object, so callers can write without a test of their own;
// m_badRegister then makes exec() report the instruction and fail.
DwarfFrameRegister &DwarfFrame::rule(uint64_t reg)
{
    static DwarfFrameRegister scratch;
    if (reg > maxRegister) {
        m_badRegister = true;
        return scratch;
    }
    return m_current[int(reg)];
}

// Opcodes in the top two bits carry their operand in the low six; the others are whole bytes.
bool DwarfFrame::exec(ByteReader &r)
{
    // Offsets in messages are section offsets (the readers over entries are sub-readers).
    const size_t at = r.here() && m_data ? size_t(r.here() - m_data) : r.offset();
    const unsigned op = r.u8();
    if (!r.ok())
        return false;
    // Cleared for each instruction, since rule() and restore() only ever set it.
    m_badRegister = false;
    bool result = true;
    // Offsets are stored in units of the CIE's data alignment factor: with a factor of -4, an
    // operand of 2 means -8 bytes.
    auto factored = [this](int64_t n) { return int(n * m_dataAlignment); };
    // Goes back to the rule the CIE's instructions left for this register, as saved in m_initial,
    // or to a default-constructed rule if they left none.
    auto restore = [this](uint64_t reg) {
        if (reg > maxRegister) {
            m_badRegister = true;
            return;
        }
        auto it = m_initial.find(int(reg));
        m_current[int(reg)] = it != m_initial.end() ? it->second : DwarfFrameRegister();
    };
    switch (op >> 6) {
    // Opcode 0x44 has 1 in its top bits and a delta of 4 in the low six; with a code alignment
    // factor of 2 the location moves by 8.
    case 1:
        return advance(uint64_t(m_location) + uint64_t(op & 0x3f) * m_codeAlignment);
    // Opcode 0x8E names register 14; with an operand of 1 and a data alignment factor of -4 its
    // rule becomes offset -4.
    case 2: {
        const uint64_t n = r.uleb128();
        if (r.ok())
            rule(op & 0x3f).setOffs(factored(int64_t(n)));
        break;
    }
    case 3:
        restore(op & 0x3f);
        break;
    default:
        switch (op) {
        case DW_CFA_nop:
            break;
        // The operand is an absolute address, so the code alignment factor does not apply. Four
        // bytes are enough because readCie() turns down a version 4 CIE with any other address
        // size.
        case DW_CFA_set_loc: {
            const uint32_t a = r.u32();
            if (r.ok())
                return advance(a);
            break;
        }
        case DW_CFA_advance_loc1:
        case DW_CFA_advance_loc2:
        case DW_CFA_advance_loc4: {
            const uint64_t delta = op == DW_CFA_advance_loc1 ? r.u8() : op == DW_CFA_advance_loc2 ? r.u16() : r.u32();
            if (r.ok())
                return advance(uint64_t(m_location) + delta * m_codeAlignment);
            break;
        }
        // The three differ in how the operand is signed. With a data alignment factor of -4 and an
        // operand of 2, the plain form gives -8, while the GNU negative form negates first and
        // gives +8.
        case DW_CFA_offset_extended:
        case DW_CFA_offset_extended_sf:
        case DW_CFA_GNU_negative_offset_extended: {
            const uint64_t reg = r.uleb128();
            const int64_t n = op == DW_CFA_offset_extended_sf ? r.sleb128() : int64_t(r.uleb128());
            if (r.ok())
                rule(reg).setOffs(factored(op == DW_CFA_GNU_negative_offset_extended ? -n : n));
            break;
        }
        case DW_CFA_restore_extended: {
            const uint64_t reg = r.uleb128();
            if (r.ok())
                restore(reg);
            break;
        }
        case DW_CFA_undefined:
        case DW_CFA_same_value: {
            const uint64_t reg = r.uleb128();
            if (r.ok()) {
                DwarfFrameRegister &x = rule(reg);
                op == DW_CFA_undefined ? x.setUndef() : x.setSame();
            }
            break;
        }
        case DW_CFA_register: {
            const uint64_t reg = r.uleb128();
            const uint64_t reg2 = r.uleb128();
            if (r.ok()) {
                // Must come before the call to rule(), which can set the flag for the first
                // register; assigned afterwards, it would wipe out that finding.
                m_badRegister = reg2 > maxRegister;
                rule(reg).setReg(int(reg2 & maxRegister));
            }
            break;
        }
        // The copy includes the CFA rule, which lives in the same map under m_cfaRegister, so a
        // later restore brings that back as well. The depth limit keeps malformed data from
        // growing the stack without bound.
        case DW_CFA_remember_state:
            if (m_stack.size() >= maxStateDepth)
                report(m_entry, QStringLiteral("DW_CFA_remember_state nested deeper than %1; the state is not kept")
                                    .arg(maxStateDepth));
            else
                m_stack.push_back(m_current);
            break;
        case DW_CFA_restore_state:
            if (m_stack.empty()) {
                report(m_entry, QStringLiteral("DW_CFA_restore_state at offset 0x%1 without a remembered state; "
                                               "the rules are kept").arg(at, 0, 16));
            } else {
                m_current = m_stack.back();
                m_stack.pop_back();
            }
            break;
        case DW_CFA_def_cfa:
        case DW_CFA_def_cfa_sf: {
            // The offset of DW_CFA_def_cfa is not factored.
            const uint64_t reg = r.uleb128();
            const int offset = op == DW_CFA_def_cfa ? int(r.uleb128()) : factored(r.sleb128());
            if (r.ok()) {
                // The map key here is m_cfaRegister and not the decoded number, so rule() is not
                // involved and the range test is made directly.
                m_badRegister = reg > maxRegister;
                m_current[m_cfaRegister].setRegOffs(int(reg & maxRegister), offset);
            }
            break;
        }
        case DW_CFA_def_cfa_register: {
            const uint64_t reg = r.uleb128();
            if (r.ok()) {
                m_badRegister = reg > maxRegister;
                m_current[m_cfaRegister].setRegOffsRegister(int(reg & maxRegister));
            }
            break;
        }
        // An operand of 3 gives 12 when m_ads is set and 3 otherwise.
        case DW_CFA_def_cfa_offset: {
            // The ADS 1.2 linker writes this offset in words.
            const uint64_t offset = r.uleb128();
            if (r.ok())
                m_current[m_cfaRegister].setRegOffsOffset(int(m_ads ? offset * 4 : offset));
            break;
        }
        case DW_CFA_def_cfa_offset_sf: {
            const int64_t n = r.sleb128();
            if (r.ok())
                m_current[m_cfaRegister].setRegOffsOffset(factored(n));
            break;
        }
        // Changes no rule, but the operand has to be consumed so that the next byte read is an
        // opcode.
        case DW_CFA_GNU_args_size:
            r.uleb128();
            break;
        // The operands are left unread, so the reader no longer stands at an instruction and the
        // caller has to stop. No message is issued.
        case DW_CFA_def_cfa_expression:
        case DW_CFA_expression:
        case DW_CFA_val_offset:
        case DW_CFA_val_offset_sf:
        case DW_CFA_val_expression:
            // Not carried out: the rules gathered so far stand.
            return false;
        default:
            // The operands of an unknown instruction have no known size: nothing after it can
            // be decoded.
            report(m_entry, QStringLiteral("unknown call-frame instruction 0x%1 at offset 0x%2; "
                                           "the rules before it are used").arg(op, 2, 16, QChar('0')).arg(at, 0, 16));
            return false;
        }
    }
    // Reached when an operand was cut short. The cases test r.ok() before they touch a rule, so
    // the rules are still those of the instructions before this one.
    if (!r.ok()) {
        report(m_entry, QStringLiteral("call-frame instruction at offset 0x%1 runs past the end of its entry")
                            .arg(at, 0, 16));
        return false;
    }
    if (m_badRegister) {
        report(m_entry, QStringLiteral("call-frame instruction at offset 0x%1 names a register above %2")
                            .arg(at, 0, 16).arg(maxRegister));
        result = false;
    }
    return result;
}

// CIE: length, identifier, version, augmentation, [address size, segment selector size
// (version 4)], code alignment factor, data alignment factor, return address register (a byte
// in version 1, ULEB128 from version 3), [augmentation data ("z" augmentations)], instructions.
DwarfFrame::Cie DwarfFrame::readCie(unsigned int offset, bool print, FILE *out)
{
    Cie c;
    ByteReader r(m_data, size_t(m_size), readerOrder(m_byteOrder));
    // The length and the identifier, four bytes each, must both fit before either is read.
    if (!r.contains(offset, 8)) {
        report(m_entry, QStringLiteral("CIE pointer 0x%1 lies outside the section").arg(offset, 0, 16));
        return c;
    }
    r.seek(offset);
    const uint32_t length = r.u32();
    // A length below 4 could not even hold the identifier. At offset 0x40 a length of 0x10 needs
    // the bytes 0x44 to 0x53 to exist.
    if (length == 0xFFFFFFFFu || !r.contains(uint64_t(offset) + 4, length) || length < 4) {
        report(offset, QStringLiteral("CIE length 0x%1 runs past the end of the section").arg(length, 0, 16));
        return c;
    }
    ByteReader e = r.sub(offset, 4 + uint64_t(length));
    e.seek(4);
    // This value marks a CIE; anything else means that the pointer led to an FDE or into the
    // middle of an entry. The message is filed under m_entry, the entry that held the pointer,
    // whereas faults in the CIE itself are filed under its own offset.
    if (e.u32() != 0xFFFFFFFFu) {
        report(m_entry, QStringLiteral("CIE pointer 0x%1 does not lead to a CIE").arg(offset, 0, 16));
        return c;
    }
    c.version = e.u8();
    const char *augmentation = e.cstring();
    if (c.version != 1 && c.version != 3 && c.version != 4) {
        report(offset, QStringLiteral("CIE version %1 is not read").arg(c.version));
        return c;
    }
    if (c.version == 4) {
        const unsigned addressSize = e.u8();
        const unsigned segmentSize = e.u8();
        if (e.ok() && (addressSize != 4 || segmentSize != 0)) {
            report(offset, QStringLiteral("CIE with %1-byte addresses and %2-byte segment selectors is not read")
                               .arg(addressSize).arg(segmentSize));
            return c;
        }
    }
    c.codeAlignment = unsigned(e.uleb128());
    c.dataAlignment = int(e.sleb128());
    c.returnAddressRegister = c.version == 1 ? e.u8() : unsigned(e.uleb128());
    // The augmentation data is stepped over by its stated length, without being interpreted, so
    // that the instructions are found behind it.
    if (augmentation && augmentation[0] == 'z')
        e.skip(size_t(e.uleb128()));
    if (!e.ok()) {
        report(offset, QStringLiteral("CIE header runs past the end of the CIE"));
        return c;
    }
    if (print) {
        std::fprintf(out, "version: %d\n", c.version);
        std::fprintf(out, "augmentation : %s\n", augmentation);
        std::fprintf(out, "code_alignment_factor: 0x%X\n", c.codeAlignment);
        std::fprintf(out, "data_alignment_factor: 0x%X\n", unsigned(c.dataAlignment));
        std::fprintf(out, "return_address_register: %d\n", int(c.returnAddressRegister & 0xff));
    }
    // Whatever remains of the CIE is its instructions, possibly nothing. ok is set only now, so
    // each early return above hands back a CIE that callers must not use.
    c.instructions = e.sub(e.offset(), e.size() - e.offset());
    c.ok = true;
    return c;
}

// Decides whether an FDE starting at address 0 describes real code. That needs m_zeroIsCode, and
// if m_zeroSizes lists any sizes, the FDE's range must equal one of them; an empty list accepts
// every range.
bool DwarfFrame::liveAtZero(uint32_t range) const
{
    if (!m_zeroIsCode)
        return false;
    return m_zeroSizes.empty() || std::find(m_zeroSizes.begin(), m_zeroSizes.end(), range) != m_zeroSizes.end();
}

// Returns true once an FDE covering the address has been run, even if an instruction in it could
// not be carried out: the rules gathered up to there are the result. False means no data, no
// covering FDE, an unreadable CIE or a broken entry length met on the way.
bool DwarfFrame::computeRegisters(unsigned int address)
{
    if (!m_data)
        return false;
    // The section holds addresses as linked, so the load offset is taken off before any
    // comparison.
    m_target = address - loadOffset;
    // Done before the search so that a lookup that finds nothing does not leave the rules of an
    // earlier one.
    m_current.clear();
    m_stack.clear(); // remembered states belong to the FDE that pushed them
    ByteReader r(m_data, size_t(m_size), readerOrder(m_byteOrder));
    while (!r.atEnd()) {
        const size_t start = r.offset();
        m_entry = start;
        const uint32_t length = r.u32();
        if (r.ok() && length == 0) {
            // An empty entry (padding, a terminator): the next one follows it. As the first
            // entry it ends the section before anything is in it: a producer's fault, said once.
            if (start == 0)
                report(start, QStringLiteral("empty entry (length 0) at the start of the section; the entries after it are read"));
            continue;
        }
        // Without a usable length the start of the next entry is unknown, so the walk ends here
        // instead of skipping the entry.
        if (!r.ok() || length == 0xFFFFFFFFu || length < 4 || !r.contains(start + 4, length)) {
            report(start, length == 0xFFFFFFFFu ? QStringLiteral("64-bit call-frame entries are not read; the rest of the section is not read")
                                                : QStringLiteral("length 0x%1 runs past the end of the section; the rest of the section is not read")
                                                      .arg(length, 0, 16));
            return false;
        }
        const size_t end = start + 4 + length;
        ByteReader e = r.sub(start, 4 + uint64_t(length));
        // The outer reader moves to the next entry before this one is decoded, so every continue
        // below resumes at the right place. An entry at 0x20 with length 0x0C ends at 0x30.
        r.seek(end);
        e.seek(4);
        const uint32_t id = e.u32();
        // CIEs are passed over here and read only when a matching FDE refers to them.
        if (id == 0xFFFFFFFFu)
            continue;
        const uint32_t initial = e.u32();
        const uint32_t range = e.u32();
        if (!e.ok()) {
            report(start, QStringLiteral("FDE header runs past the end of the FDE"));
            continue;
        }
        // Summed in 64 bits: an FDE at 0xFFFFFF00 with range 0x100 ends at 0x100000000, which
        // would wrap to 0 in 32 bits and match nothing. The end itself is outside the range.
        const uint64_t fdeEnd = uint64_t(initial) + range;
        if ((initial == 0 && !liveAtZero(range)) || m_target < initial || m_target >= fdeEnd)
            continue;
        Cie cie = readCie(id, false, nullptr);
        if (!cie.ok)
            return false;
        m_codeAlignment = cie.codeAlignment;
        m_dataAlignment = cie.dataAlignment;
        m_returnAddressRegister = (unsigned char)(cie.returnAddressRegister);
        m_location = initial;
        m_current.clear();
        m_stack.clear();
        // Problems in the CIE's instructions are filed under the CIE, so they are reported once
        // however many FDEs share it.
        m_entry = id;
        while (!cie.instructions.atEnd() && exec(cie.instructions)) {
        }
        // The snapshot has to be taken between the two runs, because the restore instructions of
        // the FDE go back to it.
        m_initial = m_current;
        m_stack.clear(); // a CIE's remembered state is not the FDE's
        m_entry = start;
        for (;;) {
            if (e.atEnd())
                break;
            // False usually means that the next row starts beyond m_target, so m_current is the
            // row wanted. A failed instruction ends the run the same way.
            if (!exec(e))
                return true;
        }
        // The instructions ran out before passing the target: the last row holds up to the end of
        // the FDE's range.
        if (m_target >= m_location && uint64_t(m_target) < fdeEnd)
            return true;
        m_location = unsigned(fdeEnd);
    }
    return false;
}

// Shows the result of the last run. The CFA rule appears among the others, under the number
// m_cfaRegister.
void DwarfFrame::dumpRegisters(FILE *out) const
{
    std::fprintf(out, "registers\n");
    for (const auto &[reg, rule] : m_current) {
        std::fprintf(out, "r%d: ", reg);
        rule.dump(out);
    }
}

// Shows the rules as they stood after the CIE's instructions, before any from the FDE.
void DwarfFrame::dumpInitialRegisters(FILE *out) const
{
    std::fprintf(out, "initial registers\n");
    for (const auto &[reg, rule] : m_initial) {
        std::fprintf(out, "r%d: ", reg);
        rule.dump(out);
    }
}

// Prints the headers of all entries in section order and runs their instructions, which also
// reports malformed ones. It overwrites the rules left by computeRegisters(), so print or use
// those first.
void DwarfFrame::dump(FILE *out)
{
    if (!m_data)
        return;
    m_current.clear();
    m_initial.clear();
    m_stack.clear();
    ByteReader r(m_data, size_t(m_size), readerOrder(m_byteOrder));
    while (!r.atEnd()) {
        const size_t start = r.offset();
        m_entry = start;
        const uint32_t length = r.u32();
        if (r.ok() && length == 0) {
            if (start == 0)
                report(start, QStringLiteral("empty entry (length 0) at the start of the section; the entries after it are read"));
            continue; // an empty entry (padding, a terminator): the next one follows it
        }
        if (!r.ok() || length == 0xFFFFFFFFu || length < 4 || !r.contains(start + 4, length)) {
            report(start, QStringLiteral("length 0x%1 runs past the end of the section; the rest of the section is not read")
                              .arg(length, 0, 16));
            return;
        }
        ByteReader e = r.sub(start, 4 + uint64_t(length));
        // Moved on before decoding, so that a CIE or FDE that cannot be read costs only itself.
        r.seek(start + 4 + length);
        e.seek(4);
        const uint32_t id = e.u32();
        std::fprintf(out, "length: %d\n", int(length));
        std::fprintf(out, "cie_id: 0x%X\n", id);
        if (id == 0xFFFFFFFFu) {
            std::fprintf(out, "CIE\n");
            // readCie() starts again from the entry's own offset and prints the header fields, but
            // only after the whole header has been read successfully.
            Cie cie = readCie(unsigned(start), true, out);
            if (!cie.ok)
                continue;
            m_codeAlignment = cie.codeAlignment;
            m_dataAlignment = cie.dataAlignment;
            m_returnAddressRegister = (unsigned char)(cie.returnAddressRegister);
            m_current.clear();
            while (!cie.instructions.atEnd() && exec(cie.instructions)) {
            }
            m_initial = m_current;
        } else {
            std::fprintf(out, "FDE\n");
            const uint32_t initial = e.u32();
            const uint32_t range = e.u32();
            if (!e.ok())
                continue;
            m_location = initial;
            std::fprintf(out, "inital_location: 0x%X\n", initial);
            std::fprintf(out, "address_range: 0x%X\n", range);
            while (!e.atEnd() && exec(e)) {
            }
        }
    }
}
