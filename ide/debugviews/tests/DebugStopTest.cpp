// A stop as the views follow it, over a recording host and the debugger on the simulator
// stopped in views.c: the order in which a stop tells the views and shows itself again, the
// selector's rows against gdb-multiarch's backtrace on qemu-system-arm, Frame Up and Down at the
// ends, auto-step's steps and its end, the data tips, and the sources' lookup asking the host.
#include "debugger/symdbgif.h"
#include "foundation/HException.h"
#include "ide/debugviews/DebugStop.h"
#include "ide/debugviews/DebugTips.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "tests/common/TestUtil.h"
#include "tests/common/Waiting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using ide::debugviews::DebugStop;
using ide::debugviews::DebugStopHost;

namespace {

// Notes each question in order; answers as a window stopped (or in the state given) over the
// debugger given.
struct RecordingStopHost : DebugStopHost
{
    SymbolicDebuggerInterface *d = nullptr;
    int runState = Stopped;
    QStringList notes;
    QStringList rows;
    bool commandOn = true;
    std::function<void()> step;
    Path solution;
    QStringList global;
    Path chosen;
    bool ignore = false;
    bool askNoMore = false;
    // The editors a frame is shown in (null: none found); markers only, never used as widgets.
    QWidget *sourceEditor = nullptr;
    QWidget *disassemblyEditor = nullptr;
    Path shownSource;
    bool disassemblyFocused = false;
    int chooses = 0;
    int asks = 0;

    void note(const QString &text) { notes << text; }
    SymbolicDebuggerInterface *debugger() const override { return d; }
    int state() const override { return runState; }
    void showRunning() override
    {
        runState = Running;
        note(QStringLiteral("running"));
    }
    void showStopped() override
    {
        runState = Stopped;
        note(QStringLiteral("stopped"));
    }
    void showState() override { note(QStringLiteral("state shown")); }
    void showDebugPerspective() override { note(QStringLiteral("debug perspective")); }
    void markHitBreakpoints() override { note(QStringLiteral("breakpoints hit")); }
    void invalidateCalls() override { note(QStringLiteral("calls read")); }
    void selectCall(int index) override { note(QStringLiteral("calls select %1").arg(index)); }
    void clearCalls() override { note(QStringLiteral("calls cleared")); }
    void sameAutos() override { note(QStringLiteral("autos")); }
    void invalidateThreads() override { note(QStringLiteral("threads")); }
    void selectInViews(int state, int call) override { note(QStringLiteral("views %1 %2").arg(state).arg(call)); }
    void invalidateDisplayWindows() override { note(QStringLiteral("display windows")); }
    void invalidateViews() override { note(QStringLiteral("views read")); }
    void refreshStaleDisassembly() override { note(QStringLiteral("disassembly")); }
    void fillFrameSelector(const QStringList &list) override
    {
        rows = list;
        note(QStringLiteral("selector %1 rows").arg(list.size()));
    }
    void setFrameSelectorItem(int item) override { note(QStringLiteral("selector item %1").arg(item)); }
    void setFrameSelectorStatus(const QString &text) override { note(QStringLiteral("selector says ") + text); }
    void enableFrameCommands(bool up, bool down) override
    {
        note(QStringLiteral("frame commands up %1 down %2").arg(int(up)).arg(int(down)));
    }
    bool byInstruction() const override { return disassemblyFocused; }
    void clearExecutionLines() override { note(QStringLiteral("execution lines cleared")); }
    QWidget *disassemblyAt(unsigned) override
    {
        note(QStringLiteral("disassembly placed"));
        return disassemblyEditor;
    }
    QWidget *sourceAt(const QString &, const Path &recorded, int line, Path &shownFile) override
    {
        note(QStringLiteral("source %1:%2").arg(QFileInfo(recorded.osPathQString()).fileName()).arg(line));
        shownFile = sourceEditor ? shownSource : Path();
        return sourceEditor;
    }
    void bringForward(QWidget *editor) override
    {
        note(editor == sourceEditor ? QStringLiteral("source forward") : QStringLiteral("disassembly forward"));
    }
    void invalidateSymbols() override { note(QStringLiteral("symbols read")); }
    bool autoStepCommandOn() const override { return commandOn; }
    void uncheckAutoStep() override { note(QStringLiteral("auto step unchecked")); }
    void stepInto(bool byInstruction) override
    {
        note(QStringLiteral("step into%1").arg(byInstruction ? QStringLiteral(" by instruction") : QString()));
        if (step)
            step();
    }
    void showError(const QString &text) override { note(QStringLiteral("error ") + text); }
    Path solutionFile(const Path &) const override { return solution; }
    QString expandMacros(const QString &entry) const override
    {
        return QString(entry).replace(QStringLiteral("$(Moved)"), QStringLiteral("moved"));
    }
    QStringList globalSearchPath() const override { return global; }
    Path chooseSourceFile(const Path &) override
    {
        ++chooses;
        note(QStringLiteral("locate asked"));
        return chosen;
    }
    bool askIgnoreSource(const Path &, bool &noMore) override
    {
        ++asks;
        noMore = askNoMore;
        return ignore;
    }
};

// The host installed for a test's length.
struct Installed
{
    explicit Installed(DebugStopHost *host) { ide::debugviews::setDebugStopHost(host); }
    ~Installed() { ide::debugviews::setDebugStopHost(nullptr); }
};

// The function of a selector's row: its text before the parameters, without a return type.
QString functionOfRow(const QString &row)
{
    return session::bareName(row.left(row.indexOf(QLatin1Char('('))));
}

} // namespace

// At the stop in inspect() the views are told in order, the selector's rows are the frames of
// gdb's backtrace outermost first, and the innermost frame is selected and shown.
TEST(DebugStop, AStopTellsTheViewsInOrderAndSelectsTheInnermostFrame)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    RecordingStopHost host;
    host.d = &s.sim->debugger;
    Installed installed(&host);
    DebugStop stop;
    stop.showStop();
    const int n = host.d->numcalls();
    ASSERT_GE(n, 2);
    const QStringList order = {QStringLiteral("breakpoints hit"),
                               QStringLiteral("calls read"),
                               QStringLiteral("autos"),
                               QStringLiteral("selector 0 rows"),
                               QStringLiteral("selector %1 rows").arg(n),
                               QStringLiteral("views 3 0"),
                               QStringLiteral("calls select 0"),
                               QStringLiteral("selector item %1").arg(n - 1),
                               QStringLiteral("frame commands up 1 down 0"),
                               QStringLiteral("execution lines cleared"),
                               QStringLiteral("disassembly placed"),
                               QStringLiteral("source views.c:%1").arg(views::lineOf(QStringLiteral("c"),
                                                                                     QStringLiteral("inspect-body"))),
                               QStringLiteral("display windows"),
                               QStringLiteral("threads")};
    EXPECT_EQ(host.notes, order);
    EXPECT_EQ(stop.selectedCall(), 0);
    EXPECT_EQ(stop.selectedFrame(), host.d->getFrame(0));

    const auto theirs = views::askGdb(QStringLiteral("c"), QStringLiteral("inspect-body"), {{}});
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_GE(theirs[0].frames.size(), 2u);
    ASSERT_EQ(host.rows.size(), n);
    for (int frame = 0; frame < n && size_t(frame) < theirs[0].frames.size(); ++frame)
        EXPECT_EQ(functionOfRow(host.rows[debugtips::itemOfFrame(n, frame)]), theirs[0].frames[size_t(frame)].function)
            << "frame " << frame << ": " << host.rows[debugtips::itemOfFrame(n, frame)].toStdString();
    // The innermost frame's row has its parameters, as the call stack's settings ask by
    // default (names and values).
    EXPECT_TRUE(host.rows.last().contains(QLatin1Char('='))) << host.rows.last().toStdString();

    // A row chosen: its frame. The outermost row is the outermost frame.
    host.notes.clear();
    stop.selectorItemChosen(0);
    EXPECT_EQ(stop.selectedCall(), n - 1);
    EXPECT_EQ(stop.selectedFrame(), host.d->getFrame(n - 1));
    EXPECT_TRUE(host.notes.contains(QStringLiteral("frame commands up 0 down 1"))) << host.notes.join(", ").toStdString();
}

// A frame is shown in its source and its disassembly: which of them comes forward follows the
// focus and what was found, and the source found holds the execution line.
TEST(DebugStop, AFrameComesForwardInItsSourceOrItsDisassembly)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    const int line = views::lineOf(QStringLiteral("c"), QStringLiteral("inspect-body"));
    static char sourceMarker, disassemblyMarker;
    QWidget *const source = reinterpret_cast<QWidget *>(&sourceMarker);
    QWidget *const disassembly = reinterpret_cast<QWidget *>(&disassemblyMarker);
    struct Case
    {
        const char *name;
        bool focused;
        bool sourceFound;
        bool disassemblyThere;
        const char *forward; // the last note: what came forward, or "" for nothing
    };
    const Case cases[] = {
        {"the source", false, true, true, "source forward"},
        {"the disassembly while it has the focus", true, true, true, "disassembly forward"},
        {"the source when no disassembly is placed", true, true, false, "source forward"},
        {"nothing when the source is not found", false, false, true, ""},
        {"the disassembly with the focus, the source not found", true, false, true, "disassembly forward"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStopHost host;
        host.d = &s.sim->debugger;
        host.disassemblyFocused = c.focused;
        host.sourceEditor = c.sourceFound ? source : nullptr;
        host.disassemblyEditor = c.disassemblyThere ? disassembly : nullptr;
        host.shownSource = Path(QStringLiteral("/work/here/views.c"));
        Installed installed(&host);
        DebugStop stop;
        stop.setExecutionPoint(Path(QStringLiteral("/work/old.c")), 3);
        stop.showFrame(host.d->getFrame(0));
        QStringList expected{QStringLiteral("execution lines cleared"), QStringLiteral("disassembly placed"),
                             QStringLiteral("source views.c:%1").arg(line)};
        if (*c.forward)
            expected << QString::fromLatin1(c.forward);
        EXPECT_EQ(host.notes, expected);
        EXPECT_EQ(stop.executionLineIn(Path(QStringLiteral("/work/here/views.c"))), c.sourceFound ? line : 0);
        EXPECT_EQ(stop.executionLineIn(Path(QStringLiteral("/work/old.c"))), 0) << "the old execution point goes";
    }
    // No frame: only the execution lines go.
    RecordingStopHost host;
    host.d = &s.sim->debugger;
    Installed installed(&host);
    DebugStop stop;
    stop.showFrame(nullptr);
    EXPECT_EQ(host.notes, QStringList{QStringLiteral("execution lines cleared")});
}

// Shown again after the target's reads, the stop keeps the frame the user selected: the rows
// are made again with that frame's row current, and its source is not brought forward again.
// Not stopped, nothing is shown again.
TEST(DebugStop, AStopShownAgainKeepsTheSelectedFrame)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    RecordingStopHost host;
    host.d = &s.sim->debugger;
    Installed installed(&host);
    DebugStop stop;
    stop.showStop();
    const int n = host.d->numcalls();
    stop.setCall(1);
    host.notes.clear();
    stop.showStopAgain();
    EXPECT_EQ(host.notes, (QStringList{QStringLiteral("selector 0 rows"), QStringLiteral("selector %1 rows").arg(n),
                                       QStringLiteral("selector item %1").arg(debugtips::itemOfFrame(n, 1)),
                                       QStringLiteral("calls read"), QStringLiteral("views read"),
                                       QStringLiteral("display windows"), QStringLiteral("disassembly")}));
    EXPECT_EQ(stop.selectedCall(), 1);
    EXPECT_EQ(stop.selectedFrame(), host.d->getFrame(1));

    host.notes.clear();
    host.runState = DebugStopHost::Running;
    stop.showStopAgain();
    EXPECT_TRUE(host.notes.isEmpty()) << host.notes.join(", ").toStdString();
}

// Frame Up and Frame Down walk the frames and stop at the ends: at the innermost frame Down,
// and at the outermost Up, leave the selection (and the views) as they are. A selection that is
// no frame clears the views, and the selector says why for each run state.
TEST(DebugStop, FrameUpAndDownStopAtTheEnds)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("recurse-base"));
    ASSERT_TRUE(s.stopped);
    RecordingStopHost host;
    host.d = &s.sim->debugger;
    Installed installed(&host);
    DebugStop stop;
    stop.showStop();
    const int n = host.d->numcalls();
    ASSERT_GE(n, 3);

    host.notes.clear();
    stop.frameDown();
    EXPECT_TRUE(host.notes.isEmpty()) << host.notes.join(", ").toStdString();
    EXPECT_EQ(stop.selectedFrame(), host.d->getFrame(0));
    for (int frame = 1; frame < n; ++frame) {
        host.notes.clear();
        stop.frameUp();
        ASSERT_EQ(stop.selectedCall(), frame);
        EXPECT_EQ(stop.selectedFrame(), host.d->getFrame(frame));
        EXPECT_TRUE(host.notes.contains(
            QStringLiteral("frame commands up %1 down 1").arg(int(frame + 1 < n))))
            << host.notes.join(", ").toStdString();
    }
    host.notes.clear();
    stop.frameUp();
    EXPECT_TRUE(host.notes.isEmpty()) << host.notes.join(", ").toStdString();
    EXPECT_EQ(stop.selectedCall(), n - 1);
    EXPECT_EQ(stop.selectedFrame(), host.d->getFrame(n - 1));
    stop.frameDown();
    EXPECT_EQ(stop.selectedCall(), n - 2);

    struct Case
    {
        int state;
        int index;
        const char *says;
    };
    const Case cases[] = {
        {DebugStopHost::Stopped, -1, "No calls"},
        {DebugStopHost::Stopped, n, "No calls"},
        {DebugStopHost::Running, 0, "Running..."},
        {DebugStopHost::Idle, 0, "Not debugging"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        host.runState = c.state;
        host.notes.clear();
        stop.setCall(c.index);
        EXPECT_EQ(stop.selectedFrame(), nullptr);
        EXPECT_EQ(host.notes,
                  (QStringList{QStringLiteral("views %1 -1").arg(c.state), QStringLiteral("calls cleared"),
                               QStringLiteral("threads"), QStringLiteral("selector says ") + QLatin1String(c.says),
                               QStringLiteral("selector 0 rows")}));
    }
}

// Auto-step: each stop found asks for the next step once it has been shown; the step's failure
// is told and ends it, and so does the command unchecked or the session's end.
TEST(DebugStop, AutoStepStepsAfterEachShownStopUntilItEnds)
{
    RecordingStopHost host;
    Installed installed(&host);
    DebugStop stop;

    // A first stop brings the debug perspective; a stop in a session does not.
    host.runState = DebugStopHost::Idle;
    stop.stopFound();
    EXPECT_EQ(host.notes, (QStringList{QStringLiteral("debug perspective"), QStringLiteral("stopped")}));
    host.notes.clear();
    stop.stopFound();
    EXPECT_EQ(host.notes, QStringList{QStringLiteral("stopped")});

    // Three steps, each after the stop it ends in has been shown; then the command is
    // unchecked and the next stop ends auto-step.
    int steps = 0;
    host.step = [&] { ++steps; };
    host.notes.clear();
    stop.startAutoStep();
    EXPECT_EQ(host.notes, (QStringList{QStringLiteral("running"), QStringLiteral("step into")}));
    for (int i = 2; i <= 3; ++i) {
        stop.stopFound();
        DRAVO_WAIT_EQ(steps, i);
    }
    host.commandOn = false;
    host.notes.clear();
    stop.stopFound();
    DRAVO_WAIT_TRUE(!stop.autoStep());
    EXPECT_EQ(host.notes, (QStringList{QStringLiteral("stopped"), QStringLiteral("state shown")}));
    EXPECT_EQ(steps, 3);

    // A failing step (either kind of failure) is told and ends auto-step with the program
    // stopped.
    host.commandOn = true;
    const std::function<void()> failures[] = {
        [] { throw QStringLiteral("Cannot single step: read failed"); },
        [] { throw HException(QStringLiteral("Cannot single step: read failed")); },
    };
    for (const auto &failure : failures) {
        host.step = failure;
        host.notes.clear();
        stop.startAutoStep();
        EXPECT_FALSE(stop.autoStep());
        EXPECT_EQ(host.notes, (QStringList{QStringLiteral("running"), QStringLiteral("step into"),
                                           QStringLiteral("error Cannot single step: read failed"),
                                           QStringLiteral("auto step unchecked"), QStringLiteral("stopped")}));
    }

    // The session's end: no step follows the stop shown last.
    host.step = [&] { ++steps; };
    stop.startAutoStep();
    EXPECT_EQ(steps, 4);
    stop.stopFound();
    stop.sessionEnded();
    host.runState = DebugStopHost::Idle;
    // A timer asked after the stop's comes after it.
    bool after = false;
    QTimer::singleShot(25, [&] { after = true; });
    DRAVO_WAIT_TRUE(after);
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(stop.autoStep());
}

// A data tip is the word's value in the selected frame, and none for a word that is no
// expression there or while no program is under the debugger.
TEST(DebugStop, ADataTipIsTheWordsValueInTheSelectedFrame)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    RecordingStopHost host;
    host.d = &s.sim->debugger;
    Installed installed(&host);
    DebugStop stop;
    EXPECT_TRUE(stop.dataTip(Path(views::source(QStringLiteral("c"))), 1, QStringLiteral("col")).isNull())
        << "no frame selected yet";
    stop.showStop();
    const Path file(views::source(QStringLiteral("c")));
    const int line = views::lineOf(QStringLiteral("c"), QStringLiteral("inspect-body"));
    const QString tip = stop.dataTip(file, line, QStringLiteral("col"));
    EXPECT_TRUE(tip.startsWith(QStringLiteral("  col = "))) << tip.toStdString();
    EXPECT_GT(tip.size(), QStringLiteral("  col =   ").size());
    EXPECT_TRUE(stop.dataTip(file, line, QStringLiteral("no_such_name")).isNull());
    host.runState = DebugStopHost::Idle;
    EXPECT_TRUE(stop.dataTip(file, line, QStringLiteral("col")).isNull());
}

// The sources' lookup asks the installed host: the solution's file, the global search path
// with its macros expanded, and the user, once, for a file found nowhere; the user's answer
// "ignore" holds for the session and a file chosen is remembered in the map.
TEST(DebugStop, TheSourcesLookupAsksTheHost)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString moved = dir.path() + QStringLiteral("/moved");
    ASSERT_TRUE(QDir().mkpath(moved));
    dravo::test::writeFile(moved + QStringLiteral("/prog.c"), "int main(void) { return 0; }\n");
    const Path recorded(QStringLiteral("/no/such/build/prog.c"));

    struct Case
    {
        const char *what;
        std::function<void(RecordingStopHost &)> arrange;
        QString found;
        int chooses;
    };
    const Case cases[] = {
        {"by the solution", [&](RecordingStopHost &h) { h.solution = Path(moved + QStringLiteral("/prog.c")); },
         moved + QStringLiteral("/prog.c"), 0},
        {"by the global search path, its macros expanded",
         [&](RecordingStopHost &h) { h.global = {dir.path() + QStringLiteral("/$(Moved)")}; },
         moved + QStringLiteral("/prog.c"), 0},
        {"by the user", [&](RecordingStopHost &h) { h.chosen = Path(moved + QStringLiteral("/prog.c")); },
         moved + QStringLiteral("/prog.c"), 1},
        {"nowhere, ignored from then on", [](RecordingStopHost &h) { h.ignore = true; }, QString(), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingStopHost host;
        c.arrange(host);
        Installed installed(&host);
        DebugStop stop;
        stop.sourceLookup().setUseMatchingRoots(false);
        EXPECT_EQ(stop.sourceLookup().sourcePath(recorded).osPathQString(), c.found);
        // Asked again, the answer stands without another question.
        EXPECT_EQ(stop.sourceLookup().sourcePath(recorded).osPathQString(), c.found);
        EXPECT_EQ(host.chooses, c.chooses);
    }

    // Without a host: the recorded file itself, and no question.
    DebugStop alone;
    EXPECT_EQ(alone.sourceLookup().sourcePath(Path(moved + QStringLiteral("/prog.c"))).osPathQString(),
              moved + QStringLiteral("/prog.c"));
    EXPECT_TRUE(alone.sourceLookup().sourcePath(recorded).isEmpty());

    // "Do not ask again": the next missing file is not asked for; the session's end asks again.
    RecordingStopHost host;
    host.askNoMore = true;
    Installed installed(&host);
    DebugStop stop;
    stop.sourceLookup().setUseMatchingRoots(false);
    EXPECT_TRUE(stop.sourceLookup().sourcePath(recorded).isEmpty());
    EXPECT_TRUE(stop.sourceLookup().promptSuppressed());
    EXPECT_TRUE(stop.sourceLookup().sourcePath(Path(QStringLiteral("/no/such/build/other.c"))).isEmpty());
    EXPECT_EQ(host.chooses, 1);
    stop.sessionEnded();
    EXPECT_FALSE(stop.sourceLookup().promptSuppressed());
    EXPECT_TRUE(stop.sourceLookup().sourcePath(Path(QStringLiteral("/no/such/build/third.c"))).isEmpty());
    EXPECT_EQ(host.chooses, 2);
}

// Show Next Statement and symbols loaded or unloaded find the frames again and show the stop as
// a new one (the innermost frame selected again); the Symbols window reads the files first.
TEST(DebugStop, ShowNextStatementAndChangedSymbolsShowTheStopAgain)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    RecordingStopHost host;
    host.d = &s.sim->debugger;
    Installed installed(&host);
    DebugStop stop;
    stop.showStop();
    const QStringList shown = host.notes;
    stop.setCall(1);
    host.notes.clear();
    stop.locateAgain();
    EXPECT_EQ(host.notes, shown);
    EXPECT_EQ(stop.selectedCall(), 0);
    EXPECT_EQ(stop.selectedFrame(), host.d->getFrame(0));

    stop.setCall(1);
    host.notes.clear();
    stop.symbolsChanged();
    EXPECT_EQ(host.notes, QStringList{QStringLiteral("symbols read")} + shown);
    EXPECT_EQ(stop.selectedFrame(), host.d->getFrame(0));
}

// A load address is an expression of the selected frame: a global's address is where
// arm-none-eabi-nm puts it; what is no address is refused with the reason.
TEST(DebugStop, ALoadAddressIsAnExpressionOfTheSelectedFrame)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    RecordingStopHost host;
    Installed installed(&host);
    DebugStop stop;
    unsigned address = 0;
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(stop.loadAddress(QStringLiteral("0x100"), address, error)) << "no debugger";
    EXPECT_TRUE(error.isEmpty());
    host.d = &s.sim->debugger;
    stop.showStop();

    const dravo::test::ToolResult nm =
        dravo::test::runTool(QStringLiteral("arm-none-eabi-nm"), {views::program(QStringLiteral("c"))});
    ASSERT_EQ(nm.exitCode, 0) << nm.err.toStdString();
    bool ok = false;
    unsigned sink = 0;
    for (const QByteArray &line : nm.out.split('\n'))
        if (line.endsWith(" sink"))
            sink = line.left(8).toUInt(&ok, 16);
    ASSERT_TRUE(ok) << "nm lists no sink";

    struct Case
    {
        const char *text;
        bool valid;
        unsigned address;
    };
    const Case cases[] = {
        {"0x20000 + 0x10", true, 0x20010},
        {"&sink", true, sink},
        {"no_such_name", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        address = 0;
        EXPECT_EQ(stop.loadAddress(QString::fromLatin1(c.text), address, error), c.valid);
        if (c.valid) {
            EXPECT_EQ(address, c.address);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// The loaded symbol file a chosen file is: the same name, or the same file by another spelling
// or through a link; another file is none of them.
TEST(DebugStop, TheLoadedSymbolFileAChosenFileIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elf = dir.path() + QStringLiteral("/prog.elf");
    const QString other = dir.path() + QStringLiteral("/other.elf");
    dravo::test::writeFile(elf, "ELF");
    dravo::test::writeFile(other, "ELF");
    const QString link = dir.path() + QStringLiteral("/link.elf");
    ASSERT_TRUE(QFile::link(elf, link));
    const QStringList loaded = {QStringLiteral("/no/such/first.elf"), elf};
    struct Case
    {
        QString chosen;
        QString name;
    };
    const Case cases[] = {
        {elf, elf},
        {dir.path() + QStringLiteral("/./prog.elf"), elf},
        {link, elf},
        {QStringLiteral("/no/such/first.elf"), QStringLiteral("/no/such/first.elf")},
        {other, QString()},
        {dir.path() + QStringLiteral("/missing.elf"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DebugStop::loadedName(loaded, c.chosen), c.name) << c.chosen.toStdString();
    EXPECT_TRUE(DebugStop::loadedName({}, elf).isNull());
}

// The execution line a source editor shows when it is opened: the stop's line in the stop's
// file while the program is stopped, none elsewhere or otherwise.
TEST(DebugStop, AnEditorOpenedAtTheStopShowsItsExecutionLine)
{
    RecordingStopHost host;
    Installed installed(&host);
    DebugStop stop;
    const Path file(QStringLiteral("/work/prog/main.c"));
    EXPECT_EQ(stop.executionLineIn(file), 0);
    stop.setExecutionPoint(file, 12);
    EXPECT_EQ(stop.executionLineIn(file), 12);
    EXPECT_EQ(stop.executionLineIn(Path(QStringLiteral("/work/prog/other.c"))), 0);
    host.runState = DebugStopHost::Running;
    EXPECT_EQ(stop.executionLineIn(file), 0);
    host.runState = DebugStopHost::Stopped;
    stop.setExecutionPoint(Path(), 5);
    EXPECT_EQ(stop.executionLineIn(Path()), 0);
    EXPECT_EQ(stop.executionLineIn(file), 0);
}

// Without a window's host a stop shows nothing and selects no frame.
TEST(DebugStop, WithoutAHostAStopShowsNothing)
{
    DebugStop stop;
    stop.showStop();
    stop.stopFound();
    stop.frameUp();
    EXPECT_EQ(stop.selectedFrame(), nullptr);
    EXPECT_EQ(stop.selectedCall(), 0);
    EXPECT_TRUE(stop.dataTip(Path(QStringLiteral("/no/such.c")), 1, QStringLiteral("x")).isNull());
}

TEST(DebugTips, WordIsEscapedInTheRichText)
{
    EXPECT_EQ(debugtips::dataTip(QStringLiteral("count"), QStringLiteral("5")), QStringLiteral("  count = 5  "));
    EXPECT_EQ(debugtips::dataTip(QStringLiteral("a<b>&c"), QStringLiteral("1")), QStringLiteral("  a&lt;b&gt;&amp;c = 1  "));
    const QString tip = debugtips::extendedDataTip(QStringLiteral("x<i>"), QStringLiteral("<tr><td>5</td></tr>"));
    EXPECT_TRUE(tip.contains(QStringLiteral("<u>x&lt;i&gt;</u>")));
    EXPECT_FALSE(tip.contains(QStringLiteral("x<i>")));
    EXPECT_TRUE(tip.endsWith(QStringLiteral("<tr><td>5</td></tr></table>")));
}

TEST(DebugTips, SelectorListsTheOutermostFrameFirst)
{
    EXPECT_EQ(debugtips::frameOfItem(5, 0), 4);
    EXPECT_EQ(debugtips::frameOfItem(5, 4), 0);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(debugtips::frameOfItem(5, debugtips::itemOfFrame(5, frame)), frame);
    EXPECT_EQ(debugtips::unknownFunction(QStringLiteral("0x00000100")), QStringLiteral("Unknown function at 0x00000100"));
}

