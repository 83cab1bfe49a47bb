// The console of the command-line loader while a program runs: serves the program's debug I/O
// through its own server, prints output, edits the typed line, keeps lines and history, and
// records the program's exit.
#pragma once

#include "target/debugio/TargetIOServer.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>

class SymbolicDebuggerInterface;

class TextTargetIOServerTerminal : public TargetIOServerTerminalInterface, public TargetIOServerHelperFunctions
{
public:
    // The debugger's clear() is called when the program exits (none: nothing is cleared).
    // inputFd is the descriptor poll reads, standard input by default.
    TextTargetIOServerTerminal(const QStringList &programArguments, SymbolicDebuggerInterface *debugger = nullptr,
                               int inputFd = 0);
    virtual ~TextTargetIOServerTerminal();

    // TargetIOServerTerminalInterface
    void addOutput(const QString &text) override;
    QString getInputLine() override;
    int inputLines() const override;
    QChar getInputChar() override;
    bool inputCharAvailable() const override;
    bool inputEnded() const override { return inputEnded_; }

    // TargetIOServerHelperFunctions
    void errorOccurred(const char *) override {}
    void debugBreakOccurred() override {}
    // The program asked for console input that is not there yet.
    void inputRequested() override { waitingForInput = true; }
    void outputUpdated() override {}
    void exitOccurred(int status) override;
    void loadSymbols(const char *, unsigned, const char *) override {}
    void unloadSymbols(const char *) override {}

    // A debugging session says "Program exited with status N" when the program exits, on a line
    // of its own (a served run shows only the program's output).
    void setExitAnnounced(bool on) { exitAnnounced = on; }
    void showOutputWithPrompt(const QStringList &lines);
    void setPromptString(const QString &text);
    void showPromptString();
    void setInputString(const QString &text);
    void keyPressed(int key);

    // Reads what standard input has without blocking: on a terminal raw key codes (escape
    // sequences of the arrow keys become the extended codes), otherwise whole lines, each fed
    // as its characters and 13. Returns false once input has ended.
    bool poll();
    // Waits up to ms milliseconds for input (used while nothing runs, so that an idle loop does
    // not spin). Output written so far is shown first.
    void waitForInput(int ms);
    // Output is buffered: it reaches standard output when input is awaited, a prompt or a
    // message is shown, the program exits, or 20 ms after the oldest unshown output.
    void flushOutput();

    TargetIOServer *ioServer() const { return server.get(); }
    bool isInteractive() const { return interactive; }
    bool hasExited() const { return exited; }
    bool isWaitingForInput() const { return waitingForInput; }
    void setExited()
    {
        exited = true;
        flushOutput();
    }
    int getExitCode() const { return exitCode; }
    // Ends the run with a status of the loader's own (an interrupt's 130, a stop nobody serves).
    void endRun(int status)
    {
        exitCode = status;
        setExited();
    }

    // Ctrl-C (SIGINT) from now on only marks an interrupt for the run loop to take; a second one
    // before it is taken ends the program with the terminal's settings restored.
    static void catchInterrupts();
    // True once per Ctrl-C: clears the mark.
    static bool takeInterrupt();
    static bool interruptRequested();
    int cursorPosition() const { return cursor; }
    QString editedLine() const { return inputLines_.last(); }
    const QStringList &historyLines() const { return history; }
    // For tests: takes the interactive mode without a terminal.
    void setInteractive(bool on) { interactive = on; }

private:
    void write(const QByteArray &bytes);
    void feedBytes(const QByteArray &bytes);
    void enterRawMode();

    std::unique_ptr<TargetIOServer> server;
    SymbolicDebuggerInterface *debugger;
    int exitCode = 0;
    bool exited = false;
    QStringList inputLines_{QString()};
    bool interactive;
    int historyPosition = -1;
    int cursor = 0;
    QStringList history;
    QString prompt;
    bool extended = false;
    bool waitingForInput = false;
    int fd;
    bool inputEnded_ = false;
    bool unterminatedLast = false; // the input ended without a line end after its last line
    bool rawMode = false;
    QByteArray pendingBytes; // an unfinished escape sequence or line
    bool exitAnnounced = false;
    bool atLineStart = true; // the program's output and the messages so far end with a line end
    bool unflushed = false;
    QElapsedTimer unflushedSince;
};
