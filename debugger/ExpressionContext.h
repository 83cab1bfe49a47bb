// The context in which a debug view asks for an expression: a frame of the call stack (may be
// none), a source file (may be empty) and a line. Declared here, below the views that make it.
#pragma once

#include "foundation/Path.h"

class Frame;

struct ExpressionContext {
    Frame *frame = nullptr;
    Path file;
    int line = 0;
    // The executable the names are looked up in; empty: the newest loaded file.
    QString executable;
};
