// Script values written as JavaScript source texts, for tables whose expected values come from
// node, and node's number texts read back for comparison.
#pragma once

#include "script/ESContext.h"

#include <QString>

namespace estest {

// Inputs are JavaScript source texts: undefined, null, true, false, NaN, Infinity,
// -Infinity, -0, JSON numbers and strings, t"..." (a string held as a non-interned Text), {}
// and new Boolean(false).
ESValue build(ESContext *c, const QString &input);

// The node expression for an input (t"..." is an ordinary string there).
QString nodeInput(const char *input);

// A number as node's String() writes it, with -0 shown as "-0", read back.
double readNumber(const QString &text);

// Equal numbers, NaN equal to NaN, +0 and -0 apart.
bool sameValue(double a, double b);

} // namespace estest
