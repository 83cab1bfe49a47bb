// Small text and process helpers of the installer.
#pragma once

#include <QString>
#include <QStringList>

// The text with each of \ { } [ ] ( ) : ? ^ $ . + * , preceded by a backslash.
QString literalRegularExpressionString(const QString &text);
// Takes the first whole occurrence of element out of a list held in text with separators
// (x;y;z -> x;z, y;z -> z, x;y -> x, y -> empty); leaves the text when none occurs.
void removeSubString(QString &text, const QString &element, const QString &separator);
// Starting programs from the installer's own items is not done on this platform: 0, nothing run.
int spawnProcess(const QString &command, bool wait);
// Runs a command (program first, found on the search path) as an argument vector, waits for
// it and throws away its output; whether it ran is not looked at.
void spawnProcessNoOutput(const QStringList &command);
