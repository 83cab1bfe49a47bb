/*
 * Records the rows a generator creates as a plain tree and prints that tree as text, so tests can
 * compare string lists. m_rows owns the records, while m_top and the children lists hold bare
 * pointers in display order. The Row pointers handed out are the addresses of those records, cast
 * back on the next call, so they must come from the same outline and not outlive it.
 */
#include "ide/help/tests/docgen/DocGenSupport.h"

#include <algorithm>

namespace {

void insertAfter(std::vector<RecordingOutline::Recorded *> &list, RecordingOutline::Recorded *after,
                 RecordingOutline::Recorded *row)
{
    auto at = std::find(list.begin(), list.end(), after);
    // A null or unknown predecessor puts the row first: with A and B in the list, after = A gives
    // A, row, B, and null gives row, A, B.
    list.insert(after && at != list.end() ? at + 1 : list.begin(), row);
}

void dumpRows(const std::vector<RecordingOutline::Recorded *> &rows, int depth, QStringList &out)
{
    for (const RecordingOutline::Recorded *row : rows) {
        out.append(QString(2 * depth, QLatin1Char(' ')) +
                   QStringLiteral("%1 %2 @%3%4").arg(row->kind).arg(row->text).arg(row->line).arg(row->open ? " +" : ""));
        dumpRows(row->children, depth + 1, out);
    }
}

} // namespace

DocGenOutline::Row *RecordingOutline::createRow(Row *parent, Row *after, int kind, const QString &text, int line)
{
    auto row = std::make_unique<Recorded>();
    row->parent = reinterpret_cast<Recorded *>(parent);
    row->kind = kind;
    row->text = text;
    row->line = line;
    Recorded *made = row.get();
    m_rows.push_back(std::move(row));
    insertAfter(made->parent ? made->parent->children : m_top, reinterpret_cast<Recorded *>(after), made);
    return reinterpret_cast<Row *>(made);
}

void RecordingOutline::setOpen(Row *row)
{
    reinterpret_cast<Recorded *>(row)->open = true;
}

QStringList RecordingOutline::dump() const
{
    QStringList out;
    dumpRows(m_top, 0, out);
    return out;
}

void resetDocGenGlobals()
{
    docGroups.clear();
    docObjects.clear();
    paraStyle = QStringLiteral("p");
    DocGen::clearOmbrelXML();
    setDocGenSettings(nullptr);
}
