// The debug commands of the main window over a debug session on the simulator target, compared
// with gdb-multiarch on qemu-system-arm (mps2-an385, Cortex-M3) for the same ELF: where "run to
// main", "step into", "step over" and "step out" stop, the registers and the call stack; the
// call-frame selector, the selected frame, data tips, the source editor of the stop, Quick
// Watch values and the cycle counter and interrupt commands.
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"

#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/FixtureSupport.h"
#include "debugger/tests/SessionSupport.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/debugviews/VariableTrees.h"
#include "ide/dialogs/QuickWatchDialog.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/debugviews/DebugSourceLookup.h"
#include "target/TargetInterface.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/OmbrelComboAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/TextIconLabel.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace dravo::test;

namespace {

const QString programSource = QStringLiteral(DRAVO_SOURCE_DIR "/ide/mainwindow/tests/data/debugcmd.c");

QString buildProgram()
{
    fixtures::Fixture f;
    f.name = QStringLiteral("mainwindow-debugcmd");
    f.sources = {QStringLiteral("../../../ide/mainwindow/tests/data/debugcmd.c")};
    f.flags = {"-mcpu=cortex-m3", "-mthumb", "-O0", "-gdwarf-4", "-nostartfiles"};
    f.linkFlags = {"-T", QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.ld")};
    return fixtures::build(f);
}

session::Board an385()
{
    return {QStringLiteral("mps2-an385"), QStringLiteral("cortex-m3"), 0x20000000, 0x10000,
            QStringLiteral("r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 r12 sp lr pc")};
}

const QStringList registerNames = QStringLiteral("r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 r12 sp lr pc").split(' ');

// The target side as the tests need it: the debugger on the simulator, started the way the
// start modes say (reset, load, stop at the entry point; 11 runs to main), polled by a 1 ms
// timer that reports the stop to the window.
class SimulatorDebugWindow : public ARMDravoOmbrelWindow
{
public:
    SimulatorDebugWindow()
    {
        m_poll.setInterval(1);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
    }
    ~SimulatorDebugWindow() override
    {
        debugViewsHostInstance()->setDebugger(nullptr);
        debugViewsHostInstance()->setState(DebugViewsHost::Idle);
    }

    QString elf;
    std::unique_ptr<session::SimulatorDebugSession> sim;
    QList<int> startModes;
    int steps = 0;

    void startDebugging(ProjectElement *element, const QString &configuration, int flags) override
    {
        startModes << flags;
        // One simulator at a time: the old one goes before the new one is made.
        debugViewsHostInstance()->setDebugger(nullptr);
        setTargetInterface(nullptr);
        sim.reset();
        sim = std::make_unique<session::SimulatorDebugSession>("CortexM3", elf);
        debugViewsHostInstance()->setDebugger(&sim->debugger);
        setTargetInterface(sim->sim.target.get());
        debugStart(element, configuration);
        // The simulator runs within go: every start that does not stop at the entry stops at
        // main's first line (the program ends in an endless loop).
        if (!(flags & 4)) {
            const int line = session::lineIn(programSource, QStringLiteral("main-first"));
            sim->debugger.setBreakpoint(QString(), Path(programSource), line, 0, false, true, "Stop", QString());
        }
        m_stopped = sim->debugger.start(QString(), (flags & 4) != 0);
        m_poll.start();
    }
    void debugGo() override
    {
        m_stopped = false;
        sim->debugger.go();
        m_poll.start();
    }
    void debugStep(bool into, bool byInstruction) override
    {
        ++steps;
        m_stopped = false;
        if (into)
            sim->debugger.stepinto(byInstruction);
        else
            sim->debugger.stepover(byInstruction);
        m_poll.start();
    }
    void debugStepOut(Frame *caller) override
    {
        m_stopped = false;
        sim->debugger.stepout(caller);
        m_poll.start();
    }
    void debugBreak() override { sim->debugger.stop(); }

private:
    void poll()
    {
        if (!m_stopped)
            m_stopped = sim->debugger.isStopped();
        if (m_stopped) {
            m_poll.stop();
            onBreakpoint();
        }
    }
    QTimer m_poll;
    bool m_stopped = false;
};

// A number as gdb prints it and as the views show it in any radix ("4", "0x00000004"); a
// comparison is 1 in gdb's C and "true" here.
qlonglong number(const QString &text)
{
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 0);
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

class DebugCommandsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        elf = buildProgram();
        ASSERT_FALSE(elf.isEmpty());
        auto w = std::make_unique<SimulatorDebugWindow>();
        debug = w.get();
        debug->elf = elf;
        window = std::move(w);
        qApp->installEventFilter(window.get());
        window->makeConnections();
        window->setDisplayEnabled(true);
        window->resize(1000, 700);
    }
    void TearDown() override
    {
        debug = nullptr;
        MainWindowFixture::TearDown();
    }

    // Runs the event loop until the program stopped (the poll reported it).
    bool waitStopped()
    {
        QElapsedTimer clock;
        clock.start();
        while (window->state() != Stopped && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return window->state() == Stopped;
    }

    // A command of the table, enabled, activated as the menu does.
    void trigger(const char *name)
    {
        OmbrelAction *a = ::actions->command(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(::actions->isHandled(QString::fromLatin1(name))) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }

    unsigned reg(const QString &name)
    {
        unsigned long long value = 0;
        ARMDebugger &d = debug->sim->debugger;
        EXPECT_TRUE(d.getRegisterValue(d.getFrame(0), d.getRegisterNumber(name), 4, true, value)) << name.toStdString();
        return unsigned(value);
    }

    // The stop against gdb's: registers, then frames (function, file and line; the pc of frame 0).
    void compareStop(const session::StopRecord &theirs)
    {
        for (const QString &name : registerNames) {
            auto it = theirs.registers.find(name);
            ASSERT_NE(it, theirs.registers.end()) << name.toStdString();
            EXPECT_EQ(reg(name), it->second) << name.toStdString();
        }
        std::set<QString> seen;
        session::compareFrames(theirs, session::framesOf(debug->sim->debugger), seen);
    }

    QString elf;
    SimulatorDebugWindow *debug = nullptr;
};

// Every debug command of this window reaches its slot once the connections are made.
TEST_F(DebugCommandsTest, CommandsAreWired)
{
    for (const char *name : {"Debug.StartActive", "DebugStepIntoActive", "DebugResetActive", "DebugAttachActive",
                             "DebugExecuteActive", "DebugDownloadActive", "DebugVerifyActive", "DebugStart",
                             "DebugStepIntoSelected", "DebugReset", "DebugAttach", "DebugExecute", "DebugVerify",
                             "Debug.RunToMain", "Debug.Go", "Debug.Continue", "Debug.Break", "Debug.StepInto",
                             "Debug.StepOver", "Debug.StepOut", "Debug.AutoStep", "Debug.RunToCursor",
                             "Debug.SetNextStatement", "Debug.SwitchDebugMode", "Debug.FrameUp", "Debug.FrameDown",
                             "Debug.ShowNextStatement", "DebugLocate", "DebugLoadSymbols", "DebugUnLoadSymbols",
                             "DebugEditFileSearchPaths"})
        EXPECT_TRUE(::actions->isHandled(QString::fromLatin1(name))) << name;
    // Not debugging: the selector says so.
    EXPECT_EQ(window->callFrameSelector()->count(), 0);
    EXPECT_EQ(window->selectedFrame(), nullptr);
}

// The start commands and their modes; Go starts the active project while Debug.StartActive
// is enabled, even when Debug.Continue is enabled too.
TEST_F(DebugCommandsTest, StartCommandsPassTheirModes)
{
    const struct {
        const char *slot;
        int mode;
    } cases[] = {
        {"debugStartActiveClicked", 3}, {"debugStepIntoActiveClicked", 7}, {"debugResetActiveClicked", 1},
        {"debugAttachActiveClicked", 0}, {"debugStartSelectedClicked", 3}, {"debugStepIntoSelectedClicked", 7},
        {"debugResetSelectedClicked", 1}, {"debugAttachSelectedClicked", 0}, {"debugRunToMainClicked", 11},
        {"debugStepOverClicked", 11},
    };
    for (const auto &c : cases) {
        debug->startModes.clear();
        window->debugStop();
        ASSERT_EQ(window->state(), Idle);
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), c.slot)) << c.slot;
        EXPECT_EQ(debug->startModes, QList<int>{c.mode}) << c.slot;
        ASSERT_TRUE(waitStopped()) << c.slot;
    }
    debug->startModes.clear();
    ::actions->command(QStringLiteral("Debug.StartActive"))->setEnabled(true);
    ASSERT_TRUE(::actions->command(QStringLiteral("Debug.Continue"))->isEnabled());
    window->debugGoClicked();
    EXPECT_EQ(debug->startModes, QList<int>{3});
    ASSERT_TRUE(waitStopped());
}

// Auto-step steps until Break, one step per turn of the window's own event loop: switching it
// on returns at once (the command runs no loop of its own, so nothing the user does meanwhile
// runs inside it), and Break switches it off.
TEST_F(DebugCommandsTest, AutoStepRunsUntilBreak)
{
    window->debugRunToMainClicked();
    ASSERT_TRUE(waitStopped());
    OmbrelAction *autoStep = ::actions->command(QStringLiteral("Debug.AutoStep"));
    ASSERT_TRUE(autoStep->isEnabled());
    const int before = debug->steps;
    QTimer breaker;
    breaker.setInterval(1);
    QObject::connect(&breaker, &QTimer::timeout, window.get(), [&] {
        if (debug->steps >= before + 4)
            window->debugBreakClicked();
    });
    breaker.start();
    autoStep->setChecked(true);
    // Back at once: the first step asked for, the others to come from the event loop.
    EXPECT_LE(debug->steps, before + 1);
    EXPECT_TRUE(window->autoStep());
    QElapsedTimer hang;
    hang.start();
    while ((autoStep->isChecked() || window->autoStep()) && hang.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    breaker.stop();
    EXPECT_GE(debug->steps, before + 4);
    EXPECT_FALSE(autoStep->isChecked());
    EXPECT_FALSE(window->autoStep());
    ASSERT_TRUE(waitStopped());
}

// "Run to main" (mode 11) and then step into, into, into, step out and step over stop where gdb
// stops with "break main", step, step, step, finish, next.
TEST_F(DebugCommandsTest, RunToMainAndSteppingStopWhereGdbStops)
{
    const QStringList gdbSteps = {QStringLiteral("step"), QStringLiteral("step"), QStringLiteral("step"),
                                  QStringLiteral("finish"), QStringLiteral("next")};
    const std::vector<session::StopRecord> theirs =
        session::recordWithGdb(elf, an385(), {QStringLiteral("break main")}, 1, gdbSteps);
    ASSERT_EQ(theirs.size(), size_t(gdbSteps.size() + 1));

    QMetaObject::invokeMethod(window.get(), "debugRunToMainClicked");
    EXPECT_EQ(debug->startModes, QList<int>{11});
    ASSERT_TRUE(waitStopped());
    {
        SCOPED_TRACE("run to main");
        compareStop(theirs[0]);
    }

    const char *commands[] = {"Debug.StepInto", "Debug.StepInto", "Debug.StepInto", "Debug.StepOut",
                              "Debug.StepOver"};
    for (size_t n = 0; n < std::size(commands); ++n) {
        SCOPED_TRACE(QStringLiteral("%1 against gdb's %2").arg(commands[n], gdbSteps[int(n)]).toStdString());
        trigger(commands[n]);
        ASSERT_TRUE(waitStopped());
        compareStop(theirs[n + 1]);
        if (HasFailure())
            return;
    }
}

// "Step into" from Idle (mode 7) stops at the entry point, where qemu starts the program.
TEST_F(DebugCommandsTest, StepIntoFromIdleStopsAtTheEntryPoint)
{
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    const ToolResult gdb = runTool(
        QStringLiteral("gdb-multiarch"),
        {QStringLiteral("-q"), QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-ex"),
         qemuRemoteTarget(QStringLiteral("-M mps2-an385 -cpu cortex-m3 -kernel ") + elf +
                          QStringLiteral(" -S -gdb stdio -nographic -monitor none -serial none")),
         QStringLiteral("-ex"), QStringLiteral("info registers"), elf});
    ASSERT_EQ(gdb.exitCode, 0) << gdb.err.toStdString();
    std::map<QString, unsigned> theirs;
    static const QRegularExpression row(QStringLiteral("^(\\w+)\\s+0x([0-9a-f]+)"));
    for (const QString &line : QString::fromUtf8(gdb.out).split('\n')) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            theirs[m.captured(1)] = m.captured(2).toUInt(nullptr, 16);
    }
    ASSERT_TRUE(theirs.count(QStringLiteral("pc"))) << gdb.out.toStdString();

    ASSERT_EQ(window->state(), Idle);
    window->debugStepIntoClicked();
    EXPECT_EQ(debug->startModes, QList<int>{7});
    EXPECT_EQ(debug->steps, 0) << "from Idle a step starts the session instead";
    ASSERT_TRUE(waitStopped());
    for (const char *name : {"pc", "sp"})
        EXPECT_EQ(reg(QString::fromLatin1(name)), theirs[QString::fromLatin1(name)]) << name;
    const std::vector<session::FrameRecord> frames = session::framesOf(debug->sim->debugger);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].function, QStringLiteral("reset_handler"));
}

// While stopped in leaf: the selector lists the outermost frame first, frame up and down move
// the selection (and the views' host follows), and selecting item 0 picks the outermost.
TEST_F(DebugCommandsTest, FramesAndTheCallFrameSelector)
{
    window->debugRunToMainClicked();
    ASSERT_TRUE(waitStopped());
    for (int i = 0; i < 3; ++i) {
        trigger("Debug.StepInto");
        ASSERT_TRUE(waitStopped());
    }
    ARMDebugger &d = debug->sim->debugger;
    const int n = d.numcalls();
    ASSERT_GE(n, 3);
    OmbrelComboAction *selector = window->callFrameSelector();
    ASSERT_EQ(selector->count(), n);
    // The debugger names functions with their type: "int leaf(x=0x00000005)".
    EXPECT_TRUE(selector->master()->itemText(n - 1).contains(QStringLiteral("leaf(x=")))
        << selector->master()->itemText(n - 1).toStdString();
    EXPECT_TRUE(selector->master()->itemText(n - 2).contains(QStringLiteral("middle(p=")));
    EXPECT_EQ(selector->currentItem(), n - 1);
    EXPECT_EQ(window->selectedCall(), 0);
    EXPECT_EQ(window->selectedFrame(), d.getFrame(0));
    EXPECT_EQ(debugViewsHostInstance()->selectedFrame(), d.getFrame(0));
    EXPECT_FALSE(::actions->command(QStringLiteral("Debug.FrameDown"))->isEnabled());

    trigger("Debug.FrameUp");
    EXPECT_EQ(window->selectedCall(), 1);
    EXPECT_EQ(selector->currentItem(), n - 2);
    EXPECT_EQ(debugViewsHostInstance()->selectedFrame(), d.getFrame(1));
    trigger("Debug.FrameDown");
    EXPECT_EQ(window->selectedCall(), 0);

    window->callFrameSelected(0);
    EXPECT_EQ(window->selectedCall(), n - 1);
    EXPECT_FALSE(::actions->command(QStringLiteral("Debug.FrameUp"))->isEnabled());

    // The stop's source is open with its execution line on the leaf's line.
    window->setCall(0);
    OmbrelCodeEdit *edit = window->findOpenDebugFilename(Path(programSource));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->filePath(), Path(programSource));

    // While the program runs no frame is selected and the selector says so.
    trigger("Debug.StepOver");
    EXPECT_EQ(window->state(), Running);
    EXPECT_EQ(window->selectedFrame(), nullptr);
    EXPECT_EQ(selector->count(), 0);
    ASSERT_TRUE(waitStopped());

    // The end of the session: idle, no frames, the source cache emptied.
    window->getDebugSourceText(Path(programSource), 1);
    window->debugStop();
    EXPECT_EQ(window->state(), Idle);
    EXPECT_EQ(window->activePerspective(), QStringLiteral("Standard"));
    EXPECT_EQ(window->selectedFrame(), nullptr);
    EXPECT_TRUE(window->debugSourceLookup().cachedFile().isEmpty());
}

// Data tips evaluate the word in the selected frame; the word is escaped in the rich text.
TEST_F(DebugCommandsTest, DataTips)
{
    window->debugRunToMainClicked();
    ASSERT_TRUE(waitStopped());
    for (int i = 0; i < 2; ++i) {
        trigger("Debug.StepInto");
        ASSERT_TRUE(waitStopped());
    }
    OmbrelCodeEdit *edit = window->findOpenDebugFilename(Path(programSource));
    ASSERT_NE(edit, nullptr);
    const std::vector<session::StopRecord> theirs = session::recordWithGdb(
        elf, an385(), {QStringLiteral("break middle")}, 1,
        {QStringLiteral("print p->a"), QStringLiteral("print p->a<7"), QStringLiteral("print pairs[1].b")});
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(theirs[0].values.size(), 3);
    const int line = session::lineIn(programSource, QStringLiteral("middle-call")) - 1;
    // The word, escaped for the rich text, then the value gdb prints.
    const struct {
        const char *word;
        const char *escaped; // null: no tip
        int gdbValue;
    } cases[] = {
        {"p->a", "p-&gt;a", 0},
        {"p->a<7", "p-&gt;a&lt;7", 1},
        {"pairs[1].b", "pairs[1].b", 2},
        {"no_such_name", nullptr, -1},
    };
    static const QRegularExpression tipForm(QStringLiteral("^  (.*) = (.*)  $"));
    for (const auto &c : cases) {
        const QString before = edit->tipText();
        emit edit->dataTipRequested(edit, line, QString::fromLatin1(c.word));
        QString added = edit->tipText().mid(before.size());
        if (!before.isEmpty() && added.startsWith(QLatin1Char('\n')))
            added.remove(0, 1);
        if (!c.escaped) {
            EXPECT_TRUE(added.isEmpty()) << c.word << ": " << added.toStdString();
            continue;
        }
        const QRegularExpressionMatch m = tipForm.match(added);
        ASSERT_TRUE(m.hasMatch()) << c.word << ": " << added.toStdString();
        EXPECT_EQ(m.captured(1), QString::fromLatin1(c.escaped));
        EXPECT_EQ(number(m.captured(2)), number(theirs[0].values[c.gdbValue])) << c.word;
    }
}

// Quick Watch at a stop shows the values gdb prints there; a structure's first row is open.
TEST_F(DebugCommandsTest, QuickWatchShowsGdbValues)
{
    {
        // No program: the one error row.
        QuickWatchDialog dialog(window.get(), programSource, 1);
        dialog.setExpression(QStringLiteral("sink"));
        const auto &roots = dialog.valueView()->watches().roots();
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots.front()->valueText, QStringLiteral("(no context to evaluate expression)"));
        EXPECT_EQ(roots.front()->state, VariableNode::Pending);
    }
    window->debugRunToMainClicked();
    ASSERT_TRUE(waitStopped());
    for (int i = 0; i < 2; ++i) {
        trigger("Debug.StepInto");
        ASSERT_TRUE(waitStopped());
    }
    const std::vector<session::StopRecord> theirs = session::recordWithGdb(
        elf, an385(), {QStringLiteral("break middle")}, 1,
        {QStringLiteral("print p->a + p->b"), QStringLiteral("print p->a"), QStringLiteral("print p->b"),
         QStringLiteral("print pairs[0].a"), QStringLiteral("print nosuchvar")});
    ASSERT_EQ(theirs.size(), 1u);
    const QStringList &values = theirs[0].values;
    ASSERT_EQ(values.size(), 5);

    const int line = session::lineIn(programSource, QStringLiteral("middle-call"));
    QuickWatchDialog dialog(window.get(), programSource, unsigned(line));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quick Watch"));
    const auto &roots = dialog.valueView()->watches().roots();

    dialog.setExpression(QStringLiteral("p->a + p->b"));
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(number(roots.front()->valueText), number(values[0]));
    EXPECT_EQ(dialog.expressionEdit()->text(), QStringLiteral("p->a + p->b"));
    EXPECT_EQ(dialog.expressionEdit()->selectedText(), QStringLiteral("p->a + p->b"));

    dialog.setExpression(QStringLiteral("*p"));
    ASSERT_EQ(roots.size(), 1u);
    VariableNode *row = roots.front().get();
    ASSERT_EQ(row->children.size(), 2u);
    EXPECT_EQ(number(row->children[0]->valueText), number(values[1]));
    EXPECT_EQ(number(row->children[1]->valueText), number(values[2]));
    VariableViewItem *item = dialog.valueView()->itemOf(row);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isExpanded());

    // Typed into the field, evaluated on Return; blanks alone change nothing.
    dialog.expressionEdit()->setText(QStringLiteral("  pairs[0].a "));
    emit dialog.expressionEdit()->returnPressed();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(number(roots.front()->valueText), number(values[3]));
    dialog.expressionEdit()->setText(QStringLiteral("   "));
    emit dialog.expressionEdit()->returnPressed();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots.front()->name, QStringLiteral("pairs[0].a"));

    // A name gdb does not know either: one error row.
    ASSERT_TRUE(values[4].startsWith(QStringLiteral("error"))) << values[4].toStdString();
    dialog.setExpression(QStringLiteral("nosuchvar"));
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots.front()->state, VariableNode::Pending);
    EXPECT_FALSE(roots.front()->valueText.isEmpty());

    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/mainwindow/renders");
    QDir().mkpath(dir);
    dialog.setExpression(QStringLiteral("*p"));
    dialog.show();
    QApplication::processEvents();
    // One picture per scale factor (the scale-2 run of this test makes the second).
    const QString scale = QString::number(qApp->devicePixelRatio());
    EXPECT_TRUE(dialog.grab().save(dir + QStringLiteral("/quick-watch@%1.png").arg(scale)));
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/debug-stopped@%1.png").arg(scale)));
}

// The window's source lookup answers the debugger: a file moved away is found through the
// session search path (the window's property) and the text of a line outside it is empty.
TEST_F(DebugCommandsTest, DebugSourceLookupThroughTheWindow)
{
    const QString moved = dir.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().mkpath(moved));
    ASSERT_TRUE(QFile::copy(programSource, moved + QStringLiteral("/debugcmd.c")));
    const Path recorded("/no/such/build/dir/debugcmd.c");
    window->setProperty("debugSearchPath", QStringList{moved});
    EXPECT_EQ(window->property("debugSearchPath").toStringList(), QStringList{moved});
    EXPECT_EQ(window->getDebugSourcePath(recorded).osPathQString(), moved + QStringLiteral("/debugcmd.c"));
    EXPECT_EQ(window->getDebugSourceText(recorded, 1), QStringLiteral("/* The program the main window's debug commands are driven over (Cortex-M3, flash at 0 and"));
    const QString past = window->getDebugSourceText(recorded, 100000);
    EXPECT_TRUE(past.isEmpty() && !past.isNull());
    window->setProperty("debugSearchPath", QStringList{QString()});
    EXPECT_TRUE(window->debugSearchPath().isEmpty());
    window->setProperty("debugSearchFileMap", QStringList{QStringLiteral("/a/x.c"), moved + QStringLiteral("/debugcmd.c")});
    EXPECT_EQ(window->getDebugSourcePath(Path("/a/x.c")).osPathQString(), moved + QStringLiteral("/debugcmd.c"));
}

// A margin tip over a line with a breakpoint describes it; over other lines there is none.
TEST_F(DebugCommandsTest, MarginTipsDescribeBreakpoints)
{
    auto *breakpoints = new BreakpointWindow(window.get());
    OmbrelCodeEdit *edit = window->openDebugSourceFile(Path(programSource));
    ASSERT_NE(edit, nullptr);
    const int line = session::lineIn(programSource, QStringLiteral("leaf-body"));
    breakpoints->store().toggleBreakpoint(Path(programSource), line);
    QString expected;
    ASSERT_TRUE(breakpoints->store().getInfo(Path(programSource), line, expected));

    QString before = edit->tipText();
    emit edit->marginTipRequested(edit, line - 1);
    EXPECT_TRUE(edit->tipText().endsWith(expected)) << edit->tipText().toStdString();
    before = edit->tipText();
    emit edit->marginTipRequested(edit, line);
    EXPECT_EQ(edit->tipText(), before);
}

// A target interface that counts cycles and has interrupt sources, counted by hand.
class CountingTarget : public TargetInterface
{
public:
    explicit CountingTarget(int capabilities) : TargetInterface(capabilities, "counting", nullptr) {}
    bool connect(const QString &, bool) override { return true; }
    void disconnect() override {}
    bool isConnected() const override { return true; }
    bool isStopped() override { return true; }
    void reset(bool, bool) override {}
    void go() override {}
    void start(bool, unsigned) override {}
    void step() override {}
    void stop() override {}
    void clear() override {}
    TargetMemoryInterface *codeMemory() override { return nullptr; }
    TargetMemoryInterface *dataMemory() override { return nullptr; }
    unsigned cycleCount() const override { return count; }
    void raiseInterrupt(int number) override { raised << number; }
    unsigned count = 0;
    QList<int> raised;
};

TEST_F(DebugCommandsTest, CycleCounterAndInterruptSources)
{
    CountingTarget target(0x200 | 0x80);
    debug->setTargetInterface(&target);
    ide::targetviews::CounterAndInterrupts *counter = debug->counterAndInterrupts();
    ASSERT_NE(counter, nullptr);
    // The connect shows the indicator with the target's absolute count, Reset and Pause enabled.
    target.count = 0xFFFFFF00u;
    debug->showTargetChange(&target);
    EXPECT_FALSE(debug->timerIndicator()->isHidden());
    EXPECT_EQ(debug->timerIndicator()->text(0), QStringLiteral(" 4,294,967,040 Cycles "));
    EXPECT_TRUE(debug->cycleCounterAction(0)->isEnabled());
    EXPECT_TRUE(debug->cycleCounterAction(1)->isEnabled());
    EXPECT_FALSE(debug->cycleCounterAction(2)->isEnabled());
    debug->cycleCounterReset();
    target.count += 1234567; // wraps
    counter->update();
    EXPECT_EQ(debug->timerIndicator()->text(0), QStringLiteral(" 1,234,567 Cycles "));
    debug->cycleCounterAction(1)->trigger(); // pause
    EXPECT_FALSE(debug->cycleCounterAction(1)->isEnabled());
    EXPECT_TRUE(debug->cycleCounterAction(2)->isEnabled());
    target.count += 1000;
    EXPECT_EQ(counter->displayed(), 1234567u);
    debug->cycleCounterAction(2)->trigger(); // start
    target.count += 33;
    EXPECT_EQ(counter->displayed(), 1234600u);
    emit debug->timerIndicator()->doubleClicked();
    EXPECT_EQ(counter->displayed(), 0u);
    // The connect found no sources to list (the target lists none).
    EXPECT_TRUE(debug->interruptActions().isEmpty());

    // Pressing with no source does nothing; the first source is selected and names the command.
    emit debug->raiseInterruptAction()->activated();
    EXPECT_TRUE(target.raised.isEmpty());
    debug->registerInterruptSource(3, QStringLiteral("SysTick"), QStringLiteral("System tick"));
    debug->registerInterruptSource(17, QStringLiteral("UART0"), QStringLiteral("UART 0"));
    ASSERT_EQ(debug->interruptActions().size(), 2);
    EXPECT_EQ(debug->selectedInterruptSource(), debug->interruptActions()[0]);
    EXPECT_EQ(debug->raiseInterruptAction()->text(), QStringLiteral("Raise SysTick Interrupt"));
    emit debug->raiseInterruptAction()->activated();
    debug->interruptActions()[1]->setChecked(true);
    EXPECT_FALSE(debug->interruptActions()[0]->isChecked());
    EXPECT_EQ(debug->raiseInterruptAction()->text(), QStringLiteral("Raise UART0 Interrupt"));
    emit debug->raiseInterruptAction()->activated();
    EXPECT_EQ(target.raised, (QList<int>{3, 17}));
    EXPECT_EQ(debug->raiseInterruptAction()->menu()->actions().size(), 2);
    debug->clearInterruptSources();
    EXPECT_TRUE(debug->raiseInterruptAction()->menu()->actions().isEmpty());
    // No target: the indicator hidden and the counter's commands disabled.
    debug->setTargetInterface(nullptr);
    debug->showTargetReleased();
    EXPECT_TRUE(debug->timerIndicator()->isHidden());
    for (int which = 0; which < 3; ++which)
        EXPECT_FALSE(debug->cycleCounterAction(which)->isEnabled()) << which;
}

// Interrupt processing follows the toggles, calling the debugger only for a change.
class InterruptsDebugger : public ARMDebugger
{
public:
    using ARMDebugger::ARMDebugger;
    void setInterruptsEnabled(bool on) override { calls << on; enabled = on; }
    bool getInterruptsEnabled() override { return enabled; }
    QList<bool> calls;
    bool enabled = true;
};

TEST_F(DebugCommandsTest, InterruptProcessingToggles)
{
    RecordingDebuggerHelper helper;
    InterruptsDebugger d(&helper);
    debugViewsHostInstance()->setDebugger(&d);
    debug->debugInterruptsToggled(true);
    EXPECT_TRUE(d.calls.isEmpty());
    debug->debugInterruptsToggled(false);
    debug->debugInterruptsToggled(false);
    EXPECT_EQ(d.calls, QList<bool>{false});
    // The command pair: the enable toggle switched on asks for processing again.
    debug->enableInterruptsAction()->setEnabled(true);
    debug->disableInterruptsAction()->setEnabled(true);
    debug->enableInterruptsAction()->setChecked(true);
    EXPECT_EQ(d.calls, (QList<bool>{false, true}));
    debug->disableInterruptsAction()->setChecked(true);
    EXPECT_EQ(d.calls, (QList<bool>{false, true, false}));
    debugViewsHostInstance()->setDebugger(nullptr);
}

} // namespace

// Unload Symbols asks for the file in the Load Symbols file dialog: Cancel keeps the symbols, a
// file the debugger does not hold is named in a box and nothing goes, the held one (chosen by
// another spelling of its path) goes and the stopped program's frames are made again without it;
// with none loaded it says so and asks for nothing.
TEST_F(DebugCommandsTest, UnloadSymbolsUnloadsTheChosenFileAndSaysWhenItIsNotLoaded)
{
    QStringList boxes;
    OmbrelMessageBox::setHandler([&boxes](const OmbrelMessageBox::Request &r) {
        boxes << r.caption + QLatin1Char('|') + r.text;
        return int(OmbrelDialog::Ok);
    });
    QStringList titles;
    QString choose; // the file the user picks; none: Cancel
    OmbrelWindow::setDialogRunner([&](QDialog &d) {
        titles << d.windowTitle();
        auto *chooser = qobject_cast<QFileDialog *>(&d);
        if (!chooser || choose.isEmpty())
            return int(QDialog::Rejected);
        chooser->selectFile(choose);
        return int(QDialog::Accepted);
    });
    // The command goes to the slot of the window the keyboard is in (its menu's way); here the
    // slot is called while the command is enabled.
    const auto unload = [this] {
        OmbrelAction *a = ::actions->command(QStringLiteral("DebugUnLoadSymbols"));
        ASSERT_TRUE(a && a->isEnabled());
        window->debugUnLoadSymbols();
    };
    window->debugRunToMainClicked();
    ASSERT_TRUE(waitStopped());
    const QStringList loaded = debug->sim->debugger.executableNames();
    ASSERT_EQ(loaded, QStringList{Path(elf).osPathQString()});
    ASSERT_GT(debug->sim->debugger.numcalls(), 0);

    unload();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Load Symbols")});
    EXPECT_EQ(debug->sim->debugger.executableNames(), loaded) << "Cancel unloaded the symbols";

    QTemporaryDir scratch;
    const QString other = scratch.filePath(QStringLiteral("other.elf"));
    ASSERT_TRUE(QFile::copy(elf, other));
    choose = other;
    unload();
    EXPECT_EQ(debug->sim->debugger.executableNames(), loaded) << "a file not loaded unloaded the symbols";
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Unload Symbols|The symbols of 'other.elf' are not loaded")});
    boxes.clear();

    // The held file by another name: a link to it.
    const QString link = scratch.filePath(QStringLiteral("link.elf"));
    ASSERT_TRUE(QFile::link(elf, link));
    choose = link;
    unload();
    EXPECT_TRUE(debug->sim->debugger.executableNames().isEmpty());
    EXPECT_EQ(window->ombrelStatusBar()->currentMessage(), QStringLiteral("Unloaded symbols of %1").arg(QFileInfo(elf).fileName()));
    // The frames were made again over no file: none of them names the unloaded program.
    for (int i = 0; i < debug->sim->debugger.numcalls(); ++i) {
        QString executable, function;
        Path source;
        int line = 0;
        unsigned pc = 0;
        debug->sim->debugger.locate(debug->sim->debugger.getFrame(i), executable, source, function, line, pc);
        EXPECT_TRUE(executable.isEmpty()) << i << " " << executable.toStdString();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();

    titles.clear();
    unload();
    EXPECT_TRUE(titles.isEmpty()) << titles.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Unload Symbols|No symbol files are loaded")});
    OmbrelWindow::setDialogRunner({});
    OmbrelMessageBox::setHandler({});
}
