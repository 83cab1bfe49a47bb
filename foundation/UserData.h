// Where each program keeps the user's own files, and the default system macros that describe
// the installation, the release and the user's directories.
#pragma once

#include <QString>

class MacroSystem;

// The root user data directory shared by all products of the maker: the text given to
// setRootUserDataDir, else DRAVOWORKS_ROOT_USER_DIR, else HOME + "/." + the owner's name in
// lower case with blanks as '_'. Cached once found; neither created nor tested here.
QString rootUserDataDir();
// Replaces the cached root user data directory (the IDE's -rootuserdir option).
void setRootUserDataDir(const QString &dir);
// rootUserDataDir() + "/" + the product's generic name.
QString ombrelUserDataDir();

// Sets the default system macros in the global macroSystem (nothing when there is none) and,
// when the environment settings exist, replaces the global macros by the setting
// "Environment/Macros/Global Macros". Calling it again replaces the values.
void setupDefaultSystemMacros(const QString &installationDirectory);
void setupDefaultSystemMacros(MacroSystem &macros, const QString &installationDirectory);
