// The rows of the call stack window without the widget: where each frame is, and the texts of
// its address, function (with the parameters, made afresh on every request) and file cells.
#pragma once

#include "foundation/Path.h"

#include <QString>

class Frame;
class SymbolicDebuggerInterface;

struct CallStackRow {
    int index = 0; // 0 is the innermost frame
    Frame *frame = nullptr;
    Path sourceFile; // empty without a source location
    QString loadFile;
    QString function;
    unsigned address = 0;
    int line = 0;
    bool located = false;

    // Fills the row from the debugger's locate of frame `index`.
    static CallStackRow locate(SymbolicDebuggerInterface *debugger, int index);

    QString addressText(SymbolicDebuggerInterface *debugger) const;
    // The function, then "(" parameters ")" when located with a name, else "???".
    QString functionText(SymbolicDebuggerInterface *debugger) const;
    // "name : line", empty without a source file.
    QString fileText() const;
};

// A frame's parameters as the call stack shows them, by the "Environment/Call Stack/..." and
// display settings.
QString callStackParameters(SymbolicDebuggerInterface *debugger, Frame *frame);
