// The project window's source-control commands over a real solution in a real svn working copy
// with the Subversion plug-in bound: connecting, the status column, the operations with their
// dialogs (answered by a script), and the pictures of every source-control window.
#include "ide/explorer/tests/gui/ExplorerFixture.h"
#include "plugins/scc/tests/ScmSupport.h"
#include "tests/common/TestUtil.h"

#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/explorer/gui/ExplorerPart.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/SourceControlCommands.h"
#include "ide/explorer/gui/SourceControlDialogs.h"
#include "ide/explorer/gui/SourceControlExplorer.h"
#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QProcess>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <deque>
#include <functional>

namespace {

// With the IDE's parts installed the commands run on a thread of their own: their ends arrive
// by the event loop.
void finishCommands()
{
    while (sourceCodeControlSystem && sourceCodeControlSystem->busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
}

void render(QWidget &widget, const QString &name)
{
    widget.show();
    QApplication::processEvents();
    const QImage image = widget.grab().toImage();
    const QString suffix = qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? "@2x" : "";
    QDir().mkpath(DRAVO_BINARY_DIR "/scc-pictures");
    ASSERT_TRUE(image.save(QString(DRAVO_BINARY_DIR "/scc-pictures/%1%2.png").arg(name, suffix)));
    widget.hide();
}

// Answers the dialogs from a queue of handlers, in order; the boxes from a list of answers.
struct ScriptedPrompts : SourceControlPrompts
{
    std::deque<std::function<int(QDialog *)>> dialogs;
    std::deque<int> answers;
    QStringList told;
    QString shown;
    int exec(QDialog *dialog) override
    {
        if (dialogs.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->windowTitle().toStdString();
            return QDialog::Rejected;
        }
        auto f = dialogs.front();
        dialogs.pop_front();
        return f(dialog);
    }
    int information(QWidget *, const QString &caption, const QString &text, const QStringList &, int, int) override
    {
        told.append(caption + "|" + text);
        if (answers.empty())
            return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void warning(QWidget *, const QString &caption, const QString &text) override { told.append(caption + "|" + text); }
    bool question(QWidget *, const QString &, const QString &) override { return true; }
    void showDifferences(QWidget *, const QString &remoteTitle, const QString &localTitle, const QStringList &,
                         const QStringList &) override
    {
        shown = remoteTitle + "|" + localTitle;
    }
    void filesIdentical(QWidget *) override { shown = "identical"; }
    void showText(QWidget *, const QString &caption, const QString &text) override
    {
        shownCaption = caption;
        shownText = text;
    }
    QString shownCaption, shownText;
};

class SourceControlWindow : public ExplorerFixture
{
protected:
    void SetUp() override
    {
        ExplorerFixture::SetUp();
        qputenv("HOME", scratch.path().toLocal8Bit());
        const QString root = scratch.path();
        url = "file://" + root + "/R";
        mustRun({"svnadmin", "create", root + "/R"});
        const QString import = root + "/import";
        QDir().mkpath(import + "/src");
        writeText(import + "/Board.wzp", "<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Board\" version=\"2\">\n"
                                         "  <project Name=\"App\">\n    <folder Name=\"Source\">\n"
                                         "      <file file_name=\"src/main.c\"/>\n      <file file_name=\"src/util.c\"/>\n"
                                         "    </folder>\n    <file file_name=\"readme.txt\"/>\n  </project>\n</solution>\n");
        writeText(import + "/src/main.c", "int main(void) { return 0; }\n");
        writeText(import + "/src/util.c", "int util;\n");
        mustRun({"svn", "import", "--non-interactive", "-m", "start", import, url + "/trunk"});
        wc = root + "/wc";
        mustRun({"svn", "checkout", "--non-interactive", url + "/trunk", wc});
        writeText(wc + "/readme.txt", "not yet added\n");

        writeText(root + "/scproviders.xml",
                  "<providers><provider name=\"Subversion\" dll=\"libdravosvn.so\" repositoryname=\"Repository URL\" browse=\"\">"
                  "<property name=\"Environment/Source Code Control/SVNExecutable\" type=\"String\" default=\"svn\" group=\"Subversion\" short=\"Executable\" long=\"The client\"/>"
                  "<property name=\"Environment/Source Code Control/SVNRepositoryURL\" type=\"String\" default=\"\" group=\"Subversion\" short=\"URL\" long=\"The repository\"/>"
                  "</provider></providers>");
        system_ = std::make_unique<SourceCodeControlSystem>();
        sourceCodeControlSystem = system_.get();
        system_->setLibraryDirectory(DRAVO_BINARY_DIR "/plugins");
        system_->createEnvironmentEntries(root + "/scproviders.xml");
        system_->enable("Subversion");
        ASSERT_NE(sccsif, nullptr);
        open(wc + "/Board.wzp");
        commands = window->sourceControl();
        commands->setPrompts(&prompts);
    }
    void TearDown() override
    {
        window.reset();
        system_.reset();
        sourceCodeControlSystem = nullptr;
        ExplorerFixture::TearDown();
    }

    void connect()
    {
        prompts.dialogs.push_back([this](QDialog *d) {
            auto *login = static_cast<SourceCodeControlLoginDialog *>(d);
            login->userEdit()->setText("me");
            login->repositoryBox()->setEditText(url);
            return int(QDialog::Accepted);
        });
        prompts.dialogs.push_back([this](QDialog *d) {
            auto *mapping = static_cast<SourceCodeControlRootMappingsDialog *>(d);
            EXPECT_EQ(mapping->localRoot(), wc) << "prefilled from the solution's working copy";
            EXPECT_EQ(mapping->remoteRoot(), "/trunk");
            return int(QDialog::Accepted);
        });
        commands->openSourceCodeControlSystem();
        ASSERT_TRUE(window->sourceControlOpen());
    }

    std::unique_ptr<SourceCodeControlSystem> system_;
    SourceControlCommands *commands = nullptr;
    ScriptedPrompts prompts;
    QString url, wc;
};

TEST_F(SourceControlWindow, ConnectingShowsEveryFilesStatus)
{
    writeText(wc + "/src/main.c", "int main(void) { return 1; }\n");
    connect();
    struct Case
    {
        const char *name;
        int state;
        int picture;
        int background;
        const char *status;
    } cases[] = {
        {"main.c", 2, SccCheckOutPicture, 2, ""},
        {"util.c", 2, SccServerPicture, 0, ""},
        {"readme.txt", 3, SccNoPicture, 0, "Not Controlled"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectItem *n = node(c.name);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->sccState, c.state);
        EXPECT_EQ(n->sccPicture, c.picture);
        EXPECT_EQ(n->sccBackground, c.background);
        EXPECT_EQ(n->sccStatus, c.status);
        EXPECT_EQ(n->pixmap(3).isNull(), c.picture == SccNoPicture);
    }
    // The commands a different file offers, and the menu entries of a folder.
    window->listView()->setCurrentItem(node("main.c"));
    commands->updateSourceCodeControlActions();
    EXPECT_TRUE(commands->action("SourceControlCheckIn")->isEnabled());
    EXPECT_TRUE(commands->action("SourceControlShowDiffs")->isEnabled());
    EXPECT_FALSE(commands->action("SourceControlAddToSourceControl")->isEnabled());
    EXPECT_FALSE(commands->action("SourceControlMerge")->isEnabled());
    OmbrelPopupMenu menu;
    commands->addSourceCodeControlActions(node("Source"), &menu, true);
    ASSERT_GE(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().front()->text(), "Source Control");

    // Closing resets every status.
    commands->closeSourceCodeControlSystem();
    EXPECT_FALSE(window->sourceControlOpen());
    EXPECT_EQ(node("main.c")->sccState, 1);
}

// A login the client refuses is told under the system's title with the client's command and
// its own error; the login dialog comes back, and a URL that names the repository's folder of
// the working copy gives remote names that are svn's own URLs of the files.
TEST_F(SourceControlWindow, ARefusedLoginIsToldAndAFolderURLNamesFilesOnce)
{
    const auto login = [this](const QString &repository) {
        prompts.dialogs.push_back([repository](QDialog *d) {
            auto *dialog = static_cast<SourceCodeControlLoginDialog *>(d);
            dialog->userEdit()->setText("me");
            dialog->repositoryBox()->setEditText(repository);
            return int(QDialog::Accepted);
        });
    };
    login(url + "/nowhere");
    login(url + "/trunk");
    prompts.dialogs.push_back([this](QDialog *d) {
        auto *mapping = static_cast<SourceCodeControlRootMappingsDialog *>(d);
        EXPECT_EQ(mapping->localRoot(), wc);
        EXPECT_EQ(mapping->remoteRoot(), "/") << "the working copy is the login's folder itself";
        return int(QDialog::Accepted);
    });
    commands->openSourceCodeControlSystem();
    ASSERT_TRUE(window->sourceControlOpen());
    EXPECT_TRUE(prompts.dialogs.empty());
    QString refusal;
    QProcess client;
    client.start("svn", {"list", "--non-interactive", "--", url + "/nowhere"});
    ASSERT_TRUE(client.waitForFinished(-1));
    refusal = QString::fromLocal8Bit(client.readAllStandardError()).trimmed();
    ASSERT_FALSE(refusal.isEmpty());
    ASSERT_EQ(prompts.told.size(), 1) << prompts.told.join('\n').toStdString();
    // Captioned with the failed sub-command, svn's own error lines as the text.
    EXPECT_EQ(prompts.told[0], "list|" + refusal);

    for (const char *name : {"main.c", "util.c"}) {
        SCOPED_TRACE(name);
        QString fileURL;
        ASSERT_EQ(runTool({"svn", "info", "--non-interactive", "--show-item", "url", wc + "/src/" + name}, QString(),
                          &fileURL),
                  0);
        ASSERT_TRUE(node(name));
        EXPECT_EQ(node(name)->sccRemotePath, fileURL.trimmed());
    }
}

TEST_F(SourceControlWindow, RecursiveCheckInAndAddGoThroughTheirDialogs)
{
    writeText(wc + "/src/main.c", "int main(void) { return 2; }\n");
    writeText(wc + "/src/util.c", "int util = 2;\n");
    connect();
    window->listView()->setCurrentItem(node("Source"));
    prompts.dialogs.push_back([](QDialog *d) {
        auto *multi = static_cast<SourceCodeControlMultiDialog *>(d);
        EXPECT_EQ(multi->windowTitle(), "Check In");
        EXPECT_EQ(multi->fileList()->topLevelItemCount(), 2);
        // Leave util.c out of the run.
        for (int i = 0; i < multi->fileList()->topLevelItemCount(); ++i) {
            auto *item = static_cast<SourceCodeControlMultiDialogCheckBoxItem *>(multi->fileList()->topLevelItem(i));
            if (item->text(0).endsWith("util.c"))
                item->setOn(false);
        }
        multi->commentEdit()->setText("  fix   the\treturn ");
        return int(QDialog::Accepted);
    });
    commands->executeSourceCodeControlAction(SccCheckIn, true, settings->sourceCodeControlInhibitCheckinDialog);
    QString log;
    runTool({"svn", "log", "-l", "1", url}, QString(), &log);
    EXPECT_TRUE(log.contains("fix the return")) << log.toStdString();
    EXPECT_FALSE(node("main.c")->sccDifferent);
    EXPECT_TRUE(node("util.c")->sccDifferent);

    // Nothing to add under the folder: the message names the operation.
    commands->executeSourceCodeControlAction(SccAdd, true, nullptr);
    EXPECT_EQ(prompts.told.value(0), "Add|No files for operation");

    // "Add" of the unversioned file from the project node.
    window->listView()->setCurrentItem(node("readme.txt"));
    prompts.dialogs.push_back([](QDialog *) { return int(QDialog::Accepted); });
    commands->executeSourceCodeControlAction(SccAdd, false, nullptr);
    QString cat;
    EXPECT_EQ(runTool({"svn", "cat", url + "/trunk/readme.txt"}, QString(), &cat), 0);
    EXPECT_EQ(node("readme.txt")->sccState, 2);

    // With "Don't show this dialog again" checked once, the next run goes straight on.
    writeText(wc + "/src/util.c", "int util = 3;\n");
    commands->refreshSourceCodeControlStatus();
    window->listView()->setCurrentItem(node("util.c"));
    prompts.dialogs.push_back([](QDialog *d) {
        static_cast<SourceCodeControlMultiDialog *>(d)->dontShowBox()->setChecked(true);
        return int(QDialog::Accepted);
    });
    commands->executeSourceCodeControlAction(SccCheckIn, false, settings->sourceCodeControlInhibitCheckinDialog);
    writeText(wc + "/src/util.c", "int util = 4;\n");
    commands->refreshSourceCodeControlStatus();
    window->listView()->setCurrentItem(node("util.c"));
    commands->executeSourceCodeControlAction(SccCheckIn, false, settings->sourceCodeControlInhibitCheckinDialog);
    EXPECT_TRUE(prompts.dialogs.empty());
    EXPECT_FALSE(node("util.c")->sccDifferent);
}

TEST_F(SourceControlWindow, ComparingAFileThatDiffers)
{
    writeText(wc + "/src/main.c", "changed\n");
    connect();
    window->listView()->setCurrentItem(node("main.c"));
    node("main.c")->sccRemoteRevision = "HEAD";
    commands->showDifferences();
    EXPECT_EQ(prompts.shown, url + "/trunk/src/main.c|main.c");
    writeText(wc + "/src/main.c", "int main(void) { return 0; }\n");
    commands->showDifferences();
    EXPECT_EQ(prompts.shown, "identical");
}

// Get Latest of a file changed here and, conflictingly, in the repository: the question what to
// do with the local change is asked with no progress dialog over it (however long the user
// reads it), and the provider's merge that meets the conflict is told as the failure it is.
TEST_F(SourceControlWindow, AConflictingGetLatestIsToldAndNoProgressCoversTheQuestion)
{
    const QString other = scratch.path() + "/other";
    mustRun({"svn", "checkout", "--non-interactive", url + "/trunk", other});
    writeText(other + "/src/main.c", "int main(void) { return 3; }\n");
    mustRun({"svn", "commit", "--non-interactive", "-m", "theirs", other});
    writeText(wc + "/src/main.c", "int main(void) { return 4; }\n");
    connect();
    window->listView()->setCurrentItem(node("main.c"));
    ASSERT_TRUE(node("main.c")->sccOldVersion && node("main.c")->sccDifferent);
    prompts.dialogs.push_back([](QDialog *) { return int(QDialog::Accepted); });
    bool progressShown = true;
    prompts.dialogs.push_back([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Get Latest");
        // However long the user reads the question, no progress dialog comes over it: none is
        // shown, and none has its delay running (the timer that would show it once the delay
        // has passed, on however fast or loaded a machine).
        QCoreApplication::processEvents();
        progressShown = false;
        for (QWidget *w : QApplication::allWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (!progress)
                continue;
            progressShown = progressShown || progress->isVisible();
            for (const QTimer *delay : progress->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
                progressShown = progressShown || delay->isActive();
        }
        for (QRadioButton *radio : d->findChildren<QRadioButton *>())
            if (radio->text() == "Use Provider Merge")
                radio->setChecked(true);
        return int(QDialog::Accepted);
    });
    commands->executeSourceCodeControlAction(SccGetLatest, false, settings->sourceCodeControlInhibitGetLatestDialog);
    EXPECT_FALSE(progressShown) << "a progress dialog stood over the question";
    ASSERT_EQ(prompts.told.size(), 1) << prompts.told.join('\n').toStdString();
    EXPECT_TRUE(prompts.told[0].startsWith("Get Latest|update on failed conflicting changes in src/main.c"))
        << prompts.told[0].toStdString();
    QString status;
    runTool({"svn", "status", "--non-interactive", wc + "/src/main.c"}, QString(), &status);
    EXPECT_TRUE(status.startsWith('C')) << status.toStdString();
}

// Show Status fetches what the provider says now; Show History is svn's own log of the file;
// Remove From Source Control runs its dialog and takes the file out of the repository, leaving it
// on disk. Without the provider's extension the last two say so.
TEST_F(SourceControlWindow, StatusHistoryAndRemovalReachTheProvider)
{
    connect();
    writeText(wc + "/src/main.c", "changed\n");
    window->listView()->setCurrentItem(node("main.c"));
    commands->showStatus();
    EXPECT_EQ(prompts.shownCaption, "Source Control Status");
    const QStringList status = prompts.shownText.split('\n');
    EXPECT_TRUE(status.contains("File: " + wc + "/src/main.c")) << prompts.shownText.toStdString();
    EXPECT_TRUE(status.contains("Repository path: " + url + "/trunk/src/main.c")) << prompts.shownText.toStdString();
    EXPECT_TRUE(status.contains("Local revision: 1"));
    EXPECT_TRUE(status.contains("Changed locally: Yes")) << "fetched again, not the tree's state from before the edit";
    EXPECT_TRUE(status.contains("Checked out: No"));

    commands->showHistory();
    EXPECT_EQ(prompts.shownCaption, "History of main.c");
    QString log;
    ASSERT_EQ(runTool({"svn", "log", "--non-interactive", url + "/trunk/src/main.c"}, QString(), &log), 0);
    EXPECT_EQ(prompts.shownText, log);

    window->listView()->setCurrentItem(node("util.c"));
    commands->updateSourceCodeControlActions();
    EXPECT_TRUE(commands->action("SourceControlRemoveFromSourceControl")->isEnabled());
    prompts.dialogs.push_back([](QDialog *d) {
        auto *multi = static_cast<SourceCodeControlMultiDialog *>(d);
        EXPECT_EQ(multi->windowTitle(), "Remove From Source Control");
        EXPECT_EQ(multi->fileList()->topLevelItemCount(), 1);
        multi->commentEdit()->setText("util goes");
        return int(QDialog::Accepted);
    });
    commands->removeFromSourceControl();
    EXPECT_TRUE(prompts.dialogs.empty());
    QString listing;
    ASSERT_EQ(runTool({"svn", "list", "--non-interactive", url + "/trunk/src"}, QString(), &listing), 0);
    EXPECT_EQ(listing, "main.c\n");
    EXPECT_TRUE(QFileInfo::exists(wc + "/src/util.c"));
    EXPECT_EQ(node("util.c")->sccState, 3);
    // A file not under control offers no removal.
    EXPECT_FALSE(commands->action("SourceControlRemoveFromSourceControl")->isEnabled());

    SourceCodeControlSystemProviderExtension *extension = sccExtension;
    sccExtension = nullptr;
    window->listView()->setCurrentItem(node("main.c"));
    prompts.told.clear();
    commands->showHistory();
    commands->removeFromSourceControl();
    EXPECT_EQ(prompts.told, (QStringList{"Show History|The source control provider keeps no history of files.",
                                         "Remove From Source Control|The source control provider cannot remove files."}));
    sccExtension = extension;
}

// With the IDE's progress installed a command runs off the window's thread: Check In returns at
// once while its client runs; meanwhile Show History and Refresh Status are refused with the
// reason and a saved file waits for the command's end; the progress names the client, and its
// Cancel says it stops it and stops it; the command then says so, the change stays uncommitted
// (svn's own status) and the file's status is fetched again.
TEST_F(SourceControlWindow, WhileACommandRunsOthersAreRefusedAndCancelStopsIt)
{
    writeText(wc + "/src/main.c", "int main(void) { return 5; }\n");
    connect();
    // A client whose commit never ends by itself.
    const QString slow = scratch.path() + "/slow";
    QDir().mkpath(slow);
    writeText(slow + "/svn", "#!/bin/sh\nfor a; do [ \"$a\" = commit ] && exec sleep 600; done\nexec svn \"$@\"\n");
    QFile::setPermissions(slow + "/svn", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(sccsif->setOption("Environment/Source Code Control/SVNExecutable", (slow + "/svn").toLocal8Bit()));
    ServiceScope scope;
    ide::explorer::install(scope);
    scope.set(projectWindow, window.get());
    window->listView()->setCurrentItem(node("main.c"));
    finishCommands();
    ASSERT_TRUE(node("main.c")->sccDifferent);

    prompts.dialogs.push_back([](QDialog *) { return int(QDialog::Accepted); });
    commands->executeSourceCodeControlAction(SccCheckIn, false, settings->sourceCodeControlInhibitCheckinDialog);
    ASSERT_TRUE(sourceCodeControlSystem->busy()) << "the check-in ran on the window's thread";
    const QString busy =
        "The source-control command Check In is still running: wait for it to end or stop it with Cancel.";
    commands->showHistory();
    commands->refreshSourceCodeControlStatus();
    commands->fileSaved(wc + "/src/main.c");
    EXPECT_EQ(prompts.told, (QStringList{"Show History|" + busy, "Refresh Status|" + busy}));

    QProgressDialog *progress = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == "SourceControlProgress")
            progress = qobject_cast<QProgressDialog *>(w);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), "Source Control");
    EXPECT_FALSE(progress->isModal());
    QPointer<QProgressDialog> shown(progress);
    while (shown && shown->labelText() != "Running svn commit...")
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    ASSERT_TRUE(shown);
    QPushButton *cancel = nullptr;
    for (QPushButton *b : shown->findChildren<QPushButton *>())
        if (b->text() == "Cancel")
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    if (shown)
        EXPECT_EQ(shown->labelText(), "Stopping svn commit...");
    finishCommands();
    // The saved file's turn, then the stopped file's status again.
    finishCommands();
    ASSERT_GE(prompts.told.size(), 3) << prompts.told.join('\n').toStdString();
    EXPECT_EQ(prompts.told[2], "Check In|Check In was cancelled before it ended: 'svn commit' was cancelled.");
    EXPECT_EQ(prompts.told.size(), 3) << prompts.told.join('\n').toStdString();
    QString status;
    runTool({"svn", "status", "--non-interactive", wc + "/src/main.c"}, QString(), &status);
    EXPECT_TRUE(status.startsWith('M')) << status.toStdString();
    EXPECT_TRUE(node("main.c")->sccDifferent);
    EXPECT_EQ(node("main.c")->sccState, 2);
    scope.clear();
}

// The explorer's part answers the editors: the first change of the file selected in the project
// window checks it out (svn's lock) through the check-out dialog; another file asks nothing.
TEST_F(SourceControlWindow, TheFirstChangeInAnEditorChecksTheSelectedFileOut)
{
    connect();
    sccsif->setOption("Environment/Source Code Control/SVNLockSupported", "Yes");
    ServiceScope scope;
    ide::explorer::install(scope);
    ASSERT_TRUE(OmbrelCodeEdit::hasSourceControl());
    // The IDE's project window is the one the main window makes.
    scope.set(projectWindow, window.get());
    commands->refreshSourceCodeControlStatus();
    finishCommands();
    window->listView()->setCurrentItem(node("main.c"));
    finishCommands();

    OmbrelCodeEdit other(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    ASSERT_TRUE(other.load(Path(wc + "/src/util.c")));
    other.setFilename(Path(wc + "/src/util.c"), true);
    other.typing("y");
    finishCommands();
    EXPECT_TRUE(prompts.dialogs.empty());

    prompts.dialogs.push_back([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Check Out");
        return int(QDialog::Accepted);
    });
    OmbrelCodeEdit edit(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    ASSERT_TRUE(edit.load(Path(wc + "/src/main.c")));
    edit.setFilename(Path(wc + "/src/main.c"), true);
    edit.typing("x");
    finishCommands();
    EXPECT_TRUE(prompts.dialogs.empty()) << "no check-out dialog";
    QString info;
    ASSERT_EQ(runTool({"svn", "info", "--non-interactive", url + "/trunk/src/main.c"}, QString(), &info), 0);
    EXPECT_TRUE(info.contains("Lock Owner:")) << info.toStdString();
    EXPECT_TRUE(node("main.c")->sccCheckedOut);

    scope.clear();
    EXPECT_FALSE(OmbrelCodeEdit::hasSourceControl());
}

// The progress's Cancel of the command running now, once it shows the client's label.
static void cancelRunning(const QString &label)
{
    QPointer<QProgressDialog> shown;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == "SourceControlProgress")
            shown = qobject_cast<QProgressDialog *>(w);
    ASSERT_TRUE(shown);
    while (shown && shown->labelText() != label)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    ASSERT_TRUE(shown);
    for (QPushButton *b : shown->findChildren<QPushButton *>())
        if (b->text() == "Cancel")
            b->click();
}

// Until no command runs and none starts after it (a command's end may start the next).
static void finishCommandChain()
{
    for (int idle = 0; idle < 20;) {
        const bool busy = sourceCodeControlSystem && sourceCodeControlSystem->busy();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        finishCommands();
        idle = busy ? 0 : idle + 1;
    }
}

// A solution opened from source control whose imported solution files are missing from the
// working copy: the load stops at each, which is got from the repository by a command of its own,
// and the solution is loaded again until it opens. A cancelled get, or one of a file the
// repository lacks, says so naming the file and the line that imports it, and nothing opens.
TEST_F(SourceControlWindow, ImportedSolutionsMissingFromTheWorkingCopyAreGotOneByOne)
{
    const QByteArray header = "<!DOCTYPE DravoOmbrel_Project_File>\n";
    QDir().mkpath(wc + "/lib/deep");
    writeText(wc + "/Top.wzp", header + "<solution Name=\"Top\" version=\"2\">\n  <import file_name=\"Board.wzp\"/>\n"
                                        "  <import file_name=\"lib/Lib.wzp\"/>\n</solution>\n");
    writeText(wc + "/lib/Lib.wzp", header + "<solution Name=\"Lib\" version=\"2\">\n  <project Name=\"LibProject\"/>\n"
                                            "  <import file_name=\"deep/Deep.wzp\"/>\n</solution>\n");
    writeText(wc + "/lib/deep/Deep.wzp",
              header + "<solution Name=\"Deep\" version=\"2\">\n  <project Name=\"DeepProject\"/>\n</solution>\n");
    writeText(wc + "/Lost.wzp", header + "<solution Name=\"Lost\" version=\"2\">\n\n"
                                         "  <import file_name=\"lib/Nowhere.wzp\"/>\n</solution>\n");
    mustRun({"svn", "add", "--non-interactive", wc + "/Top.wzp", wc + "/Lost.wzp", wc + "/lib"});
    mustRun({"svn", "commit", "--non-interactive", "-m", "imports", wc});
    connect();
    ServiceScope scope;
    ide::explorer::install(scope);
    scope.set(projectWindow, window.get());
    // A command that takes a moment shows its progress over the window, which the test's
    // platform cannot raise.
    dravo::test::WarningCapture warnings;
    QStringList boxes;
    OmbrelMessageBox::setHandler([&boxes](const OmbrelMessageBox::Request &r) {
        boxes << r.text + ": " + r.informativeText;
        return r.buttons[0] & 0xff;
    });
    // Closing the solution ends the connection; an open from source control connects again
    // before it opens the solution it chose.
    const auto reopen = [&](const QString &file) {
        if (system->haveSolution())
            window->closeSolution();
        window->setSourceControlLogin(window->sourceControlLogin(), true);
        prompts.told.clear();
        // Once open, the solution's files are offered to get: declined.
        prompts.dialogs.clear();
        prompts.dialogs.push_back([](QDialog *) { return int(QDialog::Rejected); });
        commands->openChosenSolution(wc + "/" + file, {});
        finishCommandChain();
    };
    const QString importing = QDir::toNativeSeparators(wc + "/Top.wzp");
    const QString lib = QDir::toNativeSeparators(wc + "/lib/Lib.wzp");
    const QString deep = QDir::toNativeSeparators(wc + "/lib/deep/Deep.wzp");
    const QString libText = QString::fromUtf8(dravo::test::readFile(lib));

    // Cancelled while its client waits: the first missing file is named with the line that
    // imports it, nothing opens and the file stays missing.
    ASSERT_TRUE(QFile::remove(lib) && QFile::remove(deep));
    const QString slow = scratch.path() + "/slow";
    QDir().mkpath(slow);
    writeText(slow + "/svn", "#!/bin/sh\nfor a; do [ \"$a\" = revert ] && exec sleep 600; done\nexec svn \"$@\"\n");
    QFile::setPermissions(slow + "/svn", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(sccsif->setOption("Environment/Source Code Control/SVNExecutable", (slow + "/svn").toLocal8Bit()));
    if (system->haveSolution())
        window->closeSolution();
    window->setSourceControlLogin(window->sourceControlLogin(), true);
    prompts.told.clear();
    commands->openChosenSolution(wc + "/Top.wzp", {});
    ASSERT_TRUE(sourceCodeControlSystem->busy()) << "the missing file was not asked for by a command";
    EXPECT_FALSE(system->haveSolution());
    cancelRunning("Running svn revert...");
    finishCommandChain();
    EXPECT_EQ(prompts.told,
              QStringList{"Open Solution From Source Control|Open Solution From Source Control was cancelled before it "
                          "ended: 'svn revert' was cancelled. The solution file " + lib + ", which " + importing +
                          " imports on line 4, is not in the working copy: the solution is not open."});
    EXPECT_FALSE(system->haveSolution());
    EXPECT_EQ(window->listView()->topLevelItemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(lib));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_TRUE(sccsif->setOption("Environment/Source Code Control/SVNExecutable", "svn"));

    // Let go: both files are got, one after the other (the second is only asked for once the
    // first is there), and the whole solution opens with the repository's texts.
    reopen("Top.wzp");
    EXPECT_TRUE(prompts.told.isEmpty()) << prompts.told.join('\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_TRUE(system->haveSolution());
    EXPECT_EQ(system->solutionFilePath().osPathQString(), wc + "/Top.wzp");
    EXPECT_TRUE(node("LibProject") && node("DeepProject") && node("App"));
    QString cat;
    runTool({"svn", "cat", "--non-interactive", url + "/trunk/lib/Lib.wzp"}, QString(), &cat);
    EXPECT_EQ(QString::fromUtf8(dravo::test::readFile(lib)), cat);
    EXPECT_EQ(cat, libText);
    QString status;
    runTool({"svn", "status", "--non-interactive", wc + "/lib"}, QString(), &status);
    EXPECT_EQ(status, "");

    // A file the repository lacks: named with its line, and nothing opens.
    reopen("Lost.wzp");
    EXPECT_FALSE(system->haveSolution());
    const QString nowhere = QDir::toNativeSeparators(wc + "/lib/Nowhere.wzp");
    ASSERT_EQ(prompts.told.size() + boxes.size(), 1) << (prompts.told + boxes).join('\n').toStdString();
    const QString said = (prompts.told + boxes).first();
    EXPECT_TRUE(said.contains("The solution file " + nowhere + ", which " + QDir::toNativeSeparators(wc + "/Lost.wzp") +
                              " imports on line 4,"))
        << said.toStdString();
    EXPECT_TRUE(said.contains("the solution is not open")) << said.toStdString();
    for (const QString &warning : warnings.take())
        EXPECT_EQ(warning, "This plugin does not support raise()");
    OmbrelMessageBox::setHandler({});
    scope.clear();
}

TEST_F(SourceControlWindow, PicturesOfEveryWindow)
{
    writeText(wc + "/src/main.c", "int main(void) { return 1; }\n");
    connect();
    mustRun({"svn", "mkdir", "--non-interactive", "-m", "more", url + "/trunk/docs", url + "/trunk/src/drivers"});
    settings->projectExplorerShowSourceCodeControlStatus->setPropertyValue("Yes");
    window->listView()->expandAll();
    window->resize(420, 300);
    render(*window, "project-window-status");

    // The status column of the different file: the check-out picture is painted there.
    {
        window->show();
        QApplication::processEvents();
        const QRect cell = window->listView()->visualItemRect(node("main.c"));
        const int x = window->listView()->header()->sectionViewportPosition(3);
        const int w = window->listView()->header()->sectionSize(3);
        const QImage shot = window->listView()->viewport()->grab(QRect(x, cell.y(), w, cell.height())).toImage();
        const QImage icon = getSourceControlCheckOutPixmap()->toImage();
        // The icon's most saturated pixel must appear in the cell.
        QColor vivid;
        for (int y = 0; y < icon.height(); ++y)
            for (int i = 0; i < icon.width(); ++i) {
                const QColor c = icon.pixelColor(i, y);
                if (c.alpha() == 255 && c.saturation() > vivid.saturation())
                    vivid = c;
            }
        bool found = false;
        for (int y = 0; y < shot.height() && !found; ++y)
            for (int i = 0; i < shot.width() && !found; ++i) {
                const QColor c = shot.pixelColor(i, y);
                found = qAbs(c.red() - vivid.red()) < 24 && qAbs(c.green() - vivid.green()) < 24
                        && qAbs(c.blue() - vivid.blue()) < 24;
            }
        EXPECT_TRUE(found) << "no check-out picture in the status column";
        window->hide();
    }

    SourceCodeControlMultiDialog multi(window.get(), SccCheckIn, true);
    QTreeWidgetItem *last = nullptr;
    for (const char *f : {"main.c", "util.c"})
        last = new SourceCodeControlMultiDialogCheckBoxItem(multi.fileList(), last, node(f), node(f)->getFile(),
                                                            node(f)->sccRemotePath);
    render(multi, "multi-dialog-check-in");
    SourceCodeControlMultiDialog undo(window.get(), SccUndoCheckOut, false);
    render(undo, "multi-dialog-undo-empty");
    SourceCodeControlDifferentDialog different(window.get(), "Get Latest", wc + "/src/main.c is different.\n", true);
    EXPECT_EQ(different.getOperation(), 0);
    render(different, "different-dialog-merge");
    SourceCodeControlDifferentDialog differentNoMerge(window.get(), "Check Out", wc + "/src/main.c is different.\n", false);
    EXPECT_EQ(differentNoMerge.buttons()->buttons().size(), 2);
    render(differentNoMerge, "different-dialog");
    SourceCodeControlLoginDialog loginDialog(window.get(), "me", "secret", url, sccsif, system_->currentProvider());
    EXPECT_EQ(loginDialog.repositoryBox()->count(), 1);
    EXPECT_EQ(loginDialog.browseButton(), nullptr) << "no browse filter, no Browse button";
    render(loginDialog, "login-dialog");
    SourceCodeControlRootMappingsDialog mapping(window.get(), wc, "/trunk", sccsif);
    render(mapping, "root-mappings-dialog");

    SourceCodeControlExplorer explorer(window.get(), "Source Control Explorer", sccsif);
    auto *rootItem = static_cast<SourceCodeControlExplorerDirectoryItem *>(explorer.directoryList()->topLevelItem(0));
    ASSERT_TRUE(rootItem);
    EXPECT_EQ(rootItem->path, "");
    ASSERT_EQ(rootItem->childCount(), 1);
    auto *trunk = static_cast<SourceCodeControlExplorerDirectoryItem *>(rootItem->child(0));
    EXPECT_EQ(trunk->path, "/trunk");
    trunk->setOpen(true);
    ASSERT_EQ(trunk->childCount(), 2);
    auto *src = static_cast<SourceCodeControlExplorerDirectoryItem *>(trunk->child(1));
    explorer.directoryList()->setCurrentItem(src);
    EXPECT_EQ(explorer.getSelectedDirectoryName(), QStringList{"/trunk/src"});
    EXPECT_EQ(explorer.fileList()->topLevelItemCount(), 2);
    EXPECT_TRUE(explorer.getSelectedFileName().isNull());
    // "New" on a directory lists it among the children, in the client's order.
    explorer.directoryCommand(src, 0, "boot");
    ASSERT_EQ(src->childCount(), 2);
    EXPECT_EQ(src->child(0)->text(0), "boot");
    src->setOpen(true);
    render(explorer, "repository-explorer");

    prompts.showDifferences(window.get(), url + "/trunk/src/main.c", "main.c", {"int main(void) { return 0; }"},
                            {"int main(void) { return 1; }"});
    SourceControlPrompts real;
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Compare editor copy to source control copy") {
                render(*w, "difference-view");
                static_cast<QDialog *>(w)->reject();
            }
    });
    real.showDifferences(window.get(), url + "/trunk/src/main.c", "main.c", {"int main(void)", "{", "  return 0;", "}"},
                         {"int main(void)", "{", "  return 1;", "}"});
}

} // namespace
