/*
 * Maps line numbers recorded earlier to their present positions. FileLineTracker finds the
 * LineTracker of a file by binary search and forwards to it; that tracker shifts its recorded
 * lines on each change and, with history, replays the changes for other lines. A line has to be
 * tracked before the edits that should move it.
 */
#include "ide/langs/LineTracker.h"

#include <algorithm>

LineTracker::LineTracker(const Path &filename, bool keepHistory, QObject *parent, const char *name)
    : QObject(parent), m_filename(filename), m_keepHistory(keepHistory)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

int LineTracker::computeLine(int n, const LineTrackerDelta &d)
{
    // -1 is final and must be caught first, or a later change could shift it back to a valid
    // number.
    if (n == -1 || n < d.line)
        return n;
    if (d.delta >= 0)
        return n + d.delta;
    // n - line < -delta, written without forming line - delta (no overflow on extreme values).
    if (qint64(n) - d.line < -qint64(d.delta))
        return -1;
    return n + d.delta;
}

void LineTracker::clear()
{
    m_history.clear();
    m_lines.clear();
}

void LineTracker::track(int line)
{
    // The key is the number as recorded and never shifts; tracking the same number again resets
    // its current value.
    m_lines.insert(line, line);
}

void LineTracker::changed(int line, int delta)
{
    const LineTrackerDelta d(line, delta);
    if (m_keepHistory)
        m_history.append(d);
    if (delta == 0)
        return;
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it)
        it.value() = computeLine(it.value(), d);
}

int LineTracker::getLineNumber(int line) const
{
    const auto it = m_lines.constFind(line);
    if (it != m_lines.constEnd())
        return it.value();
    if (!m_keepHistory)
        return -1;
    int m = line;
    for (const LineTrackerDelta &d : m_history) {
        m = computeLine(m, d);
        if (m == -1)
            return -1;
    }
    return m;
}

FileLineTracker::FileLineTracker(bool keepHistory, QObject *parent, const char *name)
    : QObject(parent), m_keepHistory(keepHistory)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

FileLineTracker::~FileLineTracker()
{
    clear();
}

void FileLineTracker::clear()
{
    for (LineTracker *t : m_trackers)
        delete t;
    m_trackers.clear();
}

LineTracker *FileLineTracker::trackerOf(const Path &file) const
{
    const auto it = std::lower_bound(m_trackers.begin(), m_trackers.end(), file, LineTrackerLess());
    // lower_bound may stop at the next greater filename, so equality is checked too.
    return it != m_trackers.end() && (*it)->filename() == file ? *it : nullptr;
}

void FileLineTracker::track(const Path &file, int line)
{
    const auto it = std::lower_bound(m_trackers.begin(), m_trackers.end(), file, LineTrackerLess());
    if (it != m_trackers.end() && (*it)->filename() == file) {
        (*it)->track(line);
        return;
    }
    auto *t = new LineTracker(file, m_keepHistory, this, "line-tracker");
    // Inserting at the position found keeps the vector sorted, which both searches rely on.
    m_trackers.insert(it, t);
    t->track(line);
}

void FileLineTracker::changed(const Path &file, int line, int delta)
{
    if (LineTracker *t = trackerOf(file))
        t->changed(line, delta);
}

int FileLineTracker::getLineNumber(const Path &file, int line) const
{
    const LineTracker *t = trackerOf(file);
    return t ? t->getLineNumber(line) : -1;
}
