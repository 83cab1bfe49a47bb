// The window's answers to the target layer and the debug I/O server: questions, the terminal
// shown once per session at the first output and the first input request, expression values,
// the error slots, and a lost connection noticed by the poll.
#include "ide/mainwindow/tests/target/TargetSessionSupport.h"

#include "ide/targetviews/TargetCallbacks.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "target/gui/TargetIOServerTerminal.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/WindowAction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

using namespace targettest;

namespace {


} // namespace

TEST(TargetCallbacks, QueryAsksYesOrNo)
{
    Session s;
    TargetInterfaceHelperFunctions *callbacks = ide::targetviews::targetCallbacks();
    ASSERT_NE(callbacks, nullptr);
    for (int answer : {int(OmbrelDialog::Yes), int(OmbrelDialog::No)}) {
        QStringList asked;
        OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
            asked << r.text << r.informativeText;
            return answer;
        });
        EXPECT_EQ(callbacks->query(QStringLiteral("Erase the whole flash?")), answer == OmbrelDialog::Yes);
        EXPECT_EQ(asked, (QStringList{"Target system query", "Erase the whole flash?"}));
    }
    OmbrelMessageBox::setHandler({});
}

// The terminal comes forward at the first output and the first input request of a session,
// never again until the next debug start.
TEST(TargetCallbacks, TerminalIsShownOncePerSession)
{
    Session s;
    ASSERT_TRUE(s.build());
    QWidget *terminal = s.window->debugTerminal();
    ASSERT_NE(terminal, nullptr);
    terminal->hide();
    s.window->debugSession()->outputUpdated();
    s.window->debugSession()->inputRequested();
    EXPECT_FALSE(terminal->isVisible()) << "no session yet";
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        s.connect();
        s.window->startDebugging(s.sim->project.project(), QStringLiteral("Debug"), 11);
        ASSERT_TRUE(s.waitStopped());
        s.window->debugSession()->outputUpdated();
        EXPECT_TRUE(terminal->isVisibleTo(terminal->window())) << "the first output of a session";
        terminal->hide();
        s.window->debugSession()->inputRequested();
        EXPECT_TRUE(terminal->isVisibleTo(terminal->window())) << "the first input request of a session";
        // Put away by the user, it stays away for the rest of the session.
        terminal->hide();
        for (int i = 0; i < 3; ++i) {
            s.window->debugSession()->outputUpdated();
            s.window->debugSession()->inputRequested();
        }
        EXPECT_FALSE(terminal->isVisibleTo(terminal->window()));
        s.window->debugStopClicked();
    }
}

// Expressions the target layer asks for are the debugger's values; one that does not evaluate
// is 0 and never an exception.
TEST(TargetCallbacks, ExpressionValuesComeFromTheDebugger)
{
    Session s;
    ASSERT_TRUE(s.build());
    s.connect();
    s.window->startDebugging(s.sim->project.project(), QStringLiteral("Debug"), 11);
    ASSERT_TRUE(s.waitStopped());
    TargetInterfaceHelperFunctions *callbacks = ide::targetviews::targetCallbacks();
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->evaluateExpression(QStringLiteral("main")), s.program.symbol("main") & ~1u);
    EXPECT_EQ(callbacks->evaluateExpression(QStringLiteral("2+3*4")), 14u);
    EXPECT_EQ(callbacks->evaluateExpression(QStringLiteral("no_such_symbol +")), 0u);
    EXPECT_TRUE(callbacks->debugStartupComplete());
}

// A target that reports itself disconnected from outside is dropped by the poll: the user is
// told why in one box (the target's reason, else that the connection was lost), which offers to
// connect again; No leaves it disconnected, Yes connects it again.
TEST(TargetCallbacks, ALostConnectionDisconnectsTheWindow)
{
    struct Unplugged : FlashTarget {
        using FlashTarget::FlashTarget;
        bool canBeExternallyDisconnected() const override { return true; }
        bool hasBeenExternallyDisconnected() override { return unplugged; }
        QString externalDisconnectionReason() override { return reason; }
        bool unplugged = false;
        QString reason;
    };
    Session s;
    Unplugged target(&testHost());
    QStringList asked;
    int answer = OmbrelDialog::No;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        asked << r.caption + QStringLiteral(": ") + r.text + QStringLiteral(" | ") + r.informativeText;
        target.unplugged = false; // plugged in again before the answer
        return answer;
    });
    const QString offer =
        QStringLiteral(" | The debugging session has ended and the target is disconnected. Connect to it again?");
    for (const char *reason : {"", "The probe Test Probe was disconnected"}) {
        SCOPED_TRACE(reason);
        asked.clear();
        s.window->connectTargetInterface(&target, false, nullptr, QString());
        ASSERT_TRUE(s.window->targetIsConnected());
        EXPECT_TRUE(s.window->targetConnection()->lossTimer()->isActive());
        EXPECT_EQ(s.window->targetConnection()->lossTimer()->interval(), 1000);
        s.window->targetConnection()->pollLoss();
        EXPECT_EQ(s.window->targetInterface(), &target);
        EXPECT_TRUE(asked.isEmpty());
        target.unplugged = true;
        target.reason = QString::fromLatin1(reason);
        answer = OmbrelDialog::No;
        s.window->targetConnection()->pollLoss();
        EXPECT_EQ(s.window->targetInterface(), nullptr);
        EXPECT_FALSE(s.window->targetConnection()->lossTimer()->isActive());
        const QString told = *reason ? QString::fromLatin1(reason) : QStringLiteral("Target connection has been lost");
        EXPECT_EQ(asked, QStringList{QStringLiteral("Target Connection: ") + told + offer});
    }
    // Yes: the same target connects again.
    asked.clear();
    s.window->connectTargetInterface(&target, false, nullptr, QString());
    target.unplugged = true;
    answer = OmbrelDialog::Yes;
    s.window->targetConnection()->pollLoss();
    // The connect again waits on the target worker while the window's thread goes on.
    EXPECT_TRUE(s.window->targetConnection()->connecting());
    while (s.window->targetConnection()->connecting() || s.window->targetConnection()->busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(s.window->targetInterface(), &target);
    EXPECT_TRUE(s.window->targetIsConnected());
    EXPECT_TRUE(s.window->targetConnection()->lossTimer()->isActive());
    OmbrelMessageBox::setHandler({});
    s.window->connectTargetInterface(nullptr, false, nullptr, QString());
}
