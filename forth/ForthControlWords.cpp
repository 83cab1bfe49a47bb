// Control-flow words and the run-time elements they compile.
#include "forth/ForthWordsPrivate.h"

using namespace forthwords;

// ---- run-time elements ----

PCall::PCall(pcode *t) : target(t)
{
    auto *definition = dynamic_cast<PCFA *>(t);
    // A target that is not a PCFA, or that is already linked into a list, takes no shortcut here;
    // runTarget looks at it each time instead.
    if (!definition || t->next)
        return;
    m_primitive = definition->primitive;
    // A definition is in no code list, so running it is running the list that begins at it.
    runner = m_primitive ? m_primitive : definition;
    // The comparison is on the exact dynamic type, so a class derived from one of these four, or
    // another kind such as a constant, does not have its list run directly.
    const std::type_info &type = typeid(*definition);
    if (m_primitive
        || !(type == typeid(PColonChild) || type == typeid(PColonNonameChild) || type == typeid(PDoesChild)
             || type == typeid(PPrivateCFA)))
        return;
    m_list = definition;
    // A sealed list never changes: an empty one does nothing, and one literal (a variable, a
    // word made by CREATE and sealed since) is run as that literal.
    static PLabel nothing;
    // Only a closed definition may be folded. RECURSE makes a call to a definition whose list is
    // still growing, and DOES> can add to a word made by CREATE, so folding an open one would
    // freeze a half-built body.
    if (definition->closed && !definition->first)
        runner = &nothing;
    else if (definition->closed && definition->first == definition->last && typeid(*definition->first) == typeid(PLiteralChild))
        runner = definition->first;
}

void PCall::runTarget(FSContext *context)
{
    // Of the three ways to run the target, a recognised definition has its list walked in place
    // under the nesting guard and is counted as one step. A node without a successor is executed
    // directly, and one that sits in a list goes through the context's call.
    if (m_list) {
        // A colon definition: its list runs here, as its execute would run it.
        NestingGuard nesting(context);
        context->countStep();
        runCode(context, m_list->first);
    } else if (target->next == nullptr) {
        target->execute(context);
    } else {
        context->call(target);
    }
}

void PPostponeRun::execute(FSContext *context)
{
    // The flag is read when this element runs, not when it was compiled, so an IMMEDIATE given to
    // the target in between still counts.
    if (target->isImmediate())
        context->call(target);
    else
        context->compile(context->make<PCall>(target));
}

namespace {

void openFrame(FSContext *context, std::int64_t index, std::int64_t limit, pcode *restart)
{
    // The depth is checked before the push, so a refused loop leaves the existing frames as they
    // were.
    if (context->loops.size() >= std::size_t(FSContext::maxLoops))
        throw ForthException(-7);
    context->loops.push_back(Loop{index, limit, restart});
}

ForthException noLoop()
{
    return ForthException(-1, QStringLiteral("loop stack underflow"));
}

} // namespace

// noLoop has internal linkage, so this wrapper lets other source files raise the same error.
void throwNoLoop()
{
    throw noLoop();
}

void PDoRun::execute(FSContext *context)
{
    // The index is on top of the stack: for 10 0 DO, 0 is popped first as the index and then 10 as
    // the limit. The element after this one is the start label that compileDo places, so next is
    // where each further pass begins.
    const std::int64_t index = context->dataStack.popInteger();
    const std::int64_t limit = context->dataStack.popInteger();
    openFrame(context, index, limit, next);
}

void PQuestionDoRun::execute(FSContext *context)
{
    const std::int64_t index = context->dataStack.popInteger();
    const std::int64_t limit = context->dataStack.popInteger();
    // Equal values, as in 5 5 ?DO, skip the body. No frame has been opened yet, so the jump goes
    // to the leave label, behind the loop's end element, where nothing tries to pop one.
    if (index == limit) {
        context->ip = doSys->leaveLabel->step;
        return;
    }
    openFrame(context, index, limit, next);
}

void PPlusLoopRun::execute(FSContext *context)
{
    context->countStep();
    if (context->loops.empty())
        throw noLoop();
    const std::int64_t n = context->dataStack.popInteger();
    Loop &frame = context->loops.back();
    // The sum is made in unsigned arithmetic because signed overflow would be undefined behaviour.
    const std::int64_t index = std::int64_t(std::uint64_t(frame.index) + std::uint64_t(n));
    // With a positive step the loop goes on while the new index is below the limit. For limit 10
    // and index 8, a step of 1 gives 9 and jumps back, while a step of 2 gives 10, drops the frame
    // and falls through to the leave label.
    if ((n >= 0 && index < frame.limit) || (n < 0 && index > frame.limit)) {
        frame.index = index;
        context->ip = frame.restart->step;
    } else {
        context->loops.pop_back();
    }
}

void PLeaveRun::execute(FSContext *context)
{
    // The jump bypasses the end element that would otherwise drop the frame, so it must be dropped
    // here, or an enclosing loop would find the wrong frame on top.
    if (!context->loops.empty())
        context->loops.pop_back();
    context->ip = doSys->leaveLabel->step;
}

void POfBranch::execute(FSContext *context)
{
    // A match consumes both values. Otherwise the selector is put back for the next test: with
    // selector 3 and value 1, the 1 is gone, 3 is on the stack again and control moves to target.
    X value = context->dataStack.pop();
    X selector = context->dataStack.pop();
    if (selector == value)
        return;
    context->dataStack.push(std::move(selector));
    context->ip = target->step;
}

// ---- compile-time words ----

namespace {

ForthException mismatch(const char *text)
{
    return ForthException(-22, QString::fromLatin1(text));
}

template<class T>
T *popEntry(FSContext *context, const char *message)
{
    // The entry is popped before its type is checked, so a mismatch has already removed it when
    // the exception is thrown. The exact type match is what makes the static_cast below valid.
    CSEntry *e = context->controlStack.pop();
    if (typeid(*e) != typeid(T))
        throw mismatch(message);
    return static_cast<T *>(e);
}

PLabel *newLabel(FSContext *context)
{
    return context->make<PLabel>();
}

void place(FSContext *context, PLabel *label)
{
    context->compile(label);
}

FORTH_PRIMITIVE(PIf)
{
    context->checkDefinitionOpen();
    // The label is only created here, not placed, since the place to jump to is not known yet. The
    // entry on the control stack carries it to the ELSE, THEN or REPEAT that places it.
    PLabel *l = newLabel(context);
    context->compile(context->make<PZBranch>(l));
    context->controlStack.push(context->make<CSOrig>(l));
}

FORTH_PRIMITIVE(PElse)
{
    context->checkDefinitionOpen();
    CSOrig *o = popEntry<CSOrig>(context, "no <orig> on control stack; missing IF?");
    PLabel *l = newLabel(context);
    // The branch must come before the old label. The true part ends by jumping over the ELSE part,
    // and the false path lands just behind that branch; the other way round, both paths would skip
    // the ELSE part.
    context->compile(context->make<PBranch>(l));
    context->controlStack.push(context->make<CSOrig>(l));
    place(context, o->label);
}

FORTH_PRIMITIVE(PThen)
{
    context->checkDefinitionOpen();
    CSOrig *o = popEntry<CSOrig>(context, "no <orig> on control stack; missing IF?");
    place(context, o->label);
}

FORTH_PRIMITIVE(PAhead)
{
    PLabel *l = newLabel(context);
    context->compile(context->make<PBranch>(l));
    context->controlStack.push(context->make<CSOrig>(l));
}

FORTH_PRIMITIVE(PBegin)
{
    // The jump goes backwards, so the label is placed at once and its entry only has to be
    // remembered.
    PLabel *l = newLabel(context);
    place(context, l);
    context->controlStack.push(context->make<CSDest>(l));
}

FORTH_PRIMITIVE(PUntil)
{
    context->checkDefinitionOpen();
    CSDest *d = popEntry<CSDest>(context, "no <dest> on control stack; missing BEGIN?");
    context->compile(context->make<PZBranch>(d->label));
}

FORTH_PRIMITIVE(PAgain)
{
    context->checkDefinitionOpen();
    CSDest *d = popEntry<CSDest>(context, "no <dest> on control stack; missing BEGIN?");
    context->compile(context->make<PBranch>(d->label));
}

FORTH_PRIMITIVE(PWhile)
{
    context->checkDefinitionOpen();
    CSDest *d = popEntry<CSDest>(context, "no <dest> on control stack; missing BEGIN?");
    PLabel *l = newLabel(context);
    context->compile(context->make<PZBranch>(l));
    // The forward entry goes below the loop's start entry, because REPEAT pops the start first and
    // then the exit. It also leaves the start on top for a further WHILE.
    context->controlStack.push(context->make<CSOrig>(l));
    context->controlStack.push(d);
}

FORTH_PRIMITIVE(PRepeat)
{
    context->checkDefinitionOpen();
    CSDest *d = popEntry<CSDest>(context, "no <dest> on control stack, missing BEGIN?");
    // The jump back is compiled before the exit label is placed, so a failed WHILE lands behind it
    // and leaves the loop.
    context->compile(context->make<PBranch>(d->label));
    CSOrig *o = popEntry<CSOrig>(context, "no <orig> on control stack; missing WHILE?");
    place(context, o->label);
}

template<class Run>
void compileDo(FSContext *context)
{
    context->checkDefinitionOpen();
    // The two labels may be created in either order, as both are new and unplaced. The run-time
    // element has to be compiled directly before the start label, because it takes its own next as
    // the restart point.
    CSDoSys *s = context->make<CSDoSys>(newLabel(context), newLabel(context));
    context->compile(context->make<Run>(s));
    place(context, s->startLabel);
    context->controlStack.push(s);
}

FORTH_PRIMITIVE(PDo)
{
    compileDo<PDoRun>(context);
}

FORTH_PRIMITIVE(PQuestionDo)
{
    compileDo<PQuestionDoRun>(context);
}

FORTH_PRIMITIVE(PLoop)
{
    context->checkDefinitionOpen();
    CSDoSys *s = popEntry<CSDoSys>(context, "no <do-sys> on control stack; missing DO?");
    context->compile(context->make<PLoopRun>(s));
    // The leave label follows the end element, so a loop that runs out and a LEAVE continue at the
    // same place.
    place(context, s->leaveLabel);
}

FORTH_PRIMITIVE(PPlusLoop)
{
    CSDoSys *s = popEntry<CSDoSys>(context, "no <do-sys> on control stack; missing DO?");
    context->compile(context->make<PPlusLoopRun>(s));
    place(context, s->leaveLabel);
}

FORTH_PRIMITIVE(PI)
{
    context->checkDefinitionOpen();
    // The entry is searched for, not popped, so an open IF or CASE inside the loop does not hide
    // it, and LOOP still finds it later.
    if (context->controlStack.find(typeid(CSDoSys), 1) < 0)
        throw mismatch("I not in DO-LOOP");
    context->compile(context->make<PIRun>());
}

FORTH_PRIMITIVE(PJ)
{
    context->checkDefinitionOpen();
    // J needs a second enclosing loop, so one open DO is not enough.
    if (context->controlStack.find(typeid(CSDoSys), 2) < 0)
        throw mismatch("J not in DO-LOOP");
    context->compile(context->make<PJRun>());
}

FORTH_PRIMITIVE(PLeave)
{
    context->checkDefinitionOpen();
    const int at = context->controlStack.find(typeid(CSDoSys), 1);
    if (at < 0)
        throw mismatch("LEAVE not in DO-LOOP");
    // The position found is that of the innermost loop, and its entry stays on the control stack.
    // In DO IF LEAVE THEN LOOP the IF entry lies above it.
    auto *s = static_cast<CSDoSys *>(context->controlStack.pick(at));
    context->compile(context->make<PLeaveRun>(s));
}

FORTH_PRIMITIVE(PExit)
{
    context->checkDefinitionOpen();
    context->definition->exit(context);
}

FORTH_PRIMITIVE(PCase)
{
    context->checkDefinitionOpen();
    // This single end label is shared by all the ENDOFs of the CASE and is placed by ENDCASE.
    context->controlStack.push(context->make<CSCaseSys>(newLabel(context)));
}

FORTH_PRIMITIVE(POf)
{
    context->checkDefinitionOpen();
    CSCaseSys *k = popEntry<CSCaseSys>(context, "OF not within CASE");
    CSOfSys *o = context->make<CSOfSys>(context);
    // The case entry was popped only to check it. It goes back below the new one, the order in
    // which ENDOF expects the pair.
    context->controlStack.push(k);
    context->controlStack.push(o);
}

FORTH_PRIMITIVE(PEndOf)
{
    context->checkDefinitionOpen();
    CSEntry *top = context->controlStack.pop();
    CSEntry *below = context->controlStack.pop();
    if (typeid(*top) != typeid(CSOfSys) || typeid(*below) != typeid(CSCaseSys))
        throw mismatch("ENDOF not matched with OF");
    auto *o = static_cast<CSOfSys *>(top);
    auto *k = static_cast<CSCaseSys *>(below);
    // A clause that ran jumps to the end of the CASE. The label placed behind that jump is where a
    // failed test continues, with the next OF or the default part.
    context->compile(context->make<PBranch>(k->endLabel));
    place(context, o->label);
    context->controlStack.push(k);
}

FORTH_PRIMITIVE(PEndCase)
{
    context->checkDefinitionOpen();
    CSCaseSys *k = popEntry<CSCaseSys>(context, "ENDCASE not matched with CASE");
    // The drop removes the selector when no clause matched. A matching OF has already consumed it,
    // so its ENDOF jumps to the label behind the drop; placing the label first would drop an
    // unrelated item.
    context->compile(context->make<PDrop>());
    place(context, k->endLabel);
}

} // namespace

namespace forthwords {

// AHEAD is registered early, with the search-order words; the others with the remaining words.
void registerControlWords(FSContext *context, bool early)
{
    if (early) {
        add<PAhead>(context, "AHEAD", immediate);
        return;
    }
    // These words are immediate because they must run while a definition is being compiled, to
    // emit branches and use the control stack.
    add<PIf>(context, "IF", immediate);
    add<PElse>(context, "ELSE", immediate);
    add<PThen>(context, "THEN", immediate);
    add<PBegin>(context, "BEGIN", immediate);
    add<PUntil>(context, "UNTIL", immediate);
    add<PAgain>(context, "AGAIN", immediate);
    add<PWhile>(context, "WHILE", immediate);
    add<PRepeat>(context, "REPEAT", immediate);
    add<PDo>(context, "DO", immediate);
    add<PQuestionDo>(context, "?DO", immediate);
    add<PLoop>(context, "LOOP", immediate);
    add<PPlusLoop>(context, "+LOOP", immediate);
    add<PI>(context, "I", immediate);
    add<PJ>(context, "J", immediate);
    add<PLeave>(context, "LEAVE", immediate);
    add<PExit>(context, "EXIT", immediate);
    add<PCase>(context, "CASE", immediate);
    add<POf>(context, "OF", immediate);
    add<PEndOf>(context, "ENDOF", immediate);
    add<PEndCase>(context, "ENDCASE", immediate);
}

} // namespace forthwords
