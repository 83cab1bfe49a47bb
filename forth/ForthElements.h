// The run-time elements that compiled code is made of: branches, calls, literals, the DO-loop
// and CASE run-times, and the few primitives that the compiling words place themselves.
// Branch targets are labels, which do nothing: a jump goes on at the element after its label.
#pragma once

#include "forth/ForthCode.h"

class PBranch : public pcode
{
public:
    explicit PBranch(pcode *t) : target(t) {}
    void execute(FSContext *context) override
    {
        context->countStep();
        context->ip = target->next;
    }
    pcode *target;
};

// Pops an integer; branches when it is 0.
class PZBranch : public pcode
{
public:
    explicit PZBranch(pcode *t) : target(t) {}
    void execute(FSContext *context) override
    {
        context->countStep();
        if (context->dataStack.popInteger() == 0)
            context->ip = target->next;
    }
    pcode *target;
};

// Runs the code list that begins at target (normally a definition).
class PCall : public pcode
{
public:
    explicit PCall(pcode *t);
    void execute(FSContext *context) override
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
    explicit PLiteralChild(const X &x) : literal(x) {}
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

class PLoopRun : public pcode
{
public:
    explicit PLoopRun(CSDoSys *s) : doSys(s) {}
    void execute(FSContext *context) override;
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
    void execute(FSContext *context) override;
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
    void execute(FSContext *context) override { context->dataStack.pop(); }
};

class PStore : public pcode
{
public:
    void execute(FSContext *context) override;
};

class PDot : public pcode
{
public:
    void execute(FSContext *context) override;
};
