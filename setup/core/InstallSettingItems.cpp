/*
 * Keeps installer state that lives outside the installed tree: keys in an INI settings store,
 * variables edited as separator-joined lists, and programs started at install and removal. The
 * setting items share one store, opened on first use and dropped when another file is chosen. A
 * name has to be registered before get and set accept it, and the same list of names drives the
 * removal and the installed check. Environment items read a variable through the subclass's
 * getValue, add or take out their expanded value, and hand the result to setValue.
 */
#include "setup/core/InstallSettingItems.h"

#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallTextUtilities.h"

#include <QSettings>

#include <memory>

namespace {
std::unique_ptr<QSettings> s_store;
QString s_storeFile;
} // namespace

// The pointer is good only until the next setInstallSettingsFile, which destroys the store, so
// callers fetch it again for each operation and keep no copy.
QSettings *installSettingsStore()
{
    if (!s_store) {
        if (s_storeFile.isEmpty())
            s_store = std::make_unique<QSettings>(QTx::userSettingsFile(), QSettings::IniFormat);
        else
            s_store = std::make_unique<QSettings>(s_storeFile, QSettings::IniFormat);
    }
    return s_store.get();
}

void setInstallSettingsFile(const QString &path)
{
    // Destroying the store writes its pending changes to the old file and makes the next
    // installSettingsStore() open the new one; with the path alone changed, an open store would
    // stay in use.
    s_store.reset();
    s_storeFile = path;
}

// Example: Vendor\Tool/DestDir becomes /Vendor/Tool/DestDir. The slash test comes after the
// replacement, so a key that began with a backslash gets no second slash.
QString formatSettingKey(const QString &key)
{
    QString result = key;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!result.startsWith(QLatin1Char('/')))
        result.prepend(QLatin1Char('/'));
    return result;
}

InstallSettingKeyConfigurationItem::InstallSettingKeyConfigurationItem(const QString &key, InstallConfigurationList *parent,
                                                                       const QString &name, const QString &description,
                                                                       InstallationLevel level, bool visible)
    : InstallConfigurationItem(parent, name, description, level, visible, allOsTypes), m_key(key)
{
}

// Expands on each call, so the key follows the macro values of that moment: a value is found again
// only while the macros are as they were when it was set. Formatting comes last, which also turns
// backslashes that a macro brought in.
QString InstallSettingKeyConfigurationItem::keyOf(const QString &name) const
{
    return formatSettingKey(InstallMacros::expand(m_key + QLatin1Char('/') + name));
}

// Stops a name that uninstallItem would not know about before the store is touched, so no value is
// written that removal would leave behind.
void InstallSettingKeyConfigurationItem::checkRegistered(const QString &name) const
{
    if (!m_names.contains(name))
        throw InstallException(QStringLiteral("Unregistered key: ") + name);
}

QString InstallSettingKeyConfigurationItem::get(const QString &name, const QString &defaultValue) const
{
    checkRegistered(name);
    // Only the default is expanded here; a stored string was already expanded by set and comes
    // back as it stands.
    return installSettingsStore()->value(keyOf(name), InstallMacros::expand(defaultValue)).toString();
}

void InstallSettingKeyConfigurationItem::set(const QString &name, int value)
{
    checkRegistered(name);
    installSettingsStore()->setValue(keyOf(name), value);
    // Written out at once: Setup ends through std::_Exit, which runs no static destructors, so
    // s_store would not get to flush its changes there.
    installSettingsStore()->sync();
}

void InstallSettingKeyConfigurationItem::set(const QString &name, const QString &value)
{
    checkRegistered(name);
    installSettingsStore()->setValue(keyOf(name), InstallMacros::expand(value));
    installSettingsStore()->sync();
}

// A name that is not in the store is passed over without error, so a partly installed item can be
// removed too.
void InstallSettingKeyConfigurationItem::uninstallItem()
{
    for (const QString &name : std::as_const(m_names))
        installSettingsStore()->remove(keyOf(name));
    installSettingsStore()->sync();
}

// With three names registered, three found is fullyInstalled, one or two partiallyInstalled, none
// notInstalled. An item without names counts as fully installed, as 0 equals 0.
void InstallSettingKeyConfigurationItem::installedItem()
{
    int found = 0;
    for (const QString &name : std::as_const(m_names))
        if (installSettingsStore()->contains(keyOf(name)))
            ++found;
    if (found == m_names.size())
        setInstalledState(fullyInstalled);
    else
        setInstalledState(found ? partiallyInstalled : notInstalled);
}

InstallEnvironmentConfigurationItem::InstallEnvironmentConfigurationItem(
    Type type, Mode mode, const QChar &separator, const QString &variable, const QString &value,
    InstallConfigurationItem *parent, const QString &name, const QString &description, InstallationLevel level,
    bool visible, OsType osTypes)
    : InstallConfigurationItem(parent, name, description, level, visible, osTypes), m_type(type), m_mode(mode),
      m_separator(separator), m_variable(variable), m_value(value)
{
}

// With "a;b" in the variable, "c" to add and ";" between, prependValue gives "c;a;b", appendValue
// "a;b;c" and replaceValue "c". An empty variable gets the addition alone, so no stray separator
// appears.
void InstallEnvironmentConfigurationItem::installItem()
{
    const QString current = getValue();
    const QString addition = InstallMacros::expand(m_value);
    QString result = current;
    switch (m_mode) {
    case prependValue:
        result = current.isEmpty() ? addition : addition + m_separator + current;
        break;
    case appendValue:
        result = current.isEmpty() ? addition : current + m_separator + addition;
        break;
    case replaceValue:
        result = addition;
        break;
    }
    setValue(result);
}

// The value is expanded anew, so the macros must give the same text as at installation for it to
// be found. After replaceValue the whole text is the addition, and the variable ends up empty.
void InstallEnvironmentConfigurationItem::uninstallItem()
{
    QString current = getValue();
    removeSubString(current, InstallMacros::expand(m_value), QString(m_separator));
    setValue(current);
}

// Tries the removal on a copy and compares: a change means the value is present, and nothing is
// written back. A failure while reading counts as not installed, so it does not end the check of
// the other items.
void InstallEnvironmentConfigurationItem::installedItem()
{
    try {
        const QString current = getValue();
        QString copy = current;
        removeSubString(copy, InstallMacros::expand(m_value), QString(m_separator));
        setInstalledState(copy != current ? fullyInstalled : notInstalled);
    } catch (...) {
        setInstalledState(notInstalled);
    }
}

// The mask clears the three lowest bits of osTypes: 0xFF reaches the base class as 0xF8.
InstallSystemEnvironmentConfigurationItem::InstallSystemEnvironmentConfigurationItem(
    Type type, Mode mode, const QChar &separator, const QString &variable, const QString &value,
    InstallConfigurationItem *parent, const QString &name, const QString &description, InstallationLevel level,
    bool visible, OsType osTypes)
    : InstallEnvironmentConfigurationItem(type, mode, separator, variable, value, parent, name, description, level,
                                          visible, osTypes & 0xF8u)
{
}

DravoOmbrelGlobalMacroConfigurationItem::DravoOmbrelGlobalMacroConfigurationItem(
    Mode mode, const QChar &separator, const QString &variable, const QString &value, InstallConfigurationItem *parent,
    const QString &name, const QString &description, InstallationLevel level, bool visible, OsType osTypes)
    : InstallEnvironmentConfigurationItem(1, mode, separator, variable, value, parent, name, description, level,
                                          visible, osTypes)
{
}

InstallExecutableConfigurationItem::InstallExecutableConfigurationItem(
    const QString &installProgram, const QString &installArguments, const QString &uninstallProgram,
    const QString &uninstallArguments, bool waitForExit, InstallConfigurationItem *parent, const QString &name,
    const QString &description, InstallationLevel level, bool visible, OsType osTypes)
    : InstallConfigurationItem(parent, name, description, level, visible, osTypes), m_installProgram(installProgram),
      m_installArguments(installArguments), m_uninstallProgram(uninstallProgram),
      m_uninstallArguments(uninstallArguments), m_waitForExit(waitForExit)
{
}

void InstallExecutableConfigurationItem::spawn(const QString &program, const QString &)
{
    // An empty program is no error, so an item may have something to run only at installation or
    // only at removal.
    if (program.isEmpty())
        return;
    const QString path = Path::toOsPath(findInstallationFile(program));
    if (spawnProcess(path, m_waitForExit) == -1)
        throw InstallException(QStringLiteral("Cannot start ") + path);
}

void InstallExecutableConfigurationItem::installItem()
{
    spawn(m_installProgram, InstallMacros::expand(m_installArguments));
}

void InstallExecutableConfigurationItem::uninstallItem()
{
    spawn(m_uninstallProgram, InstallMacros::expand(m_uninstallArguments));
}
