// What the wizards and the project dialogs ask of the IDE's main window: closing the open
// solution, the active build configuration, opening files, and recording new solutions. The
// main window installs its own; the default closes the solution in the project model, reads the
// build configuration of the navigation services and opens files through them.
#pragma once

#include <QString>

class ProjectElement;
class ProjectItem;
class QWidget;

class WizardServices
{
public:
    virtual ~WizardServices() = default;
    // Closes the open solution (the main window refuses while debugging and asks to save
    // changed documents); false when the solution stays open.
    virtual bool closeSolution(const QString &caption);
    // Opens a solution file again (one the wizard closed and then did not replace); the
    // default does nothing.
    virtual void reopenSolution(const QString &) {}
    virtual QString buildConfiguration() const;
    // Makes the configuration the active build configuration.
    virtual void setBuildConfiguration(const QString &) {}
    // Opens the file in the editor its file type selects.
    virtual void openFile(const QString &path);
    // Adds the file under the explorer row's element (the project explorer refuses a file the
    // project holds already, "File already in project"); the new file element, or null.
    virtual ProjectElement *addFile(ProjectItem *item, const QString &path);
    // Takes a file element addFile just made back out of the project (its file could not be
    // made): the element, its explorer row and its undo step go.
    virtual void withdrawFile(ProjectElement *element);
    // Asks whether an existing file may be replaced; the default asks with No as the default
    // answer.
    virtual bool confirmReplace(QWidget *parent, const QString &path);
    // Records a new solution file in the project history.
    virtual void recordSolution(const QString &, const QString &) {}
    // Tells the user that something asked for failed; the default shows a warning box.
    virtual void reportError(QWidget *parent, const QString &caption, const QString &text);
};

// The installed services; never null.
WizardServices *wizardServices();
// Installs services (null restores the default); the caller keeps ownership.
void setWizardServices(WizardServices *services);
