// The statement level of the STAPL interpreter: the run start, procedures, statements and
// PRINT. Variables live in their declaration nodes; a GOTO unwinds to the block of its label.
#include "target/stapl/STAPLParser.h"

#include "target/TargetInterface.h"
#include "target/TargetJTAGInterface.h"

#include <QThread>

namespace {

std::function<STAPLCurrentTarget()> &currentTargetHook()
{
    static std::function<STAPLCurrentTarget()> hook;
    return hook;
}

// Stack the interpreter may use below the run start before it refuses to go deeper: well
// inside the main thread's 8 MiB, with room for sanitizer-sized frames.
constexpr std::ptrdiff_t stackBudget = 4 << 20;

// Counts one procedure call for as long as the object lives. The reference is bound to the counter
// itself, so the destructor lowers it again when an EXIT or an error unwinds the call.
class CallDepth
{
public:
    explicit CallDepth(int &depth) : m_depth(++depth) {}
    ~CallDepth() { --m_depth; }
    CallDepth(const CallDepth &) = delete;
    CallDepth &operator=(const CallDepth &) = delete;
    int value() const { return m_depth; }

private:
    int &m_depth;
};

} // namespace

// These are static and so shared by all parser objects. compile() sets them afresh for each run,
// so two runs must not overlap.
TargetJTAGInterface *STAPLParser::target = nullptr;
STAPLToken STAPLParser::currentState = STAPL_TOKEN_RESET;
STAPLToken STAPLParser::irStopState = STAPL_TOKEN_IDLE;
STAPLToken STAPLParser::drStopState = STAPL_TOKEN_IDLE;
QList<STAPLTree *> STAPLParser::usedDataBlocks;

void STAPLParser::setCurrentTarget(std::function<STAPLCurrentTarget()> hook)
{
    currentTargetHook() = std::move(hook);
}

// Null gives not present, not connected and no JTAG. A connected target of another kind has a null
// jtag, which compile() reports with a message of its own.
STAPLCurrentTarget STAPLCurrentTarget::of(TargetInterface *target)
{
    STAPLCurrentTarget current;
    current.present = target != nullptr;
    current.connected = target && target->isConnected();
    current.jtag = dynamic_cast<TargetJTAGInterface *>(target);
    return current;
}

void STAPLParser::setCurrentTargetInterface(std::function<TargetInterface *()> hook)
{
    // An empty function is stored as empty rather than wrapped, since calling it from the wrapper
    // would throw std::bad_function_call inside compile().
    if (!hook) {
        currentTargetHook() = {};
        return;
    }
    // The inner hook is asked at the start of each run, not here, so the target current at that
    // moment is used.
    currentTargetHook() = [hook = std::move(hook)] { return STAPLCurrentTarget::of(hook()); };
}

void STAPLParser::pollCancel(STAPLTree *node)
{
    // The log is asked only once in cancelInterval calls, after which the count starts again.
    if (++m_statements < cancelInterval)
        return;
    m_statements = 0;
    if (log()->checkCancelled())
        throw STAPLException(node, QStringLiteral("Execution cancelled"));
}

void STAPLParser::checkStack(STAPLTree *node)
{
    const char *frame = static_cast<const char *>(__builtin_frame_address(0));
    // The stack is taken to grow downward, so the base minus this frame is the depth in bytes.
    // Until compile() has set a base nothing is refused. The limit on calls does not cover this,
    // as nested blocks and expressions recurse without a call.
    if (m_stackBase && m_stackBase - frame > stackBudget)
        throw STAPLException(node, QStringLiteral("program nested too deeply to run"));
}

void STAPLParser::compile()
{
    usedDataBlocks.clear();
    currentState = STAPL_TOKEN_RESET;
    irStopState = drStopState = STAPL_TOKEN_IDLE;
    // Cleared before the checks below, so that a run refused for lack of an interface leaves no
    // old target behind.
    target = nullptr;
    const STAPLCurrentTarget current = currentTargetHook() ? currentTargetHook()() : STAPLCurrentTarget();
    if (!current.present || !current.connected)
        throw STAPLException(nullptr, QStringLiteral("No JTAG interface connected"));
    if (!current.jtag)
        throw STAPLException(nullptr, QStringLiteral("Target interface doesn't support STAPL execution"));
    target = current.jtag;
    m_stackBase = static_cast<const char *>(__builtin_frame_address(0));
    m_callDepth = 0;
    m_statements = 0;

    // Every TAP controller to Test-Logic-Reset, where currentState says it is.
    target->setTMS(1);
    // Five clocks with TMS high reach reset from any state, for example DRSHIFT, DREXIT1,
    // DRUPDATE, DRSELECT, IRSELECT, RESET; the sixth stays there.
    for (int i = 0; i < 6; ++i)
        target->cycleTCK();

    if (!program)
        return;
    // EXIT arrives as a thrown Exit object from any depth. The handlers for STAPLTransfer on the
    // way do not catch it, so it ends the remaining actions as well.
    try {
        for (STAPLTree *action : std::as_const(program->children)) {
            if (!action || action->tag != STAPL_TOKEN_ACTION)
                continue;
            for (STAPLTree *item : std::as_const(action->children)) {
                if (auto *procedure = dynamic_cast<STAPLProcedure *>(findProcedure(item->text)))
                    executeProcedure(procedure, procedure->context);
            }
        }
    } catch (const Exit &exit) {
        // EXIT ends the whole run; a status other than 0 is the program's report of a failure.
        if (exit.status != 0)
            throw STAPLException(nullptr, QStringLiteral("Exit code %1").arg(exit.status));
        log()->addMessage(QStringLiteral("Exit code 0"));
    }
}

void STAPLParser::executeProcedure(STAPLTree *procedure, STAPLContext &context)
{
    const CallDepth depth(m_callDepth);
    if (depth.value() > maxCallDepth)
        throw STAPLException(procedure, QStringLiteral("procedure calls nested more than %1 deep").arg(maxCallDepth));
    checkStack(procedure);
    // A data block is initialized by the first procedure that uses it in a run; later ones find it
    // in usedDataBlocks and see the values left there. Names in the chain that are procedures give
    // null from dataBlocks and are skipped.
    for (STAPLTree *uses = procedure->child(0); uses && uses->tag == STAPL_TOKEN_USES; uses = uses->child(0)) {
        auto *block = dynamic_cast<STAPLDataBlock *>(context.dataBlocks.value(uses->text));
        if (!block || usedDataBlocks.contains(block))
            continue;
        usedDataBlocks.append(block);
        for (STAPLTree *child : std::as_const(block->children))
            executeStatement(child, block->context);
    }
    try {
        executeStatement(procedure->child(1), context);
    } catch (const STAPLTransfer &transfer) {
        // A transfer that gets here matched no enclosing block. It is turned into an error so that
        // it can't go on and match a label of the caller.
        throw STAPLException(procedure, QStringLiteral("Compiler error: can't find label '%1'").arg(transfer.label));
    }
}

void STAPLParser::executeStatement(STAPLTree *node, STAPLContext &context)
{
    if (!node)
        return;
    pollCancel(node);
    checkStack(node);
    switch (node->tag) {
    case STAPL_TOKEN_BEGIN: {
        // The index lives outside the try so that a caught GOTO can set it and the loop can
        // resume. With children L, A, GOTO L the transfer is thrown at index 2, the search finds L
        // at 0, and the statements run again from there. A label is found only as a direct child
        // of a block that encloses the GOTO; otherwise the transfer goes on outward, ending the
        // loops it passes.
        qsizetype i = 0;
        while (i < node->children.size()) {
            try {
                for (; i < node->children.size(); ++i)
                    executeStatement(node->children[i], context);
            } catch (const STAPLTransfer &transfer) {
                qsizetype j = 0;
                for (; j < node->children.size(); ++j) {
                    const STAPLTree *c = node->children[j];
                    if (c && c->tag == STAPL_TOKEN_LABEL && c->text == transfer.label)
                        break;
                }
                if (j == node->children.size())
                    throw;
                i = j;
            }
        }
        return;
    }
    case STAPL_TOKEN_LABEL:
    case STAPL_TOKEN_PUSH:
        return;
    case STAPL_TOKEN_BOOLEAN:
    case STAPL_TOKEN_INTEGER: {
        // Without a dimension there is nothing to run: a scalar keeps the value its node holds,
        // also from an earlier call.
        if (!node->child(0))
            return;
        const std::int32_t size = evaluateInteger(node->child(0), context);
        if (size < 1 || size > maxArrayElements)
            throw STAPLException(node, QStringLiteral("bad array dimension '%1' for '%2[]'").arg(size).arg(node->text));
        // The size is evaluated anew whenever the declaration runs. It is kept equal to the
        // element count because assignTo takes the smaller of the two as its bound.
        node->number = size;
        node->value.elements.resize(size); // new elements are zero, earlier ones stay
        node->value.type = node->tag == STAPL_TOKEN_BOOLEAN ? STAPLValue::BooleanArray : STAPLValue::IntegerArray;
        return;
    }
    case STAPL_TOKEN_ASSIGN: {
        const STAPLValue value = evaluateExpression(node->child(1), context);
        assignTo(node->child(0), value, context);
        return;
    }
    case STAPL_TOKEN_IF:
        if (checkBooleanValue(node->child(0), evaluateExpression(node->child(0), context)))
            executeStatement(node->child(1), context);
        else
            executeStatement(node->child(2), context);
        return;
    case STAPL_TOKEN_WHILE:
        while (checkBooleanValue(node->child(0), evaluateExpression(node->child(0), context))) {
            executeStatement(node->child(1), context);
            // Counts the pass even when the body is missing, where executeStatement returns before
            // it polls.
            pollCancel(node);
        }
        return;
    case STAPL_TOKEN_REPEAT:
        // The body, then again until the condition is 1.
        do {
            executeStatement(node->child(0), context);
            pollCancel(node);
        } while (!checkBooleanValue(node->child(1), evaluateExpression(node->child(1), context)));
        return;
    case STAPL_TOKEN_FOR: {
        const std::int64_t start = evaluateInteger(node->child(1), context);
        const std::int64_t end = evaluateInteger(node->child(2), context);
        const std::int64_t step = evaluateInteger(node->child(3), context);
        // A zero step would never end; a negative one counts down to the end value. The
        // counter is kept wider than the variable so that a step past the 32-bit range ends
        // the loop instead of wrapping around.
        if (step == 0)
            throw STAPLException(node, QStringLiteral("FOR loop with STEP 0 never ends"));
        // With start 1, end 10 and step 4 the body sees 1, 5 and 9; 13 fails the test and is not
        // stored, so the variable ends at 9 unless the body changes it.
        for (std::int64_t i = start; step > 0 ? i <= end : i >= end;) {
            STAPLValue v;
            v.scalar = std::int32_t(i);
            assignTo(node->child(0), v, context);
            executeStatement(node->child(4), context);
            pollCancel(node);
            // The next value comes from the variable, not from i, so an assignment in the body
            // changes the course of the loop.
            i = std::int64_t(evaluateInteger(node->child(0), context)) + step;
            if (i > INT32_MAX || i < INT32_MIN)
                break;
        }
        return;
    }
    case STAPL_TOKEN_CALL: {
        auto *procedure = dynamic_cast<STAPLProcedure *>(context.procedures.value(node->text));
        if (!procedure)
            throw STAPLException(node, QStringLiteral("Compiler error: can't find procedure '%1'").arg(node->text));
        // The callee runs in its own context, so it doesn't see the caller's local names.
        executeProcedure(procedure, procedure->context);
        return;
    }
    case STAPL_TOKEN_GOTO:
        throw STAPLTransfer(node->text);
    case STAPL_TOKEN_DRSTOP:
        if (node->child(0))
            drStopState = node->child(0)->tag;
        return;
    case STAPL_TOKEN_IRSTOP:
        if (node->child(0))
            irStopState = node->child(0)->tag;
        return;
    case STAPL_TOKEN_STATE:
        if (node->child(0))
            goToState(node->child(0)->tag);
        return;
    case STAPL_TOKEN_DRSCAN:
    case STAPL_TOKEN_IRSCAN:
        executeIRDRSCAN(node, context);
        return;
    case STAPL_TOKEN_PRINT: {
        QString line;
        for (STAPLTree *item : std::as_const(node->children))
            line += printItem(item, context);
        log()->addMessage(line);
        return;
    }
    case STAPL_TOKEN_WAIT:
        executeWAIT(node, context);
        return;
    case STAPL_TOKEN_EXIT:
        throw Exit{evaluateInteger(node->child(0), context)};
    default:
        throw STAPLException(node, QStringLiteral("Compiler error: bad token"));
    }
}

QString STAPLParser::printItem(STAPLTree *item, STAPLContext &context)
{
    if (item && item->tag == STAPL_TOKEN_STRING)
        return item->text;
    const STAPLValue v = evaluateExpression(item, context);
    switch (v.type) {
    case STAPLValue::Scalar:
        return QString::number(v.scalar);
    case STAPLValue::IntegerArray: {
        QString out = QStringLiteral("[");
        // Highest index first, so elements 1, 2, 3 print as [3, 2, 1].
        for (qsizetype i = v.elements.size(); i-- > 0;) {
            out += QString::number(v.elements[i]);
            if (i)
                out += QStringLiteral(", ");
        }
        return out + QLatin1Char(']');
    }
    case STAPLValue::BooleanArray: {
        QString out = QStringLiteral("$");
        // Rounded up to whole hex digits, with e() giving 0 beyond the end. Six elements 1, 0, 1,
        // 1, 0, 1 from index 0 fill eight places: the upper four make 2, the lower four 13,
        // printed as $2d.
        const qsizetype n = (v.elements.size() + 3) / 4 * 4;
        auto e = [&](qsizetype k) { return k < v.elements.size() && v.elements[k] ? 1 : 0; };
        for (qsizetype k = n; k >= 4; k -= 4)
            out += QString::number(8 * e(k - 1) + 4 * e(k - 2) + 2 * e(k - 3) + e(k - 4), 16);
        return out;
    }
    }
    return QString();
}

// The chain moves to the wait state (Run-Test/Idle unless written), stays there for the
// cycles, then for at least the time (slept in short steps that poll the cancel flag), and
// moves to the end state (the wait state unless written).
void STAPLParser::executeWAIT(STAPLTree *node, STAPLContext &context)
{
    const STAPLToken waitState = node->child(0) ? node->child(0)->tag : STAPL_TOKEN_IDLE;
    const std::int32_t cycles = node->child(1) ? evaluateInteger(node->child(1), context) : 0;
    const std::int32_t usec = node->child(2) ? evaluateInteger(node->child(2), context) : 0;
    if (cycles < 0)
        throw STAPLException(node, QStringLiteral("WAIT cycle count '%1' is negative").arg(cycles));
    if (usec < 0)
        throw STAPLException(node, QStringLiteral("WAIT time '%1' is negative").arg(usec));
    // Asking goToState for the current state would add a clock in a stable state, so it is called
    // only for a real move.
    if (currentState != waitState)
        goToState(waitState);
    // TMS must hold the state while clocking: high for reset, low for the other stable states.
    target->setTMS(waitState == STAPL_TOKEN_RESET ? 1 : 0);
    for (std::int32_t i = 0; i < cycles; ++i) {
        target->cycleTCK();
        if ((i & 4095) == 4095)
            pollCancel(node);
    }
    // A time of 25000 is slept as 10000, 10000 and 5000.
    for (std::int32_t left = usec; left > 0; left -= 10000) {
        QThread::usleep(unsigned(std::min(left, 10000)));
        m_statements = cancelInterval; // poll at every step
        pollCancel(node);
    }
    const STAPLToken endState = node->child(3) ? node->child(3)->tag : waitState;
    if (currentState != endState)
        goToState(endState);
}
