// The editor's code-completion worker: parses a snapshot of the editor's text with clang (once,
// then reparses), computes the completions at a place, and posts a ready event to the editor.
// No lock is used: the GUI thread prepares a run only while the worker is not running, and
// reads the unit, the results and the run's figures only once it has ended. The snapshot is the
// editor's list of lines (shared, not copied); the worker turns it into clang's buffer, so that
// the GUI thread never spends time on the size of the text.
#pragma once

#include "ide/editor/clang/CodeCompletionCollation.h"

#include <clang-c/Index.h>

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

// Posted to the editor at the end of every completion run (not of a parse-only run).
class CodeCompletionReadyEvent : public QEvent
{
public:
    static constexpr QEvent::Type Type = QEvent::Type(9000);
    CodeCompletionReadyEvent() : QEvent(Type) {}
};

class CodeCompletionThread : public QThread
{
public:
    CodeCompletionThread(CXIndex &index, CXTranslationUnit &unit, CXCodeCompleteResults *&results);
    ~CodeCompletionThread() override;

    // The compiler command line for clang: the recorded preprocessor command without its
    // program, or the file and "-I." without one; "-Wall" appended; "-E", every "-m..." option
    // and "-o" with its value removed.
    static QStringList formArguments(const QStringList *recordedCommand, const QString &fileName);
    // The text handed to clang: every line in Latin-1, each ended by a line feed.
    static QByteArray snapshot(const QStringList &lines);

    // Prepares the next run (GUI thread, never while running): the receiver of the ready event,
    // the file's canonical path, the arguments of formArguments and the editor's lines.
    void setup(QObject *receiver, const QString &fileName, const QStringList &arguments, const QStringList &lines);
    // setup, then a completion run at the 0-based place; the results are recomputed only when
    // the place differs from the last one.
    void startCompletion(QObject *receiver, const QString &fileName, const QStringList &arguments,
                         const QStringList &lines, int column, int line);
    // setup, then a parse-only run; the next completion recomputes its results.
    void parseTranslationUnit(QObject *receiver, const QString &fileName, const QStringList &arguments,
                              const QStringList &lines);
    // Whether a run has ended since the last call; clears the flag.
    bool hasNewResults();

    // The typed identifier (lower case) that the next completion run filters its suggestions
    // by (GUI thread, never while running).
    void setPrefix(const QString &prefix) { m_prefix = prefix; }
    // Read once a completion run has ended: every suggestion of its results, collated on the
    // worker (null without results; the same object while the results stay), and the rows of
    // them that the run's prefix keeps.
    std::shared_ptr<const CompletionCandidates> candidates() const { return m_candidates; }
    const CandidateRows &candidateRows() const { return m_rows; }
    const QString &candidatesPrefix() const { return m_rowsPrefix; }
    // Takes a reference to candidates the GUI thread is done with (GUI thread, never while
    // running): they are freed on the worker at the start of a later run, once nothing else
    // holds them (tens of thousands of names take milliseconds to free).
    void retire(std::shared_ptr<const CompletionCandidates> candidates);
    // Frees, on a thread of the global pool, the retired candidates nothing else holds any more
    // (GUI thread, once the pop-up let go of them): the editor's memory does not keep a set of
    // tens of thousands of names until the next run. Does nothing while the worker runs (the
    // run frees them itself).
    void freeRetired();
    // How many retired candidates are still held (for checks).
    int retiredCount() const { return int(m_retired.size()); }

    const QStringList &arguments() const { return m_arguments; }
    // The argument vector as clang gets it: options as written, every other word the file.
    QList<QByteArray> argumentVector() const { return m_argumentBytes; }
    bool completing() const { return m_complete; }
    bool reparsing() const { return m_reparse; }
    int lastColumn() const { return m_lastColumn; }
    int lastLine() const { return m_lastLine; }
    // Whether the next completion run at that place calls clang (a parse, a reparse or a
    // completion), rather than keeping the results it has.
    bool wouldCallClang(int column, int line) const;
    // The wall time, in milliseconds, that clang took in the last run that called it; -1
    // before the first such run.
    qint64 lastClangMilliseconds() const { return m_lastClangMilliseconds; }

    // Called on the worker at the start of every run (tests hold the worker there).
    using RunHook = std::function<void()>;
    static void setRunHook(RunHook hook);
    // Called on the worker once a run has set its results and posted its ready event, just
    // before the run returns (tests hold the worker there, still running).
    static void setRunEndHook(RunHook hook);

protected:
    void run() override;

private:
    // The end of a completion run: the candidates of new results, then the rows of the prefix.
    void collate();

private:
    CXIndex &m_index;
    CXTranslationUnit &m_unit;
    CXCodeCompleteResults *&m_results;
    QStringList m_arguments;
    QList<QByteArray> m_argumentBytes;
    std::vector<const char *> m_argumentVector;
    QStringList m_lines;
    QByteArray m_text;
    QByteArray m_fileName;
    // The editor waits for the worker before it is destroyed, so the receiver outlives every run.
    QObject *m_receiver = nullptr;
    bool m_complete = false;
    bool m_reparse = false;
    int m_column = -1, m_line = -1;
    int m_lastColumn = -1, m_lastLine = -1;
    bool m_newResults = false;
    qint64 m_lastClangMilliseconds = -1;
    QString m_editorFile;
    QString m_prefix;
    std::shared_ptr<const CompletionCandidates> m_candidates;
    // Counts the results clang has made; the candidates are of the count they were made at.
    quint64 m_resultsMade = 0;
    quint64 m_candidatesOf = 0;
    CandidateRows m_rows;
    QString m_rowsPrefix;
    std::vector<std::shared_ptr<const CompletionCandidates>> m_retired;
};
