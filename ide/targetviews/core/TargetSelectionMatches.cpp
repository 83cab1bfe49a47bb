#include "ide/targetviews/core/TargetSelectionMatches.h"

#include <map>

#include <algorithm>

namespace TargetSelection {

QString filterOf(const QString &searchText)
{
    return searchText.toLower().simplified();
}

QList<Row> matches(const QList<QPair<QString, QString>> &items, const QString &searchText)
{
    const QString filter = filterOf(searchText);
    // std::map over QString compares by code points (QString's operator<), case-sensitively.
    std::map<QString, QStringList> groups;
    for (const auto &[group, name] : items)
        if (!name.isEmpty() && name.toLower().contains(filter))
            groups[group].append(name);
    QList<Row> rows;
    for (auto &[group, names] : groups) {
        std::sort(names.begin(), names.end());
        if (!group.isEmpty())
            rows.append({true, group});
        for (const QString &name : std::as_const(names))
            rows.append({false, QLatin1Char(' ') + name});
    }
    return rows;
}

} // namespace TargetSelection
