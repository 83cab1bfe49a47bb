// The installer's pages and dialogs one by one (offscreen), and a picture of each in its main
// states, written to the build tree.
#include "setup/InstallDialogs.h"
#include "setup/InstallMainWindow.h"
#include "setup/InstallPages.h"
#include "setup/InstallStandardInstallerApplication.h"
#include "setup/InstallWizard.h"
#include "setup/ProductLicense.h"
#include "setup/core/InstallFileItems.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallSettingItems.h"
#include "setup/core/InstallStandardLists.h"
#include "setup/tests/common/SetupTestSupport.h"
#include "tests/common/Pictures.h"
#include "ui/toolkit/widgets/OmbrelProgressBar.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QString pictures()
{
    // QStringLiteral joins adjacent literals at compile time, so DRAVO_BINARY_DIR has to be a
    // string literal macro, not a variable.
    return QStringLiteral(DRAVO_BINARY_DIR "/setup/pictures");
}

// A product with something to choose: levels, an optional part below a typical one.
class ChoiceList : public InstallStandardInstallerConfigurationList
{
public:
    // Kept as plain pointers so that the tests can ask a single item whether it is selected or
    // will be installed.
    InstallConfigurationItem *root, *tools, *docs, *extras, *deep;
    ChoiceList()
    {
        using I = InstallConfigurationItem;
        // The first argument places an item: root hangs on the list itself, the others on an item.
        // Construction order is the order of the children, and the custom page's checks rely on
        // it: Tools is child 0, Documentation 1, Extras 2.
        root = new I(this, QStringLiteral("$(Product) $(Version)"), QStringLiteral("Everything"), I::minimalInstallation, true, I::allOsTypes);
        tools = new I(root, QStringLiteral("Tools"), QStringLiteral("The programs"), I::minimalInstallation, true, I::allOsTypes);
        docs = new I(root, QStringLiteral("Documentation"), QStringLiteral("Help pages"), I::typicalInstallation, true, I::allOsTypes);
        extras = new I(root, QStringLiteral("Extras"), QStringLiteral("Samples for the curious"), I::optionalInstallation, true, I::allOsTypes);
        // A full-installation item below an optional one, and without a description. It shows that
        // the optional page does not list it and that choosing it selects its parent.
        deep = new I(extras, QStringLiteral("Deep sample"), QString(), I::fullInstallation, true, I::allOsTypes);
    }
};

// Builds the whole application for each test but never calls startInstallation(), so pages are
// fetched by id and driven directly instead of being reached through a flow.
struct Pages : testing::Test {
    QTemporaryDir work;
    ScriptedPrompter prompter;
    std::unique_ptr<ChoiceList> list;
    std::unique_ptr<InstallStandardInstallerApplication> app;
    ClassicInstallWizard *wizard = nullptr;
    void SetUp() override
    {
        // The macros are shared by the whole process, so values left by another test are dropped
        // before the product's defaults go in. Both steps come before the wizard and the
        // application, whose texts use $(Product) and $(Version).
        InstallMacros::clear();
        setProductDefaultMacros();
        // The settings live in this test's temporary folder, so nothing recorded by one test is
        // found by the next.
        setInstallSettingsFile(work.filePath(QStringLiteral("registry.ini")));
        setInstallPrompter(&prompter);
        list = std::make_unique<ChoiceList>();
        wizard = new ClassicInstallWizard(nullptr, QPixmap());
        // The application gets plain pointers to the wizard and the list, so both must exist first
        // and the list must outlive it.
        app = std::make_unique<DravoOmbrelInstallerApplication>(QStringList{QStringLiteral("Setup"), QStringLiteral("-no-upgrade")},
                                                                nullptr, wizard, list.get(), false, productLicenseText(),
                                                                QString(), QString());
    }
    void TearDown() override
    {
        // The application goes before the list it points to.
        app.reset();
        list.reset();
        // The prompter is a member of the fixture and dies with it, so the global pointer must not
        // keep its address.
        setInstallPrompter(nullptr);
        setInstallSettingsFile(QString());
        InstallMacros::clear();
    }
    // The cast is unchecked: the caller has to name the class that is really registered under the
    // id. An unknown id gives a null pointer, which fails only at its first use.
    template <typename T> T *page(int id) { return static_cast<T *>(wizard->dialog(id)); }
    // Shows the page first, because the picture is taken of the whole wizard, frame and buttons
    // included.
    void picture(int id, const QString &name)
    {
        wizard->showDialog(id);
        dravo::test::savePicture(wizard, pictures(), name);
    }
};

TEST_F(Pages, TypePageAndCheckBoxesFollowTheMode)
{
    auto *type = page<InstallConfigurationDialog>(8);
    // The button ids stand for the installation modes: the clicks and checks below tie 0 to
    // Minimal and 3 to Custom. Button 1 is the one checked at the start.
    EXPECT_TRUE(type->group()->button(1)->isChecked());
    auto *optional = page<InstallOptionalDialog>(7);
    ASSERT_EQ(optional->count(), 1) << "only the optional item";
    auto *entry = dynamic_cast<InstallConfigurationItemCheckBox *>(optional->list()->topLevelItem(0));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title(), QStringLiteral("Install Extras"));
    // Nothing is current yet, so only the heading is there. Once an item is current, its
    // description follows with a full stop added by the page.
    EXPECT_EQ(optional->descriptionLabel()->text(), QStringLiteral("<b>Description:</b> "));
    optional->list()->setCurrentItem(entry);
    EXPECT_EQ(optional->descriptionLabel()->text(), QStringLiteral("<b>Description:</b> Samples for the curious."));
    EXPECT_EQ(entry->checkState(0), Qt::Unchecked);
    entry->setCheckState(0, Qt::Checked); // the user ticks it
    EXPECT_TRUE(list->extras->isSelected());
    EXPECT_TRUE(list->extras->willInstall());
    // A click on Minimal sets the mode at once; the custom tree's pictures follow.
    type->group()->button(0)->click();
    EXPECT_EQ(app->mode(), InstallApplication::Minimal);
    // Documentation is a typical item, so Minimal leaves it out.
    EXPECT_FALSE(list->docs->willInstall());
    // The other direction: the mode is set on the application and the page's button has to follow.
    app->setMode(InstallApplication::Custom);
    EXPECT_TRUE(type->group()->button(3)->isChecked());
    auto *custom = page<InstallCustomSetupDialog>(9);
    QTreeWidget *tree = custom->tree();
    // The single top node is root; its three children are Tools, Documentation and Extras, and
    // Deep sample is the first child of the third.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    auto *top = dynamic_cast<CustomItem *>(tree->topLevelItem(0));
    ASSERT_TRUE(top);
    ASSERT_EQ(top->childCount(), 3);
    auto *deepNode = dynamic_cast<CustomItem *>(top->child(2)->child(0));
    ASSERT_TRUE(deepNode);
    EXPECT_EQ(deepNode->text(1), QStringLiteral("Deep sample"));
    // Ticking Extras earlier did not pull its child in.
    EXPECT_FALSE(list->deep->willInstall());
    custom->choose(deepNode, 0); // install: the chain above is selected too
    EXPECT_TRUE(list->deep->willInstall());
    EXPECT_TRUE(list->extras->isSelected());
    // Making a required feature unavailable asks, No by default; No changes nothing.
    auto *toolsNode = dynamic_cast<CustomItem *>(top->child(0));
    // The answer has to be in place before choose(), which asks and acts on the reply before it
    // returns.
    prompter.answers = {InstallNo};
    custom->choose(toolsNode, 2);
    EXPECT_TRUE(list->tools->willInstall());
    EXPECT_EQ(prompter.asked.last().caption, QStringLiteral("Remove Tools?"));
    // The script records buttons as int, hence the cast of the enumerator.
    EXPECT_EQ(prompter.asked.last().defaultButton, int(InstallNo));
    prompter.answers = {InstallYes};
    custom->choose(toolsNode, 2);
    EXPECT_FALSE(list->tools->willInstall());
    // Making Documentation current is enough to refill the information label; its typical level is
    // spelled out there.
    tree->setCurrentItem(top->child(1));
    EXPECT_EQ(custom->information()->text(),
              QStringLiteral("<b>Description:</b> Help pages.<p><b>Installation Level:</b> Required for typical "
                             "installation.<p><b>Status:</b> Not currently installed."));
    // The pictures come last, so they show the choices made above, such as Tools being
    // unavailable.
    picture(8, QStringLiteral("page-configuration"));
    picture(9, QStringLiteral("page-custom-setup"));
    picture(7, QStringLiteral("page-optional"));
}

TEST_F(Pages, ProgressCountsItemsAndSteps)
{
    auto *progress = page<InstallProgressDialog>(16);
    progress->setMode(InstallProgressDialog::Checking);
    // isHidden() tells whether the bar itself was hidden. isVisible() would be false here in
    // either mode, since the page has not been shown yet.
    EXPECT_TRUE(progress->currentBar()->isHidden());
    EXPECT_EQ(progress->title(), QStringLiteral("Checking For Installed Components"));
    progress->setMode(InstallProgressDialog::Installing);
    EXPECT_FALSE(progress->currentBar()->isHidden());
    // The prefix is put straight before the item's title, so it carries its own trailing space:
    // "Installing " and "Tools" give "Installing Tools".
    progress->setConfigurationPrefix(QStringLiteral("Installing "));
    wizard->showDialog(16);
    // The page is driven through the list's and the item's signals alone; no installation runs.
    list->emitStarting(list->tools);
    EXPECT_EQ(progress->itemLabel()->text(), QStringLiteral("Installing Tools"));
    // Four steps of ten, so that the picture below has a bar that is partly filled.
    list->tools->setTotalSteps(10);
    list->tools->setProgress(4);
    emit list->tools->progress(QStringLiteral("bin/tool"));
    EXPECT_EQ(progress->taskLabel()->text(), QStringLiteral("bin/tool"));
    picture(16, QStringLiteral("page-progress"));
    list->emitFinished(list->tools);
    EXPECT_TRUE(progress->itemLabel()->text().isEmpty());
    EXPECT_TRUE(progress->taskLabel()->text().isEmpty());
    // Skipped items count as done too: one finished and five skipped make 6.
    list->emitSkipped(5);
    EXPECT_EQ(progress->doneCount(), 6);
}

TEST_F(Pages, LicenceAndLocations)
{
    auto *licence = page<InstallLicenseAgreementDialog>(20);
    EXPECT_TRUE(licence->flags() & InstallWizardDialog::DisableNext);
    // Yes, No, Yes: going back and forth has to leave the last choice in force and Next enabled
    // again.
    licence->group()->button(1)->click();
    licence->group()->button(0)->click();
    licence->group()->button(1)->click();
    EXPECT_TRUE(licence->agreed());
    EXPECT_FALSE(licence->flags() & InstallWizardDialog::DisableNext);
    auto *destination = page<InstallChooseDestinationDialog>(3);
    // The macro follows the text at once, without Next. setText() emits textChanged but not
    // textEdited, so a page listening only to the latter would miss this change.
    destination->field()->setText(QStringLiteral("/opt/elsewhere"));
    EXPECT_EQ(InstallMacros::expand(QStringLiteral("$(DestDir)/bin")), QStringLiteral("/opt/elsewhere/bin"));
    auto *folder = page<InstallProgramFolderDialog>(4);
    EXPECT_EQ(folder->field()->text(), QStringLiteral("Brevane Limited/DravoWorks for ARM 2.2"));
    picture(1, QStringLiteral("page-welcome"));
    picture(20, QStringLiteral("page-licence"));
    picture(3, QStringLiteral("page-destination"));
    picture(4, QStringLiteral("page-program-folder"));
    picture(19, QStringLiteral("page-help"));
    picture(11, QStringLiteral("page-start-installation"));
    // The test adds this page under id 10 itself. As a local it is gone before TearDown() frees
    // the application it was given.
    InstallMaintenanceDialog maintenance(app.get(), wizard);
    wizard->addDialog(&maintenance, 10);
    // QButtonGroup gives -1 when no button is checked, so the page opens without a preselected
    // action.
    EXPECT_EQ(maintenance.group()->checkedId(), -1);
    maintenance.group()->button(5)->click();
    EXPECT_EQ(app->mode(), InstallApplication::Repair);
    picture(10, QStringLiteral("page-maintenance"));
}

TEST_F(Pages, QuestionBoxAndFindFileDialog)
{
    // The buttons are passed as a set of bits, No first here; the box puts them in its own order,
    // Yes, No, Cancel.
    InstallCheckMessageBox box(QStringLiteral("$(Product) question"), QStringLiteral("Go on?"), InstallNo | InstallYes | InstallCancel,
                               InstallNo, nullptr);
    const QList<QPushButton *> buttons = box.findChildren<QPushButton *>();
    QStringList texts;
    for (QPushButton *b : buttons)
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{"&Yes", "&No", "&Cancel"}));
    for (QPushButton *b : buttons)
        EXPECT_EQ(b->isDefault(), b->text() == QLatin1String("&No"));
    EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("DravoWorks for ARM question"));
    dravo::test::savePicture(&box, pictures(), QStringLiteral("question-box"));
    // Index 2 is Cancel in the order checked above. The box was never run with exec(), yet the
    // click has to leave its button as the result.
    buttons.at(2)->click();
    EXPECT_EQ(box.result(), int(InstallCancel));

    // What the reference starts with decides the kind: $(SrcDir) gives 1, $(DestDir) gives 2, a
    // plain path 0. The first row holds both macros and still counts as the source folder.
    struct Case {
        const char *reference;
        int kind;
        const char *caption;
    } cases[] = {
        {"$(SrcDir)/bin/x $(DestDir)", 1, "Locate Installation Folder"},
        {"$(DestDir)/bin", 2, "Locate DravoWorks for ARM Folder"},
        {"/nowhere/file.txt", 0, "Locate File"},
    };
    for (const Case &c : cases) {
        InstallFindFileDialog dialog(nullptr, QString::fromLatin1(c.reference));
        EXPECT_EQ(dialog.kind(), c.kind) << c.reference;
        EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.caption));
        dialog.lineEdit()->setText(QStringLiteral("/typed"));
        // For a plain file the typed path is the answer. For the two folder kinds the reference
        // comes back unexpanded, and the typed folder goes into the macro it names.
        if (c.kind == 0)
            EXPECT_EQ(dialog.file(), QStringLiteral("/typed"));
        else
            EXPECT_EQ(dialog.file(), QString::fromLatin1(c.reference));
        if (c.kind == 0)
            dravo::test::savePicture(&dialog, pictures(), QStringLiteral("find-file"));
    }
    // Left by the second case: the folder typed there has become $(DestDir).
    EXPECT_EQ(InstallMacros::get(QStringLiteral("DestDir")), QStringLiteral("/typed"));
}

TEST_F(Pages, MainWindowAndStatus)
{
    InstallMainWindow window(nullptr, "main");
    QSignalSpy cancel(&window, &InstallMainWindow::cancelClicked);
    // close() returns false when the close event is refused; the window reports a cancel instead
    // of disappearing.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(cancel.count(), 1);
    writeFile(work.filePath(QStringLiteral("a.html")), "<p>one</p>");
    writeFile(work.filePath(QStringLiteral("b.html")), "<p>two</p>");
    // The empty entry between the two bars is dropped, so two pages remain. The false turns
    // looping off.
    window.setPages(work.path(), QStringLiteral("a.html||b.html"), 3, false, QBrush(QColor(36, 39, 152)));
    EXPECT_EQ(window.pages(), (QStringList{"a.html", "b.html"}));
    EXPECT_EQ(window.currentPage(), 1);
    // Calls the timer's slot by name, so the test need not wait for it. Both objects are in one
    // thread, so the call is done when it returns.
    QMetaObject::invokeMethod(&window, "timeout");
    EXPECT_EQ(window.currentPage(), 2);
    EXPECT_FALSE(window.timer().isActive()) << "no loop: the last page stays";
    window.resize(400, 200);
    dravo::test::savePicture(&window, pictures(), QStringLiteral("main-window"));
    InstallStatus status(nullptr, "status");
    // A new status window already shows sample values, before any installation feeds it.
    EXPECT_EQ(status.fileLabel()->text(), QStringLiteral("file.c"));
    EXPECT_EQ(status.totalProgress()->value(), 5);
    EXPECT_GE(status.currentPackage()->minimumWidth(), 202);
    dravo::test::savePicture(&status, pictures(), QStringLiteral("status-window"));
}

} // namespace
