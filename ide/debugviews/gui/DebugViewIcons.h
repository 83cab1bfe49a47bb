// The 16x16 images of the debug views, painted once and shared: the display-mode and
// interpretation actions, the sort actions, the call stack's indicators and the windows.
#pragma once

#include <QPixmap>
#include <QString>

namespace debugicons {

// A glyph of one to three characters on a rounded tile (the display modes and
// interpretations: "2", "8", "±", "16", "10", "A", "\"", "[]", "=", "*", the sorts).
QPixmap glyph(const QString &text, const QColor &tile);

QPixmap viewBase2();
QPixmap viewBase8();
QPixmap viewSigned();
QPixmap viewBase16();
QPixmap viewBase10();
QPixmap viewAscii();
QPixmap viewString();
QPixmap viewArray();
QPixmap viewValue();
QPixmap viewDereference();
QPixmap sortByName();
QPixmap sortByAddress();
QPixmap viewProperties();
QPixmap locateMemory();

// The call stack: an empty slot, the execution line (yellow arrow), a caller's frame (green
// arrow), a breakpoint (red disc), and the arrows with the breakpoint drawn over them.
QPixmap blankIndicator();
QPixmap currentLineIndicator();
QPixmap currentFrameIndicator();
QPixmap callWindowBreakpoint();
QPixmap currentLineWithBreakpoint();
QPixmap currentFrameWithBreakpoint();
QPixmap goToSource();

// The windows' own icons.
QPixmap window(const QString &name);

// The colours the pictures are made of (tests probe them).
QColor executionArrowColor();
QColor frameArrowColor();
QColor breakpointColor();

} // namespace debugicons
