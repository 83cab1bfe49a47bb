// Solutions and their sessions: a solution whose name holds a further dot keeps its session
// beside it under the last suffix; closing writes the session (checked with xmllint), opening
// again brings back the documents, their carets, the active project and the configuration; the
// hand-off of a second start opens such a solution; a close is refused while building or when
// the user cancels the unsaved-edits question; quitting and starting again brings back the
// session and the layout.
#include "ide/explorer/gui/ExplorerCommands.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "foundation/HException.h"
#include "project/ProjectElement.h"
#include "project/SessionManager.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using B = OmbrelDialog;

class Solutions : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        startWindow();
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            asked << r.text;
            return answer ? answer(r) : int(B::Cancel);
        });
        QDir(dir.path()).mkpath(QStringLiteral("w"));
        solution = dir.filePath(QStringLiteral("w/blinky.rev.wzp"));
        writeFile(solution, "<!DOCTYPE DravoOmbrel_Project_File>\n"
                            "<solution Name=\"blinky\" target=\"8\" version=\"2\">\n"
                            "  <configuration Name=\"Debug\"/>\n"
                            "  <configuration Name=\"Release\"/>\n"
                            "  <project Name=\"first\">\n"
                            "    <configuration Name=\"Common\" project_type=\"Executable\"/>\n"
                            "    <file file_name=\"main.c\"/>\n"
                            "  </project>\n"
                            "  <project Name=\"second\">\n"
                            "    <configuration Name=\"Common\" project_type=\"Executable\"/>\n"
                            "  </project>\n"
                            "</solution>\n");
        mainC = dir.filePath(QStringLiteral("w/main.c"));
        writeFile(mainC, "int main(void)\n{\n    return 0;\n}\n");
        notes = dir.filePath(QStringLiteral("w/notes.txt"));
        writeFile(notes, "one\ntwo\nthree\n");
    }
    // The window, its project explorer and the session manager, made as start-up makes them.
    void startWindow()
    {
        makeWindow(false);
        explorer = new ProjectWindow(QStringLiteral("&Project Explorer"), QPixmap(), QStringLiteral("ProjectExplorerWindow"),
                                     window.get(), QStringLiteral("$ide_project_explorer"));
        projectWindow = explorer;
        qApp->installEventFilter(window.get());
        window->makeConnections();
        window->setDisplayEnabled(true);
        sessions = std::make_unique<SessionManager>();
        sessions->registerObject(explorer, QStringLiteral("Project"));
        window->setSessionManager(sessions.get());
        QObject::connect(explorer, &ProjectWindow::activeProjectChanged, window.get(), &OmbrelWindow::activeProjectChanged);
    }
    void TearDown() override
    {
        if (system && system->haveSolution()) {
            window->setState(Idle);
            answer = [](const OmbrelMessageBox::Request &) { return int(B::SaveNone); };
            window->closeSolution(QStringLiteral("Close"));
        }
        OmbrelMessageBox::setHandler({});
        MainWindowFixture::TearDown();
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The values of an XPath expression in a file, by xmllint (fails when it is missing).
    static QString xpath(const QString &file, const QString &expression)
    {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file});
        EXPECT_TRUE(p.waitForFinished(10000)) << "xmllint must be installed";
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    ProjectWindow *explorer = nullptr;
    std::unique_ptr<SessionManager> sessions;
    QString solution, mainC, notes;
    QStringList asked;
    std::function<int(const OmbrelMessageBox::Request &)> answer;
};

TEST_F(Solutions, SessionComesBackWithDocumentsCaretsAndActiveProject)
{
    window->openSolution(solution);
    ASSERT_TRUE(system->haveSolution());
    EXPECT_EQ(window->activePerspective(), QStringLiteral("Standard"));
    ASSERT_GE(window->activeProjectCombo()->count(), 2);
    window->setActiveProject(QStringLiteral("second"));
    EXPECT_EQ(window->activeProject(), QStringLiteral("second"));
    const QString configuration = window->buildConfiguration();
    EXPECT_FALSE(configuration.isEmpty());
    // The configuration list ends with a separator and the edit entry.
    OmbrelComboBox *configs = window->buildConfigurationCombo();
    ASSERT_GE(configs->count(), 3);
    EXPECT_EQ(configs->itemText(configs->count() - 1), QStringLiteral("<Edit Build Configurations...>"));

    CodeEdit *code = window->openTextFile(Path(mainC), Edit::Writable);
    CodeEdit *text = window->openTextFile(Path(notes), Edit::Writable);
    ASSERT_TRUE(code && text);
    code->setCaret({2, 4}, false);
    text->setCaret({1, 2}, false);

    answer = [](const OmbrelMessageBox::Request &) { return int(B::SaveNone); };
    ASSERT_TRUE(window->closeSolution(QStringLiteral("Close")));
    EXPECT_FALSE(system->haveSolution());
    EXPECT_TRUE(window->editorList().isEmpty()) << "closed editors are gone before their deferred deletion";
    EXPECT_EQ(window->activeProjectCombo()->count(), 0);

    // The session sits beside the solution under the last suffix.
    const QString session = dir.filePath(QStringLiteral("w/blinky.rev.wzs"));
    ASSERT_TRUE(QFileInfo::exists(session));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("w/blinky.wzs"))));
    EXPECT_EQ(xpath(session, QStringLiteral("string(//ARMDravoOmbrelWindow/@activeProject)")), QStringLiteral("second"));
    EXPECT_EQ(xpath(session, QStringLiteral("string(//ARMDravoOmbrelWindow/@buildConfiguration)")), configuration);

    window->openSolution(solution);
    ASSERT_TRUE(system->haveSolution());
    EXPECT_EQ(window->activeProject(), QStringLiteral("second"));
    EXPECT_EQ(window->buildConfiguration(), configuration);
    auto *code2 = qobject_cast<OmbrelCodeEdit *>(window->findOpenFile(Path(mainC), CodeEdit::TextKind));
    auto *text2 = qobject_cast<OmbrelCodeEdit *>(window->findOpenFile(Path(notes), CodeEdit::TextKind));
    ASSERT_TRUE(code2 && text2);
    EXPECT_EQ(code2->caret().line, 2);
    EXPECT_EQ(code2->caret().column, 4);
    EXPECT_EQ(text2->caret().line, 1);
    EXPECT_EQ(text2->caret().column, 2);
}

// Quitting and starting again: the session brings back the documents, the caret, the active
// project and the configuration; the settings bring back the window's geometry and the
// splitter sizes of the perspective in force, which reopening the solution switches to.
TEST_F(Solutions, QuitAndStartAgainBringsBackTheSessionAndTheLayout)
{
    dravo::test::WarningCapture offscreen;
    environment->mainWindowState->setValue(QStringLiteral("Normal"));
    window->openSolution(solution);
    ASSERT_TRUE(system->haveSolution());
    window->setActiveProject(QStringLiteral("second"));
    const QString configuration = window->buildConfiguration();
    CodeEdit *code = window->openTextFile(Path(mainC), Edit::Writable);
    ASSERT_TRUE(code);
    code->setCaret({2, 6}, false);
    window->restoreWindow();
    window->setGeometry(40, 30, 700, 520);
    QApplication::processEvents();
    OmbrelSplitter *bottom = window->bottomSplitter();
    QList<int> sizes = bottom->sizes();
    ASSERT_GE(sizes.size(), 2);
    const int total = sizes[0] + sizes[1];
    sizes[0] = total / 4;
    sizes[1] = total - sizes[0];
    bottom->setSizes(sizes);
    const QList<int> chosen = bottom->sizes();
    const QRect geometry = window->geometry();

    answer = [](const OmbrelMessageBox::Request &) { return int(B::SaveNone); };
    ASSERT_TRUE(window->close());
    EXPECT_FALSE(system->haveSolution());
    const QString session = dir.filePath(QStringLiteral("w/blinky.rev.wzs"));
    EXPECT_EQ(xpath(session, QStringLiteral("string(//ARMDravoOmbrelWindow/@activeProject)")), QStringLiteral("second"));
    EXPECT_EQ(environment->mainWindowGeometry->toRect(), geometry);

    // The next run: a new window, then the last solution again.
    window.reset();
    ::actions = nullptr;
    WindowGroup::forgetSettings();
    startWindow();
    window->setPerspective(QStringLiteral("Welcome"));
    window->restoreWindow();
    QApplication::processEvents();
    EXPECT_EQ(window->geometry(), geometry);
    window->openSolution(solution);
    ASSERT_TRUE(system->haveSolution());
    QApplication::processEvents();
    EXPECT_EQ(window->activePerspective(), QStringLiteral("Standard"));
    EXPECT_EQ(window->activeProject(), QStringLiteral("second"));
    EXPECT_EQ(window->buildConfiguration(), configuration);
    auto *again = qobject_cast<OmbrelCodeEdit *>(window->findOpenFile(Path(mainC), CodeEdit::TextKind));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->caret().line, 2);
    EXPECT_EQ(again->caret().column, 6);
    EXPECT_EQ(window->bottomSplitter()->sizes(), chosen);
    offscreen.take();
}

TEST_F(Solutions, HandOffOpensASolutionWithAFurtherDot)
{
    dravo::test::WarningCapture offscreenRaise;
    window->handleMessage(solution);
    EXPECT_TRUE(system->haveSolution()) << "blinky.rev.wzp is a solution by its last suffix";
    EXPECT_EQ(system->solutionElement()->getName(), QStringLiteral("blinky"));
}

TEST_F(Solutions, HandOffOfOtherFilesOpensNothing)
{
    dravo::test::WarningCapture offscreenRaise;
    QString installed;
    dravo::test::ElementPeers peers;
    peers.install = [&](const QString &, const QString &name) { installed = name; };
    mainwindow::setWindowPeers(&peers);
    window->handleMessage(dir.filePath(QStringLiteral("w/x.wzr")));
    EXPECT_FALSE(system->haveSolution());
    window->handleMessage(dir.filePath(QStringLiteral("w/pkg.v2.wzq")));
    EXPECT_EQ(installed, QStringLiteral("pkg"));
    EXPECT_FALSE(system->haveSolution());
    mainwindow::setWindowPeers(nullptr);
}

TEST_F(Solutions, CloseRefusedWhileBuildingAndOnCancel)
{
    window->openSolution(solution);
    ASSERT_TRUE(system->haveSolution());
    window->setState(Building);
    EXPECT_FALSE(window->closeSolution(QStringLiteral("Exit")));
    EXPECT_EQ(asked.value(0), QStringLiteral("Exit"));
    EXPECT_TRUE(system->haveSolution());
    EXPECT_TRUE(window->displayEnabled()) << "every way out restores the display";
    window->setState(Idle);

    CodeEdit *a = window->openTextFile(Path(mainC), Edit::Writable);
    CodeEdit *b = window->openTextFile(Path(notes), Edit::Writable);
    a->insertText(QStringLiteral("edited "));
    b->insertText(QStringLiteral("edited "));
    QString listed;
    answer = [&](const OmbrelMessageBox::Request &r) {
        listed = r.informativeText;
        return int(B::Cancel);
    };
    EXPECT_FALSE(window->closeSolution(QStringLiteral("Close")));
    EXPECT_EQ(listed, QStringLiteral("The following files have been edited but not saved:\n\n   main.c\n   notes.txt"));
    EXPECT_TRUE(system->haveSolution());
    EXPECT_EQ(window->editorList().size(), 2);
}

TEST_F(Solutions, UnwritableSessionIgnoreClosesCancelKeeps)
{
    window->openSolution(solution);
    ASSERT_TRUE(system->haveSolution());
    // A directory stands where the session file goes: it cannot be written (even by root).
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("w/blinky.rev.wzs")));
    answer = [](const OmbrelMessageBox::Request &r) {
        return r.text == QLatin1String("Cannot save session file") ? int(B::Cancel) : int(B::SaveNone);
    };
    EXPECT_THROW(window->closeSolution(QStringLiteral("Exit")), OmbrelCancelException);
    EXPECT_TRUE(system->haveSolution());
    EXPECT_TRUE(window->displayEnabled());
    answer = [](const OmbrelMessageBox::Request &r) {
        return r.text == QLatin1String("Cannot save session file") ? int(B::Ignore) : int(B::SaveNone);
    };
    EXPECT_TRUE(window->closeSolution(QStringLiteral("Exit")));
    EXPECT_FALSE(system->haveSolution());
}

} // namespace
