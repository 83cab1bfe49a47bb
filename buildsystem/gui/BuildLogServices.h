// What the build log and the IDE's step runner need of the windows above them: the status-bar
// counts, the errors window, the editor's diagnostic marker and the project window's build
// display. The main window installs an implementation; without one these calls do nothing.
#pragma once

#include <QStringList>

class Bookmark;
class ProjectElement;

class BuildLogServices
{
public:
    virtual ~BuildLogServices() = default;

    // The status bar's build counts of the main log's current task.
    virtual void setBuildErrorCounts(int errors, int warnings, int notes) = 0;
    // The errors window: empty it, or add a diagnostic (it keeps levels of 1 and more).
    virtual void clearErrorsWindow() = 0;
    virtual void addToErrorsWindow(const Bookmark &diagnostic) = 0;
    // Removes the editor's marker of the current diagnostic.
    virtual void clearEditorDiagnostic() = 0;
    // Whether the main window is shown (the step runner then lets events through while it waits).
    virtual bool mainWindowVisible() const = 0;
    // The project window's build display of an element, and the output files shown under it.
    virtual void beginBuild(ProjectElement *element) = 0;
    virtual void endBuild(ProjectElement *element) = 0;
    virtual void setOutputFiles(ProjectElement *element, const QStringList &files) = 0;
};

// Null until the main window installs its services.
extern BuildLogServices *buildLogServices;
