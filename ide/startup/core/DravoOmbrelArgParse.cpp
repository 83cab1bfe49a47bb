/*
 * Registers the IDE's options, each with a handler and the pass in which it runs. Most handlers
 * act at once on global state (the user data directory, macroSystem, environment); only the file
 * name and the launcher flag are kept for the caller to read after parsing.
 */
#include "ide/startup/core/DravoOmbrelArgParse.h"

#include "ide/startup/core/StartupRules.h"

#include "foundation/MacroSystem.h"
#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"

#include <QDir>
#include <QFileInfo>

DravoOmbrelArgParse::DravoOmbrelArgParse()
{
    onOptionCall("-save-settings-off", &DravoOmbrelArgParse::onSaveSettingsOff, 1);
    onOptionGetArgAndCall("-set-setting", false, &DravoOmbrelArgParse::onSetSetting, 1);
    onOptionCall("-disable-launcher", &DravoOmbrelArgParse::onDisableLauncher, 1);
    onOptionGetArgAndCall("-rootuserdir", false, &DravoOmbrelArgParse::onRootUserDir, 0);
    onOptionGetArgAndCall("-D", false, &DravoOmbrelArgParse::onDefineMacro, 1);
}

void DravoOmbrelArgParse::onArgument(const char *argument)
{
    // A relative name is resolved against the current directory at this moment, so a later change
    // of directory does not affect it. Each further plain word replaces the one before.
    m_file = QFileInfo(QDir::current(), QString::fromLocal8Bit(argument)).absoluteFilePath();
}

void DravoOmbrelArgParse::onRootUserDir(const char *, const char *argument)
{
    setRootUserDataDir(QString::fromLocal8Bit(argument));
}

void DravoOmbrelArgParse::onDefineMacro(const char *, const char *argument)
{
    const QString text = QString::fromLocal8Bit(argument);
    // Only the first equals sign splits: "A=b=c" defines A as "b=c", and "A" alone defines it with
    // a null value.
    const int eq = text.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? text : text.left(eq);
    const QString value = eq < 0 ? QString() : text.mid(eq + 1);
    if (macroSystem)
        macroSystem->setGlobalMacro(name, value);
}

void DravoOmbrelArgParse::onSaveSettingsOff(const char *, const char *)
{
    if (environment)
        environment->setSaveSettings(false);
}

void DravoOmbrelArgParse::onSetSetting(const char *, const char *argument)
{
    // Empty parts are dropped, so "name=" leaves one part and is ignored without a message.
    const QStringList parts = QString::fromLocal8Bit(argument).split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (parts.size() != 2 || !environment)
        return;
    const QString text = startup::settingTextFor(EnvironmentSettings::findProperty(parts.at(0)), parts.at(1));
    environment->writeOmbrelSetting(parts.at(0), text);
}

void DravoOmbrelArgParse::onDisableLauncher(const char *, const char *)
{
    m_launcherEnabled = false;
}
