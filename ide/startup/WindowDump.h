// A text picture of what the IDE's windows show, for programs that drive the IDE from outside
// (the end-to-end tests): with DRAVOOMBREL_WINDOW_DUMP naming a file, each time a file of that
// name plus ".request" appears the request is removed and the file is written anew. Without the
// variable nothing is installed.
#pragma once

#include <QString>

class QWidget;

namespace startup {

// The text of every visible top-level window: its title, the visible dock windows with the
// rows of their lists (expanded branches only), the tool buttons of their tool bars, the lines
// of their text logs and the title, URL and first words of their help pages, the editors with
// their caret and execution lines, breakpoint marks and a digest of their text (a listing with its first lines, the
// selected text and the bookmarked lines), the main window's commands that have a key
// (enabled or not), the labels, buttons (each where a click presses it: a check box or radio
// button at its indicator, with its state) and lists of dialogs and message boxes, the menu
// bar's titles and the items of open menus, the status bar's message with the count of messages
// shown and of choices made in menus the IDE has come back from ("commands-done"), the
// program's own messages (never a status tip), the check items of the menu bar's menus with
// their marks, the main window's tool bars, the settings changed last, each
// window's frame and screen, its combo boxes and the rows of an open combo box list with their
// places on the screen, the text fields and lists of popups (the editor's completion list among
// them), dialogs and choosers in menus, and the active window and focus widget.
QString windowDump();

// Starts watching for requests when the variable is set (once, after the main window is shown).
void installWindowDump(QWidget *owner);

} // namespace startup
