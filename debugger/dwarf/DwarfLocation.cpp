/*
 * Runs DWARF location expressions on a stack of 32-bit values, and finds the function, block and
 * inlined instances that hold an address. A run enters through call, which points the cursor at
 * the expression; execute then decodes one operation at a time until the bytes end or stop sets
 * the halt flag. The flags inRegister, isValue and m_unavailable tell how to take the number left
 * on the stack. Location lists and frame bases are resolved through the current entry. The locator
 * walks the entry tree inward from the subprogram, and its other queries list parameters, locals
 * and call sites from there.
 */
#include "debugger/dwarf/DwarfLocation.h"

#include "debugger/dwarf/Dwarf.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <cstdio>
#include <iterator>

using namespace Dwarf;

namespace DwarfOp {

namespace {

// Every operation of Dwarf.def, in opcode order.
constexpr Row table[] = {
#define DWARF_OPERATION(code, name, operands) {code, "DW_OP_" #name, operands},
#define DWARF_UNNAMED_OPERATION(code, name, operands) {code, "DW_OP_" #name, operands},
#include "debugger/dwarf/Dwarf.def"
};

// The row of each opcode by index into the table, -1 for none.
constexpr std::array<short, 256> rowIndex = [] {
    // Zero is a valid row number, so the array is filled with -1 first; otherwise an opcode with
    // no row would appear to be the first operation.
    std::array<short, 256> index{};
    index.fill(-1);
    for (size_t i = 0; i < std::size(table); ++i)
        index[table[i].opcode] = short(i);
    return index;
}();

// Neighbours must strictly increase, so one pass finds both a swapped pair and a repeated opcode.
// A repeat would otherwise make rowIndex keep just the later row.
constexpr bool ordered()
{
    for (size_t i = 1; i < std::size(table); ++i)
        if (table[i - 1].opcode >= table[i].opcode)
            return false;
    return true;
}
static_assert(ordered(), "Dwarf.def: one operation per opcode, in opcode order");

} // namespace

// Gives null for an opcode above 255, for one with no row, and for one with Encoded operands, so a
// caller can treat a null as "the next operation cannot be found".
const Row *row(unsigned opcode)
{
    if (opcode >= rowIndex.size() || rowIndex[opcode] < 0)
        return nullptr;
    const Row *r = &table[rowIndex[opcode]];
    // An operand whose size is encoded cannot be skipped: such an operation is not read.
    return r->operands == Encoded ? nullptr : r;
}

// Unlike row, this hands out the whole table, Encoded rows included. The table has static storage,
// so the pointer stays valid and nobody frees it.
const Row *rows(unsigned &count)
{
    count = unsigned(std::size(table));
    return table;
}

namespace {

// A ULEB128 at p (below end): its value and the bytes after it, or false past the end.
bool uleb(const unsigned char *&p, const unsigned char *end, uint64_t &value)
{
    value = 0;
    for (unsigned shift = 0; p < end; shift += 7) {
        const unsigned char byte = *p++;
        // Bits past the 64th are dropped, but their bytes are still consumed, so p ends up behind
        // the number however long it is.
        if (shift < 64)
            value |= uint64_t(byte & 0x7f) << shift;
        // A clear high bit marks the last byte: 0x80 0x01 gives 0 + (1 << 7) = 128.
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

} // namespace

// Cuts an expression at each DW_OP_piece into its parts, without running it. The bytes 50 93 04 51
// 93 04 give two pieces of four bytes, each with a one-byte expression (50, then 51). Two
// DW_OP_piece in a row give a piece with an expression of length 0. The result is all or nothing:
// on false the vector is empty. The pieces point into the expression, which must outlive them.
bool splitPieces(const unsigned char *expression, unsigned length, std::vector<Piece> &pieces)
{
    pieces.clear();
    const unsigned char *p = expression, *end = expression + length, *start = expression;
    bool found = false;
    while (p && p < end) {
        const unsigned char *at = p;
        const unsigned char op = *p++;
        uint64_t n = 0;
        if (op == 0x93) { // DW_OP_piece
            // Leaving the loop here keeps start at the beginning of the unfinished piece, so the
            // check after the loop fails even if p has reached the end.
            if (!uleb(p, end, n) || n == 0 || n > 0xFFFF)
                break;
            pieces.push_back({start, unsigned(at - start), unsigned(n)});
            found = true;
            start = p;
            continue;
        }
        const Row *r = row(op);
        if (!r || op == 0x9d) // unknown, or DW_OP_bit_piece
            break;
        size_t skip = 0;
        bool ok = true;
        switch (r->operands) {
        case None: case Encoded: break;
        case U1: case S1: skip = 1; break;
        case U2: case S2: skip = 2; break;
        case U4: case S4: skip = 4; break;
        case U8: case S8: skip = 8; break;
        // Signed numbers go through the unsigned reader too: the value is not used, and both forms
        // end at the same byte.
        case Uleb: case Sleb: ok = uleb(p, end, n); break;
        case UlebSleb: case UlebUleb: ok = uleb(p, end, n) && uleb(p, end, n); break;
        // The block length is not added to p here. It is first compared with the bytes left, so a
        // huge length cannot move the pointer out of the expression.
        case UlebBlock: ok = uleb(p, end, n); skip = size_t(n); break;
        case U4Sleb: ok = end - p >= 4 && ((p += 4), uleb(p, end, n)); break;
        case U1Uleb: ok = p < end && ((++p), uleb(p, end, n)); break;
        case UlebU1Block: ok = uleb(p, end, n) && p < end; if (ok) skip = size_t(*p++); break;
        }
        if (!ok || skip > size_t(end - p)) {
            // A null p can never equal the end of a real expression, which makes the final check
            // fail.
            p = nullptr;
            break;
        }
        p += skip;
    }
    // All three must hold: at least one piece was seen, every byte was decoded, and the last
    // operation was a DW_OP_piece. For 50 93 04 51 the last 51 belongs to no piece, so start is
    // not at the end and the split is refused.
    if (!found || p != end || start != end) {
        pieces.clear();
        return false;
    }
    return true;
}

} // namespace DwarfOp

namespace {

void message(const char *text)
{
    DwarfFile::diagnosticLine(QString::fromLatin1(text));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Stack and operands

void DwarfLocationExpressionEvaluator::push(unsigned int value)
{
    // The value that does not fit is dropped, and the run ends with the object unavailable.
    if (stack.size() >= maxStack) {
        message("location expression stack overflow");
        stop(true);
        return;
    }
    stack.push_back(value);
}

// An empty stack gives 0 and halts the run. An operation that pops twice reports the underflow
// once, because the first pop has already set m_halt when the second one looks.
unsigned DwarfLocationExpressionEvaluator::pop()
{
    if (stack.empty()) {
        // A location the machine cannot compute (an operation it does not carry out left
        // nothing to pop): the object is unavailable, "<optimized out>" as gdb says.
        if (!m_halt) {
            message("stack underflow");
            stop(true);
        }
        return 0;
    }
    const unsigned v = stack.back();
    stack.pop_back();
    return v;
}

unsigned DwarfLocationExpressionEvaluator::top()
{
    if (stack.empty()) {
        message("stack empty");
        return 0;
    }
    return stack.back();
}

// Counts from the top: after pushing 5 and then 7, get(0) is 7 and get(1) is 5. DW_OP_over and
// DW_OP_pick read through it, and the stack keeps its entries.
unsigned DwarfLocationExpressionEvaluator::get(int n)
{
    if (n < 0 || size_t(n) >= stack.size()) {
        message("index bigger than number of stack entries");
        return 0;
    }
    auto it = stack.rbegin();
    std::advance(it, n);
    return *it;
}

// An operand that runs past the end of the expression ends the run: its bytes are not there.
bool DwarfLocationExpressionEvaluator::need(size_t n)
{
    // The bytes left are compared with n, rather than cursor + n with end, so a large n cannot
    // overflow the pointer. A null cursor fails even for n of 0.
    if (cursor && size_t(end - cursor) >= n)
        return true;
    // One message per run: reads that follow the first failure fail as well, and call clears the
    // flag for the next run.
    if (!m_truncatedReported)
        message("location expression operand runs past the end of the expression");
    m_truncatedReported = true;
    stop(true);
    return false;
}

// Moving the cursor to the end makes later operand reads fail, and m_halt ends the loop in
// execute, also in an outer run that is waiting for a nested frame base. m_unavailable is set but
// never cleared here; call resets it.
void DwarfLocationExpressionEvaluator::stop(bool unavailable)
{
    cursor = end;
    m_halt = true;
    if (unavailable)
        m_unavailable = true;
}

void DwarfLocationExpressionEvaluator::skip(size_t n)
{
    if (need(n))
        cursor += n;
}

// A missing byte reads as 0, which is also a valid operand, so callers look at m_halt before they
// use the result.
unsigned DwarfLocationExpressionEvaluator::fetch()
{
    return need(1) ? *cursor++ : 0;
}

unsigned DwarfLocationExpressionEvaluator::gets1()
{
    // The narrow signed cast extends the sign: the byte 0xff becomes 0xffffffff, which adds as -1.
    return unsigned(int(int8_t(fetch())));
}

unsigned DwarfLocationExpressionEvaluator::getu2()
{
    if (!need(2))
        return 0;
    // The number is put together byte by byte in the target's order, so neither the host's byte
    // order nor the alignment of the cursor matters: 34 12 is 0x1234 on a little-endian target and
    // 0x3412 on a big-endian one.
    const unsigned v = byteOrder == Endian::Little ? unsigned(cursor[0]) | unsigned(cursor[1]) << 8
                                                   : unsigned(cursor[1]) | unsigned(cursor[0]) << 8;
    cursor += 2;
    return v;
}

unsigned DwarfLocationExpressionEvaluator::gets2()
{
    return unsigned(int(int16_t(getu2())));
}

unsigned DwarfLocationExpressionEvaluator::getu4()
{
    if (!need(4))
        return 0;
    unsigned v = 0;
    // The byte at index i of a little-endian number, or 3 - i of a big-endian one, supplies bits 8
    // * i and up, so 78 56 34 12 reads as 0x12345678 in little-endian order.
    for (int i = 0; i < 4; ++i)
        v |= unsigned(cursor[byteOrder == Endian::Little ? i : 3 - i]) << (8 * i);
    cursor += 4;
    return v;
}

// LEB128 bounded by the expression (and by ten bytes): a number that does not end inside it
// ends the run.
unsigned DwarfLocationExpressionEvaluator::getuLEB()
{
    ByteReader r(cursor, cursor ? size_t(end - cursor) : 0);
    const uint64_t v = r.uleb128();
    if (!r.ok()) {
        // Asks for one byte more than there is, which must fail: this reuses the message and the
        // halt that need gives for a cut-off operand.
        need(size_t(end - cursor) + 1);
        return 0;
    }
    cursor += r.offset();
    // The stack holds 32-bit values, so just the low 32 bits of the number are kept.
    return unsigned(v);
}

// Negative numbers come back in two's complement, so callers can add them to an unsigned base: the
// byte 0x7c is -4, returned as 0xfffffffc, and 0x1000 plus that wraps to 0xffc.
unsigned DwarfLocationExpressionEvaluator::getsLEB()
{
    ByteReader r(cursor, cursor ? size_t(end - cursor) : 0);
    const int64_t v = r.sleb128();
    if (!r.ok()) {
        need(size_t(end - cursor) + 1);
        return 0;
    }
    cursor += r.offset();
    return unsigned(v);
}

// ---------------------------------------------------------------------------------------------
// Running

bool DwarfLocationExpressionEvaluator::getcfa(unsigned &cfa)
{
    DwarfFile *file = entry && entry->unit ? entry->unit->file : nullptr;
    if (!file || !file->frame.computeRegisters(getpc()))
        return false;
    // computeRegisters has to run first: it is asked for the rules at this pc, and registers() is
    // read for its outcome.
    const DwarfFrame::Rules &rules = file->frame.registers();
    auto it = rules.find(file->frame.cfaRegister());
    // Just the form "register plus offset" is handled. With any other rule for the frame address
    // the function fails and leaves cfa untouched.
    if (it == rules.end() || it->second.kind != DwarfFrameRegister::RegisterOffset)
        return false;
    // The offset may be negative; the unsigned addition wraps to the right address. With the
    // register at 0x2000 and an offset of 8, the frame address is 0x2008.
    cfa = getreg(unsigned(it->second.reg)) + unsigned(it->second.offset);
    return true;
}

// Runs one expression from start to end. The cursor, the entry and inRegister are put back
// afterwards, so a call can be made in the middle of another run. The stack is neither cleared nor
// saved: values already on it serve as operands, and one value is popped as the result. The
// counters and the halt flags are reset, not restored; evaluateValue saves those itself.
void DwarfLocationExpressionEvaluator::call(const unsigned char *expr, unsigned int len,
                                            DwarfDebuggingInformationEntry *e, bool &inRegisterOut,
                                            bool &isValueOut, unsigned int &result)
{
    const auto savedEntry = entry;
    const bool savedInRegister = inRegister;
    const auto savedCursor = cursor, savedEnd = end, savedBegin = m_begin;
    m_operations = 0;
    m_depth = 0;
    m_halt = false;
    m_unavailable = false;
    m_truncatedReported = false;
    inRegister = false;
    isValue = false;
    cursor = m_begin = expr;
    end = expr ? expr + len : expr;
    // Without an entry of its own, the expression runs in the context of the current one.
    if (e)
        entry = e;
    execute();
    // A run that could not compute a location has said why; an empty stack adds nothing.
    result = m_unavailable && stack.empty() ? 0 : pop();
    // The flags must be copied out before inRegister is restored below. When inRegisterOut is
    // true, the result is a register number and not an address.
    inRegisterOut = inRegister;
    isValueOut = isValue;
    entry = savedEntry;
    inRegister = savedInRegister;
    cursor = savedCursor;
    end = savedEnd;
    m_begin = savedBegin;
}

// Always declines here, which makes DW_OP_entry_value end the run as unavailable.
bool DwarfLocationExpressionEvaluator::entryValue(const unsigned char *, unsigned, unsigned &)
{
    return false;
}

// Computes a value in the middle of another run without disturbing it. The nested expression gets
// an empty stack, and the counters and flags that call resets are put back afterwards. On false,
// value is left as it was.
bool DwarfLocationExpressionEvaluator::evaluateValue(const unsigned char *expr, unsigned length,
                                                     DwarfDebuggingInformationEntry *e, unsigned &value)
{
    std::list<unsigned> outer;
    outer.swap(stack);
    const unsigned operations = m_operations;
    const int depth = m_depth;
    const bool halt = m_halt, unavailable = m_unavailable, truncated = m_truncatedReported, value0 = isValue;
    bool inRegisterOut = false, isValueOut = false;
    unsigned result = 0;
    call(expr, length, e, inRegisterOut, isValueOut, result);
    // Has to be read before m_unavailable gets the outer run's state back a few lines down.
    const bool known = !m_unavailable;
    stack.swap(outer);
    m_operations = operations;
    m_depth = depth;
    m_halt = halt;
    m_unavailable = unavailable;
    m_truncatedReported = truncated;
    isValue = value0;
    if (!known)
        return false;
    // A result that names a register is replaced by that register's content; an address is
    // returned as it is, without reading memory.
    value = inRegisterOut ? getreg(result) : result;
    return true;
}

void DwarfLocationExpressionEvaluator::execute()
{
    while (cursor && cursor < end && !m_halt)
        fetchAndExecute();
}

const unsigned char *DwarfLocationExpressionEvaluator::getLocationExpression(DwarfDebuggingInformationEntry *e,
                                                                             DwarfAttributeValue value,
                                                                             unsigned int &len)
{
    // A block holds the expression itself: value.value is its length in bytes.
    if (value.kind == DwarfAttributeValue::Block) {
        len = value.value;
        return value.bytes();
    }
    // A constant of a member location is the offset itself, not a list.
    if (value.attribute == 0x38)
        return nullptr;
    // What is left must be an offset into a location list, given as a plain constant or in the
    // section-offset form.
    const bool list = value.kind == DwarfAttributeValue::Constant
                      || (value.kind == DwarfAttributeValue::Reference && value.form == DW_FORM_sec_offset);
    DwarfCompilationUnit *unit = e ? e->unit : nullptr;
    DwarfFile *file = unit ? unit->file : nullptr;
    if (!list || !file)
        return nullptr;
    // Lists are searched with addresses as the file has them, before loading, so the load offset
    // is taken off the running pc first.
    const unsigned pc = getpc() - file->loadOffset;
    if (unit->version >= 5) {
        unsigned offset = value.value;
        // DW_FORM_loclistx holds an index, which is turned into an offset through the unit's list
        // base; the other forms hold the offset already.
        if (value.form == DW_FORM_loclistx
            && !dwarfListOffset(unit, file->loclists.data, file->loclists.size, DW_AT_loclists_base, value.value, offset))
            return nullptr;
        return file->locationLists.findLoclists(offset, pc, len, unit);
    }
    // Before version 5 the search uses a pc relative to the unit's base: with pc 0x1450, load
    // offset 0x1000 and base 0x400, it looks for 0x50.
    const unsigned base = unit->baseAddress();
    return file->locationList.find(value.value, pc - base, len, base);
}

// DW_OP_fbreg: the frame base from DW_AT_frame_base of the entry or its enclosing scopes, run
// on the same stack; a frame base held in a register is that register's value.
void DwarfLocationExpressionEvaluator::frameBase()
{
    // The operand belongs to the outer expression, so it must be read before the cursor moves to
    // the frame base's bytes.
    const unsigned offset = getsLEB();
    if (m_halt)
        return;
    unsigned base = 0;
    DwarfAttributeValue v;
    unsigned length = 0;
    const unsigned char *expression = nullptr;
    if (entry && entry->getAttribute(DW_AT_frame_base, v, true))
        expression = getLocationExpression(entry, v, length);
    if (expression) {
        // A frame base that itself uses DW_OP_fbreg would recurse without end. Four nested runs
        // are allowed and the fifth is refused.
        if (m_depth >= 4) {
            message("frame base expression refers to the frame base");
            stop(true);
            return;
        }
        const auto savedCursor = cursor, savedEnd = end, savedBegin = m_begin;
        const auto savedEntry = entry;
        const bool savedInRegister = inRegister, savedIsValue = isValue;
        // Both flags start clear, so that afterwards they speak of the frame base alone. The outer
        // run's values come back below, since the frame base being in a register does not put the
        // object in one.
        inRegister = isValue = false;
        cursor = m_begin = expression;
        end = expression + length;
        ++m_depth;
        execute();
        --m_depth;
        // The nested run shares the stack, so its result is taken off before the outer run goes
        // on.
        base = pop();
        const bool baseInRegister = inRegister;
        cursor = savedCursor;
        end = savedEnd;
        m_begin = savedBegin;
        entry = savedEntry;
        inRegister = savedInRegister;
        isValue = savedIsValue;
        // Restoring the cursor undid the effect of stop, so it is moved to the end again.
        if (m_halt) {
            cursor = end;
            return;
        }
        // With a frame base of DW_OP_reg5 and register 5 holding 0x1000, an operand of -8 gives
        // the address 0xff8.
        if (baseInRegister)
            base = getreg(base);
    }
    push(base + offset);
}

void DwarfLocationExpressionEvaluator::fetchAndExecute()
{
    // Backward branches can loop forever, so the operations are counted. Nested frame base runs
    // add to the same count, because they go through execute and not through call.
    if (++m_operations > maxOperations) {
        DwarfFile::diagnosticLine(QStringLiteral("location expression runs more than %1 operations").arg(maxOperations));
        stop(true);
        return;
    }
    const unsigned op = fetch();
    if (m_halt)
        return;
    // The distance counts from the byte after the operand, where the cursor already is. DW_OP_skip
    // with -3 thus jumps back to its own opcode, one byte plus two of operand. A target exactly at
    // the end is allowed and finishes the run.
    auto branch = [this](int by) {
        const ptrdiff_t target = (cursor - m_begin) + by;
        if (target < 0 || target > end - m_begin) {
            message(target < 0 ? "location expression branches before its start"
                               : "location expression branches past its end");
            stop(true);
            return;
        }
        cursor = m_begin + target;
    };
    // t is the former top and s the entry below it, so f(s, t) keeps the order of the operands:
    // pushing 10 and then 3 makes DW_OP_minus give 7.
    auto binary = [this](auto f) {
        const unsigned t = pop();
        const unsigned s = pop();
        push(f(s, t));
    };
    // The literal is part of the opcode: 0x35 pushes 5.
    if (op >= 0x30 && op <= 0x4f) {
        push(op - 0x30);
        return;
    }
    // DW_OP_reg0 to DW_OP_reg31 push the register's number, not its content. The flag is what
    // tells the caller so.
    if (op >= 0x50 && op <= 0x6f) {
        push(op - 0x50);
        inRegister = true;
        return;
    }
    // DW_OP_breg0 to DW_OP_breg31 do read the register: 0x74 0x7c pushes the content of register 4
    // minus 4, an address in memory.
    if (op >= 0x70 && op <= 0x8f) {
        const unsigned offset = getsLEB();
        if (!m_halt)
            push(getreg(op - 0x70) + offset);
        return;
    }
    switch (op) {
    // The operand goes through fixAddress, as the one of DW_OP_addrx does; the constant operations
    // push theirs unchanged.
    case 0x03: {
        const unsigned a = getu4();
        if (!m_halt)
            push(fixAddress(a));
        return;
    }
    case 0x06: push(deref(pop())); return;
    case 0x08: { const unsigned v = getu1(); if (!m_halt) push(v); return; }
    case 0x09: { const unsigned v = gets1(); if (!m_halt) push(v); return; }
    case 0x0a: { const unsigned v = getu2(); if (!m_halt) push(v); return; }
    case 0x0b: { const unsigned v = gets2(); if (!m_halt) push(v); return; }
    // The signed and the unsigned four-byte constant share a case: on a 32-bit stack their bits
    // are the same.
    case 0x0c:
    case 0x0d: { const unsigned v = getu4(); if (!m_halt) push(v); return; }
    case 0x10: { const unsigned v = getuLEB(); if (!m_halt) push(v); return; }
    case 0x11: { const unsigned v = getsLEB(); if (!m_halt) push(v); return; }
    case 0x12: push(top()); return;
    case 0x13: pop(); return;
    case 0x14: push(get(1)); return;
    case 0x15: { const unsigned n = getu1(); if (!m_halt) push(get(int(n))); return; }
    case 0x16: {
        const unsigned t = pop(), s = pop();
        push(t);
        push(s);
        return;
    }
    // The top entry moves to third place and the two below it move up: 1 2 3, with 3 on top,
    // becomes 3 1 2.
    case 0x17: {
        const unsigned first = pop(), second = pop(), third = pop();
        push(first);
        push(third);
        push(second);
        return;
    }
    case 0x19: {
        const int v = int(pop());
        // The negation is done on unsigned because -INT_MIN overflows an int; here 0x80000000
        // simply stays as it is.
        push(v < 0 ? 0u - unsigned(v) : unsigned(v));
        return;
    }
    case 0x1a: binary([](unsigned s, unsigned t) { return s & t; }); return;
    case 0x1b:
        // A zero divisor gives 0, INT_MIN / -1 gives INT_MIN: the machine never traps.
        binary([](unsigned s, unsigned t) {
            const int a = int(s), b = int(t);
            if (b == 0)
                return 0u;
            if (a == INT_MIN && b == -1)
                return s;
            return unsigned(a / b);
        });
        return;
    case 0x1c: binary([](unsigned s, unsigned t) { return s - t; }); return;
    // The remainder is unsigned, while the division above is signed. A zero divisor gives 0 here
    // too.
    case 0x1d: binary([](unsigned s, unsigned t) { return t ? s % t : 0u; }); return;
    case 0x1e: binary([](unsigned s, unsigned t) { return s * t; }); return;
    case 0x1f: push(0u - pop()); return;
    case 0x20: push(~pop()); return;
    case 0x21: binary([](unsigned s, unsigned t) { return s | t; }); return;
    case 0x22: binary([](unsigned s, unsigned t) { return s + t; }); return;
    case 0x23: {
        const unsigned v = pop();
        const unsigned n = getuLEB();
        if (!m_halt)
            push(v + n);
        return;
    }
    // C++ leaves a shift of a 32-bit value by 32 or more undefined, so the count is taken modulo
    // 32: a count of 33 shifts by 1.
    case 0x24: binary([](unsigned s, unsigned t) { return s << (t % 32); }); return;
    case 0x25: binary([](unsigned s, unsigned t) { return s >> (t % 32); }); return;
    // The cast to int makes this shift copy the sign bit: 0xfffffff8 shifted by 1 gives
    // 0xfffffffc.
    case 0x26: binary([](unsigned s, unsigned t) { return unsigned(int(s) >> (t % 32)); }); return;
    case 0x27: binary([](unsigned s, unsigned t) { return s ^ t; }); return;
    // The condition is popped whether or not the branch is taken, and the run simply goes on after
    // the operand when it is zero.
    case 0x28: {
        const int by = int(gets2());
        if (m_halt)
            return;
        if (pop() != 0)
            branch(by);
        return;
    }
    case 0x29: binary([](unsigned s, unsigned t) { return unsigned(int(s) == int(t)); }); return;
    // The ordering comparisons work on signed values: 0xffffffff counts as -1 and is less than 0.
    // The result is pushed as 1 or 0.
    case 0x2a: binary([](unsigned s, unsigned t) { return unsigned(int(s) >= int(t)); }); return;
    case 0x2b: binary([](unsigned s, unsigned t) { return unsigned(int(s) > int(t)); }); return;
    case 0x2c: binary([](unsigned s, unsigned t) { return unsigned(int(s) <= int(t)); }); return;
    case 0x2d: binary([](unsigned s, unsigned t) { return unsigned(int(s) < int(t)); }); return;
    case 0x2e: binary([](unsigned s, unsigned t) { return unsigned(int(s) != int(t)); }); return;
    case 0x2f: {
        const int by = int(gets2());
        if (!m_halt)
            branch(by);
        return;
    }
    case 0x90: {
        const unsigned r = getuLEB();
        if (!m_halt) {
            push(r);
            inRegister = true;
        }
        return;
    }
    case 0x91: frameBase(); return;
    case 0x92: {
        const unsigned r = getuLEB();
        // Both operands are read before the halt check, so getreg is not called with a number from
        // a cut-off expression.
        const unsigned offset = getsLEB();
        if (!m_halt)
            push(getreg(r) + offset);
        return;
    }
    // The size is read just to move past it, so that its bytes are not decoded as operations.
    // Taking an object apart is the work of splitPieces.
    case 0x93: getuLEB(); return;
    case 0x94: {
        const unsigned size = getu1();
        if (!m_halt)
            push(deref(pop(), size));
        return;
    }
    case 0x96:
    case 0xf0: // DW_OP_GNU_uninit: a note on the value, nothing to compute
        return;
    case 0x9c: {
        unsigned cfa = 0;
        if (getcfa(cfa)) {
            push(cfa);
        } else {
            message("DW_OP_call_frame_cfa: no call-frame information for the address");
            stop(true);
        }
        return;
    }
    case 0x9e: {
        // A value of up to four bytes is carried out; a longer one is not kept by this machine.
        const unsigned size = getuLEB();
        if (m_halt)
            return;
        if (size <= 4 && need(size)) {
            unsigned v = 0;
            // The shorter number is widened with zeros. In big-endian order the last byte is the
            // lowest, so 12 34 with size 2 gives 0x1234.
            for (unsigned i = 0; i < size; ++i)
                v |= unsigned(cursor[byteOrder == Endian::Little ? i : size - 1 - i]) << (8 * i);
            cursor += size;
            push(v);
            isValue = true;
            return;
        }
        message("unsupported opcode DW_OP_implicit_value");
        stop(true);
        return;
    }
    // From here the entry on the stack is the object's value itself, not the address where it
    // lies.
    case 0x9f: isValue = true; return;
    case 0xa1: {
        const unsigned index = getuLEB();
        unsigned a = 0;
        if (m_halt)
            return;
        if (entry && entry->unit && entry->unit->indexedAddress(index, a)) {
            push(fixAddress(a));
        } else {
            message("DW_OP_addrx: no address at that index");
            stop(true);
        }
        return;
    }
    case 0xa3:
    case 0xf3: {
        const unsigned length = getuLEB();
        if (m_halt || !need(length))
            return;
        // The cursor steps over the inner expression before entryValue sees it, so the outer run
        // continues behind the block and never runs the block's operations as its own.
        const unsigned char *block = cursor;
        cursor += length;
        unsigned value = 0;
        if (entryValue(block, length, value))
            push(value);
        else
            stop(true);
        return;
    }
    // The popped entry is an offset into thread-local storage, added to the base from gettls.
    case 0xe0: {
        const unsigned base = gettls();
        push(base + pop());
        return;
    }
    default:
        break;
    }

    // Not carried out: the texts of the named rows, else the opcode's number. The DWARF 5 and
    // GNU operations of optimised code the machine knows but does not carry out (typed stack
    // values, implicit pointers, parameter references, bit pieces) make the object unavailable,
    // gdb's "<optimized out>", without a message: the rest of the expression is not run, so
    // nothing pops what they would have pushed.
    const DwarfOp::Row *row = DwarfOp::row(op);
    switch (op) {
    case 0x0e: message("DW_OP_const8u unsupported opcode"); break;
    case 0x0f: message("DW_OP_const8s unsupported opcode"); break;
    case 0x18: message("unsupported opcode DW_OP_xderef"); break;
    case 0x95: message("unsupported opcode DW_OP_xderef_size"); break;
    default:
        // This is the silent group of the comment above: any named operation from 0x96 on that the
        // first switch did not handle.
        if (row && (op >= 0x96 || op == 0x9d)) {
            stop(true);
            return;
        }
        DwarfFile::diagnosticLine(QStringLiteral("unsupported opcode 0x%1").arg(op, 2, 16, QLatin1Char('0')));
        break;
    }
    if (!row) {
        // The operands of an unknown operation have no known size: nothing after it decodes.
        stop(true);
        return;
    }
    if (row->operands == DwarfOp::None)
        return; // nothing to skip: the next byte is the next operation
    // Skip the operands so that they are not decoded as operations; the location is not known.
    switch (row->operands) {
    case DwarfOp::U1:
    case DwarfOp::S1: skip(1); break;
    case DwarfOp::U2:
    case DwarfOp::S2: skip(2); break;
    case DwarfOp::U4:
    case DwarfOp::S4: skip(4); break;
    case DwarfOp::U8:
    case DwarfOp::S8: skip(8); break;
    case DwarfOp::Uleb: getuLEB(); break;
    case DwarfOp::Sleb: getsLEB(); break;
    // No check is needed between two operands: after a failed read the cursor is at the end, so
    // the next read fails too, without a second message.
    case DwarfOp::UlebSleb: getuLEB(); getsLEB(); break;
    case DwarfOp::UlebUleb: getuLEB(); getuLEB(); break;
    case DwarfOp::UlebBlock: {
        const unsigned n = getuLEB();
        if (!m_halt)
            skip(n);
        break;
    }
    case DwarfOp::U4Sleb: skip(4); getsLEB(); break;
    case DwarfOp::U1Uleb: getu1(); getuLEB(); break;
    case DwarfOp::UlebU1Block: {
        getuLEB();
        const unsigned n = getu1();
        if (!m_halt)
            skip(n);
        break;
    }
    case DwarfOp::None:
    case DwarfOp::Encoded: break;
    }
    // Unless an operand was cut off, the run goes on with the next operation, but its outcome is
    // already marked as unavailable.
    m_unavailable = true;
}

// ---------------------------------------------------------------------------------------------
// Locator

bool DwarfLocator::locate(unsigned int address)
{
    function = file ? file->getSubprogram(address) : nullptr;
    // All results start from the subprogram and the list of instances is emptied, so nothing from
    // an earlier search remains when no function holds the address.
    subprogram = scope = function;
    inlined.clear();
    if (!function)
        return false;
    m_depth = 0;
    locate(address, function);
    // An inlined frame further out: its function is the instance (or the subprogram) the
    // next one in was inlined into, its scope the block that holds that next one.
    const size_t depth = size_t(std::max(inlineDepth, 0));
    if (depth > 0 && !inlined.empty()) {
        // The list runs from the outermost instance to the innermost. With g inlined into f and h
        // into g, it is [g, h]: depth 1 selects the function g and the block around h, depth 2
        // selects f and the block around g. A greater depth counts as 2.
        const size_t out = std::min(depth, inlined.size());
        DwarfDebuggingInformationEntry *callee = inlined[inlined.size() - out];
        function = inlined.size() > out ? inlined[inlined.size() - out - 1] : subprogram;
        scope = callee->parent ? callee->parent : function;
    } else if (!inlined.empty()) {
        // At depth 0 the function is the innermost instance, and scope already holds the innermost
        // block found by the search.
        function = inlined.back();
    }
    return scope != nullptr;
}

// A single low and high address decides alone; the range list is tried just for an entry without
// them. The upper bound is excluded: 0x100 to 0x110 holds 0x10f but not 0x110. low and high are
// written on success alone.
bool DwarfLocator::inlinedRange(DwarfDebuggingInformationEntry *e, unsigned address, unsigned &low, unsigned &high)
{
    unsigned l = 0, h = 0;
    if (e->getPcRange(l, h)) {
        if (l <= address && address < h) {
            low = l, high = h;
            return true;
        }
        return false;
    }
    std::vector<std::pair<unsigned, unsigned>> ranges;
    if (!dwarfRanges(e, ranges))
        return false;
    for (const auto &[rl, rh] : ranges) {
        if (rl <= address && address < rh) {
            low = rl, high = rh;
            return true;
        }
    }
    return false;
}

// Reads where an inlined instance was called from. Both the file and the line attribute must be
// there, and a line of 0 counts as no position, although path and line have been written by then.
bool DwarfLocator::callPosition(DwarfDebuggingInformationEntry *e, Path &path, int &line)
{
    constexpr int callFile = 0x58, callLine = 0x59;
    DwarfAttributeValue f, l;
    if (!e || !e->getAttribute2(callLine, l) || !e->getAttribute2(callFile, f) || !e->unit)
        return false;
    line = int(l.value);
    path = e->unit->fileName(int(f.value));
    return line > 0;
}

// Blocks with a low and high address hold the address when low <= address < high (DWARF's
// high bound is the first address past the block) within the current scope's bounds; blocks with range lists when one
// of their ranges holds it. The search goes on inside the block that holds the address (a
// block inside a block of ranges too), and through blocks that have no addresses at all.
// Inlined instances hold the address inside one of their ranges; the search goes on inside
// the one that holds it, and records it.
void DwarfLocator::locate(unsigned int address, DwarfDebuggingInformationEntry *parent)
{
    if (++m_depth > 256)
        return;
    constexpr unsigned inlinedTag = 0x1d;
    for (DwarfDebuggingInformationEntry *b = parent->child; b; b = b->next) {
        if (unsigned(b->tag) == inlinedTag) {
            unsigned low = 0, high = 0;
            if (inlinedRange(b, address, low, high)) {
                scope = b;
                // Recorded before going deeper, which puts outer instances before inner ones; the
                // depth arithmetic of the public locate depends on that order.
                inlined.push_back(b);
                locate(address, b);
                break;
            }
            continue;
        }
        if (unsigned(b->tag) != DW_TAG_lexical_block)
            continue;
        unsigned scopeLow = 0, scopeHigh = 0, low = 0, high = 0;
        bool holds = false, placed = true;
        if (b->getPcRange(low, high)) {
            // Within the enclosing scope's bounds, where it has a single range.
            const bool bounded = !scope->getPcRange(scopeLow, scopeHigh) || (high <= scopeHigh && low >= scopeLow);
            holds = low <= address && address < high && bounded;
        } else {
            std::vector<std::pair<unsigned, unsigned>> ranges;
            // A block without addresses is not placed: it does not become the scope itself, but
            // its children are still searched.
            placed = dwarfRanges(b, ranges) && !ranges.empty();
            for (const auto &[l, h] : ranges)
                holds = holds || (l <= address && address < h);
        }
        if (holds)
            scope = b;
        // A block that has addresses and does not hold this one is skipped with everything inside
        // it.
        if (holds || !placed)
            locate(address, b);
    }
    --m_depth;
}

const char *DwarfLocator::getLocatedFunctionName() const
{
    return function ? function->getName() : nullptr;
}

const char *DwarfLocator::getLocatedCompilationUnitName() const
{
    // Climbs the parents from the located function to its unit; null if there is no function or no
    // unit above it.
    for (DwarfDebuggingInformationEntry *e = function; e; e = e->parent)
        if (unsigned(e->tag) == DW_TAG_compile_unit)
            return e->getName();
    return nullptr;
}

void DwarfLocator::getParameters(std::list<DwarfDebuggingInformationEntry *> &out) const
{
    if (!function)
        return;
    for (DwarfDebuggingInformationEntry *c = function->child; c; c = c->next)
        if (unsigned(c->tag) == DW_TAG_formal_parameter)
            out.push_back(c);
    // A concrete copy (an inlined instance, an out-of-line copy) may leave out the parameters
    // it has no location for (clang does): they are the abstract instance's, listed after the
    // copy's own as gdb lists them.
    DwarfDebuggingInformationEntry *origin = function->getAbstractOrigin();
    if (!origin || origin == function)
        return;
    for (DwarfDebuggingInformationEntry *c = origin->child; c; c = c->next) {
        if (unsigned(c->tag) != DW_TAG_formal_parameter)
            continue;
        bool concrete = false;
        // A parameter of the abstract instance counts as present when a child of the copy names it
        // as its origin; the names are not compared.
        for (DwarfDebuggingInformationEntry *k = function->child; k && !concrete; k = k->next)
            concrete = k->getAbstractOrigin() == c;
        if (!concrete)
            out.push_back(c);
    }
}

void DwarfLocator::getLocals(std::list<DwarfDebuggingInformationEntry *> &out) const
{
    getLocals(scope, out);
}

// Collects the variables visible from s, going outward through the parents up to the unit. Inner
// scopes are listed first, and that order decides which of two equal names is kept.
void DwarfLocator::getLocals(DwarfDebuggingInformationEntry *s, std::list<DwarfDebuggingInformationEntry *> &out)
{
    auto add = [&out](DwarfDebuggingInformationEntry *c) {
        const char *name = c->getName();
        // A name already listed comes from an inner or earlier place, so it hides this one. The
        // result holds each name once, apart from entries that out held on entry.
        const bool hidden = std::any_of(out.begin(), out.end(), [name](DwarfDebuggingInformationEntry *o) {
            return std::strcmp(o->getName(), name) == 0;
        });
        if (!hidden)
            out.push_back(c);
    };
    for (; s; s = s->parent) {
        for (DwarfDebuggingInformationEntry *c = s->child; c; c = c->next) {
            const unsigned tag = unsigned(c->tag);
            if (tag == DW_TAG_variable || tag == DW_TAG_formal_parameter) {
                add(c);
            } else if (tag == DW_TAG_subprogram) {
                DwarfAttributeValue v;
                // A child function without attribute 0x3c (DW_AT_declaration) ends the whole
                // listing, outer scopes included. At unit level this means that the variables
                // listed are those placed before the first function definition.
                if (!c->getAttribute(0x3c, v, false))
                    return;
            }
        }
        // A concrete copy (the out-of-line copy of an inlined function, a block of it) has
        // entries only for what differs per copy: the static locals stay with the abstract
        // instance, which every copy shares, and a copy may leave out the locals it has no
        // location for (clang does), which gdb lists from the abstract instance.
        DwarfDebuggingInformationEntry *origin = s->getAbstractOrigin();
        // The continue still moves on to the parent, so a scope without an abstract instance does
        // not end the walk.
        if (!origin || origin == s)
            continue;
        for (DwarfDebuggingInformationEntry *c = origin->child; c; c = c->next) {
            if (unsigned(c->tag) != DW_TAG_variable)
                continue;
            bool concrete = false;
            for (DwarfDebuggingInformationEntry *k = s->child; k && !concrete; k = k->next)
                concrete = k->getAbstractOrigin() == c;
            if (!concrete)
                add(c);
        }
    }
}

namespace {

// Call sites exist in two encodings, the standard one of DWARF 5 and the older GNU extension. Each
// lookup below accepts both.
constexpr unsigned callSiteTag = 0x48, callSiteParameterTag = 0x49, gnuCallSiteTag = 0x4109,
                   gnuCallSiteParameterTag = 0x410a, inlinedSubroutineTag = 0x1d;
constexpr int callReturnPc = 0x7d, callValue = 0x7e, callOrigin = 0x7f, gnuCallSiteValue = 0x2111;

// Searches depth first through blocks and inlined instances, since a call made from inlined code
// sits below that instance. Other children, such as nested functions, are not entered.
DwarfDebuggingInformationEntry *findCallSite(DwarfDebuggingInformationEntry *scope, unsigned returnAddress, int depth)
{
    if (depth > 64)
        return nullptr;
    for (DwarfDebuggingInformationEntry *c = scope->child; c; c = c->next) {
        const unsigned tag = unsigned(c->tag);
        if (tag == callSiteTag || tag == gnuCallSiteTag) {
            DwarfAttributeValue v;
            // Either attribute gives the address after the call: the first is the DWARF 5 one, and
            // GNU call sites use the low address for it. The comparison is exact, with no load
            // offset applied here.
            if ((c->getAttribute(callReturnPc, v, false) || c->getAttribute(DW_AT_low_pc, v, false))
                && v.value == returnAddress)
                return c;
        } else if (tag == DW_TAG_lexical_block || tag == inlinedSubroutineTag) {
            if (DwarfDebuggingInformationEntry *site = findCallSite(c, returnAddress, depth + 1))
                return site;
        }
    }
    return nullptr;
}

} // namespace

DwarfDebuggingInformationEntry *DwarfLocator::callSite(DwarfDebuggingInformationEntry *function, unsigned returnAddress)
{
    return function ? findCallSite(function, returnAddress, 0) : nullptr;
}

// Tells whether the call site names this function as its target. An indirect call has no such
// origin and gives false.
bool DwarfLocator::callsFunction(DwarfDebuggingInformationEntry *site, DwarfDebuggingInformationEntry *function)
{
    DwarfAttributeValue v;
    if (!site || !function
        || !(site->getAttribute(callOrigin, v, false) || site->getAttribute(DW_AT_abstract_origin, v, false)))
        return false;
    DwarfDebuggingInformationEntry *origin = v.getR(site->unit ? site->unit->file : nullptr);
    if (!origin)
        return false;
    // The site may refer to the definition, to its declaration or to its abstract instance, so all
    // three are compared.
    for (DwarfDebuggingInformationEntry *f : {function, function->getSpecification(), function->getAbstractOrigin()})
        if (f && f == origin)
            return true;
    // A declaration of the function elsewhere (another unit, or a declaration the definition
    // does not name) by its name.
    const char *name = origin->getName(), *own = function->getName();
    return name && own && *name && std::strcmp(name, own) == 0;
}

// Accepts an expression that is one register and nothing else, and gives its number. An address
// based on a register, as for an argument passed on the stack, is refused.
bool DwarfLocator::registerOnly(const unsigned char *expr, unsigned length, unsigned &reg)
{
    if (!expr || length == 0)
        return false;
    // The short form has the number in the opcode: 0x55 is register 5.
    if (length == 1 && expr[0] >= 0x50 && expr[0] <= 0x6f) {
        reg = expr[0] - 0x50u;
        return true;
    }
    if (expr[0] != 0x90)
        return false;
    ByteReader r(expr + 1, length - 1);
    const uint64_t n = r.uleb128();
    // The number must fill the rest of the expression: 90 05 is register 5, but 90 05 93 04 has a
    // piece behind it and is refused.
    if (!r.ok() || r.offset() != length - 1 || n > 0xFFFF)
        return false;
    reg = unsigned(n);
    return true;
}

// Finds the expression that gives the value the caller had put in this register for the call. It
// is to be evaluated in the caller's frame. length is set just when the result is not null.
const unsigned char *DwarfLocator::callSiteValue(DwarfDebuggingInformationEntry *site, unsigned reg, unsigned &length)
{
    for (DwarfDebuggingInformationEntry *c = site ? site->child : nullptr; c; c = c->next) {
        const unsigned tag = unsigned(c->tag);
        if (tag != callSiteParameterTag && tag != gnuCallSiteParameterTag)
            continue;
        DwarfAttributeValue location, value;
        unsigned named = 0;
        if (!c->getAttribute(DW_AT_location, location, false) || location.kind != DwarfAttributeValue::Block
            || !registerOnly(location.bytes(), location.value, named) || named != reg)
            continue;
        if ((c->getAttribute(callValue, value, false) || c->getAttribute(gnuCallSiteValue, value, false))
            && value.kind == DwarfAttributeValue::Block && value.bytes()) {
            length = value.value;
            return value.bytes();
        }
        // The first parameter that names the register decides: if it has no usable value, later
        // ones are not tried.
        return nullptr;
    }
    return nullptr;
}
