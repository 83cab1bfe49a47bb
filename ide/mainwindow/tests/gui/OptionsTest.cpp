// The environment options dialog from the main window: the page each command opens, and the
// package directory applied after ToolOptions only.
#include "ide/explorer/gui/EnvironmentOptionsDialog.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "ide/packages/PackageSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"

#include <QApplication>
#include <QTimer>

namespace {

class Options : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeWindow();
        packageSystem = &packages;
        connect();
    }
    void TearDown() override
    {
        packageSystem = nullptr;
        MainWindowFixture::TearDown();
    }
    void connect()
    {
        QObject::connect(environment, &EnvironmentSettings::settingChanged, window.get(), &OmbrelWindow::settingChanged,
                         Qt::UniqueConnection);
    }
    // Runs `during` inside the next modal dialog, then closes it; answers its page.
    QString whileOpen(const std::function<void()> &open, const std::function<void()> &during = {})
    {
        QString page;
        QTimer::singleShot(0, window.get(), [&] {
            auto *dialog = qobject_cast<EnvironmentOptionsDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            page = dialog->currentPage();
            if (during)
                during();
            dialog->reject();
        });
        open();
        return page;
    }
    PackageSystem packages;
};

TEST_F(Options, PagesAndThePackageDirectoryAfterToolOptions)
{
    dravo::test::WarningCapture offscreen;
    EXPECT_EQ(whileOpen([&] { window->viewEditorProperties(); }), QStringLiteral("Text Editor"));
    EXPECT_EQ(whileOpen([&] { window->viewEnvironmentOptionsDialog(QStringLiteral("Environment")); }),
              QStringLiteral("Environment"));

    PropertyValue *destination = EnvironmentSettings::findProperty(QStringLiteral("Environment/Package/Destination Directory"));
    ASSERT_TRUE(destination);
    const QString moved = dir.filePath(QStringLiteral("packages-moved"));
    const QString before = packages.packageDirectory();
    // Changed in the dialog of another command: nothing moves.
    whileOpen([&] { window->viewEditorProperties(); }, [&] { environment->writeOmbrelSetting(destination->propertyClass()->saveName(), moved); });
    EXPECT_EQ(packages.packageDirectory(), before);
    EXPECT_TRUE(window->changedSettings().contains(QStringLiteral("Environment/Package/Destination Directory")));
    // ToolOptions empties the record when it starts: the earlier change does not count.
    whileOpen([&] { window->toolOptionsClicked(); });
    EXPECT_EQ(packages.packageDirectory(), before);
    // Changed while the ToolOptions dialog is open: applied when it closes.
    const QString again = dir.filePath(QStringLiteral("packages-again"));
    whileOpen([&] { window->toolOptionsClicked(); },
              [&] { environment->writeOmbrelSetting(destination->propertyClass()->saveName(), again); });
    EXPECT_EQ(packages.packageDirectory(), again);
    offscreen.take();
}

} // namespace
