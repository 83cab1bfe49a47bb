/*
 * Maps recorded line numbers to present ones: recording stores an original and a current number,
 * edits shift only the current one, and lookups search by the original.
 */
#include "buildsystem/gui/BuildLogLineTracker.h"

BuildLogLineTracker::BuildLogLineTracker(QObject *parent, const char *name)
    : QObject(parent)
{
    if (name)
        setObjectName(QLatin1String(name));
}

void BuildLogLineTracker::track(const QString &file, int line)
{
    if (line < 1)
        return;
    if (!m_last || file != m_lastName) {
        // Taking a new name may move the others: only the pointer to this one is kept.
        m_last = &m_files[file];
        m_lastName = file;
    }
    // A grown set means the line is new, without a search through the entries.
    const qsizetype before = m_last->recorded.size();
    m_last->recorded.insert(line);
    if (m_last->recorded.size() != before)
        m_last->entries.append({line, line});
}

void BuildLogLineTracker::changed(const QString &file, int line, int delta)
{
    auto it = m_files.find(file);
    if (it == m_files.end() || delta == 0)
        return;
    for (Entry &e : it->entries) {
        // A removed line stays at 0 whatever is edited later.
        if (e.current == 0)
            continue;
        if (delta > 0) {
            if (e.current >= line)
                e.current += delta;
        } else if (e.current >= line) {
            // Lines line .. line - delta - 1 were removed.
            e.current = e.current < line - delta ? 0 : e.current + delta;
        }
    }
}

int BuildLogLineTracker::getLineNumber(const QString &file, int line) const
{
    const auto it = m_files.constFind(file);
    if (it == m_files.constEnd())
        return line;
    for (const Entry &e : it->entries)
        if (e.original == line)
            return e.current;
    return line;
}

void BuildLogLineTracker::clear()
{
    m_files.clear();
    // This pointed into the emptied hash; kept, it would dangle when the same file is tracked
    // next.
    m_last = nullptr;
    m_lastName.clear();
}
