// Recursive-descent parser of the script compiler. Grammar (ECMA-262 3rd edition statements and
// expressions, with the differences noted at each rule):
//
//   stmts     := { 'function' fundecl | stmt }                 declarations hoisted per list
//   stmt      := block | ';' | 'var' varlist semi | 'if' (exp) stmt ['else' stmt]
//              | 'while' (exp) stmt | 'do' block 'while' (exp) | for | 'break' [ident] semi
//              | 'continue' [ident] semi | 'return' [exp] semi | 'with' (exp) stmt | switch
//              | 'throw' exp semi | try | ident ':' stmt | exp semi
//   exp       := asexp {',' asexp}
//   asexp     := condexp [assignop asexp]
//   condexp   := ororexp ['?' asexp ':' asexp]
//   ororexp   := andandexp {'||' andandexp}       andandexp := laexp(0) {'&&' laexp(0)}
//   laexp(n)  := binary operators of level n and tighter (| ^ & equality relational shift
//                additive multiplicative); no ===, !==, in or instanceof
//   unexp     := ('delete'|'void'|'typeof'|'++'|'--'|'+'|'-'|'~'|'!') unexp | postexp
//   postexp   := lhsexp [no line break '++' | '--']
//   lhsexp    := memberexp { '.' ident | '[' exp ']' | args }
//   memberexp := ('new' memberexp [args] | primexp) { '.' ident | '[' exp ']' }
//   primexp   := '(' exp ')' | number | ident | string | 'this' | 'true' | 'false' | 'null'
//              | 'function' fundecl | array literal | object literal
#include "script/ESCompiler.h"

#include "script/ESCode.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <algorithm>

namespace {

// Operators of the binary levels, loosest first; each list ends with 0.
const int levelOps[8][5] = {
    {'|', 0},
    {'^', 0},
    {'&', 0},
    {T_EQ, T_NE, 0},
    {'<', '>', T_LE, T_GE, 0},
    {T_SHL, T_SHR, T_USHR, 0},
    {'+', '-', 0},
    {'*', '/', '%', 0},
};

const int assignOps[] = {
    '=', T_MUL_ASSIGN, T_DIV_ASSIGN, T_MOD_ASSIGN, T_ADD_ASSIGN, T_SUB_ASSIGN, T_SHL_ASSIGN,
    T_SHR_ASSIGN, T_USHR_ASSIGN, T_AND_ASSIGN, T_XOR_ASSIGN, T_OR_ASSIGN, 0,
};

const int prefixOps[] = {T_DELETE, T_VOID, T_TYPEOF, T_INC, T_DEC, '+', '-', '~', '!', 0};

} // namespace

void ESCompiler::Nesting::add(int levels)
{
    if (m_compiler->m_nesting + levels > maxNesting)
        m_compiler->error(QStringLiteral("nesting too deep (more than %1 levels)").arg(maxNesting));
    m_compiler->m_nesting += levels;
    m_levels += levels;
}

ESNode *ESCompiler::node(int kind, ESNode *c0, ESNode *c1, ESNode *c2, ESNode *c3)
{
    ESNode *n = new ESNode(kind, m_line);
    n->child[0] = c0;
    n->child[1] = c1;
    n->child[2] = c2;
    n->child[3] = c3;
    return n;
}

void ESCompiler::semi()
{
    const int t = look();
    if (t == ';') {
        lex();
        return;
    }
    if (t == '}' || t == T_EOF || newlineBefore())
        return;
    accept(';');
}

ESNode *ESCompiler::stmts(int terminator)
{
    std::unique_ptr<ESNode> hoisted;
    std::unique_ptr<ESNode> statements;
    for (;;) {
        const int t = look();
        if (t == terminator || t == T_EOF)
            break;
        if (t == T_FUNCTION) {
            lex();
            ESNode *function = fundecl(false);
            ESNode *name = node(T_IDENT);
            name->name = function->name;
            hoisted.reset(node(';', hoisted.release(), node('=', name, function)));
        } else {
            ESNode *s = stmt();
            statements.reset(node(';', statements.release(), s));
        }
    }
    return node(';', hoisted.release(), statements.release());
}

ESNode *ESCompiler::block()
{
    accept('{');
    ESNode *list = stmts('}');
    std::unique_ptr<ESNode> guard(list);
    accept('}');
    return guard.release();
}

ESNode *ESCompiler::stmt()
{
    const Nesting nesting(this);
    const int t = look();
    switch (t) {
    case '{':
        return block();
    case ';':
        lex();
        return nullptr;
    case T_VAR: {
        lex();
        std::unique_ptr<ESNode> list(varlist());
        semi();
        // A declaration completes empty: at the top level, where a run's completion value is
        // read, it leaves undefined rather than its last initial value (functions read none).
        if (list && m_functionDepth == 0)
            list->declaration = true;
        return list.release();
    }
    case T_IF: {
        // An else-if chain nests as deep as it is long: its ifs are parsed in a loop, each the
        // else part of the one before.
        std::unique_ptr<ESNode> chain;
        ESNode *last = nullptr;
        for (;;) {
            lex();
            accept('(');
            std::unique_ptr<ESNode> n(node(T_IF, exp()));
            accept(')');
            n->child[1] = stmt();
            ESNode *const current = n.get();
            if (last)
                last->child[2] = n.release();
            else
                chain = std::move(n);
            last = current;
            if (look() != T_ELSE)
                break;
            lex();
            if (look() != T_IF) {
                last->child[2] = stmt();
                break;
            }
        }
        return chain.release();
    }
    case T_WHILE: {
        lex();
        accept('(');
        std::unique_ptr<ESNode> n(node(T_WHILE, exp()));
        accept(')');
        n->child[1] = stmt();
        return n.release();
    }
    case T_DO: {
        lex();
        std::unique_ptr<ESNode> n(node(T_DO, block()));
        accept(T_WHILE);
        accept('(');
        n->child[1] = exp();
        accept(')');
        return n.release();
    }
    case T_FOR:
        return forstmt();
    case T_BREAK:
    case T_CONTINUE: {
        lex();
        std::unique_ptr<ESNode> n(node(t));
        if (look() == T_IDENT) {
            lex();
            n->name = ESStringPool::get(m_tokenValue);
        }
        semi();
        return n.release();
    }
    case T_RETURN: {
        lex();
        std::unique_ptr<ESNode> n(node(T_RETURN));
        const int next = look();
        if (next != ';' && next != '}' && next != T_EOF && !newlineBefore())
            n->child[0] = exp();
        semi();
        if (m_functionDepth == 0)
            error(tokname(T_RETURN) + QStringLiteral(" not in a function"));
        return n.release();
    }
    case T_WITH: {
        lex();
        accept('(');
        std::unique_ptr<ESNode> n(node(T_WITH, exp()));
        accept(')');
        ++m_parseWithDepth;
        n->child[1] = stmt();
        --m_parseWithDepth;
        return n.release();
    }
    case T_SWITCH:
        return switchstmt();
    case T_THROW: {
        lex();
        std::unique_ptr<ESNode> n(node(T_THROW, exp()));
        semi();
        return n.release();
    }
    case T_TRY:
        return trystmt();
    case T_IDENT:
        if (colonFollows()) {
            lex();
            ESString *label = ESStringPool::get(m_tokenValue);
            accept(':');
            std::unique_ptr<ESNode> n(node(T_LABEL));
            n->name = label;
            n->child[0] = stmt();
            return n.release();
        }
        break;
    default:
        break;
    }
    std::unique_ptr<ESNode> e(exp());
    semi();
    return e.release();
}

// for (var declarators in exp) | for (var declarators; [exp]; [exp]) | the same without var.
ESNode *ESCompiler::forstmt()
{
    lex();
    accept('(');
    std::unique_ptr<ESNode> init;
    bool declared = false;
    if (look() == T_VAR) {
        lex();
        init.reset(varlist());
        declared = true;
    } else {
        init.reset(zexp());
    }
    if (look() == T_IN) {
        lex();
        if (declared && init && init->kind == ',')
            error(QStringLiteral("too many variables in for-in expression"));
        std::unique_ptr<ESNode> object(exp());
        std::unique_ptr<ESNode> n(node(T_FORIN, init.release(), object.release()));
        accept(')');
        n->child[3] = stmt();
        return n.release();
    }
    std::unique_ptr<ESNode> n(node(T_FOR, init.release()));
    accept(';');
    n->child[1] = zexp();
    accept(';');
    n->child[2] = zexp();
    accept(')');
    n->child[3] = stmt();
    return n.release();
}

ESNode *ESCompiler::switchstmt()
{
    lex();
    accept('(');
    std::unique_ptr<ESNode> sw(node(T_SWITCH, exp()));
    accept(')');
    accept('{');
    for (;;) {
        const int t = look();
        if (t == '}' || t == T_EOF)
            break;
        ESNode *clause = nullptr;
        if (t == T_CASE) {
            lex();
            std::unique_ptr<ESNode> value(exp());
            accept(':');
            clause = node(T_CASE, sw->child[2], value.release());
        } else if (t == T_DEFAULT) {
            lex();
            if (sw->child[1])
                error(QStringLiteral("default case already defined"));
            accept(':');
            clause = node(T_DEFAULT, sw->child[2]);
            sw->child[1] = clause;
        } else {
            error(QStringLiteral("expected 'case' or 'default' but found '") + tokname(t) + QLatin1Char('\''));
        }
        sw->child[2] = clause;
        for (;;) {
            const int s = look();
            if (s == '}' || s == T_CASE || s == T_DEFAULT || s == T_EOF)
                break;
            ESNode *statement = stmt();
            clause->child[2] = node(';', clause->child[2], statement);
        }
    }
    accept('}');
    return sw.release();
}

// try block [catch (ident) block] [finally block]: a T_TRY node.
ESNode *ESCompiler::trystmt()
{
    lex();
    std::unique_ptr<ESNode> n(node(T_TRY, block()));
    bool clause = false;
    if (look() == T_CATCH) {
        lex();
        accept('(');
        accept(T_IDENT);
        n->name = ESStringPool::get(m_tokenValue);
        accept(')');
        ++m_parseWithDepth;
        n->child[1] = block();
        --m_parseWithDepth;
        clause = true;
    }
    if (look() == T_FINALLY) {
        lex();
        n->child[2] = block();
        clause = true;
    }
    if (!clause)
        error(QStringLiteral("'catch' or 'finally' clause expected after 'try'"));
    return n.release();
}

// Declarators nest to the right: "var a, b, c" is (, a (, b c)). Built with a loop, as a list
// may be as long as the source.
ESNode *ESCompiler::varlist()
{
    std::unique_ptr<ESNode> list;
    ESNode *lastComma = nullptr;
    for (;;) {
        accept(T_IDENT);
        std::unique_ptr<ESNode> decl(node(T_IDENT));
        decl->name = ESStringPool::get(m_tokenValue);
        codevar(decl->name, 6, false);
        if (look() == '=') {
            lex();
            ESNode *value = asexp();
            decl.reset(node('=', decl.release(), value));
        }
        if (!list) {
            list = std::move(decl);
        } else if (!lastComma) {
            list.reset(node(',', list.release(), decl.release()));
            lastComma = list.get();
        } else {
            lastComma->child[1] = node(',', lastComma->child[1], decl.release());
            lastComma = lastComma->child[1];
        }
        if (look() != ',')
            return list.release();
        lex();
    }
}

ESNode *ESCompiler::fundecl(bool isExpression)
{
    m_stateStack.prepend(State{m_currentFunction, m_currentCode});
    ESString *name = nullptr;
    if (!isExpression || look() == T_IDENT) {
        accept(T_IDENT);
        name = ESStringPool::get(m_tokenValue);
        codevar(name, 0, true);
    }
    accept('(');
    ESCode *code = new ESCode;
    std::unique_ptr<ESNode> function(new ESNode(T_FUNCTION, 0));
    function->name = name;
    function->parentFunction = m_currentFunction;
    function->code = code;
    function->insideWith = m_parseWithDepth > 0 || (m_currentFunction && m_currentFunction->insideWith);
    // The enclosing code holds the new code object; CLOSURE names it by this index.
    function->functionIndex = int(m_currentCode->addFunction(code));
    m_currentCode = code;
    m_currentFunction = function.get();
    if (look() != ')') {
        for (;;) {
            accept(T_IDENT);
            codevar(ESStringPool::get(m_tokenValue), 0xc, true);
            if (look() != ',')
                break;
            lex();
        }
    }
    accept(')');
    ++m_functionDepth;
    function->child[0] = block();
    --m_functionDepth;
    const State saved = m_stateStack.takeFirst();
    m_currentFunction = saved.function;
    m_currentCode = saved.code;
    // Compiled in the order their parse finished: inner functions before outer ones. The list
    // only refers to nodes that the tree owns.
    m_functions.push_back(function.get());
    return function.release();
}

ESNode *ESCompiler::exp()
{
    std::unique_ptr<ESNode> left(asexp());
    while (look() == ',') {
        lex();
        ESNode *right = asexp();
        left.reset(node(',', left.release(), right));
    }
    return left.release();
}

ESNode *ESCompiler::zexp()
{
    const int t = look();
    if (t == ';' || t == ')')
        return nullptr;
    return exp();
}

ESNode *ESCompiler::asexp()
{
    const Nesting nesting(this);
    std::unique_ptr<ESNode> left(condexp());
    const int t = look();
    if (inops(t, assignOps) >= 0) {
        lex();
        ESNode *right = asexp();
        return node(t, left.release(), right);
    }
    return left.release();
}

ESNode *ESCompiler::condexp()
{
    std::unique_ptr<ESNode> condition(ororexp());
    if (look() != '?')
        return condition.release();
    lex();
    // The branch first: an error in it must not leave the condition unowned.
    std::unique_ptr<ESNode> then(asexp());
    std::unique_ptr<ESNode> n(node('?', condition.release(), then.release()));
    accept(':');
    n->child[2] = asexp();
    return n.release();
}

ESNode *ESCompiler::ororexp()
{
    std::unique_ptr<ESNode> left(andandexp());
    while (look() == T_OROR) {
        lex();
        ESNode *right = andandexp();
        left.reset(node(T_OROR, left.release(), right));
    }
    return left.release();
}

ESNode *ESCompiler::andandexp()
{
    std::unique_ptr<ESNode> left(laexp(0));
    while (look() == T_ANDAND) {
        lex();
        ESNode *right = laexp(0);
        left.reset(node(T_ANDAND, left.release(), right));
    }
    return left.release();
}

ESNode *ESCompiler::laexp(int minimumLevel)
{
    std::unique_ptr<ESNode> left(unexp());
    // The code generator walks chains of most binary operators in a loop, but recurses into
    // the left operand of > and >= (it evaluates the right operand first).
    Nesting nesting(this, 0);
    for (int level = 7; level >= minimumLevel; --level) {
        for (;;) {
            const int t = look();
            if (inops(t, levelOps[level]) < 0)
                break;
            if (t == '>' || t == T_GE)
                nesting.add();
            lex();
            ESNode *right = laexp(level + 1);
            left.reset(node(t, left.release(), right));
        }
    }
    return left.release();
}

ESNode *ESCompiler::unexp()
{
    const int t = look();
    if (inops(t, prefixOps) >= 0) {
        const Nesting nesting(this);
        lex();
        const int kind = t == '+' ? T_POS : t == '-' ? T_NEG : t;
        ESNode *operand = unexp();
        return node(kind, operand);
    }
    return postexp();
}

ESNode *ESCompiler::postexp()
{
    std::unique_ptr<ESNode> e(lhsexp());
    const int t = look();
    if (!newlineBefore() && (t == T_INC || t == T_DEC)) {
        lex();
        return node(t == T_INC ? T_POSTINC : T_POSTDEC, e.release());
    }
    return e.release();
}

ESString *ESCompiler::numberName(int numberIndex)
{
    return m_context->toEString(ESValue::fromNumber(m_currentCode->numbers[size_t(numberIndex)]));
}

ESNode *ESCompiler::lhsexp()
{
    std::unique_ptr<ESNode> left(memberexp());
    // Each call or member is one more level for the code generator, which recurses into the
    // callee or object.
    Nesting nesting(this, 0);
    for (;;) {
        const int t = look();
        if (t == '(' || t == '.' || t == '[')
            nesting.add();
        if (t == '(') {
            ESNode *arguments = args();
            left.reset(node(T_CALL, left.release(), arguments));
        } else if (t == '.' || t == '[') {
            left.reset(memberSuffix(left.release()));
        } else {
            return left.release();
        }
    }
}

// new binds to a member expression and its own argument list: new F(1).m is (new F(1)).m, and
// new a.b without arguments is new (a.b).
ESNode *ESCompiler::memberexp()
{
    std::unique_ptr<ESNode> left;
    Nesting nesting(this, 0);
    if (look() == T_NEW) {
        nesting.add();
        lex();
        std::unique_ptr<ESNode> constructor(memberexp());
        const bool hasArguments = look() == '(';
        ESNode *arguments = hasArguments ? args() : nullptr;
        // "new X" without an argument list keeps X, except that a parenthesised call as X
        // becomes the callee of an empty argument list ("new (f())" is "new (f())()").
        if (hasArguments || constructor->kind == T_CALL)
            constructor.reset(node(T_CALL, constructor.release(), arguments));
        left.reset(node(T_NEW, constructor.release()));
    } else {
        left.reset(primexp());
    }
    for (;;) {
        const int t = look();
        if (t != '.' && t != '[')
            return left.release();
        nesting.add();
        left.reset(memberSuffix(left.release()));
    }
}

// One ".name" or "[expression]" after object, whose token is next; a constant string or number
// index is a named member ("a['x']" is "a.x").
ESNode *ESCompiler::memberSuffix(ESNode *object)
{
    std::unique_ptr<ESNode> left(object);
    if (lex() == '.') {
        accept(T_IDENT);
        ESNode *member = node(T_IDENT);
        member->name = ESStringPool::get(m_tokenValue);
        return node('.', left.release(), member);
    }
    std::unique_ptr<ESNode> index(exp());
    accept(']');
    if (index->kind == T_STRING || index->kind == T_NUMBER) {
        ESNode *member = node(T_IDENT);
        member->name = index->kind == T_STRING ? index->name : numberName(int(index->number));
        return node('.', left.release(), member);
    }
    return node('[', left.release(), index.release());
}

ESNode *ESCompiler::args()
{
    accept('(');
    std::unique_ptr<ESNode> first;
    ESNode *last = nullptr;
    if (look() != ')') {
        for (;;) {
            ESNode *comma = node(',', asexp());
            if (last)
                last->child[1] = comma;
            else
                first.reset(comma);
            last = comma;
            if (look() != ',')
                break;
            lex();
        }
    }
    accept(')');
    return first.release();
}

ESNode *ESCompiler::primexp()
{
    const int t = lex();
    switch (t) {
    case '(': {
        std::unique_ptr<ESNode> e(exp());
        accept(')');
        return e.release();
    }
    case T_NUMBER: {
        ESNode *n = node(T_NUMBER);
        n->number = m_tokenValue;
        return n;
    }
    case T_IDENT:
    case T_STRING: {
        ESNode *n = node(t);
        n->name = ESStringPool::get(m_tokenValue);
        return n;
    }
    case T_THIS:
    case T_TRUE:
    case T_FALSE:
    case T_NULL:
        return node(t);
    case T_FUNCTION: {
        ESNode *function = fundecl(true);
        if (function->name) {
            ESNode *name = node(T_IDENT);
            name->name = function->name;
            return node('=', name, function);
        }
        return function;
    }
    case '[': {
        std::unique_ptr<ESNode> array(node(T_ARRAYINIT));
        if (look() == ']') {
            lex();
            return array.release();
        }
        for (;;) {
            const int e = look();
            if (e == ',') {
                array->child[0] = node(',', array->child[0], node(T_HOLE));
            } else if (e == ']') {
                array->child[0] = node(',', array->child[0], node(T_HOLE));
                lex();
                return array.release();
            } else {
                ESNode *element = asexp();
                array->child[0] = node(',', array->child[0], element);
            }
            const int after = lex();
            if (after == ']')
                return array.release();
            if (after != ',')
                error(QStringLiteral("']' or ',' expected, found ") + tokname(after));
        }
    }
    case '{': {
        std::unique_ptr<ESNode> object(node(T_OBJECTINIT));
        for (;;) {
            const int p = lex();
            if (p == '}')
                return object.release();
            ESString *name = nullptr;
            if (p == T_NUMBER)
                name = numberName(m_tokenValue);
            else if (p == T_IDENT || p == T_STRING)
                name = ESStringPool::get(m_tokenValue);
            else
                error(QStringLiteral("number, string, or identifier expected in object initialiser"));
            accept(':');
            ESNode *value = asexp();
            ESNode *property = node(':', object->child[0], value);
            property->name = name;
            object->child[0] = property;
            if (look() != '}')
                accept(',');
        }
    }
    default:
        error(QStringLiteral("expected an expression, found ") + tokname(t));
    }
    return nullptr;
}

void ESCompiler::codevar(ESString *name, int attributes, bool rename)
{
    if (!m_currentFunction && m_global->findOwn(name) < 0)
        m_global->properties.append(name, attributes, g_undefined);
    bool appended = false;
    const int found = m_currentCode->findVariable(name);
    if (found < 0) {
        m_currentCode->addVariable(ESProperty{name, attributes, g_undefined});
        appended = true;
    } else if (rename) {
        m_currentCode->renameVariable(found, mktempnam());
        m_currentCode->addVariable(ESProperty{name, attributes, g_undefined});
        appended = true;
    }
    if (m_currentFunction && appended) {
        if (attributes & 8)
            ++m_currentCode->parameterCount;
        else
            ++m_currentCode->localCount;
    }
}

void ESCompiler::reset(ESNode *root)
{
    std::vector<ESNode *> pending{root};
    while (!pending.empty()) {
        ESNode *n = pending.back();
        pending.pop_back();
        if (!n)
            continue;
        n->breakChain = ESNode::EmptyChain;
        n->continueChain = ESNode::EmptyChain;
        // Function bodies are generated (and reset) on their own; the switch's default clause
        // is reached through the clause chain as well.
        if (n->kind == T_FUNCTION)
            continue;
        for (int i = 0; i < 4; ++i) {
            if (!(n->kind == T_SWITCH && i == 1))
                pending.push_back(n->child[i]);
        }
    }
}
