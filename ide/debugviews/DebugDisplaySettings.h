// The display settings the debug views read, each with its catalogue default when the
// environment settings are not there (command-line programs, tests).
#pragma once

#include <QByteArray>
#include <QString>

namespace debugsettings {

// The setting's text, or `fallback` when no such setting is registered.
QString text(const QString &key, const QString &fallback);
bool flag(const QString &key, bool fallback);
int number(const QString &key, int fallback);

// "Environment/Debugger/Default Variable Display Mode" as a display-mode code.
int defaultDisplayMode();
// "Environment/Debugger/Floating Point Format Display" in 8-bit form ("%g" by default).
QByteArray floatFormat();
bool charPointersAsStrings();
int maximumArrayElements();
int arrayElementsPromptSize();
bool localsDisplayRegisters();
// The six extended-tip switches by their mode names ("ASCII", "Binary", ...).
bool extendedTip(const QString &mode);

} // namespace debugsettings
