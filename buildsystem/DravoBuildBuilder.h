// The step runner of the command-line build programs: progress lines on the terminal, each step
// run to its end before the next, the steps that failed counted for the exit status.
#pragma once

#include "buildsystem/Builder.h"

#include <QString>
#include <QStringList>

#include <cstdio>

class DiagnosticParser;

// Runs the build engine's steps one at a time. Built-in commands run in-process through the
// standard rules; any other command runs as a child process in the step's directory, with the
// step's environment list applied over the program's own (and LC_ALL=C), while the runner
// waits for it without polling by time. The child's standard-error lines are copied to the
// error stream, then its standard-output lines to standard output, both after it has ended.
// Every failed step, a built-in one included, sets the engine's build-failed flag and counts one
// error.
class DravoBuildBuilder : public Builder
{
public:
    // echo: print each command line before running it; showOnly: print it and run nothing;
    // noStderr: the tools' standard-error lines go to standard output; parser: drops the tool
    // lines its filterOut accepts (may be null, not owned).
    DravoBuildBuilder(bool echo, bool showOnly, bool noStderr, DiagnosticParser *parser);

    // One progress line on standard output (or the progress stream): the group indent, then
    // the printable ASCII characters of the text only (a progress line never breaks in two),
    // then a line feed.
    void show(const QString &text);
    // Where progress lines and echoed commands go instead of standard output: standard error
    // for a program whose standard output is the product itself (the preprocessed text).
    void setProgressStream(std::FILE *stream) { progressStream = stream; }

    void beginGroup(ProjectElement *element, const QString &text, int flags) override;
    void beginGroup(ProjectElement *element, const QString &text, bool flag);
    void beginGroup(ProjectElement *element, const QString &text);
    void endGroup(ProjectElement *element) override;
    void init() override;
    void setDirectory(const QString &directory) override;
    void setCommand(const QStringList &command) override;
    void setEnvironment(const QStringList &environment) override;
    // Both create the directory of every file named (with missing parents); the lists are not
    // kept and nothing is deleted later. A directory that cannot be made is not reported here:
    // the tool that writes the file reports it.
    void setOutputFiles(const QStringList &files) override;
    void setTemporaryFiles(const QStringList &files) override;
    void doit() override;
    void error(const QString &text) override;
    void note(const QString &text) override;
    void success(const QString &text) override;
    void message(const QString &text) override;
    void idle() override;
    bool showsOnly() const override { return showOnly; }

    // The number of steps that failed so far.
    int getErrorCount() const { return errorCount; }
    // Whether any command was handed over to run (a built-in one included).
    bool ranCommands() const { return ranCommand; }

    // Runs the command (program first, looked up on PATH) in the directory (the current one when
    // empty) with the environment items applied, collecting its standard output and standard
    // error as lines (LF, CR LF and lone CR end a line; an unterminated last piece is a line).
    // Returns the exit status read as a signed 8-bit number, or -1 when the program cannot be
    // started or does not end normally.
    static int runProcess(const QStringList &command, const QString &directory, const QStringList &environment,
                          QStringList &stdoutLines, QStringList &stderrLines);

private:
    void copyLines(const QStringList &lines, std::FILE *stream, const QString &program);

    DiagnosticParser *parser;
    bool echo;
    bool showOnly;
    QString directory;
    QStringList command;
    QStringList environment;
    int indent = 0;
    std::FILE *errorStream;
    std::FILE *progressStream = stdout;
    int errorCount = 0;
    bool ranCommand = false;
};
