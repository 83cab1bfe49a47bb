// Find in files: the engine that searches one text or expression through the files of a scope
// (the current or the open documents, the active project, the solution, one folder, a folder
// tree, or every searchable source) and reports each matching line, and the replacement of
// every match over the same scope. Headless: the find window feeds its results log from it,
// and the find-in-files dialog calls it with a FindParameters record.
#pragma once

#include "foundation/Bookmark.h"
#include "foundation/FindParameters.h"
#include "ide/langs/CodeEditLineIterator.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HistoryManager;

namespace findinfiles {

// The scope index of FindParameters::choice; also the item index of the find window's scope
// box. Passed between windows and dialogs: append only.
enum Scope : int {
    CurrentDocument = 0,
    AllOpenDocuments = 1,
    CurrentProject = 2,
    EntireSolution = 3,
    SingleFolder = 4,
    FolderTree = 5,
    AllSources = 6,
};
constexpr int scopeCount = 7;

// The scope box text of a scope ("Current Document" ...); empty outside 0-6.
QString scopeText(int scope);

// The wildcard patterns of a file-match text, separated by single blanks: the text inside the
// last parenthesised part when there is one ('C Source (*.c *.h)' gives '*.c *.h'), split at
// commas, semicolons and blanks, empty ones dropped.
QString filePatterns(const QString &fileMatchText);

// A filter group 'Description|ext1;ext2' as the file-match entry 'Description (*.ext1 *.ext2)'.
QString fileMatchEntry(const QString &filterGroup);

// The recent-searches title of a request: "Find <text>", the options in words, the scope in
// lower case and, for the folder scopes, the folder between single quotes.
QString recentSearchTitle(const FindParameters &parameters);

// The results summary: "Searching -- ..." or "Search complete -- ...", the match and file
// counts (files not named for the current-document scope) and the filtered-out count.
QString summaryText(bool running, int matches, int files, int filteredOut, int scope);

// Where a match of a line is shown: the title is the line without its leading white space,
// and the highlight start and length are moved with it (-1: nothing of the match is visible).
struct TrimmedLine
{
    QString title;
    int start = -1;
    int length = 0;
};
TrimmedLine trimLine(const QString &line, int position, int length);

// One matching line: where its first match is and how it is shown.
struct FindResult
{
    QString path;
    int line = 0;     // from 1
    int column = 0;   // from 1: the match's position in the line as read
    QString title;    // the line without its leading white space
    int start = -1;   // the match within the title; -1: none of it is visible
    int length = 0;   // the visible length of the match

    // The result as a find-level record: its path, line, column and title, no fill, no channel,
    // and the visible length as its length.
    Bookmark bookmark() const;
};

// The first match of a line at or after position 0 under the request's rules (non-empty; with
// whole word, not touching an ASCII letter, digit or '_'), or -1. Literal texts are found
// without the expression engine.
class LineMatcher
{
public:
    explicit LineMatcher(const FindParameters &parameters);
    bool isValid() const;
    // Whether an expression may be run over a whole text to skip to the lines that can match:
    // every per-line match is then also a match of the whole text (no look-behind and no
    // subject anchors, no negative look-ahead, which the end of a line and a line feed answer
    // differently).
    bool canSkipAhead() const { return m_skipAhead; }
    const QRegularExpression &wholeTextExpression() const { return m_wholeText; }
    // Whether a match of the whole text that begins and ends on one line is also the first match
    // of that line alone, so that the line need not be matched again: as for skipping ahead, and
    // without any group of another kind than a plain or non-capturing one (a look-ahead sees
    // the line feed where the line alone ends).
    bool wholeTextAnswers() const { return m_wholeTextAnswers; }
    // Whether a match at position of length in the line is one find() gives: not empty, and a
    // whole word when whole words are asked for.
    bool accepts(QStringView line, qsizetype position, qsizetype length) const;
    // The position of the first acceptable match at or after from, with its length; -1 for none.
    // With `validUtf16` the caller knows the line to be valid UTF-16 (no lone surrogate), which
    // the expression engine then does not check again.
    int find(QStringView line, int from, int *length, bool validUtf16 = false) const;
    const QRegularExpression &expression() const { return m_expression; }
    bool isLiteral() const { return m_literal; }
    // A text of ASCII characters (at least two) that every match of the expression holds,
    // compared with the expression's case rule; empty when none is known. A line without it
    // cannot match.
    const QString &requiredText() const { return m_required; }
    Qt::CaseSensitivity requiredCase() const { return m_case; }

private:
    bool m_literal;
    bool m_wholeWord;
    Qt::CaseSensitivity m_case;
    QString m_text;
    QRegularExpression m_expression;
    QRegularExpression m_wholeText;
    bool m_skipAhead = false;
    bool m_wholeTextAnswers = false;
    QString m_required;
};

// The longest run of plain ASCII characters that every match of the pattern holds, found
// conservatively (no alternation at the top, groups, classes, escapes of letters and quantified
// characters end a run; any "(?" or extended syntax gives none); empty when there is none of
// at least two characters.
QString requiredLiteral(const QString &pattern, QRegularExpression::PatternOptions options);

} // namespace findinfiles

// What a search reads its files from: the main window's editors, the project system and the
// searchable sources. Every default finds nothing (no editor, no project, no solution).
class FindInFilesScope
{
public:
    virtual ~FindInFilesScope();
    // The file of the current code editor; empty when none has the focus or is in front.
    virtual QString currentDocument() { return {}; }
    // The files of all open code editors, in the main window's order.
    virtual QStringList openDocuments() { return {}; }
    // The source files of the active project (nullopt: no active project) and of the solution
    // (nullopt: no solution), followed by their dependencies when asked.
    virtual std::optional<QStringList> projectFiles(bool /*dependencies*/) { return std::nullopt; }
    virtual std::optional<QStringList> solutionFiles(bool /*dependencies*/) { return std::nullopt; }
    // The folder of the folder scopes with its macros expanded when a solution is open.
    virtual QString expandFolder(const QString &folder) { return folder; }
    // The buffer of the editor open on the file (unsaved changes included), or null.
    virtual std::unique_ptr<CodeEditLineSource> openDocument(const QString & /*path*/) { return nullptr; }
    // Takes the text of an open document after a replacement; false when the document is not
    // open (the file on disk is then rewritten).
    virtual bool replaceDocumentText(const QString & /*path*/, const QStringList & /*lines*/) { return false; }
    // Every searchable source of the IDE adds its entries matching the text to the collector.
    virtual void spotlightFind(const QString & /*text*/, HistoryManager & /*collector*/) {}
};

// Where a search reports: one group per file with a match, the results in it, and the points
// between files at which the event loop may run (a Stop arrives there).
class FindInFilesSink
{
public:
    virtual ~FindInFilesSink();
    // A search of a scope begins (the counters are zero) and ends.
    virtual void searchStarted() {}
    virtual void searchEnded() {}
    virtual void beginFile(const QString & /*path*/) {}
    virtual void addResult(const findinfiles::FindResult & /*result*/) {}
    // The end of a file's group; a group without results is to be removed.
    virtual void endFile(bool /*hadResults*/) {}
    // The all-sources search: one group per channel holding its hits.
    virtual void beginChannel(const QString & /*channel*/) {}
    virtual void addHit(const Bookmark & /*hit*/) {}
    virtual void endChannel() {}
    // After every file: the counters changed and pending events may be handled.
    virtual void betweenFiles() {}
};

class FindInFilesSearch
{
public:
    // Neither is owned; a null scope searches nothing, a null sink reports nowhere.
    FindInFilesSearch(FindInFilesScope *scope, FindInFilesSink *sink);
    ~FindInFilesSearch();

    // Files larger than this are passed over, as unreadable ones are.
    static constexpr qint64 maximumFileSize = qint64(512) << 20;
    // Folder trees deeper than this are not descended further.
    static constexpr int maximumDepth = 256;

    void setScope(FindInFilesScope *scope) { m_scope = scope; }

    // Searches the scope of the request's choice (see findinfiles::Scope). Returns false, doing
    // nothing, while a search runs (a request arriving from the event loop between files).
    bool run(const FindParameters &parameters);
    // Starts a search that goes on without holding the caller: the files are listed, read and
    // matched on reading threads, which ring the doorbell (from their own thread) when files
    // wait to be reported; the caller's thread then calls resume(), which reports them through
    // the sink. Searches that read no file from disk (all sources, a single document) end
    // within start. False, doing nothing, while a search runs.
    bool start(const FindParameters &parameters, std::function<void()> doorbell);
    // Reports the files read so far, for about slice milliseconds at most (the doorbell rings
    // again when some are left), and ends the search when the last file was reported.
    void resume(int slice = 50);
    // The search ends after the file in hand; a started search ends at once (reporting its
    // end), its reading threads going on their own.
    void stop();
    // Ends a started search without reporting anything more.
    void abandon();
    bool running() const { return m_running; }

    const FindParameters &parameters() const { return m_parameters; }
    // The patterns of the last folder search, blank-separated.
    const QString &patterns() const { return m_patterns; }
    int matches() const { return m_matches; }
    int filesWithMatches() const { return m_files; }
    int filteredOut() const { return m_filteredOut; }
    void setFilteredOut(int count) { m_filteredOut = count; }
    QString summary() const;

    // The files a folder search reads, in search order: the readable, non-hidden files of the
    // directory matching a pattern (case-sensitive "*" and "?"), sorted by name ignoring case,
    // then, when recursive, those of each sub-directory in the same order, depth first. A
    // directory reached again through a link is not listed again.
    static QStringList folderFiles(const QString &directory, const QString &patterns, bool recursive);
    // The same files, each handed over as it is listed; the walk ends when each returns false.
    static void walkFolder(const QString &directory, const QString &patterns, bool recursive,
                           const std::function<bool(const QString &)> &each);

    // Result counting of one search: the scope runs between begin and end.
    void begin();
    void end();
    // Searches one file, reporting its group, and counts its matches.
    void searchFile(const QString &path);

    struct ReplaceOutcome
    {
        int files = 0;        // files changed
        int replacements = 0; // matches replaced
        QStringList errors;   // "'<file>': <reason>" for each file that could not be written
    };
    // Replaces every match of every line of the request's scope by its replacement text (with
    // \0 to \9 taken from the match for expressions), left to right, matches not overlapping.
    // Files are written whole through a temporary file and a rename; open documents are handed
    // to the scope. Nothing is done while a search runs.
    ReplaceOutcome replaceAll(const FindParameters &parameters);
    // What replaceAll would change, counted the same way and writing nothing: the files that
    // hold a match and the matches (errors stay empty).
    ReplaceOutcome countReplacements(const FindParameters &parameters);

private:
    class ReadAhead;
    QStringList scopeFiles(const FindParameters &parameters, bool *known);
    void searchFiles(const QStringList &files);
    // Searches the files a read-ahead hands over, in its order, until it or the search ends.
    void searchAhead(ReadAhead &ahead);
    // Searches a file, taking what was found in it from disk already when read is not null.
    void searchFile(const QString &path, std::vector<findinfiles::FindResult> *read);
    // The file on disk: its results, in line order, are added to found. Touches no search
    // state (it runs on the read-ahead thread too).
    static void scanFile(const FindParameters &parameters, const findinfiles::LineMatcher &matcher,
                         const QString &path, std::vector<findinfiles::FindResult> &found);
    static void searchLines(const FindParameters &parameters, const findinfiles::LineMatcher &matcher,
                            const QString &path, QStringView text, std::vector<findinfiles::FindResult> &found);
    // Searches a file's bytes where they are all ASCII and the request a literal ASCII text;
    // false, with nothing searched, anywhere else.
    static bool searchAsciiBytes(const FindParameters &parameters, const findinfiles::LineMatcher &matcher,
                                 const QString &path, const QByteArray &bytes, Qt::CaseSensitivity cs,
                                 std::vector<findinfiles::FindResult> &found);
    // Searches a file's bytes for an expression with a required text where the bytes are all
    // ASCII: only the lines holding the text are tried; false, with nothing searched, elsewhere.
    static bool searchAsciiExpression(const findinfiles::LineMatcher &matcher, const QString &path,
                                      const QByteArray &bytes, std::vector<findinfiles::FindResult> &found);
    // A matching line as a result: trimmed, with the match moved with it. With the string the
    // text is all of (`whole`), the title shares it instead of copying the text.
    static void collect(std::vector<findinfiles::FindResult> &found, const QString &path, int line, QStringView text,
                        int position, int length, const QString *whole = nullptr);
    void spotlightFind();
    // replaceAll (write) or countReplacements (not) over the parameters' scope.
    ReplaceOutcome replaceOverScope(const FindParameters &parameters, bool write);
    bool replaceInFile(const QString &path, const findinfiles::LineMatcher &matcher, ReplaceOutcome &outcome,
                       bool write = true);

    FindInFilesScope *m_scope;
    FindInFilesSink *m_sink;
    std::unique_ptr<ReadAhead> m_ahead; // the started search's
    std::function<void()> m_doorbell;
    FindParameters m_parameters;
    std::unique_ptr<findinfiles::LineMatcher> m_matcher;
    QString m_patterns;
    bool m_running = false;
    int m_matches = 0;
    int m_files = 0;
    int m_filteredOut = 0;
};
