// Install items that change state outside the installed tree: values in the user settings
// store, environment variables, programs run while installing.
#pragma once

#include "setup/core/InstallConfigurationItem.h"

#include <QStringList>

class QSettings;

// The settings store the installer and the IDE's launcher share; a test points it at a file
// of its own (the store is then an INI file there). Null path: the per-user store.
QSettings *installSettingsStore();
void setInstallSettingsFile(const QString &path);

// The key as the store receives it: backslashes become "/", and it starts with one "/".
QString formatSettingKey(const QString &key);

class InstallSettingKeyConfigurationItem : public InstallConfigurationItem
{
    Q_OBJECT
public:
    InstallSettingKeyConfigurationItem(const QString &key, InstallConfigurationList *parent, const QString &name,
                                       const QString &description, InstallationLevel level, bool visible);

    void registerKey(const QString &name) { m_names << name; }
    // Both throw InstallException "Unregistered key: <name>" for a name not registered.
    QString get(const QString &name, const QString &defaultValue) const;
    void set(const QString &name, int value);
    void set(const QString &name, const QString &value);

protected:
    void uninstallItem() override;
    void installedItem() override;

private:
    QString keyOf(const QString &name) const;
    void checkRegistered(const QString &name) const;

    QString m_key;
    QStringList m_names;
};

// Adds a value to a variable kept elsewhere (the subclass says where) and takes it out again.
class InstallEnvironmentConfigurationItem : public InstallConfigurationItem
{
    Q_OBJECT
public:
    using Type = int;
    enum Mode { prependValue = 0, appendValue = 1, replaceValue = 2 };

    InstallEnvironmentConfigurationItem(Type type, Mode mode, const QChar &separator, const QString &variable,
                                        const QString &value, InstallConfigurationItem *parent, const QString &name,
                                        const QString &description, InstallationLevel level, bool visible,
                                        OsType osTypes);
    QString variable() const { return m_variable; }
    QString value() const { return m_value; }

    virtual QString getValue() = 0;
    virtual void setValue(const QString &value) = 0;

protected:
    void installItem() override;
    void uninstallItem() override;
    void installedItem() override;

private:
    Type m_type;
    Mode m_mode;
    QChar m_separator;
    QString m_variable;
    QString m_value;
};

// The system environment: not kept on this platform (every variable reads empty, nothing is
// stored), and the item applies to no platform bit that runs here.
class InstallSystemEnvironmentConfigurationItem : public InstallEnvironmentConfigurationItem
{
    Q_OBJECT
public:
    InstallSystemEnvironmentConfigurationItem(Type type, Mode mode, const QChar &separator, const QString &variable,
                                              const QString &value, InstallConfigurationItem *parent,
                                              const QString &name, const QString &description,
                                              InstallationLevel level, bool visible, OsType osTypes);
    QString getValue() override { return QString(); }
    void setValue(const QString &) override {}
};

// A global macro of the IDE; its value access does nothing on this platform.
class DravoOmbrelGlobalMacroConfigurationItem : public InstallEnvironmentConfigurationItem
{
    Q_OBJECT
public:
    DravoOmbrelGlobalMacroConfigurationItem(Mode mode, const QChar &separator, const QString &variable,
                                            const QString &value, InstallConfigurationItem *parent, const QString &name,
                                            const QString &description, InstallationLevel level, bool visible,
                                            OsType osTypes);
    QString getValue() override { return QString(); }
    void setValue(const QString &) override {}
};

// Starts one program when installed and another when removed.
class InstallExecutableConfigurationItem : public InstallConfigurationItem
{
    Q_OBJECT
public:
    InstallExecutableConfigurationItem(const QString &installProgram, const QString &installArguments,
                                       const QString &uninstallProgram, const QString &uninstallArguments,
                                       bool waitForExit, InstallConfigurationItem *parent, const QString &name,
                                       const QString &description, InstallationLevel level, bool visible,
                                       OsType osTypes);
    // Throws InstallException "Cannot start <path>".
    void spawn(const QString &program, const QString &arguments);

protected:
    void installItem() override;
    void uninstallItem() override;

private:
    QString m_installProgram, m_installArguments, m_uninstallProgram, m_uninstallArguments;
    bool m_waitForExit;
};
