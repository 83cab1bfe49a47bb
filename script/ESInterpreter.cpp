// The bytecode interpreter: estmt, the instruction loop in its two dispatch forms, and the
// evaluation entry points.
#include "script/ESContext.h"

#include "foundation/HException.h"
#include "script/ESActivation.h"
#include "script/ESClass.h"
#include "script/ESCode.h"
#include "script/ESNativeArray.h"
#include "script/ESNativeFunction.h"
#include "script/ESNativeObject.h"
#include "script/ESString.h"
#include "script/ESValueOps.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Operand counts by opcode byte, from the opcode table.
struct OpcodeTable
{
    std::uint8_t operands[256] = {};
    constexpr OpcodeTable()
    {
#define ES_OPERAND_ROW(name, code, text, format, exec) \
    operands[code] = std::uint8_t(esOperandCount(ESOperandFormat::format));
        ES_OPCODES(ES_OPERAND_ROW)
#undef ES_OPERAND_ROW
    }
};

constexpr OpcodeTable opcodeTable;

// Bytes the instruction with this opcode occupies.
constexpr std::int32_t instructionSize(int op)
{
    return 1 + 2 * opcodeTable.operands[op];
}

// The 16-bit operand (high byte first) at p.
inline unsigned esOperand(const std::uint8_t *p)
{
    std::uint16_t bigEndian;
    std::memcpy(&bigEndian, p, sizeof bigEndian);
    return unsigned(qFromBigEndian(bigEndian));
}

// The accumulator as the instruction loop keeps it: two machine words, so that it lives in two
// integer registers (kept as an ESValue, its fields and padding end up in three).
struct AccumulatorRegister
{
    std::uint64_t words[2];
    void set(const ESValue &v) { std::memcpy(words, &v, sizeof words); }
    ESValue value() const
    {
        ESValue v;
        std::memcpy(&v, words, sizeof v);
        return v;
    }
    std::int32_t kind() const
    {
        std::int32_t k;
        std::memcpy(&k, words, sizeof k);
        return k;
    }
    double number() const { return std::bit_cast<double>(words[1]); }
    // A number or a boolean (kind), as ESValue::fromNumber and fromBool make them.
    void setNumber(double d, std::int32_t kind)
    {
        words[0] = 0;
        std::memcpy(words, &kind, sizeof kind);
        words[1] = std::bit_cast<std::uint64_t>(d);
    }
};
static_assert(sizeof(ESValue) == sizeof(AccumulatorRegister) && offsetof(ESValue, kind) == 0
              && offsetof(ESValue, number) == sizeof(std::uint64_t));

#if defined(__GNUC__)
// The opcode of every row of the opcode table, in its order (the order of the threaded form's
// handler list).
constexpr std::uint8_t rowOpcodes[] = {
#define ES_ROW_OPCODE(name, code, text, format, exec) std::uint8_t(code),
    ES_OPCODES(ES_ROW_OPCODE)
#undef ES_ROW_OPCODE
};

// The threaded form's handler address for every opcode byte: the row's handler for opcodes
// with a row, the invalid-instruction handler for the other bytes.
struct LabelTable
{
    const void *label[256];
    LabelTable(const void *const *byRow, const void *invalid)
    {
        for (const void *&l : label)
            l = invalid;
        for (std::size_t row = 0; row < sizeof rowOpcodes; ++row)
            label[rowOpcodes[row]] = byRow[row];
    }
};
#endif

// The array index a key denotes when it is a number: a whole number below 2^32 - 1.
bool elementIndexOf(const ESValue &key, std::uint32_t &index)
{
    if (key.kind != ESValue::Number || !(key.number >= 0) || key.number >= 4294967295.0)
        return false;
    index = std::uint32_t(key.number);
    return double(index) == key.number;
}

ESString *interned(const char *text)
{
    return ESStringPool::intern(QLatin1String(text));
}

struct TypeNames
{
    ESString *undefinedName = interned("undefined");
    ESString *objectName = interned("object");
    ESString *booleanName = interned("boolean");
    ESString *numberName = interned("number");
    ESString *stringName = interned("string");
    ESString *functionName = interned("function");
};

const TypeNames &typeNames()
{
    static const TypeNames names;
    return names;
}

} // namespace

void ESContext::invalidInstruction(const ESCode *code, std::int32_t position)
{
    const int op = position < code->length ? code->code[std::size_t(position)] : -1;
    if (op < 0)
        throw ESFatalError(QString::asprintf("invalid instruction: code ends at %04x", unsigned(position)));
    throw ESFatalError(QString::asprintf("invalid instruction %d at %04x", op, unsigned(position)));
}

bool ESContext::indexedAccess(const ESValue &object, const ESValue &key, std::uint32_t &index) const
{
    if (object.kind != ESValue::Object || !object.object->hasElements || object.object->isFunction())
        return false;
    const ESClass *c = object.object->esClass;
    return (c == static_cast<const ESClass *>(arrayClass) || c == static_cast<const ESClass *>(objectClass))
           && elementIndexOf(key, index);
}

void ESContext::putIndexed(ESObject *object, std::uint32_t index, const ESValue &value)
{
    if (object->esClass == static_cast<ESClass *>(arrayClass))
        arrayClass->putElement(this, object, index, value);
    else
        putElement(object, index, value);
}

void ESContext::callValue(const ESValue callee, ESObject *callThis, int n)
{
    if (callee.kind != ESValue::Object || !callee.object->callClosure) {
        stackDepth -= n;
        throwTypeError(QStringLiteral("not a function object"));
    }
    call(callee.object, callThis, n);
}

// Runs the code with the handlers of its try statements: an exception that leaves the run while
// a handler is active unwinds to the handler's stack depth, accumulator and scope chain (nested
// calls have restored their frames) and enters it with the thrown value pushed.
void ESContext::estmt(ESCode *code)
{
    std::vector<TryHandler> handlers;
    // The handlers keep values for the collector to see.
    struct Registered
    {
        std::vector<std::vector<TryHandler> *> &stacks;
        ~Registered() { stacks.pop_back(); }
    } registered{m_handlerStacks};
    m_handlerStacks.push_back(&handlers);
    std::int32_t pc = 0;
    for (;;) {
        try {
            run(code, pc, handlers);
            return;
        } catch (const ESException &e) {
            if (handlers.empty())
                throw;
            const TryHandler h = handlers.back();
            handlers.pop_back();
            stackDepth = h.depth;
            accumulator = h.accumulator;
            scopeChain = h.scope;
            push(e.value);
            pc = h.target;
        }
    }
}

// The instruction loop, once in each dispatch form from the one list of instruction bodies.
// In the switch form the labels of instructions that share a body (each decodes its own
// operands) follow one another: falling through them is the intent.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define ES_THREADED 0
#define ES_RUN_FUNCTION runSwitched
#include "script/ESInstructions.inc"
#undef ES_RUN_FUNCTION
#undef ES_THREADED
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#if defined(__GNUC__)
// Each handler keeps its own copy of the dispatch: merged into one shared jump, as the
// optimiser would otherwise do, the jump predicts far worse.
#define ES_THREADED 1
#define ES_RUN_FUNCTION runThreaded
#if !defined(__clang__)
__attribute__((optimize("no-crossjumping", "no-tree-tail-merge")))
#endif
#include "script/ESInstructions.inc"
#undef ES_RUN_FUNCTION
#undef ES_THREADED
#endif

void ESContext::run(ESCode *code, std::int32_t start, std::vector<TryHandler> &handlers)
{
#if defined(__GNUC__)
    if (m_dispatchForm == ESDispatchForm::Threaded) {
        runThreaded(code, start, handlers);
        return;
    }
#endif
    runSwitched(code, start, handlers);
}

void ESContext::setDispatchForm(ESDispatchForm form)
{
#if defined(__GNUC__)
    m_dispatchForm = form;
#else
    (void)form;
#endif
}

ESDispatchForm ESContext::defaultDispatchForm()
{
#if defined(__GNUC__)
    // DRAVO_SCRIPT_DISPATCH=switch selects the switch form (to run a test suite in both forms).
    const char *chosen = std::getenv("DRAVO_SCRIPT_DISPATCH");
    if (!chosen || std::strcmp(chosen, "switch") != 0)
        return ESDispatchForm::Threaded;
#endif
    return ESDispatchForm::Switch;
}

ESValue ESContext::exec(ESCode *code)
{
    const ESValue saved = accumulator;
    const std::int32_t depth = stackDepth;
    if (m_evalDepth++ == 0) {
        m_stopped = false;
        m_pollCounter = 0;
    }
    struct Leave
    {
        ESContext *context;
        ~Leave()
        {
            if (--context->m_evalDepth == 0)
                context->m_stopped = false;
        }
    } leave{this};
    estmt(code);
    const ESValue result = accumulator;
    accumulator = saved;
    stackDepth = depth;
    return result;
}

ESCompletion ESContext::evaluate(const std::function<ESCode *()> &compile)
{
    const ESValue savedAccumulator = accumulator;
    const std::int32_t savedDepth = stackDepth;
    ESObject *const savedScope = scopeChain;
    ESObject *const savedThis = thisObject;
    ESValue *const savedArguments = frameArguments;
    const std::int32_t savedCount = frameCount;
    ESObject *const savedActivation = m_activation;
    if (m_evalDepth++ == 0) {
        m_stopped = false;
        m_pollCounter = 0;
    }
    ESCode *code = nullptr;
    auto restore = [&] {
        accumulator = savedAccumulator;
        stackDepth = savedDepth;
        scopeChain = savedScope;
        thisObject = savedThis;
        frameArguments = savedArguments;
        frameCount = savedCount;
        m_activation = savedActivation;
        if (--m_evalDepth == 0)
            m_stopped = false;
        if (code)
            code->deref();
    };
    try {
        code = compile();
        if (code)
            estmt(code);
        ESCompletion completion;
        completion.value = code ? accumulator : ESValue();
        restore();
        return completion;
    } catch (const ESException &e) {
        restore();
        ESCompletion completion;
        completion.type = ESCompletion::Throw;
        completion.value = e.value;
        return completion;
    } catch (const ESFatalError &) {
        restore();
        throw;
    } catch (const std::bad_alloc &) {
        restore();
        return hostFailure(QStringLiteral("out of memory"));
    } catch (const HException &) {
        // The system's own failures (a script's Ombrel.SetError among them) are for the host.
        restore();
        throw;
    } catch (const std::exception &e) {
        restore();
        return hostFailure(QStringLiteral("internal error: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // The system's other exception types (a user's cancel, a reader's error) are for the
        // host as well.
        restore();
        throw;
    }
}

ESCompletion ESContext::hostFailure(const QString &text)
{
    ESCompletion completion;
    completion.type = ESCompletion::Throw;
    try {
        throwError(text);
    } catch (const ESException &e) {
        completion.value = e.value;
    } catch (const std::bad_alloc &) {
        // Not even the error object fits: the failure goes to the host as the engine's own,
        // with its text (a thrown undefined would only say "uncaught exception - undefined").
        throw ESFatalError(text);
    }
    return completion;
}
