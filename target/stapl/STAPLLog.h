// Where a STAPL run reports: the STAPL log with its three groups, the parser's and checker's
// error lines, PRINT output and the run-time error that ends a run. The IDE's output pane and
// a command line implement it; STAPLTextLog is the headless one.
#pragma once

#include "buildsystem/DiagnosticParser.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The operations of a build log that the player uses.
class STAPLLog
{
public:
    virtual ~STAPLLog();

    virtual void clear() = 0;
    virtual void beginGroup(const QString &text, int flags) = 0;
    // A null text closes the group without a closing line.
    virtual void endGroup(const QString &text) = 0;
    // One line of tool output; the log's diagnostic parser turns an error line into a counted,
    // located error entry.
    virtual void processOutput(const QString &line, bool fromStandardError) = 0;
    virtual void addMessage(const QString &text) = 0;
    virtual void addMessage(const QString &text, int kind) = 0;
    // An error entry without a location, counted.
    virtual void addError(const QString &text) = 0;
    virtual int errors() const = 0;
    // Polled while a program runs; true ends the run with "Execution cancelled".
    virtual bool checkCancelled() { return false; }
};

// Recognises the player's error lines "file(line): error: message".
class STAPLDiagnosticParser : public DiagnosticParser
{
public:
    STAPLDiagnosticParser();
    bool parse(const QString &workingDirectory, const QString &generator, const QString &line,
               Bookmark &bookmark, bool fromStandardError) override;

private:
    QRegularExpression m_pattern;
};

// A log kept as text lines: group headings and ends, messages, and errors, the located ones
// as "file:line: message". It owns a STAPLDiagnosticParser.
class STAPLTextLog : public STAPLLog
{
public:
    STAPLTextLog();

    struct Entry
    {
        enum Kind { GroupBegin, GroupEnd, Message, Error, Output } kind;
        QString text;
        QString file; // located errors
        int line = -1;
    };

    void clear() override;
    void beginGroup(const QString &text, int flags) override;
    void endGroup(const QString &text) override;
    void processOutput(const QString &line, bool fromStandardError) override;
    void addMessage(const QString &text) override;
    void addMessage(const QString &text, int kind) override;
    void addError(const QString &text) override;
    int errors() const override { return m_errors; }
    bool checkCancelled() override;

    const QList<Entry> &entries() const { return m_entries; }
    // The entries as text, one a line: "[group]" / "[end]" around groups, "error: " before
    // errors, located ones as "file(line): error: message".
    QString text() const;
    // Called by checkCancelled; a true result cancels the run.
    std::function<bool()> cancelled;

private:
    STAPLDiagnosticParser m_parser;
    QList<Entry> m_entries;
    int m_errors = 0;
};
