// The serial terminal: the display rules and keys of the terminal widget against a fake
// device, and the dock window over a pseudo-terminal pair (settings read back with stty, bytes
// both ways, the port reopened on a setting change and closed with the window).
#include "ide/toolwindows/TerminalEmulatorWindow.h"
#include "ide/toolwindows/TerminalWidget.h"
#include "ide/toolwindows/core/SerialTerminalWidgetIOImplementation.h"
#include "ide/toolwindows/tests/ToolWindowsSupport.h"

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

using namespace toolwindows_test;
using dravo::test::runTool;

namespace {

// Stands in for the serial device in memory: feed() queues bytes for getch() to hand out in order,
// and putch() records what the widget sends. Opening and closing succeed each time, so a false
// from deviceOpen() or deviceClose() is the widget's own answer.
struct FakeDevice : TerminalWidgetIOInterface
{
    std::deque<int> incoming;
    QByteArray sent;
    bool accept = true;
    bool open(int) override { return true; }
    bool close() override { return true; }
    int getch() override
    {
        // -1 means that no byte is waiting; it cannot be mistaken for data, as feed() queues only
        // values from 0 to 255.
        if (incoming.empty())
            return -1;
        const int c = incoming.front();
        incoming.pop_front();
        return c;
    }
    int putch(int byte) override
    {
        if (!accept)
            return -1;
        sent.append(char(byte));
        return byte;
    }
    void feed(const QByteArray &bytes)
    {
        // Without uchar, a signed char would turn 0xe9 into -23, and 0xff into -1, the mark of an
        // empty queue.
        for (const char c : bytes)
            incoming.push_back(uchar(c));
    }
};

QStringList lines(const TerminalWidget &t)
{
    QStringList out;
    for (int i = 0; i < t.lines(); ++i)
        out << t.text(i);
    return out;
}

// A pseudo-terminal pair with the test on the master side as the peer; the terminal window opens
// the other side by name. A failed openpty() leaves the name empty, which the test checks before
// it goes on.
struct Pty
{
    int master = -1;
    int slave = -1;
    QString name;
    Pty()
    {
        char buffer[128] = {};
        if (openpty(&master, &slave, buffer, nullptr, nullptr) == 0)
            name = QString::fromLocal8Bit(buffer);
        // Our side of the slave stays closed so that only the terminal holds the port.
        ::close(slave);
        slave = -1;
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    // Collects what the other side sent until the line goes quiet: up to waitMs for the first
    // bytes, then 50 ms after each chunk. A transfer that arrives in pieces thus comes back as one
    // array, and silence gives an empty one.
    QByteArray read(int waitMs = 300)
    {
        QByteArray out;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, waitMs) <= 0)
                break;
            char chunk[4096];
            const ssize_t n = ::read(master, chunk, sizeof chunk);
            if (n <= 0)
                break;
            out.append(chunk, n);
            waitMs = 50;
        }
        return out;
    }
};

// Asks stty in another process for the settings the port really has. Splitting at blanks and
// semicolons turns "speed 115200 baud; -cstopb" into speed, 115200, baud and -cstopb. A flag that
// is off keeps its minus, so a search for the word cstopb does not match -cstopb.
QStringList sttyWords(const QString &device)
{
    const auto r = runTool(QStringLiteral("stty"), {QStringLiteral("-F"), device, QStringLiteral("-a")});
    // EXPECT rather than ASSERT, which returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QString::fromLocal8Bit(r.out).split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
}

// Gives each test fresh settings in a temporary user folder, which is set before the settings
// object is made. Message boxes are not shown: each is stored in boxes as its text and informative
// text joined by a bar, and answered with 1 at once, so no test waits for a click.
struct SettingsFixture : ::testing::Test
{
    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
    QStringList boxes;
    void SetUp() override
    {
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
        settings->createEntries();
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            boxes << r.text + QStringLiteral(" | ") + r.informativeText;
            return 1;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is removed before the fixture goes; environment
        // is cleared before the object it points to is deleted.
        OmbrelMessageBox::setHandler({});
        environment = nullptr;
        settings.reset();
        setRootUserDataDir(QString());
    }
};

} // namespace

TEST(TerminalWidget, DisplayRules)
{
    struct Case
    {
        const char *name;
        QByteArray received;
        bool lineFeedOnCR;
        QStringList shown;
    };
    // In the first row 34 takes the place of 12 because the carriage return goes back to the start
    // of the line; with the setting on it starts a new line instead. The row of unprintable bytes
    // gives its length, 5, because the zero byte would otherwise end the string, and splits the
    // literal so that b is not read as another hex digit of \xe9.
    const std::vector<Case> cases = {
        {"carriage return overwrites", "12\r34", false, {"34"}},
        {"carriage return as a new line", "12\r34", true, {"12", "34"}},
        {"CR LF keeps the line", "12\r\n34", false, {"12", "34"}},
        {"erase display", "abc\ndef\x1b[2Jgh", false, {"gh"}},
        {"other sequence dropped", "ab\x1b[2Kcd", false, {"abcd"}},
        {"ESC [ 0 m shows the m", "\x1b[0m", false, {"m"}},
        {"backspace on an empty line joins", "ab\n\x08", false, {"ab"}},
        {"backspace deletes", "abc\x08\x08x", false, {"ax"}},
        {"unprintable bytes dropped", QByteArray("a\x07\0\xe9" "b", 5), false, {"ab"}},
        {"DEL is shown", "a\x7f", false, {"a\x7f"}},
        {"ESC after CR starts nothing", "ab\r\x1b[2Jc", false, {"[2Jc"}},
    };
    for (const Case &c : cases) {
        TerminalWidget t;
        FakeDevice device;
        t.setDevice(&device);
        t.setAppendLineFeedOnCarriageReturn(c.lineFeedOnCR);
        // Queued before the device is opened, so all bytes are waiting when poll is called
        // directly and the result does not hang on a timer.
        device.feed(c.received);
        ASSERT_TRUE(t.deviceOpen(3));
        QMetaObject::invokeMethod(&t, "poll");
        EXPECT_EQ(lines(t), c.shown) << c.name;
    }
}

TEST(TerminalWidget, EveryWaitingByteIsShownInOneTick)
{
    TerminalWidget t;
    FakeDevice device;
    t.setDevice(&device);
    QByteArray burst;
    // Every eightieth byte is a line break: 250 lines of 79 letters, the last byte being a break
    // too.
    for (int i = 0; i < 20000; ++i)
        burst.append(i % 80 == 79 ? '\n' : char('a' + i % 26));
    device.feed(burst);
    ASSERT_TRUE(t.deviceOpen(3));
    QMetaObject::invokeMethod(&t, "poll");
    EXPECT_TRUE(device.incoming.empty());
    // Equal sizes mean that no old lines were dropped and that each break counts as one character,
    // the final one included.
    EXPECT_EQ(t.text().size(), burst.size());
}

TEST(TerminalWidget, KeysPasteAndEcho)
{
    TerminalWidget t;
    FakeDevice device;
    t.setDevice(&device);
    QTest::keyClick(&t, Qt::Key_A);
    EXPECT_TRUE(device.sent.isEmpty()) << "closed: nothing is sent";
    ASSERT_TRUE(t.deviceOpen(3));
    EXPECT_FALSE(t.deviceOpen(3));
    QTest::keyClick(&t, Qt::Key_A);
    EXPECT_EQ(device.sent, "a");
    // The key was sent but not shown: without the echo a character appears only when the device
    // sends it back, and the fake does not.
    EXPECT_EQ(t.text(), QString());
    t.setTransmitEchoEnabled(true);
    QTest::keyClick(&t, Qt::Key_B);
    EXPECT_EQ(t.text(), QStringLiteral("b"));
    device.sent.clear();
    QTest::keyClick(&t, Qt::Key_Tab);
    QTest::keyClick(&t, Qt::Key_Escape);
    QTest::keyClick(&t, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&t, Qt::Key_F5);
    EXPECT_TRUE(device.sent.isEmpty());
    QTest::keyClick(&t, Qt::Key_Delete);
    QTest::keyClick(&t, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&t, Qt::Key_Return);
    QTest::keyClick(&t, Qt::Key_Backspace);
    // In order: Delete as 0x7f, both Enter keys as a carriage return, Backspace as 0x08.
    EXPECT_EQ(device.sent, QByteArray("\x7f\r\r\x08"));
    device.sent.clear();
    t.setTransmitEchoEnabled(false);
    t.input(QStringLiteral("abc"));
    EXPECT_EQ(device.sent, "abc");

    // A device that takes nothing: the widget says how many bytes were not sent.
    QSignalSpy notSent(&t, &TerminalWidget::notSent);
    device.accept = false;
    // One signal for the whole text, carrying the count: three refused bytes give a single 3.
    t.input(QStringLiteral("xyz"));
    ASSERT_EQ(notSent.size(), 1);
    EXPECT_EQ(notSent[0][0].toInt(), 3);
    EXPECT_TRUE(t.deviceClose());
    EXPECT_FALSE(t.deviceClose());
}

TEST_F(SettingsFixture, WindowActionsAndDefaults)
{
    TerminalEmulatorWindow window(QStringLiteral("Ter&minal Emulator"), QPixmap(), QStringLiteral("TerminalEmulatorWindow"),
                                  nullptr, QStringLiteral("$ide_terminal_emulator_window"));
    EXPECT_EQ(window.dockSite(QString()), QStringLiteral("DockBottom"));
    EXPECT_EQ(window.connectAction()->text(), QStringLiteral("&Connect /dev/ttya (9600,N,8,1)"));
    EXPECT_EQ(window.connectAction()->toolTip(), QStringLiteral("Connect /dev/ttya (9600,N,8,1)"));
    EXPECT_EQ(window.disconnectAction()->toolTip(), QStringLiteral("Disconnect /dev/ttya"));
    EXPECT_TRUE(window.connectAction()->isEnabled());
    EXPECT_FALSE(window.disconnectAction()->isEnabled());
    ASSERT_EQ(window.propertyValues()->size(), 10);
    // Groups are picked by index from here on: 1 is the parity and 3 the stop bits.
    ASSERT_EQ(window.actionGroups().size(), 4u);
    QStringList names;
    for (QAction *a : window.actionGroups()[1]->actions())
        names << a->objectName() + QLatin1Char('=') + a->statusTip();
    EXPECT_EQ(names, (QStringList{QStringLiteral("TerminalEmulatorNoParity=Sets the terminal emulator to no parity"),
                                  QStringLiteral("TerminalEmulatorOddParity=Sets the terminal emulator to odd parity"),
                                  QStringLiteral("TerminalEmulatorEvenParity=Sets the terminal emulator to even parity")}));

    // Texts that are not choices (an edited settings file).
    window.setting(TerminalEmulatorWindow::DataBits)->setValue(QStringLiteral("9"));
    window.setting(TerminalEmulatorWindow::Parity)->setValue(QStringLiteral("Mark"));
    window.setting(TerminalEmulatorWindow::BaudRate)->setValue(QStringLiteral("1234"));
    // Each unknown text gives the default seen in the caption above, 9600,N,8; even 1234, a valid
    // number, does not become the rate.
    EXPECT_EQ(window.io()->m_dataBits, 8u);
    EXPECT_EQ(window.io()->m_parity, HSerialLink::NoParity);
    EXPECT_EQ(window.io()->m_baudRate, 9600u);

    // The control buttons: "DC1" in column 3 sends 0x11; disabled entries while disconnected.
    std::unique_ptr<OmbrelPopupMenu> menu(window.makeContextMenu());
    QStringList disabled;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && !a->isEnabled())
            disabled << a->text().remove(QLatin1Char('&'));
    EXPECT_TRUE(disabled.contains(QStringLiteral("Send Control")));
    EXPECT_TRUE(disabled.contains(QStringLiteral("Send File")));
    QStringList buttons;
    for (QToolButton *b : window.sendMenu()->findChildren<QToolButton *>())
        buttons << b->text();
    // One button for each control code from 0 to 31, found in the order of the codes, so index
    // 0x11, the eighteenth button, is DC1.
    EXPECT_EQ(buttons.size(), 32);
    EXPECT_EQ(buttons.value(0x11), QStringLiteral("DC1"));
    EXPECT_EQ(window.sendMenu()->findChildren<QToolButton *>().value(0x11)->toolTip(), QStringLiteral("Send DC1"));

    // Connecting to a port that does not exist.
    window.setting(TerminalEmulatorWindow::Port)->setValue(QStringLiteral("/dev/no-such-port"));
    window.connectPort();
    // Exactly one box so far: the unknown setting texts above raised none.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Connect failed | open error "))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].endsWith(QLatin1Char('.')));
    EXPECT_FALSE(window.connected());
}

TEST_F(SettingsFixture, WindowOverAPseudoTerminal)
{
    Pty pty;
    ASSERT_FALSE(pty.name.isEmpty());
    auto *window = new TerminalEmulatorWindow(QStringLiteral("Ter&minal Emulator"), QPixmap(),
                                              QStringLiteral("TerminalEmulatorWindow"), nullptr,
                                              QStringLiteral("$ide_terminal_emulator_window"));
    window->resize(600, 300);
    window->setting(TerminalEmulatorWindow::Port)->setValue(pty.name);
    window->setting(TerminalEmulatorWindow::BaudRate)->setValue(QStringLiteral("115200"));
    window->setting(TerminalEmulatorWindow::FlowControl)->setValue(QStringLiteral("Hardware"));
    window->connectPort();
    ASSERT_TRUE(window->connected()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(window->connectAction()->isEnabled());
    EXPECT_TRUE(window->disconnectAction()->isEnabled());
    QStringList words = sttyWords(pty.name);
    EXPECT_TRUE(words.contains(QStringLiteral("115200")));
    EXPECT_TRUE(words.contains(QStringLiteral("crtscts")));
    EXPECT_TRUE(words.contains(QStringLiteral("-cstopb")));

    // The peer writes; the terminal shows it on its next tick.
    const QByteArray hello("hello\r\nworld");
    ASSERT_EQ(::write(pty.master, hello.constData(), size_t(hello.size())), hello.size());
    QElapsedTimer timer;
    timer.start();
    // QTest::qWait() runs the event loop, without which the widget's timer could not fire. The
    // loop ends as soon as the text is right; the 60 seconds only bound a failing run.
    while (window->terminalWidget()->text() != QStringLiteral("hello\nworld") && timer.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_EQ(window->terminalWidget()->text(), QStringLiteral("hello\nworld"));

    // Typed and control bytes reach the peer; nothing is echoed.
    QTest::keyClicks(window->terminalWidget(), QStringLiteral("ok"));
    window->sendMenu()->findChildren<QToolButton *>().value(0x11)->click();
    EXPECT_EQ(pty.read(), QByteArray("ok\x11"));

    // Choosing one and a half stop bits reopens the port with two stop bits on the line.
    for (QAction *a : window->actionGroups()[3]->actions())
        if (a->objectName() == QLatin1String("TerminalEmulator1.5StopBits"))
            a->trigger();
    EXPECT_TRUE(window->connected());
    EXPECT_TRUE(window->connectAction()->text().endsWith(QStringLiteral("(115200,N,8,1.5)")));
    // StopBits(1) is the value behind the text 1.5, not a count of one. The terminal settings have
    // a single flag here, cstopb, which means two stop bits when on, so the line cannot carry one
    // and a half.
    EXPECT_EQ(window->io()->m_stopBits, HSerialLink::StopBits(1));
    words = sttyWords(pty.name);
    EXPECT_TRUE(words.contains(QStringLiteral("cstopb")));

    // A file goes out whole; an empty one sends nothing.
    QTemporaryDir files;
    const QString data = files.filePath(QStringLiteral("data.bin"));
    QByteArray bytes;
    // The letters repeat in a fixed order, so a lost or doubled byte breaks the comparison with
    // what the peer read.
    for (int i = 0; i < 3000; ++i)
        bytes.append(char('A' + i % 26));
    dravo::test::writeFile(data, bytes);
    window->sendFile(data);
    EXPECT_EQ(pty.read(), bytes);
    const QString empty = files.filePath(QStringLiteral("empty.bin"));
    dravo::test::writeFile(empty, QByteArray());
    window->sendFile(empty);
    EXPECT_TRUE(pty.read(100).isEmpty());
    window->sendFile(files.filePath(QStringLiteral("missing.bin")));
    // An ASSERT, because last() below needs a list that is not empty.
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("cannot open ")));

    window->terminalWidget()->append(QStringLiteral("\nmore text from the port"));
    window->show();
    QCoreApplication::processEvents();
    savePicture(window, QStringLiteral("terminal-window"));
    // The menu has not been shown in this test, so it is given its size before the picture is
    // taken.
    window->sendMenu()->adjustSize();
    savePicture(window->sendMenu(), QStringLiteral("terminal-control-menu"));

    // Closing the window closes the port.
    const int fd = window->io()->link()->descriptor();
    ASSERT_GE(fd, 0);
    delete window;
    // fcntl() gives -1 for a descriptor that is not open. The check comes straight after the
    // delete, as a file opened in between could get the same number.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}
