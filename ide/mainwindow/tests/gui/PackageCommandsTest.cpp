// The package commands of the main window: from the command table to the package manager, its
// presets, and the messages when nothing can be listed.
#include "foundation/MacroSystem.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/gui/PackageManagerDialog.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

class PackageCommands : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const QString packages = dir.filePath(QStringLiteral("pkg/packages"));
        QDir().mkpath(packages);
        QFile list(packages + QStringLiteral("/available_packages.xml"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("<packages><package name='cpu' version='1.0' title='CPU Support'/></packages>");
        list.close();
        packageSystem = &system;
        system.setPackageDirectory(dir.filePath(QStringLiteral("pkg")));
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            messages << r.text + QLatin1Char('|') + r.informativeText;
            return int(OmbrelDialog::Ok);
        });
        makeWindow();
    }
    void TearDown() override
    {
        OmbrelMessageBox::setHandler({});
        MainWindowFixture::TearDown();
        packageSystem = nullptr;
    }
    // Activates the command and records the package manager it opens (closed at once).
    QStringList run(const char *command)
    {
        QStringList seen;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<PackageManagerDialog *>(w); dialog && dialog->isVisible()) {
                    PackageManagerListView *list = dialog->packagesPage->listView;
                    seen << QString::number(list->singleAction()) + QLatin1Char(' ') +
                                (list->statusFilterEnabled() ? QString::number(list->statusFilter()) : QStringLiteral("-"));
                    QMetaObject::invokeMethod(dialog, "reject");
                }
            }
        });
        ::actions->command(QString::fromLatin1(command))->activate();
        return seen;
    }

    PackageSystem system;
    QStringList messages;
};

TEST_F(PackageCommands, CommandsOpenThePackageManagerWithTheirPresets)
{
    EXPECT_EQ(run("InstallPackages"), QStringList{"1 0"});
    EXPECT_EQ(run("ManagePackages"), QStringList{"0 -"});
    EXPECT_TRUE(messages.isEmpty());

    // Nothing installed: the commands that need installed packages say so and open nothing.
    EXPECT_TRUE(run("UpdatePackages").isEmpty());
    EXPECT_TRUE(run("RemovePackages").isEmpty());
    EXPECT_TRUE(run("ReinstallPackages").isEmpty());
    EXPECT_EQ(messages, (QStringList{"No package updates available|There are no package updates available at this time.",
                                     "No packages installed|You do not have an packages installed that can be removed.",
                                     "No packages installed|No packages were installed."}));
}

} // namespace
