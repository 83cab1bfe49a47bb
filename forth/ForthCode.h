// Forth code (linked lists of self-executing elements), data areas, the stacks and the context
// that holds one running Forth system.
#pragma once

#include "forth/ForthCell.h"
#include "forth/ForthException.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class FSContext;
class WordList;
class Source;
class FileSource;

// A source position: column in the line, line (from 1 in files, 0 for strings), file name.
struct FSCoordinate {
    int column = 0;
    int line = 0;
    QString file;
};

// What the run loop may do for an element without calling its execute: the hot primitives and
// run-time elements, whose classes are in ForthFastWords.h and ForthElements.h. none means the
// virtual execute. A class that overrides execute must leave op at none or set its own op.
// The ops after count are pairs and triples: the element runs its own op and those of the one or
// two elements after it in one step (see PCFA::addPcode). unlisted is the op of an element that
// was never appended to a code list (a definition run by itself), which runs as its runner's op;
// jump is a branch whose landing place is its step (see PCFA::close).
#define FORTH_FAST_OPS(OP)                                                                          \
    OP(none) OP(label) OP(colon) OP(literal) OP(constant) OP(branch) OP(zeroBranch) OP(loop)         \
    OP(loopIndex) OP(dup) OP(over) OP(swap) OP(drop) OP(nip) OP(twoDrop) OP(plus) OP(minus)          \
    OP(onePlus) OP(oneMinus) OP(twoStar) OP(lessThan) OP(equals) OP(fetch) OP(store) OP(count)       \
    OP(literalPlus) OP(literalMinus) OP(literalLess) OP(lessBranch) OP(equalsBranch)                 \
    OP(fetchBranch) OP(indexPlus) OP(overPlus) OP(plusStore) OP(literalLength) OP(literalLessBranch) \
    OP(jump) OP(unlisted)

enum class FastOp : std::uint8_t {
#define FORTH_FAST_OP_ENUM(name) name,
    FORTH_FAST_OPS(FORTH_FAST_OP_ENUM)
#undef FORTH_FAST_OP_ENUM
};

// The root of all code. A code list is a chain through next; running an element is its execute.
class pcode
{
public:
    pcode() = default;
    explicit pcode(FastOp fast) : op(fast) {}
    pcode(const pcode &) = delete;
    pcode &operator=(const pcode &) = delete;
    virtual ~pcode() = default;

    // Raises -265 with the name: an element without a run-time behaviour on this host.
    virtual void execute(FSContext *context);
    // The parameter field; -1 "<name>does not have a PFA" when there is none.
    virtual pcode *getPFA();
    // -1 "no CFA" unless the element is a definition.
    virtual X getCFA();
    // -268 with the name unless the element has a store method.
    virtual pcode *getToMethod();

    void setPFA(pcode *p) { pfa = p; }

    pcode *pfa = nullptr;
    QString name;
    pcode *next = nullptr;
    FSCoordinate where;
    // What the run loop executes for this element: the element itself, or for a compiled call
    // the code it calls, when running that directly has the same effect (one dispatch less).
    pcode *runner = this;
    // The next element that does something (labels and calls of empty definitions do not),
    // else the next element: what the run loop goes on at. Kept by PCFA::addPcode.
    pcode *step = nullptr;
    // step's step (null when step is), which the run loop loads one element ahead.
    pcode *after = nullptr;
    FastOp op = FastOp::none;
    // What the run loop does for this element in its code list: its runner's op, or a pair
    // with the element at step, and the run loop's handler of that op. Set by PCFA::addPcode.
    FastOp run = FastOp::unlisted;
    void *handler = nullptr;
};

// A place in a code list that branches jump to; executing it does nothing.
class PLabel : public pcode
{
public:
    PLabel() : pcode(FastOp::label) {}
    void execute(FSContext *) override {}
    int flags = 0;
};

// A named definition owning a code list.
class PCFA : public PLabel
{
public:
    static constexpr int immediateFlag = 2;

    PCFA() { op = FastOp::colon; }
    void execute(FSContext *context) override;
    X getCFA() override { return X::codeAddress(this); }
    pcode *getToMethod() override;

    // Appends to the code list; -270 with the name when the definition is closed.
    void addPcode(pcode *p);
    // Seals the definition, appending the exit label when EXIT made one.
    void close();
    // Compiles the branch of EXIT into the definition being built.
    void exit(FSContext *context);
    int nextLocal() { return localCount++; }
    void addLocus() {}

    bool isImmediate() const { return (flags & immediateFlag) != 0; }

    int localCount = 0;
    pcode *first = nullptr;
    pcode *last = nullptr;
    // The last element that does something and the one before it, the last that may pair with
    // the element appended after it (null after a label, which a branch may land behind) and the
    // one before that.
    pcode *lastActive = nullptr;
    pcode *beforeActive = nullptr;
    pcode *lastPairable = nullptr;
    pcode *beforePairable = nullptr;
    PLabel *exitLabel = nullptr;
    pcode *toMethod = nullptr;
    PCFA *vocabulary = nullptr;
    bool closed = false;
    // Set by addDictionary: the code list is one primitive, which a compiled call may run
    // directly (the same effect as running the list, without the nested run loop).
    pcode *primitive = nullptr;
};

class PColonChild : public PCFA
{
};

class PColonNonameChild : public PCFA
{
public:
    PColonNonameChild() { name = QStringLiteral("(NONAME-CHILD)"); }
};

class PDoesChild : public PCFA
{
};

class PConstantChild : public PCFA
{
public:
    PConstantChild() { op = FastOp::constant; }
    void execute(FSContext *context) override;
    X constant;
};

class PValueChild : public PCFA
{
public:
    PValueChild() { op = FastOp::none; }
    // Pushes the value's content: runs the address method, then fetches.
    void execute(FSContext *context) override;
    PCFA *addressMethod = nullptr;
};

class PLocalChild : public PCFA
{
public:
    PLocalChild() { op = FastOp::none; }
    void execute(FSContext *context) override; // -1 "local variable execution not supported"
    pcode *getToMethod() override { return toMethod; }
    int localNumber = 0;
};

class PPrivateCFA : public PCFA
{
};

// A named data area: a growable array of cells and its allocation mark.
class PMemory : public PLabel
{
public:
    explicit PMemory(const QString &areaName);

    // The address of the old mark, then the mark moves by n cells (negative gives cells back).
    X allot(int n);
    X here() { return X(unsigned(m_here), this); }
    // -9 "cell fetch outside allotted region" unless 0 <= index < here.
    virtual X fetch(int index) const;
    // -9 "cell store outside allotted region" unless 0 <= index < here.
    virtual void store(int index, X &x);

    int hereIndex() const { return m_here; }
    int size() const { return int(cells.size()); }

    std::vector<X> cells;

private:
    int m_here = 0;
};

class PHMemory : public PMemory
{
public:
    using PMemory::PMemory;
};

class PIMemory : public PMemory
{
public:
    using PMemory::PMemory;
};

class PUMemory : public PMemory
{
public:
    using PMemory::PMemory;
};

// Gives the context an anonymous current data area "(ANON#n)" when it has none.
void create_data_area(FSContext *context);

// A fixed stack of 512 cells. A full push raises -4, an empty pop -3.
class Stack
{
public:
    static constexpr int capacity = 512;

    [[gnu::always_inline]] void push(const X &x)
    {
        if (m_depth >= capacity)
            overflow();
        m_cells[std::size_t(m_depth++)] = x;
    }
    [[gnu::always_inline]] void push(X &&x)
    {
        if (m_depth >= capacity)
            overflow();
        m_cells[std::size_t(m_depth++)] = std::move(x);
    }
    // Pushes an integer without making a cell first.
    [[gnu::always_inline]] void pushInteger(std::int64_t v)
    {
        if (m_depth >= capacity)
            overflow();
        m_cells[std::size_t(m_depth++)].setInteger(v);
    }
    // The cell's place keeps its kind and number; a string moves out with the cell.
    [[gnu::always_inline]] X pop()
    {
        if (m_depth <= 0)
            underflow();
        return std::move(m_cells[std::size_t(--m_depth)]);
    }
    // The two top cells when both are integers, else null: the arithmetic words' fast path,
    // which leaves the result in the lower one and drops the top with dropInteger.
    [[gnu::always_inline]] X *topIntegers()
    {
        if (m_depth < 2)
            return nullptr;
        X *p = &m_cells[std::size_t(m_depth - 2)];
        return p[0].kind == XKind::lit && p[1].kind == XKind::lit ? p : nullptr;
    }
    // Drops a top cell known to be an integer.
    void dropInteger() { --m_depth; }
    // The lowest of the n top cells (the top is at [n - 1]) when there are n, else null: the
    // fast paths that work in place. discard(n) then forgets cells they moved from or consumed.
    [[gnu::always_inline]] X *top(int n) { return m_depth >= n ? &m_cells[std::size_t(m_depth - n)] : nullptr; }
    void discard(int n) { m_depth -= n; }
    // Pops an integer: -3 on an empty stack, -24 for another kind (the cell is gone then).
    [[gnu::always_inline]] std::int64_t popInteger()
    {
        if (m_depth <= 0)
            underflow();
        X &x = m_cells[std::size_t(--m_depth)];
        return x.lit();
    }
    int depth() const { return m_depth; }
    // The cell array, bottom first: the run loop keeps its own top pointer into it and puts
    // the depth back with set_depth before anything else looks at the stack.
    X *cells() { return m_cells.data(); }
    // Callers pass a recorded depth from 0 to 512; cells above the old depth show what was
    // last stored there.
    void set_depth(int d) { m_depth = d; }
    // The cell n places below the top; -24 unless 0 <= n < depth.
    X &pick(int n)
    {
        if (n < 0 || n >= m_depth)
            outside();
        return m_cells[std::size_t(m_depth - 1 - n)];
    }

private:
    [[noreturn]] static void overflow();  // -4
    [[noreturn]] static void underflow(); // -3
    [[noreturn]] static void outside();   // -24

    std::array<X, capacity> m_cells;
    int m_depth = 0;
};

// The compile-time records of unfinished control structures.
class CSEntry
{
public:
    virtual ~CSEntry() = default;
    virtual void rtti() {}
};

class CSOrig : public CSEntry
{
public:
    explicit CSOrig(PLabel *l) : label(l) {}
    PLabel *label;
};

class CSDest : public CSEntry
{
public:
    explicit CSDest(PLabel *l) : label(l) {}
    PLabel *label;
};

class CSDoSys : public CSEntry
{
public:
    CSDoSys(PLabel *leave, PLabel *start) : leaveLabel(leave), startLabel(start) {}
    PLabel *leaveLabel;
    PLabel *startLabel;
};

class CSColonSys : public CSEntry
{
};

class CSCaseSys : public CSEntry
{
public:
    explicit CSCaseSys(PLabel *end) : endLabel(end) {}
    PLabel *endLabel;
};

class CSOfSys : public CSEntry
{
public:
    // Makes the clause's label and compiles the clause's test into the definition being built.
    explicit CSOfSys(FSContext *context);
    PLabel *label;
};

// 100 slots. A push onto a full stack raises -22 "control stack overflow".
class ControlStack
{
public:
    static constexpr int capacity = 100;

    void push(CSEntry *e);
    CSEntry *pop();         // -22 "control stack underflow"
    CSEntry *pick(int n);   // -22 "CS-PICK outside stack"
    // The distance from the top of the nth entry (from 1) of exactly this dynamic type, or -1.
    int find(const std::type_info &type, int nth) const;
    int depth() const { return count; }
    void clear() { count = 0; }

    int count = 0;

private:
    std::array<CSEntry *, capacity> m_slots{};
};

// One running DO loop.
struct Loop {
    std::int64_t index;
    std::int64_t limit;
    pcode *restart;
};

// Where the context's output and diagnostics go.
class RazazOrodozMessageInterface
{
public:
    virtual ~RazazOrodozMessageInterface() = default;
    virtual void output(const QString &text) = 0;
    virtual void message(const QString &text) = 0;
    virtual void message(const FSCoordinate &where, const QString &text) = 0;
};

// One Forth system.
class FSContext
{
public:
    static constexpr int maxWordLists = 8;
    static constexpr int maxOrder = 8;
    // Nesting of definitions, includes and CATCH frames at which -5 "return stack overflow" is
    // raised (each level is a nested call of the host, whose stack must not run out).
    static constexpr int maxCallDepth = 2000;
    // Running DO loops at which -7 "loop stack overflow" is raised.
    static constexpr int maxLoops = 1024;

    FSContext() = default;
    ~FSContext();
    FSContext(const FSContext &) = delete;
    FSContext &operator=(const FSContext &) = delete;

    // Makes an object that lives as long as the context: definitions, elements, labels, data
    // areas, control-stack entries, word lists and file sources are all made this way, so that
    // code compiled earlier may keep pointing at them.
    template<class T, class... A>
    T *make(A &&...args)
    {
        T *object = new T(std::forward<A>(args)...);
        m_owned.emplace_back(object);
        return object;
    }

    // Appends to definition: -256 without one, -270 with its name when it is closed.
    void compile(pcode *p);
    void checkDefinitionOpen();
    // -14 while interpreting.
    void ensureCompilationMode();
    void closeDefinition();
    // Runs the code list that starts at p, with ip remembered before and put back after.
    void call(pcode *p);

    // Counts a nested run of code; -5 "return stack overflow" past maxCallDepth.
    void enterNesting()
    {
        if (++callDepth > maxCallDepth) {
            --callDepth;
            throw ForthException(-5);
        }
    }
    void leaveNesting() { --callDepth; }

    // Charges new cells of data space against cellLimit: -9 "data space exhausted" past it.
    void chargeCells(std::int64_t cells);
    // Charges the characters of a string a word builds against stringLimit: -17 past it.
    void chargeCharacters(std::int64_t characters);
    // Counts steps of the run against stepLimit (0: no limit): -28 when it is used up. Every
    // pollSteps steps keepRunning (when set) is asked; false ends the run with -28 "user
    // interrupt", so that a console can pump events and let its user stop a line that loops.
    void countStep()
    {
        if (stepDue())
            checkSteps();
    }
    // Counts a step; true when checkSteps must look at it (a limit is set, or it is time to
    // poll).
    [[gnu::always_inline]] bool stepDue()
    {
        ++steps;
        return stepLimit != 0 || (steps & (pollSteps - 1)) == 0;
    }
    void checkSteps();
    // The value of steps at which the next stepDue is true.
    std::int64_t nextStepCheck() const { return stepLimit != 0 ? steps + 1 : (steps | (pollSteps - 1)) + 1; }
    static constexpr std::int64_t pollSteps = 4096;

    QList<FileSource *> files;
    std::vector<Loop> loops; // innermost at the back
    WordList *current = nullptr;
    WordList *forthList = nullptr;
    std::array<WordList *, maxOrder> order{};
    int orderDepth = 0;
    std::array<WordList *, maxWordLists> wordLists{};
    std::int64_t wordListCount = 0;
    bool variableBodies = true;
    PMemory *dataSpace = nullptr;
    WordList *locals = nullptr;
    PCFA *definition = nullptr;
    pcode *ip = nullptr;
    std::int64_t in = 0;
    std::int64_t state = 0;
    Source *source = nullptr;
    std::int64_t sourceId = 0;
    FSCoordinate wordWhere;
    Stack dataStack;
    Stack returnStack;
    ControlStack controlStack;
    RazazOrodozMessageInterface *messages = nullptr;

    int callDepth = 0;
    // Where the run loop goes on when the code list of a call it made in line ends (and the
    // element after that), by the nesting level of the call.
    struct Return {
        pcode *ip;
        pcode *after;
    };
    std::array<Return, maxCallDepth + 1> returns{};
    // Cells of data space the context may allot in all its areas together.
    std::int64_t cellLimit = std::int64_t(1) << 22;
    std::int64_t cellsUsed = 0;
    // Characters the words that build strings (,, STRING-ARG SPACES HTML-ESCAPE) may make in
    // the context's life: strings are shared, not counted when dropped, so this bounds what a
    // loop of concatenations can hold.
    std::int64_t stringLimit = std::int64_t(1) << 27;
    std::int64_t charactersUsed = 0;
    std::int64_t stepLimit = 0;
    std::int64_t steps = 0;
    std::function<bool()> keepRunning;

private:
    std::vector<std::shared_ptr<void>> m_owned;
};

// A guard for one level of nesting.
class NestingGuard
{
public:
    explicit NestingGuard(FSContext *c) : m_context(c) { c->enterNesting(); }
    ~NestingGuard() { m_context->leaveNesting(); }
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

private:
    FSContext *m_context;
};

// The run loop: runs the elements from start on until ip becomes null. A ForthException
// leaves it at once, without putting ip back. The hot elements run inline (their op), the rest
// through their execute.
void runCode(FSContext *context, pcode *start);

int getFSState(FSContext *context);
