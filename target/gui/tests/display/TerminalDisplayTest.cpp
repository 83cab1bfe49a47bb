// The debug terminal on a virtual display with the display's own keyboard: typing, pasting and
// the target's output arriving while a line is typed, served by a stand-in debug I/O server
// that talks to the terminal through the console interface as the real server does.
#include "target/gui/TargetIOServerTerminal.h"

#include "tests/common/TestUtil.h"
#include "tests/common/Waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Writes a line of output every 20 ms and takes every complete input line.
class FakeDebugIOServer : public QObject
{
public:
    explicit FakeDebugIOServer(TargetIOServerTerminalInterface *console)
        : m_console(console)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_ticks < m_maximumTicks)
                m_console->addOutput(QStringLiteral("tick %1\n").arg(++m_ticks));
            while (m_console->inputLines() > 0)
                received.append(m_console->getInputLine());
        });
        m_timer.start(20);
    }
    QStringList received;
    int ticks() const { return m_ticks; }
    void setMaximumTicks(int n) { m_maximumTicks = n; }

private:
    TargetIOServerTerminalInterface *m_console;
    QTimer m_timer;
    int m_ticks = 0;
    int m_maximumTicks = 1 << 30;
};

void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool("xdotool", arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

struct TerminalDisplay : ::testing::Test
{
    void SetUp() override
    {
        window = std::make_unique<TargetIOServerWindow>("&Debug Terminal", QPixmap(), "DebugTerminalWindow", nullptr,
                                                        "DebugTerminalWindow");
        window->resize(500, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->terminal()->setFocus();
        DRAVO_WAIT_TRUE(window->terminal()->hasFocus());
    }
    std::unique_ptr<TargetIOServerWindow> window;
};

TEST_F(TerminalDisplay, TypedLinesReachTheServerWhileOutputGoesAbove)
{
    TargetIOServerTerminal *t = window->terminal();
    FakeDebugIOServer server(t);
    DRAVO_WAIT_TRUE(server.ticks() >= 2);
    xdotool({"type", "--delay", "40", "abc"});
    DRAVO_WAIT_EQ(t->inputQueue(), QStringList{"abc"});
    const int before = server.ticks();
    DRAVO_WAIT_TRUE(server.ticks() >= before + 3);
    // The typed text stays at the end, after the newest output.
    EXPECT_EQ(t->text(t->lines() - 1), "abc");
    EXPECT_TRUE(t->text(t->lines() - 2).startsWith("tick ")) << t->text().toStdString();
    xdotool({"key", "BackSpace", "Return"});
    DRAVO_WAIT_EQ(server.received, QStringList{"ab"});
    EXPECT_EQ(t->inputQueue(), QStringList{""});
    // Nothing typed was lost or doubled in the transcript.
    server.setMaximumTicks(0);
    EXPECT_EQ(t->text().count("ab\n"), 1) << t->text().toStdString();
}

TEST_F(TerminalDisplay, PasteQueuesLinesAndTheRest)
{
    TargetIOServerTerminal *t = window->terminal();
    QApplication::clipboard()->setText(QStringLiteral("one\ntwo"));
    DRAVO_WAIT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
    xdotool({"key", "ctrl+v"});
    DRAVO_WAIT_EQ(t->inputQueue(), (QStringList{"one", "two"}));
    FakeDebugIOServer server(t);
    DRAVO_WAIT_EQ(server.received, QStringList{"one"});
    xdotool({"key", "Return"});
    DRAVO_WAIT_EQ(server.received, (QStringList{"one", "two"}));
}

} // namespace
