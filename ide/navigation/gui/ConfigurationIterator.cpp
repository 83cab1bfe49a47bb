/*
 * Offers the active project's build configurations as matches for the typed text, taking the
 * project from the place services and the names from the project system.
 */
#include "ide/navigation/gui/ConfigurationIterator.h"

#include "foundation/images/ImageGetters.h"
#include "ide/navigation/VirtualStore.h"
#include "project/ProjectSystem.h"

QList<MatchData> ConfigurationIterator::matches(const QString &filter)
{
    QList<MatchData> out;
    ProjectElement *project = placeServices()->activeProjectElement();
    if (!projectSystem || !project)
        return out;
    const QString lowered = filter.toLower();
    const QStringList names = projectSystem->configurations(project, 4);
    for (const QString &name : names) {
        // An empty filter is found at 0 in every name, even an empty one, hence the separate test.
        // Filter "eb" in "Debug" gives start 1 and length 2.
        const qsizetype at = name.toLower().indexOf(lowered);
        if (at < 0 || name.isEmpty())
            continue;
        MatchData match;
        match.text = name;
        match.start = int(at);
        match.length = int(lowered.size());
        if (QPixmap *pixmap = getProjectConfigurationsPixmap())
            match.pixmap = *pixmap;
        out.append(match);
    }
    return out;
}
