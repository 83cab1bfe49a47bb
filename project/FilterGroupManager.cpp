#include "project/FilterGroupManager.h"

FilterGroupManager *filterGroupManager = nullptr;

void FilterGroupManager::addGroup(const QString &description, const QStringList &extensions)
{
    m_groups.append({description, extensions});
}

QString FilterGroupManager::matchExtension(const QString &extension) const
{
    for (const Group &g : m_groups)
        if (g.extensions.contains(extension, Qt::CaseInsensitive))
            return g.description;
    return QStringLiteral("(Other Files)");
}
