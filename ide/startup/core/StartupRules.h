// The small rules of the IDE's start-up that need no window: exit statuses, what a file named
// on the command line is, the style a skin number selects, and how a setting written from the
// command line reads a choice given by its number.
#pragma once

#include <QString>

class PropertyValue;

namespace startup {

// The IDE's exit statuses. A script or package manager that starts the IDE can tell a refused
// command line and a broken installation from a normal end.
enum ExitStatus : int {
    ExitOk = 0,
    ExitCommandLineError = 1,
    ExitConfigurationError = 2, // the GUI definition is missing or not valid XML
    ExitUnrecoverableFailure = 2,
};

enum class FileKind { Other, Solution, Package };
// By the file's last extension, case-sensitively: "wzp" a solution, "wzq" and "wzr" a package;
// so "x.tar.wzp" and "board.v2.wzp" are solutions.
FileKind fileKind(const QString &path);
// The package name of a package file: its file name without the last extension.
QString packageName(const QString &path);

// The application style of "Environment/General/Skin": 0 the plain style, 2 the rounded one,
// anything else (negative values too) the office style.
enum class Style { Plain = 0, Office = 1, Rounded = 2 };
Style styleForSkin(int skin);

// The text to store for a setting given as "key=value" on the command line: a choice setting
// (a Boolean or an enumeration) that has no choice spelt like the value takes the value as
// the number of a choice, when it is one; any other value is stored as given.
QString settingTextFor(const PropertyValue *setting, const QString &value);

} // namespace startup
