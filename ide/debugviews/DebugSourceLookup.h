// Where the debugger's recorded source paths are found on this machine: the recorded path, the
// open solution, the session's file map, a guess by matching root directories, the session's
// and the global search directories, and last the user, whose answer the file map remembers.
// Also the one-file cache of source lines that the disassembly's interleaved source reads.
#pragma once

#include "foundation/Path.h"
#include "ide/debugviews/PathMap.h"

#include <QString>
#include <QStringList>

#include <functional>

class DebugSourceLookup
{
public:
    // What the lookup asks of the window. Every hook may be left empty.
    struct Hooks {
        // The local file of the open solution's element for the recorded path; empty: none.
        std::function<Path(const Path &recorded)> solutionFile;
        // A search-path entry with its build macros expanded for the active project.
        std::function<QString(const QString &entry)> expandMacros;
        // The global search directories (the "Environment/Debugger/Source Path" setting).
        std::function<QStringList()> globalSearchPath;
        // The file the user picks for the recorded path; empty when the chooser is cancelled.
        std::function<Path(const Path &recorded)> chooseFile;
        // After a cancelled chooser: whether further searches for the file are to be ignored.
        std::function<bool(const Path &recorded)> askIgnore;
        // Whether a local file exists; QFileInfo::exists when empty.
        std::function<bool(const QString &file)> exists;
    };

    DebugSourceLookup() = default;
    explicit DebugSourceLookup(Hooks hooks) : m_hooks(std::move(hooks)) {}
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The local file for a recorded source path, or an empty path.
    Path sourcePath(const Path &recorded);
    // Line `line` (from 1) of the recorded file: a null text when the file is not found or
    // cannot be read, an empty text for a line outside the file.
    QString sourceText(const Path &recorded, int line);

    // The candidates a search directory gives for a recorded path, in the order tried.
    static QStringList candidates(const QString &directory, const Path &recorded);

    // The session's search path: a list of exactly one empty entry empties it.
    QStringList sessionSearchPath() const { return m_sessionPath; }
    void setSessionSearchPath(const QStringList &paths);
    // The file map as from/to pairs, and rebuilt from such a list.
    QStringList fileMapList() const { return m_map.mapToStringList(); }
    void setFileMapList(const QStringList &list) { m_map.setMapFromStringList(list); }
    PathMap &fileMap() { return m_map; }
    const PathMap &fileMap() const { return m_map; }
    void setFileMap(const PathMap &map) { m_map = map; }

    bool useMatchingRoots() const { return m_useRoots; }
    void setUseMatchingRoots(bool on) { m_useRoots = on; }
    bool promptSuppressed() const { return m_promptSuppressed; }
    void setPromptSuppressed(bool on) { m_promptSuppressed = on; }

    // The end of a debug session: the cache is emptied, prompts come back and the guess by
    // roots is allowed again; the map and the search paths stay.
    void resetSession();

    Path cachedFile() const { return m_cachedFile; }
    // How many times a source file was read into the cache.
    int fileReads() const { return m_reads; }
    // Whether a "Locate" chooser is shown (one for the whole process).
    static bool promptOpen();

private:
    bool exists(const QString &file) const;
    Path searchIn(const QStringList &directories, const Path &recorded) const;
    Path ignore(const Path &recorded);

    Hooks m_hooks;
    PathMap m_map;
    QStringList m_sessionPath;
    bool m_useRoots = true;
    bool m_promptSuppressed = false;
    Path m_cachedFile;
    QStringList m_cachedLines;
    int m_reads = 0;
};
