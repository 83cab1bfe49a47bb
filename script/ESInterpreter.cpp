// The bytecode interpreter: estmt and the evaluation entry points.
#include "script/ESContext.h"

#include "foundation/HException.h"
#include "script/ESActivation.h"
#include "script/ESClass.h"
#include "script/ESCode.h"
#include "script/ESNativeArray.h"
#include "script/ESNativeFunction.h"
#include "script/ESNativeObject.h"
#include "script/ESString.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The instructions that run's quick path handles itself, in the order of its label table.
enum QuickHandler : std::uint8_t {
    Invalid, General, NumSmall, NumMinusOne, Num, UndefinedValue, DropTop, DupTop, GetArgument, GetLocal,
    PutArgument, PutLocal, IncArgument, DecArgument, IncLocal, DecLocal, Add, Sub, Mul, Div, Mod,
    Lt, Le, Jump, JumpTrue, JumpFalse, JumpLess, GetGlobal, PutGlobal, IncGlobal, DecGlobal, QuickCount
};

constexpr bool executableOpcode(int op)
{
    switch (op) {
#define ES_EXECUTABLE_CASE(name, code, text, format, exec) \
    case code:                                              \
        return exec;
        ES_OPCODES(ES_EXECUTABLE_CASE)
#undef ES_EXECUTABLE_CASE
    default:
        return false;
    }
}

constexpr std::uint8_t quickHandler(int op)
{
    switch (op) {
    case OP_NUM_0:
    case OP_NUM_1:
    case OP_NUM_2:
    case OP_NUM_3:
    case OP_NUM_4:
        return NumSmall;
    case OP_NUM_M1:
        return NumMinusOne;
    case OP_NUM:
        return Num;
    case OP_UNDEFINED:
        return UndefinedValue;
    case OP_DROP:
        return DropTop;
    case OP_DUP:
        return DupTop;
    case OP_GETA:
        return GetArgument;
    case OP_GETL:
        return GetLocal;
    case OP_PUTA:
        return PutArgument;
    case OP_PUTL:
        return PutLocal;
    case OP_INCA:
        return IncArgument;
    case OP_DECA:
        return DecArgument;
    case OP_INCL:
        return IncLocal;
    case OP_DECL:
        return DecLocal;
    case OP_ADD:
        return Add;
    case OP_SUB:
        return Sub;
    case OP_MUL:
        return Mul;
    case OP_DIV:
        return Div;
    case OP_MOD:
        return Mod;
    case OP_LT:
        return Lt;
    case OP_LE:
        return Le;
    case OP_J:
        return Jump;
    case OP_JT:
        return JumpTrue;
    case OP_JF:
        return JumpFalse;
    case OP_JLT:
        return JumpLess;
    case OP_GETG:
        return GetGlobal;
    case OP_PUTG:
        return PutGlobal;
    case OP_INCG:
        return IncGlobal;
    case OP_DECG:
        return DecGlobal;
    default:
        return executableOpcode(op) ? General : Invalid;
    }
}

// Operand counts, instruction extents and quick handlers by opcode byte, from the opcode table.
struct DispatchTable
{
    std::uint8_t operands[256] = {};
    // Bytes the instruction occupies, or more than any code holds when the byte may not
    // execute: one comparison with the bytes left rejects both.
    std::int32_t extent[256] = {};
    // The handler of run's quick path (a QuickHandler), General for the others.
    std::uint8_t quick[256] = {};
    constexpr DispatchTable()
    {
        for (std::int32_t &e : extent)
            e = INT32_MAX;
        for (int op = 0; op < 256; ++op)
            quick[op] = quickHandler(op);
#define ES_DISPATCH_ROW(name, code, text, format, exec)                 \
    operands[code] = std::uint8_t(esOperandCount(ESOperandFormat::format)); \
    extent[code] = exec ? 1 + 2 * esOperandCount(ESOperandFormat::format) : INT32_MAX;
        ES_OPCODES(ES_DISPATCH_ROW)
#undef ES_DISPATCH_ROW
    }
};

constexpr DispatchTable dispatch;

// run's handler address for every opcode byte, from its table by QuickHandler.
struct LabelTable
{
    const void *label[256];
    explicit LabelTable(const void *const *byHandler)
    {
        for (int op = 0; op < 256; ++op)
            label[op] = byHandler[dispatch.quick[op]];
    }
};

// The remainder of the % operator, as std::fmod gives it. Both exact: for whole numbers of
// 32 bits the integer remainder is the same number (the sign of x, a zero result signed as x)
// and much cheaper than the library's general algorithm.
double esRemainder(double x, double y)
{
    if (std::fabs(x) <= 2147483647.0 && std::fabs(y) <= 2147483647.0) {
        const std::int32_t i = std::int32_t(x);
        const std::int32_t j = std::int32_t(y);
        if (double(i) == x && double(j) == y && j != 0) {
            const std::int32_t r = i % j;
            return r != 0 ? double(r) : std::copysign(0.0, x);
        }
    }
    return std::fmod(x, y);
}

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

// Two-operand arithmetic and bit operations, and the X forms (op is the plain opcode).
ESValue ESContext::arithmetic(int op, ESValue l, ESValue r)
{
    switch (op) {
    case OP_ADD: {
        r = ToPrimitive(r, HintNone);
        l = ToPrimitive(l, HintNone);
        if (isstr(l) || isstr(r))
            return concatenate(l, r);
        const double rn = ToNumber(r);
        return ESValue::fromNumber(ToNumber(l) + rn);
    }
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD: {
        const double rn = ToNumber(r);
        const double ln = ToNumber(l);
        switch (op) {
        case OP_SUB:
            return ESValue::fromNumber(ln - rn);
        case OP_MUL:
            return ESValue::fromNumber(ln * rn);
        case OP_DIV:
            return ESValue::fromNumber(ln / rn);
        default:
            return ESValue::fromNumber(esRemainder(ln, rn));
        }
    }
    case OP_BITAND:
    case OP_BITOR:
    case OP_BITXOR: {
        const std::int32_t rn = toInt32(r);
        const std::int32_t ln = toInt32(l);
        const std::int32_t v = op == OP_BITAND ? (ln & rn) : op == OP_BITOR ? (ln | rn) : (ln ^ rn);
        return ESValue::fromNumber(v);
    }
    case OP_SHL: {
        const std::uint32_t ln = std::uint32_t(toInt32(l));
        const unsigned shift = unsigned(toInt32(r)) & 31u;
        return ESValue::fromNumber(std::int32_t(ln << shift));
    }
    case OP_SHR: {
        const std::int32_t ln = toInt32(l);
        const unsigned shift = unsigned(toInt32(r)) & 31u;
        return ESValue::fromNumber(ln >> shift);
    }
    case OP_USHR: {
        const std::uint32_t ln = toUint32(l);
        const unsigned shift = unsigned(toInt32(r)) & 31u;
        return ESValue::fromNumber(ln >> shift);
    }
    default:
        throw ESFatalError(QStringLiteral("invalid arithmetic operation"));
    }
}

bool ESContext::lessThan(ESValue l, ESValue r, bool orEqual)
{
    if (r.kind == ESValue::Object)
        r = ToPrimitive(r, HintNumber);
    if (l.kind == ESValue::Object)
        l = ToPrimitive(l, HintNumber);
    if (isstr(l) && isstr(r)) {
        const int c = QString::compare(l.stringText(), r.stringText(), Qt::CaseSensitive);
        return orEqual ? c <= 0 : c < 0;
    }
    const double rn = ToNumber(r);
    const double ln = ToNumber(l);
    if (std::isnan(ln) || std::isnan(rn))
        return false;
    return orEqual ? ln <= rn : ln < rn;
}

bool ESContext::equal(ESValue l, ESValue r)
{
    auto kindOf = [](const ESValue &v) {
        return v.kind == ESValue::Text ? std::int32_t(ESValue::String) : v.kind;
    };
    for (;;) {
        const std::int32_t lk = kindOf(l);
        const std::int32_t rk = kindOf(r);
        if (lk == rk) {
            switch (lk) {
            case ESValue::Undefined:
            case ESValue::Null:
                return true;
            case ESValue::Boolean:
            case ESValue::Number:
                return l.number == r.number;
            case ESValue::String:
                return l.stringText() == r.stringText();
            case ESValue::Object:
                return l.object == r.object;
            default:
                throw ESFatalError(QStringLiteral("bad type in equality"));
            }
        }
        if (rk == ESValue::Number && lk == ESValue::String)
            l = ESValue::fromNumber(ToNumber(l));
        else if (rk == ESValue::String && lk == ESValue::Number)
            r = ESValue::fromNumber(ToNumber(r));
        else if (rk == ESValue::Boolean)
            r = ESValue::fromNumber(r.number);
        else if (lk == ESValue::Boolean)
            l = ESValue::fromNumber(l.number);
        else if (lk == ESValue::Object && (rk == ESValue::String || rk == ESValue::Number))
            l = ToPrimitive(l, HintNone);
        else if (rk == ESValue::Object && (lk == ESValue::String || lk == ESValue::Number))
            r = ToPrimitive(r, HintNone);
        else
            return false; // null == undefined included
    }
}

ESObject *ESContext::mkenumeration(ESObject *object)
{
    // Names in a fixed order, each once, skipping DontEnum and blank entries: element indexes
    // in increasing order first, then the other names by pool index.
    QSet<const ESString *> seen;
    std::vector<ESString *> names;
    for (ESObject *o = object; o; o = o->prototype) {
        auto addIndex = [&](std::uint32_t i) {
            ESString *name = ESStringPool::number(i);
            if (!seen.contains(name)) {
                seen.insert(name);
                names.push_back(name);
            }
        };
        for (std::size_t i = 0; i < o->elements.size(); ++i) {
            if (o->elements[i].kind != ESValue::Hole)
                addIndex(std::uint32_t(i));
        }
        if (o->sparse) {
            for (const auto &[i, e] : *o->sparse) {
                if (!(e.attributes & DontEnum))
                    addIndex(i);
            }
        }
        for (const ESProperty &p : o->properties) {
            if (!p.name || (p.attributes & DontEnum))
                continue;
            if (!seen.contains(p.name)) {
                seen.insert(p.name);
                names.push_back(p.name);
            }
        }
    }
    std::sort(names.begin(), names.end(), [](const ESString *a, const ESString *b) {
        if (a->elementIndex != b->elementIndex)
            return a->elementIndex < b->elementIndex; // NotIndex is the largest
        return a->index < b->index;
    });
    // The names are the enumeration's dense elements (it is no array: the class is Object's).
    ESObject *enumeration = mkobj(objectPrototype, objectClass);
    enumeration->hasElements = true;
    enumeration->elements.reserve(names.size());
    for (ESString *name : names)
        enumeration->elements.push_back(ESValue::fromString(name));
    put(enumeration, g_indexString, ESValue::fromNumber(0));
    put(enumeration, g_lengthString, ESValue::fromNumber(double(names.size())));
    return enumeration;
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

// One instruction by the general path: the members hold the registers. Gives the position of
// the next instruction, or -1 when the instruction returned from the code.
std::int32_t ESContext::step(ESCode *code, std::int32_t pc, std::vector<TryHandler> &handlers)
{
    const std::uint8_t *bytes = code->code.data();
    auto stringAt = [&](unsigned i, std::int32_t at) -> ESString * {
        if (i >= code->strings.size())
            invalidInstruction(code, at);
        return code->strings[i];
    };
    auto globalSlot = [&](unsigned slot, std::int32_t at) -> ESValue & {
        if (int(slot) >= global->properties.size())
            invalidInstruction(code, at);
        return global->properties[int(slot)].value;
    };
    auto activationEntry = [&](unsigned entry, std::int32_t at) -> ESValue & {
        if (!m_activation || int(entry) >= m_activation->properties.size())
            invalidInstruction(code, at);
        return m_activation->properties[int(entry)].value;
    };
    // The accumulator becomes the second value from the top; used by instructions that
    // consume two values and leave one.
    auto drop = [&](int count) {
        stackDepth -= count - 1;
        accumulator = stack[stackDepth - 1 + 0];
        --stackDepth;
    };
    // Calls with the arguments ending in the accumulator: it goes onto the stack first.
    auto callWithAccumulator = [&](const ESValue callee, ESObject *callThis, int n) {
        if (stackDepth >= stackLimit)
            extendStack();
        stack[stackDepth++] = accumulator;
        callValue(callee, callThis, n);
    };

    const std::int32_t at = pc;
    currentLine = code->lines[std::size_t(at)];
    const int op = bytes[pc++];
    unsigned a = 0;
    unsigned b = 0;
    if (dispatch.operands[op] > 0) {
        a = (unsigned(bytes[pc]) << 8) | bytes[pc + 1];
        pc += 2;
        if (dispatch.operands[op] > 1) {
            b = (unsigned(bytes[pc]) << 8) | bytes[pc + 1];
            pc += 2;
        }
    }

    switch (static_cast<ESVmOpcode>(op)) {
    case OP_NUM:
        if (a >= code->numbers.size())
            invalidInstruction(code, at);
        push(ESValue::fromNumber(code->numbers[a]));
        break;
    case OP_NUM_0:
        push(ESValue::fromNumber(0));
        break;
    case OP_NUM_1:
        push(ESValue::fromNumber(1));
        break;
    case OP_NUM_2:
        push(ESValue::fromNumber(2));
        break;
    case OP_NUM_3:
        push(ESValue::fromNumber(3));
        break;
    case OP_NUM_4:
        push(ESValue::fromNumber(4));
        break;
    case OP_NUM_M1:
        push(ESValue::fromNumber(-1));
        break;
    case OP_NULL:
        push(g_null);
        break;
    case OP_TRUE:
        push(g_true);
        break;
    case OP_FALSE:
        push(g_false);
        break;
    case OP_UNDEFINED:
        push(g_undefined);
        break;
    case OP_THIS:
        push(ESValue::fromObject(thisObject));
        break;
    case OP_STR:
        push(ESValue::fromString(stringAt(a, at)));
        break;
    case OP_NEW:
    case OP_NEWA: {
        const int n = op == OP_NEW ? 0 : int(a);
        if (n > stackDepth)
            invalidInstruction(code, at);
        const ESValue f = accumulator;
        if (f.kind != ESValue::Object || !f.object->constructClosure)
            throwTypeError(QStringLiteral("new must be given a constructor object"));
        ESObject *o = construct(f.object, n, stack + stackDepth - n);
        stackDepth -= n;
        accumulator = ESValue::fromObject(o);
        break;
    }
    case OP_DROP:
        pop();
        break;
    case OP_DUP:
        push(accumulator);
        break;
    case OP_VOID:
        accumulator = g_undefined;
        break;
    case OP_TYPEOF: {
        const TypeNames &t = typeNames();
        ESString *name;
        switch (accumulator.kind) {
        case ESValue::Undefined:
            name = t.undefinedName;
            break;
        case ESValue::Null:
            name = t.objectName;
            break;
        case ESValue::Boolean:
            name = t.booleanName;
            break;
        case ESValue::Number:
            name = t.numberName;
            break;
        case ESValue::Text:
        case ESValue::String:
            name = t.stringName;
            break;
        case ESValue::Object:
            name = accumulator.object->callClosure ? t.functionName : t.objectName;
            break;
        default:
            throw ESFatalError(QStringLiteral("bad type in typeof"));
        }
        accumulator = ESValue::fromString(name);
        break;
    }
    case OP_ENUM:
        accumulator = ESValue::fromObject(mkenumeration(ToObject(accumulator).object));
        break;
    case OP_NEXT: {
        if (accumulator.kind != ESValue::Object)
            throw ESFatalError(QStringLiteral("tos isn't a property object"));
        ESObject *e = accumulator.object;
        const double index = ToNumber(get(e, g_indexString));
        const double count = ToNumber(get(e, g_lengthString));
        if (index < count) {
            put(e, g_indexString, ESValue::fromNumber(index + 1));
            const ESValue *name = e->hasElements ? e->denseElement(std::uint32_t(index)) : nullptr;
            accumulator = name ? *name : get(e, ESStringPool::number(std::uint32_t(index)));
            pc = std::int32_t(a);
        } else {
            pop();
        }
        break;
    }
    case OP_CLOSURE:
        if (a >= code->functions.size())
            invalidInstruction(code, at);
        push(ESValue::fromObject(mkfunction(code->functions[a])));
        break;
    case OP_MKARRAY: {
        const int n = int(a);
        if (n > 0 && n - 1 > stackDepth)
            invalidInstruction(code, at);
        ESObject *array = mkobj(arrayPrototype, arrayClass);
        put(array, g_lengthString, ESValue::fromNumber(n));
        if (n == 0) {
            push(ESValue::fromObject(array));
            break;
        }
        // Element n-1 is the accumulator, the others lie below it.
        const ESValue *below = stack + stackDepth - (n - 1);
        array->elements.assign(below, below + (n - 1));
        array->elements.push_back(accumulator);
        stackDepth -= n - 1;
        accumulator = ESValue::fromObject(array);
        break;
    }
    case OP_NEWOBJ:
        push(ESValue::fromObject(mkobj(objectPrototype, objectClass)));
        break;
    case OP_NEWSCOPE:
        push(ESValue::fromObject(mkobj(nullptr, objectClass)));
        break;
    case OP_WITH: {
        const ESValue o = ToObject(accumulator);
        ESObject *cell = mkobj();
        cell->prototype = scopeChain;
        cell->value = o;
        scopeChain = cell;
        pop();
        break;
    }
    case OP_ENDWITH:
        if (scopeChain)
            scopeChain = scopeChain->prototype;
        break;
    case OP_INITF: {
        const ESValue o = ToObject(stack[stackDepth - 1]);
        put(o.object, stringAt(a, at), accumulator);
        pop();
        break;
    }
    case OP_CALLW: {
        ESValue f;
        ESObject *where = dynamicGet(stringAt(a, at), f);
        // An activation object is never a this value: calls of outer functions by name get
        // the global object.
        if (where->esClass == activationClass)
            where = global;
        callWithAccumulator(f, where, int(b));
        break;
    }
    case OP_CALLF: {
        // A text's wrapper for a method call keeps the text (ToObject would intern it, and
        // the pool keeps what it interns for the life of the process).
        const ESValue o = accumulator.kind == ESValue::Text ? CoerceToObj(accumulator) : ToObject(accumulator);
        const ESValue f = get(o.object, stringAt(a, at));
        callValue(f, o.object, int(b));
        break;
    }
    case OP_CALLG:
        callWithAccumulator(globalSlot(a, at), global, int(b));
        break;
    case OP_CALLA:
        callWithAccumulator(frameArguments[a], global, int(b));
        break;
    case OP_CALLAM:
        callWithAccumulator(activationEntry(a, at), global, int(b));
        break;
    case OP_CALLL:
        callWithAccumulator(frameArguments[frameCount + std::int32_t(a)], global, int(b));
        break;
    case OP_CALLLM:
        callWithAccumulator(activationEntry(unsigned(frameCount) + a, at), global, int(b));
        break;
    case OP_CALLX: {
        ESString *key = toEString(accumulator);
        const ESValue o = ToObject(stack[stackDepth - 1]);
        pop();
        const ESValue f = get(o.object, key);
        callValue(f, o.object, int(a));
        break;
    }
    case OP_CALLV: {
        const ESValue f = accumulator;
        callValue(f, global, int(a));
        break;
    }
    case OP_GETW: {
        ESValue v;
        dynamicGet(stringAt(a, at), v);
        push(v);
        break;
    }
    case OP_GETF: {
        // The length of a string needs no wrapper: the String class answers it before any
        // property.
        if (accumulator.isString() && stringAt(a, at) == g_lengthString) {
            accumulator = ESValue::fromNumber(double(accumulator.stringText().size()));
            break;
        }
        const ESValue o = accumulator.kind == ESValue::Text ? CoerceToObj(accumulator) : ToObject(accumulator);
        accumulator = get(o.object, stringAt(a, at));
        break;
    }
    case OP_GETG:
        push(globalSlot(a, at));
        break;
    case OP_GETA:
        push(frameArguments[a]);
        break;
    case OP_GETL:
        push(frameArguments[frameCount + std::int32_t(a)]);
        break;
    case OP_GETAM:
        push(activationEntry(a, at));
        break;
    case OP_GETLM:
        push(activationEntry(unsigned(frameCount) + a, at));
        break;
    case OP_GETX: {
        std::uint32_t index;
        if (indexedAccess(stack[stackDepth - 1], accumulator, index)) {
            accumulator = getElement(stack[--stackDepth].object, index);
            break;
        }
        const ESValue o = ToObject(stack[stackDepth - 1]);
        ESString *key = toEString(accumulator);
        pop();
        accumulator = get(o.object, key);
        break;
    }
    case OP_PUTW:
        dynamicPut(stringAt(a, at), accumulator);
        pop();
        break;
    case OP_PUTF: {
        const ESValue o = ToObject(accumulator);
        put(o.object, stringAt(a, at), stack[stackDepth - 1]);
        drop(2);
        break;
    }
    case OP_PUTG:
        globalSlot(a, at) = accumulator;
        pop();
        break;
    case OP_PUTA:
        frameArguments[a] = accumulator;
        pop();
        break;
    case OP_PUTL:
        frameArguments[frameCount + std::int32_t(a)] = accumulator;
        pop();
        break;
    case OP_PUTAM:
        activationEntry(a, at) = accumulator;
        pop();
        break;
    case OP_PUTLM:
        activationEntry(unsigned(frameCount) + a, at) = accumulator;
        pop();
        break;
    case OP_PUTX: {
        std::uint32_t index;
        if (indexedAccess(stack[stackDepth - 1], accumulator, index)) {
            putIndexed(stack[stackDepth - 1].object, index, stack[stackDepth - 2]);
            drop(3);
            break;
        }
        const ESValue o = ToObject(stack[stackDepth - 1]);
        ESString *key = toEString(accumulator);
        put(o.object, key, stack[stackDepth - 2]);
        drop(3);
        break;
    }
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    case OP_BITAND:
    case OP_BITOR:
    case OP_BITXOR:
    case OP_SHL:
    case OP_SHR:
    case OP_USHR: {
        secondRegister = stack[stackDepth - 1];
        // Two numbers need no conversion: the common case of loops and counters.
        if (secondRegister.kind == ESValue::Number && accumulator.kind == ESValue::Number
            && (op == OP_ADD || op == OP_SUB || op == OP_MUL || op == OP_DIV || op == OP_MOD)) {
            const double l = secondRegister.number;
            const double r = accumulator.number;
            --stackDepth;
            accumulator = ESValue::fromNumber(op == OP_ADD   ? l + r
                                              : op == OP_SUB ? l - r
                                              : op == OP_MUL ? l * r
                                              : op == OP_DIV ? l / r
                                                             : esRemainder(l, r));
            break;
        }
        const ESValue r = arithmetic(op, secondRegister, accumulator);
        --stackDepth;
        accumulator = r;
        break;
    }
    case OP_ADDX:
    case OP_SUBX:
    case OP_MULX:
    case OP_DIVX:
    case OP_MODX:
    case OP_BITANDX:
    case OP_BITORX:
    case OP_BITXORX:
    case OP_SHLX:
    case OP_SHRX:
    case OP_USHRX: {
        // ... v o k -> ... n, with n = (property k of o) op v stored back.
        std::uint32_t index;
        if (indexedAccess(stack[stackDepth - 1], accumulator, index)) {
            ESObject *object = stack[stackDepth - 1].object;
            secondRegister = getElement(object, index);
            const ESValue n = arithmetic(op - 1, secondRegister, stack[stackDepth - 2]);
            putIndexed(object, index, n);
            stackDepth -= 2;
            accumulator = n;
            break;
        }
        const ESValue o = ToObject(stack[stackDepth - 1]);
        ESString *key = toEString(accumulator);
        secondRegister = get(o.object, key);
        const ESValue n = arithmetic(op - 1, secondRegister, stack[stackDepth - 2]);
        put(o.object, key, n);
        stackDepth -= 2;
        accumulator = n;
        break;
    }
    // The new value is computed before the slot is looked up again: converting an object
    // may run script code that adds properties and moves the table.
    case OP_INCG:
    case OP_DECG: {
        const double v = ToNumber(globalSlot(a, at)) + (op == OP_INCG ? 1 : -1);
        globalSlot(a, at) = ESValue::fromNumber(v);
        break;
    }
    case OP_INCA:
    case OP_DECA: {
        const double v = ToNumber(frameArguments[a]) + (op == OP_INCA ? 1 : -1);
        frameArguments[a] = ESValue::fromNumber(v);
        break;
    }
    case OP_INCL:
    case OP_DECL: {
        const double v = ToNumber(frameArguments[frameCount + std::int32_t(a)]) + (op == OP_INCL ? 1 : -1);
        frameArguments[frameCount + std::int32_t(a)] = ESValue::fromNumber(v);
        break;
    }
    case OP_INCM:
    case OP_DECAM: {
        const double v = ToNumber(activationEntry(a, at)) + (op == OP_INCM ? 1 : -1);
        activationEntry(a, at) = ESValue::fromNumber(v);
        break;
    }
    case OP_INCLM:
    case OP_DECLM: {
        const double v = ToNumber(activationEntry(unsigned(frameCount) + a, at)) + (op == OP_INCLM ? 1 : -1);
        activationEntry(unsigned(frameCount) + a, at) = ESValue::fromNumber(v);
        break;
    }
    case OP_PREINCX:
    case OP_POSTINCX:
    case OP_PREDECX:
    case OP_POSTDECX: {
        ESString *name = toEString(accumulator);
        ESValue v;
        dynamicGet(name, v);
        const double old = ToNumber(v);
        const double updated = old + (op == OP_PREINCX || op == OP_POSTINCX ? 1 : -1);
        dynamicPut(name, ESValue::fromNumber(updated));
        accumulator = ESValue::fromNumber(op == OP_PREINCX || op == OP_PREDECX ? updated : old);
        break;
    }
    case OP_PREINCP:
    case OP_POSTINCP:
    case OP_PREDECP:
    case OP_POSTDECP: {
        std::uint32_t index;
        if (indexedAccess(stack[stackDepth - 1], accumulator, index)) {
            ESObject *object = stack[stackDepth - 1].object;
            const double old = ToNumber(getElement(object, index));
            const double updated = old + (op == OP_PREINCP || op == OP_POSTINCP ? 1 : -1);
            putIndexed(object, index, ESValue::fromNumber(updated));
            --stackDepth;
            accumulator = ESValue::fromNumber(op == OP_PREINCP || op == OP_PREDECP ? updated : old);
            break;
        }
        const ESValue o = ToObject(stack[stackDepth - 1]);
        ESString *key = toEString(accumulator);
        const double old = ToNumber(get(o.object, key));
        const double updated = old + (op == OP_PREINCP || op == OP_POSTINCP ? 1 : -1);
        put(o.object, key, ESValue::fromNumber(updated));
        --stackDepth;
        accumulator = ESValue::fromNumber(op == OP_PREINCP || op == OP_PREDECP ? updated : old);
        break;
    }
    case OP_DELETEW:
        push(boolean(dynamicDelete(stringAt(a, at))));
        break;
    case OP_DELETEX: {
        std::uint32_t index;
        if (indexedAccess(stack[stackDepth - 1], accumulator, index)) {
            const bool deleted = deleteElement(stack[stackDepth - 1].object, index);
            --stackDepth;
            accumulator = boolean(deleted);
            break;
        }
        const ESValue o = ToObject(stack[stackDepth - 1]);
        ESString *key = toEString(accumulator);
        const bool deleted = deleteProperty(o.object, key);
        --stackDepth;
        accumulator = boolean(deleted);
        break;
    }
    case OP_LT:
    case OP_LE: {
        secondRegister = stack[stackDepth - 1];
        const bool r = lessThan(secondRegister, accumulator, op == OP_LE);
        --stackDepth;
        accumulator = boolean(r);
        break;
    }
    case OP_EQ:
    case OP_NE: {
        secondRegister = stack[stackDepth - 1];
        const bool r = equal(secondRegister, accumulator);
        --stackDepth;
        accumulator = boolean(op == OP_EQ ? r : !r);
        break;
    }
    case OP_IDENTITY: {
        secondRegister = stack[stackDepth - 1];
        const bool r = identical(secondRegister, accumulator);
        --stackDepth;
        accumulator = boolean(r);
        break;
    }
    case OP_LOGNOT:
        accumulator = boolean(!toBoolean(accumulator));
        break;
    case OP_BITNOT:
        accumulator = ESValue::fromNumber(~toInt32(accumulator));
        break;
    case OP_POS:
        accumulator = ESValue::fromNumber(ToNumber(accumulator));
        break;
    case OP_NEG:
        accumulator = ESValue::fromNumber(-ToNumber(accumulator));
        break;
    case OP_LOGAND:
        if (!toBoolean(accumulator))
            pc = std::int32_t(a);
        else
            pop();
        break;
    case OP_LOGOR:
        if (toBoolean(accumulator))
            pc = std::int32_t(a);
        else
            pop();
        break;
    case OP_J:
        pc = std::int32_t(a);
        break;
    case OP_JT:
    case OP_JF: {
        const bool t = toBoolean(accumulator);
        pop();
        if (t == (op == OP_JT))
            pc = std::int32_t(a);
        break;
    }
    case OP_JT_DROP:
        if (toBoolean(accumulator)) {
            drop(2);
            pc = std::int32_t(a);
        } else {
            pop();
        }
        break;
    case OP_JLT: {
        secondRegister = stack[stackDepth - 1];
        const bool r = secondRegister.kind == ESValue::Number && accumulator.kind == ESValue::Number
                           ? secondRegister.number < accumulator.number
                           : lessThan(secondRegister, accumulator, false);
        drop(2);
        if (r)
            pc = std::int32_t(a);
        break;
    }
    case OP_TRY:
        handlers.push_back(TryHandler{std::int32_t(a), stackDepth, accumulator, scopeChain});
        break;
    case OP_ENDTRY:
        if (handlers.empty())
            invalidInstruction(code, at);
        handlers.pop_back();
        break;
    case OP_THROW: {
        const ESValue thrown = accumulator;
        pop();
        throw ESException(thrown);
    }
    case OP_RET:
        return -1;
    case OP_RETU:
        push(g_undefined);
        return -1;
    case OP_INC:
    case OP_DEC:
    case OP_NIDENTITY:
        invalidInstruction(code, at);
    }
    return pc;
}

// Each handler keeps its own copy of the dispatch: merged into one shared jump, as the
// optimiser would otherwise do, the jump predicts far worse.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-crossjumping", "no-tree-tail-merge")))
#endif
void ESContext::run(ESCode *code, std::int32_t &start, std::vector<TryHandler> &handlers)
{
    // estmt gives the position to start from, and resumes at a handler's target after an
    // exception; the loop works on its own copy.
    std::int32_t pc = start;
    const std::uint8_t *const bytes = code->code.data();
    const std::int32_t length = code->length;

    // The instructions that cannot reach other code (no conversion of an object, no call, no
    // property access through a class) run on copies of the registers kept in locals: the
    // accumulator, the stack top and the poll counter. Every other instruction, and every case
    // of a quick one that could fail (a full stack, an operand out of range, an operand that
    // needs converting), stores the copies back and runs through step, so that the members are
    // exact wherever other code or an exception can see them.
    // A quick instruction leaves currentLine alone: at keeps its position (or is -1 when the
    // line is exact already), and the line is stored before anything can read it (the stop
    // poll, an error, an instruction of the general path).
    ESValue acc = accumulator;
    ESValue *sp = stack + stackDepth; // the first free entry
    ESValue *spLimit = stack + stackLimit;
    ESValue *localBase = frameArguments + frameCount; // the locals follow the parameters
    // The poll counter: instructions left until the next poll (the counter reaching a
    // multiple of 256), and the counter's value then.
    unsigned pollLeft = (0u - m_pollCounter) & 255u;
    unsigned pollAt = m_pollCounter + pollLeft;
    std::int32_t at = -1;
    int op = 0;

    auto store = [&] {
        accumulator = acc;
        stackDepth = std::int32_t(sp - stack);
        m_pollCounter = pollAt - pollLeft;
        if (at >= 0)
            currentLine = code->lines[std::size_t(at)];
    };
    auto load = [&] {
        acc = accumulator;
        sp = stack + stackDepth;
        spLimit = stack + stackLimit;
        localBase = frameArguments + frameCount;
        pollLeft = (0u - m_pollCounter) & 255u;
        pollAt = m_pollCounter + pollLeft;
    };
    // The 16-bit operand (high byte first) of the instruction at at.
    auto operand = [&] {
        std::uint16_t bigEndian;
        std::memcpy(&bigEndian, bytes + at + 1, sizeof bigEndian);
        return unsigned(qFromBigEndian(bigEndian));
    };

    if (m_stopped)
        return;

    // Threaded dispatch: every quick instruction decides the next one and jumps to its handler
    // itself, through a table by opcode byte made from this one (in the order of QuickHandler).
    // Bytes that may not execute lead to badInstruction, the other instructions to the general
    // path, which checks that the operands lie inside the code; a quick instruction with
    // operands checks that itself.
    static const void *const labels[] = {
        &&badInstruction, &&general, &&numSmall, &&numMinusOne, &&num, &&undefinedValue, &&dropTop, &&dupTop,
        &&getArgument, &&getLocal, &&putArgument, &&putLocal, &&incArgument, &&decArgument,
        &&incLocal, &&decLocal, &&add, &&sub, &&mul, &&div, &&mod, &&lt, &&le, &&jump,
        &&jumpTrue, &&jumpFalse, &&jumpLess, &&getGlobal, &&putGlobal, &&incGlobal, &&decGlobal,
    };
    static_assert(sizeof labels / sizeof *labels == QuickCount);
    static const LabelTable handler(labels);

#define ES_DISPATCH()                                                                  \
    do {                                                                               \
        if (pollLeft-- == 0)                                                           \
            goto pollNow;                                                              \
        if (pc >= length)                                                              \
            goto pastEnd;                                                              \
        at = pc;                                                                       \
        op = bytes[pc];                                                                \
        goto *handler.label[op];                                                       \
    } while (0)
// A quick instruction with one operand: both bytes must lie inside the code.
#define ES_OPERAND()                                                                   \
    do {                                                                               \
        if (length - at < 3)                                                           \
            goto badInstruction;                                                       \
    } while (0)
// The quick instruction, of size bytes, is done.
#define ES_NEXT(size)                                                                  \
    do {                                                                               \
        pc = at + (size);                                                              \
        ES_DISPATCH();                                                                 \
    } while (0)
// Pushes the accumulator, making v the new one, or takes the general path on a full stack.
#define ES_PUSH(v)                                                                     \
    do {                                                                               \
        if (sp >= spLimit)                                                             \
            goto general;                                                              \
        *sp++ = acc;                                                                   \
        acc = (v);                                                                     \
    } while (0)
// Two numbers combined into one: ... l r -> ... (l op r), kind is the result's kind (the
// accumulator holds a number already, so only the kind of a comparison changes it).
#define ES_NUMBERS(resultKind, expression)                                             \
    do {                                                                               \
        const ESValue &l = sp[-1];                                                     \
        if (l.kind != ESValue::Number || acc.kind != ESValue::Number)                  \
            goto general;                                                              \
        secondRegister = l;                                                            \
        const double x = l.number;                                                     \
        const double y = acc.number;                                                   \
        --sp;                                                                          \
        acc.number = (expression);                                                     \
        if (resultKind != ESValue::Number)                                             \
            acc.kind = resultKind;                                                     \
        ES_NEXT(1);                                                                    \
    } while (0)
// Adds delta to a parameter or local that holds a number.
#define ES_INCREMENT(base, delta)                                                      \
    do {                                                                               \
        ES_OPERAND();                                                                  \
        ESValue &v = (base)[operand()];                                                \
        if (v.kind != ESValue::Number)                                                 \
            goto general;                                                              \
        v.number += (delta);                                                           \
        ES_NEXT(3);                                                                    \
    } while (0)

    ES_DISPATCH();

pollNow:
    pollLeft = 255;
    pollAt += 256;
    store();
    if (!carryOnExecuting()) {
        m_stopped = true;
        return;
    }
    load();
    if (pc >= length)
        goto pastEnd;
    at = pc;
    op = bytes[pc];
    // A stop answered by code that the poll ran takes effect after this instruction, as after
    // any instruction that runs other code.
    if (m_stopped)
        goto general;
    goto *handler.label[op];

pastEnd:
    store();
    invalidInstruction(code, pc);

badInstruction:
    store();
    invalidInstruction(code, at);

numSmall:
    ES_PUSH(ESValue::fromNumber(op - OP_NUM_0));
    ES_NEXT(1);
numMinusOne:
    ES_PUSH(ESValue::fromNumber(-1));
    ES_NEXT(1);
num: {
    ES_OPERAND();
    const unsigned a = operand();
    if (a >= code->numbers.size())
        goto general;
    ES_PUSH(ESValue::fromNumber(code->numbers[a]));
    ES_NEXT(3);
}
undefinedValue:
    ES_PUSH(g_undefined);
    ES_NEXT(1);
dropTop:
    acc = *--sp;
    ES_NEXT(1);
dupTop:
    ES_PUSH(acc);
    ES_NEXT(1);
getArgument:
    ES_OPERAND();
    ES_PUSH(frameArguments[operand()]);
    ES_NEXT(3);
getLocal:
    ES_OPERAND();
    ES_PUSH(localBase[operand()]);
    ES_NEXT(3);
putArgument:
    ES_OPERAND();
    frameArguments[operand()] = acc;
    acc = *--sp;
    ES_NEXT(3);
putLocal:
    ES_OPERAND();
    localBase[operand()] = acc;
    acc = *--sp;
    ES_NEXT(3);
incArgument:
    ES_INCREMENT(frameArguments, 1);
decArgument:
    ES_INCREMENT(frameArguments, -1);
incLocal:
    ES_INCREMENT(localBase, 1);
decLocal:
    ES_INCREMENT(localBase, -1);
add:
    ES_NUMBERS(ESValue::Number, x + y);
sub:
    ES_NUMBERS(ESValue::Number, x - y);
mul:
    ES_NUMBERS(ESValue::Number, x * y);
div:
    ES_NUMBERS(ESValue::Number, x / y);
mod:
    ES_NUMBERS(ESValue::Number, esRemainder(x, y));
lt:
    ES_NUMBERS(ESValue::Boolean, x < y ? 1.0 : 0.0);
le:
    ES_NUMBERS(ESValue::Boolean, x <= y ? 1.0 : 0.0);
jump:
    ES_OPERAND();
    pc = std::int32_t(operand());
    ES_DISPATCH();
jumpTrue:
jumpFalse: {
    // On a number or a boolean: the truth is its number's.
    ES_OPERAND();
    if (acc.kind != ESValue::Number && acc.kind != ESValue::Boolean)
        goto general;
    const bool t = !(acc.number == 0 || std::isnan(acc.number));
    acc = *--sp;
    pc = t == (op == OP_JT) ? std::int32_t(operand()) : at + 3;
    ES_DISPATCH();
}
jumpLess: {
    // ... l r -> ..., jumping when l < r.
    ES_OPERAND();
    const ESValue &l = sp[-1];
    if (l.kind != ESValue::Number || acc.kind != ESValue::Number)
        goto general;
    secondRegister = l;
    const bool r = l.number < acc.number;
    sp -= 2;
    acc = *sp;
    pc = r ? std::int32_t(operand()) : at + 3;
    ES_DISPATCH();
}

getGlobal: {
    // The global object's property slots; a slot out of range is the general path's error.
    ES_OPERAND();
    const unsigned a = operand();
    if (int(a) >= global->properties.size())
        goto general;
    ES_PUSH(global->properties[int(a)].value);
    ES_NEXT(3);
}
putGlobal: {
    ES_OPERAND();
    const unsigned a = operand();
    if (int(a) >= global->properties.size())
        goto general;
    global->properties[int(a)].value = acc;
    acc = *--sp;
    ES_NEXT(3);
}
incGlobal:
decGlobal: {
    ES_OPERAND();
    const unsigned a = operand();
    if (int(a) >= global->properties.size())
        goto general;
    ESValue &v = global->properties[int(a)].value;
    if (v.kind != ESValue::Number)
        goto general;
    v.number += op == OP_INCG ? 1 : -1;
    ES_NEXT(3);
}

general:
    if (dispatch.extent[op] > length - at)
        goto badInstruction;
    store();
    pc = step(code, pc, handlers);
    if (pc < 0)
        return;
    load();
    at = -1;
    if (m_stopped)
        return;
    ES_DISPATCH();
#undef ES_INCREMENT
#undef ES_OPERAND
#undef ES_NUMBERS
#undef ES_PUSH
#undef ES_NEXT
#undef ES_DISPATCH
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
        // Not even the error object fits: the completion still says that the run failed.
        completion.value = g_undefined;
    }
    return completion;
}
