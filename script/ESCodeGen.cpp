// Code generator of the script compiler: syntax trees to bytecode, one pass per body.
#include "script/ESCompiler.h"

#include "script/ESCode.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

// A switch does not count as a loop, so genjump tests for it separately: break may leave a switch,
// while continue passes through it to the loop around it.
bool isLoop(int kind)
{
    return kind == T_FOR || kind == T_FORIN || kind == T_WHILE || kind == T_DO;
}

// The binary instruction of a compound assignment; its property form is the next opcode.
ESVmOpcode compoundOp(int kind)
{
    // The default answers for T_MOD_ASSIGN. Callers must therefore pass compound assignment kinds
    // alone; a plain '=' would come out as OP_MOD.
    switch (kind) {
    case T_AND_ASSIGN: return OP_BITAND;
    case T_OR_ASSIGN: return OP_BITOR;
    case T_XOR_ASSIGN: return OP_BITXOR;
    case T_SHL_ASSIGN: return OP_SHL;
    case T_SHR_ASSIGN: return OP_SHR;
    case T_USHR_ASSIGN: return OP_USHR;
    case T_ADD_ASSIGN: return OP_ADD;
    case T_SUB_ASSIGN: return OP_SUB;
    case T_MUL_ASSIGN: return OP_MUL;
    case T_DIV_ASSIGN: return OP_DIV;
    default: return OP_MOD;
    }
}

// The instruction of an operator whose operands are evaluated left to right; RET for any other
// kind.
ESVmOpcode binaryOp(int kind)
{
    // '>' and T_GE have no row because genexpr evaluates their right operand first; in a left
    // spine they end the walk like any other node. RET can mark "no operator" because no kind maps
    // to it.
    switch (kind) {
    case '+': return OP_ADD;
    case '-': return OP_SUB;
    case '*': return OP_MUL;
    case '/': return OP_DIV;
    case '%': return OP_MOD;
    case '&': return OP_BITAND;
    case '|': return OP_BITOR;
    case '^': return OP_BITXOR;
    case T_SHL: return OP_SHL;
    case T_SHR: return OP_SHR;
    case T_USHR: return OP_USHR;
    case T_EQ: return OP_EQ;
    case T_NE: return OP_NE;
    case '<': return OP_LT;
    case T_LE: return OP_LE;
    default: return OP_RET;
    }
}

bool isAssignment(int kind)
{
    // The range test needs the compound assignment kinds to stay contiguous, with T_AND_ASSIGN
    // first and T_MOD_ASSIGN last. A new one must be given a value between them.
    return kind == '=' || (kind >= T_AND_ASSIGN && kind <= T_MOD_ASSIGN);
}

// Kinds whose evaluation can change state: assignments, increments, delete, calls, and new
// (which runs the constructor).
bool hasSideEffect(int kind)
{
    // A property read is not counted, so an unwanted x.y generates no code at all. A new node kind
    // that can change state must be added here, or genexpr will discard it when its value is
    // unused.
    return isAssignment(kind) || kind == T_INC || kind == T_DEC || kind == T_POSTINC || kind == T_POSTDEC
        || kind == T_DELETE || kind == T_CALL || kind == T_NEW;
}

// An identifier node that lives only while one statement is generated (temporaries).
struct TempIdent {
    ESNode node;
    TempIdent(ESString *name, int line) : node(T_IDENT, line) { node.name = name; }
};

} // namespace

// --- emission ---------------------------------------------------------------------------------

void ESCompiler::gen0(ESVmOpcode op, int line)
{
    m_currentCode->addInsn(op, unsigned(line));
}

void ESCompiler::gen1(ESVmOpcode op, unsigned operand, int line)
{
    // addInsn keeps just the low 16 bits, so the check has to come first: operand 0x10001 would
    // otherwise be written as 1 and address the wrong entry.
    if (operand > 0xffff)
        fatal(m_context, QStringLiteral("operand too large"));
    m_currentCode->addInsn(op, operand, unsigned(line));
}

void ESCompiler::gen2(ESVmOpcode op, unsigned operand1, unsigned operand2, int line)
{
    if (operand1 > 0xffff || operand2 > 0xffff)
        fatal(m_context, QStringLiteral("operand too large"));
    m_currentCode->addInsn(op, operand1, operand2, unsigned(line));
}

// The chain's end marker 0xffff is also an offset, so no jump operand may sit at 0xffff or
// beyond: its chain would end there and the jump would never be patched.
void ESCompiler::plant(ESVmOpcode op, std::int32_t &chain, int line)
{
    if (m_currentCode->length + 1 >= 0xffff)
        fatal(m_context, QStringLiteral("patch constant too large"));
    // The operand of a jump not yet patched holds the position of the previous one in its chain.
    // With an empty chain and length 10, the opcode goes to 10, the end marker to 11 and 12, and
    // chain becomes 11. A second jump at 20 stores 11 in its operand and chain becomes 21.
    m_currentCode->addInsn(op, unsigned(chain), unsigned(line));
    chain = m_currentCode->length - 2;
}

void ESCompiler::plant2(ESVmOpcode op, unsigned operand, std::int32_t &chain, int line)
{
    // The chained operand is the second one, three bytes after the opcode, so that is the position
    // tested. In plant3 it is the third one, five bytes after.
    if (m_currentCode->length + 3 >= 0xffff)
        fatal(m_context, QStringLiteral("patch constant too large"));
    gen2(op, operand, unsigned(chain), line);
    chain = m_currentCode->length - 2;
}

void ESCompiler::plant3(ESVmOpcode op, unsigned operand1, unsigned operand2, std::int32_t &chain, int line)
{
    if (m_currentCode->length + 5 >= 0xffff)
        fatal(m_context, QStringLiteral("patch constant too large"));
    if (operand1 > 0xffff || operand2 > 0xffff)
        fatal(m_context, QStringLiteral("operand too large"));
    m_currentCode->addInsn(op, operand1, operand2, unsigned(chain), unsigned(line));
    chain = m_currentCode->length - 2;
}

// A jump to a known (backward) target, under the same 16-bit rules as a planted one.
void ESCompiler::genjumpto(ESVmOpcode op, std::int32_t target, int line)
{
    // The target is a position already generated, so it is written at once and joins no chain.
    if (target > 0xffff || m_currentCode->length + 1 >= 0xffff)
        fatal(m_context, QStringLiteral("patch constant too large"));
    m_currentCode->addInsn(op, unsigned(target), unsigned(line));
}

void ESCompiler::patch(std::int32_t chain)
{
    patch(chain, m_currentCode->length);
}

void ESCompiler::patch(std::int32_t chain, std::int32_t target)
{
    if (chain == ESNode::EmptyChain)
        return;
    if (chain > 0xffff || target > 0xffff)
        fatal(m_context, QStringLiteral("patch constant too large"));
    // Each link must be read before it is overwritten. For chain 21 -> 11 and target 30, the 11 is
    // read from 21 and 30 stored there, then the end marker is read from 11 and 30 stored there,
    // and the loop stops. Afterwards the chain's links are gone, so a caller that may use the
    // variable again must set it to EmptyChain.
    while (chain != ESNode::EmptyChain) {
        const std::int32_t next = std::int32_t(m_currentCode->operand(chain));
        m_currentCode->setOperand(chain, unsigned(target));
        chain = next;
    }
}

unsigned ESCompiler::stringOperand(ESString *string)
{
    return m_currentCode->addString(string);
}

ESVmOpcode ESCompiler::variableOp(ESVmOpcode plain, ESVmOpcode activation) const
{
    // Once a function needs an activation, its variables are reached through the activation forms
    // of the instructions. The flag is read at each emission, so it matters that resolve, which
    // may set it, runs before this call.
    return m_currentCode->needsActivation ? activation : plain;
}

// --- names --------------------------------------------------------------------------------------

void ESCompiler::needframe()
{
    // The enclosing functions are marked too, since a lookup by name goes outwards through their
    // scopes and has to find their variables there. At top level the loop has nothing to mark.
    for (ESNode *f = m_currentFunction; f; f = f->parentFunction)
        f->code->needsActivation = 1;
}

void ESCompiler::needargs()
{
    if (m_currentFunction)
        m_currentFunction->code->needsArguments = 1;
}

// Decides how a name is reached: by frame index, by global slot, or by a search at run time. The
// order of the tests is the scoping rule: with and catch scopes first, then the function's own
// variables, then those of enclosing functions, and the global object last. It is not a pure
// query, as it may mark functions as needing an activation, add a variable or append a global
// slot.
void ESCompiler::resolve(ESString *name, ESLocation &location)
{
    location.kind = ESLocation::ByName;
    location.index = 0;
    if (m_pass == 1 && m_currentFunction && (name == g_argumentsString || name == g_evalString)) {
        // The function keeps its arguments value in a local of its own, stored at entry.
        if (name == g_argumentsString)
            needframe();
        needargs();
        const int found = m_currentCode->findVariable(g_argumentsString);
        if (found < 0 || m_currentCode->variables[std::size_t(found)].attributes != 2)
            codevar(g_argumentsString, 2, true);
    }
    // Inside a with the object's properties are known at run time alone, so even a declared local
    // has to be looked up by name, and the function needs its variables in a searchable scope.
    if (m_withDepth != 0) {
        needframe();
        return;
    }
    if (m_currentFunction) {
        // Parameters come first in the table, so an argument's position is its index as it stands,
        // while a local's is counted after them: with two parameters, entry 3 is local 1.
        const int i = m_currentCode->findVariable(name);
        if (i >= 0) {
            if (m_currentCode->variables[std::size_t(i)].attributes & ParameterBit) {
                location.kind = ESLocation::Argument;
                location.index = i;
            } else {
                location.kind = ESLocation::Local;
                location.index = i - m_currentCode->parameterCount;
            }
            return;
        }
        // A name found in an outer function stays ByName. needframe then keeps the variables of
        // this function and of those around it reachable by name.
        for (ESNode *f = m_currentFunction->parentFunction; f; f = f->parentFunction) {
            if (f->code->findVariable(name) >= 0) {
                needframe();
                return;
            }
        }
    }
    // Inside a with or catch block a name may belong to its scope object.
    if (m_currentFunction && m_currentFunction->insideWith)
        return;
    // A global not seen before gets its slot now, with the value Undefined, so that the
    // instruction has an index to carry. Slots already handed out must keep their positions,
    // because generated code holds them as plain numbers.
    int slot = m_global->findOwn(name);
    if (slot < 0)
        slot = m_global->properties.append(name, 0, g_undefined);
    // Slots beyond the 16-bit operand are reached by name, which finds the same property.
    if (slot > 0xffff)
        return;
    location.kind = ESLocation::Global;
    location.index = slot;
}

// A query without side effects, unlike resolve: it adds no variable or slot and sets no flag, so
// it can be tried and abandoned. It succeeds just for variables that can be read straight from the
// frame, because the fused instructions have no activation form here. For arguments and eval it
// answers false, which leaves them to resolve.
bool ESCompiler::frameVariable(const ESNode *n, ESLocation &location) const
{
    if (!n || n->kind != T_IDENT || !m_currentFunction || m_withDepth != 0 || m_currentCode->needsActivation
        || n->name == g_argumentsString || n->name == g_evalString)
        return false;
    const int i = m_currentCode->findVariable(n->name);
    if (i < 0)
        return false;
    if (m_currentCode->variables[std::size_t(i)].attributes & ParameterBit) {
        location.kind = ESLocation::Argument;
        location.index = i;
    } else {
        location.kind = ESLocation::Local;
        location.index = i - m_currentCode->parameterCount;
    }
    return true;
}

// Called with the left operand's value already pushed. On success one instruction has replaced the
// push of the right operand and the operator; on false nothing has been emitted and the caller
// must generate both.
bool ESCompiler::genfusedoperator(ESVmOpcode op, ESNode *right, int line)
{
    static constexpr ESVmOpcode arithmetic[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD};
    static constexpr ESVmOpcode withLocal[] = {OP_ADDL, OP_SUBL, OP_MULL, OP_DIVL, OP_MODL};
    static constexpr ESVmOpcode withNumber[] = {OP_ADDN, OP_SUBN, OP_MULN, OP_DIVN, OP_MODN};
    // Operands on other lines than the operator keep their own instructions, so that every
    // line's instructions and the line of an error stay as they were.
    if (right->line != line)
        return false;
    for (std::size_t k = 0; k < std::size(arithmetic); ++k) {
        if (op != arithmetic[k])
            continue;
        ESLocation loc;
        // The node's number is an index into the code's number table, not the value itself, so it
        // can serve directly as the operand.
        if (right->kind == T_NUMBER) {
            gen1(withNumber[k], unsigned(right->number), line);
            return true;
        }
        if (frameVariable(right, loc) && loc.kind == ESLocation::Local) {
            gen1(withLocal[k], unsigned(loc.index), line);
            return true;
        }
        // An arithmetic operator with another kind of right operand, a parameter included, has no
        // fused form in these tables.
        return false;
    }
    return false;
}

bool ESCompiler::genfusedpair(ESVmOpcode op, ESNode *left, ESNode *right, int line)
{
    static constexpr ESVmOpcode arithmetic[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD};
    static constexpr ESVmOpcode withLocals[] = {OP_ADDLL, OP_SUBLL, OP_MULLL, OP_DIVLL, OP_MODLL};
    ESLocation l;
    ESLocation r;
    // Both operands must be locals, and neither may have been generated yet: the fused instruction
    // reads them itself, so the caller must try this before it pushes the left one.
    if (left->line != line || right->line != line || !frameVariable(left, l) || l.kind != ESLocation::Local || !frameVariable(right, r) || r.kind != ESLocation::Local)
        return false;
    for (std::size_t k = 0; k < std::size(arithmetic); ++k) {
        if (op == arithmetic[k]) {
            gen2(withLocals[k], unsigned(l.index), unsigned(r.index), line);
            return true;
        }
    }
    return false;
}

ESString *ESCompiler::mktempnam()
{
    // The counter is shared by all compilers in the process, so two temporaries get different
    // names (CG0, CG1 and so on) until it wraps, even in nested functions or on different threads.
    static std::atomic<unsigned> counter{0};
    // Not QString::arg: its scan for the place markers reads Qt's Unicode tables, pages a
    // script would otherwise never touch.
    return ESStringPool::intern(QLatin1String("CG") + QString::number(counter++));
}

bool ESCompiler::sideEffectFree(const ESNode *root)
{
    // An explicit stack replaces recursion because operator chains and lists nest as deep as they
    // are long.
    std::vector<const ESNode *> pending{root};
    while (!pending.empty()) {
        const ESNode *n = pending.back();
        pending.pop_back();
        // A function expression merely makes a closure, so calls and assignments inside its body
        // do not count.
        if (!n || n->kind == T_FUNCTION)
            continue;
        if (hasSideEffect(n->kind))
            return false;
        for (int i = 0; i < 4; ++i) {
            // Child 1 of a switch is its default clause, which is reached through the clause list
            // in child 2 as well, so it is left out here.
            if (!(n->kind == T_SWITCH && i == 1))
                pending.push_back(n->child[i]);
        }
    }
    return true;
}

// --- targets ----------------------------------------------------------------------------------

void ESCompiler::checkTarget(ESNode *target)
{
    // Callers read target->kind straight after this check, and a null target comes here too, so
    // error must not return.
    if (!target || (target->kind != T_IDENT && target->kind != '.' && target->kind != '['))
        error(QStringLiteral("only left-hand-side expressions allowed"));
}

// Pushes the target's current value. For a property the object is evaluated first, then the key,
// and each call evaluates them again; code that both reads and writes a property must therefore
// not pair this with genput.
void ESCompiler::genget(ESNode *target)
{
    const int line = target->line;
    if (target->kind == '.') {
        genexpr(target->child[0], true);
        gen1(OP_GETF, stringOperand(target->child[1]->name), line);
        return;
    }
    if (target->kind == '[') {
        genexpr(target->child[0], true);
        genexpr(target->child[1], true);
        gen0(OP_GETX, line);
        return;
    }
    ESLocation loc;
    resolve(target->name, loc);
    switch (loc.kind) {
    case ESLocation::Global: gen1(OP_GETG, unsigned(loc.index), line); break;
    case ESLocation::Argument: gen1(variableOp(OP_GETA, OP_GETAM), unsigned(loc.index), line); break;
    case ESLocation::Local: gen1(variableOp(OP_GETL, OP_GETLM), unsigned(loc.index), line); break;
    case ESLocation::ByName: gen1(OP_GETW, stringOperand(target->name), line); break;
    }
}

// Expects the value to store on the stack already and consumes it. Object and key are pushed above
// that value, so the put instructions find value, object, key in this order.
void ESCompiler::genput(ESNode *target)
{
    const int line = target->line;
    if (target->kind == '.') {
        genexpr(target->child[0], true);
        gen1(OP_PUTF, stringOperand(target->child[1]->name), line);
        return;
    }
    if (target->kind == '[') {
        genexpr(target->child[0], true);
        genexpr(target->child[1], true);
        gen0(OP_PUTX, line);
        return;
    }
    ESLocation loc;
    resolve(target->name, loc);
    switch (loc.kind) {
    case ESLocation::Global: gen1(OP_PUTG, unsigned(loc.index), line); break;
    case ESLocation::Argument: gen1(variableOp(OP_PUTA, OP_PUTAM), unsigned(loc.index), line); break;
    case ESLocation::Local: gen1(variableOp(OP_PUTL, OP_PUTLM), unsigned(loc.index), line); break;
    case ESLocation::ByName: gen1(OP_PUTW, stringOperand(target->name), line); break;
    }
}

void ESCompiler::genassign(ESNode *n, bool valueWanted)
{
    ESNode *target = n->child[0];
    checkTarget(target);
    // The value is evaluated before the object and the key of the target.
    genexpr(n->child[1], true);
    // The put consumes the value, so a copy is made beforehand when the assignment is itself used:
    // in a = b = 1 the inner assignment leaves the copy for the outer one.
    if (valueWanted)
        gen0(OP_DUP, n->line);
    genput(target);
}

// A name can be read and written separately without repeating any work. A property goes through
// one combined instruction instead, so that object and key are evaluated once: o().n += 1 must
// call o a single time.
void ESCompiler::genbinaryassign(ESNode *n, bool valueWanted)
{
    ESNode *target = n->child[0];
    checkTarget(target);
    const ESVmOpcode op = compoundOp(n->kind);
    if (target->kind == T_IDENT) {
        genget(target);
        genexpr(n->child[1], true);
        gen0(op, n->line);
        if (valueWanted)
            gen0(OP_DUP, n->line);
        genput(target);
        return;
    }
    // For o.n += 5 the order is 5, o, the string "n", then the property form of ADD.
    genexpr(n->child[1], true);
    genexpr(target->child[0], true);
    if (target->kind == '.')
        gen1(OP_STR, stringOperand(target->child[1]->name), n->line);
    else
        genexpr(target->child[1], true);
    // The property form must directly follow the plain opcode in the numbering, so the opcode list
    // cannot be reordered freely. It leaves the result on the stack, hence the drop when nobody
    // wants it.
    gen0(ESVmOpcode(op + 1), n->line);
    if (!valueWanted)
        gen0(OP_DROP, n->line);
}

void ESCompiler::geninc(int kind, ESNode *target, bool valueWanted)
{
    checkTarget(target);
    const bool increment = kind == T_INC || kind == T_POSTINC;
    const bool postfix = kind == T_POSTINC || kind == T_POSTDEC;
    const int line = target->line;
    // One instruction reads, changes and writes the property, so object and key are evaluated
    // once. It leaves a value in either form, prefix or postfix, which is dropped if unused.
    if (target->kind != T_IDENT) {
        genexpr(target->child[0], true);
        if (target->kind == '.')
            gen1(OP_STR, stringOperand(target->child[1]->name), line);
        else
            genexpr(target->child[1], true);
        gen0(postfix ? (increment ? OP_POSTINCP : OP_POSTDECP) : (increment ? OP_PREINCP : OP_PREDECP), line);
        if (!valueWanted)
            gen0(OP_DROP, line);
        return;
    }
    ESLocation loc;
    resolve(target->name, loc);
    if (loc.kind == ESLocation::ByName) {
        gen1(OP_STR, stringOperand(target->name), line);
        gen0(postfix ? (increment ? OP_POSTINCX : OP_POSTDECX) : (increment ? OP_PREINCX : OP_PREDECX), line);
        if (!valueWanted)
            gen0(OP_DROP, line);
        return;
    }
    // The slot instructions change the variable in place and push nothing, so no drop follows them
    // and a wanted value must be fetched separately.
    ESVmOpcode op;
    switch (loc.kind) {
    case ESLocation::Global: op = increment ? OP_INCG : OP_DECG; break;
    case ESLocation::Argument:
        op = increment ? variableOp(OP_INCA, OP_INCM) : variableOp(OP_DECA, OP_DECAM);
        break;
    default: op = increment ? variableOp(OP_INCL, OP_INCLM) : variableOp(OP_DECL, OP_DECLM); break;
    }
    // For a local x, a used x++ gives GETL, POS, INCL, and a used ++x gives INCL, GETL. As a bare
    // statement both shrink to INCL.
    if (postfix && valueWanted) {
        // The value of x++ is the old value as a number, as the name and property forms give.
        genget(target);
        gen0(OP_POS, line);
    }
    gen1(op, unsigned(loc.index), line);
    if (!postfix && valueWanted)
        genget(target);
}

void ESCompiler::gendelete(ESNode *target, bool valueWanted)
{
    checkTarget(target);
    const int line = target->line;
    if (target->kind == T_IDENT) {
        ESLocation loc;
        resolve(target->name, loc);
        // A name bound to a variable or a global slot is not removed: the result is the constant
        // false, and nothing is emitted when it is unused.
        if (loc.kind != ESLocation::ByName) {
            if (valueWanted)
                gen0(OP_FALSE, line);
            return;
        }
        gen1(OP_DELETEW, stringOperand(target->name), line);
    } else {
        genexpr(target->child[0], true);
        if (target->kind == '.')
            gen1(OP_STR, stringOperand(target->child[1]->name), line);
        else
            genexpr(target->child[1], true);
        gen0(OP_DELETEX, line);
    }
    if (!valueWanted)
        gen0(OP_DROP, line);
}

void ESCompiler::gencall(ESNode *n, bool valueWanted)
{
    // Arguments are pushed in source order before the callee is evaluated: for o.m(1, 2) the code
    // is 1, 2, o, CALLF "m", #2. The callee's form selects the instruction, because the object of
    // o.m or o[k] has to reach the call and not just the function value.
    unsigned count = 0;
    for (ESNode *a = n->child[1]; a; a = a->child[1]) {
        genexpr(a->child[0], true);
        ++count;
    }
    ESNode *callee = n->child[0];
    const int line = n->line;
    if (callee->kind == '.') {
        genexpr(callee->child[0], true);
        gen2(OP_CALLF, stringOperand(callee->child[1]->name), count, line);
    } else if (callee->kind == '[') {
        genexpr(callee->child[0], true);
        genexpr(callee->child[1], true);
        gen1(OP_CALLX, count, line);
    } else if (callee->kind == T_IDENT) {
        ESLocation loc;
        resolve(callee->name, loc);
        switch (loc.kind) {
        case ESLocation::Global: gen2(OP_CALLG, unsigned(loc.index), count, line); break;
        case ESLocation::Argument: gen2(variableOp(OP_CALLA, OP_CALLAM), unsigned(loc.index), count, line); break;
        case ESLocation::Local: gen2(variableOp(OP_CALLL, OP_CALLLM), unsigned(loc.index), count, line); break;
        case ESLocation::ByName: gen2(OP_CALLW, stringOperand(callee->name), count, line); break;
        }
    } else {
        // Any other callee (a function expression, the result of a call): its value, then a
        // call with the global object as this.
        genexpr(callee, true);
        gen1(OP_CALLV, count, line);
    }
    if (!valueWanted)
        gen0(OP_DROP, line);
}

void ESCompiler::genlist(ESNode *list, int &count)
{
    // The list is linked from its last element back to the first, so it is collected and then
    // walked in reverse to evaluate in source order. count is added to, not reset, so the caller
    // must set it to zero.
    std::vector<ESNode *> elements;
    for (ESNode *e = list; e; e = e->child[0])
        elements.push_back(e->child[1]);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        genexpr(*it, true);
        ++count;
    }
}

void ESCompiler::genputlist(ESNode *property)
{
    std::vector<ESNode *> properties;
    for (ESNode *p = property; p; p = p->child[0])
        properties.push_back(p);
    for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
        // The new object lies beneath the value. INITF takes the value and leaves the object for
        // the next property, so after the last one the finished object is on top. Of two entries
        // with the same name, the later one is stored last.
        genexpr((*it)->child[1], true);
        gen1(OP_INITF, stringOperand((*it)->name), (*it)->line);
    }
}

// Plants a jump on chain that is taken when the condition has the wanted truth value; otherwise
// control runs on. Either way the condition's value is gone from the stack. The caller patches the
// chain.
void ESCompiler::gencond(ESNode *n, bool jumpIfTrue, std::int32_t &chain)
{
    // A for loop without a condition comes here with jumpIfTrue set and gets an unconditional jump
    // back.
    if (!n) {
        plant(OP_J, chain, 0);
        return;
    }
    // Comparison and jump merge just for '<' with a jump on true, which is the shape of a for
    // loop's test. With locals and numbers, i < 10 becomes a single JLTLN holding i's index, the
    // number's table index and the target. A left side such as f() is pushed first and then
    // compared by JLTN, JLTL, JLTA or the general JLT.
    if (n->kind == '<' && jumpIfTrue) {
        ESNode *right = n->child[1];
        ESLocation loc;
        ESLocation left;
        const bool oneLine = right->line == n->line;
        if (oneLine && n->child[0]->line == n->line && frameVariable(n->child[0], left)
            && left.kind == ESLocation::Local) {
            if (right->kind == T_NUMBER) {
                plant3(OP_JLTLN, unsigned(left.index), unsigned(right->number), chain, n->line);
                return;
            }
            if (frameVariable(right, loc)) {
                plant3(loc.kind == ESLocation::Local ? OP_JLTLL : OP_JLTLA, unsigned(left.index), unsigned(loc.index),
                       chain, n->line);
                return;
            }
        }
        genexpr(n->child[0], true);
        if (oneLine && right->kind == T_NUMBER) {
            plant2(OP_JLTN, unsigned(right->number), chain, n->line);
        } else if (oneLine && frameVariable(right, loc)) {
            plant2(loc.kind == ESLocation::Local ? OP_JLTL : OP_JLTA, unsigned(loc.index), chain, n->line);
        } else {
            genexpr(right, true);
            plant(OP_JLT, chain, n->line);
        }
        return;
    }
    genexpr(n, true);
    plant(jumpIfTrue ? OP_JT : OP_JF, chain, n->line);
}

// --- expressions --------------------------------------------------------------------------------

void ESCompiler::genexpr(ESNode *n, bool valueWanted)
{
    if (!n) {
        if (valueWanted)
            gen0(OP_UNDEFINED, 0);
        return;
    }
    // An unwanted expression without side effects generates nothing. The literal cases below
    // return without a drop because an unwanted literal has already left here.
    if (!valueWanted && !hasSideEffect(n->kind)) {
        bool free = true;
        for (int i = 0; i < 4 && free; ++i)
            free = sideEffectFree(n->child[i]);
        if (free || n->kind == T_FUNCTION)
            return;
    }
    const int line = n->line;
    // For the cases that push their result regardless of whether it is wanted.
    const auto drop = [&] {
        if (!valueWanted)
            gen0(OP_DROP, line);
    };
    switch (n->kind) {
    case T_NUMBER: {
        const double v = m_currentCode->numbers[size_t(n->number)];
        // Negative zero compares equal to 0, so the sign bit is tested too. Without that test -0
        // would be loaded as 0 and 1 / -0 would come out as Infinity.
        if (v == 0 && !std::signbit(v))
            gen0(OP_NUM_0, line);
        else if (v == 1)
            gen0(OP_NUM_1, line);
        else if (v == 2)
            gen0(OP_NUM_2, line);
        else if (v == 3)
            gen0(OP_NUM_3, line);
        else if (v == 4)
            gen0(OP_NUM_4, line);
        else if (v == -1)
            gen0(OP_NUM_M1, line);
        else
            gen1(OP_NUM, unsigned(n->number), line);
        return;
    }
    case T_STRING: gen1(OP_STR, stringOperand(n->name), line); return;
    case T_THIS: gen0(OP_THIS, line); return;
    case T_TRUE: gen0(OP_TRUE, line); return;
    case T_FALSE: gen0(OP_FALSE, line); return;
    case T_NULL: gen0(OP_NULL, line); return;
    case T_HOLE: gen0(OP_UNDEFINED, line); return;
    case T_IDENT:
        genget(n);
        drop();
        return;
    case T_FUNCTION:
        gen1(OP_CLOSURE, unsigned(n->functionIndex), line);
        drop();
        return;
    case T_ARRAYINIT: {
        int count = 0;
        genlist(n->child[0], count);
        gen1(OP_MKARRAY, unsigned(count), line);
        drop();
        return;
    }
    case T_OBJECTINIT:
        gen0(OP_NEWOBJ, line);
        genputlist(n->child[0]);
        drop();
        return;
    case '.':
    case '[':
        genget(n);
        drop();
        return;
    case T_CALL:
        gencall(n, valueWanted);
        return;
    case T_NEW: {
        ESNode *operand = n->child[0];
        // The parser's call node is taken apart here and not generated as a call: for new F(a, b)
        // the code is a, b, F, NEWA #2. Without parentheses the operand is the constructor alone
        // and NEW needs no count.
        if (operand->kind == T_CALL) {
            unsigned count = 0;
            for (ESNode *a = operand->child[1]; a; a = a->child[1]) {
                genexpr(a->child[0], true);
                ++count;
            }
            genexpr(operand->child[0], true);
            gen1(OP_NEWA, count, line);
        } else {
            genexpr(operand, true);
            gen0(OP_NEW, line);
        }
        drop();
        return;
    }
    case ',': {
        // Expression lists nest to the left and var declarators to the right, each as deep as
        // it is long: walk the left spine, then go on with a right operand that is a list
        // again, instead of recursing into either.
        for (ESNode *top = n;;) {
            std::vector<ESNode *> spine;
            ESNode *left = top;
            for (; left && left->kind == ','; left = left->child[0])
                spine.push_back(left);
            // For (a, b), c the spine holds the outer and the inner node. a is generated first,
            // then b from the inner node, both without a value; the loop stops one short of the
            // outer node, whose right operand c may supply the result.
            genexpr(left, false);
            for (auto it = spine.rbegin(); it + 1 != spine.rend(); ++it)
                genexpr((*it)->child[1], false);
            ESNode *last = top->child[1];
            if (!last || last->kind != ',') {
                genexpr(last, valueWanted);
                return;
            }
            top = last;
        }
    }
    case '=':
        genassign(n, valueWanted);
        return;
    case T_AND_ASSIGN: case T_OR_ASSIGN: case T_XOR_ASSIGN: case T_SHL_ASSIGN: case T_SHR_ASSIGN:
    case T_USHR_ASSIGN: case T_ADD_ASSIGN: case T_SUB_ASSIGN: case T_MUL_ASSIGN: case T_DIV_ASSIGN:
    case T_MOD_ASSIGN:
        genbinaryassign(n, valueWanted);
        return;
    case T_INC: case T_DEC: case T_POSTINC: case T_POSTDEC:
        geninc(n->kind, n->child[0], valueWanted);
        return;
    case T_DELETE:
        gendelete(n->child[0], valueWanted);
        return;
    case '?': {
        std::int32_t otherwise = ESNode::EmptyChain;
        std::int32_t end = ESNode::EmptyChain;
        genexpr(n->child[0], true);
        plant(OP_JF, otherwise, line);
        // Both branches get the same valueWanted, so the stack has the same depth at the common
        // end whichever one ran.
        genexpr(n->child[1], valueWanted);
        plant(OP_J, end, line);
        patch(otherwise);
        genexpr(n->child[2], valueWanted);
        patch(end);
        return;
    }
    case T_OROR:
    case T_ANDAND: {
        std::vector<ESNode *> spine;
        ESNode *left = n;
        for (; left && (left->kind == T_OROR || left->kind == T_ANDAND); left = left->child[0])
            spine.push_back(left);
        // The left spine is walked in a loop, as a || b || c || ... nests as deep as it is long.
        genexpr(left, true);
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            std::int32_t chain = ESNode::EmptyChain;
            // A deciding left value stays on the stack as the result and the jump skips the right
            // operand. In a || b || c a true a jumps to the second LOGOR, which finds it true
            // again and jumps to the end. One chain per operator is needed so that a mixed a && b
            // || c still tests the result of the first part.
            plant((*it)->kind == T_OROR ? OP_LOGOR : OP_LOGAND, chain, (*it)->line);
            genexpr((*it)->child[1], true);
            patch(chain);
        }
        drop();
        return;
    }
    case '+': case '-': case '*': case '/': case '%': case '&': case '|': case '^':
    case T_SHL: case T_SHR: case T_USHR: case T_EQ: case T_NE: case '<': case T_LE: {
        // The node itself is a binary operator, so the spine holds at least one entry and rbegin
        // can be read without a test.
        std::vector<ESNode *> spine;
        ESNode *left = n;
        for (; left && binaryOp(left->kind) != OP_RET; left = left->child[0])
            spine.push_back(left);
        auto it = spine.rbegin();
        // For locals in a - b - c the innermost pair becomes SUBLL a, b and the iterator moves
        // past that operator; the outer one then adds SUBL c. If the pair cannot be fused, the
        // left operand is pushed and the loop starts with the innermost operator.
        if (!genfusedpair(binaryOp((*it)->kind), left, (*it)->child[1], (*it)->line))
            genexpr(left, true);
        else
            ++it;
        for (; it != spine.rend(); ++it) {
            const ESVmOpcode op = binaryOp((*it)->kind);
            if (genfusedoperator(op, (*it)->child[1], (*it)->line))
                continue;
            genexpr((*it)->child[1], true);
            gen0(op, (*it)->line);
        }
        drop();
        return;
    }
    case '>':
    case T_GE:
        // a > b is b < a: the right operand is evaluated first.
        genexpr(n->child[1], true);
        genexpr(n->child[0], true);
        gen0(n->kind == '>' ? OP_LT : OP_LE, line);
        drop();
        return;
    case '!':
    case '~':
        genexpr(n->child[0], true);
        // When the result is unused, the operand runs for its side effects and its value is
        // dropped without applying the operator.
        gen0(valueWanted ? (n->kind == '!' ? OP_LOGNOT : OP_BITNOT) : OP_DROP, line);
        return;
    case T_NEG:
    case T_POS:
    case T_TYPEOF:
        genexpr(n->child[0], true);
        gen0(n->kind == T_NEG ? OP_NEG : n->kind == T_POS ? OP_POS : OP_TYPEOF, line);
        drop();
        return;
    case T_VOID:
        // Nothing of the operand is generated when it has no side effects: void 0 is just
        // UNDEFINED, while void f() still makes the call.
        if (sideEffectFree(n->child[0])) {
            if (valueWanted)
                gen0(OP_UNDEFINED, line);
            return;
        }
        genexpr(n->child[0], valueWanted);
        if (valueWanted)
            gen0(OP_VOID, line);
        return;
    default:
        fatal(m_context, QStringLiteral("unknown expression node %1").arg(n->kind));
    }
}

// --- statements ---------------------------------------------------------------------------------

void ESCompiler::genstmtexpr(ESNode *list)
{
    // This list nests to the right, statement first and the rest second, unlike the left-nested
    // ';' lists in genstmt. The last statement is asked for its value, so the code ends with one
    // on the stack: Undefined for an empty list or for a last statement that is no expression.
    ESNode *n = list;
    while (n && n->kind == ';') {
        genstmt(n->child[0], false);
        n = n->child[1];
    }
    genstmt(n, true);
}

// Leaves the statements enclosing a jump, innermost first, up to the target (and the target
// itself when inclusive; all of them when target is null, as for return): ENDWITH for every
// with, and for every try whose block or catch block is left its handlers, the catch scope and
// a copy of its finally block.
void ESCompiler::genleave(ESNode *target, bool inclusive)
{
    for (int i = 0; i < m_enclosingStatements.size(); ++i) {
        ESNode *s = m_enclosingStatements.at(i);
        if (s == target && !inclusive)
            return;
        const int line = s->line;
        // A return emits no ENDWITH, as its target is null; break and continue stay in the same
        // frame and have to restore the scope themselves.
        if (s->kind == T_WITH && target) {
            gen0(OP_ENDWITH, line);
        } else if (s->kind == T_TRY && s->tryPhase < 2) {
            // Phase 0 is the try block, 1 the catch block, 2 the finally block and 3 is finished.
            // A break out of a try block with both catch and finally emits ENDTRY for the catch
            // handler, ENDTRY for the finally handler and then the finally code. From the catch
            // block the first of these is replaced by ENDWITH, because that handler is already
            // gone.
            if (s->tryPhase == 0 && s->child[1])
                gen0(OP_ENDTRY, line);
            if (s->tryPhase == 1 && target)
                gen0(OP_ENDWITH, line);
            if (s->child[2]) {
                gen0(OP_ENDTRY, line);
                // The finally block runs among the statements outside the try.
                const QList<ESNode *> saved = m_enclosingStatements;
                const int phase = s->tryPhase;
                // A jump inside the copied finally block must see just the statements outside this
                // try. If the try stayed active in the list, a return in its finally block would
                // copy that block again without end. List and phase are restored afterwards, so
                // the loop's index stays valid.
                m_enclosingStatements = saved.mid(i + 1);
                s->tryPhase = 2;
                reset(s->child[2]);
                genstmt(s->child[2], false);
                s->tryPhase = phase;
                m_enclosingStatements = saved;
            }
        }
        if (s == target)
            return;
    }
}

void ESCompiler::genjump(ESNode *n)
{
    const bool isBreak = n->kind == T_BREAK;
    ESNode *target = nullptr;
    // Without a label the innermost loop is the target, and for break also a switch. An unlabelled
    // continue with no loop around it generates no code.
    if (!n->name) {
        for (ESNode *s : std::as_const(m_enclosingStatements)) {
            if (isLoop(s->kind) || (isBreak && s->kind == T_SWITCH)) {
                target = s;
                break;
            }
        }
        if (!target) {
            if (isBreak)
                error(QStringLiteral("'break' not in a 'for' or 'while' loop"));
            return;
        }
    } else {
        ESNode *label = nullptr;
        for (ESNode *s : std::as_const(m_enclosingStatements)) {
            if (s->kind == T_LABEL && s->name == n->name) {
                label = s;
                break;
            }
        }
        if (!label)
            error(QStringLiteral("can't find label ") + n->name->text);
        // Nested labels are followed down to the statement they mark, so for a: b: for (...) both
        // names lead to the loop, whose chains the jump then joins.
        target = label;
        while (target->kind == T_LABEL && target->child[0])
            target = target->child[0];
        if (!isBreak && !isLoop(target->kind))
            error(QStringLiteral("labeled 'continue' doesn't mark a loop"));
    }
    // break leaves the target as well, continue stays inside it. This matters when a labelled with
    // or try is the target: its scope or handlers must be undone before the jump passes the code
    // that would do so.
    genleave(target, isBreak);
    plant(OP_J, isBreak ? target->breakChain : target->continueChain, n->line);
}

// Generates the protected block, the catch part and the finally part. The finally block is
// generated twice here, once for normal completion and once for a pending exception, and once more
// in genleave for each jump that leaves the try.
void ESCompiler::gentry(ESNode *n)
{
    const int line = n->line;
    ESNode *catchBlock = n->child[1];
    ESNode *finallyBlock = n->child[2];
    std::int32_t finallyHandler = ESNode::EmptyChain;
    std::int32_t catchHandler = ESNode::EmptyChain;
    n->tryPhase = 0;
    // The finally handler is set up before the catch handler, so the catch handler is the inner
    // one. An exception in the try block thus reaches the catch first, and one thrown by the catch
    // block still meets the finally handler.
    if (finallyBlock)
        plant(OP_TRY, finallyHandler, line);
    if (catchBlock)
        plant(OP_TRY, catchHandler, line);
    genstmt(n->child[0], false);
    if (catchBlock) {
        std::int32_t end = ESNode::EmptyChain;
        gen0(OP_ENDTRY, line);
        plant(OP_J, end, line);
        // Entered with the thrown value pushed. The catch block sees the value under its name in
        // a scope object of its own, as inside a with; the object has no prototype, so that it
        // holds that one name alone.
        patch(catchHandler);
        // INITF needs the scope object beneath the value, but the thrown value is on the stack
        // before that object exists. It is therefore parked in a temporary variable and read back
        // once NEWSCOPE has run.
        TempIdent thrown(mktempnam(), line);
        codevar(thrown.node.name, 6, false);
        genput(&thrown.node);
        gen0(OP_NEWSCOPE, line);
        genget(&thrown.node);
        gen1(OP_INITF, stringOperand(n->name), line);
        gen0(OP_WITH, line);
        // Raised before the catch block is generated, so that resolve looks its names up at run
        // time and the caught name is found in the scope object.
        ++m_withDepth;
        n->tryPhase = 1;
        genstmt(catchBlock, false);
        gen0(OP_ENDWITH, line);
        --m_withDepth;
        // The try block's normal end and the end of the catch block meet here, so both run into
        // the one ENDTRY and finally block that follow.
        patch(end);
    }
    if (finallyBlock) {
        std::int32_t end = ESNode::EmptyChain;
        gen0(OP_ENDTRY, line);
        n->tryPhase = 2;
        genstmt(finallyBlock, false);
        // Normal completion jumps over the second copy, which would otherwise throw a value that
        // does not exist.
        plant(OP_J, end, line);
        // Entered with the thrown value pushed: the finally block, then the value again.
        patch(finallyHandler);
        TempIdent thrown(mktempnam(), line);
        codevar(thrown.node.name, 6, false);
        genput(&thrown.node);
        // The block's nodes have been generated once already, so they are reset before being
        // generated again. The exception waits in a temporary meanwhile; a return inside the
        // finally block ends the function before the THROW and so discards it.
        reset(finallyBlock);
        genstmt(finallyBlock, false);
        genget(&thrown.node);
        gen0(OP_THROW, line);
        patch(end);
    }
    n->tryPhase = 3;
}

void ESCompiler::gencasecompares(ESNode *clause)
{
    std::vector<ESNode *> clauses;
    // Clauses are linked from last to first and are compared in source order, so the first match
    // wins.
    for (ESNode *c = clause; c; c = c->child[0])
        clauses.push_back(c);
    for (auto it = clauses.rbegin(); it != clauses.rend(); ++it) {
        ESNode *c = *it;
        if (c->kind != T_CASE)
            continue;
        // The copy is used up by the comparison while the switch value stays for the next case. On
        // a match JT_DROP also removes that value, so a body starts at the same stack depth as on
        // the path that matches nothing, where a DROP follows the last comparison.
        gen0(OP_DUP, c->line);
        genexpr(c->child[1], true);
        gen0(OP_IDENTITY, c->line);
        plant(OP_JT_DROP, c->continueChain, c->line);
    }
}

void ESCompiler::gencasestmts(ESNode *clause)
{
    std::vector<ESNode *> clauses;
    for (ESNode *c = clause; c; c = c->child[0])
        clauses.push_back(c);
    for (auto it = clauses.rbegin(); it != clauses.rend(); ++it) {
        // The clause's chain holds the jumps from its comparison, or for the default clause the
        // jump planted after all comparisons. Bodies follow one another without jumps, which gives
        // the fall-through from one case to the next.
        patch((*it)->continueChain);
        (*it)->continueChain = ESNode::EmptyChain;
        genstmt((*it)->child[2], false);
    }
}

// Generates one statement and keeps it in the list of enclosing statements meanwhile, innermost
// first, which is where genjump and genleave look for their targets. With valueWanted one value is
// left on the stack.
void ESCompiler::genstmt(ESNode *n, bool valueWanted)
{
    if (!n) {
        if (valueWanted)
            gen0(OP_UNDEFINED, 0);
        return;
    }
    m_enclosingStatements.prepend(n);
    const int line = n->line;
    bool expression = false;
    switch (n->kind) {
    case ';': {
        // A list nests to the left as deep as it is long: walk its left spine, then generate
        // the parts in source order. The inner list nodes are never jump targets.
        std::vector<ESNode *> parts;
        ESNode *spine = n;
        while (spine && spine->kind == ';') {
            parts.push_back(spine->child[1]);
            spine = spine->child[0];
        }
        genstmt(spine, false);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            genstmt(*it, false);
        break;
    }
    case T_WITH:
        // The object expression is generated before the depth is raised, so its names are resolved
        // outside the with.
        genexpr(n->child[0], true);
        ++m_withDepth;
        gen0(OP_WITH, line);
        genstmt(n->child[1], false);
        gen0(OP_ENDWITH, line);
        --m_withDepth;
        break;
    case T_IF: {
        // An else-if chain is generated in a loop (it nests as deep as it is long); every then
        // part jumps to the one end of the chain.
        std::int32_t end = ESNode::EmptyChain;
        for (ESNode *i = n;;) {
            std::int32_t otherwise = ESNode::EmptyChain;
            genexpr(i->child[0], true);
            // For if (a) x; else if (b) y; else z; a false a jumps to the test of b and a false b
            // to z, while x and y each end with a jump on the shared end chain.
            plant(OP_JF, otherwise, i->line);
            genstmt(i->child[1], false);
            ESNode *const elsePart = i->child[2];
            if (!elsePart) {
                patch(otherwise);
                break;
            }
            plant(OP_J, end, i->line);
            patch(otherwise);
            if (elsePart->kind != T_IF) {
                genstmt(elsePart, false);
                break;
            }
            i = elsePart;
        }
        patch(end);
        break;
    }
    case T_WHILE: {
        const std::int32_t top = m_currentCode->length;
        // The exit jump goes on the loop's break chain, so a false condition and a break both land
        // where that chain is patched, at the end of genstmt.
        gencond(n->child[0], false, n->breakChain);
        genstmt(n->child[1], false);
        genjumpto(OP_J, top, line);
        patch(n->continueChain, top);
        n->continueChain = ESNode::EmptyChain;
        break;
    }
    case T_DO: {
        const std::int32_t top = m_currentCode->length;
        genstmt(n->child[0], false);
        // continue must go to the test, not to the top, or the condition would be skipped. The
        // test's position is known after the body alone, so the jumps are chained until then.
        const std::int32_t test = m_currentCode->length;
        genexpr(n->child[1], true);
        genjumpto(OP_JT, top, line);
        patch(n->continueChain, test);
        n->continueChain = ESNode::EmptyChain;
        break;
    }
    case T_FOR: {
        std::int32_t entry = ESNode::EmptyChain;
        genexpr(n->child[0], false);
        // The layout is initialiser, jump to the test, body, step, test. The first pass enters at
        // the test, so a false condition skips the body, and each later pass needs a single jump.
        // continue goes to the step, so i++ still runs.
        plant(OP_J, entry, line);
        const std::int32_t top = m_currentCode->length;
        genstmt(n->child[3], false);
        const std::int32_t next = m_currentCode->length;
        genexpr(n->child[2], false);
        patch(entry);
        // Back to the top while the condition holds (always without one; JLT for a < b).
        std::int32_t back = ESNode::EmptyChain;
        gencond(n->child[1], true, back);
        patch(back, top);
        patch(n->continueChain, next);
        n->continueChain = ESNode::EmptyChain;
        break;
    }
    case T_FORIN: {
        ESNode *left = n->child[0];
        // for (var k = v in o): the initialiser runs once before the loop.
        if (left && left->kind == '=') {
            genexpr(left, false);
            left = left->child[0];
        }
        checkTarget(left);
        TempIdent enumeration(mktempnam(), line);
        codevar(enumeration.node.name, 6, false);
        // The object is evaluated once, and its enumeration is kept in a temporary variable, not
        // on the stack, so a break or return from the body has nothing to clean up.
        genexpr(n->child[1], true);
        gen0(OP_ENUM, line);
        genput(&enumeration.node);
        std::int32_t entry = ESNode::EmptyChain;
        plant(OP_J, entry, line);
        const std::int32_t top = m_currentCode->length;
        // The top is reached through NEXT alone, whose jump leaves the next name on the stack for
        // this put. Since the loop starts at the test, an object without names skips the body and
        // leaves the variable untouched.
        genput(left);
        genstmt(n->child[3], false);
        const std::int32_t test = m_currentCode->length;
        patch(entry);
        genget(&enumeration.node);
        genjumpto(OP_NEXT, top, line);
        patch(n->continueChain, test);
        n->continueChain = ESNode::EmptyChain;
        break;
    }
    case T_RETURN:
        if (n->child[0]) {
            // The value is computed before the enclosing statements are left, so a finally block
            // that changes a variable afterwards does not alter what is returned: with return x,
            // the old x is already on the stack.
            genexpr(n->child[0], true);
            genleave(nullptr, true);
            gen0(OP_RET, line);
        } else {
            genleave(nullptr, true);
            gen0(OP_RETU, line);
        }
        break;
    case T_THROW:
        genexpr(n->child[0], true);
        gen0(OP_THROW, line);
        break;
    case T_TRY:
        gentry(n);
        break;
    case T_SWITCH: {
        genexpr(n->child[0], true);
        gencasecompares(n->child[2]);
        gen0(OP_DROP, line);
        std::int32_t noDefault = ESNode::EmptyChain;
        // The jump joins the default clause's own chain, so it lands on that body wherever it
        // stands among the cases. Without a default it goes past all the bodies.
        plant(OP_J, n->child[1] ? n->child[1]->continueChain : noDefault, line);
        gencasestmts(n->child[2]);
        if (!n->child[1])
            patch(noDefault);
        break;
    }
    case T_LABEL:
        genstmt(n->child[0], false);
        break;
    case T_BREAK:
    case T_CONTINUE:
        genjump(n);
        break;
    default:
        expression = true;
        genexpr(n, valueWanted);
        if (n->declaration)
            gen0(OP_VOID, line);
        break;
    }
    // Breaks land here, after the statement's own clean-up code, which genleave has already
    // emitted for them. The chain is then cleared, because a finally block is generated more than
    // once and an old chain would lead to operands that have been overwritten.
    patch(n->breakChain);
    n->breakChain = ESNode::EmptyChain;
    // Placed after the break target, so a statement left by break also pushes its Undefined and
    // the stack depth agrees on both paths.
    if (valueWanted && !expression)
        gen0(OP_UNDEFINED, line);
    m_enclosingStatements.removeFirst();
}
