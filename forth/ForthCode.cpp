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

// Runs an element that may move ip (a branch, LOOP) inline, handing it the run loop's ip.
template<class T>
[[gnu::always_inline]] inline void runMovingIp(FSContext *context, pcode *element, pcode *&ip)
{
    context->ip = ip;
    static_cast<T *>(element)->T::execute(context);
    ip = context->ip;
}

} // namespace

void runCode(FSContext *context, pcode *start)
{
    using namespace forthwords;
    pcode *saved = context->ip;
    // The next element is kept here and given to context->ip only around the elements that
    // read or move it (execute calls and branches); the others never look at it.
    pcode *ip = start;
    // Each case is the qualified (non-virtual) execute of the element's class, so the compiler
    // inlines it here; the behaviour is the class's own.
    while (pcode *p = ip) {
        ip = p->next;
        pcode *r = p->runner;
        switch (r->op) {
        case FastOp::none:
            context->ip = ip;
            r->execute(context);
            ip = context->ip;
            break;
        case FastOp::label:
            break;
        case FastOp::colon: {
            context->ip = ip;
            NestingGuard nesting(context);
            context->countStep();
            runCode(context, static_cast<PCFA *>(r)->first);
            break;
        }
        case FastOp::literal:
            context->dataStack.push(static_cast<PLiteralChild *>(r)->literal);
            break;
        case FastOp::constant:
            context->dataStack.push(static_cast<PConstantChild *>(r)->constant);
            break;
        case FastOp::branch:
            runMovingIp<PBranch>(context, r, ip);
            break;
        case FastOp::zeroBranch:
            runMovingIp<PZBranch>(context, r, ip);
            break;
        case FastOp::loop:
            runMovingIp<PLoopRun>(context, r, ip);
            break;
        case FastOp::loopIndex:
            static_cast<PIRun *>(r)->PIRun::execute(context);
            break;
        case FastOp::dup:
            static_cast<PDup *>(r)->PDup::execute(context);
            break;
        case FastOp::over:
            static_cast<POver *>(r)->POver::execute(context);
            break;
        case FastOp::swap:
            static_cast<PSwap *>(r)->PSwap::execute(context);
            break;
        case FastOp::drop:
            static_cast<PDrop *>(r)->PDrop::execute(context);
            break;
        case FastOp::nip:
            static_cast<PNip *>(r)->PNip::execute(context);
            break;
        case FastOp::count:
            static_cast<PCount *>(r)->PCount::execute(context);
            break;
        case FastOp::twoDrop:
            static_cast<PTwoDrop *>(r)->PTwoDrop::execute(context);
            break;
        case FastOp::plus:
            static_cast<PPlus *>(r)->PPlus::execute(context);
            break;
        case FastOp::minus:
            static_cast<PMinus *>(r)->PMinus::execute(context);
            break;
        case FastOp::onePlus:
            static_cast<POnePlus *>(r)->POnePlus::execute(context);
            break;
        case FastOp::lessThan:
            static_cast<PLessThan *>(r)->PLessThan::execute(context);
            break;
        case FastOp::equals:
            static_cast<PEquals *>(r)->PEquals::execute(context);
            break;
        case FastOp::fetch:
            static_cast<PFetch *>(r)->PFetch::execute(context);
            break;
        case FastOp::store:
            static_cast<PStore *>(r)->PStore::execute(context);
            break;
        default:
            // Every op is one of the cases above: no range test before the jump.
            __builtin_unreachable();
        }
    }
    context->ip = saved;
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

void PCFA::addPcode(pcode *p)
{
    if (closed)
        throw ForthException(-270, name);
    if (last)
        last->next = p;
    else
        first = p;
    last = p;
}

void PCFA::close()
{
    if (closed)
        return;
    if (exitLabel)
        addPcode(exitLabel);
    closed = true;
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
