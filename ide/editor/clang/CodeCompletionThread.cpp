#include "ide/editor/clang/CodeCompletionThread.h"

#include "ide/editor/clang/Clang.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

CodeCompletionThread::RunHook s_runHook;
CodeCompletionThread::RunHook s_runEndHook;

// clang's detailed preprocessing record (1) and cached completion results (8).
constexpr unsigned parseOptions = CXTranslationUnit_DetailedPreprocessingRecord | CXTranslationUnit_CacheCompletionResults;
static_assert(parseOptions == 9);

} // namespace

CodeCompletionThread::CodeCompletionThread(CXIndex &index, CXTranslationUnit &unit, CXCodeCompleteResults *&results)
    : m_index(index), m_unit(unit), m_results(results)
{
}

CodeCompletionThread::~CodeCompletionThread()
{
    wait();
}

void CodeCompletionThread::setRunHook(RunHook hook)
{
    s_runHook = std::move(hook);
}

void CodeCompletionThread::setRunEndHook(RunHook hook)
{
    s_runEndHook = std::move(hook);
}

QStringList CodeCompletionThread::formArguments(const QStringList *recordedCommand, const QString &fileName)
{
    QStringList words;
    if (recordedCommand)
        words = recordedCommand->mid(1);
    else
        words << fileName << QStringLiteral("-I.");
    QStringList kept;
    for (int i = 0; i < words.size(); ++i) {
        const QString &w = words.at(i);
        if (w == QLatin1String("-E") || w.startsWith(QLatin1String("-m")))
            continue;
        if (w == QLatin1String("-o")) {
            ++i; // and its value, when there is one
            continue;
        }
        kept << w;
    }
    // Appended after the filter, so that a command ending in "-o" loses only that "-o".
    kept << QStringLiteral("-Wall");
    return kept;
}

QByteArray CodeCompletionThread::snapshot(const QStringList &lines)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 1;
    QByteArray text(size, Qt::Uninitialized);
    char *out = text.data();
    for (const QString &line : lines) {
        // Latin-1 as QString::toLatin1 makes it: a character beyond U+00FF becomes '?'.
        for (const QChar c : line)
            *out++ = c.unicode() > 0xFF ? '?' : char(c.unicode());
        *out++ = '\n';
    }
    return text;
}

void CodeCompletionThread::setup(QObject *receiver, const QString &fileName, const QStringList &arguments,
                                 const QStringList &lines)
{
    Q_ASSERT_X(!isRunning(), "CodeCompletionThread::setup", "prepared while the worker runs");
    m_receiver = receiver;
    m_editorFile = fileName;
    m_fileName = fileName.toLatin1();
    m_arguments = arguments;
    m_argumentBytes.clear();
    bool resourceDirectory = false;
    for (const QString &a : std::as_const(m_arguments)) {
        m_argumentBytes << (a.startsWith(QLatin1Char('-')) ? a.toLatin1() : m_fileName);
        resourceDirectory = resourceDirectory || a.startsWith(QLatin1String("-resource-dir"));
    }
    // The distribution's library does not find its own built-in headers (stddef.h, stdarg.h)
    // from where it is installed; it is told where they are.
    if (const QString r = Clang::resourceDirectoryArgument(); !r.isEmpty() && !resourceDirectory)
        m_argumentBytes << r.toLatin1();
    m_argumentVector.clear();
    for (const QByteArray &a : std::as_const(m_argumentBytes))
        m_argumentVector.push_back(a.constData());
    m_lines = lines;
}

bool CodeCompletionThread::wouldCallClang(int column, int line) const
{
    return !m_unit || !m_results || column != m_lastColumn || line != m_lastLine;
}

void CodeCompletionThread::startCompletion(QObject *receiver, const QString &fileName, const QStringList &arguments,
                                           const QStringList &lines, int column, int line)
{
    setup(receiver, fileName, arguments, lines);
    m_complete = true;
    m_reparse = column != m_lastColumn || line != m_lastLine;
    m_column = column;
    m_line = line;
    start();
}

void CodeCompletionThread::parseTranslationUnit(QObject *receiver, const QString &fileName,
                                                const QStringList &arguments, const QStringList &lines)
{
    setup(receiver, fileName, arguments, lines);
    m_complete = false;
    m_column = m_line = m_lastColumn = m_lastLine = -1;
    m_reparse = true;
    start();
}

void CodeCompletionThread::retire(std::shared_ptr<const CompletionCandidates> candidates)
{
    Q_ASSERT_X(!isRunning(), "CodeCompletionThread::retire", "retired while the worker runs");
    // Another holder here (the worker's current candidates, or one retired before) keeps them
    // from being freed by the caller's drop: one is enough.
    if (!candidates || candidates == m_candidates)
        return;
    for (const std::shared_ptr<const CompletionCandidates> &held : m_retired)
        if (held == candidates)
            return;
    m_retired.push_back(std::move(candidates));
}

void CodeCompletionThread::freeRetired()
{
    if (isRunning())
        return;
    std::vector<std::shared_ptr<const CompletionCandidates>> idle;
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if (it->use_count() == 1) {
            idle.push_back(std::move(*it));
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
    if (!idle.empty())
        QThreadPool::globalInstance()->start([idle = std::move(idle)]() mutable {
            idle.clear();
#ifdef __GLIBC__
            // The pages they took go back as a run's do.
            malloc_trim(0);
#endif
        });
}

bool CodeCompletionThread::hasNewResults()
{
    const bool fresh = m_newResults;
    m_newResults = false;
    return fresh;
}

void CodeCompletionThread::run()
{
    if (s_runHook)
        s_runHook();
    // Candidates the editor let go of and nothing else holds any more (no other thread can take
    // a new reference to them) are freed here rather than on the GUI thread.
    std::erase_if(m_retired, [](const std::shared_ptr<const CompletionCandidates> &c) { return c.use_count() == 1; });
    Clang &clang = theClang();
    auto release = [this] {
        m_lines = QStringList();
        m_text = QByteArray();
        m_argumentVector.clear();
        m_argumentBytes.clear();
    };
    if (!m_index) {
        release();
        return;
    }
    // The results are the editor's from here; a completion run tells it so. The ready event
    // is read on the GUI thread while this thread may still count as running.
    auto ended = [this] {
        if (m_complete)
            collate();
        m_newResults = true;
        if (m_complete && m_receiver)
            QCoreApplication::postEvent(m_receiver, new CodeCompletionReadyEvent);
        if (s_runEndHook)
            s_runEndHook();
    };
    const bool callsClang = !m_unit || m_reparse || (m_complete && !m_results);
    if (!callsClang) {
        // The results at this place stay; the text is not needed.
        release();
        ended();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    m_text = snapshot(m_lines);
    m_lines = QStringList();
    CXUnsavedFile unsaved{m_fileName.constData(), m_text.constData(), static_cast<unsigned long>(m_text.size())};
    if (m_unit && m_reparse) {
        if (clang.reparseTranslationUnit(m_unit, 1, &unsaved, clang.defaultReparseOptions(m_unit) | 1u) != 0) {
            clang.disposeTranslationUnit(m_unit);
            m_unit = nullptr;
        }
    }
    if (!m_unit) {
        m_unit = clang.parseTranslationUnit(m_index, nullptr, m_argumentVector.data(), int(m_argumentVector.size()),
                                            &unsaved, 1, parseOptions);
    }
    if (m_complete && m_unit && !(m_results && !m_reparse)) {
        if (m_results)
            clang.disposeCodeCompleteResults(m_results);
        m_lastColumn = m_column;
        m_lastLine = m_line;
        ++m_resultsMade;
        m_results = clang.codeCompleteAt(m_unit, m_fileName.constData(), unsigned(m_line + 1), unsigned(m_column + 1),
                                         &unsaved, 1, clang.defaultCodeCompleteOptions());
        if (m_results)
            clang.sortCodeCompletionResults(m_results->Results, m_results->NumResults);
    }
    m_lastClangMilliseconds = clock.elapsed();
    release();
#ifdef __GLIBC__
    // A reparse frees the old unit's memory (tens of MB on a large file) into the worker's own
    // heap, which the C library keeps; it is handed back so the editor's size stays flat.
    malloc_trim(0);
#endif
    ended();
}

void CodeCompletionThread::collate()
{
    // The results are collated once; each run at the same place filters them by its prefix,
    // a longer prefix only among the rows of the shorter one.
    const bool fresh = m_resultsMade != m_candidatesOf || !m_results != !m_candidates;
    if (fresh) {
        m_candidatesOf = m_resultsMade;
        m_candidates = m_results ? std::make_shared<const CompletionCandidates>(
                                       collateCandidates(m_results, m_editorFile, m_lastLine))
                                 : nullptr;
    }
    const bool narrows = !fresh && !m_rowsPrefix.isEmpty() && m_prefix.startsWith(m_rowsPrefix);
    m_rows = m_candidates ? filterCandidates(*m_candidates, m_prefix, narrows ? &m_rows.rows : nullptr) : CandidateRows();
    m_rowsPrefix = m_prefix;
}
