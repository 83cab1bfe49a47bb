// The project system: owns the loaded solution and answers every question about it.
#pragma once

#include "foundation/Path.h"
#include "project/ProjectElement.h"
#include "project/PropertyInheritanceInformation.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Archive2;
class Builder;
class ProjectFileNotFoundErrorHandler;
class ProjectFileSaveErrorHandler;
class PropertyClass;
class PropertyValueList;
class TemplateNotFoundErrorHandler;
class XMLDocument;
class XMLElement;

// The name the property callers knew the inheritance information by.
using PropertyInheritanceInfo = PropertyInheritanceInformation;

class ProjectSystem : public QObject
{
    Q_OBJECT

public:
    // The lists only feed the choices of "file_type" and "project_type"; they are not kept.
    explicit ProjectSystem(const QStringList &fileTypes = {}, const QStringList &projectTypes = {});
    ~ProjectSystem() override;

    // The choices of "file_flag" (the user gradient names) come from the widget toolkit,
    // which installs this before the project system is made; without it the only choice is
    // "None".
    static void setFlagNamesProvider(std::function<QStringList()> provider);
    static bool hasFlagNamesProvider();

    // The built-in property classes, owned by the project system and registered with the
    // build engine (all but the information classes) in catalogue order.
    PropertyClass *dateCreatedClass() const { return m_dateCreated; }
    PropertyClass *dateModifiedClass() const { return m_dateModified; }
    PropertyClass *platformClass() const { return m_platform; }
    PropertyClass *fullPathClass() const { return m_fullPath; }
    PropertyClass *relativePathClass() const { return m_relativePath; }
    PropertyClass *nameClass() const { return m_name; }
    PropertyClass *fileNameClass() const { return m_fileName; }
    PropertyClass *fileCodecClass() const { return m_fileCodec; }
    PropertyClass *fileOpenWithClass() const { return m_fileOpenWith; }
    PropertyClass *fileTypeClass() const { return m_fileType; }
    PropertyClass *fileFlagClass() const { return m_fileFlag; }
    PropertyClass *folderFilterClass() const { return m_folderFilter; }
    PropertyClass *dynamicFolderPathClass() const { return m_dynamicFolderPath; }
    PropertyClass *dynamicFolderFilterClass() const { return m_dynamicFolderFilter; }
    PropertyClass *dynamicFolderRecurseClass() const { return m_dynamicFolderRecurse; }
    PropertyClass *projectTypeClass() const { return m_projectType; }
    PropertyClass *solutionFileNameClass() const { return m_solutionFileName; }
    PropertyClass *projectDirectoryClass() const { return m_projectDirectory; }
    PropertyClass *fullProjectDirectoryClass() const { return m_fullProjectDirectory; }
    PropertyClass *projectDependenciesClass() const { return m_projectDependencies; }
    PropertyClass *macrosClass() const { return m_macros; }
    PropertyClass *batchBuildConfigurationsClass() const { return m_batchBuildConfigurations; }
    PropertyClass *inheritedConfigurationsClass() const { return m_inheritedConfigurations; }
    // All 23 in catalogue order.
    const std::vector<PropertyClass *> &builtInClasses() const { return m_builtIn; }

    // --- the loaded solution ---
    // A new root solution "<directory>/<name>.wzp" ("Name" = name, "version" = "2"); its
    // directory is created. The caller closes any loaded solution first.
    virtual ProjectElement *createSolution(const QString &name, const QString &directory);
    // Destroys the tree and clears the tables.
    void closeSolution();
    // Rebuilds the tables and clears the modified flags and change times of the whole tree.
    void loadedSolution();
    bool haveSolution() const { return m_root != nullptr; }
    ProjectElement *solutionElement() const { return m_root; }
    Path solutionFilePath() const;
    QString solutionDirectory() const;

    // --- solution files (SolutionFile.cpp) ---
    // Replaces the loaded solution by the one in the file (an absolute path), with its imports,
    // templated projects and dynamic folders. Throws SolutionLoadError; a failure leaves no
    // solution loaded.
    void loadSolution(const QString &path, ProjectFileNotFoundErrorHandler *notFound = nullptr,
                      TemplateNotFoundErrorHandler *templateHandler = nullptr);
    // The tree of one file; a relative name is taken against the directory. Throws
    // SolutionLoadError.
    ProjectElement *loadProjectFile(const QString &directory, const QString &fileName,
                                    ProjectFileNotFoundErrorHandler *notFound);
    ProjectElement *domToElement(const QString &directory, const XMLElement *element,
                                 ProjectFileNotFoundErrorHandler *notFound);
    // Loads the file into the solution as an imported solution. Throws SolutionLoadError.
    ProjectElement *importSolution(ProjectElement *solution, const QString &fileName,
                                   ProjectFileNotFoundErrorHandler *notFound);
    XMLElement *elementToDom(XMLDocument *document, ProjectElement *element);
    // Writes the solution's own file (or the given path, keeping the solution's own); false
    // when it could not be written, which leaves the solution modified.
    bool saveProjectFile(ProjectElement *solution);
    bool saveProjectFile(ProjectElement *solution, const QString &path);
    // Writes every solution file that has changes, in the order of their qualified names.
    // Throws SolutionSaveError for the first that cannot be written (after one retry the
    // handler may grant).
    void save(ProjectFileSaveErrorHandler *handler = nullptr);
    // Why the last solution file that could not be written was not: the file and the reason.
    const QString &saveError() const { return m_saveError; }
    bool isModified(const ProjectElement *element, bool includeImported) const;
    bool modified() const;
    void clearModified(ProjectElement *element, bool includeImported, bool clearTimes);
    bool modifiedOnDisk() const;
    void updateLoadDateTime();

    // --- solution packages (SolutionPackage.cpp) ---
    struct PackageResult
    {
        bool ok = false;
        QString error;       // why the package was not written
        QStringList skipped; // files named by the tree that could not be read or placed
    };
    // Writes the solution's file and every file it names (and the extra file, when given) as a
    // compressed archive to the destination. Nothing of the tree changes.
    PackageResult packageSolution(ProjectElement *solution, const QString &destination,
                                  const QString &extraFile = QString());
    struct UnpackResult
    {
        bool ok = false;
        QString error;        // what went wrong, naming the file
        QString solutionFile; // the unpacked solution file (the package's first member)
        QStringList written;  // the files written, in member order
    };
    // Unpacks a packaged solution below directory. Members named above the solution's
    // directory ("../up/up.c") keep their places beside it: the solution goes as many levels
    // below directory as its members climb, in folders named after the package file's base
    // name, so that every member stays inside directory. A file that already has its member's
    // modification time is left as it is; other files are written with the member's bytes,
    // read-only flag and time. A member that would land outside directory (or on a symbolic
    // link) ends the unpacking with an error.
    UnpackResult unpackSolution(const QString &package, const QString &directory);
    void addToPackage(const QString &base, ProjectElement *first, Archive2 &archive,
                      QStringList *skipped = nullptr);
    bool addFileToPackage(const QString &source, const QString &member, Archive2 &archive);

    // --- virtual hooks of the project systems ---
    virtual ProjectElement *createProject(ProjectElement *solution, const QString &name,
                                          const QString &directory, const QString &type);
    // A new list the caller owns, or null (the base).
    virtual PropertyValueList *applicableSettingsFor(ProjectElement *element, const QString &configuration);
    virtual QString defaultFileLocation(ProjectElement *element);
    virtual QString getFileType(ProjectElement *element);
    virtual QString objectFileExtension() const { return QString(); }
    virtual QString libraryFileExtension() const { return QString(); }
    virtual QString executableFileExtension() const { return QString(); }
    // Upgrades an element read from a file of an older release; nothing in the base.
    virtual void munge(ProjectElement *) {}

    // --- property resolution ---
    // The effective value: the element's own value for the configuration, then for the
    // configurations it inherits, then "Common", then the same at each parent up to the root,
    // finally the default. A list property collects every level, most specific first, joined
    // with ";". Never fails. info, when given, receives the levels found.
    virtual QString settingFor(ProjectElement *element, const PropertyClass *property,
                               const QString &configuration, PropertyInheritanceInfo *info = nullptr);
    // The element's own value for exactly that configuration; null when unset.
    QString specificSettingFor(ProjectElement *element, const PropertyClass *property,
                               const QString &configuration);
    // Which configuration of the element settingFor takes its value from; null when none.
    QString configurationUsedFor(ProjectElement *element, const PropertyClass *property,
                                 const QString &configuration);
    QStringList getInheritedConfigurations(ProjectElement *element, const QString &configuration);
    // The inherited configurations settingFor reads at the element's level: those of the
    // nearest solution that names any for the configuration, from the element's own up
    // through the solutions that import it.
    QStringList effectiveInheritedConfigurations(ProjectElement *element, const QString &configuration);
    void setInheritedConfigurations(ProjectElement *element, const QString &configuration,
                                    const QStringList &list);
    // Flags: 1 puts "Common" in, 2 includes hidden configurations, 4 includes the visible ones
    // of this program's platform. Sorted; never empty ("Common" when nothing else).
    QStringList configurations(ProjectElement *element, int flags);
    QStringList configurations(ProjectElement *element, const QStringList &list, int flags);
    QStringList getBatchBuildConfigurations(ProjectElement *element, const QString &configuration);
    void setBatchBuildConfigurations(ProjectElement *element, const QString &configuration,
                                     const QStringList &list);
    ProjectElement *createConfiguration(ProjectElement *element, const QString &name, bool flag = false);
    virtual void setProperty(ProjectElement *element, const PropertyClass *property,
                             const QString &configuration, const QString &value, bool flag);
    virtual void setProperty(ProjectElement *element, const QString &saveName,
                             const QString &configuration, const QString &value, bool flag);
    // Removes the value; a configuration child left with only its "Name" goes too (deleted
    // unless a transaction is open, which then frees it at commit).
    virtual void removeProperty(ProjectElement *element, const PropertyClass *property,
                                const QString &configuration);
    virtual void removeProperty(ProjectElement *element, const QString &saveName,
                                const QString &configuration);
    QString platform(ProjectElement *element);
    QString getProjectType(ProjectElement *element);
    QString getFileCodec(ProjectElement *element);
    QString getProjectDirectory(ProjectElement *element);
    // New lists the caller owns, for the property editor. The element form needs a project
    // system whose applicableSettingsFor gives a list; with the base it returns null.
    PropertyValueList *settingsFor(ProjectElement *element, const QString &configuration);
    PropertyValueList *settingsFor(const Path &path);

    // --- tree operations ---
    // An existing child folder of that name is returned unchanged.
    ProjectElement *createFolder(ProjectElement *parent, const QString &name, const QString &filter,
                                 bool flag = false);
    // The file goes into the first child folder whose filter lists its extension (unless the
    // parent is a folder itself), else into the parent.
    ProjectElement *addFile(ProjectElement *parent, const QString &fileName, bool flag = false);
    // An unattached deep copy.
    ProjectElement *clone(ProjectElement *element);
    void renameElement(ProjectElement *element, const QString &name);
    // Inside an open transaction a destroyed element is freed at commit (a rollback needs it).
    void removeElement(ProjectElement *element, bool destroy);
    void removeConfiguration(ProjectElement *element, const QString &name);
    // On the whole loaded solution; a solution must be loaded.
    void startTransaction();
    void commitTransaction();
    void rollBackTransaction();

    ProjectElement *projectContaining(ProjectElement *element) const;
    ProjectElement *solutionContaining(ProjectElement *element) const;
    QMap<QString, ProjectElement *> &solutionProjects(ProjectElement *element);
    const QMap<QString, ProjectElement *> &solutionSolutions() const { return solutions; }
    int numProjects(ProjectElement *element) const;
    int numFiles(ProjectElement *element) const;
    QList<ProjectElement *> sourceFiles(ProjectElement *element) const;
    void sourceFiles(ProjectElement *first, QList<ProjectElement *> &files) const;
    ProjectElement *findProject(ProjectElement *element, const QString &name);
    ProjectElement *findConfiguration(ProjectElement *element, const QString &name) const;
    ProjectElement *findFolder(ProjectElement *parent, const QString &name) const;
    ProjectElement *findFile(ProjectElement *parent, const QString &name) const;
    // Pre-order over the element, its following siblings and all their descendants.
    ProjectElement *findByName(ProjectElement *element, const QString &name);
    ProjectElement *findRelativeFile(ProjectElement *element, const QString &name);
    ProjectElement *findAbsoluteFile(ProjectElement *element, const Path &path);
    bool containsFile(ProjectElement *element, const Path &path);
    QString getGlobalProjectName(ProjectElement *project) const;
    QString projectDirectoryPath(ProjectElement *element) const;
    void updateProjectList();
    void updateProjectList(QMap<QString, ProjectElement *> &table, const QString &qualifier,
                           ProjectElement *element);

    // --- dependencies, build order, up-to-date checks ---
    // The projects named by "project_dependencies", in the setting's order; unknown names are
    // skipped.
    QList<ProjectElement *> directlyDependsOn(ProjectElement *project, const QString &configuration);
    // The project first, then everything it depends on, each once.
    QList<ProjectElement *> dependsOn(ProjectElement *project, const QString &configuration);
    void dependsOn(ProjectElement *project, const QString &configuration, QList<ProjectElement *> &list);
    // Every project of a solution (in order of its table keys), or the project itself, each
    // after the projects it depends on. A dependency cycle is reported once through the
    // builder ("Project dependency cycle: A -> B -> A") and the edge that closes it is skipped.
    QList<ProjectElement *> buildOrder(ProjectElement *element, const QString &configuration,
                                       Builder *builder = nullptr);
    void buildOrder(ProjectElement *project, const QString &configuration, QList<ProjectElement *> &list,
                    Builder *builder = nullptr);
    // Whether the property's recorded changes are all no later than the date, read level by
    // level and configuration by configuration in the order settingFor reads the value.
    bool upToDate1(ProjectElement *element, const PropertyClass *property, const QString &configuration,
                   const QDateTime &date);
    // upToDate1, then with checkFile whether the file the property names (macros expanded) is
    // no newer than the date. Unless quiet, the reason for false goes to the builder.
    // While no value carries a change record (a loaded solution not edited since), a property
    // without a file to check is up to date: that answer needs no call.
    bool upToDate(ProjectElement *element, const PropertyClass *property, const QString &configuration,
                  const QDateTime &date, Builder *builder, bool quiet, bool checkFile)
    {
        return (!checkFile && !ProjectElement::anyChangeTimes())
            || checkedUpToDate(element, property, configuration, date, builder, quiet, checkFile);
    }
    bool checkedUpToDate(ProjectElement *element, const PropertyClass *property, const QString &configuration,
                         const QDateTime &date, Builder *builder, bool quiet, bool checkFile);
    // The absolute paths of the files below the element (with what each depends on), sorted,
    // without repeats.
    QStringList sourceFilesAndDependencies(ProjectElement *element, const QString &configuration,
                                           bool withDependencies);
    void sourceFilesAndDependencies(QStringList &list, ProjectElement *first, const QString &configuration,
                                    bool withDependencies);

    // --- dynamic folders ---
    bool isDynamicFolder(ProjectElement *element) const;
    void getDynamicFolder(ProjectElement *element, QString &path, QString &filter, bool &recurse) const;
    void setDynamicFolder(ProjectElement *folder, const QString &path, const QString &filter, bool recurse);
    // Adds the files on disk that the folder does not list yet; a directory that cannot be
    // read adds nothing.
    void populateDynamicFolder(ProjectElement *folder);
    void populateDynamicFolder(ProjectElement *folder, const QString &directory, const QString &relative);
    void removeDynamicFolder(ProjectElement *folder);

    // The tables (public as the other parts of the model fill and read them).
    QStringList projectNames;
    QStringList solutionNames;
    QMap<QString, ProjectElement *> solutions;
    QStringList loadingFiles;
    QList<ProjectElement *> templateProjects;
    QList<ProjectElement *> dynamicFolders;

signals:
    void solutionLoaded();
    void fileSaved(const Path &path);

protected:
    // Replaces the root (the previous one is the caller's).
    void setSolutionElement(ProjectElement *root) { m_root = root; }

private:
    // Writes the solution to its path, laid out over the bytes read from the file at
    // layoutPath (SolutionFile.cpp); false when it could not be written.
    bool writeProjectFile(ProjectElement *solution, const QString &layoutPath);
    PropertyClass *add(std::unique_ptr<PropertyClass> c, bool readOnly, bool perConfiguration,
                       bool registered);
    void buildOrder(ProjectElement *project, const QString &configuration, QList<ProjectElement *> &list,
                    QList<ProjectElement *> &visiting, Builder *builder);

    // The bytes of each solution file as read, by absolute path: saving keeps what the model
    // did not change as it stands in them.
    QHash<QString, QByteArray> m_fileBytes;
    QString m_saveError;
    PropertyClass *m_dateCreated = nullptr;
    PropertyClass *m_dateModified = nullptr;
    PropertyClass *m_fullPath = nullptr;
    PropertyClass *m_relativePath = nullptr;
    PropertyClass *m_name = nullptr;
    PropertyClass *m_fileName = nullptr;
    PropertyClass *m_fileType = nullptr;
    PropertyClass *m_fileFlag = nullptr;
    PropertyClass *m_fileCodec = nullptr;
    PropertyClass *m_fileOpenWith = nullptr;
    PropertyClass *m_folderFilter = nullptr;
    PropertyClass *m_dynamicFolderPath = nullptr;
    PropertyClass *m_dynamicFolderFilter = nullptr;
    PropertyClass *m_dynamicFolderRecurse = nullptr;
    PropertyClass *m_platform = nullptr;
    PropertyClass *m_projectDirectory = nullptr;
    PropertyClass *m_fullProjectDirectory = nullptr;
    PropertyClass *m_projectType = nullptr;
    PropertyClass *m_projectDependencies = nullptr;
    PropertyClass *m_solutionFileName = nullptr;
    PropertyClass *m_macros = nullptr;
    PropertyClass *m_batchBuildConfigurations = nullptr;
    PropertyClass *m_inheritedConfigurations = nullptr;
    std::vector<PropertyClass *> m_builtIn;
    std::vector<std::unique_ptr<PropertyClass>> m_owned;
    ProjectElement *m_root = nullptr;
};

// The program's project system; null until the main window (or a command-line program) makes it.
extern ProjectSystem *projectSystem;
