// The build engine's answer to the project load-file list: build properties found in the
// catalogue of the global buildSystem, their values taken from the global projectSystem.
#include "buildsystem/BuildSystem.h"

#include "expr/loadfile/ProjectLoadFileSettings.h"
#include "project/ProjectSystem.h"

namespace {

// Reads the globals at each question, so it answers for whichever systems the program has made.
struct GlobalBuildLoadFileSettings : ProjectLoadFileSettings
{
    QString setting(ProjectElement *element, const QString &saveName, const QString &configuration) override
    {
        if (!projectSystem || !buildSystem)
            return QString();
        const PropertyClass *property = buildSystem->findProperty(saveName);
        return property ? projectSystem->settingFor(element, property, configuration) : QString();
    }

    QString expandedSetting(ProjectElement *element, const QString &saveName, const QString &configuration) override
    {
        if (!buildSystem)
            return QString();
        const PropertyClass *property = buildSystem->findProperty(saveName);
        return property ? buildSystem->settingForExpanded(element, property, configuration) : QString();
    }

    QString output(ProjectElement *element, const QString &configuration, bool executable) override
    {
        return buildSystem ? buildSystem->output(element, configuration, executable) : QString();
    }
} globalBuildLoadFileSettings;

} // namespace

void BuildSystem::installLoadFileSettings()
{
    projectLoadFileSettings = &globalBuildLoadFileSettings;
}
