// What the project load-file list reads of the project model and the build engine. The build
// engine installs its answer when it is made.
#pragma once

#include <QString>

class ProjectElement;

class ProjectLoadFileSettings
{
public:
    virtual ~ProjectLoadFileSettings() = default;

    // The effective text of the build property with that save name for the element and
    // configuration; empty when the property is unknown or set nowhere.
    virtual QString setting(ProjectElement *element, const QString &saveName, const QString &configuration) = 0;
    // The same with its $(...) macros expanded by the element's build macros.
    virtual QString expandedSetting(ProjectElement *element, const QString &saveName,
                                    const QString &configuration) = 0;
    // The path of the file that building the element produces in the configuration (the
    // project's executable when executable is set); empty when it produces none.
    virtual QString output(ProjectElement *element, const QString &configuration, bool executable) = 0;
};

// The program's project and build settings; null until the build engine installs them, and
// every setting and output is then empty.
extern ProjectLoadFileSettings *projectLoadFileSettings;
