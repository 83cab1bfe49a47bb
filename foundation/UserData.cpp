/*
 * Finds the user's data directory and fills a MacroSystem with values describing the release, the
 * installation and the user's directories. The root directory lives in one cached string shared by
 * its getter and setter, and ombrelUserDataDir is built on it at each call. A root set by
 * setRootUserDataDir should therefore be in place before setupDefaultSystemMacros computes the
 * user directory macro.
 */
#include "foundation/UserData.h"

#include "foundation/EnvironmentService.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "foundation/Release.h"

namespace {

// The string is created on first use, so code running during static initialisation can call this
// too. The reference lets callers read and replace the one cached value.
QString &cachedRootUserDataDir()
{
    static QString dir;
    return dir;
}

// Replaces the global macros as a whole by the user's list of "name=value" items.
void loadGlobalMacros(MacroSystem &macros)
{
    if (!environmentService)
        return;
    // Without a stored list the current global macros stay; a list that is present replaces them
    // even when it is empty.
    if (const std::optional<QStringList> items = environmentService->globalMacros())
        macros.setGlobalMacros(macros.macrosFromStringList(*items));
}

} // namespace

QString rootUserDataDir()
{
    QString &dir = cachedRootUserDataDir();
    if (!dir.isEmpty())
        return dir;
    // A variable that is set but empty leaves the cache empty, so later calls look again.
    if (qEnvironmentVariableIsSet("DRAVOWORKS_ROOT_USER_DIR")) {
        dir = qEnvironmentVariable("DRAVOWORKS_ROOT_USER_DIR");
        return dir;
    }
    // Reached when neither the setter nor the environment variable has supplied a directory.
    dir = QTx::userLocalAppDataDirectory(QString::fromLatin1(Get_OWNER()));
    return dir;
}

void setRootUserDataDir(const QString &dir)
{
    // A non-empty directory takes precedence over the environment variable; an empty one resets
    // the cache, so the next rootUserDataDir call searches again.
    cachedRootUserDataDir() = dir;
}

QString ombrelUserDataDir()
{
    return rootUserDataDir() + QLatin1Char('/') + QString::fromLatin1(Get_PRODUCT_GENERIC_NAME());
}

void setupDefaultSystemMacros(MacroSystem &macros, const QString &installationDirectory)
{
    const QString branding = QString::fromLatin1(Get_OMBREL_BRANDING());
    macros.setSystemMacro(QStringLiteral("OmbrelMajorVersion"), QString::number(Get_RELEASE_MAJOR_NUMBER()),
                          QStringLiteral("The major release version of DravoOmbrel e.g. 2."));
    macros.setSystemMacro(QStringLiteral("OmbrelMinorVersion"), QString::number(Get_RELEASE_MINOR_NUMBER()),
                          QStringLiteral("The minor release version of DravoOmbrel e.g. 0."));
    macros.setSystemMacro(QStringLiteral("OmbrelRevision"), QString::number(Get_RELEASE_REVISION_NUMBER()),
                          QStringLiteral("The release revision of DravoOmbrel e.g. 11."));
    macros.setSystemMacro(QStringLiteral("OmbrelName"), branding,
                          QStringLiteral("The name of DravoOmbrel e.g. DravoOmbrel for ARM."));
    macros.setSystemMacro(QStringLiteral("Platform"), QString::fromLatin1(Get_PLATFORM()).toLower(),
                          QStringLiteral("The DravoWorks target e.g. arm"));
    // The replacement works on a copy because QString::replace changes the string in place:
    // "DravoOmbrel for ARM" gives "DravoWorks for ARM", and a branding without that word is passed
    // on as it is.
    macros.setSystemMacro(QStringLiteral("ProductName"),
                          QString(branding).replace(QLatin1String("DravoOmbrel"), QLatin1String("DravoWorks")),
                          QString());
    macros.setSystemMacroPath(QStringLiteral("OmbrelDir"), Path(installationDirectory),
                              QStringLiteral("The install directory of DravoOmbrel e.g. /opt/dravoombrel"));
    // The path is computed now; after a later setRootUserDataDir this function must run again for
    // the macro to follow.
    macros.setSystemMacroPath(QStringLiteral("OmbrelUserDir"), Path(ombrelUserDataDir()),
                              QStringLiteral("The directory containing the packages directory e.g. "
                                             "/home/user/.brevane_limited/DravoWorks for ARM"));
    macros.setSystemMacroPath(QStringLiteral("HomeDir"), Path(QTx::userHomeDirectory()),
                              QStringLiteral("Path to users home directory e.g. /home/user"));
    macros.setSystemMacroPath(QStringLiteral("DesktopDir"), Path(QTx::userDesktopDirectory()),
                              QStringLiteral("Path to users desktop directory e.g. /home/user/Desktop"));
    macros.setSystemMacroPath(QStringLiteral("DocumentsDir"), Path(QTx::userDocumentsDirectory()),
                              QStringLiteral("Path to users documents directory e.g. /home/user/Documents"));
    loadGlobalMacros(macros);
}

void setupDefaultSystemMacros(const QString &installationDirectory)
{
    // Without a global macroSystem the call does nothing, so it can come before that object
    // exists, but must then be repeated.
    if (macroSystem)
        setupDefaultSystemMacros(*macroSystem, installationDirectory);
}
