/*
 * Builds the tree of items the installer works through for this product, and sets the macros their
 * texts refer to. The base constructor runs first and adds the installer's own hidden items;
 * ConfigurationList then puts one visible root beside them and hangs archives, MIME types, the
 * shortcut and a file remover below it. Paths and names are passed on with their $(...) macros
 * unexpanded, so the tree itself holds no fixed folder. The callers here set the default macros
 * before they build a list.
 */
#include "setup/core/InstallStandardLists.h"

#include "foundation/QTxHost.h"
#include "foundation/Release.h"
#include "setup/core/InstallDesktopItems.h"
#include "setup/core/InstallFileItems.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallSettingItems.h"

namespace {

// Passed on without a count: the row of null pointers ends the table, so new rows go above it.
const InstallFiles installerFiles[] = {
    {"$(SrcDir)/Setup", "$(InstallerDir)/uninstall", 0},
    {nullptr, nullptr, 0},
};

} // namespace

InstallStandardInstallerConfigurationList::InstallStandardInstallerConfigurationList()
{
    new InstallFilesConfigurationItem(installerFiles, this, QStringLiteral("Installer"), QString(), minimalInstallation,
                                      false, allOsTypes);
    auto *remover = new InstallFileRemovalConfigurationItem(this, QStringLiteral("System File Remover"), QString(),
                                                            minimalInstallation, false);
    // The record is saved after the items are installed, so no file item covers it; this entry
    // takes it away at removal.
    remover->add(installationRecord());
    // The version is part of the key, so each version keeps its settings apart and removing one
    // leaves those of another.
    m_settingKey = new InstallSettingKeyConfigurationItem(QStringLiteral("$(ProductRegKey)/Installer/$(Version)"), this,
                                                          QStringLiteral("Installer Settings"), QString(),
                                                          minimalInstallation, false);
    // set throws for a name that is not registered, so a setting the installer writes must be
    // listed here. The list also decides which values are removed.
    m_settingKey->registerKey(QStringLiteral("DestDir"));
    m_settingKey->registerKey(QStringLiteral("SrcDir"));
    m_settingKey->registerKey(QStringLiteral("ProgramFolderDir"));
}

// Used for the remover above as well as for saving and loading, so the record is written, found
// and deleted under one name. InstallerDir must have its value by then.
QString InstallStandardInstallerConfigurationList::installationRecord()
{
    return QStringLiteral("$(InstallerDir)/IConf.xml");
}

ConfigurationList::ConfigurationList()
{
    // The parent of all the product's items; unlike the installer's own items it is created
    // visible.
    auto *root = new InstallConfigurationItem(this, QStringLiteral("$(Product) $(Version)"),
                                              QStringLiteral("$(Product) $(Version) Installation"), minimalInstallation,
                                              true, allOsTypes);
    struct Folder {
        const char *name, *description, *folder;
    };
    static const Folder first[] = {
        {"Binary Files", "Executable files required to run $(Product)", "bin"},
        {"Target Definition Files", "$(Product) target definition files", "targets"},
        {"Include Files", "$(Product) include files", "include"},
        {"Library Files", "$(Product) library files", "lib"},
        {"Help Files", "$(Product) help files", "html"},
        {"Sample Files", "$(Product) sample project and source files", "samples"},
        {"Tutorial Files", "$(Product) tutorial files", "tutorial"},
        {"DravoWorks Tasking Library Files", "$(Product) DravoWorks Tasking Library include and library files", "dtl"},
    };
    // Apart from the first table because these two archives are created after the MIME types, the
    // shortcut and the file remover.
    static const Folder last[] = {
        {"Source Files", "$(Product) source files", "source"},
        {"ARM GCC", "Install GCC tools for ARM.", "gcc"},
    };
    // One folder name serves both ends: "bin" is taken from $(SrcDir)/bin and goes to
    // $(DestDir)/bin, so a folder renamed in the table must be renamed on the medium too.
    const auto archive = [root](const Folder &f) {
        const QString folder = QString::fromLatin1(f.folder);
        new InstallArchiveConfigurationItem(QStringLiteral("$(SrcDir)/") + folder, QString(),
                                            QStringLiteral("$(DestDir)/") + folder, root, QString::fromLatin1(f.name),
                                            QString::fromLatin1(f.description), minimalInstallation, true, allOsTypes,
                                            InstallArchiveConfigurationItem::extractMembers |
                                                InstallArchiveConfigurationItem::removeMembers);
    };
    for (const Folder &f : first)
        archive(f);
    struct Mime {
        const char *type, *comment, *extension, *name, *description;
    };
    // The shortcut below repeats the first two type names in its own list, and the spelling must
    // agree for the desktop to offer the program for those files. The third type is registered but
    // not tied to the shortcut.
    static const Mime mimes[] = {
        {"application/x-brevane-limited-wzp", "DravoWorks Project File", ".wzp", ".wzp Mime Type", "Install .wzp file Mime type"},
        {"application/x-brevane-limited-wzq", "DravoWorks Package File", ".wzq", ".wzq Mime Type", "Install .wzq file Mime type"},
        {"application/x-brevane-limited-wzr", "DravoWorks Archive File", ".wzr", ".wzr Mime Type", "Install .wzr file Mime type"},
    };
    for (const Mime &m : mimes)
        new InstallFreeDesktopMimeTypeConfigurationItem(
            QString::fromLatin1(m.type), QString::fromLatin1(m.comment), QStringLiteral("text/xml"),
            QString::fromLatin1(m.extension), QStringLiteral("$(DestDir)/bin/DravoWorksFileIcon48x48.png"), root,
            QString::fromLatin1(m.name), QString::fromLatin1(m.description), minimalInstallation, false);
    new InstallFreeDesktopShortcutConfigurationItem(
        QStringLiteral("$(Company)"), QString::fromLatin1(Get_OMBREL_BRANDING()) + QStringLiteral(" $(Version)"),
        QStringLiteral("$(DestDir)/bin/dravoombrel"), QStringLiteral("$(DestDir)/bin/DravoWorksIcon48x48.png"), false,
        true, QStringLiteral("Development;X-MandrivaLinux-MoreApplications-Development;"),
        QStringLiteral("application/x-brevane-limited-wzp;application/x-brevane-limited-wzq;"), root,
        QStringLiteral("DravoOmbrel Shortcut"), QStringLiteral("Install shortcut for DravoOmbrel"), minimalInstallation,
        false);
    auto *remover = new InstallFileRemovalConfigurationItem(root, QStringLiteral("File Remover"), QString(),
                                                            minimalInstallation, false);
    // Not part of what the html archive brings, so it needs its own entry to be gone after
    // removal.
    remover->add(QStringLiteral("$(DestDir)/html/contents.bin"));
    for (const Folder &f : last)
        archive(f);
}

// Example: "DravoWorks for ARM" and "2.2" make the folder dravoworks_for_arm_2.2. The major and
// minor strings are joined as they are, so the dot has to come from one of them.
void setProductDefaultMacros()
{
    const QString product = QString::fromLatin1(Get_PRODUCT_GENERIC_NAME());
    const QString version = QString::fromLatin1(Get_RELEASE_MAJOR_STRING()) + QString::fromLatin1(Get_RELEASE_MINOR_STRING());
    QString folder = (product + QLatin1Char('_') + version).toLower();
    folder.replace(QLatin1Char(' '), QLatin1Char('_'));
    // Folders that depend on others are given as macro text, not as finished paths: when DestDir
    // is changed afterwards, the folder under $(DestDir)/bin moves with it.
    InstallSetDefaultMacros(QString::fromLatin1(Get_OWNER()), product, version, QStringLiteral("$(SrcInstallerDir)"),
                            QTx::osApplicationDirectory() + QLatin1Char('/') + folder,
                            QStringLiteral("$(Company)/$(Product) $(Version)"), QStringLiteral("$(DestDir)/bin"),
                            QStringLiteral("$(Company)/$(Product)"));
}
