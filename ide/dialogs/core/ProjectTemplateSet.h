// The New Project wizard's reading of the project templates file: the templates it lists (one
// per project element, or one per item of a caption list), the named configuration definitions,
// and what finishing the wizard does with a template's project element.
#pragma once

#include "foundation/XMLPP2.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class ProjectElement;
class ProjectSystem;

// One template as the wizard lists it (the fields of a NewProjectTemplate without its icon).
struct ProjectTemplateInfo
{
    enum Kind { Standard, ProcessorOnly, Board };

    QString cpuName;
    QString cpuManufacturer;
    QString boardName;
    QString boardManufacturer;
    QString projectType;
    QString projectDescription;
    // The name by which the command-line tools select the template; empty when none.
    QString templateName;
    // The package_name of the element's direct parent; empty when none.
    QString packageName;
    // The template's project element in the set's document (null for templates made in code).
    XMLElement *element = nullptr;

    Kind kind() const;
};

class ProjectTemplateSet : public XMLPP2
{
public:
    static const QString standardBoardName;   // "(Standard Projects)"
    static const QString makerName;           // the maker of standard templates

    ProjectTemplateSet();
    ~ProjectTemplateSet() override;

    // Reads the file through the preprocessor (no extra macros) and takes in what its root
    // holds. False, with no templates, when the file is missing or not well-formed; the
    // preprocessor's error text then stays in errorText().
    bool load(const QString &fileName);
    // The program's templates file (ProjectTemplates::projectTemplatesFile: in the IDE the
    // "Environment/General/Project Templates" setting, macros expanded).
    bool loadInstalled();
    // Takes in first, its following siblings and their descendants: project elements become
    // templates, configuration elements outside any project become definitions (a later one of
    // a name replaces an earlier one), every other element is walked into. Text and comment
    // nodes between elements are passed over.
    void addCannedProjects(XMLElement *first);

    const QList<ProjectTemplateInfo> &templates() const { return m_templates; }
    // The definition of that name, or null.
    XMLElement *configurationDefinition(const QString &name) const { return m_definitions.value(name); }
    QStringList definitionNames() const { return m_definitions.keys(); }

    // The names of the configuration elements a template offers on the configuration page, in
    // document order.
    static QStringList offeredConfigurations(const XMLElement *projectElement);

    // Applies definition name to the solution's configuration of that name (found or made) and,
    // for values the solution's configuration already holds differently, to the project's.
    // False when no definition has that name. A definition that inherits itself, directly or
    // through others, is applied once.
    bool createConfiguration(ProjectSystem &system, ProjectElement *solution, ProjectElement *project,
                             const QString &name);

    // Makes the project element; "Executable" and "Library" first get the solution's "Debug"
    // and "Release" when it lacks them.
    static ProjectElement *createProject(ProjectSystem &system, ProjectElement *solution, const QString &name,
                                         const QString &location, const QString &projectType);

    // What finishing the wizard does with the template's project element: its folders, files,
    // valued properties and property groups, and the chosen configurations (each from its
    // definition, or, without one, from the offered element's own inherited_configurations).
    // Files whose content the template gives (a CDATA child or a source file) are written
    // beside the project unless a file of that name exists already: an existing file is
    // overwritten only when the replace question (setReplaceQuestion) answers yes, and kept
    // as it is otherwise. Problems (a source that cannot be read, a file that cannot be written) go
    // to warning().
    void finishProject(ProjectSystem &system, ProjectElement *solution, ProjectElement *project,
                       const XMLElement *projectElement, const QStringList &chosenConfigurations);

    // Asked with the path of an existing file the template would write: true replaces it with
    // the template's text. Without a question the file is kept.
    using ReplaceQuestion = std::function<bool(const QString &path)>;
    void setReplaceQuestion(ReplaceQuestion ask) { m_replace = std::move(ask); }

    // File elements that finishProject leaves out (the rows the user unchecked).
    void setSkippedFiles(const QSet<const XMLElement *> &files) { m_skipped = files; }

    // The text with the build macros of the element in "Common" (system macros too) expanded.
    static QString expandInCommon(ProjectElement *element, const QString &text);

    // The files finishProject wrote, as absolute paths, in order.
    const QStringList &writtenFiles() const { return m_written; }

    // Preprocessor warnings and the problems above; the default sink drops them (the IDE's
    // toolkit warning channel discards them too).
    using WarningSink = std::function<void(const QString &)>;
    void setWarningSink(WarningSink sink) { m_sink = std::move(sink); }
    void warning(const QString &message) override;

private:
    void addTemplate(const XMLElement *projectElement, const QString &packageName);
    void finishChildren(ProjectSystem &system, ProjectElement *project, ProjectElement *into,
                        const XMLElement *first, int depth);
    void writeFile(ProjectSystem &system, ProjectElement *file, const XMLElement *node);

    QString m_fileName;
    QList<ProjectTemplateInfo> m_templates;
    QMap<QString, XMLElement *> m_definitions;
    QSet<QString> m_applying;
    // The configurations the project's creation made in the solution.
    QSet<QString> m_made;
    QSet<const XMLElement *> m_skipped;
    QStringList m_written;
    WarningSink m_sink;
    ReplaceQuestion m_replace;
};
