#include "debugger/arm/ARMElfDwarfFile.h"

#include "foundation/ByteReader.h"
#include "foundation/HException.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace {

enum : uint32_t {
    SHT_REL = 9,
    EF_ARM_BE8 = 0x00800000,
    R_ARM_ABS32 = 2,
    R_ARM_TARGET1 = 38,
    R_ARM_MOVW_ABS_NC = 43,
    R_ARM_MOVT_ABS = 44,
    R_ARM_THM_MOVW_ABS_NC = 47,
    R_ARM_THM_MOVT_ABS = 48,
};

// One MOVW or MOVT of either instruction set, read from the unpatched image: its destination
// register and 16-bit immediate, or nothing when the bytes are not that instruction.
struct MoveHalf
{
    bool valid = false;
    uint32_t rd = 0;
    uint32_t imm = 0;
};

// ARM MOVW/MOVT (A1): cond 0011 0000 (MOVW) or 0011 0100 (MOVT), imm4 in bits 19:16, Rd in
// 15:12, imm12 in 11:0.
MoveHalf armMove(uint32_t insn, bool top)
{
    if ((insn & 0x0FF00000) != (top ? 0x03400000u : 0x03000000u))
        return {};
    return {true, (insn >> 12) & 0xF, ((insn >> 4) & 0xF000) | (insn & 0xFFF)};
}
uint32_t withArmImmediate(uint32_t insn, uint32_t imm)
{
    return (insn & 0xFFF0F000) | ((imm & 0xF000) << 4) | (imm & 0xFFF);
}

// Thumb-2 MOVW/MOVT (T3) as two halfwords: 11110 i 10 0 1 0 0 imm4 (MOVW) or 11110 i 10 1 1 0 0
// imm4 (MOVT), then 0 imm3 Rd imm8; imm16 = imm4:i:imm3:imm8.
MoveHalf thumbMove(uint16_t first, uint16_t second, bool top)
{
    if ((first & 0xFBF0) != (top ? 0xF2C0u : 0xF240u) || (second & 0x8000))
        return {};
    return {true, (second >> 8) & 0xFu,
            ((first & 0xFu) << 12) | (((first >> 10) & 1u) << 11) | (((second >> 12) & 7u) << 8) | (second & 0xFFu)};
}
void setThumbImmediate(uint16_t &first, uint16_t &second, uint32_t imm)
{
    first = uint16_t((first & 0xFBF0) | ((imm >> 12) & 0xF) | (((imm >> 11) & 1) << 10));
    second = uint16_t((second & 0x8F00) | (((imm >> 8) & 7) << 12) | (imm & 0xFF));
}

struct Relocation
{
    uint32_t type;
    uint32_t symbol;
    size_t segment;  // index of the segment copy
    uint32_t offset; // in the segment
};

} // namespace

unsigned int ARMElfFile::addLoadAddress(unsigned int address)
{
    if (loadOffsetSymbolLimit != 0 && address >= loadOffsetSymbolLimit)
        return address;
    return address + loadOffset;
}

ARMElfDwarfFile::ARMElfDwarfFile(const Path &p) : ElfDwarfFile(p) {}

ARMElfDwarfFile::~ARMElfDwarfFile()
{
    // The sections borrow the segment copies: they go first.
    m_sections.clear();
}

uint32_t ARMElfDwarfFile::entryPoint()
{
    return ElfDwarfFile::entryPoint() + loadOffset;
}

ElfFile *ARMElfDwarfFile::mkElfFile()
{
    auto *file = new ARMElfFile(true, true);
    file->loadOffset = loadOffset;
    file->loadOffsetSymbolLimit = loadOffsetSymbolLimit;
    return file;
}

bool ARMElfDwarfFile::createLoadFileSections()
{
    if (loadOffset == 0)
        return ElfDwarfFile::createLoadFileSections();

    const Endian::EndianType order = elfFile->endian();
    const auto invalid = [&] {
        throw HException(QStringLiteral("invalid ELF file: ") + QString::fromLocal8Bit(path.osPath()));
    };

    std::vector<MyElfProgram> copies;
    // The segments' bytes in the image, unpatched: every patch reads what the linker wrote.
    std::vector<const unsigned char *> originals;
    for (const ElfProgram *p : elfFile->programs) {
        const Elf32_Phdr *h = p->header;
        if (h->p_type != Elf::PT_LOAD || h->p_filesz == 0)
            continue;
        for (const Part &part : loadedParts(*elfFile, *p)) {
            const unsigned char *bytes = p->data + part.skip;
            copies.push_back({h->p_vaddr + part.skip, h->p_paddr + part.skip, part.size,
                              std::vector<uint8_t>(bytes, bytes + part.size)});
            originals.push_back(bytes);
        }
    }

    // The symbol entries were converted to host order when the file was read.
    const ElfSection *symtab = elfFile->getSection(QStringLiteral(".symtab"));
    const uint32_t symbolCount = symtab ? symtab->header->sh_size / symtab->header->sh_entsize : 0;

    // Instructions of a BE8 image are little-endian whatever the data's order.
    const Endian::EndianType codeOrder =
        order == Endian::Big && (elfFile->header->e_flags & EF_ARM_BE8) ? Endian::Little : order;
    const auto original = [&](const Relocation &r) { return originals[r.segment] + r.offset; };
    // Replaces the 16-bit immediate of the MOVW or MOVT at `at` in the segment copy, keeping
    // every other bit of the instruction.
    const auto setImmediate = [&](unsigned char *at, bool arm, uint32_t imm) {
        if (arm) {
            Endian::packUINT32(at, 0, withArmImmediate(Endian::unpackUINT32(at, 0, codeOrder), imm), codeOrder);
            return;
        }
        uint16_t first = Endian::unpackUINT16(at, 0, codeOrder);
        uint16_t second = Endian::unpackUINT16(at, 2, codeOrder);
        setThumbImmediate(first, second, imm);
        Endian::packUINT16(at, 0, first, codeOrder);
        Endian::packUINT16(at, 2, second, codeOrder);
    };
    const auto move = [&](const Relocation &r, bool top) {
        const unsigned char *at = original(r);
        if (r.type == R_ARM_MOVW_ABS_NC || r.type == R_ARM_MOVT_ABS)
            return armMove(Endian::unpackUINT32(at, 0, codeOrder), top);
        return thumbMove(Endian::unpackUINT16(at, 0, codeOrder), Endian::unpackUINT16(at, 2, codeOrder), top);
    };

    for (int i = 0; i < elfFile->sectionCount(); ++i) {
        const ElfSection *rel = elfFile->getSection(i);
        if (rel->header->sh_type != SHT_REL)
            continue;
        const ElfSection *target = elfFile->getSection(int(rel->header->sh_info));
        if (!target || !(target->header->sh_flags & Elf::SHF_ALLOC))
            continue;
        ByteReader entries(rel->data, rel->fileSize(),
                           order == Endian::Little ? ByteReader::Little : ByteReader::Big);
        const uint32_t count = rel->fileSize() / 8;
        std::vector<Relocation> list;
        for (uint32_t e = 0; e < count; ++e) {
            const uint32_t r_offset = entries.u32();
            const uint32_t r_info = entries.u32();
            const uint32_t symbol = r_info >> 8;
            const uint32_t type = r_info & 0xFF;
            if (type != R_ARM_ABS32 && type != R_ARM_TARGET1 && type != R_ARM_MOVW_ABS_NC && type != R_ARM_MOVT_ABS
                && type != R_ARM_THM_MOVW_ABS_NC && type != R_ARM_THM_MOVT_ABS)
                continue;
            // Without a symbol table the limit cannot be tested: every such address moves.
            if (symtab) {
                if (symbol >= symbolCount)
                    invalid();
                const auto *entry = reinterpret_cast<const Elf32_Sym *>(symtab->data + 16 * symbol);
                if (loadOffsetSymbolLimit != 0 && entry->st_value >= loadOffsetSymbolLimit)
                    continue;
            }
            size_t segment = 0;
            while (segment < copies.size()
                   && !(copies[segment].vaddr <= r_offset
                        && uint64_t(r_offset) < uint64_t(copies[segment].vaddr) + copies[segment].size))
                ++segment;
            if (segment == copies.size())
                continue;
            const uint32_t offset = r_offset - copies[segment].vaddr;
            // Every patch is one word or one pair of halfwords.
            if (uint64_t(offset) + 4 > copies[segment].size)
                invalid();
            list.push_back({type, symbol, segment, offset});
        }

        // The MOVWs by what they load (instruction set, symbol, segment, register), in address
        // order, for the MOVTs to find theirs.
        using Key = std::tuple<uint32_t, uint32_t, size_t, uint32_t>;
        std::map<Key, std::vector<std::pair<uint32_t, uint32_t>>> lowHalves; // offset, immediate
        for (const Relocation &r : list) {
            if (r.type != R_ARM_MOVW_ABS_NC && r.type != R_ARM_THM_MOVW_ABS_NC)
                continue;
            const MoveHalf m = move(r, false);
            if (m.valid)
                lowHalves[Key(r.type, r.symbol, r.segment, m.rd)].push_back({r.offset, m.imm});
        }
        for (auto &[key, entries] : lowHalves)
            std::sort(entries.begin(), entries.end());

        // A MOVW and the MOVT that completes its address load the same symbol into the same
        // register; the compiler may schedule other instructions between them, so the MOVT finds
        // its MOVW by symbol and register (the nearest one before it, else after it) and takes
        // the carry of the low half from it. A MOVT without one takes the carry of the symbol's
        // own low half.
        for (const Relocation &r : list) {
            unsigned char *at = copies[r.segment].data.data() + r.offset;
            switch (r.type) {
            case R_ARM_ABS32:
            case R_ARM_TARGET1:
                Endian::packUINT32(at, 0, Endian::unpackUINT32(original(r), 0, order) + loadOffset, order);
                break;
            case R_ARM_MOVW_ABS_NC:
            case R_ARM_THM_MOVW_ABS_NC: {
                const MoveHalf low = move(r, false);
                if (!low.valid)
                    break;
                setImmediate(at, r.type == R_ARM_MOVW_ABS_NC, (low.imm + loadOffset) & 0xFFFF);
                break;
            }
            case R_ARM_MOVT_ABS:
            case R_ARM_THM_MOVT_ABS: {
                const MoveHalf high = move(r, true);
                if (!high.valid)
                    break;
                const uint32_t lowType = r.type == R_ARM_MOVT_ABS ? R_ARM_MOVW_ABS_NC : R_ARM_THM_MOVW_ABS_NC;
                uint32_t lowHalf = 0;
                const auto found = lowHalves.find(Key(lowType, r.symbol, r.segment, high.rd));
                if (found != lowHalves.end()) {
                    const auto &entries = found->second;
                    auto next = std::lower_bound(entries.begin(), entries.end(), std::make_pair(r.offset, 0u));
                    lowHalf = next != entries.begin() ? std::prev(next)->second : next->second;
                } else if (symtab) {
                    lowHalf = reinterpret_cast<const Elf32_Sym *>(symtab->data + 16 * r.symbol)->st_value & 0xFFFF;
                }
                setImmediate(at, r.type == R_ARM_MOVT_ABS, (((high.imm << 16) | lowHalf) + loadOffset) >> 16);
                break;
            }
            }
        }
    }

    relocatedPrograms = std::move(copies);
    for (const MyElfProgram &c : relocatedPrograms)
        m_sections.add(new StandardLoadFileSection("", c.paddr + loadOffset, c.size, c.data.data()));
    return true;
}

ElfDwarfFile *ARMElfDwarfFile::make(const Path &path, bool loadDebugInformation, unsigned int loadAddress)
{
    auto file = std::make_unique<ARMElfDwarfFile>(path);
    if (loadAddress != 0) {
        file->loadOffset = loadAddress;
        if (const auto *unrelocated = dynamic_cast<ARMElfDwarfFile *>(elfDwarfFiles.cached(path, 0)))
            file->loadOffsetSymbolLimit = unrelocated->loadOffsetSymbolLimit;
    }
    file->init(loadDebugInformation, loadAddress);
    return file.release();
}
