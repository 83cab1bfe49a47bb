// The package commands of the main window.
#include "ide/mainwindow/OmbrelWindow.h"

#include "foundation/Release.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/gui/PackageManagerDialog.h"
#include "ide/packages/startpage/Dashboard.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

namespace {

using Item = PackageManagerListViewItem;

// Runs the package manager with its presets; false when it was not run (nothing to list).
bool runPackageManager(QWidget *parent, const std::function<bool(PackageManagerDialog &)> &preset)
{
    PackageManagerDialog dialog(parent);
    if (preset && !preset(dialog))
        return false;
    dialog.exec();
    return true;
}

void inform(QWidget *parent, const QString &caption, const QString &heading, const QString &text)
{
    OmbrelMessageBox::popup(OmbrelMessageBox::Information, parent, caption, heading, text, OmbrelDialog::Ok);
}

} // namespace

void OmbrelWindow::installPackages()
{
    runPackageManager(this, [](PackageManagerDialog &d) {
        d.setSingleAction(Item::Install);
        d.setStatusFilter(PackageSystemPackageInfo::NotInstalled);
        return true;
    });
    refreshPackageDocs();
    if (dashboard())
        focusWindow(dashboard());
}

void OmbrelWindow::updatePackages()
{
    const bool ran = runPackageManager(this, [this](PackageManagerDialog &d) {
        d.setSingleAction(Item::Update);
        d.setStatusFilter(PackageSystemPackageInfo::UpdateAvailable);
        if (!d.packagesVisible()) {
            inform(this, QStringLiteral("Package Manager"), QStringLiteral("No package updates available"),
                   QStringLiteral("There are no package updates available at this time."));
            return false;
        }
        d.updateAllPackages();
        return true;
    });
    if (ran)
        refreshPackageDocs();
}

void OmbrelWindow::removePackages()
{
    const bool ran = runPackageManager(this, [this](PackageManagerDialog &d) {
        d.setSingleAction(Item::Remove);
        d.setStatusFilter(PackageSystemPackageInfo::Installed);
        if (!d.packagesVisible()) {
            inform(this, QString::fromLatin1(Get_OMBREL_BRANDING()), QStringLiteral("No packages installed"),
                   QStringLiteral("You do not have an packages installed that can be removed."));
            return false;
        }
        return true;
    });
    if (ran)
        refreshPackageDocs();
}

void OmbrelWindow::reinstallPackages()
{
    const bool ran = runPackageManager(this, [this](PackageManagerDialog &d) {
        d.setSingleAction(Item::Reinstall);
        d.setStatusFilter(PackageSystemPackageInfo::Installed);
        if (!d.packagesVisible()) {
            inform(this, QStringLiteral("Package Manager"), QStringLiteral("No packages installed"),
                   QStringLiteral("No packages were installed."));
            return false;
        }
        return true;
    });
    if (ran)
        refreshPackageDocs();
}

void OmbrelWindow::updatePackage(const QString &name)
{
    runPackageManager(this, [&name](PackageManagerDialog &d) {
        d.setSingleAction(Item::Update);
        d.setStatusFilter(PackageSystemPackageInfo::UpdateAvailable);
        d.updatePackage(name);
        return true;
    });
    refreshPackageDocs();
}

void OmbrelWindow::installPackage(const QString &name)
{
    runPackageManager(this, [&name](PackageManagerDialog &d) {
        d.installPackage(name);
        return true;
    });
    refreshPackageDocs();
}

void OmbrelWindow::managePackages()
{
    runPackageManager(this, {});
    refreshPackageDocs();
}

void OmbrelWindow::manualInstallPackages()
{
    if (packageSystem)
        packageSystem->installPackage();
    refreshPackageDocs();
}

void OmbrelWindow::refreshPackageDocs()
{
    // The generated package page is built again when it is the one shown.
    if (m_browserPage.startsWith(QLatin1String("dynamic://packages")))
        focusURL(QStringLiteral("dynamic://packages"));
    if (dashboard()) {
        dashboard()->populateUpdates();
        dashboard()->populateTasks();
    }
}
