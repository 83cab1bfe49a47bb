#include "loader/TextTargetIOServerTerminal.h"

#include "debugger/symdbgif.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The terminal's settings before raw mode, put back at exit and on the signals that end the
// program, so that a shell is never left without echo.
struct termios savedTermios;
bool termiosSaved = false;
int rawFd = -1;

void restoreTermios()
{
    if (termiosSaved)
        tcsetattr(rawFd, TCSANOW, &savedTermios);
}

void restoreOnSignal(int signalNumber)
{
    restoreTermios();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

const QByteArray eraseOne("\b \b");

volatile sig_atomic_t interruptPending = 0;

// Ctrl-C asks the run loop to stop the target; a second one while the first is still pending
// ends the program at once (with the terminal's settings put back).
void onInterrupt(int signalNumber)
{
    if (interruptPending) {
        restoreTermios();
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    interruptPending = 1;
}

} // namespace

void TextTargetIOServerTerminal::catchInterrupts()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for standard input returns at once.
    sigaction(SIGINT, &action, nullptr);
}

bool TextTargetIOServerTerminal::takeInterrupt()
{
    if (!interruptPending)
        return false;
    interruptPending = 0;
    return true;
}

bool TextTargetIOServerTerminal::interruptRequested()
{
    return interruptPending != 0;
}

TextTargetIOServerTerminal::TextTargetIOServerTerminal(const QStringList &programArguments,
                                                       SymbolicDebuggerInterface *owner, int inputFd)
    : debugger(owner), interactive(isatty(inputFd) != 0), fd(inputFd)
{
    server = std::make_unique<TargetIOServer>(this, this);
    TargetIOServer::init(programArguments);
}

TextTargetIOServerTerminal::~TextTargetIOServerTerminal()
{
    flushOutput();
    if (rawMode) {
        restoreTermios();
        termiosSaved = false;
    }
}

namespace {
// How long output may wait in the buffer while the program runs.
constexpr qint64 kFlushDelayMs = 20;
} // namespace

void TextTargetIOServerTerminal::write(const QByteArray &bytes)
{
    // A line a request would cost a system call each: output collects in the stream's buffer.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    if (!unflushed) {
        unflushed = true;
        unflushedSince.start();
    } else if (unflushedSince.elapsed() >= kFlushDelayMs) {
        flushOutput();
    }
}

void TextTargetIOServerTerminal::flushOutput()
{
    if (!unflushed)
        return;
    std::fflush(stdout);
    unflushed = false;
}

void TextTargetIOServerTerminal::addOutput(const QString &text)
{
    if (!text.isEmpty())
        atLineStart = text.endsWith(QLatin1Char('\n'));
    write(text.toLatin1());
}

void TextTargetIOServerTerminal::showOutputWithPrompt(const QStringList &lines)
{
    QByteArray out;
    for (qsizetype i = 0; i < prompt.size(); ++i)
        out += eraseOne;
    write(out);
    for (const QString &line : lines)
        if (!line.isEmpty()) {
            write(line.toLocal8Bit() + '\n');
            atLineStart = true;
        }
    if (!prompt.isEmpty())
        write(prompt.toLocal8Bit());
    flushOutput();
}

void TextTargetIOServerTerminal::setPromptString(const QString &text)
{
    if (!interactive)
        return;
    prompt = text;
    write(text.toLocal8Bit());
    flushOutput();
}

void TextTargetIOServerTerminal::showPromptString()
{
    if (!prompt.isEmpty())
        addOutput(prompt);
}

int TextTargetIOServerTerminal::inputLines() const
{
    return int(inputLines_.size()) - 1;
}

QString TextTargetIOServerTerminal::getInputLine()
{
    if (inputLines() == 0)
        return QString();
    waitingForInput = false;
    QString line = inputLines_.takeFirst();
    if (line.isNull())
        line = QLatin1String("");
    if (!line.isEmpty() && (history.isEmpty() || history.last() != line))
        history.append(line);
    historyPosition = int(history.size());
    return line;
}

QChar TextTargetIOServerTerminal::getInputChar()
{
    QString &oldest = inputLines_.first();
    if (inputCharAvailable())
        waitingForInput = false;
    if (!oldest.isEmpty()) {
        const QChar c = oldest.at(0);
        oldest.remove(0, 1);
        if (inputLines_.size() == 1)
            cursor = qMax(0, cursor - 1);
        return c;
    }
    if (inputLines() > 0) {
        inputLines_.removeFirst();
        if (unterminatedLast && inputLines() == 0)
            return QChar(0);
        return QChar(10);
    }
    return QChar(0);
}

bool TextTargetIOServerTerminal::inputCharAvailable() const
{
    return inputLines() > 0 || !inputLines_.first().isEmpty();
}

void TextTargetIOServerTerminal::setInputString(const QString &text)
{
    QString &line = inputLines_.last();
    QByteArray out;
    for (qsizetype i = 0; i < line.size(); ++i)
        out += eraseOne;
    line = text;
    cursor = int(line.size());
    write(out + line.toLocal8Bit());
}

void TextTargetIOServerTerminal::exitOccurred(int status)
{
    if (debugger)
        debugger->clear();
    exitCode = status;
    if (exitAnnounced) {
        // In place of the prompt, which the ended session no longer shows.
        QByteArray out;
        for (qsizetype i = 0; i < prompt.size(); ++i)
            out += eraseOne;
        prompt.clear();
        if (!atLineStart)
            out += '\n';
        out += QStringLiteral("Program exited with status %1\n").arg(status).toLocal8Bit();
        write(out);
        atLineStart = true;
    }
    setExited();
}

void TextTargetIOServerTerminal::keyPressed(int key)
{
    QString &line = inputLines_.last();
    if (!extended && (key == 0 || key == 27 || key == 224)) {
        extended = true;
        return;
    }
    if (extended) {
        extended = false;
        const int last = int(history.size()) - 1;
        switch (key) {
        case 72:
            if (historyPosition > 0) {
                --historyPosition;
                setInputString(history.at(historyPosition));
            }
            break;
        case 80:
            if (historyPosition < last) {
                ++historyPosition;
                setInputString(history.at(historyPosition));
            } else if (historyPosition == last) {
                ++historyPosition;
                setInputString(QString());
            }
            break;
        case 75:
            if (cursor > 0) {
                --cursor;
                write("\b");
            }
            break;
        case 77:
            if (cursor < line.size()) {
                const ushort c = line.at(cursor).unicode();
                write(QByteArray(1, char(c > 255 ? 0 : c)));
                ++cursor;
            }
            break;
        default:
            break;
        }
        return;
    }
    if (key == 13 || key == 10) {
        inputLines_.append(QString());
        cursor = 0;
        if (interactive) {
            write("\n");
            showPromptString();
        }
        return;
    }
    if (key == 8 || key == 127) {
        if (cursor == 0)
            return;
        --cursor;
        QByteArray out("\b");
        const int rest = int(line.size()) - cursor;
        out += QByteArray(rest, ' ') + QByteArray(rest, '\b');
        line.remove(cursor, 1);
        const QByteArray tail = line.mid(cursor).toLocal8Bit();
        out += tail + QByteArray(tail.size(), '\b');
        write(out);
        return;
    }
    if (key >= 32 && key <= 126) {
        line.insert(cursor, QChar(key));
        ++cursor;
        if (interactive) {
            const QByteArray tail = line.mid(cursor - 1).toLocal8Bit();
            write(tail + QByteArray(tail.size() - 1, '\b'));
        }
    }
}

void TextTargetIOServerTerminal::enterRawMode()
{
    if (rawMode || !interactive || !isatty(fd))
        return;
    struct termios raw;
    if (tcgetattr(fd, &raw) != 0)
        return;
    static bool handlersInstalled = false;
    if (!handlersInstalled) {
        handlersInstalled = true;
        std::atexit(restoreTermios);
        // Ctrl-C is the run loop's (catchInterrupts); unless it is caught it ends the program
        // like the others.
        struct sigaction current;
        const bool intCaught = sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == onInterrupt;
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            if (s != SIGINT || !intCaught)
                std::signal(s, restoreOnSignal);
    }
    savedTermios = raw;
    termiosSaved = true;
    rawFd = fd;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    rawMode = true;
}

void TextTargetIOServerTerminal::feedBytes(const QByteArray &bytes)
{
    pendingBytes += bytes;
    if (!interactive) {
        // A file or pipe is not typed: every byte reaches the program as it is (tabs, control
        // characters, bytes above 127, carriage returns), one byte a character; only the line
        // ends divide it into lines. Nothing is edited or echoed.
        for (;;) {
            const qsizetype newline = pendingBytes.indexOf('\n');
            if (newline < 0)
                break;
            inputLines_.last() += QString::fromLatin1(pendingBytes.constData(), newline);
            inputLines_.append(QString());
            pendingBytes.remove(0, newline + 1);
        }
        return;
    }
    // Arrow keys arrive as ESC [ A..D; anything else after ESC is dropped.
    qsizetype i = 0;
    while (i < pendingBytes.size()) {
        const unsigned char c = static_cast<unsigned char>(pendingBytes[i]);
        if (c == 27) {
            if (i + 2 >= pendingBytes.size())
                break;
            static const char arrows[] = "ABCD";
            static const int codes[] = {72, 80, 77, 75};
            const char *hit = pendingBytes[i + 1] == '[' ? std::strchr(arrows, pendingBytes[i + 2]) : nullptr;
            if (hit && *hit) {
                keyPressed(224);
                keyPressed(codes[hit - arrows]);
            }
            i += 3;
            continue;
        }
        keyPressed(c);
        ++i;
    }
    pendingBytes.remove(0, i);
}

bool TextTargetIOServerTerminal::poll()
{
    if (unflushed && unflushedSince.elapsed() >= kFlushDelayMs)
        flushOutput();
    if (inputEnded_)
        return false;
    enterRawMode();
    char buffer[4096];
    for (;;) {
        struct pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP)))
            return true;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            // End of input: a last line without its line end still counts as a line, but
            // reads by character see no line end after it.
            if (!interactive && !pendingBytes.isEmpty()) {
                feedBytes("\n");
                unterminatedLast = true;
            }
            inputEnded_ = true;
            return false;
        }
        feedBytes(QByteArray(buffer, int(n)));
        // Typed keys are echoed at once.
        if (interactive)
            flushOutput();
        if (n < qsizetype(sizeof buffer))
            return true;
    }
}

void TextTargetIOServerTerminal::waitForInput(int ms)
{
    flushOutput();
    if (inputEnded_) {
        usleep(unsigned(ms) * 1000);
        return;
    }
    struct pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, ms);
}
