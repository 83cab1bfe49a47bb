#include "ide/history/core/FindInFiles.h"

#include "ide/editor/core/CodeEditFile.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/langs/CodeEditLineIterator.h"
#include "foundation/SaveDevice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <dirent.h>
#include <functional>
#include <string.h> // memmem
#include <sys/stat.h>
#include <unistd.h>

using namespace findinfiles;

FindInFilesScope::~FindInFilesScope() = default;
FindInFilesSink::~FindInFilesSink() = default;

namespace {

bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isWholeWord(QStringView text, qsizetype position, qsizetype length)
{
    if (position > 0 && isWordCharacter(text.at(position - 1)))
        return false;
    const qsizetype end = position + length;
    return end >= text.size() || !isWordCharacter(text.at(end));
}

// A line as read: without its line feed and a carriage return before it.
QStringView withoutLineEnd(QStringView line)
{
    if (!line.isEmpty() && line.back() == QLatin1Char('\r'))
        line.chop(1);
    return line;
}

const char *const scopeTexts[scopeCount] = {
    "Current Document", "All Open Documents", "Current Project", "Entire Solution",
    "Single Folder Only", "Folder And Sub-folders", "All DravoOmbrel",
};

// Reads a whole file's bytes; false for a file that cannot be read or is too large.
bool readBytes(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > FindInFilesSearch::maximumFileSize)
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Reads a whole file as text decoded as the editor would decode it, with the name of the
// encoding it was read in; false for a file that cannot be read or is too large.
bool readText(const QString &path, QString &text, QString *codecName)
{
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return false;
    text = CodeEditFile::decodeText(bytes, codecName);
    return true;
}

// An entry of a folder as a listing of its readable, not hidden files and sub-folders (QDir with
// Files or Dirs, Readable, and Name | IgnoreCase) gives it: a regular file or a folder, a link
// standing for what it points at (a dangling one is no entry), hidden when its name starts with a
// dot.
struct FolderEntry
{
    QString name;
    QString key; // the name in lower case: the sort key
    bool folder = false;
};

// The entries of a folder, sorted as that listing sorts them. The names and most types come
// from the folder itself: a listing through QDir asks the file system about every entry, which
// made listing a tree of small files take longer than reading them.
std::vector<FolderEntry> readFolder(const QString &path)
{
    std::vector<FolderEntry> entries;
    QByteArray native = QFile::encodeName(path);
    DIR *folder = ::opendir(native.constData());
    if (!folder)
        return entries;
    if (!native.endsWith('/'))
        native += '/';
    const qsizetype nativeBase = native.size();
    while (const dirent *entry = ::readdir(folder)) {
        const char *name = entry->d_name;
        if (name[0] == '.')
            continue; // hidden, "." and ".."
        native.truncate(nativeBase);
        native += name;
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target;
            if (::stat(native.constData(), &target) != 0)
                continue;
            isFolder = S_ISDIR(target.st_mode);
            isFile = S_ISREG(target.st_mode);
        }
        if ((!isFolder && !isFile) || ::access(native.constData(), R_OK) != 0)
            continue;
        FolderEntry e;
        e.name = QFile::decodeName(name);
        e.key = e.name.toLower();
        e.folder = isFolder;
        entries.push_back(std::move(e));
    }
    ::closedir(folder);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.key.compare(b.key) < 0; });
    return entries;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether the file's bytes may hold a literal text, decided without decoding them. An ASCII
// text appears in the decoded file only where its bytes appear (decoding never makes ASCII
// characters out of other bytes). Case folding can match non-ASCII characters to ASCII ones
// (the Kelvin sign folds to "k"), so a file with any such byte is always decoded when the
// case is ignored.
// Finds one byte text again and again in the same bytes: a short text with a skip table made
// once (memmem prepares its own at every call, which cost as much as the search between two
// matching lines); a long one, where the skip search's worst case grows with the text's
// length, with memmem.
class BytesFinder
{
public:
    BytesFinder(const QByteArray &key, const char *data, qsizetype size)
        : m_key(key)
        , m_data(data)
        , m_size(size)
        , m_searcher(key.cbegin(), key.cbegin() + (key.size() <= kLongestSkipped ? key.size() : 0))
    {
    }
    qsizetype find(qsizetype from) const
    {
        if (m_key.size() > kLongestSkipped) {
            const void *at = ::memmem(m_data + from, size_t(m_size - from), m_key.constData(), size_t(m_key.size()));
            return at ? static_cast<const char *>(at) - m_data : -1;
        }
        const char *at = m_searcher(m_data + from, m_data + m_size).first;
        return at == m_data + m_size ? -1 : at - m_data;
    }

private:
    static constexpr qsizetype kLongestSkipped = 16;
    const QByteArray &m_key;
    const char *m_data;
    qsizetype m_size;
    std::boyer_moore_horspool_searcher<const char *> m_searcher;
};

bool mayHoldLiteral(const QByteArray &bytes, const QString &needle, Qt::CaseSensitivity cs)
{
    if (needle.isEmpty())
        return true;
    QByteArray key;
    key.reserve(needle.size());
    for (QChar c : needle) {
        if (c.unicode() >= 0x80)
            return true;
        key += cs == Qt::CaseSensitive ? char(c.unicode()) : asciiLower(char(c.unicode()));
    }
    if (cs == Qt::CaseSensitive)
        return bytes.contains(key);
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    const auto folded = [](char a, char b) { return asciiLower(a) == b; };
    if (std::search(begin, end, key.cbegin(), key.cend(), folded) != end)
        return true;
    return std::any_of(begin, end, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

// ---- Texts ----------------------------------------------------------------------------------

QString findinfiles::scopeText(int scope)
{
    if (scope < 0 || scope >= scopeCount)
        return QString();
    return QString::fromLatin1(scopeTexts[scope]);
}

QString findinfiles::filePatterns(const QString &fileMatchText)
{
    // Greedy, as ".*\((.*)\).*": the text from the last "(" that a ")" follows to the last ")".
    static const QRegularExpression group(QStringLiteral("^.*\\((.*)\\).*$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString text = fileMatchText;
    const QRegularExpressionMatch m = group.match(text);
    if (m.hasMatch())
        text = m.captured(1);
    static const QRegularExpression separators(QStringLiteral("[,; ]"));
    return text.split(separators, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QString findinfiles::fileMatchEntry(const QString &filterGroup)
{
    const qsizetype bar = filterGroup.indexOf(QLatin1Char('|'));
    const QString description = bar < 0 ? filterGroup : filterGroup.left(bar);
    const QStringList extensions =
        bar < 0 ? QStringList() : filterGroup.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return description + QStringLiteral(" (*.") + extensions.join(QStringLiteral(" *.")) + QLatin1Char(')');
}

QString findinfiles::recentSearchTitle(const FindParameters &parameters)
{
    QString title = QStringLiteral("Find ") + parameters.findText;
    const QString options = parameters.compactDescription();
    if (!options.isEmpty())
        title += QStringLiteral(", ") + options;
    title += QStringLiteral(", ") + scopeText(parameters.choice).toLower();
    if (parameters.choice == SingleFolder || parameters.choice == FolderTree)
        title += QStringLiteral(", '") + parameters.lookIn + QLatin1Char('\'');
    return title;
}

QString findinfiles::summaryText(bool running, int matches, int files, int filteredOut, int scope)
{
    QString text = running ? QStringLiteral("Searching") : QStringLiteral("Search complete");
    text += QStringLiteral(" -- ");
    if (matches == 0) {
        text += QStringLiteral("no matches");
    } else {
        text += QStringLiteral("%1 match").arg(matches);
        if (matches > 1)
            text += QStringLiteral("es");
        if (scope != CurrentDocument) {
            text += QStringLiteral(" in %1 file").arg(files);
            if (files > 1)
                text += QLatin1Char('s');
        }
    }
    if (filteredOut != 0)
        text += QStringLiteral(" -- %1 filtered out").arg(filteredOut);
    return text;
}

TrimmedLine findinfiles::trimLine(const QString &line, int position, int length)
{
    qsizetype lead = 0;
    while (lead < line.size() && line.at(lead).isSpace())
        ++lead;
    TrimmedLine t;
    t.title = line.mid(lead);
    t.start = position - int(lead);
    t.length = length;
    if (t.start < 0) {
        t.length = length + t.start;
        t.start = t.length < 0 ? -1 : 0;
    }
    return t;
}

Bookmark FindResult::bookmark() const
{
    return Bookmark(path, line, column, title, Bookmark::Find, GradientFill::NoFill, 0, QString(), qMax(0, length));
}

// ---- Matching -------------------------------------------------------------------------------

LineMatcher::LineMatcher(const FindParameters &parameters)
    : m_literal(!parameters.has(FindParameters::RegularExpression))
    , m_wholeWord(parameters.has(FindParameters::WholeWord))
    , m_case(parameters.has(FindParameters::MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive)
    , m_text(parameters.findText)
{
    if (!m_literal) {
        m_expression = QTx::constructSearchRegularExpression(parameters);
        static const QRegularExpression subjectBound(QStringLiteral(R"(\(\?<|\(\?!|\(\*|\\[AZzGK])"));
        m_skipAhead = m_expression.isValid() && !m_text.contains(subjectBound);
        if (m_skipAhead) {
            m_wholeText = QRegularExpression(m_expression.pattern(),
                                             m_expression.patternOptions() | QRegularExpression::MultilineOption);
            // "(?:" is only a group; every other "(?" (look-ahead, options, conditions, named
            // groups and calls) is left to the line's own match.
            const QString pattern = m_expression.pattern();
            bool plainGroups = true;
            for (qsizetype at = pattern.indexOf(u"(?"); at >= 0 && plainGroups; at = pattern.indexOf(u"(?", at + 2))
                plainGroups = at + 2 < pattern.size() && pattern.at(at + 2) == u':';
            m_wholeTextAnswers = plainGroups;
        }
        if (m_expression.isValid())
            m_required = requiredLiteral(m_expression.pattern(), m_expression.patternOptions());
    }
}

QString findinfiles::requiredLiteral(const QString &pattern, QRegularExpression::PatternOptions options)
{
    if (options & QRegularExpression::ExtendedPatternSyntaxOption || pattern.contains(QLatin1String("(?"))
        || pattern.contains(QLatin1String("(*")))
        return QString();
    QString best, run;
    const auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    const auto isQuantifier = [&](qsizetype i) {
        if (i >= pattern.size())
            return false;
        const QChar c = pattern.at(i);
        return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('?') || c == QLatin1Char('{');
    };
    int depth = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= pattern.size())
                return QString();
            const QChar e = pattern.at(++i);
            if (depth > 0)
                continue;
            // An escaped sign is that sign; an escaped letter or digit is a class, an anchor, a
            // back reference or a character by its code: the run ends.
            if (e.unicode() < 0x80 && !e.isLetterOrNumber() && !isQuantifier(i + 1)) {
                run += e;
                continue;
            }
            endRun();
            continue;
        }
        if (c == QLatin1Char('[')) {
            // A class: to its closing bracket, which may come first or be escaped.
            qsizetype j = i + 1;
            if (j < pattern.size() && pattern.at(j) == QLatin1Char('^'))
                ++j;
            if (j < pattern.size() && pattern.at(j) == QLatin1Char(']'))
                ++j;
            while (j < pattern.size() && pattern.at(j) != QLatin1Char(']'))
                j += pattern.at(j) == QLatin1Char('\\') ? 2 : 1;
            i = j;
            if (depth == 0)
                endRun();
            continue;
        }
        if (c == QLatin1Char('(')) {
            if (depth == 0)
                endRun();
            ++depth;
            continue;
        }
        if (c == QLatin1Char(')')) {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (depth > 0)
            continue;
        if (c == QLatin1Char('|'))
            return QString(); // an alternative at the top may hold none of the runs
        if (c == QLatin1Char('{')) {
            // A repeat count (or a brace taken as itself): passed over whole.
            endRun();
            while (i + 1 < pattern.size() && pattern.at(i) != QLatin1Char('}'))
                ++i;
            continue;
        }
        if (isQuantifier(i + 1) || c.unicode() >= 0x80 || c == QLatin1Char('.') || c == QLatin1Char('^')
            || c == QLatin1Char('$') || c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('?')
            || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            endRun();
            continue;
        }
        run += c;
    }
    endRun();
    return best.size() >= 2 ? best : QString();
}

bool LineMatcher::isValid() const
{
    return m_literal ? !m_text.isEmpty() : m_expression.isValid();
}

int LineMatcher::find(QStringView line, int from, int *length, bool validUtf16) const
{
    qsizetype position = from;
    if (m_literal) {
        if (m_text.isEmpty())
            return -1;
        while ((position = line.indexOf(m_text, position, m_case)) >= 0) {
            if (!m_wholeWord || isWholeWord(line, position, m_text.size())) {
                *length = int(m_text.size());
                return int(position);
            }
            ++position;
        }
        return -1;
    }
    if (!m_expression.isValid())
        return -1;
    // As QTx::search forwards: the next non-empty match, whole words only when asked; an
    // unacceptable match goes on from the position after its start.
    const QRegularExpression::MatchOptions options =
        validUtf16 ? QRegularExpression::DontCheckSubjectStringMatchOption : QRegularExpression::NoMatchOption;
    while (position <= line.size()) {
        const QRegularExpressionMatch m = m_expression.match(line, position, QRegularExpression::NormalMatch, options);
        if (!m.hasMatch())
            return -1;
        const qsizetype found = m.capturedStart();
        const qsizetype n = m.capturedLength();
        if (n > 0 && (!m_wholeWord || isWholeWord(line, found, n))) {
            *length = int(n);
            return int(found);
        }
        position = found + 1;
    }
    return -1;
}

bool LineMatcher::accepts(QStringView line, qsizetype position, qsizetype length) const
{
    return length > 0 && (!m_wholeWord || isWholeWord(line, position, length));
}

// ---- Searching ------------------------------------------------------------------------------

FindInFilesSearch::FindInFilesSearch(FindInFilesScope *scope, FindInFilesSink *sink)
    : m_scope(scope)
    , m_sink(sink)
{
}


QString FindInFilesSearch::summary() const
{
    return summaryText(m_running, m_matches, m_files, m_filteredOut, m_parameters.choice);
}

void FindInFilesSearch::begin()
{
    m_running = true;
    m_matches = m_files = m_filteredOut = 0;
    if (m_sink)
        m_sink->searchStarted();
}

void FindInFilesSearch::end()
{
    m_running = false;
    if (m_sink)
        m_sink->searchEnded();
}

QStringList FindInFilesSearch::folderFiles(const QString &directory, const QString &patterns, bool recursive)
{
    QStringList files;
    walkFolder(directory, patterns, recursive, [&files](const QString &path) {
        files << path;
        return true;
    });
    return files;
}

void FindInFilesSearch::walkFolder(const QString &directory, const QString &patterns, bool recursive,
                                   const std::function<bool(const QString &)> &each)
{
    const QStringList wildcards = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (wildcards.isEmpty())
        return;
    // The patterns as a listing's name filters match them (case-sensitive), made once for the
    // walk: a listing given name filters makes its expressions anew for every folder.
    std::vector<QRegularExpression> names;
    for (const QString &wildcard : wildcards)
        names.push_back(QRegularExpression::fromWildcard(wildcard, Qt::CaseSensitive));
    const auto matches = [&names](const QString &name) {
        return std::any_of(names.begin(), names.end(),
                           [&name](const QRegularExpression &e) { return e.match(name).hasMatch(); });
    };
    bool going = true;
    // Links to directories are followed; a directory already listed (by its canonical path) is
    // not listed again, so a link cycle ends.
    QSet<QString> visited;
    const auto walk = [&](const auto &self, const QString &path, int depth) -> void {
        if (!going)
            return;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || visited.contains(canonical))
            return;
        visited.insert(canonical);
        const std::vector<FolderEntry> entries = readFolder(path);
        const QString base = path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
        const auto entryPath = [&base](const FolderEntry &e) {
            return base == QLatin1String("/") ? base + e.name : base + QLatin1Char('/') + e.name;
        };
        for (const FolderEntry &e : entries)
            if (!e.folder && matches(e.name) && !(going = each(entryPath(e))))
                return;
        if (!recursive || depth >= maximumDepth)
            return;
        for (const FolderEntry &e : entries)
            if (e.folder)
                self(self, entryPath(e), depth + 1);
    };
    walk(walk, directory, 0);
}

QStringList FindInFilesSearch::scopeFiles(const FindParameters &p, bool *known)
{
    *known = true;
    const bool dependencies = p.has(FindParameters::Dependencies);
    switch (p.choice) {
    case CurrentDocument: {
        const QString file = m_scope ? m_scope->currentDocument() : QString();
        *known = !file.isEmpty();
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    case AllOpenDocuments:
        return m_scope ? m_scope->openDocuments() : QStringList();
    case CurrentProject:
        return m_scope ? m_scope->projectFiles(dependencies).value_or(QStringList()) : QStringList();
    case EntireSolution:
        return m_scope ? m_scope->solutionFiles(dependencies).value_or(QStringList()) : QStringList();
    case SingleFolder:
    case FolderTree: {
        const QString folder = m_scope ? m_scope->expandFolder(p.lookIn) : p.lookIn;
        return folderFiles(folder, m_patterns, p.choice == FolderTree);
    }
    default:
        *known = false;
        return {};
    }
}

// Lists (for a folder scope) and reads and searches the files of a search ahead of it, on
// threads of its own (one lists, a few read and match), handing them over in search order: the
// search takes each file's results as it comes to the file, so listing, reading and matching
// the next files goes on while the results of this one are shown. A file open in an editor is
// read from disk here too, and the search passes over what was found there for the buffer's
// text. At most a few hundred files and some ten thousand results wait.
class FindInFilesSearch::ReadAhead
{
public:
    // A doorbell, when given, is rung from a reading thread for tryNext.
    ReadAhead(const FindParameters &parameters, const QStringList &files, std::function<void()> doorbell = {})
        : m_parameters(parameters)
        , m_files(files)
        , m_doorbell(std::move(doorbell))
    {
        start();
    }
    // The files of the folder (and its sub-folders when recursive) matching the patterns, in
    // the order folderFiles lists them.
    ReadAhead(const FindParameters &parameters, const QString &folder, const QString &patterns, bool recursive,
              std::function<void()> doorbell = {})
        : m_parameters(parameters)
        , m_folder(folder)
        , m_patterns(patterns)
        , m_recursive(recursive)
        , m_walk(true)
        , m_doorbell(std::move(doorbell))
    {
        start();
    }
    ~ReadAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_room.notify_all();
        m_work.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    // The next file and its results, in the order of the files, as soon as they are read;
    // false when no file is left. Waking for each file would cost more than many files take: a
    // wait lasts until a few files are read, or for a short while and then until one is.
    bool next(QString &path, std::vector<FindResult> &found)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_readAtFront == 0) {
            m_waiting = WaitingForFew;
            m_ready.wait_for(lock, std::chrono::milliseconds(20), [this] { return fewRead(); });
            m_waiting = WaitingForOne;
            m_ready.wait(lock, [this] { return m_readAtFront > 0 || (m_listed && m_queue.empty()); });
            m_waiting = NotWaiting;
            if (m_readAtFront == 0)
                return false;
        }
        take(lock, path, found);
        return true;
    }

    // The next file when it is read already (Ready), without waiting: Later arms the doorbell,
    // which rings once a few files are read at the front or all that are left; Done when none
    // is left.
    enum Taken { Ready, Later, Done };
    // With a deadline, waits until then for the front file to be read.
    Taken tryNext(QString &path, std::vector<FindResult> &found,
                  std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_readAtFront == 0 && deadline && !(m_listed && m_queue.empty())) {
            m_waiting = WaitingForOne;
            m_ready.wait_until(lock, *deadline, [this] { return m_readAtFront > 0 || (m_listed && m_queue.empty()); });
            m_waiting = NotWaiting;
        }
        if (m_readAtFront == 0) {
            if (m_listed && m_queue.empty())
                return Done;
            m_rung = false;
            return Later;
        }
        take(lock, path, found);
        return Ready;
    }

    // No file is read or handed over any more; a reader in the middle of a file ends it
    // unseen, and the doorbell stays quiet.
    void cancel()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_room.notify_all();
        m_work.notify_all();
    }

private:
    // Hands the front file over (called locked; unlocks).
    void take(std::unique_lock<std::mutex> &lock, QString &path, std::vector<FindResult> &found)
    {
        File &file = m_queue.front();
        path = std::move(file.path);
        found = std::move(file.found);
        m_queue.pop_front();
        ++m_first;
        --m_readAtFront;
        --m_takenAtFront;
        const bool overBound = m_waitingResults >= maximumResults;
        m_waitingResults -= found.size();
        // A reader may wait for the results bound or for the front file; the lister, once the
        // queue was full, for half of it to go (waking it for every file costs the search more
        // than its files).
        const bool wakeReader = overBound || m_takenAtFront == 0;
        const bool wakeLister = m_queue.size() == roomAgain;
        lock.unlock();
        if (wakeLister)
            m_room.notify_one();
        if (wakeReader)
            m_work.notify_all();
    }

    // Rings the doorbell when it is armed (called locked).
    void ring()
    {
        if (m_doorbell && !m_rung && !m_stop) {
            m_rung = true;
            m_doorbell();
        }
    }

    static constexpr size_t maximumFiles = 256;
    static constexpr size_t roomAgain = maximumFiles / 2;
    static constexpr size_t maximumResults = 20000;
    static constexpr size_t wakeFiles = 32;

    struct File
    {
        QString path;
        std::vector<FindResult> found;
        bool read = false;
    };

    void start()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        const int readers = int(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u));
        for (int i = 0; i < readers; ++i)
            m_matchers.push_back(std::make_unique<const LineMatcher>(m_parameters));
        m_threads.emplace_back([this] { list(); });
        for (int i = 0; i < readers; ++i)
            m_threads.emplace_back([this, i] { read(*m_matchers[size_t(i)]); });
    }

    enum Waiting { NotWaiting, WaitingForFew, WaitingForOne };

    // The search may go on (called locked): a few files are read at the front, or all that are
    // left.
    bool fewRead() const { return m_readAtFront >= wakeFiles || (m_listed && m_readAtFront == m_queue.size()); }

    // Queues a listed file when there is room; false once the search is gone.
    bool add(const QString &path)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_queue.size() >= maximumFiles)
                m_room.wait(lock, [this] { return m_stop || m_queue.size() <= roomAgain; });
            if (m_stop)
                return false;
            m_queue.push_back(File{path, {}});
        }
        m_work.notify_one();
        return true;
    }

    void list()
    {
        if (m_walk) {
            walkFolder(m_folder, m_patterns, m_recursive, [this](const QString &path) { return add(path); });
        } else {
            for (const QString &path : m_files)
                if (!add(path))
                    break;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_listed = true;
            if (fewRead())
                ring();
        }
        m_work.notify_all();
        m_ready.notify_one();
    }

    void read(const LineMatcher &matcher)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // Readers take the files in order, so the taken ones are the queue's first. Past
            // the results bound only the file the search waits for next is taken, so that the
            // search always moves.
            const auto mayTake = [this] {
                return m_takenAtFront < m_queue.size()
                       && (m_takenAtFront == 0 || m_waitingResults < maximumResults);
            };
            m_work.wait(lock, [&] { return m_stop || mayTake() || (m_listed && m_takenAtFront == m_queue.size()); });
            if (m_stop || !mayTake())
                return;
            const size_t index = m_takenAtFront++;
            const QString path = m_queue[index].path;
            const size_t absolute = m_first + index;
            lock.unlock();
            std::vector<FindResult> found;
            scanFile(m_parameters, matcher, path, found);
            lock.lock();
            // The queue's front may have moved on meanwhile, never past this file.
            File &done = m_queue[absolute - m_first];
            done.found = std::move(found);
            done.read = true;
            m_waitingResults += done.found.size();
            while (m_readAtFront < m_queue.size() && m_queue[m_readAtFront].read)
                ++m_readAtFront;
            if ((m_waiting == WaitingForFew && fewRead()) || (m_waiting == WaitingForOne && m_readAtFront > 0))
                m_ready.notify_one();
            if (fewRead())
                ring();
        }
    }

    const FindParameters m_parameters;
    const QStringList m_files;
    const QString m_folder;
    const QString m_patterns;
    const bool m_recursive = false;
    const bool m_walk = false;
    const std::function<void()> m_doorbell;
    bool m_rung = false; // the doorbell rang and the search has not looked since
    std::vector<std::unique_ptr<const LineMatcher>> m_matchers;
    std::mutex m_mutex;
    std::condition_variable m_ready; // the search: files read at the front
    std::condition_variable m_room;  // the lister: room in the queue
    std::condition_variable m_work;  // the readers: files listed
    std::deque<File> m_queue;        // from the file m_first on, in search order
    size_t m_first = 0;              // the files handed over
    size_t m_takenAtFront = 0;       // files a reader has taken, the queue's first
    size_t m_readAtFront = 0;        // files read at the queue's front, in a row
    size_t m_waitingResults = 0;     // results read and not yet handed over
    Waiting m_waiting = NotWaiting;  // what the search waits for
    bool m_listed = false;           // every file is listed
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

FindInFilesSearch::~FindInFilesSearch()
{
    abandon();
}

bool FindInFilesSearch::run(const FindParameters &parameters)
{
    if (m_running)
        return false;
    m_parameters = parameters;
    m_matcher = std::make_unique<LineMatcher>(parameters);
    m_patterns = filePatterns(parameters.fileTypes);

    if (parameters.choice == AllSources) {
        begin();
        spotlightFind();
        end();
        return true;
    }
    if (parameters.choice == SingleFolder || parameters.choice == FolderTree) {
        // The folder is listed on the read-ahead thread as its files are read.
        const QString folder = m_scope ? m_scope->expandFolder(parameters.lookIn) : parameters.lookIn;
        begin();
        {
            ReadAhead ahead(m_parameters, folder, m_patterns, parameters.choice == FolderTree);
            searchAhead(ahead);
        }
        end();
        return true;
    }
    bool known = false;
    const QStringList files = scopeFiles(parameters, &known);
    if (!known)
        return true;
    begin();
    searchFiles(files);
    end();
    return true;
}

bool FindInFilesSearch::start(const FindParameters &parameters, std::function<void()> doorbell)
{
    if (m_running)
        return false;
    const bool folder = parameters.choice == SingleFolder || parameters.choice == FolderTree;
    QStringList files;
    if (!folder) {
        if (parameters.choice == AllSources)
            return run(parameters);
        bool known = false;
        files = scopeFiles(parameters, &known);
        if (!known || files.size() < 2)
            return run(parameters);
    }
    m_parameters = parameters;
    m_matcher = std::make_unique<LineMatcher>(parameters);
    m_patterns = filePatterns(parameters.fileTypes);
    m_doorbell = std::move(doorbell);
    begin();
    if (folder) {
        const QString lookIn = m_scope ? m_scope->expandFolder(parameters.lookIn) : parameters.lookIn;
        m_ahead = std::make_unique<ReadAhead>(m_parameters, lookIn, m_patterns, parameters.choice == FolderTree,
                                              m_doorbell);
    } else {
        m_ahead = std::make_unique<ReadAhead>(m_parameters, files, m_doorbell);
    }
    return true;
}

void FindInFilesSearch::resume(int slice)
{
    if (!m_ahead)
        return;
    // While files come, the next one is waited for within the slice: a pass of the caller's
    // event loop for every few files would cost more than they take.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(slice);
    QString path;
    std::vector<FindResult> found;
    bool flowing = false;
    for (;;) {
        switch (m_ahead->tryNext(path, found, flowing ? std::optional(deadline) : std::nullopt)) {
        case ReadAhead::Ready:
            flowing = true;
            searchFile(path, &found);
            if (!m_ahead)
                return; // stopped from the sink
            if (std::chrono::steady_clock::now() >= deadline) {
                // The window's events go first; the search goes on at the next pass.
                m_doorbell();
                return;
            }
            continue;
        case ReadAhead::Later:
            return;
        case ReadAhead::Done:
            m_ahead.reset();
            end();
            return;
        }
    }
}

void FindInFilesSearch::stop()
{
    if (!m_ahead) {
        m_running = false;
        return;
    }
    abandon();
    end();
}

void FindInFilesSearch::abandon()
{
    if (!m_ahead)
        return;
    // A reader may be held in a file that does not answer (a pipe, a stalled mount): the search
    // does not wait for it, the reading threads end on their own thread.
    m_ahead->cancel();
    std::thread([ahead = std::move(m_ahead)]() mutable { ahead.reset(); }).detach();
}

void FindInFilesSearch::searchFiles(const QStringList &files)
{
    if (files.size() < 2) {
        for (const QString &file : files)
            if (m_running)
                searchFile(file);
        return;
    }
    ReadAhead ahead(m_parameters, files);
    searchAhead(ahead);
}

void FindInFilesSearch::searchAhead(ReadAhead &ahead)
{
    QString path;
    std::vector<FindResult> found;
    while (m_running && ahead.next(path, found))
        searchFile(path, &found);
}

void FindInFilesSearch::searchFile(const QString &path)
{
    searchFile(path, nullptr);
}

void FindInFilesSearch::scanFile(const FindParameters &parameters, const LineMatcher &matcher, const QString &path,
                                 std::vector<FindResult> &found)
{
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return;
    const Qt::CaseSensitivity cs =
        parameters.has(FindParameters::MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (searchAsciiBytes(parameters, matcher, path, bytes, cs, found))
        return;
    if (matcher.isLiteral() && !mayHoldLiteral(bytes, parameters.findText, cs))
        return;
    // An expression with a text that every match holds: a file without that text has no match,
    // and in a file of ASCII only the lines that hold it are tried.
    if (!matcher.isLiteral() && !matcher.requiredText().isEmpty()) {
        if (!mayHoldLiteral(bytes, matcher.requiredText(), matcher.requiredCase()))
            return;
        if (searchAsciiExpression(matcher, path, bytes, found))
            return;
    }
    searchLines(parameters, matcher, path, CodeEditFile::decodeText(bytes), found);
}

bool FindInFilesSearch::searchAsciiExpression(const LineMatcher &matcher, const QString &path, const QByteArray &bytes,
                                              std::vector<FindResult> &found)
{
    if (!QtPrivate::isAscii(QLatin1StringView(bytes.constData(), bytes.size())))
        return false;
    QByteArray key = matcher.requiredText().toLatin1();
    const bool folded = matcher.requiredCase() == Qt::CaseInsensitive;
    if (folded)
        key = key.toLower();
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    const BytesFinder finder(key, data, size);
    const auto find = [&](qsizetype from) -> qsizetype {
        if (!folded)
            return finder.find(from);
        const auto same = [](char a, char b) { return asciiLower(a) == b; };
        const char *at = std::search(data + from, data + size, key.cbegin(), key.cend(), same);
        return at == data + size ? -1 : at - data;
    };
    qsizetype lineStart = 0;
    int lineNumber = 1;
    qsizetype from = 0;
    while (from < size) {
        const qsizetype p = find(from);
        if (p < 0)
            break;
        qsizetype lineEnd;
        for (;;) {
            const void *feed = std::memchr(data + lineStart, '\n', size_t(size - lineStart));
            const qsizetype at = feed ? static_cast<const char *>(feed) - data : -1;
            if (at < 0 || at >= p) {
                lineEnd = at < 0 ? size : at;
                break;
            }
            lineStart = at + 1;
            ++lineNumber;
        }
        const QString line = QString::fromLatin1(data + lineStart, lineEnd - lineStart);
        const QStringView text = withoutLineEnd(line);
        int length = 0;
        const int position = matcher.find(text, 0, &length, true);
        if (position >= 0)
            collect(found, path, lineNumber, text, position, length, &line);
        lineStart = from = lineEnd + 1;
        ++lineNumber;
    }
    return true;
}

void FindInFilesSearch::searchFile(const QString &path, std::vector<FindResult> *read)
{
    if (!m_matcher)
        m_matcher = std::make_unique<LineMatcher>(m_parameters);
    if (m_sink)
        m_sink->beginFile(path);
    const int before = m_matches;
    std::vector<FindResult> found;
    if (std::unique_ptr<CodeEditLineSource> buffer = m_scope ? m_scope->openDocument(path) : nullptr) {
        const LineMatcher &matcher = *m_matcher;
        for (int i = 0; i < buffer->lineCount(); ++i) {
            const QString line = buffer->line(i);
            int length = 0;
            const int position = matcher.find(line, 0, &length);
            if (position >= 0)
                collect(found, path, i + 1, line, position, length, &line);
        }
    } else if (read) {
        found = std::move(*read);
    } else {
        scanFile(m_parameters, *m_matcher, path, found);
    }
    for (const FindResult &result : found) {
        if (m_matches++ == before)
            ++m_files;
        if (m_sink)
            m_sink->addResult(result);
    }
    if (m_sink) {
        m_sink->endFile(m_matches != before);
        m_sink->betweenFiles();
    }
}

bool FindInFilesSearch::searchAsciiBytes(const FindParameters &parameters, const LineMatcher &matcher,
                                         const QString &path, const QByteArray &bytes, Qt::CaseSensitivity cs,
                                         std::vector<FindResult> &found)
{
    // Text all of ASCII reads the same in every encoding the editor would choose for it, and
    // there ASCII's case folding is the whole of Unicode's: a literal ASCII text is found in the
    // bytes themselves, and only the lines it is on are made text.
    const QString &needle = parameters.findText;
    if (!matcher.isLiteral() || needle.isEmpty() || !QtPrivate::isAscii(QStringView(needle))
        || needle.contains(QLatin1Char('\n')) || needle.contains(QLatin1Char('\r'))
        || !QtPrivate::isAscii(QLatin1StringView(bytes.constData(), bytes.size())))
        return false;
    QByteArray key = needle.toLatin1();
    if (cs == Qt::CaseInsensitive)
        key = key.toLower();
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    const BytesFinder finder(key, data, size);
    const auto find = [&](qsizetype from) -> qsizetype {
        if (cs == Qt::CaseSensitive)
            return finder.find(from);
        const auto folded = [](char a, char b) { return asciiLower(a) == b; };
        const char *at = std::search(data + from, data + size, key.cbegin(), key.cend(), folded);
        return at == data + size ? -1 : at - data;
    };
    const bool wholeWord = parameters.has(FindParameters::WholeWord);
    qsizetype lineStart = 0;
    int lineNumber = 1;
    qsizetype from = 0;
    while (from < size) {
        const qsizetype p = find(from);
        if (p < 0)
            break;
        qsizetype lineEnd;
        for (;;) {
            const void *feed = std::memchr(data + lineStart, '\n', size_t(size - lineStart));
            const qsizetype at = feed ? static_cast<const char *>(feed) - data : -1;
            if (at < 0 || at >= p) {
                lineEnd = at < 0 ? size : at;
                break;
            }
            lineStart = at + 1;
            ++lineNumber;
        }
        const QString line = QString::fromLatin1(data + lineStart, lineEnd - lineStart);
        const QStringView text = withoutLineEnd(line);
        const qsizetype column = p - lineStart;
        if (column + key.size() > text.size() || (wholeWord && !isWholeWord(text, column, key.size()))) {
            from = p + 1;
            continue;
        }
        collect(found, path, lineNumber, text, int(column), int(key.size()), &line);
        lineStart = from = lineEnd + 1;
        ++lineNumber;
    }
    return true;
}

void FindInFilesSearch::searchLines(const FindParameters &parameters, const LineMatcher &matcher,
                                    const QString &path, QStringView text, std::vector<FindResult> &found)
{
    const QString &needle = parameters.findText;
    const bool wholeText = matcher.isLiteral() && !needle.contains(QLatin1Char('\n')) &&
                           !needle.contains(QLatin1Char('\r'));
    if (wholeText) {
        // A literal text cannot span lines: find it in the whole text and count the lines up
        // to each hit, then go on at the next line (one result per line).
        if (needle.isEmpty())
            return;
        const Qt::CaseSensitivity cs =
            parameters.has(FindParameters::MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const bool wholeWord = parameters.has(FindParameters::WholeWord);
        qsizetype lineStart = 0;
        int lineNumber = 1;
        qsizetype from = 0;
        while (from < text.size()) {
            const qsizetype p = text.indexOf(needle, from, cs);
            if (p < 0)
                break;
            qsizetype lineEnd;
            for (;;) {
                const qsizetype feed = text.indexOf(QLatin1Char('\n'), lineStart);
                if (feed < 0 || feed >= p) {
                    lineEnd = feed < 0 ? text.size() : feed;
                    break;
                }
                lineStart = feed + 1;
                ++lineNumber;
            }
            const QStringView line = withoutLineEnd(text.sliced(lineStart, lineEnd - lineStart));
            const qsizetype column = p - lineStart;
            if (column + needle.size() > line.size() || (wholeWord && !isWholeWord(line, column, needle.size()))) {
                from = p + 1;
                continue;
            }
            collect(found, path, lineNumber, line, int(column), int(needle.size()));
            lineStart = from = lineEnd + 1;
            ++lineNumber;
        }
        return;
    }

    // An expression is tried line by line; where it allows, a search of the whole text first
    // skips to the next line that can hold a match. The text is checked for lone surrogates
    // once: the expression engine would check all of it from the offset on at every call,
    // which made a file's search time grow with the square of its size.
    const bool valid = text.isValidUtf16();
    const QRegularExpression::MatchOptions options =
        valid ? QRegularExpression::DontCheckSubjectStringMatchOption : QRegularExpression::NoMatchOption;
    // A carriage return is a line end to the lines ("$" matches before it) but not to the whole
    // text: a text with one is tried line by line only.
    const bool skipAhead = matcher.canSkipAhead() && !text.contains(QLatin1Char('\r'));
    qsizetype lineStart = 0;
    int lineNumber = 1;
    while (lineStart < text.size()) {
        qsizetype matchStart = -1, matchEnd = -1;
        if (skipAhead) {
            const QRegularExpressionMatch m =
                matcher.wholeTextExpression().match(text, lineStart, QRegularExpression::NormalMatch, options);
            if (!m.hasMatch())
                return;
            matchStart = m.capturedStart();
            matchEnd = m.capturedEnd();
            for (;;) {
                const qsizetype feed = text.indexOf(QLatin1Char('\n'), lineStart);
                if (feed < 0 || feed >= matchStart)
                    break;
                lineStart = feed + 1;
                ++lineNumber;
            }
        }
        qsizetype feed = text.indexOf(QLatin1Char('\n'), lineStart);
        if (feed < 0)
            feed = text.size();
        const QStringView line = withoutLineEnd(text.sliced(lineStart, feed - lineStart));
        int length = 0;
        int position = -1;
        // A match of the whole text within this line is the line's own first match (the text
        // has no carriage return here, so the line is all of it up to the feed); one that goes
        // on past the line's end, or one find() would pass over, leaves the line to find().
        if (matchStart >= 0 && matcher.wholeTextAnswers() && matchEnd <= feed
            && matcher.accepts(line, matchStart - lineStart, matchEnd - matchStart)) {
            position = int(matchStart - lineStart);
            length = int(matchEnd - matchStart);
        } else {
            position = matcher.find(line, 0, &length, valid);
        }
        if (position >= 0)
            collect(found, path, lineNumber, line, position, length);
        lineStart = feed + 1;
        ++lineNumber;
    }
}

void FindInFilesSearch::collect(std::vector<FindResult> &found, const QString &path, int line, QStringView text,
                                int position, int length, const QString *whole)
{
    const bool all = whole && whole->constData() == text.data() && whole->size() == text.size();
    const TrimmedLine t = trimLine(all ? *whole : text.toString(), position, length);
    found.push_back(FindResult{path, line, position + 1, t.title, t.start, t.length});
}

void FindInFilesSearch::spotlightFind()
{
    if (m_parameters.findText.isEmpty())
        return;
    HistoryManager collector(QString(), HistoryManager::UrlModel, HistoryManager::KeepOldRecords);
    if (m_scope)
        m_scope->spotlightFind(m_parameters.findText, collector);
    const QList<Bookmark> hits =
        collector.history(BookmarkSorter(Bookmark::Channel, Bookmark::Title, Bookmark::NoField), 9999);
    // The hits are counted as matches and their channels as files, so the summary names what
    // the log lists.
    bool open = false;
    QString channel;
    for (const Bookmark &hit : hits) {
        if (!open || hit.channel() != channel) {
            if (open && m_sink)
                m_sink->endChannel();
            channel = hit.channel();
            open = true;
            ++m_files;
            if (m_sink)
                m_sink->beginChannel(channel);
        }
        ++m_matches;
        if (m_sink)
            m_sink->addHit(hit);
    }
    if (open && m_sink)
        m_sink->endChannel();
}

// ---- Replacing ------------------------------------------------------------------------------

namespace {

// Replaces every acceptable match of a line, left to right; returns the number replaced.
int replaceLine(const LineMatcher &matcher, const QString &replacement, bool expand, QString &line)
{
    QString out;
    int count = 0;
    int from = 0;
    int copied = 0;
    while (from <= line.size()) {
        int length = 0;
        const int position = matcher.find(line, from, &length);
        if (position < 0)
            break;
        out += QStringView(line).sliced(copied, position - copied);
        if (expand) {
            QString r = replacement;
            QTx::expandSearchResults(matcher.expression().match(line, position), r);
            out += r;
        } else {
            out += replacement;
        }
        copied = from = position + length;
        ++count;
    }
    if (count > 0) {
        out += QStringView(line).sliced(copied);
        line = out;
    }
    return count;
}

} // namespace

FindInFilesSearch::ReplaceOutcome FindInFilesSearch::replaceOverScope(const FindParameters &parameters, bool write)
{
    ReplaceOutcome outcome;
    if (m_running)
        return outcome;
    m_parameters = parameters;
    m_patterns = filePatterns(parameters.fileTypes);
    const LineMatcher matcher(parameters);
    if (!matcher.isValid())
        return outcome;
    bool known = false;
    const QStringList files = parameters.choice == AllSources ? QStringList() : scopeFiles(parameters, &known);
    for (const QString &file : files)
        replaceInFile(file, matcher, outcome, write);
    return outcome;
}

FindInFilesSearch::ReplaceOutcome FindInFilesSearch::replaceAll(const FindParameters &parameters)
{
    return replaceOverScope(parameters, true);
}

FindInFilesSearch::ReplaceOutcome FindInFilesSearch::countReplacements(const FindParameters &parameters)
{
    ReplaceOutcome outcome = replaceOverScope(parameters, false);
    outcome.errors.clear();
    return outcome;
}

bool FindInFilesSearch::replaceInFile(const QString &path, const LineMatcher &matcher, ReplaceOutcome &outcome,
                                      bool write)
{
    const bool expand = !matcher.isLiteral();
    const QString &replacement = m_parameters.replaceText;
    if (std::unique_ptr<CodeEditLineSource> buffer = m_scope ? m_scope->openDocument(path) : nullptr) {
        QStringList lines;
        int count = 0;
        for (int i = 0; i < buffer->lineCount(); ++i) {
            QString line = buffer->line(i);
            count += replaceLine(matcher, replacement, expand, line);
            lines << line;
        }
        if (count == 0)
            return true;
        if (!write) {
            ++outcome.files;
            outcome.replacements += count;
            return true;
        }
        if (m_scope->replaceDocumentText(path, lines)) {
            ++outcome.files;
            outcome.replacements += count;
            return true;
        }
    }
    QString text;
    QString codecName;
    if (!readText(path, text, &codecName))
        return false;
    // Line ends are kept as they are: only the text between them changes.
    QString result;
    result.reserve(text.size());
    int count = 0;
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype feed = text.indexOf(QLatin1Char('\n'), lineStart);
        const qsizetype end = feed < 0 ? text.size() : feed;
        QStringView whole = QStringView(text).sliced(lineStart, end - lineStart);
        const QStringView body = withoutLineEnd(whole);
        QString line = body.toString();
        count += replaceLine(matcher, replacement, expand, line);
        result += line;
        result += whole.sliced(body.size());
        if (feed >= 0)
            result += QLatin1Char('\n');
        lineStart = end + 1;
    }
    if (count == 0)
        return true;
    if (!write) {
        ++outcome.files;
        outcome.replacements += count;
        return true;
    }
    // Written back in the encoding it was read in: the bytes outside the matches stay as they
    // were. A replacement that encoding cannot hold leaves the file alone.
    if (!CodeEditFile::canEncode(result, codecName)) {
        outcome.errors << QStringLiteral("'%1': the replacement cannot be written in the file's encoding (%2)")
                              .arg(path, codecName);
        return false;
    }
    QTx::SaveDevice out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        outcome.errors << QStringLiteral("'%1': %2").arg(path, out.reason());
        return false;
    }
    out.write(CodeEditFile::encode({result}, codecName, CodeEditFile::LF));
    if (!out.commit()) {
        outcome.errors << QStringLiteral("'%1': %2").arg(path, out.reason());
        return false;
    }
    ++outcome.files;
    outcome.replacements += count;
    return true;
}
