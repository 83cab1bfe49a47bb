// Compiling and defining words.
#include "forth/ForthWordsPrivate.h"

#include "forth/ForthInterpreter.h"

using namespace forthwords;

namespace forthwords {

PCFA *search(FSContext *context, const QString &name, bool localsFirst)
{
    // With localsFirst, a local hides a dictionary word of the same name. The result is never
    // null, as a failed search throws, so callers use it unchecked.
    PCFA *found = localsFirst && context->locals ? context->locals->find(name) : nullptr;
    if (!found)
        found = WordList::findWord(context, name);
    if (!found)
        throw ForthException(-13, name);
    return found;
}

} // namespace forthwords

namespace {

QString parseName(FSContext *context, bool record = false)
{
    return parseWord(context, ' ', record, false);
}

// The name of a new definition, which records where the name began (the position that a later
// redefinition's report points back to).
QString parseDefinedName(FSContext *context, PCFA *definition)
{
    definition->name = parseName(context, true);
    definition->where = context->wordWhere;
    return definition->name;
}

FORTH_PRIMITIVE(PColon)
{
    closePrevious(context);
    // The new definition enters a word list only at the semicolon. Until then its name in its own
    // body finds an older word, if there is one, and RECURSE is the way to call itself.
    PColonChild *d = context->make<PColonChild>();
    parseDefinedName(context, d);
    context->definition = d;
    context->state = 1;
    context->controlStack.push(context->make<CSColonSys>());
}

FORTH_PRIMITIVE(PColonNoName)
{
    closePrevious(context);
    context->definition = context->make<PColonNonameChild>();
    context->state = 1;
    context->controlStack.push(context->make<CSColonSys>());
}

FORTH_PRIMITIVE(PSemicolon)
{
    context->checkDefinitionOpen();
    CSEntry *e = context->controlStack.pop();
    // The colon's entry must be on top again. In : T IF ; the entry left by IF is there instead,
    // so the definition is refused before it is closed or added.
    if (typeid(*e) != typeid(CSColonSys))
        throw ForthException(-22, QStringLiteral("no <colon-sys> on control stack; unterminated control structure?"));
    PCFA *d = context->definition;
    d->close();
    // A nameless definition cannot be looked up, so its execution token is left on the data stack.
    // context->definition is kept in both cases, which lets a following IMMEDIATE mark the word.
    if (typeid(*d) == typeid(PColonNonameChild))
        ds(context).push(d->getCFA());
    else
        context->current->add(context, d);
    context->locals = nullptr;
    context->state = 0;
}

FORTH_PRIMITIVE(PImmediate)
{
    // CONSTANT, VARIABLE and VALUE set the definition to null when they finish, so IMMEDIATE
    // straight after one of them throws.
    if (!context->definition)
        throw ForthException(-256);
    context->definition->flags |= PCFA::immediateFlag;
}

FORTH_PRIMITIVE(PState)
{
    ds(context).push(X((long long)context->state));
}

FORTH_PRIMITIVE(PLeftBracket)
{
    if (context->state == 0)
        throw ForthException(-14);
    // Only the state changes and the definition stays current. In [ 2 3 * ] LITERAL the product is
    // computed at once, and LITERAL then compiles 6 into the same definition.
    context->state = 0;
}

FORTH_PRIMITIVE(PRightBracket)
{
    context->state = 1;
}

FORTH_PRIMITIVE(PLiteral)
{
    context->checkDefinitionOpen();
    X x = ds(context).pop();
    context->compile(context->make<PLiteralChild>(x));
}

FORTH_PRIMITIVE(PConstant)
{
    closePrevious(context);
    PConstantChild *c = context->make<PConstantChild>();
    parseDefinedName(context, c);
    X x = ds(context).pop();
    c->constant = x;
    c->closed = true;
    context->current->add(context, c);
    context->definition = nullptr;
    context->dataSpace = nullptr;
}

FORTH_PRIMITIVE(PVariable)
{
    closePrevious(context);
    PColonChild *v = context->make<PColonChild>();
    const QString name = parseDefinedName(context, v);
    PUMemory *area = newArea<PUMemory>(context, name);
    X address = area->allot(1);
    // The body is one literal holding the address, and it is sealed next. That is the form for
    // which PCall runs the literal itself instead of walking a list.
    v->addPcode(context->make<PLiteralChild>(address));
    v->close();
    if (context->variableBodies)
        v->setPFA(area);
    context->current->add(context, v);
    context->dataSpace = nullptr;
    context->definition = nullptr;
}

FORTH_PRIMITIVE(PValue)
{
    X x = ds(context).pop();
    PValueChild *v = context->make<PValueChild>();
    const QString name = parseDefinedName(context, v);
    PIMemory *area = newArea<PIMemory>(context, name);
    X address = area->allot(1);
    address.store(x);
    PLiteralChild *a = context->make<PLiteralChild>(address);
    v->setPFA(a);
    // Two private words serve the value: one pushes the address of its storage, the other calls
    // the first and then stores. After 5 VALUE N, the phrase 7 TO N has 7 on the stack, adds the
    // address and stores 7 there.
    PPrivateCFA *addressMethod = context->make<PPrivateCFA>();
    addressMethod->name = name;
    addressMethod->addPcode(a);
    // The address word is closed before a PCall to it is made, because the PCall constructor
    // reduces only a closed one-literal list to its literal.
    addressMethod->close();
    v->addressMethod = addressMethod;
    PPrivateCFA *store = context->make<PPrivateCFA>();
    store->name = name;
    store->addPcode(context->make<PCall>(addressMethod));
    store->addPcode(context->make<PStore>());
    store->close();
    v->toMethod = store;
    v->close();
    context->current->add(context, v);
    context->dataSpace = nullptr;
    context->definition = nullptr;
}

FORTH_PRIMITIVE(PTo)
{
    const QString name = parseName(context);
    // Locals are searched first, so TO can assign to a local. The method found is run now when
    // interpreting, or compiled as a call.
    pcode *store = search(context, name, true)->getToMethod();
    if (context->state == 0)
        context->call(store);
    else
        context->compile(context->make<PCall>(store));
}

FORTH_PRIMITIVE(PCreate)
{
    closePrevious(context);
    PColonChild *w = context->make<PColonChild>();
    const QString name = parseDefinedName(context, w);
    PIMemory *area = newArea<PIMemory>(context, name);
    context->dataSpace = area;
    // The word is left open and current, unlike a variable, so that the code behind DOES> can
    // still be added to it. It is already in the word list, and its area becomes the current data
    // space.
    context->definition = w;
    w->addPcode(context->make<PLiteralChild>(X(unsigned(area->hereIndex()), area)));
    w->setPFA(area);
    context->current->add(context, w);
}

FORTH_PRIMITIVE(PDoes)
{
    if (context->state == 0)
        throw ForthException(-14);
    context->checkDefinitionOpen();
    PCFA *w = context->definition;
    PDoesChild *d = context->make<PDoesChild>();
    d->name = w->name + QStringLiteral("-DOES>");
    // This ends the defining part. When the defining word later runs, this element compiles a call
    // to d into the word that CREATE has just made, whose list is then its address literal
    // followed by that call. It must be added before w is closed.
    context->compile(context->make<PPostponeRun>(d));
    w->close();
    context->current->add(context, w);
    context->locals = nullptr;
    // The source after DOES> now compiles into d, and the semicolon closes and adds d. The colon's
    // control-stack entry is untouched, so that semicolon still finds it.
    context->definition = d;
}

FORTH_PRIMITIVE(PToBody)
{
    pcode *w = ds(context).pop().getCFA();
    pcode *body = w->getPFA();
    // The cast yields null both for a word with no body and for a body that is not memory, and
    // both are refused. Otherwise the result is index 0 of the area.
    auto *area = dynamic_cast<PMemory *>(body);
    if (!area)
        throw ForthException(-1, QStringLiteral(">BODY not allowed on imported word ") + w->name);
    ds(context).push(X(0u, area));
}

FORTH_PRIMITIVE(PExecute)
{
    context->call(ds(context).pop().getCFA());
}

FORTH_PRIMITIVE(PCompileComma)
{
    pcode *w = ds(context).pop().getCFA();
    context->compile(context->make<PCall>(w));
}

FORTH_PRIMITIVE(PPostpone)
{
    context->checkDefinitionOpen();
    PCFA *w = search(context, parseName(context));
    // Whether w is run or compiled is left to PPostponeRun. After : M POSTPONE IF ; running M
    // executes IF, while with a word that is not immediate M would compile a call to it.
    context->compile(context->make<PPostponeRun>(w));
}

// The same as POSTPONE.
class PBracketCompile : public PPostpone
{
};

FORTH_PRIMITIVE(PTick)
{
    ds(context).push(search(context, parseName(context))->getCFA());
}

FORTH_PRIMITIVE(PBracketTick)
{
    if (context->state == 0)
        throw ForthException(-14);
    // The name is looked up while compiling, and the finished code only pushes the token. The
    // plain tick reads its name when it runs.
    X xt = search(context, parseName(context))->getCFA();
    context->compile(context->make<PLiteralChild>(xt));
}

FORTH_PRIMITIVE(PRecurse)
{
    context->checkDefinitionOpen();
    // The call goes through the definition pointer, as the name is not in a word list yet. Behind
    // DOES> that pointer is the DOES> part, so RECURSE calls that part and not the defining word.
    context->compile(context->make<PCall>(context->definition));
}

} // namespace

namespace forthwords {

void registerDefiningWords(FSContext *context)
{
    // Words added without the immediate flag, such as : and COMPILE, are compiled when met inside
    // a definition and act when it runs.
    add<PColon>(context, ":");
    add<PSemicolon>(context, ";", immediate);
    add<PColonNoName>(context, ":NONAME");
    add<PConstant>(context, "CONSTANT");
    add<PVariable>(context, "VARIABLE");
    add<PValue>(context, "VALUE");
    add<PTo>(context, "TO", immediate);
    add<PCreate>(context, "CREATE");
    add<PDoes>(context, "DOES>", immediate);
    add<PToBody>(context, ">BODY");
    add<PImmediate>(context, "IMMEDIATE");
    add<PLiteral>(context, "LITERAL", immediate);
    add<PPostpone>(context, "POSTPONE", immediate);
    add<PBracketCompile>(context, "[COMPILE]", immediate);
    add<PCompileComma>(context, "COMPILE,");
    add<PTick>(context, "'");
    add<PBracketTick>(context, "[']", immediate);
    add<PLeftBracket>(context, "[", immediate);
    add<PRightBracket>(context, "]", immediate);
    add<PState>(context, "STATE");
    add<PExecute>(context, "EXECUTE");
    add<PRecurse>(context, "RECURSE", immediate);
}

} // namespace forthwords
