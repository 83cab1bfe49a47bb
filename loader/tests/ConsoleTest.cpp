// The loader's console pieces: the terminal's line editor, history, input queue, reading of
// standard input (a pipe and a pseudo-terminal) and its prompt output; the progress line; the
// WScript object.
#include "loader/TextProgressBar.h"
#include "loader/TextTargetIOServerTerminal.h"
#include "loader/WScriptESClass.h"
#include "script/ESContext.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

// What the call writes to standard output.
QByteArray captureStdout(const std::function<void()> &call)
{
    std::fflush(stdout);
    char name[] = "/tmp/loaderconsoleXXXXXX";
    const int file = mkstemp(name);
    const int saved = dup(1);
    dup2(file, 1);
    call();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    QByteArray out;
    lseek(file, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;)
        out.append(buffer, int(n));
    close(file);
    unlink(name);
    return out;
}

void type(TextTargetIOServerTerminal &t, const char *keys)
{
    for (const char *k = keys; *k; ++k)
        t.keyPressed(static_cast<unsigned char>(*k));
}

TEST(Terminal, ShowOutputErasesThePromptSkipsEmptyLinesAndRedrawsIt)
{
    TextTargetIOServerTerminal t({QString()});
    t.setInteractive(true);
    captureStdout([&] { t.setPromptString(QStringLiteral("> ")); });
    EXPECT_EQ(captureStdout([&] { t.showOutputWithPrompt({"a", "", "b"}); }), QByteArray("\b \b\b \ba\nb\n> "));
}

TEST(Terminal, LineEditingAtTheCursor)
{
    TextTargetIOServerTerminal t({QString()});
    t.setInteractive(true);
    const QByteArray screen = captureStdout([&] {
        type(t, "ab");
        t.keyPressed(224);
        t.keyPressed(75); // left
        type(t, "x");
    });
    EXPECT_EQ(t.editedLine(), "axb");
    EXPECT_EQ(t.cursorPosition(), 2);
    EXPECT_EQ(screen, QByteArray("ab\bxb\b"));
    // Delete backwards from after x: the line becomes ab with the cursor after a.
    captureStdout([&] { t.keyPressed(127); });
    EXPECT_EQ(t.editedLine(), "ab");
    EXPECT_EQ(t.cursorPosition(), 1);
}

TEST(Terminal, CompleteLinesAndHistory)
{
    TextTargetIOServerTerminal t({QString()});
    EXPECT_TRUE(t.getInputLine().isNull());
    t.keyPressed(13);
    const QString empty = t.getInputLine();
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(t.historyLines().isEmpty());
    for (int i = 0; i < 2; ++i) {
        type(t, "same");
        t.keyPressed(13);
        EXPECT_EQ(t.getInputLine(), "same");
    }
    EXPECT_EQ(t.historyLines(), QStringList{"same"});
    type(t, "other\r");
    EXPECT_EQ(t.getInputLine(), "other");

    t.setInteractive(true);
    struct Step { int key; const char *shown; };
    const Step steps[] = {{72, "other"}, {72, "same"}, {80, "other"}, {80, ""}};
    captureStdout([&] {
        for (const Step &s : steps) {
            t.keyPressed(224);
            t.keyPressed(s.key);
            EXPECT_EQ(t.editedLine(), QString::fromLatin1(s.shown)) << s.key;
        }
    });
}

TEST(Terminal, InputCharactersThenNewlineThenNothing)
{
    TextTargetIOServerTerminal t({QString()});
    type(t, "hi\r");
    EXPECT_TRUE(t.inputCharAvailable());
    EXPECT_EQ(t.getInputChar(), QChar('h'));
    EXPECT_EQ(t.getInputChar(), QChar('i'));
    EXPECT_EQ(t.getInputChar(), QChar(10));
    EXPECT_EQ(t.getInputChar(), QChar(0));
    EXPECT_FALSE(t.inputCharAvailable());
}

TEST(Terminal, ExitRecordsTheStatus)
{
    TextTargetIOServerTerminal t({QString()});
    EXPECT_FALSE(t.hasExited());
    t.exitOccurred(3);
    EXPECT_TRUE(t.hasExited());
    EXPECT_EQ(t.getExitCode(), 3);
}

TEST(Terminal, WithoutATerminalNoPromptAndNoEcho)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    TextTargetIOServerTerminal t({QString()}, nullptr, fds[0]);
    EXPECT_FALSE(t.isInteractive());
    EXPECT_EQ(captureStdout([&] {
                  t.setPromptString(QStringLiteral(">"));
                  type(t, "abc");
                  t.showPromptString();
              }),
              QByteArray());
    close(fds[0]);
    close(fds[1]);
}

// Standard input from a pipe: whole lines of the bytes as they came (no line editing: tabs,
// control characters, DEL, bytes above 127 and carriage returns are kept), a last line without
// its line end counted at the end of input, and read by character without a line end after it;
// poll reports the end, and so does inputEnded.
TEST(Terminal, PollReadsLinesFromAPipe)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    TextTargetIOServerTerminal t({QString()}, nullptr, fds[0]);
    EXPECT_TRUE(t.poll());
    EXPECT_EQ(t.inputLines(), 0);
    ASSERT_EQ(write(fds[1], "a\tb\xe9" "c\x01" "d\x7f!\r\nsec", 14), 14);
    EXPECT_TRUE(t.poll());
    EXPECT_EQ(t.inputLines(), 1);
    EXPECT_EQ(t.getInputLine(), QString::fromLatin1("a\tb\xe9" "c\x01" "d\x7f!\r"));
    ASSERT_EQ(write(fds[1], "ond", 3), 3);
    close(fds[1]);
    t.poll();
    EXPECT_FALSE(t.poll());
    EXPECT_TRUE(t.inputEnded());
    EXPECT_EQ(t.getInputChar(), QChar('s'));
    EXPECT_EQ(t.getInputLine(), "econd");
    close(fds[0]);

    // Read by character, the last line has no line end after it.
    ASSERT_EQ(pipe(fds), 0);
    TextTargetIOServerTerminal u({QString()}, nullptr, fds[0]);
    ASSERT_EQ(write(fds[1], "x\ny", 3), 3);
    close(fds[1]);
    while (u.poll()) {
    }
    QString read;
    for (QChar c; (c = u.getInputChar()).unicode() != 0;)
        read += c;
    EXPECT_EQ(read, "x\ny");
    close(fds[0]);
}

// The terminal hands keys typed on the master to the slave in its own time: polls as they
// arrive until done() (a bound of seconds only stops a test whose keys never come).
static void pollWhileArriving(TextTargetIOServerTerminal &t, int slave, const std::function<bool()> &done)
{
    for (int turn = 0; turn < 100 && !done(); ++turn) {
        struct pollfd ready = {slave, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0)
            t.poll();
    }
}

// On a terminal, poll takes raw keys: the arrow keys' escape sequences browse the history,
// and the terminal's settings are back after the terminal object is gone.
TEST(Terminal, PollReadsRawKeysFromAPseudoTerminal)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios before;
    tcgetattr(slave, &before);
    {
        TextTargetIOServerTerminal t({QString()}, nullptr, slave);
        ASSERT_TRUE(t.isInteractive());
        captureStdout([&] {
            t.poll(); // enters raw mode
            ASSERT_EQ(write(master, "one\r", 4), 4);
            pollWhileArriving(t, slave, [&] { return t.inputLines() > 0; });
            EXPECT_EQ(t.getInputLine(), "one");
            ASSERT_EQ(write(master, "tw\x1b[Do\x1b[A", 9), 9);
            pollWhileArriving(t, slave, [&] { return t.editedLine() == "one"; });
        });
        EXPECT_EQ(t.editedLine(), "one"); // up replaced "two" (typed as t, w, left, o)
    }
    struct termios after;
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
    close(master);
    close(slave);
}

class FixedClockBar : public TextProgressBar
{
public:
    using TextProgressBar::TextProgressBar;
    double elapsedMilliseconds() const override { return ms; }
    double ms = 0;
};

TEST(ProgressBar, HalfwayLineThenSummary)
{
    FixedClockBar bar(80);
    const QByteArray half = captureStdout([&] { bar.progress(0, 1000, "Download", "bytes"); bar.progress(500, -1, nullptr, nullptr); });
    const QByteArray expectedHalf = "\rDownload [" + QByteArray(31, '*') + QByteArray(31, '.') + "]  50% ";
    EXPECT_TRUE(half.endsWith(expectedHalf)) << half.constData();

    struct Case { qint64 ms; const char *summary; };
    const Case cases[] = {
        {0, "Download completed in 0.0 milliseconds (1000000.0 bytes/sec)\n"},
        {1000, "Download completed in 1000.0 milliseconds (1000.0 bytes/sec)\n"},
        {1500, "Download completed in 1.5 seconds (666.7 bytes/sec)\n"},
    };
    for (const Case &c : cases) {
        FixedClockBar b(80);
        b.ms = c.ms;
        const QByteArray out = captureStdout([&] { b.progress(0, 1000, "Download", "bytes"); b.progress(1000, -1, nullptr, nullptr); });
        const QByteArray clear = "\r" + QByteArray(79, ' ') + "\r";
        EXPECT_TRUE(out.endsWith(clear + c.summary)) << out.constData();
    }
}

TEST(ProgressBar, MessagesAndLongTitles)
{
    FixedClockBar bar(80);
    const QByteArray clear = "\r" + QByteArray(79, ' ') + "\r";
    EXPECT_EQ(captureStdout([&] { bar.message(QStringLiteral("note")); }), clear + "note\n");
    const QByteArray title(75, 'T');
    const QByteArray out = captureStdout([&] { bar.progress(1, 4, title.constData(), nullptr); });
    EXPECT_EQ(out, "\r" + title + " []  25% ");
    // An active operation is drawn again below a message.
    EXPECT_EQ(captureStdout([&] { bar.message(QStringLiteral("m")); }), clear + "m\n\r" + title + " []  25% ");
}

TEST(WScript, EchoPrintsWithoutLineEnds)
{
    WScriptESClass wscript;
    std::unique_ptr<ESContext> context(mkexec());
    wscript.installScriptObject(context.get());
    EXPECT_EQ(captureStdout([&] { context->eval(QStringLiteral("WScript.Echo('a'); WScript.Echo('b'); WScript.Echo(1.5)")); }),
              QByteArray("ab1.5"));
}

} // namespace
