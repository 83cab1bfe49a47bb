// The installer's wizard in the test process (offscreen): the frame follows its pages, and the
// product's page flows install into a temporary prefix, find the installation again and
// upgrade or remove it, with the questions answered by a script.
#include "setup/InstallPages.h"
#include "setup/InstallStandardInstallerApplication.h"
#include "setup/InstallWizard.h"
#include "setup/ProductLicense.h"
#include "setup/core/InstallDesktopItems.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallSettingItems.h"
#include "setup/core/InstallStandardLists.h"
#include "setup/tests/common/SetupTestSupport.h"
#include "tests/common/Pictures.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString pictures()
{
    // The macro is pasted to the literal at compile time, so it must itself be a string literal.
    return QStringLiteral(DRAVO_BINARY_DIR "/setup/pictures");
}

// Used both to fill the medium and to compare the result, so each name must be a folder that the
// product's list installs. The cancel test also relies on gcc being installed late.
const char *const kFolders[] = {"bin", "targets", "include", "lib", "html", "samples", "tutorial", "dtl", "source", "gcc"};

// A page of its own for the frame's tests.
struct Page : InstallWizardDialog {
    // The button labels and the description are fixed; title and flags are what the tests vary.
    // The macro in the description shows that the header expands it.
    Page(InstallWizard *wizard, const QString &title, int flags)
        : InstallWizardDialog(nullptr, wizard, title, QStringLiteral("about $(Product)"), flags, QStringLiteral("&Next>"),
                              QStringLiteral("<&Back"), QStringLiteral("&Help"), QStringLiteral("&Cancel"))
    {
    }
};

// The frame needs no application, only the two macros its texts use. They are set before a wizard
// is made, because its window title is built from them.
struct Frame : testing::Test {
    void SetUp() override
    {
        InstallMacros::clear();
        InstallMacros::set(QStringLiteral("Product"), QStringLiteral("DravoWorks for ARM"));
        InstallMacros::set(QStringLiteral("Version"), QStringLiteral("2.2"));
    }
    void TearDown() override { InstallMacros::clear(); }
};

TEST_F(Frame, ButtonsAndHeaderFollowTheVisiblePage)
{
    ClassicInstallWizard wizard(nullptr, QPixmap());
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("DravoWorks for ARM 2.2 Setup"));
    EXPECT_EQ(wizard.size(), QSize(496, 354));
    auto *failure = new Page(&wizard, QStringLiteral("Failed"), 0xA);
    // The flags differ from the failure page's 0xA by the single bit 0x4 (0x6 | 0x8 is 0xE), and
    // that bit turns Next off.
    auto *stuck = new Page(&wizard, QStringLiteral("Stuck"), 0x6 | 0x8);
    auto *other = new Page(&wizard, QStringLiteral("Other"), 0);
    wizard.addDialog(failure, 18);
    wizard.addDialog(stuck, 5);
    wizard.addDialog(other, 7);
    // id() is the reverse of dialog(); an id that was never added gives a null pointer.
    EXPECT_EQ(wizard.id(stuck), 5);
    EXPECT_EQ(wizard.dialog(9), nullptr);
    wizard.showDialog(18);
    EXPECT_FALSE(wizard.backButton()->isEnabled());
    EXPECT_TRUE(wizard.nextButton()->isEnabled());
    EXPECT_FALSE(wizard.cancelButton()->isEnabled());
    EXPECT_TRUE(wizard.nextButton()->isDefault());
    EXPECT_EQ(wizard.titleLabel()->text(), QStringLiteral("<b>Failed</b><p><ul>about DravoWorks for ARM"));
    wizard.showDialog(5);
    EXPECT_TRUE(wizard.cancelButton()->isDefault()) << "nothing else can act on Return";
    // A change of another page's flags refreshes from the visible one.
    other->setFlags(0);
    EXPECT_FALSE(wizard.nextButton()->isEnabled());
    EXPECT_EQ(wizard.titleLabel()->text(), QStringLiteral("<b>Stuck</b><p><ul>about DravoWorks for ARM"));
    // A new title alone does not rebuild the header, even on the visible page.
    stuck->setTitleAndDescription(QStringLiteral("Later"), QString());
    EXPECT_TRUE(wizard.titleLabel()->text().startsWith(QLatin1String("<b>Stuck")));
    try {
        wizard.showDialog(42);
        // Reached only if showDialog() did not throw; FAIL() records that and leaves the test.
        FAIL();
    } catch (const InstallException &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Attempted to show dialog NULL dialog"));
    }
    // The window manager's close is a Cancel and leaves the window open.
    QSignalSpy cancel(&wizard, &InstallWizard::cancelClicked);
    EXPECT_FALSE(wizard.close());
    ASSERT_EQ(cancel.count(), 1);
    // The signal carries the visible page. It is still the stuck one, so the failed showDialog(42)
    // changed nothing.
    EXPECT_EQ(cancel.at(0).at(0).value<InstallWizardDialog *>(), stuck);
    dravo::test::savePicture(&wizard, pictures(), QStringLiteral("wizard-frame"));
}

// Keeps all that a run reads or writes below one temporary folder. The folder, the settings file
// and the system root last for the whole test while start() replaces the application, so a later
// run finds what an earlier one installed.
struct Flow : testing::Test {
    QTemporaryDir work;
    QString medium, prefix, destination, snapshot;
    ScriptedPrompter prompter;
    std::unique_ptr<InstallConfigurationList> list;
    std::unique_ptr<InstallStandardInstallerApplication> app;
    ClassicInstallWizard *wizard = nullptr;

    void SetUp() override
    {
        medium = work.filePath(QStringLiteral("medium"));
        prefix = work.filePath(QStringLiteral("prefix"));
        destination = prefix + QStringLiteral("/dravoworks");
        snapshot = work.filePath(QStringLiteral("snapshot"));
        // Ten folders with three files each. For bin and i = 1 the file is bin/d1/f1.txt with the
        // content "bin1", since arg() fills both places marked %1; distinct contents let the
        // comparison notice a mix-up.
        for (const char *folder : kFolders)
            for (int i = 0; i < 3; ++i)
                writeFile(medium + QLatin1Char('/') + QString::fromLatin1(folder) + QStringLiteral("/d%1/f%1.txt").arg(i),
                          QByteArray(folder) + QByteArray::number(i));
        writeFile(medium + QStringLiteral("/Setup"), "installer");
        // A file that is not the product's: removal has to leave it alone, and it makes the prefix
        // a folder that is not empty.
        writeFile(prefix + QStringLiteral("/mine.txt"), "the user's");
        // Taken before the first run, so that the prefix can be compared with it after the
        // removal.
        EXPECT_EQ(runTool(QStringLiteral("cp"), {QStringLiteral("-a"), prefix, snapshot}), 0);
        QDir().mkpath(work.filePath(QStringLiteral("system/usr/share/applications")));
        setInstallSystemRoot(work.filePath(QStringLiteral("system")));
        setInstallSettingsFile(work.filePath(QStringLiteral("registry.ini")));
        // From here on questions go to the script and open no dialog.
        setInstallPrompter(&prompter);
    }
    void TearDown() override
    {
        // The application points to the list and goes first. The prompter is unset afterwards,
        // before the fixture that holds it dies.
        app.reset();
        list.reset();
        setInstallPrompter(nullptr);
        setInstallSystemRoot(QString());
        setInstallSettingsFile(QString());
        InstallMacros::clear();
    }
    // One run of the installer, as the program starts it.
    void start(const QStringList &arguments, const QString &licence = productLicenseText())
    {
        // Ends the previous run in the same order as TearDown(). Pointers to its wizard or pages
        // are of no use after this, so tests fetch them again.
        app.reset();
        list.reset();
        InstallMacros::clear();
        setProductDefaultMacros();
        // Comes after the product's defaults, so that the medium of this test has the last word.
        InstallMacros::setPath(QStringLiteral("SrcDir"), medium);
        list = std::make_unique<ConfigurationList>();
        wizard = new ClassicInstallWizard(nullptr, QPixmap());
        app = std::make_unique<DravoOmbrelInstallerApplication>(arguments, nullptr, wizard, list.get(), false, licence,
                                                                QString(), QString());
        // Returns with the first page showing; from there each click acts before it returns, so no
        // event loop is needed.
        app->startInstallation();
    }
    int page() const { return wizard->id(wizard->visibleDialog()); }
    // click() does nothing on a disabled button, so a page that does not let the user on shows up
    // as an unchanged page().
    void next() { wizard->nextButton()->click(); }
    // Meant for the text pages, 17 for success and 18 for failure; the cast does not check the id.
    QString text(int id) const { return static_cast<InstallTextDialog *>(wizard->dialog(id))->text(); }
    void accept(bool yes)
    {
        auto *licence = static_cast<InstallLicenseAgreementDialog *>(wizard->dialog(20));
        licence->group()->button(yes ? 1 : 0)->click();
    }
    // The ASSERT_ macros leave with a plain return, so this function has to stay void.
    void installThrough()
    {
        start({medium + QStringLiteral("/Setup")});
        ASSERT_EQ(page(), 1);
        next();
        ASSERT_EQ(page(), 20);
        EXPECT_FALSE(wizard->nextButton()->isEnabled());
        accept(true);
        EXPECT_TRUE(wizard->nextButton()->isEnabled());
        next();
        ASSERT_EQ(page(), 3);
        auto *field = static_cast<InstallChooseDestinationDialog *>(wizard->dialog(3))->field();
        // The suggested folder comes from product and version: "DravoWorks for ARM" and "2.2" in
        // lower case, joined with underscores.
        EXPECT_EQ(field->text(), QStringLiteral("/usr/share/dravoworks_for_arm_2.2"));
        field->setText(destination);
        next();
        ASSERT_EQ(page(), 11) << "nothing to choose in this product: no configuration, options or variables";
        // This click runs the whole installation, so the next check already sees its result. If it
        // failed, the message prints the reason from page 18.
        next();
        ASSERT_EQ(page(), 17) << text(18).toStdString();
    }
};

TEST_F(Flow, InstallUpgradeAndRemove)
{
    installThrough();
    EXPECT_EQ(wizard->visibleDialog()->title(), QStringLiteral("Installation Complete"));
    EXPECT_EQ(text(17), QStringLiteral("DravoWorks for ARM 2.2 has now been installed.<p>Click Finish to terminate the installer."));
    dravo::test::savePicture(wizard, pictures(), QStringLiteral("wizard-complete"));
    next();
    EXPECT_EQ(app->processExit(), InstallStandardInstallerApplication::ExitCompleted);
    // Compares each folder with its source; diff returns 0 when they are equal. The two excluded
    // names are files that the installation adds itself and the medium lacks.
    for (const char *folder : kFolders)
        EXPECT_EQ(runTool(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("-x"), QStringLiteral("uninstall"),
                                                   QStringLiteral("-x"), QStringLiteral("IConf.xml"),
                                                   medium + QLatin1Char('/') + QString::fromLatin1(folder),
                                                   destination + QLatin1Char('/') + QString::fromLatin1(folder)}),
                  0)
            << folder;
    EXPECT_TRUE(QFile::exists(destination + QStringLiteral("/bin/IConf.xml")));

    // The same version again: the upgrade flow.
    start({medium + QStringLiteral("/Setup")});
    ASSERT_EQ(app->mode(), InstallApplication::Upgrade);
    ASSERT_EQ(page(), 2);
    next();
    accept(true);
    next();
    ASSERT_EQ(page(), 15);
    next();
    ASSERT_EQ(page(), 17) << text(18).toStdString();
    EXPECT_EQ(wizard->visibleDialog()->title(), QStringLiteral("Upgrade Complete"));
    next();
    EXPECT_EQ(app->processExit(), InstallStandardInstallerApplication::ExitCompleted);

    // The installed copy of the installer removes it all.
    start({destination + QStringLiteral("/bin/uninstall")});
    ASSERT_EQ(page(), 12);
    dravo::test::savePicture(wizard, pictures(), QStringLiteral("wizard-start-removal"));
    next();
    ASSERT_EQ(page(), 17) << text(18).toStdString();
    EXPECT_EQ(wizard->visibleDialog()->title(), QStringLiteral("Uninstall Complete"));
    next();
    EXPECT_EQ(app->getExitStatus(), InstallApplication::Removed);
    EXPECT_EQ(app->processExit(), InstallStandardInstallerApplication::ExitCompleted);
    QString out;
    // The whole prefix is compared, so a leftover file or folder fails the test just as a missing
    // mine.txt does. The output of diff names the culprit.
    EXPECT_EQ(runTool(QStringLiteral("diff"), {QStringLiteral("-r"), snapshot, prefix}, &out), 0) << out.toStdString();
}

TEST_F(Flow, FailuresEndOnTheFailurePage)
{
    // Declining the licence.
    start({medium + QStringLiteral("/Setup")});
    next();
    // Declining enables Next as well: the user can go on, but only to the failure page.
    accept(false);
    EXPECT_TRUE(wizard->nextButton()->isEnabled());
    next();
    ASSERT_EQ(page(), 18);
    EXPECT_EQ(wizard->visibleDialog()->title(), QStringLiteral("Installation Failed"));
    EXPECT_EQ(text(18), QStringLiteral("License agreement not accepted<p>Click Finish to terminate the installer."));
    dravo::test::savePicture(wizard, pictures(), QStringLiteral("wizard-failed"));
    next();
    EXPECT_EQ(app->processExit(), InstallStandardInstallerApplication::ExitFailed);

    // Destinations that would scatter the product over the system are refused on their page.
    start({medium + QStringLiteral("/Setup")}, QString());
    next();
    ASSERT_EQ(page(), 3);
    auto *field = static_cast<InstallChooseDestinationDialog *>(wizard->dialog(3))->field();
    // Covers no path, a relative one, the root and system folders; "/usr/share/" shows that a
    // trailing slash does not get a folder past the check.
    for (const char *bad : {"", "relative/dir", "/", "/usr", "/usr/share/", "/bin"}) {
        field->setText(QString::fromLatin1(bad));
        // Cleared in each round, so that the size of 1 below counts this path's message alone.
        prompter.asked.clear();
        next();
        EXPECT_EQ(page(), 3) << bad;
        ASSERT_EQ(prompter.asked.size(), 1) << bad;
        // Ok is the only button: the path is refused, not put to the user as a choice.
        EXPECT_EQ(prompter.asked[0].buttons, int(InstallOk));
    }
    // A folder that holds something is asked about, No by default.
    field->setText(prefix);
    prompter.answers = {InstallNo};
    next();
    EXPECT_EQ(page(), 3);
    EXPECT_EQ(prompter.asked.last().defaultButton, int(InstallNo));
    // This folder does not exist yet, so page 11 is reached without a question.
    field->setText(destination);
    next();
    EXPECT_EQ(page(), 11);
    // Cancel before anything runs asks first; No stays.
    prompter.answers = {InstallNo};
    wizard->cancelButton()->click();
    EXPECT_EQ(prompter.asked.last().caption, QStringLiteral("The installation is not complete"));
    EXPECT_EQ(page(), 11);
    prompter.answers = {InstallYes};
    wizard->cancelButton()->click();
    EXPECT_EQ(app->processExit(), InstallStandardInstallerApplication::ExitFailed);
    // Choosing a destination creates nothing; the folder would appear only once items run.
    EXPECT_FALSE(QFileInfo::exists(destination));
}

// Cancel while the installation runs: the user's Yes ends it at the next item, and the record
// of what was done is kept.
struct CancellingPrompter : ScriptedPrompter {
    // Null until the test sets it; that has to happen before an item asks for a missing file.
    InstallStandardInstallerApplication *app = nullptr;
    QString locateFile(const QString &) override
    {
        // The order matters: Yes answers the cancel question raised on the next line, No the one
        // the item asks after the file was given up.
        answers = {InstallYes, InstallNo};
        app->onCancelClicked(nullptr); // asks (Yes) while the operation runs
        return QString();              // and gives up the missing file (its item asks: No, go on)
    }
};

TEST_F(Flow, CancelDuringTheInstallationEndsItAtTheNextItem)
{
    CancellingPrompter cancelling;
    // Takes the place of the fixture's prompter for this test, so the questions are found in
    // cancelling.asked.
    setInstallPrompter(&cancelling);
    QFile::remove(medium + QStringLiteral("/Setup")); // the first item's source is missing
    start({medium + QStringLiteral("/Setup")}, QString());
    // Only start() creates the application, and items run only at the last Next, so this is the
    // time to hand it over.
    cancelling.app = app.get();
    next();
    static_cast<InstallChooseDestinationDialog *>(wizard->dialog(3))->field()->setText(destination);
    next();
    ASSERT_EQ(page(), 11);
    next();
    // Exactly two: the cancel question, then the failed item's. A third would mean that the run
    // went on asking after the cancel.
    ASSERT_EQ(cancelling.asked.size(), 2);
    EXPECT_EQ(cancelling.asked[0].caption, QStringLiteral("The installation is not complete"));
    EXPECT_TRUE(cancelling.asked[0].text.contains(QStringLiteral("may not work properly")));
    EXPECT_EQ(cancelling.asked[1].caption, QStringLiteral("Installer Installation Failed"));
    EXPECT_EQ(app->processExit(), InstallStandardInstallerApplication::ExitFailed);
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/gcc"))) << "the run stopped before the last items";
}

} // namespace
