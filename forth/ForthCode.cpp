#include "forth/ForthCode.h"

#include "forth/ForthElements.h"
#include "forth/ForthFastWords.h"
#include "forth/WordList.h"

#include <atomic>
#include <limits>

namespace {

ForthException invalidCombination()
{
    return ForthException(-24, QStringLiteral("invalid operand combination"));
}

bool sameArea(const X &a, const X &b)
{
    return a.is_data_addr() && b.is_data_addr() && a.seg == b.seg;
}

X moved(const X &address, std::int64_t n)
{
    return X(unsigned(std::uint32_t(address.value) + std::uint32_t(n)), address.seg);
}

std::int64_t wrappingSub(std::int64_t a, std::int64_t b)
{
    return std::int64_t(std::uint64_t(a) - std::uint64_t(b));
}

} // namespace

// ---- cells ----

void X::notLiteral()
{
    throw ForthException(-24, QStringLiteral("unrelocated literal required"));
}

double X::flt() const
{
    if (kind != XKind::flt)
        throw ForthException(-24, QStringLiteral("float required"));
    return fval;
}

QString X::str() const
{
    if (kind != XKind::str)
        throw ForthException(-24, QStringLiteral("string required"));
    return text();
}

const QString &X::emptyText()
{
    static const QString empty;
    return empty;
}

pcode *X::getCFA() const
{
    if (kind != XKind::code_addr)
        throw ForthException(-9, QStringLiteral("not a code address"));
    return code;
}

PMemory *X::data_segment() const
{
    if (kind != XKind::data_addr)
        throw ForthException(-9, QStringLiteral("not a data address"));
    return seg;
}

X X::fetch() const
{
    return data_segment()->fetch(int(index()));
}

void X::store(X x) const
{
    data_segment()->store(int(index()), x);
}

X X::addOther(const X &b) const
{
    if (kind == XKind::data_addr && b.kind == XKind::lit)
        return moved(*this, b.value);
    if (kind == XKind::lit && b.kind == XKind::data_addr)
        return moved(b, value);
    throw invalidCombination();
}

X X::subtractOther(const X &b) const
{
    if (kind == XKind::data_addr && b.kind == XKind::lit)
        return moved(*this, -b.value);
    if (sameArea(*this, b))
        return X((long long)(std::int64_t(index()) - std::int64_t(b.index())));
    throw invalidCombination();
}

X X::operator*(const X &b) const
{
    const std::int64_t x = lit();
    const std::int64_t y = b.lit();
    return X((long long)std::int64_t(std::uint64_t(x) * std::uint64_t(y)));
}

X X::operator/(const X &b) const
{
    const std::int64_t x = lit();
    const std::int64_t y = b.lit();
    if (y == 0)
        throw ForthException(-10);
    if (y == -1) // the most negative number divided by -1 wraps to itself
        return X((long long)wrappingSub(0, x));
    return X((long long)(x / y));
}

X X::operator%(const X &b) const
{
    const std::int64_t x = lit();
    const std::int64_t y = b.lit();
    if (y == 0)
        throw ForthException(-10);
    if (y == -1)
        return X(0);
    return X((long long)(x % y));
}

X X::bitwise(const X &b, int op) const
{
    auto apply = [op](std::int64_t x, std::int64_t y) -> std::int64_t {
        return op == 0 ? (x & y) : op == 1 ? (x | y) : (x ^ y);
    };
    if (kind == XKind::lit && b.kind == XKind::lit)
        return X((long long)apply(value, b.value));
    if (kind == XKind::data_addr && b.kind == XKind::lit)
        return X(unsigned(std::uint32_t(apply(std::int64_t(index()), b.value))), seg);
    if (kind == XKind::lit && b.kind == XKind::data_addr)
        return X(unsigned(std::uint32_t(apply(value, std::int64_t(b.index())))), b.seg);
    throw invalidCombination();
}

X X::operator&(const X &b) const
{
    return bitwise(b, 0);
}

X X::operator|(const X &b) const
{
    return bitwise(b, 1);
}

X X::operator^(const X &b) const
{
    return bitwise(b, 2);
}

bool X::equalOther(const X &b) const
{
    if (sameArea(*this, b))
        return index() == b.index();
    return false;
}

bool X::lessOther(const X &b) const
{
    if (sameArea(*this, b))
        return index() < b.index();
    throw invalidCombination();
}

QString dot(const X &x)
{
    switch (x.kind) {
    case XKind::str:
        return x.text();
    case XKind::flt:
        return QString::asprintf("%g", x.fval);
    case XKind::data_addr: {
        QString text = QStringLiteral("#<DATA-ADDRESS ") + x.seg->name;
        if (x.index() != 0)
            text += QLatin1Char('+') + QString::number(x.index());
        return text + QLatin1Char('>');
    }
    case XKind::code_addr:
        return QStringLiteral("#<CODE-ADDRESS %1>").arg(x.code->name);
    case XKind::lit:
    case XKind::none:
        break;
    }
    return QString::number(x.value);
}

// ---- code ----

void pcode::execute(FSContext *)
{
    throw ForthException(-265, name);
}

pcode *pcode::getPFA()
{
    if (!pfa)
        throw ForthException(-1, name + QStringLiteral("does not have a PFA"));
    return pfa;
}

X pcode::getCFA()
{
    throw ForthException(-1, QStringLiteral("no CFA"));
}

pcode *pcode::getToMethod()
{
    throw ForthException(-268, name);
}

namespace {

// Puts the nesting count back to where a run began when an exception leaves the run loop with
// calls it made in line still open (on a normal end they have all returned).
struct InlineCalls {
    FSContext *context;
    int depth;
    ~InlineCalls() { context->callDepth = depth; }
};

// What PPlus does in place: a + b into a when both are integers or one is an address and the
// other an integer (32-bit index arithmetic); false, with a unchanged, for other kinds.
[[gnu::always_inline]] inline bool addInPlace(X &a, const X &b)
{
    if (b.kind == XKind::lit) {
        if (a.kind == XKind::lit) {
            a.value = std::int64_t(std::uint64_t(a.value) + std::uint64_t(b.value));
            return true;
        }
        if (a.kind == XKind::data_addr) {
            a.value = std::int64_t(std::uint32_t(a.value) + std::uint32_t(b.value));
            return true;
        }
        return false;
    }
    if (b.kind == XKind::data_addr && a.kind == XKind::lit) {
        a.value = std::int64_t(std::uint32_t(b.value) + std::uint32_t(a.value));
        a.seg = b.seg;
        a.kind = XKind::data_addr;
        return true;
    }
    return false;
}

void *const *exportedHandlers = nullptr;

} // namespace

// The run loop is threaded: every handler ends in its own indirect jump to the next element's
// handler (labels as values), which the branch predictor follows far better than one shared
// switch. The data stack's top is kept in sp while the loop runs; sp is written back (SYNC)
// before anything that looks at the stack, may throw or calls out, and read again after (LOAD).
// Each handler does the common case in place and otherwise runs the element's class execute
// (qualified, so not virtual) on the written-back stack, which raises the errors with the
// stack as they leave it. Calls of colon definitions run in line: the element to go on at is
// kept in context->returns by nesting level, and the end of a list returns to it.
#if defined(__GNUC__) && !defined(__clang__)
// gcc would otherwise merge the handlers' identical jumps back into a few shared ones.
__attribute__((optimize("no-crossjumping", "no-gcse")))
#endif
void runCode(FSContext *context, pcode *start)
{
    using namespace forthwords;
    static void *const handlers[] = {
#define FORTH_FAST_OP_LABEL(name) &&op_##name,
        FORTH_FAST_OPS(FORTH_FAST_OP_LABEL)
#undef FORTH_FAST_OP_LABEL
    };
    if (!context) {
        // Asked for the handlers (see handlerOf).
        exportedHandlers = handlers;
        return;
    }
    pcode *const saved = context->ip;
    const InlineCalls calls{context, context->callDepth};
    Stack &stack = context->dataStack;
    X *const bottom = stack.cells();
    X *const roof = bottom + Stack::capacity;
    X *sp = bottom + stack.depth();
    // The step count, kept here too, and the count at which the context must look at it.
    std::int64_t steps = context->steps;
    std::int64_t checkAt = context->nextStepCheck();
    pcode *ip = start;
    // The element after ip, loaded one element ahead so that the loads along a code list overlap.
    pcode *ipn = nullptr;
    pcode *p = nullptr;
    pcode *r = nullptr;

    // ip moved elsewhere: the element after it, afresh.
#define MOVED() (ipn = ip ? ip->step : nullptr)
    // ip goes on to the element after it.
#define SKIP()                                                                                     \
    do {                                                                                           \
        pcode *skipped = ip;                                                                       \
        ip = ipn;                                                                                  \
        ipn = skipped->after;                                                                      \
    } while (0)
#define SYNC() (stack.set_depth(int(sp - bottom)), context->steps = steps)
#define LOAD() (sp = bottom + stack.depth(), steps = context->steps, checkAt = context->nextStepCheck())
#define HAS(n) (sp - bottom >= (n))
#define NEXT()                                                                                     \
    do {                                                                                           \
        p = ip;                                                                                    \
        if (!p) [[unlikely]]                                                                       \
            goto listEnd;                                                                          \
        ip = ipn;                                                                                  \
        ipn = p->after;                                                                            \
        r = p->runner;                                                                             \
        goto *p->handler;                                                                          \
    } while (0)
    // The element's own execute, on the written-back stack; it may move ip.
#define SLOW(Class)                                                                                \
    do {                                                                                           \
        SYNC();                                                                                    \
        context->ip = ip;                                                                          \
        static_cast<Class *>(r)->Class::execute(context);                                          \
        ip = context->ip;                                                                          \
        MOVED();                                                                                   \
        LOAD();                                                                                    \
    } while (0)
#define COUNT_STEP()                                                                               \
    do {                                                                                           \
        if (++steps >= checkAt) [[unlikely]] {                                                     \
            SYNC();                                                                                \
            context->checkSteps();                                                                 \
            LOAD();                                                                                \
        }                                                                                          \
    } while (0)

    // The first element may be one in no list (a definition), whose handler is not set.
    p = ip;
    if (!p)
        goto listEnd;
    ip = p->step;
    ipn = p->after;
    r = p->runner;
    goto *handlers[std::size_t(p->run)];

listEnd:
    if (context->callDepth > calls.depth) {
        const FSContext::Return &back = context->returns[std::size_t(context->callDepth--)];
        ip = back.ip;
        ipn = back.after;
        NEXT();
    }
    SYNC();
    context->ip = saved;
    return;

op_none:
    SYNC();
    context->ip = ip;
    r->execute(context);
    ip = context->ip;
    MOVED();
    LOAD();
    NEXT();
op_unlisted:
    goto *handlers[std::size_t(r->op)];
op_label:
    NEXT();
op_colon:
    // The nesting a nested run would count (-5 past the limit), then its step.
    if (context->callDepth >= FSContext::maxCallDepth) [[unlikely]] {
        SYNC();
        throw ForthException(-5);
    }
    context->returns[std::size_t(++context->callDepth)] = {ip, ipn};
    COUNT_STEP();
    ip = static_cast<PCFA *>(r)->first;
    MOVED();
    NEXT();
op_literal:
    if (sp != roof) [[likely]]
        *sp++ = static_cast<PLiteralChild *>(r)->literal;
    else
        SLOW(PLiteralChild);
    NEXT();
op_constant:
    if (sp != roof) [[likely]]
        *sp++ = static_cast<PConstantChild *>(r)->constant;
    else
        SLOW(PConstantChild);
    NEXT();
op_branch:
    COUNT_STEP();
    ip = static_cast<PBranch *>(r)->target->step;
    ipn = static_cast<PBranch *>(r)->target->after;
    NEXT();
op_jump:
    COUNT_STEP();
    NEXT();
op_zeroBranch: {
    COUNT_STEP();
    std::int64_t flag;
    if (HAS(1) && sp[-1].kind == XKind::lit) [[likely]] {
        flag = (--sp)->value;
    } else {
        SYNC();
        flag = stack.popInteger();
        LOAD();
    }
    if (flag == 0) {
        auto *branch = static_cast<PZBranch *>(r);
        ip = branch->landing ? branch->landing : branch->target->step;
        ipn = branch->target->after;
    }
    NEXT();
}
op_loop: {
    COUNT_STEP();
    if (context->loops.empty()) [[unlikely]] {
        SYNC();
        throwNoLoop();
    }
    Loop &frame = context->loops.back();
    const std::int64_t index = std::int64_t(std::uint64_t(frame.index) + 1);
    if (index < frame.limit) {
        frame.index = index;
        ip = frame.restart->step;
        ipn = frame.restart->after;
    } else {
        context->loops.pop_back();
    }
    NEXT();
}
op_loopIndex:
    if (sp != roof && !context->loops.empty()) [[likely]]
        (sp++)->setInteger(context->loops.back().index);
    else
        SLOW(PIRun);
    NEXT();
op_dup:
    if (HAS(1) && sp != roof) [[likely]] {
        *sp = sp[-1];
        ++sp;
    } else {
        SLOW(PDup);
    }
    NEXT();
op_over:
    if (HAS(2) && sp != roof) [[likely]] {
        *sp = sp[-2];
        ++sp;
    } else {
        SLOW(POver);
    }
    NEXT();
op_swap:
    if (HAS(2)) [[likely]]
        sp[-1].swap(sp[-2]);
    else
        SLOW(PSwap);
    NEXT();
op_drop:
    if (HAS(1)) [[likely]]
        (--sp)->forget();
    else
        SLOW(PDrop);
    NEXT();
op_nip:
    if (HAS(2)) [[likely]] {
        sp[-2] = std::move(sp[-1]);
        --sp;
    } else {
        SLOW(PNip);
    }
    NEXT();
op_twoDrop:
    if (HAS(2)) [[likely]] {
        sp[-1].forget();
        sp[-2].forget();
        sp -= 2;
    } else {
        SLOW(PTwoDrop);
    }
    NEXT();
op_plus:
    if (HAS(2) && addInPlace(sp[-2], sp[-1])) [[likely]]
        --sp;
    else
        SLOW(PPlus);
    NEXT();
op_minus:
    if (HAS(2) && sp[-1].kind == XKind::lit && sp[-2].kind == XKind::lit) [[likely]] {
        sp[-2].value = minusIntegers(sp[-2].value, sp[-1].value);
        --sp;
    } else {
        SLOW(PMinus);
    }
    NEXT();
op_onePlus:
    if (HAS(1) && sp[-1].kind == XKind::lit) [[likely]]
        sp[-1].value = std::int64_t(std::uint64_t(sp[-1].value) + 1);
    else
        SLOW(POnePlus);
    NEXT();
op_oneMinus:
    if (HAS(1) && sp[-1].kind == XKind::lit) [[likely]]
        sp[-1].value = std::int64_t(std::uint64_t(sp[-1].value) - 1);
    else
        SLOW(POneMinus);
    NEXT();
op_twoStar:
    if (HAS(1) && sp[-1].kind == XKind::lit) [[likely]]
        sp[-1].value = std::int64_t(std::uint64_t(sp[-1].value) << 1);
    else
        SLOW(PTwoStar);
    NEXT();
op_lessThan:
    if (HAS(2) && sp[-1].kind == XKind::lit && sp[-2].kind == XKind::lit) [[likely]] {
        sp[-2].value = lessIntegers(sp[-2].value, sp[-1].value);
        --sp;
    } else {
        SLOW(PLessThan);
    }
    NEXT();
op_equals:
    if (HAS(2) && sp[-1].kind == XKind::lit && sp[-2].kind == XKind::lit) [[likely]] {
        sp[-2].value = equalIntegers(sp[-2].value, sp[-1].value);
        --sp;
    } else {
        SLOW(PEquals);
    }
    NEXT();
op_fetch:
    // An address inside its area's allotted region takes the path of PMemory::fetch in place
    // (no area class overrides it); everything else the checked fetch.
    if (HAS(1) && sp[-1].kind == XKind::data_addr && sp[-1].index() < std::uint32_t(sp[-1].seg->hereIndex())) [[likely]]
        sp[-1] = sp[-1].seg->cells[sp[-1].index()];
    else
        SLOW(PFetch);
    NEXT();
op_store:
    if (HAS(2) && sp[-1].kind == XKind::data_addr && sp[-1].index() < std::uint32_t(sp[-1].seg->hereIndex())) [[likely]] {
        sp[-1].seg->cells[sp[-1].index()] = std::move(sp[-2]);
        sp -= 2;
    } else {
        SLOW(PStore);
    }
    NEXT();
op_count:
    if (HAS(1) && sp != roof && sp[-1].kind == XKind::str) [[likely]] {
        sp->setInteger(sp[-1].text().size());
        ++sp;
    } else {
        SLOW(PCount);
    }
    NEXT();

    // The pairs: p is the first element (r its runner), ip the second. Whatever the common case
    // does not cover runs as the first element alone, after which the second runs by itself.
    // Moves on to the second element, whose handler then runs as after a dispatch.
#define SECOND()                                                                                   \
    do {                                                                                           \
        r = ip->runner;                                                                            \
        SKIP();                                                                                    \
    } while (0)
#define PUSHED(element) ((element)->op == FastOp::literal ? static_cast<PLiteralChild *>(element)->literal : static_cast<PConstantChild *>(element)->constant)
op_literalPlus:
    if (HAS(1) && addInPlace(sp[-1], PUSHED(r))) [[likely]] {
        SKIP();
        NEXT();
    }
    goto *handlers[std::size_t(r->op)];
op_literalMinus: {
    const X &x = PUSHED(r);
    if (HAS(1) && sp[-1].kind == XKind::lit && x.kind == XKind::lit) [[likely]] {
        sp[-1].value = minusIntegers(sp[-1].value, x.value);
        SKIP();
        NEXT();
    }
    goto *handlers[std::size_t(r->op)];
}
op_literalLess: {
    const X &x = PUSHED(r);
    if (HAS(1) && sp[-1].kind == XKind::lit && x.kind == XKind::lit) [[likely]] {
        sp[-1].value = lessIntegers(sp[-1].value, x.value);
        SKIP();
        NEXT();
    }
    goto *handlers[std::size_t(r->op)];
}
op_lessBranch:
    if (HAS(2) && sp[-1].kind == XKind::lit && sp[-2].kind == XKind::lit) [[likely]] {
        sp[-2].value = lessIntegers(sp[-2].value, sp[-1].value);
        --sp;
        SECOND();
        goto op_zeroBranch;
    }
    goto op_lessThan;
op_equalsBranch:
    if (HAS(2) && sp[-1].kind == XKind::lit && sp[-2].kind == XKind::lit) [[likely]] {
        sp[-2].value = equalIntegers(sp[-2].value, sp[-1].value);
        --sp;
        SECOND();
        goto op_zeroBranch;
    }
    goto op_equals;
op_fetchBranch:
    if (HAS(1) && sp[-1].kind == XKind::data_addr && sp[-1].index() < std::uint32_t(sp[-1].seg->hereIndex())) [[likely]] {
        sp[-1] = sp[-1].seg->cells[sp[-1].index()];
        SECOND();
        goto op_zeroBranch;
    }
    goto op_fetch;
op_indexPlus:
    if (HAS(1) && !context->loops.empty() && addInPlace(sp[-1], X((long long)context->loops.back().index))) [[likely]] {
        SKIP();
        NEXT();
    }
    goto op_loopIndex;
op_overPlus:
    // OVER's copy lands where it did, then + takes it.
    if (HAS(2) && sp != roof && sp[-2].kind != XKind::str) [[likely]] {
        *sp = sp[-2];
        if (addInPlace(sp[-1], *sp)) {
            SKIP();
            NEXT();
        }
        goto op_over;
    }
    goto op_over;
op_plusStore:
    if (HAS(3) && addInPlace(sp[-2], sp[-1])) [[likely]] {
        --sp;
        SECOND();
        goto op_store;
    }
    goto op_plus;
op_literalLength: {
    // A string literal, COUNT and NIP: its length, with the cells above the top as those
    // three leave them, and no share of the text taken and given back.
    const X &x = PUSHED(r);
    if (x.kind == XKind::str && roof - sp >= 2) [[likely]] {
        const qsizetype length = x.text().size();
        sp[0].setInteger(length);
        sp[1].setInteger(length);
        ++sp;
        SKIP();
        SKIP();
        NEXT();
    }
    goto *handlers[std::size_t(r->op)];
}
op_literalLessBranch: {
    const X &x = PUSHED(r);
    if (HAS(1) && sp[-1].kind == XKind::lit && x.kind == XKind::lit) [[likely]] {
        sp[-1].value = lessIntegers(sp[-1].value, x.value);
        SKIP();
        SECOND();
        goto op_zeroBranch;
    }
    goto *handlers[std::size_t(r->op)];
}
#undef SECOND
#undef PUSHED
#undef COUNT_STEP
#undef SLOW
#undef NEXT
#undef HAS
#undef LOAD
#undef SYNC
#undef SKIP
#undef MOVED
}

void FSContext::checkSteps()
{
    if (stepLimit != 0 && steps > stepLimit)
        throw ForthException(-28, QStringLiteral("step limit reached"));
    if ((steps & (pollSteps - 1)) == 0 && keepRunning && !keepRunning())
        throw ForthException(-28);
}

void PCFA::execute(FSContext *context)
{
    NestingGuard nesting(context);
    context->countStep();
    runCode(context, first);
}

pcode *PCFA::getToMethod()
{
    if (!toMethod)
        throw ForthException(-268, name);
    return toMethod;
}

namespace {

// The op of the pair that the element running op and the one after it running second make, or
// none when they make none.
FastOp pairOf(FastOp op, FastOp second)
{
    switch (op) {
    case FastOp::literal:
    case FastOp::constant:
        return second == FastOp::plus    ? FastOp::literalPlus
               : second == FastOp::minus ? FastOp::literalMinus
               : second == FastOp::lessThan ? FastOp::literalLess
                                            : FastOp::none;
    case FastOp::lessThan:
        return second == FastOp::zeroBranch ? FastOp::lessBranch : FastOp::none;
    case FastOp::equals:
        return second == FastOp::zeroBranch ? FastOp::equalsBranch : FastOp::none;
    case FastOp::fetch:
        return second == FastOp::zeroBranch ? FastOp::fetchBranch : FastOp::none;
    case FastOp::loopIndex:
        return second == FastOp::plus ? FastOp::indexPlus : FastOp::none;
    case FastOp::over:
        return second == FastOp::plus ? FastOp::overPlus : FastOp::none;
    case FastOp::plus:
        return second == FastOp::store ? FastOp::plusStore : FastOp::none;
    default:
        return FastOp::none;
    }
}

// The op of the triple, or none.
FastOp tripleOf(FastOp op, FastOp second, FastOp third)
{
    if (op != FastOp::literal && op != FastOp::constant)
        return FastOp::none;
    if (second == FastOp::count && third == FastOp::nip)
        return FastOp::literalLength;
    if (second == FastOp::lessThan && third == FastOp::zeroBranch)
        return FastOp::literalLessBranch;
    return FastOp::none;
}

// The run loop's handler of an op.
void *handlerOf(FastOp op)
{
    static void *const *const handlers = (runCode(nullptr, nullptr), exportedHandlers);
    return handlers[std::size_t(op)];
}

void setRun(pcode *p, FastOp op)
{
    p->run = op;
    p->handler = handlerOf(op);
}

} // namespace

void PCFA::addPcode(pcode *p)
{
    if (closed)
        throw ForthException(-270, name);
    setRun(p, p->runner->op);
    p->step = nullptr;
    p->after = nullptr;
    // A label, or a call whose runner is one (an empty definition), does nothing: the elements
    // before it step over it to the next element that does something. Those that stepped to the
    // last element that does something (or the start) now have p after it.
    const bool active = p->run != FastOp::label;
    for (pcode *q = beforeActive ? beforeActive : first; q && q != lastActive; q = q->next)
        q->after = p;
    for (pcode *q = lastActive ? lastActive : first; q; q = q->next) {
        q->step = p;
        q->after = nullptr;
    }
    if (last)
        last->next = p;
    else
        first = p;
    last = p;
    if (!active) {
        // A branch may land behind a label (never behind a call of an empty definition), so
        // no pair reaches over one.
        if (p->op == FastOp::label)
            lastPairable = beforePairable = nullptr;
        return;
    }
    // A triple takes the place of the pair its first element made.
    if (lastPairable) {
        const FastOp pair = pairOf(lastPairable->runner->op, p->run);
        if (pair != FastOp::none)
            setRun(lastPairable, pair);
        const FastOp triple =
            beforePairable ? tripleOf(beforePairable->runner->op, lastPairable->runner->op, p->run) : FastOp::none;
        if (triple != FastOp::none)
            setRun(beforePairable, triple);
    }
    beforeActive = lastActive;
    lastActive = p;
    beforePairable = lastPairable;
    lastPairable = p;
}

namespace {

// Where a branch to the label lands, once that can no longer change: the label's step is an
// element that does something (a label at the end of its list may still get one), else null.
pcode *finalLanding(const pcode *label)
{
    pcode *to = label->step;
    return to && to->run != FastOp::label ? to : nullptr;
}

} // namespace

void PCFA::close()
{
    if (closed)
        return;
    if (exitLabel)
        addPcode(exitLabel);
    closed = true;
    // Nothing is appended any more, so the steps of the list are final: a branch whose label
    // has its landing place takes it as its own step (one load less on every jump), and so does
    // one to a label after the list's last element that does something (it ends the list).
    const pcode *trailing = lastActive ? lastActive->next : first;
    auto endsList = [trailing](const pcode *label) {
        for (const pcode *q = trailing; q; q = q->next) {
            if (q == label)
                return true;
        }
        return false;
    };
    for (pcode *q = first; q; q = q->next) {
        if (q->runner != q)
            continue;
        if (q->run == FastOp::branch) {
            const pcode *target = static_cast<PBranch *>(q)->target;
            pcode *to = finalLanding(target);
            if (to || endsList(target)) {
                q->step = to;
                setRun(q, FastOp::jump);
            }
        } else if (q->op == FastOp::zeroBranch) {
            static_cast<PZBranch *>(q)->landing = finalLanding(static_cast<PZBranch *>(q)->target);
        }
    }
    for (pcode *q = first; q; q = q->next)
        q->after = q->step ? q->step->step : nullptr;
}

void PCFA::exit(FSContext *context)
{
    if (!exitLabel)
        exitLabel = context->make<PLabel>();
    context->compile(context->make<PBranch>(exitLabel));
}

void PConstantChild::execute(FSContext *context)
{
    context->dataStack.push(constant);
}

void PValueChild::execute(FSContext *context)
{
    context->call(addressMethod);
    context->dataStack.push(context->dataStack.pop().fetch());
}

void PLocalChild::execute(FSContext *)
{
    throw ForthException(-1, QStringLiteral("local variable execution not supported"));
}

// ---- data areas ----

PMemory::PMemory(const QString &areaName) : cells(256)
{
    name = areaName;
}

X PMemory::allot(int n)
{
    const int old = m_here;
    const std::int64_t grown = std::int64_t(m_here) + n;
    // The index of a cell is a signed 32-bit number; the context's cell limit stops growth long
    // before this.
    if (grown > std::numeric_limits<int>::max() - 256 || grown < std::numeric_limits<int>::min())
        throw ForthException(-9, QStringLiteral("data space exhausted"));
    m_here = int(grown);
    if (m_here >= int(cells.size()))
        cells.resize(std::size_t(m_here) + 256);
    return X(unsigned(old), this);
}

X PMemory::fetch(int index) const
{
    if (index < 0 || index >= m_here)
        throw ForthException(-9, QStringLiteral("cell fetch outside allotted region"));
    return cells[std::size_t(index)];
}

void PMemory::store(int index, X &x)
{
    if (index < 0 || index >= m_here)
        throw ForthException(-9, QStringLiteral("cell store outside allotted region"));
    cells[std::size_t(index)] = x;
}

void create_data_area(FSContext *context)
{
    // Numbered across the whole process, whatever the context.
    static std::atomic<int> areas{0};
    if (context->dataSpace)
        return;
    context->chargeCells(256);
    context->dataSpace = context->make<PIMemory>(QStringLiteral("(ANON#%1)").arg(++areas));
}

// ---- stacks ----

void Stack::overflow()
{
    throw ForthException(-4);
}

void Stack::underflow()
{
    throw ForthException(-3);
}

void Stack::outside()
{
    throw ForthException(-24);
}

// ---- control stack ----

CSOfSys::CSOfSys(FSContext *context) : label(context->make<PLabel>())
{
    context->compile(context->make<POfBranch>(label));
}

void ControlStack::push(CSEntry *e)
{
    if (count >= capacity)
        throw ForthException(-22, QStringLiteral("control stack overflow"));
    m_slots[std::size_t(count++)] = e;
}

CSEntry *ControlStack::pop()
{
    if (count <= 0)
        throw ForthException(-22, QStringLiteral("control stack underflow"));
    return m_slots[std::size_t(--count)];
}

CSEntry *ControlStack::pick(int n)
{
    if (n < 0 || n >= count)
        throw ForthException(-22, QStringLiteral("CS-PICK outside stack"));
    return m_slots[std::size_t(count - 1 - n)];
}

int ControlStack::find(const std::type_info &type, int nth) const
{
    int seen = 0;
    for (int i = count - 1; i >= 0; --i) {
        if (typeid(*m_slots[std::size_t(i)]) == type && ++seen == nth)
            return count - 1 - i;
    }
    return -1;
}

// ---- context ----

FSContext::~FSContext() = default;

void FSContext::compile(pcode *p)
{
    checkDefinitionOpen();
    definition->addPcode(p);
}

void FSContext::checkDefinitionOpen()
{
    if (!definition)
        throw ForthException(-256);
    if (definition->closed)
        throw ForthException(-270, definition->name);
}

void FSContext::ensureCompilationMode()
{
    if (state == 0)
        throw ForthException(-14);
}

void FSContext::closeDefinition()
{
    if (definition) {
        definition->close();
        locals = nullptr;
    }
}

void FSContext::call(pcode *p)
{
    if (!p)
        return;
    NestingGuard nesting(this);
    runCode(this, p);
}

void FSContext::chargeCells(std::int64_t cells)
{
    if (cells <= 0)
        return;
    if (cells > cellLimit - cellsUsed)
        throw ForthException(-9, QStringLiteral("data space exhausted"));
    cellsUsed += cells;
}

void FSContext::chargeCharacters(std::int64_t characters)
{
    if (characters > stringLimit - charactersUsed)
        throw ForthException(-17, QStringLiteral("strings built beyond %1 characters").arg(stringLimit));
    charactersUsed += characters;
}

int getFSState(FSContext *context)
{
    return int(context->state);
}
