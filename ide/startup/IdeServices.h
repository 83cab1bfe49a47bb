// The main window's answers to what the tool-window libraries ask of it (the script consoles,
// the history windows, the help windows, the project explorer and the targets window), over
// whichever window ombrelWindow holds.
#pragma once

#include <QList>
#include <QString>

class OmbrelDockWindow;

namespace startup {

// The debug views' host over the main window (ombrelWindow), before any debug view is made:
// the views connect to the host they find when they are made.
void installDebugViewsHost();
// Installs them all (the debug views' host too, following the main window); once, after the
// main window exists.
void installIdeServices();
// Every dock window under the main window, in creation order: from then on a perspective switch
// moves them to their places.
void setDockWindowList(const QList<OmbrelDockWindow *> &windows);
// Opens a file in a code editor of the main window (the one showing it already, if any) with
// the caret at the 0-based line (-1: where it is); false when the file cannot be read.
bool openTextFile(const QString &path, int line);
// Makes the IDE's symbolic debugger (the global debugger) and hands it to the debug views;
// releaseDebugger deletes it again.
void installDebugger();
void releaseDebugger();

} // namespace startup
