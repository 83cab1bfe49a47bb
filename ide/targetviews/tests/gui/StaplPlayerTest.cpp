// The STAPL player in the IDE over a recording host: a run of a program document reports into the
// pane "STAPL Script", added once at the first run and cleared by each run; the parser's error
// lines are located diagnostics; the run drives the host's current target (none, or one without
// a JTAG side, each refused with its own message); and a program that is not STAPL is left
// alone. Over a worker a program that loops forever leaves the window's thread free, reports
// through its event queue, refuses a second run, and ends at its next statement when the worker
// is asked to stop from another thread or the worker goes.
#include "ide/targetviews/StaplPlayer.h"

#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildLogItem.h"
#include "foundation/ServiceScope.h"
#include "target/stapl/STAPLParser.h"
#include "target/SimulatedJTAGTarget.h"
#include "target/TargetWorker.h"
#include "target/tests/TargetTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTreeWidget>

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace {

struct RecordingPlayerHost : ide::targetviews::StaplPlayerHost
{
    void addLogPane(BuildLog *log, const QString &caption) override
    {
        panes << caption;
        pane = log;
    }
    TargetInterface *currentTarget() const override { return target; }
    QStringList panes;
    BuildLog *pane = nullptr;
    TargetInterface *target = nullptr;
};

// Every row of the log's task list, depth first, indented by level.
QStringList rowsOf(BuildLog *log)
{
    QStringList out;
    const std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int level) {
        out << QString(level * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), level + 1);
    };
    for (int i = 0; i < log->taskListView()->topLevelItemCount(); ++i)
        walk(log->taskListView()->topLevelItem(i), 0);
    return out;
}

TEST(StaplPlayer, ARunReportsInThePaneAndDrivesTheCurrentTarget)
{
    RecordingPlayerHost host;
    ide::targetviews::setStaplPlayerHost(&host);
    ServiceScope scope;
    ide::targetviews::installStaplPlayer(scope);

    // A parse error: located at its line in the file the document is.
    ASSERT_TRUE(STAPLParser::runScript(QStringLiteral("/work/chain/prog.jam"),
                                       QStringLiteral("ACTION A = P;\nPROCEDURE P;\nX = ; \nENDPROC;\n")));
    ASSERT_EQ(host.panes, QStringList{QStringLiteral("STAPL Script")});
    ASSERT_TRUE(host.pane);
    const QStringList failed = rowsOf(host.pane);
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(failed.first(), QStringLiteral("Parsing STAPL Script \"prog.jam\"")) << failed.join('\n').toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("Compilation failed"))) << failed.join('\n').toStdString();
    ASSERT_EQ(host.pane->diagnostics().size(), 1u);
    EXPECT_EQ(host.pane->diagnostics()[0].bookmark.url(), QStringLiteral("/work/chain/prog.jam"));
    EXPECT_EQ(host.pane->diagnostics()[0].bookmark.line(), 3);

    // A program that parses runs against the current target: none, then one that is no JTAG
    // interface. The pane is made once; each run shows only itself.
    const QString program = QStringLiteral("ACTION A = P; PROCEDURE P; PRINT \"hello\"; ENDPROC;");
    MemoryTarget plain(nullptr, nullptr, nullptr);
    plain.connect(QString(), false);
    struct Case
    {
        TargetInterface *target;
        const char *refusal;
    };
    for (const Case &c : {Case{nullptr, "No JTAG interface connected"},
                          Case{&plain, "Target interface doesn't support STAPL execution"}}) {
        SCOPED_TRACE(c.refusal);
        host.target = c.target;
        ASSERT_TRUE(STAPLParser::runScript(QStringLiteral("/work/chain/prog.stp"), program));
        const QStringList rows = rowsOf(host.pane);
        EXPECT_EQ(rows.first(), QStringLiteral("Parsing STAPL Script \"prog.stp\"")) << "the earlier run cleared";
        EXPECT_FALSE(rows.contains(QStringLiteral("Compilation failed")));
        EXPECT_TRUE(rows.contains(QStringLiteral("Parsing successful")));
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QString &row) {
            return row.trimmed() == QString::fromLatin1(c.refusal);
        })) << rows.join('\n').toStdString();
    }
    EXPECT_EQ(host.panes.size(), 1) << "one pane for every run";

    // Not a STAPL document: nothing reaches the pane.
    const QStringList before = rowsOf(host.pane);
    EXPECT_FALSE(STAPLParser::runScript(QStringLiteral("/work/chain/prog.js"), program));
    EXPECT_EQ(rowsOf(host.pane), before);

    // At the scope's end the player reports nowhere it did, and the pane no window adopted goes.
    const QPointer<BuildLog> pane(host.pane);
    scope.clear();
    ide::targetviews::setStaplPlayerHost(nullptr);
    EXPECT_FALSE(pane);
}

// A host whose current target has a worker: runs are its operations.
struct WorkerPlayerHost : RecordingPlayerHost
{
    Handed toTargetWorker(std::function<void(TargetWorker &)> work, std::function<void()> done) override
    {
        if (worker->busy())
            return Handed::Refused;
        TargetWorker *w = worker.get();
        worker->post(&context, [w, work] { work(*w); }, [done](const TargetWorker::Outcome &) { done(); });
        return Handed::Posted;
    }
    void showStatus(const QString &text) override { status << text; }
    std::unique_ptr<TargetWorker> worker = std::make_unique<TargetWorker>();
    QObject context;
    QStringList status;
};

bool hasRow(const QStringList &rows, const QString &text)
{
    return std::any_of(rows.begin(), rows.end(), [&](const QString &row) { return row.trimmed() == text; });
}

// The window's event loop until what is awaited has arrived (each round waits for an event).
void waitFor(const std::function<bool()> &arrived)
{
    while (!arrived())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST(StaplPlayer, AProgramThatLoopsForeverRunsOnTheWorkerAndIsStoppedAtItsNextStatement)
{
    WorkerPlayerHost host;
    ide::targetviews::setStaplPlayerHost(&host);
    ServiceScope scope;
    ide::targetviews::installStaplPlayer(scope);
    SimulatedJTAGTarget chain({SimulatedJTAGTarget::Device{}});
    STAPLParser::setCurrentTarget([&chain] {
        STAPLCurrentTarget current;
        current.present = current.connected = true;
        current.jtag = &chain;
        return current;
    });
    const QString looping =
        QStringLiteral("ACTION A = P;\nPROCEDURE P;\nPRINT \"looping\";\nL: STATE IDLE;\nGOTO L;\nENDPROC;\n");

    for (const bool workerGoes : {false, true}) {
        SCOPED_TRACE(workerGoes ? "the worker goes during the run" : "stopped from another thread");
        if (!host.worker)
            host.worker = std::make_unique<TargetWorker>();
        // The run is handed over: the window's thread is back at once, the program still looping.
        ASSERT_TRUE(ide::targetviews::runStaplScript(QStringLiteral("/work/chain/loop.jam"), looping));
        EXPECT_TRUE(ide::targetviews::staplRunOut());
        ASSERT_TRUE(host.pane) << "the pane is made on the window's thread before the run";
        waitFor([&] { return hasRow(rowsOf(host.pane), QStringLiteral("looping")); });
        EXPECT_TRUE(host.worker->busy());

        // A second run meanwhile is refused, the pane left to the first.
        const int told = host.status.size();
        EXPECT_TRUE(ide::targetviews::runStaplScript(QStringLiteral("/work/chain/other.stp"), looping));
        ASSERT_EQ(host.status.size(), told + 1);
        EXPECT_EQ(host.status.last(), QStringLiteral("A STAPL program is running: stop it before running another"));
        EXPECT_FALSE(rowsOf(host.pane).contains(QStringLiteral("Parsing STAPL Script \"other.stp\"")));

        if (workerGoes) {
            // Closing the solution or exiting: the worker's end stops the program and waits for it.
            host.worker.reset();
            EXPECT_FALSE(ide::targetviews::staplRunOut()) << "the player is free once the worker has gone";
            continue;
        }
        std::thread([&] { host.worker->askToStop(); }).join();
        waitFor([] { return !ide::targetviews::staplRunOut(); });
        const QStringList rows = rowsOf(host.pane);
        EXPECT_TRUE(hasRow(rows, QStringLiteral("Execution cancelled"))) << rows.join('\n').toStdString();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [](const QString &row) { return row.startsWith(QStringLiteral("Executing script")); }))
            << rows.join('\n').toStdString();
    }

    // After both, a run is taken again and ends by itself.
    host.worker = std::make_unique<TargetWorker>();
    ASSERT_TRUE(ide::targetviews::runStaplScript(
        QStringLiteral("/work/chain/once.stp"), QStringLiteral("ACTION A = P; PROCEDURE P; PRINT \"once\"; ENDPROC;")));
    waitFor([] { return !ide::targetviews::staplRunOut(); });
    const QStringList rows = rowsOf(host.pane);
    EXPECT_EQ(rows.first(), QStringLiteral("Parsing STAPL Script \"once.stp\""));
    EXPECT_TRUE(hasRow(rows, QStringLiteral("once"))) << rows.join('\n').toStdString();
    EXPECT_FALSE(hasRow(rows, QStringLiteral("Execution cancelled")));

    STAPLParser::setCurrentTarget({});
    scope.clear();
    ide::targetviews::setStaplPlayerHost(nullptr);
}

} // namespace
