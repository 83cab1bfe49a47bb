// The expression and JTAG level of the STAPL interpreter: values of expressions, assignments
// to variables, elements and slices, IR and DR scans, and TAP state moves.
#include "target/stapl/STAPLParser.h"

#include "target/TargetJTAGInterface.h"

#include <cstdlib>

namespace {

constexpr int stateCount = 16;

// Works only while the sixteen state tokens are consecutive and in the order of tapDiagram,
// starting with RESET; bit() relies on the same order.
int stateIndex(STAPLToken state)
{
    return int(state) - int(STAPL_TOKEN_RESET);
}

// The TAP controller state diagram of IEEE 1149.1: the state one TCK cycle leads to, TMS low
// then TMS high, in the token order of the states.
constexpr STAPLToken tapDiagram[stateCount][2] = {
    /* RESET     */ {STAPL_TOKEN_IDLE, STAPL_TOKEN_RESET},
    /* IDLE      */ {STAPL_TOKEN_IDLE, STAPL_TOKEN_DRSELECT},
    /* DRSELECT  */ {STAPL_TOKEN_DRCAPTURE, STAPL_TOKEN_IRSELECT},
    /* DRCAPTURE */ {STAPL_TOKEN_DRSHIFT, STAPL_TOKEN_DREXIT1},
    /* DRSHIFT   */ {STAPL_TOKEN_DRSHIFT, STAPL_TOKEN_DREXIT1},
    /* DREXIT1   */ {STAPL_TOKEN_DRPAUSE, STAPL_TOKEN_DRUPDATE},
    /* DRPAUSE   */ {STAPL_TOKEN_DRPAUSE, STAPL_TOKEN_DREXIT2},
    /* DREXIT2   */ {STAPL_TOKEN_DRSHIFT, STAPL_TOKEN_DRUPDATE},
    /* DRUPDATE  */ {STAPL_TOKEN_IDLE, STAPL_TOKEN_DRSELECT},
    /* IRSELECT  */ {STAPL_TOKEN_IRCAPTURE, STAPL_TOKEN_RESET},
    /* IRCAPTURE */ {STAPL_TOKEN_IRSHIFT, STAPL_TOKEN_IREXIT1},
    /* IRSHIFT   */ {STAPL_TOKEN_IRSHIFT, STAPL_TOKEN_IREXIT1},
    /* IREXIT1   */ {STAPL_TOKEN_IRPAUSE, STAPL_TOKEN_IRUPDATE},
    /* IRPAUSE   */ {STAPL_TOKEN_IRPAUSE, STAPL_TOKEN_IREXIT2},
    /* IREXIT2   */ {STAPL_TOKEN_IRSHIFT, STAPL_TOKEN_IRUPDATE},
    /* IRUPDATE  */ {STAPL_TOKEN_IDLE, STAPL_TOKEN_DRSELECT},
};

// One bit per state: RESET gives 1, IDLE 2 and IRUPDATE 32768, so sixteen bits hold them all.
constexpr std::uint16_t bit(STAPLToken state)
{
    return std::uint16_t(1u << (int(state) - int(STAPL_TOKEN_RESET)));
}

// Per current state, the destinations whose next step takes TMS low; every other destination
// takes TMS high. The paths never pass through Test-Logic-Reset on the way elsewhere.
constexpr std::uint16_t everyStateButReset = 0xffff & ~bit(STAPL_TOKEN_RESET);
// From DREXIT1 toward DREXIT2 the bit is set, so TMS goes low to DRPAUSE; the DRPAUSE row is 0, so
// TMS then goes high to DREXIT2. From DRSELECT toward IDLE the path runs through DRCAPTURE,
// DREXIT1 and DRUPDATE, since the shorter way by IRSELECT would pass through reset. A row must
// agree with tapDiagram, as goToState combines the two.
constexpr std::uint16_t tmsLowToward[stateCount] = {
    /* RESET     */ everyStateButReset,
    /* IDLE      */ 0,
    /* DRSELECT  */ std::uint16_t(bit(STAPL_TOKEN_IDLE) | bit(STAPL_TOKEN_DRCAPTURE) | bit(STAPL_TOKEN_DRSHIFT)
                                | bit(STAPL_TOKEN_DREXIT1) | bit(STAPL_TOKEN_DRPAUSE) | bit(STAPL_TOKEN_DREXIT2)
                                | bit(STAPL_TOKEN_DRUPDATE)),
    /* DRCAPTURE */ bit(STAPL_TOKEN_DRSHIFT),
    /* DRSHIFT   */ 0,
    /* DREXIT1   */ std::uint16_t(bit(STAPL_TOKEN_DRSHIFT) | bit(STAPL_TOKEN_DRPAUSE) | bit(STAPL_TOKEN_DREXIT2)),
    /* DRPAUSE   */ 0,
    /* DREXIT2   */ std::uint16_t(bit(STAPL_TOKEN_DRSHIFT) | bit(STAPL_TOKEN_DREXIT1) | bit(STAPL_TOKEN_DRPAUSE)),
    /* DRUPDATE  */ bit(STAPL_TOKEN_IDLE),
    /* IRSELECT  */ everyStateButReset,
    /* IRCAPTURE */ bit(STAPL_TOKEN_IRSHIFT),
    /* IRSHIFT   */ 0,
    /* IREXIT1   */ std::uint16_t(bit(STAPL_TOKEN_IRSHIFT) | bit(STAPL_TOKEN_IRPAUSE) | bit(STAPL_TOKEN_IREXIT2)),
    /* IRPAUSE   */ 0,
    /* IREXIT2   */ std::uint16_t(bit(STAPL_TOKEN_IRSHIFT) | bit(STAPL_TOKEN_IREXIT1) | bit(STAPL_TOKEN_IRPAUSE)),
    /* IRUPDATE  */ bit(STAPL_TOKEN_IDLE),
};

// Keeps the low 32 bits, so 2147483648 becomes -2147483648. The unsigned steps drop the high bits
// without a signed overflow.
std::int32_t wrap(std::int64_t v)
{
    return std::int32_t(std::uint32_t(std::uint64_t(v)));
}

STAPLValue scalar(std::int32_t v)
{
    STAPLValue value;
    value.scalar = v;
    return value;
}

} // namespace

STAPLToken STAPLParser::nextTAPState(STAPLToken state, bool tms)
{
    return tapDiagram[stateIndex(state)][tms ? 1 : 0];
}

bool STAPLParser::tmsToward(STAPLToken state, STAPLToken destination)
{
    return !(tmsLowToward[stateIndex(state)] & bit(destination));
}

// TMS is set before each clock, and currentState is advanced by the same table the hardware
// follows, so the two stay in step without reading the state back. From IDLE to DRSHIFT TMS is 1,
// 0, 0, by way of DRSELECT and DRCAPTURE.
void STAPLParser::goToState(STAPLToken state)
{
    if (state == currentState) {
        // The stable states stay one clock longer; RESET with TMS high, the others low.
        if (state == STAPL_TOKEN_RESET) {
            target->setTMS(1);
            target->cycleTCK();
        } else if (state == STAPL_TOKEN_IDLE || state == STAPL_TOKEN_DRSHIFT || state == STAPL_TOKEN_DRPAUSE
                   || state == STAPL_TOKEN_IRSHIFT || state == STAPL_TOKEN_IRPAUSE) {
            target->setTMS(0);
            target->cycleTCK();
        }
        return;
    }
    // The count bounds the loop; a long move such as DRCAPTURE to IREXIT2 takes eight steps.
    for (int step = 0; step < 9 && currentState != state; ++step) {
        const bool tms = tmsToward(currentState, state);
        target->setTMS(tms);
        target->cycleTCK();
        currentState = nextTAPState(currentState, tms);
    }
}

STAPLValue STAPLParser::typeCheck(STAPLTree *node, const STAPLValue &value, STAPLValue::Type type)
{
    if (value.type != type)
        throw STAPLException(node, QStringLiteral("bad type"));
    return value;
}

std::int32_t STAPLParser::checkBooleanValue(STAPLTree *node, const STAPLValue &value)
{
    if (value.type != STAPLValue::Scalar)
        throw STAPLException(node, QStringLiteral("Boolean value '0' or '1' expected, evaluated an array"));
    if (value.scalar != 0 && value.scalar != 1)
        throw STAPLException(node, QStringLiteral("Boolean value '0' or '1' expected, evaluated '%1'").arg(value.scalar));
    return value.scalar;
}

bool STAPLParser::isEqual(STAPLTree *node, const STAPLValue &a, const STAPLValue &b)
{
    // A Boolean array can't be compared with an integer array, nor a scalar with an array; the
    // mismatch is an error, not an unequal result.
    if (a.type != b.type)
        throw STAPLException(node, QStringLiteral("incompatible type"));
    if (a.type == STAPLValue::Scalar)
        return a.scalar == b.scalar;
    // The shorter array counts as extended with zeros at the high end.
    const qsizetype n = std::max(a.elements.size(), b.elements.size());
    for (qsizetype i = 0; i < n; ++i) {
        const std::int32_t x = i < a.elements.size() ? a.elements[i] : 0;
        const std::int32_t y = i < b.elements.size() ? b.elements[i] : 0;
        if (x != y)
            return false;
    }
    return true;
}

STAPLValue STAPLParser::arrayIndex(const STAPLValue &array, std::int64_t index)
{
    // Reading outside the array gives 0, while assignTo refuses to write there. Slices and slice
    // assignments depend on this zero as padding.
    if (array.type == STAPLValue::Scalar || index < 0 || index >= array.elements.size())
        return scalar(0);
    const std::int32_t e = array.elements[qsizetype(index)];
    return scalar(array.type == STAPLValue::BooleanArray ? (e != 0) : e);
}

std::int32_t STAPLParser::evaluateInteger(STAPLTree *node, STAPLContext &context)
{
    return typeCheck(node, evaluateExpression(node, context), STAPLValue::Scalar).scalar;
}

STAPLValue STAPLParser::evaluateBooleanArray(STAPLTree *node, STAPLContext &context)
{
    return typeCheck(node, evaluateExpression(node, context), STAPLValue::BooleanArray);
}

namespace {

// The declaration node is also the storage: expressions read its value and assignTo writes into
// it.
STAPLTree *declarationOf(STAPLTree *name, STAPLContext &context)
{
    STAPLTree *declaration = name ? context.variables.value(name->text) : nullptr;
    if (!declaration)
        throw STAPLException(nullptr, QStringLiteral("compiler error: no definition of '%1' in execution context")
                                          .arg(name ? name->text : QString()));
    return declaration;
}

} // namespace

STAPLValue STAPLParser::slice(STAPLTree *node, const STAPLValue &base, STAPLContext &context)
{
    const STAPLTree *range = node->child(1);
    std::int64_t from, to;
    if (range->children.isEmpty()) {
        from = std::int64_t(base.elements.size()) - 1;
        to = 0;
    } else {
        from = evaluateInteger(range->child(0), context);
        to = evaluateInteger(range->child(1), context);
    }
    // The 64-bit bounds keep the difference of two far-apart 32-bit values from overflowing.
    const std::int64_t length = std::abs(from - to) + 1;
    STAPLValue result;
    result.type = base.type;
    // An empty base makes from -1 and to 0, a length of 2, so without this return two zeros would
    // come back.
    if (base.elements.isEmpty() && range->children.isEmpty())
        return result; // the whole of an empty array
    // Bounds outside the base read zeros; a slice longer than any array is refused rather
    // than filling memory.
    if (length > maxArrayElements)
        throw STAPLException(node, QStringLiteral("array slice of %1 elements is longer than %2").arg(length).arg(maxArrayElements));
    result.elements.reserve(qsizetype(length));
    // Element 0 of the result is the one at the second bound. From elements 5, 6, 7, 8 the range
    // 2..1 gives 6, 7 and the range 1..2 gives 7, 6.
    for (std::int64_t k = 0; k < length; ++k)
        result.elements.append(arrayIndex(base, from >= to ? to + k : to - k).scalar);
    return result;
}

STAPLValue STAPLParser::evaluateExpression(STAPLTree *node, STAPLContext &context)
{
    if (!node)
        throw STAPLException(nullptr, QStringLiteral("compiler error: bad tree tag"));
    // Operands are evaluated by recursion, so a deeply nested expression ends in an exception here
    // rather than exhausting the stack.
    checkStack(node);
    switch (node->tag) {
    case STAPL_TOKEN_NUMBER:
        return scalar(node->number);
    case STAPL_TOKEN_BIT_VECTOR:
    case STAPL_TOKEN_INTEGER_VECTOR:
        return node->value;
    case STAPL_TOKEN_IDENTIFIER:
        return declarationOf(node, context)->value;
    case STAPL_TOKEN_LBRACKET: {
        const STAPLValue base = evaluateExpression(node->child(0), context);
        if (base.type == STAPLValue::Scalar)
            throw STAPLException(node, QStringLiteral("indexed value is not an array"));
        STAPLTree *index = node->child(1);
        if (index && index->tag == STAPL_TOKEN_RANGE)
            return slice(node, base, context);
        return arrayIndex(base, evaluateInteger(index, context));
    }
    case STAPL_TOKEN_EQ:
    case STAPL_TOKEN_NE: {
        // The right operand goes first here, unlike in evaluateOperator, which decides whose error
        // is raised if both fail.
        const STAPLValue right = evaluateExpression(node->child(1), context);
        const STAPLValue left = evaluateExpression(node->child(0), context);
        const bool equal = isEqual(node, left, right);
        return scalar(node->tag == STAPL_TOKEN_EQ ? equal : !equal);
    }
    case STAPL_TOKEN_ANDAND:
    case STAPL_TOKEN_OROR: {
        // A left 0 settles AND and a left 1 settles OR, and the right side is then neither
        // evaluated nor checked. With n at 0, n != 0 && 10 / n > 2 gives 0 and no division by
        // zero.
        const std::int32_t left = checkBooleanValue(node->child(0), evaluateExpression(node->child(0), context));
        if (node->tag == STAPL_TOKEN_ANDAND ? left == 0 : left == 1)
            return scalar(left);
        return scalar(checkBooleanValue(node->child(1), evaluateExpression(node->child(1), context)));
    }
    case STAPL_TOKEN_NOT:
        return scalar(1 - checkBooleanValue(node->child(0), evaluateExpression(node->child(0), context)));
    case STAPL_TOKEN_TILDE:
        // Works on all 32 bits, so 5 gives -6, whereas NOT accepts only 0 or 1.
        return scalar(~evaluateInteger(node->child(0), context));
    default:
        return evaluateOperator(node, context);
    }
}

// The integer operators: both operands are integers, evaluated left first; results are 32-bit
// two's complement and wrap.
STAPLValue STAPLParser::evaluateOperator(STAPLTree *node, STAPLContext &context)
{
    // Other tags are refused before an operand is evaluated. The default of the second switch
    // means SHR, so a new operator needs a case in both; listed only here it would run as a right
    // shift.
    switch (node->tag) {
    case STAPL_TOKEN_LT: case STAPL_TOKEN_GT: case STAPL_TOKEN_LE: case STAPL_TOKEN_GE:
    case STAPL_TOKEN_PLUS: case STAPL_TOKEN_MINUS: case STAPL_TOKEN_MUL: case STAPL_TOKEN_DIV:
    case STAPL_TOKEN_MOD: case STAPL_TOKEN_AND: case STAPL_TOKEN_OR: case STAPL_TOKEN_XOR:
    case STAPL_TOKEN_SHL: case STAPL_TOKEN_SHR:
        break;
    default:
        throw STAPLException(node, QStringLiteral("compiler error: bad tree tag"));
    }
    // Two 32-bit operands held in 64 bits can be added, subtracted and multiplied without
    // overflow, and wrap() then cuts the result.
    const std::int64_t a = evaluateInteger(node->child(0), context);
    const std::int64_t b = evaluateInteger(node->child(1), context);
    switch (node->tag) {
    case STAPL_TOKEN_LT: return scalar(a < b);
    case STAPL_TOKEN_GT: return scalar(a > b);
    case STAPL_TOKEN_LE: return scalar(a <= b);
    case STAPL_TOKEN_GE: return scalar(a >= b);
    case STAPL_TOKEN_PLUS: return scalar(wrap(a + b));
    case STAPL_TOKEN_MINUS: return scalar(wrap(a - b));
    case STAPL_TOKEN_MUL: return scalar(wrap(a * b));
    case STAPL_TOKEN_DIV:
    case STAPL_TOKEN_MOD:
        // Computed in 64 bits, the most negative integer divided by -1 wraps to itself.
        if (b == 0)
            throw STAPLException(node, QStringLiteral("division by zero"));
        // C++ division truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1.
        return scalar(wrap(node->tag == STAPL_TOKEN_DIV ? a / b : a % b));
    case STAPL_TOKEN_AND: return scalar(std::int32_t(a & b));
    case STAPL_TOKEN_OR: return scalar(std::int32_t(a | b));
    case STAPL_TOKEN_XOR: return scalar(std::int32_t(a ^ b));
    // The operand goes through an unsigned type so that no negative number is shifted left: -1
    // shifted by 4 gives -16, and 1 shifted by 31 gives -2147483648.
    case STAPL_TOKEN_SHL:
        // Counts outside 0 to 31 shift every bit out.
        return scalar(b < 0 || b > 31 ? 0 : wrap(std::int64_t(std::uint32_t(a) << b)));
    // Copies of the sign bit fill in from the left: -8 shifted by 1 is -4, and a count out of
    // range leaves -1 or 0 according to the sign.
    default: // STAPL_TOKEN_SHR, arithmetic
        return scalar(b < 0 || b > 31 ? (a < 0 ? -1 : 0) : std::int32_t(a >> b));
    }
}

// The target is a scalar name, one element or a slice. Writes go into the declaration node, so a
// variable of a data block changes for the other procedures that use it.
void STAPLParser::assignTo(STAPLTree *targetNode, const STAPLValue &value, STAPLContext &context)
{
    if (!targetNode)
        throw STAPLException(nullptr, QStringLiteral("Compiler error: bad assignment"));
    if (targetNode->tag == STAPL_TOKEN_IDENTIFIER) {
        STAPLTree *declaration = declarationOf(targetNode, context);
        // Child 0 of a declaration is its dimension, so its presence marks an array.
        if (declaration->child(0))
            throw STAPLException(targetNode, QStringLiteral("can't assign to whole array '%1', use '%1[]'").arg(targetNode->text));
        if (value.type != STAPLValue::Scalar)
            throw STAPLException(targetNode, QStringLiteral("can't assign array to scalar %1").arg(targetNode->text));
        declaration->value = value;
        return;
    }
    if (targetNode->tag != STAPL_TOKEN_LBRACKET)
        throw STAPLException(targetNode, QStringLiteral("Compiler error: bad assignment"));
    STAPLTree *declaration = declarationOf(targetNode->child(0), context);
    // An element exists only below both the declared size and the storage actually held.
    const std::int64_t size = std::min<std::int64_t>(declaration->number, declaration->value.elements.size());
    STAPLTree *index = targetNode->child(1);
    if (!index || index->tag != STAPL_TOKEN_RANGE) {
        const std::int64_t i = evaluateInteger(index, context);
        if (i < 0 || i >= size)
            throw STAPLException(targetNode, QStringLiteral("array index out of bounds"));
        // BOOLEAN elements are stored as 0 or 1, so assigning 5 stores 1.
        declaration->value.elements[qsizetype(i)] =
            declaration->tag == STAPL_TOKEN_BOOLEAN ? (value.scalar != 0) : value.scalar;
        return;
    }
    std::int64_t from, to;
    if (index->children.isEmpty()) {
        from = std::int64_t(declaration->number) - 1;
        to = 0;
    } else {
        from = evaluateInteger(index->child(0), context);
        to = evaluateInteger(index->child(1), context);
    }
    // Both bounds are checked before the first write, so a refused assignment changes nothing.
    if (from < 0 || from >= size || to < 0 || to >= size)
        throw STAPLException(targetNode, QStringLiteral("array index out of bounds"));
    QList<std::int32_t> &elements = declaration->value.elements;
    // The element at the second bound takes element 0 of the value, as in slice(), so reading with
    // the same bounds gives the same order back. A shorter array is padded with zeros and a longer
    // one loses its high elements: elements 1, 1 written to 3..0 set indices 0 and 1 to 1 and
    // clear 2 and 3.
    if (from >= to) {
        for (std::int64_t i = to; i <= from; ++i)
            elements[qsizetype(i)] = arrayIndex(value, i - to).scalar;
    } else {
        for (std::int64_t i = from; i <= to; ++i)
            elements[qsizetype(i)] = arrayIndex(value, to - i).scalar;
    }
}

// Sends the bits, moves to the stop state, and only then hands out what was captured, first to the
// capture target and then to the compare. The compare operands are evaluated after the capture is
// stored, so they can refer to it.
void STAPLParser::executeIRDRSCAN(STAPLTree *scan, STAPLContext &context)
{
    const bool ir = scan->tag == STAPL_TOKEN_IRSCAN;
    const std::int32_t length = evaluateInteger(scan->child(0), context);
    // The limits are checked before the first bit is packed, so a refused scan doesn't touch the
    // chain.
    if (length > 512)
        throw STAPLException(scan, QStringLiteral("scan length '%1' too large for DravoConnect").arg(length));
    if (length < 0)
        throw STAPLException(scan, QStringLiteral("scan length '%1' is negative").arg(length));
    const STAPLValue data = evaluateBooleanArray(scan->child(1), context);
    for (std::int32_t i = 0; i < length; ++i) {
        // Data shorter than the scan is filled up with 0 bits.
        const bool b = i < data.elements.size() && data.elements[i];
        target->packScanChain(b ? 1 : 0, unsigned(i), unsigned(i));
    }
    // Both kinds of scan start from Run-Test/Idle; if the chain is already there, this adds one
    // clock.
    goToState(STAPL_TOKEN_IDLE);
    if (ir) {
        target->scanIR(unsigned(length), 1);
        // The scan call doesn't go through goToState, so the state is recorded by hand. With IDLE
        // as the stop state, one clock with TMS low is then left to do.
        currentState = STAPL_TOKEN_IRUPDATE;
        goToState(irStopState);
    } else {
        target->scanDR(unsigned(length), 1);
        currentState = STAPL_TOKEN_DRUPDATE;
        goToState(drStopState);
    }
    STAPLValue captured;
    captured.type = STAPLValue::BooleanArray;
    captured.elements.resize(length);
    std::int32_t *bits = captured.elements.data();
    for (std::int32_t i = 0; i < length; ++i)
        bits[i] = target->unpackScanChain(unsigned(i), unsigned(i)) ? 1 : 0;
    if (STAPLTree *capture = scan->child(2))
        assignTo(capture->child(0), captured, context);
    if (STAPLTree *compare = scan->child(3)) {
        const STAPLValue expected = evaluateBooleanArray(compare->child(0), context);
        const STAPLValue mask = evaluateBooleanArray(compare->child(1), context);
        if (expected.elements.size() < length)
            throw STAPLException(compare, QStringLiteral("compare data array length smaller than scan data array length"));
        if (mask.elements.size() < length)
            throw STAPLException(compare, QStringLiteral("compare mask array length smaller than scan data array length"));
        // Only positions with a nonzero mask element count. Captured 1, 0, 1 against expected 1,
        // 1, 1 gives 1 with mask 1, 0, 1 and 0 with mask 1, 1, 1. A mismatch raises no error; the
        // program finds the result in its variable.
        std::int32_t result = 1;
        for (std::int32_t i = 0; result == 1 && i < length; ++i)
            if (mask.elements[i])
                result = captured.elements[i] == (expected.elements[i] != 0 ? 1 : 0);
        assignTo(compare->child(2), scalar(result), context);
    }
}
