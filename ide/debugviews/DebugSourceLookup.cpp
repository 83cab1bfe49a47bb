/*
 * Finds the local copy of a recorded source file and serves its lines. sourcePath tries its places
 * in a fixed order and stops at the first file that exists; when all fail it may turn to the user,
 * whose answer goes into the file map for later requests. sourceText builds on it and keeps the
 * lines of the last file read.
 */
#include "ide/debugviews/DebugSourceLookup.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
// Shared by all lookup objects: while one shows its chooser, no other opens a second.
bool locatePromptOpen = false;

// Clears the prompt-open flag however the prompt ends.
struct PromptGuard {
    PromptGuard() { locatePromptOpen = true; }
    ~PromptGuard() { locatePromptOpen = false; }
};
} // namespace

bool DebugSourceLookup::promptOpen()
{
    return locatePromptOpen;
}

bool DebugSourceLookup::exists(const QString &file) const
{
    if (file.isEmpty())
        return false;
    return m_hooks.exists ? m_hooks.exists(file) : QFileInfo::exists(file);
}

void DebugSourceLookup::setSessionSearchPath(const QStringList &paths)
{
    if (paths.size() == 1 && paths.first().isEmpty())
        m_sessionPath.clear();
    else
        m_sessionPath = paths;
}

// For directory "/src" and recorded "lib/a.c" this gives "/src/lib/a.c", then "/src/a.c".
QStringList DebugSourceLookup::candidates(const QString &directory, const Path &recorded)
{
    return {directory + QLatin1Char('/') + recorded.osPathQString(), directory + QLatin1Char('/') + recorded.fileName()};
}

// Both candidates of one directory are tried before the next directory, so a bare file name in the
// first wins over a full relative match in the second.
Path DebugSourceLookup::searchIn(const QStringList &directories, const Path &recorded) const
{
    for (const QString &entry : directories) {
        const QString expanded = m_hooks.expandMacros ? m_hooks.expandMacros(entry) : entry;
        for (const QString &candidate : candidates(expanded, recorded))
            if (exists(candidate))
                return Path(candidate);
    }
    return Path();
}

// An empty target in the map is the mark of an ignored file; sourcePath reads it that way.
Path DebugSourceLookup::ignore(const Path &recorded)
{
    m_map.add(recorded, Path(), false);
    return Path();
}

Path DebugSourceLookup::sourcePath(const Path &recorded)
{
    if (recorded.isEmpty())
        return Path();
    if (exists(recorded.osPathQString()))
        return recorded;

    if (m_hooks.solutionFile) {
        const Path local = m_hooks.solutionFile(recorded);
        if (exists(local.osPathQString()))
            return local;
    }

    Path mapped;
    if (m_map.find(recorded, mapped)) {
        if (mapped.isEmpty())
            return Path(); // the user chose to ignore this file
        // A mapping whose file is gone does not end the search; the later steps still get their
        // turn.
        if (exists(mapped.osPathQString()))
            return mapped;
    }

    if (m_useRoots) {
        const QString likely = m_map.findLikely(recorded);
        if (!likely.isEmpty() && exists(likely))
            return Path(likely);
    }

    Path found = searchIn(m_sessionPath, recorded);
    if (found.isEmpty() && m_hooks.globalSearchPath)
        found = searchIn(m_hooks.globalSearchPath(), recorded);
    if (!found.isEmpty())
        return found;

    // The mark lives in the map, so the file stays ignored after resetSession has lifted the
    // suppression.
    if (m_promptSuppressed)
        return ignore(recorded);
    // Nothing is recorded here, so the file can be asked for again once the open chooser is
    // closed.
    if (locatePromptOpen || !m_hooks.chooseFile)
        return Path();

    PromptGuard guard;
    const Path chosen = m_hooks.chooseFile(recorded);
    if (!chosen.isEmpty()) {
        m_map.add(recorded, chosen, m_useRoots);
        return chosen;
    }
    // The guard still holds during this question. A refusal records nothing, so a later request
    // may open the chooser again.
    if (m_hooks.askIgnore && m_hooks.askIgnore(recorded))
        ignore(recorded);
    return Path();
}

QString DebugSourceLookup::sourceText(const Path &recorded, int line)
{
    const auto lineOf = [this](int line) {
        // The debug information names lines of the file it was built from; the file here may
        // have become shorter since.
        if (line < 1 || line > m_cachedLines.size())
            return QString(QLatin1String(""));
        return m_cachedLines.at(line - 1);
    };
    if (!m_cachedFile.isEmpty() && recorded == m_cachedFile)
        return lineOf(line);

    const Path local = sourcePath(recorded);
    if (local.isEmpty())
        return QString();
    const QString canonical = QFileInfo(local.osPathQString()).canonicalFilePath();
    QFile file(canonical.isEmpty() ? local.osPathQString() : canonical);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();

    // Cleared only after the file has opened, so a failed open leaves the previous file's cache
    // whole.
    m_cachedLines.clear();
    QTextStream in(&file);
    while (!in.atEnd())
        m_cachedLines.append(in.readLine());
    ++m_reads;
    // Keyed by the recorded path, not the local one, so a repeated request skips the search.
    m_cachedFile = recorded;
    return lineOf(line);
}

void DebugSourceLookup::resetSession()
{
    m_cachedFile = Path();
    m_cachedLines.clear();
    m_promptSuppressed = false;
    m_useRoots = true;
}
