// Test-only bytecode assembler and helpers to run code in a context and show values.
#pragma once

#include "script/ESCode.h"
#include "script/ESContext.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace estest {

// Assembles one instruction per line: "MNEMONIC [operand[, count]]", "label:" and
// "BYTE n" (a raw byte). Operands by format: Num a number literal (entered in the number
// table), Str a text up to the comma ("" for the empty text), Slot/Arg/Loc/Count/Fn decimal
// numbers, Target a label or a decimal offset. Every line is given source line 1 unless a
// "@n" line sets the line. Fails the test (and returns what it has) on a bad line.
// functions become the code's function table (the assembler takes one reference each).
ESCode *assemble(const QString &text, const std::vector<ESCode *> &functions = {});

// A function's code: parameter and local names, and the body.
ESCode *assembleFunction(const QStringList &parameters, const QStringList &locals, const QString &text,
                         bool needsActivation = false, bool needsArguments = false,
                         const std::vector<ESCode *> &functions = {});

// A readable form of a value: undefined, null, true, 12, "text", 'name' (interned), an array as
// [a,b], a function as function, the global object as global, other objects as
// {name:value,...} with their own named properties.
QString show(ESContext *context, const ESValue &value);

// A script exception's value as "TypeError: <message>" (name and message read from the object).
QString showError(ESContext *context, const ESValue &value);

// A context made ready by mkexec, destroyed with the fixture.
struct ContextHolder
{
    ContextHolder();
    ~ContextHolder();
    ESContext *context;
};

// Defines a global variable and returns its slot.
int defineGlobal(ESContext *context, const QString &name, const ESValue &value, int attributes = 0);

} // namespace estest
