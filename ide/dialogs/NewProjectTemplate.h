// The templates of the New Project wizard: what a kind of project is for (processor, board,
// makers, project type, description, icon) and how it creates its project element.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

class OmbrelWizard;
class ProjectElement;
class QWidget;

class NewProjectTemplate : public QObject
{
    Q_OBJECT

public:
    NewProjectTemplate(QWidget *parent, const QString &cpuName, const QString &cpuManufacturer,
                       const QString &boardName, const QString &boardManufacturer, const QString &projectType,
                       const QString &projectDescription, const QPixmap &pixmap);

    virtual QString cpuName() const { return m_cpuName; }
    virtual QString cpuManufacturer() const { return m_cpuManufacturer; }
    virtual QString boardName() const { return m_boardName; }
    virtual QString boardManufacturer() const { return m_boardManufacturer; }
    virtual QString projectType() const { return m_projectType; }
    virtual QString projectDescription() const { return m_projectDescription; }
    virtual QPixmap pixmap() const { return m_pixmap; }

    // Whether the template adds pages of its own to the wizard; none here.
    virtual bool hasWizardPages() const { return false; }
    virtual void addWizardPages(OmbrelWizard *) {}
    // Completes the created project when the user accepts the wizard; nothing here.
    virtual void finishProject(ProjectElement *, ProjectElement *) {}
    // The build configuration to make active once the project is finished (the first the user
    // chose); empty: the IDE's choice.
    virtual QString firstConfiguration() const { return QString(); }
    // "Executable" and "Library" projects first get the solution's "Debug" and "Release"
    // configurations when it lacks them; then the project model makes the project. Null
    // without a project system.
    virtual ProjectElement *createProject(ProjectElement *solution, const QString &name, const QString &location);

    // A standard template's board name starts with "(".
    bool isStandard() const { return m_boardName.startsWith(QLatin1Char('(')); }

private:
    const QString m_cpuName;
    const QString m_cpuManufacturer;
    const QString m_boardName;
    const QString m_boardManufacturer;
    const QString m_projectType;
    const QString m_projectDescription;
    const QPixmap m_pixmap;
};

// A template for an empty project of the given kind: the kind is its cpu manufacturer, board
// name, board manufacturer and project type alike.
class NewEmptyProjectTemplate : public NewProjectTemplate
{
    Q_OBJECT

public:
    NewEmptyProjectTemplate(QWidget *parent, const QString &name, const QString &kind, const QString &description);
};
