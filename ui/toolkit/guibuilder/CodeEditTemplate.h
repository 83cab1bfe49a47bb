// A code template of the GUI definition: the record the code editor expands.
#pragma once

#include <QString>

struct CodeEditTemplate
{
    QString key;       // the trigger typed in the editor
    QString name;      // the menu text
    QString expansion; // with real line breaks
};
