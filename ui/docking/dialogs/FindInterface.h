// The searchable-widget interface that the find dialog drives.
#pragma once

#include <QRegularExpression>

class QWidget;

class FindInterface
{
public:
    virtual ~FindInterface() = default;
    // Looks for the expression from the current place, forward or backwards, whole words only
    // when asked; true when a match was found and selected.
    virtual bool find(QRegularExpression &expression, bool backwards, bool wholeWord) = 0;
};

// Runs the modal find dialog on a searchable widget. The common dialogs, which live above
// this library, install it; while none is installed a widget's find command does nothing.
using FindDialogRunner = void (*)(FindInterface *target, QWidget *parent);
extern FindDialogRunner findDialogRunner;
