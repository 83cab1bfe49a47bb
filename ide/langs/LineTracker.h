// Keeps recorded line numbers of files valid while the files are edited: each change of line
// count that an editor reports shifts the recorded lines below it, and a line that was itself
// removed maps to -1 for good. The build log tracks its diagnostics' lines through it.
#pragma once

#include "foundation/Path.h"

#include <QList>
#include <QMap>
#include <QObject>

#include <vector>

// One reported change of line count: delta > 0 lines were inserted at line (the line that stood
// there moves down); delta < 0 the block of -delta lines that began at line was removed.
struct LineTrackerDelta
{
    LineTrackerDelta() = default;
    LineTrackerDelta(int l, int d) : line(l), delta(d) {}
    int line = -1;
    int delta = 0;
};

class LineTracker : public QObject
{
    Q_OBJECT

public:
    LineTracker(const Path &filename, bool keepHistory, QObject *parent = nullptr, const char *name = nullptr);

    Path filename() const { return m_filename; }
    // The current number of a recorded line, or -1 when it was removed. A line never tracked is
    // taken, with history, as a line of the file when the tracker was made or last cleared.
    int getLineNumber(int line) const;
    static int computeLine(int line, const LineTrackerDelta &delta);

public slots:
    void clear();
    void track(int line);
    void changed(int line, int delta);

private:
    Path m_filename;
    bool m_keepHistory;
    QList<LineTrackerDelta> m_history;
    QMap<int, int> m_lines;
};

struct LineTrackerLess
{
    bool operator()(const LineTracker *tracker, const Path &path) const { return tracker->filename() < path; }
    bool operator()(const LineTracker *a, const LineTracker *b) const { return a->filename() < b->filename(); }
};

class FileLineTracker : public QObject
{
    Q_OBJECT

public:
    explicit FileLineTracker(bool keepHistory, QObject *parent = nullptr, const char *name = nullptr);
    ~FileLineTracker() override;

    // -1 when the file has no tracker.
    int getLineNumber(const Path &file, int line) const;

public slots:
    void clear();
    void track(const Path &file, int line);
    // Nothing when the file has no tracker (the change is recorded nowhere).
    void changed(const Path &file, int line, int delta);

private:
    LineTracker *trackerOf(const Path &file) const;

    bool m_keepHistory;
    std::vector<LineTracker *> m_trackers; // sorted by filename
};
