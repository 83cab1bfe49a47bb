// The main window's answers to what the tool-window libraries ask of it (the script consoles,
// the history windows, the help windows, the project explorer, the targets window, the
// docking layer, the source editors, the navigation and the find windows), over whichever
// window ombrelWindow holds. The interfaces are the lower libraries' own; their answers live
// here, beside the window they ask, and the start-up installs them as one part.
#pragma once

#include <QList>
#include <QString>

class OmbrelDockWindow;
class ServiceScope;

namespace mainwindow {

// The lower layers' hosts over the main window (ombrelWindow): the load-file views, the record
// icons, the script runs, the widget kit's window and project model, the bookmarks window's
// editors, the start page's histories and commands, the disk explorer's file opening and the
// font settings' chooser. The scope removes them.
void installWindowHosts(ServiceScope &scope);

// The target side's hosts over the main window (ombrelWindow): what the target layer's
// call-backs ask of it. The scope removes them.
void installTargetHosts(ServiceScope &scope);

// The target connection's host over the main window (ombrelWindow): the debugging session,
// the messages and the views that follow the current target. The scope removes it.
void installTargetConnectionHost(ServiceScope &scope);

// The debugging session's host over the main window (ombrelWindow): the debug terminal,
// the session's end, the messages and the breakpoints window. The scope removes it.
void installDebugSessionHost(ServiceScope &scope);

// The debug start's host over the main window (ombrelWindow): its settings and the
// project's, the load files, the debug perspective, the transcript, the terminal, the messages
// and the session's end. The scope removes it.
void installDebugStartHost(ServiceScope &scope);
// What the views' reads and changes over a probe ask of the main window: its run state, the
// views shown again, the status bar's Stop and the messages. The scope removes it.
void installTargetAccessHost(ServiceScope &scope);

// The cycle counter's and the interrupt sources' host over the main window (ombrelWindow): the
// timer indicator, the counter's commands and the raise command's menu. The scope removes it.
void installCounterAndInterruptsHost(ServiceScope &scope);

// The build summary's host over the main window (ombrelWindow): the executable built and the
// build log. The scope removes it.
void installBuildSummaryHost(ServiceScope &scope);

// The stop's host over the main window (ombrelWindow): its run state, the views a stop tells,
// the call-frame selector, the editor that shows a frame, auto-step's command and step, and the
// questions of the sources' lookup. The scope removes it.
void installDebugStopHost(ServiceScope &scope);

// The run control's host over the main window (ombrelWindow): its run state and debug commands,
// the session's start, the target's run, step and halt operations, and the caret's editor. The
// scope removes it.
void installRunControlHost(ServiceScope &scope);

// The STAPL player in the IDE: its runs report in the output window's pane "STAPL Script" and
// drive the main window's current target (ombrelWindow). The scope removes both.
void installStaplPlayer(ServiceScope &scope);

// The debug views' host over the main window (ombrelWindow), before any debug view is made:
// the views connect to the host they find when they are made. The scope removes it.
void installDebugViewsHost(ServiceScope &scope);
// The checked files' questions and errors (a file that exists, a folder that does not or that
// cannot be made) as the IDE's message boxes, from the settings on. The scope removes them.
void installCheckedFileMessages(ServiceScope &scope);
// The options dialog's editor of the debugger's floating-point display format (a printf format
// with its own field), from the settings on. The scope removes it.
void installFloatingPointEditor(ServiceScope &scope);
// Installs them all (the debug views' host too, following the main window); once, after the
// main window exists. The scope removes them again.
void installWindowServices(ServiceScope &scope);
// What the find window and the find-in-files dialog ask of the main window: its windows, the
// current editor, the scopes of a search (documents, the active project, the solution).
void installFindServices(ServiceScope &scope);
// Every dock window under the main window, in creation order: from then on a perspective switch
// moves them to their places.
void setDockWindowList(const QList<OmbrelDockWindow *> &windows);
// Opens a file in a code editor of the main window (the one showing it already, if any) with
// the caret at the 0-based line (-1: where it is); false when the file cannot be read.
bool openTextFile(const QString &path, int line);
// Makes the IDE's symbolic debugger (the global debugger) and hands it to the debug views; the
// scope deletes it again.
void installDebugger(ServiceScope &scope);

} // namespace mainwindow
