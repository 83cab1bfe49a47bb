/*
 * Holds a template's descriptive strings and icon, fixed at construction, and turns the template
 * into a project by handing its type, with the caller's name and location, to ProjectTemplateSet.
 */
#include "ide/dialogs/NewProjectTemplate.h"

#include "foundation/images/ImageGetters.h"
#include "ide/dialogs/core/ProjectTemplateSet.h"
#include "project/ProjectSystem.h"

#include <QWidget>

NewProjectTemplate::NewProjectTemplate(QWidget *parent, const QString &cpuName, const QString &cpuManufacturer,
                                       const QString &boardName, const QString &boardManufacturer,
                                       const QString &projectType, const QString &projectDescription,
                                       const QPixmap &pixmap)
    : QObject(parent)
    , m_cpuName(cpuName)
    , m_cpuManufacturer(cpuManufacturer)
    , m_boardName(boardName)
    , m_boardManufacturer(boardManufacturer)
    , m_projectType(projectType)
    , m_projectDescription(projectDescription)
    , m_pixmap(pixmap)
{
}

ProjectElement *NewProjectTemplate::createProject(ProjectElement *solution, const QString &name,
                                                  const QString &location)
{
    // A missing solution gives null as well, so callers must test the result.
    if (!projectSystem || !solution)
        return nullptr;
    // projectType() is virtual: a subclass that overrides it changes what is created here without
    // overriding createProject.
    return ProjectTemplateSet::createProject(*projectSystem, solution, name, location, projectType());
}

// The name is stored as the cpu name; the kind, as project type, decides what createProject makes.
NewEmptyProjectTemplate::NewEmptyProjectTemplate(QWidget *parent, const QString &name, const QString &kind,
                                                 const QString &description)
    : NewProjectTemplate(parent, name, kind, kind, kind, kind, description, *getProjectTypeEmptyProjectIconPixmap())
{
}
