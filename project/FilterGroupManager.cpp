#include "project/FilterGroupManager.h"

FilterGroupManager *filterGroupManager = nullptr;

namespace {

// The foundation asks whatever filterGroupManager holds at the time of the question.
struct GlobalFilterGroups : FileFilterGroups
{
    QString matchExtension(const QString &extension) const override
    {
        return filterGroupManager ? filterGroupManager->matchExtension(extension)
                                  : QStringLiteral("(Other Files)");
    }
} globalFilterGroups;

} // namespace

FilterGroupManager::FilterGroupManager()
{
    fileFilterGroups = &globalFilterGroups;
}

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
