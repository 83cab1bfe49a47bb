// The DWARF location expression machine (the DW_OP byte code of DW_AT_location,
// DW_AT_frame_base and DW_AT_data_member_location) and the locator of the function, the
// innermost block and the visible variables at an address.
#pragma once

#include "debugger/dwarf/Dwarf.h"

#include <list>
#include <vector>

// The operations, one row each (from Dwarf.def): opcode, name and the operands that follow it.
// The machine reads its operands, and skips those of the operations it does not carry out, by
// this table.
namespace DwarfOp {

enum Operands : unsigned char {
    None, U1, S1, U2, S2, U4, S4, U8, S8, Uleb, Sleb,
    UlebSleb,  // DW_OP_bregx
    UlebUleb,  // DW_OP_bit_piece, DW_OP_regval_type
    UlebBlock, // DW_OP_implicit_value, DW_OP_entry_value: a ULEB128 length and that many bytes
    U4Sleb,    // DW_OP_implicit_pointer
    U1Uleb,    // DW_OP_deref_type
    UlebU1Block, // DW_OP_const_type: type, a 1-byte length and that many bytes
    Encoded,   // DW_OP_GNU_encoded_addr: a size given by an encoding byte; not read
};

struct Row {
    unsigned char opcode;
    const char *name;
    Operands operands;
};

// The row of an opcode, or null for an opcode that no row names.
const Row *row(unsigned opcode);
// All rows in opcode order (for the tests).
const Row *rows(unsigned &count);

// One part of a composite location: the operations that locate it (none: the part is not
// available) and its size in bytes.
struct Piece {
    const unsigned char *begin;
    unsigned length;
    unsigned size;
};
// Splits an expression at its DW_OP_piece operations. False when it has none, or when it
// cannot be split (an unknown operation, an operand past the end, DW_OP_bit_piece); then
// `pieces` is cleared.
bool splitPieces(const unsigned char *expression, unsigned length, std::vector<Piece> &pieces);

} // namespace DwarfOp

// The machine. It knows nothing of targets: registers, memory, the program counter and
// thread-local storage come through the virtual operations. Faults are reported by one line
// on standard output (the texts below) and evaluation goes on with 0 in place of the missing
// value. An operation it does not carry out, an unknown opcode, a branch out of the expression
// and an expression running more than maxOperations operations end the run with the result
// marked unavailable (the location is "optimised away").
class DwarfLocationExpressionEvaluator
{
public:
    static constexpr unsigned maxOperations = 10000;
    // Values kept on the stack across evaluations at most; a push beyond ends the run.
    static constexpr size_t maxStack = 65536;

    explicit DwarfLocationExpressionEvaluator(Endian::EndianType order) : byteOrder(order) {}
    virtual ~DwarfLocationExpressionEvaluator() = default;

    virtual unsigned deref(unsigned int address) = 0;
    virtual unsigned getfb() = 0;
    virtual unsigned getpc() = 0;
    virtual unsigned getreg(unsigned int reg) = 0;
    virtual unsigned deref(unsigned int address, unsigned int size) = 0;
    virtual unsigned gettls() = 0;
    virtual unsigned fixAddress(unsigned int address) { return address; }
    // The canonical frame address of the frame being inspected, for DW_OP_call_frame_cfa:
    // by default the CFA rule that the call-frame information of the current entry's file
    // gives at getpc(), evaluated with getreg. False when there is no rule for the address.
    virtual bool getcfa(unsigned &cfa);

    // Runs one expression; a null entry keeps the current one. result is a DWARF register
    // number (inRegister), the object's value (isValue) or its address. unavailable() tells
    // whether the run could not compute a location.
    void call(const unsigned char *expr, unsigned int len, DwarfDebuggingInformationEntry *entry, bool &inRegister,
              bool &isValue, unsigned int &result);
    bool unavailable() const { return m_unavailable; }
    // The expression that a location attribute's value stands for at getpc(): a block's bytes,
    // or the location-list entry covering the address; null when there is none.
    const unsigned char *getLocationExpression(DwarfDebuggingInformationEntry *entry, DwarfAttributeValue value,
                                               unsigned int &len);

    void execute();
    void fetchAndExecute();
    void push(unsigned int value);
    unsigned pop();
    unsigned top();
    unsigned get(int n);
    size_t stackSize() const { return stack.size(); }

    unsigned fetch();
    unsigned getu1() { return fetch(); }
    unsigned gets1();
    unsigned getu2();
    unsigned gets2();
    unsigned getu4();
    unsigned gets4() { return getu4(); }
    unsigned getuLEB();
    unsigned getsLEB();

protected:
    // The value the register named by an entry-value operation's block (DW_OP_entry_value,
    // DW_OP_GNU_entry_value) held when the function was entered; false when it is not known,
    // which leaves the location unavailable. Not known by default.
    virtual bool entryValue(const unsigned char *block, unsigned length, unsigned &value);
    // Runs a DWARF expression whose result is a value (a register's content when the result
    // is a register) on a stack of its own, keeping the state of the run in progress; false
    // when it is unavailable.
    bool evaluateValue(const unsigned char *expr, unsigned length, DwarfDebuggingInformationEntry *e,
                       unsigned &value);

    const unsigned char *end = nullptr;
    const unsigned char *cursor = nullptr;
    std::list<unsigned> stack;
    DwarfDebuggingInformationEntry *entry = nullptr;
    bool inRegister = false;
    bool isValue = false;
    Endian::EndianType byteOrder;

private:
    bool need(size_t n);
    void skip(size_t n);
    void stop(bool unavailable);
    void frameBase();

    const unsigned char *m_begin = nullptr; // first byte of the expression being run
    unsigned m_operations = 0;              // operations run in the current call
    int m_depth = 0;                        // frame-base runs nested in the current call
    bool m_unavailable = false;
    bool m_halt = false; // the run ends (nested frame-base runs end with it)
    bool m_truncatedReported = false;
};

// The function, innermost lexical block and visible variables at an address. Code inlined
// there counts as frames of its own: inlineDepth 0 is the innermost inlined function holding
// the address (its DW_TAG_inlined_subroutine is the function), 1 the function it is inlined
// into, and so on out to the subprogram itself.
struct DwarfLocator {
    explicit DwarfLocator(DwarfFile *f, int depth = 0) : file(f), inlineDepth(depth) {}

    bool locate(unsigned int address);
    void locate(unsigned int address, DwarfDebuggingInformationEntry *parent);
    const char *getLocatedFunctionName() const;
    const char *getLocatedCompilationUnitName() const;
    void getParameters(std::list<DwarfDebuggingInformationEntry *> &out) const;
    void getLocals(std::list<DwarfDebuggingInformationEntry *> &out) const;
    static void getLocals(DwarfDebuggingInformationEntry *scope, std::list<DwarfDebuggingInformationEntry *> &out);
    // The call site (DW_TAG_call_site, DW_TAG_GNU_call_site) in the function or its blocks whose
    // return address is the one given; null when none.
    static DwarfDebuggingInformationEntry *callSite(DwarfDebuggingInformationEntry *function, unsigned returnAddress);
    // Whether the call site's DW_AT_call_origin (DW_AT_abstract_origin) names the function.
    static bool callsFunction(DwarfDebuggingInformationEntry *site, DwarfDebuggingInformationEntry *function);
    // The expression (DW_AT_call_value, DW_AT_GNU_call_site_value) of the value the call site
    // passed in the DWARF register; null when the site does not say.
    static const unsigned char *callSiteValue(DwarfDebuggingInformationEntry *site, unsigned reg, unsigned &length);
    // The DWARF register a location expression that is only DW_OP_reg<n> or DW_OP_regx names.
    static bool registerOnly(const unsigned char *expr, unsigned length, unsigned &reg);

    // The address range [low, high) of an inlined instance that holds the address.
    static bool inlinedRange(DwarfDebuggingInformationEntry *inlined, unsigned address, unsigned &low,
                             unsigned &high);
    // The source position an inlined instance was called from (DW_AT_call_file, DW_AT_call_line).
    static bool callPosition(DwarfDebuggingInformationEntry *inlined, Path &file, int &line);

    DwarfFile *file;
    int inlineDepth = 0;
    DwarfDebuggingInformationEntry *function = nullptr; // the frame's: a subprogram or an inlined instance
    DwarfDebuggingInformationEntry *scope = nullptr;
    DwarfDebuggingInformationEntry *subprogram = nullptr; // the code's own, whatever is inlined in it
    // The inlined instances that hold the address, outermost first; the ones inside the
    // frame's function are what it is calling.
    std::vector<DwarfDebuggingInformationEntry *> inlined;

private:
    int m_depth = 0;
};
