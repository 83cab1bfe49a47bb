// The standard project system: file types and project types, the file type of each file, and
// which properties apply to each element of the solution.
#pragma once

#include "project/ProjectSystem.h"
#include "properties/PropertyClass.h"

class PropertyValueList;

// The file-type names ("C", "C++", ... "Object file") and the project-type names
// ("Executable", ... "Externally Built Executable"), in the order the choices show them.
QStringList filetypes();
QStringList projecttypes();

// The property classes it hands out belong to the build engine (found by save name through
// the installed build services; a class the build engine does not define is left out) and to
// the project system itself.
class StandardProjectSystem : public ProjectSystem
{
    Q_OBJECT

public:
    // Also makes the property-group registry (propertyValueGroups) when there is none.
    StandardProjectSystem();
    ~StandardProjectSystem() override;

    // The file-type setting unless empty or "Default"; else the cached type; else the type of
    // the file's last extension (or an XML file's document type), cached when found.
    QString getFileType(ProjectElement *element) override;
    // A new owning list: a value per applicable class, then the property-group values.
    PropertyValueList *applicableSettingsFor(ProjectElement *element, const QString &configuration) override;

    virtual void appendCCompilerProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list);
    virtual void appendCppCompilerProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list);
    virtual void appendAssemblerProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list);
    virtual void appendLinkerProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list);
    virtual void appendArchiverProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list);
    virtual void appendDefaultProjectValues(PropertyValueList *values, const QString &configuration);
    virtual void appendProjectProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list,
                                         const QString &projectType);
    virtual void appendSolutionProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list);
    virtual void appendTargetProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list);

    // The class list of applicableSettingsFor, before values are made.
    PropertyClassList applicableClassesFor(ProjectElement *element, const QString &configuration);

protected:
    // Appends the build engine's class of that save name (the one with that short description
    // when given), even when listed already; once: only when not listed yet.
    static void add(PropertyClassList &list, const char *saveName, const char *shortDescription = nullptr);
    static void addOnce(PropertyClassList &list, const char *saveName, const char *shortDescription = nullptr);
    static void addOnce(PropertyClassList &list, std::initializer_list<const char *> saveNames);
    static void add(PropertyClassList &list, std::initializer_list<const char *> saveNames);

private:
    void appendCommonCompilerProperties(PropertyClassList &list);
};
