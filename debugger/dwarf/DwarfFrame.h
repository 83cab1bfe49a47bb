// The call-frame information of .debug_frame: for one code address, the rule that finds the
// canonical frame address (CFA) and where the caller's value of each register is kept.
#pragma once

#include "expr/Endian.h"
#include "foundation/ByteReader.h"

#include <QString>

#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <vector>

// One register rule. kind: 0 undefined, 1 same value (the default), 2 saved at CFA + offset,
// 3 held in register `reg`, 4 register + offset (the CFA rule), 5 architectural.
struct DwarfFrameRegister {
    enum Kind { Undefined = 0, Same = 1, Offset = 2, Register = 3, RegisterOffset = 4, Architectural = 5 };

    int kind = Same;
    int reg = 0;
    int offset = 0;

    void setUndef() { kind = Undefined; }
    void setSame() { kind = Same; }
    void setOffs(int o) { kind = Offset; offset = o; }
    void setReg(int r) { kind = Register; reg = r; }
    void setRegOffs(int r, int o) { kind = RegisterOffset; reg = r; offset = o; }
    void setRegOffsOffset(int o) { kind = RegisterOffset; offset = o; }
    void setRegOffsRegister(int r) { kind = RegisterOffset; reg = r; }
    void dump(FILE *out) const;
    bool operator==(const DwarfFrameRegister &) const = default;
};

// Reads 32-bit .debug_frame (CIE identifier 0xFFFFFFFF, CIE pointers as section offsets,
// 4-byte addresses), CIE versions 1, 3 and 4. Expression-based rules are not carried out: an
// instruction that sets one ends the interpretation and the rules gathered so far stand.
//
// Malformed data (a length or CIE pointer outside the section, an instruction running past its
// entry, an unbalanced DW_CFA_restore_state, an instruction whose operands are unknown) gives
// one diagnostic line per entry on standard output, "'<file>': call-frame entry at offset
// 0x<hex>: <detail>"; nothing throws.
class DwarfFrame
{
public:
    using Rules = std::map<int, DwarfFrameRegister>;

    // cfaRegister: the key under which the CFA rule is kept in the rule maps.
    DwarfFrame(Endian::EndianType byteOrder, const unsigned char *data, int size, int cfaRegister);

    void setSource(bool ads, const unsigned char *data, int size);
    // Whether an FDE that starts at 0 describes code: a --gc-sections link leaves the dropped
    // functions' FDEs there. With live code at 0, an FDE at 0 is taken when its length is that
    // of a function symbol at 0 (any length when no function symbol sizes are known).
    void setCodeAtZero(bool code, std::vector<unsigned> functionSizes)
    {
        m_zeroIsCode = code;
        m_zeroSizes = std::move(functionSizes);
    }
    bool hasSource() const { return m_data != nullptr; }
    // The advance test: when the target lies below the current location or not below
    // `address`, the location becomes `address` and the result is true.
    bool setAddress(unsigned int address);
    // The rules at the target after a successful computeRegisters; the CFA rule under
    // cfaRegister().
    Rules &registers() { return m_current; }
    const Rules &initialRegisters() const { return m_initial; }
    int cfaRegister() const { return m_cfaRegister; }
    unsigned int location() const { return m_location; }
    // Executes one instruction at the reader's cursor, which moves past it. False when the
    // rules now describe the target, or the instruction cannot be executed (an expression
    // rule, an unknown opcode, operands past the entry).
    bool exec(ByteReader &cursor);
    // The rules at address (less the load offset) from the FDE covering it; false when none
    // covers it or there is no section.
    bool computeRegisters(unsigned int address);

    void dump(FILE *out);
    void dumpRegisters(FILE *out) const;
    void dumpInitialRegisters(FILE *out) const;

    unsigned int loadOffset = 0;
    QString fileName; // for messages
    // The deepest DW_CFA_remember_state nesting kept; deeper pushes are reported and ignored.
    static constexpr size_t maxStateDepth = 64;

private:
    bool m_zeroIsCode = false;
    std::vector<unsigned> m_zeroSizes;
    bool liveAtZero(uint32_t range) const;

    struct Cie {
        bool ok = false;
        unsigned version = 0;
        unsigned codeAlignment = 1;
        int dataAlignment = 1;
        unsigned returnAddressRegister = 0;
        ByteReader instructions;
    };
    Cie readCie(unsigned int offset, bool print, FILE *out);
    bool advance(uint64_t to);
    DwarfFrameRegister &rule(uint64_t reg);
    void report(size_t entryOffset, const QString &detail);

    bool m_ads = false;
    const unsigned char *m_data = nullptr;
    int m_size = 0;
    Rules m_current;
    Rules m_initial;
    std::deque<Rules> m_stack;
    unsigned int m_location = 0;
    unsigned int m_target = 0;
    unsigned int m_codeAlignment = 1;
    int m_dataAlignment = 1;
    unsigned char m_returnAddressRegister = 0;
    int m_cfaRegister;
    Endian::EndianType m_byteOrder;

    size_t m_entry = 0;             // the entry being interpreted, for messages
    bool m_badRegister = false;     // the last instruction named an impossible register
    std::set<size_t> m_reported;    // entries already reported (each once, however often read)
};
