// The main window's answers to the lower layers' other seams, installed by the start-up through
// its scope (which takes each away again at the end).
#pragma once

class ServiceScope;

namespace mainwindow {

// Before the main window is made: what it makes through the subsystems beside it while it is
// being built (its file and find-in-files dialogs with the file types' filters, and the update
// icons of its status bar).
void installWindowMakers(ServiceScope &scope);
// Once the main window exists: the code editors' open-document lines and file questions, and
// the bookmarks window's editors.
void installEditorServices(ServiceScope &scope);
// Once the tool windows exist: the build log's windows, the tools' services and external tools,
// the window lists, the address field, the quick-open places, the memory usage's executable,
// the file fields' browse dialog and the choosers' sources.
void installWindowProviders(ServiceScope &scope);
// Once the tool windows exist: the hooks by which the window reaches the systems beside it
// (the explorer's active and selected project elements, whether the build rules can load an
// element, whether a script runs, installing a package file) and the news window's Refresh.
void installPeerHooks(ServiceScope &scope);
// Once the main window and the debugger exist: the ELF file types, whose Disassemble opens the
// listing of the file with the debugger's disassembler.
void installElfViews(ServiceScope &scope);

} // namespace mainwindow
