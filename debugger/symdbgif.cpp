/*
 * Prints messages to standard error, maps addresses to source lines and turns parsed expressions
 * into breakpoint conditions. The line lookups parse or pass on an address and leave the search to
 * the virtual getAddressLine and getLineAddress of the concrete debugger. For conditions, the list
 * overload walks the logical operators and hands each remaining operand to the single overload,
 * which evaluates it and fills one record.
 */
#include "debugger/symdbgif.h"

#include "expr/DebugMarkerType.h"
#include "expr/Expression.h"

#include <cstdio>

void DebuggerHelperFunctions::debuggerMessageBox(int, const QString &, const QString &heading, const QString &text)
{
    // The icon and caption are dropped. The temporary byte arrays live until the call ends, so
    // both pointers stay valid while printing.
    std::fprintf(stderr, "%s: %s\n", heading.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

int SymbolicDebuggerInterface::breakpointLine(DebuggerBreakpoint *breakpoint, Path &file)
{
    if (!breakpoint)
        return -1;
    bool ok = false;
    // Base 0 lets the prefix choose the radix: "0x8000" gives 32768, and so does "32768". Text
    // that is no number ends in -1.
    const unsigned address = breakpoint->getAddress().toUInt(&ok, 0);
    if (!ok)
        return -1;
    QString executable;
    return getAddressLine(address, executable, file);
}

bool SymbolicDebuggerInterface::getSourceLocation(unsigned address, Path &file, unsigned &line, unsigned &lineAddress)
{
    QString executable;
    const int found = getAddressLine(address, executable, file);
    if (found == -1) {
        line = 0xFFFFFFFF;
        return false;
    }
    line = unsigned(found);
    // Uses the executable and file the lookup above filled in, so it must come after it; the
    // result is the line's address, which may differ from the one asked about.
    lineAddress = getLineAddress(executable, file, found);
    return true;
}

namespace {

bool isNumber(const ExpressionType &v)
{
    return v.getType() == ExpressionType::Integer || v.getType() == ExpressionType::UInteger;
}

// The comparison code of a comparison node, 0 for any other node.
int comparisonOf(const Expression *e)
{
    if (dynamic_cast<const EqExpression *>(e))
        return 2;
    if (dynamic_cast<const NeExpression *>(e))
        return 3;
    if (dynamic_cast<const GeExpression *>(e))
        return 4;
    if (dynamic_cast<const LeExpression *>(e))
        return 5;
    if (dynamic_cast<const GtExpression *>(e))
        return 6;
    if (dynamic_cast<const LtExpression *>(e))
        return 7;
    return 0;
}

} // namespace

SymbolicDebuggerInterface::BreakpointExpression *
SymbolicDebuggerInterface::evaluateBreakpointExpression(const Expression *e)
{
    BreakpointExpression condition;
    ExpressionType result;
    // Comparison codes start at 2, so 0 can mean both "no comparison" here and the in-range
    // condition the record defaults to.
    if (const int comparison = comparisonOf(e)) {
        condition.comparison = comparison;
        const auto *binary = static_cast<const BinaryExpression *>(e);
        const Expression *left = binary->left();
        // A mask is recognised only on the left side, with its constant on the right: (x & 0xFF)
        // == 3 gives mask 0xFF, value 3 and the address of x.
        if (const auto *mask = dynamic_cast<const BitAndExpression *>(left)) {
            const ExpressionType maskValue = mask->right()->evaluate();
            if (!isNumber(maskValue))
                throw DebuggerBreakpointFailure("Constant required for rhs of mask");
            condition.mask = unsigned(maskValue.getUInteger());
            left = mask->left();
        }
        // Both sides are evaluated (right first) before either is judged, so that "3 == x"
        // names the left side and "x == y" the right one.
        const ExpressionType right = binary->right()->evaluate();
        result = left->evaluate();
        if (result.getType() != ExpressionType::Marker)
            throw DebuggerBreakpointFailure("Symbol required for lhs");
        if (!isNumber(right))
            throw DebuggerBreakpointFailure("Constant required for rhs");
        condition.value = unsigned(right.getUInteger());
    } else {
        result = e->evaluate();
    }

    // Only an expression without a comparison gets here with a number, since a comparison has
    // already insisted on a marker. The number is the address itself, and size stays 1.
    if (isNumber(result)) {
        condition.address = unsigned(result.getUInteger());
    } else if (result.getType() == ExpressionType::Marker) {
        if (const auto *marker = dynamic_cast<const DebugMarkerType *>(result.getMarker())) {
            switch (marker->kind) {
            case registerMarker:
                condition.address = marker->registerNumber();
                condition.isRegister = true;
                break;
            case memoryMarker:
                condition.address = marker->address();
                break;
            case constantMarker:
                condition.address = unsigned(marker->location);
                break;
            default:
                break;
            }
            condition.size = marker->size;
        }
    } else {
        throw DebuggerBreakpointFailure("Expression has no address");
    }
    // Allocated last, so the exceptions thrown above leave nothing to free.
    return new BreakpointExpression(condition);
}

void SymbolicDebuggerInterface::evaluateBreakpointExpression(const Expression *e,
                                                             std::list<BreakpointExpression *> &list)
{
    // Both operators are flattened alike by recursion: a && b || c appends a, b, c.
    if (dynamic_cast<const LogicalAndExpression *>(e) || dynamic_cast<const LogicalOrExpression *>(e)) {
        const auto *binary = static_cast<const BinaryExpression *>(e);
        evaluateBreakpointExpression(binary->left(), list);
        evaluateBreakpointExpression(binary->right(), list);
        return;
    }
    if (const auto *negation = dynamic_cast<const LogicalNotExpression *>(e)) {
        BreakpointExpression *condition = evaluateBreakpointExpression(negation->operand());
        if (condition->comparison != 0) {
            // The condition is not in the list yet, so it has to be freed here before throwing. A
            // negated range passes, its code going from 0 to 1, while !(x == 3) carries code 2 and
            // is refused.
            delete condition;
            throw DebuggerBreakpointFailure("! only applicable to range expressions");
        }
        condition->comparison = 1;
        list.push_back(condition);
        return;
    }
    list.push_back(evaluateBreakpointExpression(e));
}
