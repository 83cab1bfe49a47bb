// The target-processor chooser's list without its widgets: which (family, processor) pairs
// match the typed text, grouped under their families, and how tall the list is.
#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <QPair>

namespace TargetSelection {

struct Row
{
    bool title = false; // a family title (not selectable)
    QString text;       // titles: the family; processors: a blank and the name
};

// The filter of a search text: lower case, white space simplified.
QString filterOf(const QString &searchText);
// The rows for the items (family, name) in insertion order: families in ascending code-point
// order (the empty family first, without a title), names sorted within each; a name matches
// when, lower-cased, it contains the filter. Empty names never match.
QList<Row> matches(const QList<QPair<QString, QString>> &items, const QString &searchText);
// The rows counted for the list's height: at most 20 (more scroll).
inline int visibleRows(int rows)
{
    return rows < 20 ? rows : 20;
}

} // namespace TargetSelection
