// The run-time elements that compiled code is made of: branches, calls, literals, the DO-loop
// and CASE run-times, and the few primitives that the compiling words place themselves.
// Branch targets are labels, which do nothing: a jump goes on at the element after its label.
#pragma once

#include "forth/ForthCode.h"

class PBranch : public pcode
{
public:
    explicit PBranch(pcode *t) : pcode(FastOp::branch), target(t) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        context->countStep();
        context->ip = target->step;
    }
    pcode *target;
};

// Pops an integer; branches when it is 0.
class PZBranch : public pcode
{
public:
    explicit PZBranch(pcode *t) : pcode(FastOp::zeroBranch), target(t) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        context->countStep();
        if (context->dataStack.popInteger() == 0)
            context->ip = target->step;
    }
    pcode *target;
    // target->step once that can no longer change (set by PCFA::close), else null.
    pcode *landing = nullptr;
};

// Runs the code list that begins at target (normally a definition).
class PCall : public pcode
{
public:
    explicit PCall(pcode *t);
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        // A built-in word's list is its one primitive: the same run without the nesting.
        if (m_primitive)
            return m_primitive->execute(context);
        runTarget(context);
    }
    pcode *target;

private:
    void runTarget(FSContext *context);

    pcode *m_primitive = nullptr;
    PCFA *m_list = nullptr; // a definition whose execute is PCFA's own
};

class PLiteralChild : public pcode
{
public:
    explicit PLiteralChild(const X &x) : pcode(FastOp::literal), literal(x) {}
    void execute(FSContext *context) override { context->dataStack.push(literal); }
    X literal;
};

// Compiled by POSTPONE: runs an immediate target now, else compiles a call to it.
class PPostponeRun : public pcode
{
public:
    explicit PPostponeRun(PCFA *t) : target(t) {}
    void execute(FSContext *context) override;
    PCFA *target;
};

class PDoRun : public pcode
{
public:
    explicit PDoRun(CSDoSys *s) : doSys(s) {}
    void execute(FSContext *context) override;
    CSDoSys *doSys;
};

// ?DO: skips the loop when index and limit are equal, else opens the frame as DO does.
class PQuestionDoRun : public pcode
{
public:
    explicit PQuestionDoRun(CSDoSys *s) : doSys(s) {}
    void execute(FSContext *context) override;
    CSDoSys *doSys;
};

// -1 "loop stack underflow": a loop word ran outside every DO frame.
[[noreturn]] void throwNoLoop();

class PLoopRun : public pcode
{
public:
    explicit PLoopRun(CSDoSys *s) : pcode(FastOp::loop), doSys(s) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        context->countStep();
        if (context->loops.empty())
            throwNoLoop();
        Loop &frame = context->loops.back();
        const std::int64_t index = std::int64_t(std::uint64_t(frame.index) + 1);
        if (index < frame.limit) {
            frame.index = index;
            context->ip = frame.restart->step;
        } else {
            context->loops.pop_back();
        }
    }
    CSDoSys *doSys;
};

class PPlusLoopRun : public pcode
{
public:
    explicit PPlusLoopRun(CSDoSys *s) : doSys(s) {}
    void execute(FSContext *context) override;
    CSDoSys *doSys;
};

// LEAVE: drops the innermost frame and continues after the loop's end.
class PLeaveRun : public pcode
{
public:
    explicit PLeaveRun(CSDoSys *s) : doSys(s) {}
    void execute(FSContext *context) override;
    CSDoSys *doSys;
};

class PIRun : public pcode
{
public:
    PIRun() : pcode(FastOp::loopIndex) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        if (context->loops.empty())
            throwNoLoop();
        context->dataStack.pushInteger(context->loops.back().index);
    }
};

class PJRun : public pcode
{
public:
    void execute(FSContext *) override { throw ForthException(-267); }
};

// One OF clause's test: pops the clause value and the selector; equal, both stay consumed;
// otherwise the selector goes back and the run jumps to the next clause.
class POfBranch : public pcode
{
public:
    explicit POfBranch(pcode *t) : target(t) {}
    void execute(FSContext *context) override;
    pcode *target;
};

// The store into a local: it has no run-time behaviour on this host (-265).
class PLocalStore : public pcode
{
public:
    explicit PLocalStore(PLocalChild *l) : local(l) {}
    PLocalChild *local;
};

class PDrop : public pcode
{
public:
    PDrop() : pcode(FastOp::drop) {}
    void execute(FSContext *context) override { context->dataStack.pop(); }
};

class PStore : public pcode
{
public:
    PStore() : pcode(FastOp::store) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        // An address inside its area's allotted region takes the path of PMemory::store in
        // place (no area class overrides it); everything else the checked store.
        Stack &s = context->dataStack;
        if (X *p = s.top(2); p && p[1].kind == XKind::data_addr) {
            PMemory *area = p[1].seg;
            const std::uint32_t index = p[1].index();
            if (index < std::uint32_t(area->hereIndex())) {
                area->cells[index] = std::move(p[0]);
                s.discard(2);
                return;
            }
        }
        X a = s.pop();
        X x = s.pop();
        a.store(x);
    }
};

class PDot : public pcode
{
public:
    void execute(FSContext *context) override;
};
