// Message boxes for the questions of QTx::QCheckedFile in the desktop programs.
#pragma once

#include <QString>

class QWidget;

namespace QTx {

// Show a warning or critical message box with the caption, the text and up to three buttons
// (Qt's message-box codes 1 Ok, 2 Cancel, 3 Yes, 4 No, 5 Abort, 6 Retry, 7 Ignore, plus 0x100
// for the default and 0x200 for the escape button; 0 for none). The heading is not shown.
// Returns the code of the button chosen, or the escape button's when the box is closed.
int standardWarning(QWidget *parent, const QString &caption, const QString &heading, const QString &text,
                    int button0, int button1, int button2);
int standardCritical(QWidget *parent, const QString &caption, const QString &heading, const QString &text,
                     int button0, int button1, int button2);

// Makes the two message boxes the checked file's question hooks.
void installStandardCheckedFileHooks();

} // namespace QTx
