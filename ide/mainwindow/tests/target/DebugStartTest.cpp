// The main window's debug start on the simulator target, against gdb-multiarch on
// qemu-system-arm (mps2-an385, Cortex-M3) for the same ELF file: "run to main" (flags 11) and
// "step into" (flags 7, stop at the entry point) stop at gdb's location with gdb's registers
// and call stack; then verify, and connecting while a session runs.
#include "ide/mainwindow/tests/target/TargetSessionSupport.h"

#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "target/TargetMemoryInterface.h"
#include "target/gui/TargetIOServerTerminal.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

#include <cstdlib>

using namespace targettest;

namespace {

// Records every box asked for and answers it from a list (then with the last answer).
struct Boxes {
    explicit Boxes(QList<int> answers = {OmbrelDialog::No}) : answers(std::move(answers))
    {
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            asked << r.text;
            return this->answers.size() > 1 ? this->answers.takeFirst() : this->answers.first();
        });
    }
    ~Boxes() { OmbrelMessageBox::setHandler({}); }
    QList<int> answers;
    QStringList asked;
};

// flagsKnown false: at reset the condition flags are UNKNOWN (qemu shows Z set, the simulator
// clears them), so xPSR is compared without them.
void expectSameStop(const Stop &ours, const Stop &theirs, bool flagsKnown = true)
{
    SCOPED_TRACE("ours:   " + describe(ours).toStdString());
    SCOPED_TRACE("theirs: " + describe(theirs).toStdString());
    ASSERT_FALSE(theirs.registers.empty());
    for (const auto &[name, value] : theirs.registers) {
        const unsigned mask = !flagsKnown && name == QLatin1String("xpsr") ? 0x07FFFFFFu : 0xFFFFFFFFu;
        EXPECT_EQ(ours.registers.at(name) & mask, value & mask) << name.toStdString();
    }
    ASSERT_FALSE(theirs.frames.empty());
    ASSERT_FALSE(ours.frames.empty());
    // gdb's backtrace ends at main (its "backtrace past-main" is off); the debugger goes on into
    // the start-up code that called it.
    std::vector<FrameRow> shown = ours.frames;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].function == QLatin1String("main")) {
            shown.resize(i + 1);
            break;
        }
    for (size_t i = 0; i < shown.size() && i < theirs.frames.size(); ++i) {
        EXPECT_EQ(shown[i].function, theirs.frames[i].function) << i;
        EXPECT_EQ(shown[i].file, theirs.frames[i].file) << i;
        EXPECT_EQ(shown[i].line, theirs.frames[i].line) << i;
    }
    EXPECT_EQ(shown.size(), theirs.frames.size());
}

} // namespace

TEST(DebugStart, RunToMainStopsWhereGdbStops)
{
    Session s;
    ASSERT_TRUE(s.build());
    const Stop gdb = gdbStop(s.program, {QStringLiteral("break main"), QStringLiteral("continue")});

    int starting = 0;
    QObject::connect(s.window.get(), &OmbrelWindow::startingDebugger, [&] { ++starting; });
    s.connect();
    ASSERT_TRUE(s.window->targetIsConnected());
    s.window->startDebugging(s.sim->project.project(), QStringLiteral("Debug"), 11);
    EXPECT_EQ(starting, 1);
    ASSERT_TRUE(s.waitStopped());
    EXPECT_FALSE(s.window->debugTimer()->isActive());
    expectSameStop(s.stopNow(), gdb);
    EXPECT_TRUE(s.callbacks.errors.isEmpty()) << s.callbacks.errors.join('\n').toStdString();
    // The debugger started the program at the ELF file's entry point.
    EXPECT_EQ(s.window->entryPoint(), QStringLiteral("0x%1").arg(s.program.symbol("Reset_Handler") | 1, 0, 16));

    // Stop: the session ends, the target stays connected.
    s.window->debugStopClicked();
    EXPECT_EQ(s.window->state(), Idle);
    EXPECT_TRUE(s.window->targetIsConnected());
}

TEST(DebugStart, StepIntoStopsAtTheEntryPointWhereGdbStartsTheProgram)
{
    Session s;
    ASSERT_TRUE(s.build());
    const Stop gdb = gdbStop(s.program, {});
    s.connect();
    s.window->startDebugging(s.sim->project.project(), QStringLiteral("Debug"), 7);
    ASSERT_TRUE(s.waitStopped());
    expectSameStop(s.stopNow(), gdb, false);
    // The debugger was told to stop at the entry: the debug timer has stopped with it.
    EXPECT_FALSE(s.window->debugTimer()->isActive());
    EXPECT_EQ(s.window->state(), Stopped);
}

// Verify: a target that holds the program verifies clean ("Verify complete"); one byte changed
// in target memory makes the verifier ask to compare, and No shows no dialog and no success.
TEST(DebugStart, VerifyReportsADifferenceAndAsksToCompare)
{
    Session s;
    ASSERT_TRUE(s.build());
    s.connect();
    s.window->startDebugging(s.sim->project.project(), QStringLiteral("Debug"), 11);
    ASSERT_TRUE(s.waitStopped());
    {
        Boxes boxes;
        s.window->debugVerify(s.sim->project.project(), QStringLiteral("Debug"));
        EXPECT_EQ(boxes.asked, QStringList{QStringLiteral("Verify complete")});
    }
    const unsigned square = s.program.symbol("square") & ~1u;
    const unsigned char changed[] = {0xAA, 0x55};
    s.sim->target->pokeBytes(square, 2, changed);
    Boxes boxes({OmbrelDialog::No});
    s.window->debugVerify(s.sim->project.project(), QStringLiteral("Debug"));
    EXPECT_EQ(boxes.asked, QStringList{QStringLiteral("Verifier has found errors")});
}

// The target indicator and the remembered target follow connects and disconnects; an
// interactive connect while debugging whose "Stop debugging?" is refused changes nothing.
TEST(DebugStart, ConnectionStatesAndTheStopDebuggingQuestion)
{
    Session s;
    ASSERT_TRUE(s.build());
    QSignalSpy connects(s.window.get(), &OmbrelWindow::onConnect);
    s.window->connectTargetInterface(nullptr, true, nullptr, QString());
    EXPECT_EQ(s.window->targetIndicator()->text(0), QStringLiteral(" Disconnected "));
    EXPECT_EQ(connects.count(), 1);
    EXPECT_FALSE(s.window->targetIsConnected());

    s.connect();
    const QString name = s.sim->target->targetName();
    EXPECT_EQ(s.window->targetIndicator()->text(0), QStringLiteral(" %1 ").arg(name));
    EXPECT_EQ(s.window->autoConnectTarget(), name);
    EXPECT_TRUE(s.window->targetFacts().canDebug);
    EXPECT_TRUE(s.window->targetConnection()->canReset());

    s.window->startDebugging(s.sim->project.project(), QStringLiteral("Debug"), 11);
    ASSERT_TRUE(s.waitStopped());
    FlashTarget other(&testHost());
    {
        Boxes boxes({OmbrelDialog::Cancel});
        s.window->connectTargetInterface(&other, true, nullptr, QString());
        EXPECT_EQ(boxes.asked, QStringList{QStringLiteral("Stop debugging?")});
        EXPECT_EQ(s.window->targetInterface(), s.sim->target.get());
        EXPECT_EQ(s.window->state(), Stopped);
    }
    {
        Boxes boxes({OmbrelDialog::Yes});
        s.window->connectTargetInterface(&other, true, nullptr, QString());
        EXPECT_EQ(s.window->targetInterface(), &other);
        EXPECT_EQ(s.window->state(), Idle);
        EXPECT_FALSE(s.sim->target->isConnected());
    }
    // Disconnected, the window still offers what the last target could do; memory access and
    // reset need a held target.
    s.window->connectTargetInterface(nullptr, false, nullptr, QString());
    EXPECT_EQ(s.window->autoConnectTarget(), other.targetName());
    EXPECT_EQ(s.window->targetFacts().canVerify, bool((other.capabilities() & 0x20008) == 0x8));
    EXPECT_FALSE(s.window->targetConnection()->canReset());
    EXPECT_FALSE(s.window->targetFacts().canAccessMemory);
}

// A target whose connect throws: the error is shown once for an interactive connect, not at
// all otherwise, and the window is left disconnected.
TEST(DebugStart, AFailedConnectLeavesTheWindowDisconnected)
{
    struct Failing : FlashTarget {
        using FlashTarget::FlashTarget;
        bool connect(const QString &, bool) override { throw HException("no probe answers"); }
    };
    Session s;
    Failing target(&testHost());
    // The window reports errors in its status bar (the other choice is a message box).
    environment->errorDisplayMode->setPropertyValue(QStringLiteral("Status Bar"));
    s.window->show();
    for (bool interactive : {true, false}) {
        SCOPED_TRACE(interactive);
        QStringList shown;
        QObject::connect(s.window->ombrelStatusBar(), &QStatusBar::messageChanged, [&](const QString &m) {
            if (m.contains(QLatin1String("no probe answers")))
                shown << m;
        });
        s.window->connectTargetInterface(&target, interactive, nullptr, QString());
        EXPECT_FALSE(s.window->targetIsConnected());
        EXPECT_EQ(s.window->targetInterface(), nullptr);
        EXPECT_EQ(s.window->targetIndicator()->text(0), QStringLiteral(" Disconnected "));
        EXPECT_EQ(shown.size(), interactive ? 1 : 0);
        s.window->ombrelStatusBar()->disconnect();
    }
}

// The debug I/O server's exit ends a session only while debugging.
TEST(DebugStart, ProgramExitEndsOnlyARunningSession)
{
    Session s;
    ASSERT_TRUE(s.build());
    s.connect();
    s.window->debugSession()->exitOccurred(0);
    EXPECT_EQ(s.window->state(), Idle);
    EXPECT_TRUE(s.window->targetIsConnected());
    s.window->startDebugging(s.sim->project.project(), QStringLiteral("Debug"), 11);
    ASSERT_TRUE(s.waitStopped());
    QSignalSpy stopping(s.window.get(), &OmbrelWindow::stoppingDebugger);
    s.window->debugSession()->exitOccurred(3);
    EXPECT_EQ(s.window->state(), Idle);
    EXPECT_EQ(stopping.count(), 1);
    // The end is said, and the terminal with the program's last output stays in view.
    EXPECT_EQ(s.window->ombrelStatusBar()->currentMessage(), QStringLiteral("Program exited with status 3"));
    ASSERT_NE(s.window->debugTerminal(), nullptr);
    EXPECT_TRUE(s.window->debugTerminal()->terminal()->text().contains(QStringLiteral("Program exited with status 3")));
    EXPECT_FALSE(s.window->debugTerminal()->isHidden());
}

// The window connected and stopped under the debugger, the debug terminal with the program's
// output, and the window disconnected again, as PNG files of renders-target/ in the working
// directory; the target indicator shows its whole text in the label's colour.
TEST(DebugStart, RendersTheTargetStates)
{
    Session s;
    ASSERT_TRUE(s.build());
    const QString dir = QDir::current().filePath(QStringLiteral("renders-target"));
    QDir().mkpath(dir);
    const QString suffix = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") && qgetenv("QT_SCALE_FACTOR") != "1"
                               ? QStringLiteral("-%1x").arg(QString::fromLatin1(qgetenv("QT_SCALE_FACTOR")))
                               : QString();
    s.window->resize(900, 600);
    s.window->show();
    const auto shot = [&](QWidget *w, const char *name) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QStringLiteral("%1/%2%3.png").arg(dir, QString::fromLatin1(name), suffix)));
    };
    const auto indicatorShowsWholeText = [&] {
        TextIconLabel *indicator = s.window->targetIndicator();
        const QString text = indicator->text(0);
        EXPECT_LE(indicator->fontMetrics().horizontalAdvance(text.trimmed()), indicator->width()) << text.toStdString();
        // Text pixels: some of the label's pixels are near its text colour.
        const QImage image = indicator->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor ink = indicator->palette().color(QPalette::WindowText);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 120)
                    ++inked;
            }
        EXPECT_GT(inked, 10) << text.toStdString();
    };
    shot(s.window.get(), "mainwindow-disconnected");
    indicatorShowsWholeText();
    s.connect();
    s.window->startDebugging(s.sim->project.project(), QStringLiteral("Debug"), 11);
    ASSERT_TRUE(s.waitStopped());
    shot(s.window.get(), "mainwindow-target-stopped");
    indicatorShowsWholeText();
    TargetIOServerWindow *terminal = s.window->debugTerminal();
    ASSERT_NE(terminal, nullptr);
    // The terminal's text view with the program's output (outside a window group).
    terminal->resize(500, 200);
    terminal->show();
    terminal->terminal()->addOutput(QStringLiteral("sum of squares: 285\nready> "));
    QCoreApplication::processEvents();
    QImage image(terminal->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    terminal->render(&image);
    EXPECT_TRUE(image.save(QStringLiteral("%1/debug-terminal%2.png").arg(dir, suffix)));
    terminal->hide();
    s.window->debugStopClicked();
    s.window->connectTargetInterface(nullptr, false, nullptr, QString());
    shot(s.window.get(), "mainwindow-target-disconnected");
    EXPECT_EQ(s.window->targetIndicator()->text(0), QStringLiteral(" Disconnected "));
}
