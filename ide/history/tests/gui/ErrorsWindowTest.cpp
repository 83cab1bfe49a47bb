/*
 * Feeds an errors window by hand-made records and by a build log that parses real gcc output, then
 * checks the rows, the grouping and the diagnostic that firstError() opens. The window keeps its
 * records in a store and rebuilds the list from it later, so the tests call flush() before they
 * read rows and check store and list apart. In the gcc test the log reaches the window through the
 * global buildLogServices, which points to a forwarding object while the output is processed. What
 * the window asks to have opened is collected in the fixture's services.located.
 */
#include "ide/history/ErrorsWindow.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/history/tests/gui/HistoryGuiSupport.h"

#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildLogServices.h"
#include "tests/common/TestUtil.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>

using namespace dravo::test;

namespace {

// The main window's part of the build log's services: the errors window, nothing else.
class ErrorsWindowServices : public BuildLogServices
{
public:
    explicit ErrorsWindowServices(ErrorsWindow *w) : window(w) {}
    void setBuildErrorCounts(int, int, int) override {}
    void clearErrorsWindow() override { window->clear(); }
    void addToErrorsWindow(const Bookmark &diagnostic) override { window->addBookmark(diagnostic); }
    void clearEditorDiagnostic() override {}
    bool mainWindowVisible() const override { return false; }
    void beginBuild(ProjectElement *) override {}
    void endBuild(ProjectElement *) override {}
    void setOutputFiles(ProjectElement *, const QStringList &) override {}
    // Not owned: the fixture holds the window, which has to exist for as long as a log can call
    // through this object.
    ErrorsWindow *window;
};

class ErrorsWindowTest : public HistoryGuiFixture
{
protected:
    void SetUp() override
    {
        HistoryGuiFixture::SetUp();
        window = std::make_unique<ErrorsWindow>(QStringLiteral("Error List"), QPixmap(), "ErrorsWindow", nullptr,
                                                "$ide_errors_window");
        window->setEmptyMessage(QStringLiteral("No issues"));
    }
    void TearDown() override
    {
        // The reverse of SetUp: the window goes while the fixture it was built on still stands.
        window.reset();
        HistoryGuiFixture::TearDown();
    }
    std::unique_ptr<ErrorsWindow> window;
};

TEST_F(ErrorsWindowTest, ColumnsLevelsAndArrivalOrder)
{
    HistoryListView *view = window->listView();
    EXPECT_EQ(window->dockSite(QStringLiteral("Debug")), QStringLiteral("DockBottom"));
    EXPECT_EQ(window->caption(), QStringLiteral("Error List"));
    // Where each diagnostic is: its file, line and column.
    ASSERT_EQ(view->columnCount(), 5);
    EXPECT_EQ(view->headerItem()->text(0), QStringLiteral("Title"));
    EXPECT_EQ(view->headerItem()->text(1), QStringLiteral("File"));
    EXPECT_EQ(view->headerItem()->text(2), QStringLiteral("Line"));
    EXPECT_EQ(view->headerItem()->text(3), QStringLiteral("Column"));
    EXPECT_EQ(view->headerItem()->text(4), QStringLiteral("Project"));
    EXPECT_EQ(view->emptyMessage(), QStringLiteral("No issues"));
    // The cast yields the LocateInterface part of the view, whose address may differ from the
    // view's own. The window has to hand out its list's interface, not another one.
    EXPECT_EQ(window->locateInterface(), static_cast<LocateInterface *>(view));

    struct Case {
        const char *file;
        const char *message;
        Bookmark::Level level;
    };
    // Seven records go in and six are kept: the one with NoLevel is dropped, while the two equal
    // notes both stay, as nothing is merged here.
    const Case cases[] = {
        {"/p/z.c", "zeta failed", Bookmark::Error},    {"/p/a.c", "ignored", Bookmark::NoLevel},
        {"/p/a.c", "alpha warned", Bookmark::Warning}, {"/p/m.c", "a note", Bookmark::Note},
        {"/p/m.c", "a note", Bookmark::Note},          {"/p/f.c", "found", Bookmark::Find},
        {"/p/x.c", "fatal", Bookmark::Fatal},
    };
    for (const Case &c : cases)
        window->addBookmark(makeRecord(QString::fromLatin1(c.file), QString::fromLatin1(c.message), 3, c.level,
                                       QStringLiteral("blinky")));
    // Rebuilt once, when control returns to the event loop.
    EXPECT_EQ(view->topLevelItemCount(), 0);
    window->flush();
    EXPECT_EQ(window->store()->count(), 6);
    EXPECT_EQ(rowTexts(view), (QStringList{QStringLiteral("zeta failed"), QStringLiteral("alpha warned"),
                                           QStringLiteral("a note"), QStringLiteral("a note"), QStringLiteral("found"),
                                           QStringLiteral("fatal")}));
    EXPECT_EQ(rowTexts(view, 1)[0], QStringLiteral("z.c"));
    EXPECT_EQ(rowTexts(view, 2)[0], QStringLiteral("3"));
    EXPECT_EQ(rowTexts(view, 3)[0], QString()) << "a record without a column shows none";
    EXPECT_EQ(rowTexts(view, 4)[0], QStringLiteral("blinky"));

    // Four clicks on the first header: severity, file, project, then ungrouped by message.
    const char *const headings[][3] = {{"Fatal", "Error", "Warning"}, {"a.c", "f.c", "m.c"}, {"blinky", "", ""}};
    // An empty heading ends the comparison early: all records belong to blinky, so grouping by
    // project gives a single group. Otherwise the first three groups are compared, and further
    // ones are left unchecked.
    for (const auto &h : headings) {
        window->headerClicked(0);
        for (int i = 0; i < 3 && *h[i]; ++i)
            EXPECT_EQ(view->topLevelItem(i)->text(0), QString::fromLatin1(h[i]));
    }
    window->headerClicked(0);
    EXPECT_EQ(view->sorter().primary(), Bookmark::NoField);
    // Sorted by message now, no longer by arrival: "a note" comes before "alpha warned" because a
    // space sorts before a letter.
    EXPECT_EQ(rowTexts(view), (QStringList{QStringLiteral("a note"), QStringLiteral("a note"), QStringLiteral("alpha warned"),
                                           QStringLiteral("fatal"), QStringLiteral("found"), QStringLiteral("zeta failed")}));

    window->clear();
    EXPECT_EQ(view->topLevelItemCount(), 0);
    EXPECT_TRUE(window->store()->isEmpty());
    // With nothing in the store there is no first error, and no locate request may go out.
    window->firstError();
    EXPECT_TRUE(services.located.isEmpty());
}

TEST_F(ErrorsWindowTest, ABuildOfTheGnuToolsFillsTheListAndFirstErrorOpensIt)
{
    const QString gcc = findTool(QStringLiteral("arm-none-eabi-gcc"));
    ASSERT_FALSE(gcc.isEmpty()) << "arm-none-eabi-gcc is needed (scripts/install-deps)";
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("main.c")),
              "int main(void)\n{\n    int unused;\n    return undeclared_value;\n}\n");
    // The compiler runs inside the directory and gets a relative name, so its messages say just
    // main.c. The log is given the same directory below.
    const ToolResult compile = runTool(gcc, {QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"),
                                             QStringLiteral("-Wall"), QStringLiteral("-c"), QStringLiteral("main.c"),
                                             QStringLiteral("-o"), QStringLiteral("main.o")},
                                       {}, 120000, dir.path());
    ASSERT_NE(compile.exitCode, 0);

    ErrorsWindowServices logServices(window.get());
    // The global points to a local object, so it is cleared again before the test can return. No
    // ASSERT may stand between the two lines, since it would leave the function with the pointer
    // still set.
    buildLogServices = &logServices;
    {
        BuildLog log;
        log.echoToErrorsWindow(true);
        log.setParser(new GCCDiagnosticParser);
        log.setWorkingDirectory(dir.path());
        log.setGenerator(QStringLiteral("arm-none-eabi-gcc"));
        log.beginGroup(QStringLiteral("Build"), 0);
        for (const QByteArray &line : compile.err.split('\n')) {
            // Splitting at line ends leaves an empty piece after the last one.
            if (!line.isEmpty())
                log.processOutput(QString::fromUtf8(line), true);
        }
        // Called without a flush() before it: the diagnostic still has to be opened and its row
        // selected, as checked below.
        window->firstError();
        buildLogServices = nullptr;
    }
    // Bookmark::Sequence gives the records in order of arrival, so the first of them is the one
    // firstError() must have opened.
    const QList<Bookmark> all = window->store()->history(Bookmark::Sequence, 9999);
    ASSERT_GE(all.size(), 2) << compile.err.constData();
    ASSERT_EQ(services.located.size(), 1);
    const Bookmark first = services.located.first();
    EXPECT_EQ(first.uuid(), all.first().uuid());
    EXPECT_EQ(QFileInfo(first.url()).fileName(), QStringLiteral("main.c"));
    // gcc reports the undeclared name before the unused variable, though it lies lower.
    EXPECT_TRUE(first.title().contains(QStringLiteral("undeclared_value"))) << first.title().toStdString();
    EXPECT_EQ(first.line(), 4);
    EXPECT_EQ(first.level(), Bookmark::Error);
    ASSERT_EQ(window->listView()->selectedItems().size(), 1);
}

TEST_F(ErrorsWindowTest, ManyDiagnosticsAreCappedInTheListNotInTheStore)
{
    // The list stops at 9999 rows and keeps the earliest: row 9998 is e9998, and the six records
    // e9999 to e10004 are in the store only.
    for (int i = 0; i < 10005; ++i)
        window->addBookmark(makeRecord(QStringLiteral("/p/a.c"), QStringLiteral("e%1").arg(i), i + 1, Bookmark::Error));
    window->flush();
    EXPECT_EQ(window->store()->count(), 10005);
    EXPECT_EQ(window->listView()->topLevelItemCount(), 9999);
    EXPECT_EQ(window->listView()->topLevelItem(9998)->text(0), QStringLiteral("e9998"));
}

} // namespace
