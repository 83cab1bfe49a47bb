// Install items that tie the product into the desktop: its desktop entry and the MIME types of
// its files.
#pragma once

#include "setup/core/InstallConfigurationItem.h"

// Sets the folder the system folders (/usr/share/applications, /usr/share/mime, the icon theme)
// are found under: "/" unless a test or a staged installation names another root.
void setInstallSystemRoot(const QString &root);

class InstallFreeDesktopShortcutConfigurationItem : public InstallConfigurationItem
{
    Q_OBJECT
public:
    InstallFreeDesktopShortcutConfigurationItem(const QString &vendor, const QString &applicationName,
                                                const QString &command, const QString &icon, bool terminal,
                                                bool startupNotify, const QString &categories,
                                                const QString &mimeTypes, InstallConfigurationItem *parent,
                                                const QString &name, const QString &description,
                                                InstallationLevel level, bool visible);
    QString desktopFile() const { return m_desktopFile; }

protected:
    void installItem() override;
    void uninstallItem() override;
    void installedItem() override;

private:
    QString m_desktopFile;
    QString m_applicationName, m_command, m_icon;
    bool m_terminal, m_startupNotify;
    QString m_categories, m_mimeTypes;
};

class InstallFreeDesktopMimeTypeConfigurationItem : public InstallConfigurationItem
{
    Q_OBJECT
public:
    InstallFreeDesktopMimeTypeConfigurationItem(const QString &mimeType, const QString &comment,
                                                const QString &subClassOf, const QString &extension,
                                                const QString &icon, InstallConfigurationItem *parent,
                                                const QString &name, const QString &description,
                                                InstallationLevel level, bool visible);
    QString packageFile() const;

protected:
    void installItem() override;
    void installedItem() override;

private:
    QString fileName() const;

    QString m_mimeType, m_comment, m_subClassOf, m_extension, m_icon;
};

// Carries an extension and its description; no effect on this platform.
class InstallFileAssociationConfigurationItem : public InstallConfigurationItem
{
    Q_OBJECT
public:
    using Type = int;
    InstallFileAssociationConfigurationItem(Type type, const QString &extension, const QString &description,
                                            InstallConfigurationItem *parent, const QString &name,
                                            const QString &itemDescription, InstallationLevel level, bool visible,
                                            OsType osTypes);
    QString extension() const { return m_extension; }
    QString description() const { return m_description; }

private:
    Type m_type;
    QString m_extension, m_description;
};
