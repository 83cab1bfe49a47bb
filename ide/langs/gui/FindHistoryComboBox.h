// An editable combo box over a history setting (a string list, newest first): the find and
// the replace strings of the find dialog.
#pragma once

#include <QComboBox>

class PropertyValue;

class FindHistoryComboBox : public QComboBox
{
    Q_OBJECT

public:
    // The setting may be null (nothing kept).
    FindHistoryComboBox(PropertyValue *history, QWidget *parent, const char *name);

    // Moves the current text to the head of the history (an empty text is not added) and
    // shows the history again with it first.
    void addCurrentToHistory();

private:
    void reload();

    PropertyValue *m_history;
};
