// The item lists every installer starts from, and this product's table.
#pragma once

#include "setup/core/InstallConfigurationItem.h"

class InstallSettingKeyConfigurationItem;

// The installer's own three items: itself copied into the installation as "uninstall", the
// removal of the installation record, and the installation's setting values.
class InstallStandardInstallerConfigurationList : public InstallConfigurationList
{
    Q_OBJECT
public:
    InstallStandardInstallerConfigurationList();
    InstallSettingKeyConfigurationItem *settingKey() const { return m_settingKey; }
    // "$(InstallerDir)/IConf.xml".
    static QString installationRecord();

private:
    InstallSettingKeyConfigurationItem *m_settingKey = nullptr;
};

// The product: its folders as archives, the MIME types of its files, its desktop entry and the
// files it makes while it runs.
class ConfigurationList : public InstallStandardInstallerConfigurationList
{
    Q_OBJECT
public:
    ConfigurationList();
};

// The default macros of this product's installer (company, product, version, folders).
void setProductDefaultMacros();
