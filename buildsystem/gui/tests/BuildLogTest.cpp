// The build log's groups, counting, completion, diagnostics and navigation, and the task cards'
// texts and painting, offscreen.
#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildLogServices.h"
#include "buildsystem/gui/BuildLogLineTracker.h"
#include "foundation/images/ImageGetters.h"
#include "ui/docking/output/OutputLog.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include "tests/common/TestUtil.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace dravo::test;

namespace {

struct RecordingServices : BuildLogServices
{
    QList<std::array<int, 3>> counts;
    QList<Bookmark> errorsWindow;
    int cleared = 0;
    int editorCleared = 0;
    void setBuildErrorCounts(int e, int w, int n) override { counts.append({e, w, n}); }
    void clearErrorsWindow() override { ++cleared; }
    void addToErrorsWindow(const Bookmark &b) override { errorsWindow.append(b); }
    void clearEditorDiagnostic() override { ++editorCleared; }
    bool mainWindowVisible() const override { return false; }
    void beginBuild(ProjectElement *) override {}
    void endBuild(ProjectElement *) override {}
    void setOutputFiles(ProjectElement *, const QStringList &) override {}
};

struct LogFixture : ::testing::Test
{
    LogFixture()
    {
        log.resize(600, 400);
        buildLogServices = &services;
    }
    ~LogFixture() override
    {
        buildLogServices = nullptr;
        if (buildLog == &log)
            buildLog = nullptr;
    }
    QTreeWidget *list() const { return log.taskListView(); }
    BuildLogItem *top(int i) const { return BuildLogItem::fromItem(list()->topLevelItem(i)); }

    RecordingServices services;
    BuildLog log;
};

TEST_F(LogFixture, CountsReachEveryEnclosingGroupAndTheStatusBarOfTheMainLogOnly)
{
    buildLog = &log;
    BuildLogItem *build = log.beginGroup("Build", 0x14100);
    BuildLogItem *project = log.beginGroup("Project", 0);
    log.addError("e1");
    log.beginGroup("file", 0);
    log.addError("e2");
    log.addWarning("w1");
    log.addMessage("quiet error", int(Bookmark::Error) | BuildLog::NotCounted);
    log.endGroup();
    log.endGroup();
    for (BuildLogItem *g : {build, project}) {
        EXPECT_EQ(g->m_errors, 2);
        EXPECT_EQ(g->m_warnings, 1);
    }
    ASSERT_FALSE(services.counts.isEmpty());
    EXPECT_EQ(services.counts.last(), (std::array<int, 3>{2, 1, 0}));
    EXPECT_EQ(log.errors(), 2);
    EXPECT_EQ(log.warnings(), 1);

    // A tool's own log sends nothing to the status bar.
    services.counts.clear();
    BuildLog other;
    other.beginGroup("Find", 0);
    other.addError("x");
    EXPECT_TRUE(services.counts.isEmpty());
}

TEST_F(LogFixture, GroupsNestCloseAndCancel)
{
    log.beginGroup("a", 0);
    log.beginGroup("b", 0);
    log.endGroup();
    log.endGroup();
    EXPECT_EQ(log.currentGroup(), nullptr);
    log.endGroup(); // a third close does nothing
    EXPECT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(top(0)->childCount(), 1);

    // Icons by what a closed group holds; a group's own icon stays.
    struct Case {
        const char *add; // "n" note, "w" warning, "" nothing
        QPixmap *expected;
    } cases[] = {{"n", getSmallInfoIconPixmap()}, {"w", getSmallWarningIconPixmap()}, {"", getSmallGreenRightArrowPixmap()}};
    for (const Case &c : cases) {
        BuildLogItem *g = log.beginGroup(c.add, 0);
        if (*c.add == 'n')
            log.addNote("n");
        if (*c.add == 'w')
            log.addWarning("w");
        log.endGroup();
        EXPECT_EQ(g->pixmap(0).toImage(), c.expected->toImage()) << c.add;
    }
    BuildLogItem *own = log.beginGroup("own", 0);
    log.setPixmap(own, *getTaskGreenTickPixmap());
    log.addError("e");
    log.endGroup();
    EXPECT_EQ(own->pixmap(0).toImage(), getTaskGreenTickPixmap()->toImage());

    // Cancelling drops the group, its rows and their diagnostics; the next row goes last.
    log.setParser(new GCCDiagnosticParser);
    const int before = list()->topLevelItemCount();
    log.beginGroup("search", 0);
    log.processOutput("/tmp/x.c:3:1: error: bad", true);
    ASSERT_EQ(log.diagnostics().size(), 1u);
    log.cancelGroup();
    EXPECT_EQ(list()->topLevelItemCount(), before);
    EXPECT_TRUE(log.diagnostics().empty());
    log.addMessage("after");
    EXPECT_EQ(top(list()->topLevelItemCount() - 1)->message(), "after");
}

TEST_F(LogFixture, MessagesCompleteAsTheirFormSays)
{
    BuildLogItem *running = log.addMessage("plain");
    EXPECT_FALSE(running->completed());
    BuildLogItem *done = log.addSuccess("done");
    EXPECT_TRUE(done->completed());
    // The new top-level row completed the one above it.
    EXPECT_TRUE(running->completed());
    EXPECT_EQ(running->m_status, "Completed");

    BuildLogItem *task = log.beginGroup("steps", 0);
    log.nextStep(task); // no step count: nothing
    EXPECT_EQ(task->m_progress, 0);
    log.setTotalSteps(task, 2);
    for (int i = 0; i < 4; ++i)
        log.nextStep(task);
    EXPECT_EQ(task->m_progress, 2);
}

TEST_F(LogFixture, ToolOutputBecomesCountedTrackedDiagnostics)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("m.c");
    writeFile(file, "int x;\n");
    log.echoToErrorsWindow(true);
    log.setParser(new GCCDiagnosticParser);
    log.setWorkingDirectory(dir.path());
    log.setGenerator("cc1");
    BuildLogItem *build = log.beginGroup("Build", 0);
    EXPECT_EQ(log.processOutput("m.c: In function 'main':", true), nullptr);
    BuildLogItem *w = log.processOutput("m.c:10:5: warning: unused variable 'y' [-Wunused-variable]", true);
    BuildLogItem *plain = log.processOutput("just text", false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->message(), "unused variable 'y' [-Wunused-variable]");
    EXPECT_EQ(w->m_warnings, 1);
    EXPECT_EQ(build->m_warnings, 1);
    EXPECT_EQ(w->m_bookmark.category(), "Build Results");
    EXPECT_EQ(plain->message(), "just text");
    EXPECT_EQ(log.diagnostics().size(), 1u);
    EXPECT_EQ(services.errorsWindow.size(), 1);
    // The transcript holds what the task list shows raw, without the filtered line.
    EXPECT_FALSE(log.outputLog()->text().contains("In function"));
    EXPECT_TRUE(log.outputLog()->text().contains("m.c:10:5: warning"));

    // The diagnostic follows edits: three lines above it, then its own line removed.
    QSignalSpy located(&log, &BuildLog::locateBookmark);
    log.fileLinesChanged(w->m_bookmark.url(), 2, 3);
    log.setContext(0);
    ASSERT_EQ(located.size(), 1);
    EXPECT_EQ(located[0][0].value<Bookmark>().line(), 13);
    log.fileLinesChanged(w->m_bookmark.url(), 13, -1);
    log.setContext(0);
    EXPECT_EQ(located[1][0].value<Bookmark>().line(), 0);
    EXPECT_EQ(located[1][0].value<Bookmark>().column(), -1);

    log.clear();
    EXPECT_EQ(services.cleared, 1);
    EXPECT_EQ(services.counts.last(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(log.diagnostics().empty());
}

// A compile error in a header and a link with two undefined references, as the GNU ARM tools
// write them: the counts are the diagnostics the tools report, their context lines ("In file
// included from", "In function", ld's "in function") and the driver's summary of the failed
// link count nothing, and both undefined references are placed in main.c.
TEST_F(LogFixture, CountsTheDiagnosticsOfTheGnuToolsOnly)
{
    const QString gcc = findTool(QStringLiteral("arm-none-eabi-gcc"));
    ASSERT_FALSE(gcc.isEmpty()) << "arm-none-eabi-gcc is needed";
    QTemporaryDir dir;
    writeFile(dir.filePath("util.h"), "static inline int helper(int x) { return x + undeclared_thing; }\n");
    writeFile(dir.filePath("bad.c"), "#include \"util.h\"\nint f(void) { return helper(2); }\n");
    writeFile(dir.filePath("main.c"), "extern int foo(void);\nextern int bar(void);\n"
                                      "int main(void) { return foo() + bar(); }\n");
    const QStringList cpu{"-mcpu=cortex-m3", "-mthumb"};
    const ToolResult compile = runTool(gcc, cpu + QStringList{"-c", "bad.c", "-o", "bad.o"}, {}, 120000, dir.path());
    ASSERT_NE(compile.exitCode, 0);
    ASSERT_EQ(runTool(gcc, cpu + QStringList{"-c", "main.c", "-o", "main.o"}, {}, 120000, dir.path()).exitCode, 0);
    const ToolResult link = runTool(gcc, cpu + QStringList{"--specs=nosys.specs", "main.o", "-o", "app.elf"}, {},
                                    120000, dir.path());
    ASSERT_NE(link.exitCode, 0);
    ASSERT_TRUE(link.err.contains("in function `main':")) << link.err.constData();
    ASSERT_TRUE(link.err.contains("collect2: error: ld returned 1 exit status")) << link.err.constData();

    log.setParser(new GCCDiagnosticParser);
    log.setWorkingDirectory(dir.path());
    BuildLogItem *build = log.beginGroup("Build", 0);
    const auto feed = [&](const QString &generator, const QByteArray &err) {
        log.setGenerator(generator);
        for (const QByteArray &line : err.split('\n'))
            if (!line.isEmpty())
                log.processOutput(QString::fromUtf8(line), true);
    };
    feed("arm-none-eabi-gcc", compile.err);
    feed("arm-none-eabi-gcc", link.err);
    EXPECT_EQ(build->m_errors, 3) << (compile.err + link.err).constData();
    EXPECT_EQ(build->m_warnings, 0);
    EXPECT_EQ(build->m_notes, 1) << "gcc's note on undeclared identifiers";
    QStringList undefined;
    for (const auto &d : log.diagnostics()) {
        if (!d.bookmark.title().contains("undefined reference"))
            continue;
        EXPECT_EQ(QFileInfo(d.bookmark.url()).fileName(), "main.c") << d.bookmark.title().toStdString();
        undefined.append(d.bookmark.title());
    }
    EXPECT_EQ(undefined.size(), 2);
    // The summary stays in the list as text.
    EXPECT_TRUE(log.outputLog()->text().contains("collect2: error: ld returned 1 exit status"));
}

// The list (row by row, with what each shows and holds), the diagnostics and the transcript.
QStringList dumpLog(BuildLog &log) {
  QStringList out;
  const std::function<void(QTreeWidgetItem *, const QString &)> walk =
      [&](QTreeWidgetItem *i, const QString &indent) {
        BuildLogItem *b = BuildLogItem::fromItem(i);
        ASSERT_NE(b, nullptr);
        b->ensureHeight();
        const Bookmark &m = b->m_bookmark;
        out << indent + QStringLiteral("%1 | e%2 w%3 n%4 | bg%5 | icon %6 | "
                                       "flags %7 | h%8 | %9:%10:%11 L%12 %13 | %14%15%16")
                            .arg(b->message())
                            .arg(b->m_errors)
                            .arg(b->m_warnings)
                            .arg(b->m_notes)
                            .arg(b->textBackgroundStyle(0))
                            .arg(b->pixmap(0).toImage().isNull()
                                     ? QStringLiteral("none")
                                     : QString::number(qHashBits(
                                           b->pixmap(0).toImage().constBits(),
                                           size_t(b->pixmap(0)
                                                      .toImage()
                                                      .sizeInBytes()))))
                            .arg(int(b->flags()))
                            .arg(b->height())
                            .arg(QFileInfo(m.url()).fileName())
                            .arg(m.line())
                            .arg(m.column())
                            .arg(int(m.level()))
                            .arg(m.title())
                            .arg(i->isExpanded() ? "open" : "shut")
                            .arg(b->completed() ? " completed" : "")
                            .arg(i->isSelected() ? " selected" : "");
        for (int c = 0; c < i->childCount(); ++c)
          walk(i->child(c), indent + "  ");
      };
  for (int t = 0; t < log.taskListView()->topLevelItemCount(); ++t)
    walk(log.taskListView()->topLevelItem(t), QString());
  for (const BuildLog::DiagnosticInfo &d : log.diagnostics())
    out << QStringLiteral("diagnostic %1 at row \"%2\" (%3)")
               .arg(d.bookmark.title(), d.item->message())
               .arg(d.item->rtti());
  const BuildLogItem *current = BuildLogItem::fromItem(log.taskListView()->currentItem());
  out << QStringLiteral("current: %1").arg(current ? current->message() : QStringLiteral("none"));
  out << log.outputLog()->text();
  return out;
}

// A top-level group made outside the list (as the find window makes a file's group) joins it
// whole when it ends: the list, its open rows, the current row, the counts in every enclosing group and
// the status bar, the diagnostics and the transcript are what the group made in place gives;
// while it is open the list does not show it, and cancelled it never shows.
TEST(BuildLogWholeGroups, GroupsMadeWholeAreTheGroupsMadeInPlace) {
  QTemporaryDir dir;
  writeFile(dir.filePath("c.c"), "int x;\n");
  const auto play = [&](BuildLog &log, RecordingServices &services, int whole) {
    log.resize(600, 400);
    buildLog = &log;
    buildLogServices = &services;
    log.setParser(new GCCDiagnosticParser);
    log.setWorkingDirectory(dir.path());
    log.setGenerator("cc1");
    const int file = 1 | BuildLogInterface::Bold | BuildLogInterface::Open | whole;
    const auto result = [&](const char *path, int line, const char *title, Bookmark::Level level) {
      log.addResult(Bookmark(dir.filePath(path), line, 3, title, level), BuildLogInterface::FixedPitch, 2, 6);
    };
    int shown = 0;
    const auto unseen = [&](const char *where) {
      if (whole) {
        EXPECT_EQ(log.taskListView()->topLevelItemCount(), shown) << where;
      }
    };

    // Nested in a group that shows as it runs, the group is made in place.
    log.beginGroup("Build", 1 | BuildLogInterface::Open);
    log.addMessage("fixed pitch", BuildLogInterface::FixedPitch);
    log.beginGroup("a.c", file);
    result("a.c", 3, "x = NEEDLE;", Bookmark::Find);
    result("a.c", 9, "NEEDLE warned", Bookmark::Warning);
    log.beginGroup("inner", 1 | BuildLogInterface::Open);
    result("a.c", 12, "inner NEEDLE", Bookmark::Find);
    log.endGroup(QString());
    log.endGroup(QString());
    log.beginGroup("b.c", file);
    result("b.c", 1, "NEEDLE dropped", Bookmark::Error);
    log.cancelGroup();
    log.beginBatch();
    log.beginGroup("c.c", file);
    log.processOutput("c.c:4:2: error: expected ';' before '}' token", true);
    log.processOutput("just text", false);
    log.endGroup(QStringLiteral("c.c done"));
    log.endBatch();
    log.endGroup(QStringLiteral("Build complete"));

    // At the top level, after the list's last row and without one.
    shown = log.taskListView()->topLevelItemCount();
    log.beginGroup("d.c", file);
    result("d.c", 5, "d NEEDLE", Bookmark::Find);
    log.beginGroup("d inner", 1 | BuildLogInterface::Open);
    result("d.c", 6, "d inner NEEDLE", Bookmark::Warning);
    log.endGroup(QString());
    unseen("d.c");
    result("d.c", 7, "d NEEDLE again", Bookmark::Note);
    log.endGroup(QString());
    shown = log.taskListView()->topLevelItemCount();
    log.beginGroup("e.c", file);
    result("e.c", 2, "never shown", Bookmark::Find);
    unseen("e.c");
    log.cancelGroup();
    log.addMessage("after");

    QStringList out = dumpLog(log);
    // A group nested in place is measured when the view first lays it out, with the icon it had
    // then; nested in a group made whole, with its last one: its height is no part of the match.
    static const QRegularExpression height(QStringLiteral("\\| h\\d+ \\|"));
    for (QString &row : out)
      if (row.trimmed().startsWith("d inner |"))
        row.replace(height, QStringLiteral("| h? |"));
    for (const std::array<int, 3> &c : services.counts)
      out << QStringLiteral("status bar e%1 w%2 n%3").arg(c[0]).arg(c[1]).arg(c[2]);
    // The last result activates to its line.
    QSignalSpy located(&log, &BuildLog::locateBookmark);
    log.setContext(int(log.diagnostics().size()) - 1);
    if (located.size() == 1) {
      const Bookmark b = located[0][0].value<Bookmark>();
      out << QStringLiteral("located %1:%2 %3").arg(QFileInfo(b.url()).fileName()).arg(b.line()).arg(b.title());
    }
    buildLogServices = nullptr;
    buildLog = nullptr;
    return out;
  };
  BuildLog inPlace, made;
  RecordingServices inPlaceServices, madeServices;
  const QStringList expected = play(inPlace, inPlaceServices, 0);
  const QStringList got = play(made, madeServices, BuildLog::JoinsWhenEnded);
  EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString());
  EXPECT_TRUE(expected.join('\n').contains("located d.c:7 d NEEDLE again")) << expected.join('\n').toStdString();
  // A result is a row of fixed pitch like any other, not as tall as a task card.
  static const QRegularExpression height(QStringLiteral("\\| h(\\d+) \\|"));
  const auto heightOf = [&](const QString &start) {
    for (const QString &row : got)
      if (row.trimmed().startsWith(start))
        return height.match(row).captured(1).toInt();
    return -1;
  };
  EXPECT_GT(heightOf("fixed pitch |"), 0);
  for (const char *row : {"x = NEEDLE; |", "d NEEDLE |", "d NEEDLE again |"})
    EXPECT_EQ(heightOf(row), heightOf("fixed pitch |")) << row;
  EXPECT_GT(heightOf("d.c |"), heightOf("fixed pitch |"));
  EXPECT_FALSE(expected.join('\n').contains("never shown"));
}

// The runner hands tool output over in batches, in which rows wait and join
// their group together: the list, the diagnostics and the transcript must be
// what one row at a time makes, whatever the batches cut (groups opened and
// closed inside one, nested batches).
TEST(BuildLogBatches, RowsMadeInBatchesAreTheRowsMadeOneByOne) {
  QTemporaryDir dir;
  writeFile(dir.filePath("m.c"), "int x;\n");
  const QStringList lines = {
      "m.c: In function 'main':",
      "m.c:10:5: warning: unused variable 'y' [-Wunused-variable]",
      "just text",
      "m.c:12:1: error: expected ';' before '}' token",
      "    12 | }",
      "m.c:3: note: declared here",
      "ld: warning: app.elf has a LOAD segment with RWX permissions",
  };
  // Each step: a line (by index), or a group opened ("+") or closed ("-"), or a
  // batch cut.
  const QStringList steps = {"0", "1", "|", "2", "3", "+", "4", "5",
                             "|", "-", "6", "1", "(", "3", "2", ")",
                             "+", "-", "5", "|", "0", "6"};
  const auto play = [&](BuildLog &log, bool batches) {
    log.resize(600, 400);
    log.setParser(new GCCDiagnosticParser);
    log.setWorkingDirectory(dir.path());
    log.setGenerator("cc1");
    log.beginGroup("Build", 0);
    int depth = 0;
    if (batches) {
      log.beginBatch();
      ++depth;
    }
    for (const QString &step : steps) {
      if (step == "+") {
        log.beginGroup("Compiling m.c", 0);
      } else if (step == "-") {
        log.endGroup(QString());
      } else if (step == "|") {
        if (batches) {
          log.endBatch();
          log.beginBatch();
        }
      } else if (step == "(") {
        if (batches) {
          log.beginBatch();
          ++depth;
        }
      } else if (step == ")") {
        if (batches) {
          log.endBatch();
          --depth;
        }
      } else {
        log.processOutput(lines[step.toInt()], step.toInt() % 2 == 0);
      }
    }
    while (depth-- > 0)
      log.endBatch();
    log.endGroup(QStringLiteral("Build complete"));
    return dumpLog(log);
  };
  BuildLog one, batched;
  const QStringList expected = play(one, false);
  const QStringList got = play(batched, true);
  EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString());
}

// Results W, E1, E2: by severity the errors come first; in list order the arrival order.
TEST_F(LogFixture, NavigationBySeverityAndEndNotices)
{
    buildLog = &log;
    log.beginGroup("r", 0);
    log.addResult(Bookmark(QString("/w.c"), 1, 1, "W", Bookmark::Warning), 0);
    log.addResult(Bookmark(QString("/e1.c"), 2, 1, "E1", Bookmark::Error), 0);
    log.addResult(Bookmark(QString("/e2.c"), 3, 1, "E2", Bookmark::Error), 0);
    QSignalSpy located(&log, &BuildLog::locateBookmark);
    QSignalSpy notes(&log, &BuildLog::note);
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        const qsizetype before = located.size();
        log.locateNext();
        visited << (located.size() > before ? located.last()[0].value<Bookmark>().title() : QStringLiteral("-"));
    }
    EXPECT_EQ(visited, (QStringList{"E1", "E2", "W", "-"}));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0][0].toString(), "No more errors");
    EXPECT_EQ(services.editorCleared, 1);
    EXPECT_TRUE(log.taskListView()->selectedItems().isEmpty());

    // Two diagnostics on one line both reach the margin tip.
    log.addResult(Bookmark(QString("/e2.c"), 3, 1, "again", Bookmark::Note), 0);
    QString tip;
    EXPECT_TRUE(log.getInfo("/e2.c", 3, tip));
    EXPECT_EQ(tip, "E2\nagain");

    BuildLog other;
    QSignalSpy otherNotes(&other, &BuildLog::note);
    other.locateNext();
    other.locatePrevious();
    ASSERT_EQ(otherNotes.size(), 2);
    EXPECT_EQ(otherNotes[0][0].toString(), "No more tags");
    EXPECT_EQ(otherNotes[1][0].toString(), "No previous tags");
}

TEST(BuildLogTimes, TextsOfElapsedAndRemainingTimes)
{
    const struct {
        qint64 ms;
        const char *text;
    } cases[] = {{3450, "3.4s"}, {1, "0.0s"}, {9999, "9.9s"}, {45000, "45s"}, {125000, "2:05s"}, {4503000, "75:03s"}};
    for (const auto &c : cases)
        EXPECT_EQ(buildLogTimeText(c.ms), QLatin1String(c.text)) << c.ms;
}

// The clock of updateTime, moved by the test.
QDateTime g_clock;
QDateTime testClock() { return g_clock; }

struct CardFixture : LogFixture
{
    CardFixture() { BuildLogItem::s_now = testClock; }
    ~CardFixture() override { BuildLogItem::s_now = nullptr; }

    // Paints one cell of a top-level row over magenta.
    QImage paint(BuildLogItem *item, int column, int width)
    {
        item->setupHeight();
        QImage image(width, item->height(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        painter.setFont(list()->font());
        item->paintCell(&painter, list()->palette(), column, width, Qt::AlignLeft);
        return image;
    }
};

// Renders the log on white into the build tree's renders folder, for a look.
bool renderForALook(QWidget &log, const char *name)
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/buildsystem/gui/renders");
    QDir().mkpath(dir);
    QImage image(log.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    log.render(&image);
    return image.save(dir + QLatin1Char('/') + QLatin1String(name));
}

TEST_F(CardFixture, StatusTextsAndRates)
{
    const QDateTime start(QDate(2026, 1, 2), QTime(23, 59, 59));
    BuildLogItem *files = log.addMessage("files", BuildLog::StartClock | BuildLog::StepsAreFiles);
    files->m_startTime = start;
    files->m_totalSteps = 3;
    files->m_progress = 1;
    g_clock = start.addMSecs(1000); // across midnight
    files->updateTime();
    EXPECT_EQ(files->m_elapsedText, "1.0s");
    files->m_totalSteps = 12;
    files->m_progress = 12;
    g_clock = start.addMSecs(3450);
    files->markCompleted();
    EXPECT_EQ(files->m_elapsedText, "3.4s");
    EXPECT_EQ(files->m_rateText, "3 files/s");

    // Badges only for groups, one per non-zero count, with the singular for one.
    EXPECT_TRUE(files->badge(0, 0).isNull());
    BuildLogItem *g = log.beginGroup("g", 0);
    log.addError("a");
    log.addMessage("fatal", Bookmark::Fatal);
    log.addWarning("w");
    log.endGroup();
    EXPECT_EQ(g->m_errors, 2);
    EXPECT_EQ(g->m_fatals, 1);
    EXPECT_FALSE(g->badge(0, 0).isNull());
    EXPECT_FALSE(g->badge(0, 1).isNull());
    EXPECT_TRUE(g->badge(0, 2).isNull());
    EXPECT_TRUE(g->badge(1, 0).isNull());
}

// The fine clock of a card that counts bytes, moved by the test.
qint64 g_nanoseconds = 0;
qint64 testNanoseconds() { return g_nanoseconds; }

// A download card gives the time it measured and the rate of its bytes in that time, however
// short: 705 bytes in 0.4125 ms are 1.7 MB/s, not a millisecond's floor of 705.0 kB/s; a card
// of a second and more keeps the usual time text.
TEST_F(LogFixture, ADownloadCardGivesItsMeasuredTimeAndRate)
{
    BuildLogItem::s_nanoseconds = testNanoseconds;
    const struct {
        qint64 ns;
        int bytes;
        const char *time, *rate;
    } cases[] = {{412500, 705, "0.41 ms", "1.7 MB/s"},
                 {37400000, 65536, "37.4 ms", "1.7 MB/s"},
                 {2500000000, 1000000, "2.5s", "400.0 kB/s"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        g_nanoseconds = 5000000000;
        BuildLogItem *card = log.beginGroup("Downloading", BuildLog::StartClock | BuildLog::StepsAreBytes);
        log.setTotalSteps(card, c.bytes);
        log.setProgress(card, c.bytes);
        g_nanoseconds += c.ns;
        log.endGroup();
        EXPECT_TRUE(card->completed());
        EXPECT_EQ(card->m_elapsedText, QLatin1String(c.time));
        EXPECT_EQ(card->m_rateText, QLatin1String(c.rate));
    }
    BuildLogItem::s_nanoseconds = nullptr;
}

// Pixels of the progress bar, the separator and the result pill, against colours of the
// gradients and the fixed frame colours.
TEST_F(CardFixture, PaintingProbes)
{
    const int W = 180;
    BuildLogItem *first = log.addSuccess("first");
    BuildLogItem *task = log.beginGroup("Building", BuildLog::StartClock);
    task->m_startTime = QDateTime::currentDateTime();
    g_clock = task->m_startTime.addMSecs(500);
    log.setTotalSteps(task, 4);
    log.setProgress(task, 1);
    const QImage status = paint(task, 1, W);
    const int H = task->height();
    const QFont small = [&] {
        QFont f = list()->font();
        const int size = f.pointSize();
        f.setPointSize(4 * size / 5 > 8 ? 4 * size / 5 : 8);
        return f;
    }();
    const int fh = QFontMetrics(small).height();
    const int x = (W - 160) / 2, y = (H - 14 - fh - 4) / 2;
    EXPECT_EQ(QColor(status.pixel(x, y + 7)), QColor(164, 191, 229));
    EXPECT_EQ(QColor(status.pixel(x + 159, y + 7)), QColor(164, 191, 229));
    const int done = 158 * 1 / 4;
    const QColor green = OmbrelLinearGradient(48).colorAtFraction(0.5f);
    const QColor grey = OmbrelLinearGradient(50).colorAtFraction(0.5f);
    // Halfway down a 12-row fill: rows 5 and 6 straddle the middle; compare loosely.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 && std::abs(a.blue() - b.blue()) <= 12;
    };
    EXPECT_TRUE(near(QColor(status.pixel(x + 1 + done / 2, y + 1 + 6)), green))
        << QColor(status.pixel(x + 1 + done / 2, y + 7)).name().toStdString() << " " << green.name().toStdString();
    EXPECT_TRUE(near(QColor(status.pixel(x + 1 + done + 40, y + 1 + 6)), grey))
        << QColor(status.pixel(x + 1 + done + 40, y + 7)).name().toStdString() << " " << grey.name().toStdString();
    // The separator above the second row, and none above the first.
    EXPECT_EQ(QColor(status.pixel(W / 2, 0)), QColor(240, 240, 240));
    EXPECT_NE(QColor(paint(first, 1, W).pixel(W / 2, 0)), QColor(240, 240, 240));

    // Completed with errors: a red result pill (W - 40 .. W - 11) where the bar was.
    log.addError("bad");
    log.endGroup();
    const QImage after = paint(task, 1, W);
    const QImage pill = OmbrelLinearGradient(0xF10).gradientImage(30, H - 10);
    EXPECT_EQ(QColor(after.pixel(W - 40 + 2, 5 + (H - 10) / 2)), QColor(pill.pixel(2, (H - 10) / 2)));
    EXPECT_EQ(QColor(after.pixel(x + 1 + done / 2, y + 7)), list()->palette().color(QPalette::Base));

    // The outcome icon: the red cross of a task with errors at (7, 4).
    const QImage message = paint(task, 0, 400);
    const QImage cross = getTaskRedCrossPixmap()->toImage().convertToFormat(QImage::Format_ARGB32);
    int same = 0, opaque = 0;
    for (int iy = 0; iy < cross.height(); ++iy)
        for (int ix = 0; ix < cross.width(); ++ix)
            if (qAlpha(cross.pixel(ix, iy)) == 255) {
                ++opaque;
                same += message.pixel(7 + ix, 4 + iy) == cross.pixel(ix, iy);
            }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(same, opaque);
}

// A card's title and second line wider than the column end in an ellipsis inside it, and the
// row's tool tip gives both whole; a card that fits has no tool tip.
TEST_F(CardFixture, CutTextsEndInAnEllipsisWithTheWholeTextInTheToolTip)
{
    const QString title = QStringLiteral("Erasing \"hello.elf\" on ARM Simulator with a name long enough to cut");
    BuildLogItem *card = log.beginGroup(title, 0x4000);
    log.addMessage("Erasing the flash sectors the program occupies, one after the other");
    const int narrow = 220;
    const QImage cut = paint(card, 0, narrow);
    // Nothing of the text is painted in the last pixels of the column: the ellipsis ends before.
    const QColor base = list()->palette().color(QPalette::Base);
    int inked = 0;
    for (int y = 2; y < card->height() - 2; ++y)
        for (int x = narrow - 4; x < narrow; ++x)
            inked += QColor(cut.pixel(x, y)) != base;
    EXPECT_EQ(inked, 0);
    const QString tip = card->data(0, Qt::ToolTipRole).toString();
    EXPECT_EQ(tip, title + QStringLiteral("\nErasing the flash sectors the program occupies, one after the other"));
    // Wide enough for both: no tool tip.
    paint(card, 0, 2000);
    EXPECT_EQ(card->data(0, Qt::ToolTipRole), QVariant());
    log.endGroup();
}

// A card's painted column as accessible text: the outcome its icon shows, its second line and
// its counts; a target operation whose script failed (an error line in its group, opened on
// it), one that succeeded and one still running. Rendered for a look.
TEST_F(CardFixture, CardsSayTheirOutcome)
{
    BuildLogItem *failed = log.beginGroup("Preparing target for download", 0x4000);
    log.addMessage("Executing reset script TargetInterface.resetAndStpo(10)");
    log.addError("line 2: not a function object");
    failed->setOpen(true);
    log.endGroup();
    BuildLogItem *passed = log.beginGroup("Preparing target for user application", 0x4000);
    log.addMessage("Executing reset script TargetInterface.resetAndStop(10)");
    log.endGroup();
    BuildLogItem *warned = log.beginGroup("Build hello", 0);
    log.addWarning("w1");
    log.addWarning("w2");
    log.endGroup();
    BuildLogItem *running = log.beginGroup("Downloading \"hello.elf\"", 0x4000);
    log.addMessage("Erasing");
    const struct {
        BuildLogItem *card;
        const char *text;
    } cases[] = {
        {failed, "failed, Completed, 1 error"},
        {passed, "succeeded, Completed"},
        {warned, "succeeded, Completed, 2 warnings"},
        {running, "running, Erasing"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.card->data(1, Qt::AccessibleTextRole).toString(), QLatin1String(c.text)) << c.text;
    // The lines of a card have no such text; the title is the card's own.
    EXPECT_EQ(failed->child(1)->data(1, Qt::AccessibleTextRole), QVariant());
    EXPECT_EQ(failed->data(0, Qt::DisplayRole).toString(), "Preparing target for download");
    log.resize(640, 300);
    log.show();
    QApplication::processEvents();
    EXPECT_TRUE(renderForALook(log, "task-outcomes.png"));
}

// Renders a log with a finished build, a running one and its lines, for a look.
TEST_F(CardFixture, RenderForALook)
{
    log.setParser(new GCCDiagnosticParser);
    BuildLogItem *done = log.beginGroup("Build hello-cm3", 0x14100);
    done->m_startTime = QDateTime::currentDateTime().addMSecs(-3450);
    log.setTotalSteps(done, 3);
    log.addMessage("Compiling main.c");
    log.processOutput("/tmp/main.c:4:9: warning: unused variable 'y' [-Wunused-variable]", true);
    log.processOutput("/tmp/main.c:7:5: error: 'z' undeclared (first use in this function)", true);
    log.endGroup();
    done->setOpen(true);
    BuildLogItem *running = log.beginGroup("Build hello-arm7", 0x14100);
    log.setTotalSteps(running, 5);
    log.setProgress(running, 2);
    log.addMessage("Compiling startup.s");
    log.resize(640, 360);
    log.show();
    QApplication::processEvents();
    EXPECT_TRUE(renderForALook(log, "build-log.png"));
}

} // namespace
