/*
 * Drives a compilation: the source is parsed into a tree, functions met on the way queue up in
 * m_functions, and the generator turns the queued functions and then the top level into
 * instructions. Parser and generator work on whatever m_currentFunction and m_currentCode point
 * at, so a driver sets both before it starts. setSource must come before parse and parseTree,
 * while parseFunction sets its two sources itself. When parse or parseFunction fails, it empties
 * the queue, gives up its reference to the new code object and rethrows.
 */
#include "script/ESCompiler.h"

#include "script/ESCode.h"
#include "script/ESContext.h"
#include "script/ESNativeError.h"
#include "script/ESNativeFunction.h"
#include "script/ESString.h"

#include "foundation/QTxHost.h"

int flag_debug = 0;

ESCompiler::ESCompiler(ESContext *context) : m_context(context), m_global(context->global) {}

ESCompiler::~ESCompiler() = default;

void ESCompiler::setSource(const QString &text)
{
    ESLexer::setSource(text);
    // parseFunction leaves m_functionDepth at 1 when its body fails to compile, so a new source
    // has to start from zero.
    m_functionDepth = 0;
    m_withDepth = 0;
}

int ESCompiler::strlook(const QString &text)
{
    return ESStringPool::intern(text)->index;
}

int ESCompiler::numlook(double value)
{
    // Number literals go into the code object being compiled, so m_currentCode must be set before
    // the first number is scanned.
    return int(m_currentCode->addNumber(value));
}

void ESCompiler::error(const QString &message)
{
    m_context->currentLine = m_line;
    m_context->throwException(m_context->syntaxErrorClass->object(), message);
}

void ESCompiler::fatal(ESContext *, const QString &message)
{
    throw ESFatalError(QStringLiteral("compiler error: ") + message);
}

std::int32_t ESCompiler::printInsn(const ESObject *global, const ESCode *code, std::int32_t position)
{
    std::int32_t next = position + 1;
    cdprintf("%s", qPrintable(esInsnText(global, code, position, &next)));
    return next;
}

void ESCompiler::dumpcode()
{
    // No step in the loop header: instructions differ in length, and printInsn returns where the
    // next one starts.
    for (std::int32_t p = 0; p < m_currentCode->length;) {
        p = printInsn(m_global, m_currentCode, p);
        cdprintf("\n");
    }
}

void ESCompiler::clearPending()
{
    m_functions.clear();
}

// Emits the store of the arguments value that the call leaves in the accumulator at entry.
void ESCompiler::genargumentsstore(int line)
{
    ESLocation loc;
    resolve(g_argumentsString, loc);
    if (loc.kind == ESLocation::Argument)
        gen1(variableOp(OP_PUTA, OP_PUTAM), unsigned(loc.index), line);
    else if (loc.kind == ESLocation::Local)
        gen1(variableOp(OP_PUTL, OP_PUTLM), unsigned(loc.index), line);
    else
        gen1(OP_PUTW, stringOperand(g_argumentsString), line);
}

// Generates one function body: once, and a second time from empty chains and code when the
// first generation found that it needs an activation object or its arguments value (or when
// always is set, as for the Function constructor).
void ESCompiler::genfunction(ESNode *function, int line, bool always)
{
    ESNode *body = function->child[0];
    m_currentFunction = function;
    m_currentCode = function->code;
    m_pass = 1;
    // Generating the body is also what discovers needsActivation and needsArguments, so both flags
    // are read only afterwards. A use in the last statement can change the code wanted for the
    // first.
    genstmt(body, false);
    gen0(OP_RETU, line);
    m_pass = 2;
    ESCode *code = function->code;
    if (always || code->needsActivation || code->needsArguments) {
        // The chains in the tree hold positions in the code being thrown away; left in place, the
        // second generation would patch jumps at those old positions.
        reset(body);
        code->length = 0;
        if (code->needsArguments)
            genargumentsstore(line);
        genstmt(body, false);
        gen0(OP_RETU, line);
    }
    // Jump operands and targets are 16 bits wide.
    if (code->length > 0xffff)
        fatal(m_context, QStringLiteral("patch constant too large"));
    if (flag_debug & 2) {
        cdprintf("\n\n");
        dumpcode();
    }
}

void ESCompiler::compilePending(int line)
{
    ESCode *saved = m_currentCode;
    // A nested function finishes parsing before the one around it, so it is generated first and
    // can mark the outer one as needing an activation object. For a function f that contains g,
    // the queue is g, f.
    for (ESNode *function : m_functions) {
        genfunction(function, line, false);
        m_currentCode = saved;
    }
    m_currentFunction = nullptr;
    m_currentCode = saved;
}

std::unique_ptr<ESNode> ESCompiler::parseTree(ESCode **code)
{
    m_currentFunction = nullptr;
    m_currentCode = new ESCode;
    *code = m_currentCode;
    std::unique_ptr<ESNode> root(stmts(T_EOF));
    // The functions stay in the tree uncompiled; the queue holds plain pointers and deletes no
    // node.
    clearPending();
    return root;
}

ESCode *ESCompiler::parse()
{
    m_currentFunction = nullptr;
    ESCode *top = new ESCode;
    m_currentCode = top;
    try {
        std::unique_ptr<ESNode> root(stmts(T_EOF));
        compilePending(root->line);
        m_currentFunction = nullptr;
        m_currentCode = top;
        // genfunction leaves the pass at 2, so it goes back to 1 for the top level.
        m_pass = 1;
        genstmtexpr(root.get());
        gen0(OP_RET, root->line);
        m_pass = 2;
        if (flag_debug & 2) {
            cdprintf("\n\n");
            dumpcode();
        }
        root.reset();
        clearPending();
        return top;
    } catch (...) {
        clearPending();
        m_currentCode = nullptr;
        top->deref();
        throw;
    }
}

ESObject *ESCompiler::parseFunction(const QString &parameters, const QString &body)
{
    ESCode *savedCode = m_currentCode;
    ESNode *savedFunction = m_currentFunction;
    ESCode *code = new ESCode;
    std::unique_ptr<ESNode> function(new ESNode(T_FUNCTION, 0));
    function->code = code;
    m_currentCode = code;
    m_currentFunction = function.get();
    m_tokenValue = 0;
    try {
        setSource(parameters);
        // An empty list skips the loop. For "a,b" the loop runs twice and leaves at the end of the
        // text; after "a," it comes back to accept(T_IDENT) and meets the end there.
        if (look() != T_EOF) {
            for (;;) {
                accept(T_IDENT);
                codevar(ESStringPool::get(m_tokenValue), 0xc, true);
                if (look() == T_EOF)
                    break;
                accept(',');
            }
        }
        accept(T_EOF);
        setSource(body);
        // Has to follow setSource, which zeroes the depth.
        m_functionDepth = 1;
        function->child[0] = stmts(T_EOF);
        m_functionDepth = 0;
        accept(T_EOF);
        const int line = function->child[0]->line;
        // Functions declared in the body first: one that uses a variable of the body makes the
        // body keep its variables in an activation object, which its generation must know.
        for (ESNode *inner : m_functions)
            genfunction(inner, line, false);
        genfunction(function.get(), line, true);
        clearPending();
    } catch (...) {
        clearPending();
        m_currentCode = savedCode;
        m_currentFunction = savedFunction;
        code->deref();
        throw;
    }
    m_currentCode = savedCode;
    m_currentFunction = savedFunction;

    ESClosure *closure = m_context->mkclosure(code);
    code->deref(); // the closure holds the code now
    // One closure serves both calling and constructing; the context's destructor compares the two
    // pointers so as to delete it once.
    ESObject *object = m_context->mkobj(m_context->functionPrototype, closure, closure, m_context->functionClass);
    object->value = ESValue::fromString(ESStringPool::intern(QStringLiteral("anonymous")));
    m_context->valinstant(object, ReadOnly | DontEnum | DontDelete, g_lengthString,
                          ESValue::fromNumber(code->parameterCount));
    ESObject *prototype = m_context->newObject(nullptr, 0, nullptr);
    m_context->valinstant(object, DontEnum, g_prototypeString, ESValue::fromObject(prototype));
    m_context->valinstant(prototype, DontEnum, g_constructorString, ESValue::fromObject(object));
    return object;
}
