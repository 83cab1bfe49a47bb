// The syntax tree that the script parser builds and the code generator walks.
#pragma once

#include "script/ESToken.h"

#include <QString>

#include <cstdint>

class ESCode;
class ESString;

// One node. kind is a token number (ESToken.h; below 128 the character itself). A node owns its
// children, except child 1 of a T_SWITCH node (its default clause, owned through the clause
// chain). parentFunction and code are references.
//
// Shapes (children 0..3, null where absent):
//   T_NUMBER: number = index into the number table of the code the literal was read for
//   T_IDENT, T_STRING: name          T_THIS, T_TRUE, T_FALSE, T_NULL, T_HOLE: none
//   T_FUNCTION: name (null when anonymous), functionIndex, parentFunction, code; 0 = body list
//   T_ARRAYINIT: 0 = element chain ','(chain so far, element), nested to the left
//   T_OBJECTINIT: 0 = last ':' node; ':' has name, 0 = previous ':' node, 1 = value
//   '.': 0 = object, 1 = T_IDENT member     '[': 0 = object, 1 = index
//   T_CALL: 0 = callee, 1 = arguments ','(argument, next ',' or null), linked to the right
//   T_NEW: 0 = operand (a T_CALL when arguments follow)
//   ',', '=', compound assignments and infix operators: 0 = left, 1 = right
//   '?': 0 = condition, 1 = then, 2 = else      prefix and postfix operators: 0 = operand
//   ';' statement list: 0 = earlier part, 1 = next statement; a parsed list is one ';' node
//       whose 0 is the chain of hoisted function declarations and 1 the chain of statements
//   T_IF: 0 condition, 1 then, 2 else    T_WHILE: 0 condition, 1 body    T_DO: 0 body, 1 condition
//   T_FOR: 0 init, 1 condition, 2 step, 3 body       T_FORIN: 0 left side, 1 object, 3 body
//   T_BREAK, T_CONTINUE: name = label or null       T_RETURN, T_THROW: 0 = value or null
//   T_WITH: 0 object, 1 body      T_LABEL: name, 0 = statement
//   T_SWITCH: 0 discriminant, 1 default clause (not owned), 2 last clause
//   T_CASE: 0 previous clause, 1 case expression, 2 statements; T_DEFAULT: 0 previous, 2 statements
//   T_TRY: 0 try block, 1 catch block (name = the catch variable), 2 finally block
class ESNode
{
public:
    static constexpr std::int32_t EmptyChain = 0xffff;

    explicit ESNode(int kind, int line) : kind(kind), line(line) {}
    ~ESNode();
    ESNode(const ESNode &) = delete;
    ESNode &operator=(const ESNode &) = delete;

    std::int32_t breakChain = EmptyChain;
    std::int32_t continueChain = EmptyChain;
    std::int32_t kind;
    double number = 0;
    ESString *name = nullptr;
    std::int32_t functionIndex = 0;
    ESNode *child[4] = {nullptr, nullptr, nullptr, nullptr};
    ESNode *parentFunction = nullptr;
    ESCode *code = nullptr;
    std::int32_t line;
    // The expression of a var statement outside any function: its code leaves undefined as the
    // completion value.
    bool declaration = false;
    // T_TRY only, while its code is generated: which part is being generated (0 the try
    // block, 1 the catch block, 2 the finally block), so that a jump out of it knows which
    // handlers and scopes to leave.
    std::int32_t tryPhase = 0;
    // T_FUNCTION only: the function is defined inside a with or catch block (or inside such a
    // function), so a name that it does not declare may be found on that scope object.
    bool insideWith = false;

    // The tree as an S-expression: (kind child ...) with "nil" for an absent child in the
    // middle, identifiers bare, strings quoted, numbers by value (read from code, the code
    // object the literals were entered in; function bodies use their own).
    QString dump(const ESCode *code) const;
};
