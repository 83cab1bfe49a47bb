// The generic build engine: the driver of every build, the registry of build property classes,
// the generic build properties and the descriptions of the build macros, the settings read with
// their macros expanded and the file times of the up-to-date rule.
#pragma once

#include "buildsystem/DirectoryHandles.h"
#include "buildsystem/FileTime.h"
#include "foundation/MacroSystem.h"
#include "properties/PropertyClass.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class Builder;
class MacroPropertyClass;
class MemoryMap;
class ProjectElement;

class BuildSystem
{
public:
    // The build flags word, passed from build() down to platformBuild() and the step loop.
    enum BuildFlag {
        Clean = 0x1,            // clean the outputs first
        Force = 0x2,            // run every step
        NoExecution = 0x4,      // run no build command
        Quiet = 0x8,            // no up-to-date explanations
        ThisElementOnly = 0x10,
        Checking = 0x40,        // the heading says "Checking"
        KeepGoing = 0x80,       // a failed project configuration does not end the build
        NoHeading = 0x100,      // no group heading and no group per project configuration
        NoDependencyFile = 0x200,
    };
    // What build() returns.
    enum BuildResult { UpToDate = 0, Complete = 1, Failed = 2, Terminated = 3 };
    // "Build up to date", "Build complete", "Build failed", "Build terminated"; empty for any
    // other number.
    static QString resultText(int result);

    // One (element, configuration) pair built in the current build and what platformBuild (and
    // its dependencies) reported for it: true when work was done.
    struct builtStruct {
        ProjectElement *element;
        QString configuration;
        bool result;
    };

    // Creates the generic build property classes and enters them in the registry, then the
    // descriptions of the build macros.
    BuildSystem();
    BuildSystem(const BuildSystem &) = delete;
    BuildSystem &operator=(const BuildSystem &) = delete;
    // Takes every class this object made out of the registry and frees it: a process that makes
    // build rules more than once (tests, tools) never finds a class of an earlier object.
    virtual ~BuildSystem();

    // ---- Registry of build property classes ------------------------------------------------
    // One list for the whole process, in registration order; duplicates are allowed and the
    // list owns nothing.
    static void addPropertyClass(PropertyClass *propertyClass);
    // The first registered class whose save name equals name exactly; null when there is none.
    static PropertyClass *findPropertyClass(const QString &name);
    // Appends (unless already listed) every registered class of that page, in registration order.
    static void findPropertyClasses(const QString &page, PropertyClassList &out);
    // Takes the first registration of name out of the registry; the class is not freed.
    static void removePropertyClass(const QString &name);
    // Takes every registration of that very class out (its owner is going away).
    static void removePropertyClassObject(PropertyClass *propertyClass);
    static const PropertyClassList &propertyClasses() { return m_propertyClasses; }

    // The same as findPropertyClass, under the name the load-file list uses.
    PropertyClass *findProperty(const QString &saveName) const { return findPropertyClass(saveName); }

    // The descriptions of the build macros in the order the property views show them.
    const PropertyClassList &macroClasses() const { return m_macroClasses; }

    // ---- Driver ----------------------------------------------------------------------------
    // Builds a solution (its projects and nested solutions in order), a project (with its
    // dependencies first when dependencies is set; in every configuration of the batch named
    // configuration when batch is set), or a folder or file through platformBuild, reporting to
    // builder. Each (project, configuration) pair is built at most once per build. Returns a
    // BuildResult: cancelled beats failed, failed beats work done. A dependency cycle is
    // reported through builder->error() and fails the pair that closes it.
    int build(ProjectElement *element, const QString &configuration, Builder *builder, int flags,
              bool dependencies, bool batch);
    bool solutionBuild(ProjectElement *solution, const QString &configuration, Builder *builder, int flags,
                       bool batch);
    bool projectBuild(ProjectElement *project, const QString &configuration, Builder *builder, int flags,
                      bool batch, const QString &batchName);
    // True, with its recorded result, when the pair was built in the current build.
    bool justBuilt(ProjectElement *element, const QString &configuration, bool &result) const;
    // Opens the group of a project configuration with its heading ("Building “P” in
    // configuration “C”"), unless flags has NoHeading.
    void displayProjectConfiguration(ProjectElement *element, const QString &configuration, Builder *builder,
                                     int flags);
    // The text, or "." when it is empty.
    QString dotify(const QString &text) const;

    // The number of project configurations a build would visit (a project reached through two
    // dependants counts twice; a dependency cycle adds nothing more).
    int buildJobCount(ProjectElement *element, const QString &configuration, int flags, bool dependencies,
                      bool batch);
    int solutionBuildJobCount(ProjectElement *solution, const QString &configuration, int flags, bool batch);
    int projectBuildJobCount(ProjectElement *project, const QString &configuration, int flags, bool batch,
                             const QString &batchName);

    // Runs the steps of one element in one configuration; true when some step was out of date
    // (and was run, or would have been under NoExecution). The standard rules supply it; the
    // generic engine has no steps and does nothing.
    virtual bool platformBuild(ProjectElement *element, const QString &configuration, Builder *builder, int flags);

    // The files the element's step depends on (appended to dependencies); the generic engine
    // knows none.
    virtual void getDependencies(ProjectElement *element, const QString &configuration, QStringList &dependencies);
    // The path of the file an include line names, seen from the source file element (angle:
    // written with angle brackets); a null text when it is found nowhere.
    virtual QString findIncludeFile(bool angle, const QString &name, ProjectElement *element,
                                    const QString &configuration);
    // Whether the element can be loaded into a target, can be compiled (also when excluded)
    // and must be compiled; the generic engine answers false.
    virtual bool canLoad(ProjectElement *element, const QString &configuration);
    // Runs the C preprocessor over the source file through the builder and returns the path of
    // its output; the generic engine has no preprocessor and returns a null text.
    virtual QString preprocess(ProjectElement *element, const QString &configuration, Builder *builder);
    virtual bool canCompile(ProjectElement *element, const QString &configuration);
    virtual bool mustCompile(ProjectElement *element, const QString &configuration);

    // The projects named by the project's project_dependencies under configuration, found by
    // name in its solution, in order; names that match no project are skipped.
    virtual QList<ProjectElement *> directlyDependsOn(ProjectElement *project, const QString &configuration);

    // Set by the cancel commands and by the step runner while a build runs; build() clears both.
    bool m_cancelled = false;
    bool m_failed = false;

    // ---- Build-step macros -----------------------------------------------------------------
    // Values the step loop gives macros for one step; later pairs win.
    void addBuildStepMacro(MacroPropertyClass *macro, const QString &value);
    void clearBuildStepMacros();

    // ---- Settings --------------------------------------------------------------------------
    // The build macros of the element in the configuration: the project macros, then the
    // element, project, solution and file names, the configuration, the file extensions, the
    // three directories (each expanded with the map so far) and the build-step macros; a later
    // value replaces an earlier one of the same name. A null element gives only the names that
    // need none.
    virtual MacroSystem::MacroMap macros(ProjectElement *element, const QString &configuration);
    // What the project model asks of the program's rules, through the services the build
    // engine installs for it: the element's processor architecture by name ("v4T" ... "v7A",
    // empty when unknown), or nothing when the rules know no architectures (the project model
    // then reads "arm_architecture" itself); the property classes the tool options file marks
    // with the tool ("compiler", "linker"), in file order; the version of the generated
    // command lines ("1.5" ... "2.1").
    virtual std::optional<QString> architectureName(ProjectElement *element, const QString &configuration);
    virtual QList<PropertyClass *> toolPropertyClasses(const QString &tool) const;
    virtual QString commandLineGenerationVersionName() const;
    // The property's effective text (ProjectSystem::settingFor) with its $(...) macros
    // expanded by the build macros of the element. None of these report an error: an unknown
    // macro stays as written.
    virtual QString settingForExpanded(ProjectElement *element, const PropertyClass *property,
                                       const QString &configuration);
    QString replaceMacros(ProjectElement *element, const QString &text, const QString &configuration);
    // ProjectSystem::settingFor, kept while settingsMayBeKept() for the settings epoch and the
    // configuration: an element without configuration elements of its own (below a solution)
    // reads every setting as its parent does, so the files of a folder share one answer.
    QString settingFor(ProjectElement *element, const PropertyClass *property, const QString &configuration);
    // While set, the expanded-setting helpers keep the last element's macro map until the
    // element, the configuration or the build-step macros change, or the step loop moves on
    // (forgetStepMacros); the step loop sets it for the time of one project configuration.
    void setCachingStepMacros(bool on)
    {
        m_cachingStepMacros = on;
        m_stepMacrosValid = false;
        ++m_settingsEpoch;
    }
    void forgetStepMacros() { m_stepMacrosValid = false; }
    // Every item expanded with one map; items that expand to nothing stay.
    QStringList replaceStringListMacros(ProjectElement *element, const QStringList &list,
                                        const QString &configuration);
    // The property's value split into items (macroListSyntax: at unescaped ";", backslash
    // escapes honoured; otherwise at every ";"), empty items dropped, expanded when asked, each
    // with prefix in front.
    QStringList stringListSetting(const QString &prefix, ProjectElement *element, const PropertyClass *property,
                                  const QString &configuration, bool expand, bool macroListSyntax);
    // A unique "tmp" name in the project's intermediate directory; no file is made.
    QString createTmpFile(ProjectElement *element, const QString &configuration);

    // ---- File times ------------------------------------------------------------------------
    // Resolves name against directory into path (even for a missing file); true with its
    // modification time when the file exists. Otherwise, unless quiet, builder->message()
    // gets name + " does not exist." and time is left alone.
    bool exists(const QString &directory, const QString &name, QString &path, FileTime &time, Builder *builder,
                bool quiet);
    // True when every dependency exists and none is newer than targetTime (an equal time is up
    // to date). The first missing or newer dependency ends the check with one message unless
    // quiet: dep + " does not exist." or dep + " is newer than " + target + ".". Relative names
    // are taken against directory. Builder may be null only when quiet is set.
    bool upToDate(const QString &directory, const QString &target, const FileTime &targetTime,
                  const QStringList &dependencies, Builder *builder, bool quiet);
    // The same with times as dates and times (millisecond resolution).
    bool exists(const QString &directory, const QString &name, QString &path, QDateTime &time, Builder *builder,
                bool quiet);
    bool upToDate(const QString &directory, const QString &target, const QDateTime &targetTime,
                  const QStringList &dependencies, Builder *builder, bool quiet);
    // The times upToDate() read in the current build, by absolute path.
    const QMap<QString, FileTime> &fileTimes() const;
    // While set, exists() and upToDate() examine each file once and keep its time (or its
    // absence) until forgetFileTimes(), which whoever runs a step calls after it, since the
    // step may have written files; the step loop sets it for the time of one project
    // configuration. Unset, every call examines the files afresh.
    void setCachingFileTimes(bool on)
    {
        m_cachingFileTimes = on;
        forgetFileTimes();
    }
    void forgetFileTimes();
    // The path exists() and upToDate() examine for name against directory.
    static QString examinedPath(const QString &directory, const QString &name);
    // Makes room for the files about `steps` build steps examine (each step's output and input,
    // the headers they share), so that the tables of times are not rebuilt as they fill up.
    void expectExaminedFiles(int steps);
    // After a step ran: its command may have written files, and the step runner may have let
    // the user edit settings.
    void stepRan()
    {
        forgetStepMacros();
        forgetFileTimes();
        ++m_settingsEpoch;
    }
    // While caching step macros, what is worked out from the settings alone may be kept as
    // long as this number stays the same and no build-step macro is set.
    bool settingsMayBeKept() const { return m_cachingStepMacros && m_buildStepMacroClasses.isEmpty(); }
    quint64 settingsEpoch() const { return m_settingsEpoch; }
    const QList<builtStruct> &built() const { return m_built; }
    // The path of the file that building the element produces in the configuration (the
    // project's executable when executable is set), or an empty text when it produces none.
    virtual QString output(ProjectElement *element, const QString &configuration, bool executable);

    // ---- What the program's rules answer the builders, the targets and the views -----------
    // The standard rules answer each; rules that know none of it (a bare BuildSystem) answer
    // as if the project had nothing of the kind.
    // A step's words run inside the program (true; error set on failure), or rewritten for an
    // installation program (false); false for anything else.
    virtual bool builtinCommand(const QString &directory, QStringList &args, QString &error);
    // A step as one line of a shell script (here the words joined by blanks).
    virtual QString exportCommand(const QString &directory, const QStringList &args);
    // Lines for the user after a failed step, saying which setting its messages point at.
    virtual QStringList failureNotes(const QStringList &command, const QStringList &output) const;
    // The first file element of that type that the configuration builds, depth first from the
    // element; null for none.
    virtual ProjectElement *findFileOfType(ProjectElement *element, const QString &configuration,
                                           const QString &type);
    // The project's memory map file (false, path empty or naming a missing file, when there is
    // none), and the map loaded from a path with the project's macros (null when it cannot be).
    virtual bool useMemoryMapFileForLink(ProjectElement *project, const QString &configuration, QString &path);
    virtual std::shared_ptr<MemoryMap> getMemoryMapFileForLink(ProjectElement *project,
                                                               const QString &configuration,
                                                               const QString &path);

    // Creates and registers the six load-file classes of the standard rules (external_*_address,
    // external_load_file_type, debug_additional_load_file*), offering "Detect" and then the
    // given type names. For callers that make a bare BuildSystem; the standard rules make these
    // classes themselves.
    void createLoadFileProperties(const QStringList &loadFileTypeNames);

    // ---- Generic build property classes, in declaration order ------------------------------
    PropertyClass *build_treat_warnings_as_errors = nullptr;
    PropertyClass *build_suppress_warnings = nullptr;
    PropertyClass *build_intermediate_directory = nullptr;
    PropertyClass *build_output_directory = nullptr;
    PropertyClass *build_root_output_directory = nullptr;
    PropertyClass *build_object_file_name = nullptr;
    // Two classes share the save name build_output_file_name and so store one value; the one
    // it is read through gives the default. A lookup by name finds the executable form.
    PropertyClass *build_output_file_name_exe = nullptr;
    PropertyClass *build_output_file_name_lib = nullptr;
    PropertyClass *build_debug_information = nullptr;
    PropertyClass *build_quietly = nullptr;
    PropertyClass *build_exclude_from_build = nullptr;
    PropertyClass *build_always_rebuild = nullptr;
    PropertyClass *stage_output_filepath = nullptr;
    PropertyClass *stage_command = nullptr;
    PropertyClass *stage_command_wd = nullptr;
    PropertyClass *stage_set_readonly = nullptr;
    PropertyClass *stage_post_build_command = nullptr;
    PropertyClass *stage_post_build_command_wd = nullptr;
    PropertyClass *combine_output_filepath = nullptr;
    PropertyClass *combine_command = nullptr;
    PropertyClass *combine_command_wd = nullptr;
    PropertyClass *combine_set_readonly = nullptr;

    // ---- Descriptions of the build macros, in declaration order ----------------------------
    MacroPropertyClass *configurationMacro = nullptr;
    MacroPropertyClass *exeMacro = nullptr;
    MacroPropertyClass *inputDirMacro = nullptr;
    MacroPropertyClass *inputExtMacro = nullptr;
    MacroPropertyClass *inputFileNameMacro = nullptr;
    MacroPropertyClass *inputNameMacro = nullptr;
    MacroPropertyClass *inputPathMacro = nullptr;
    MacroPropertyClass *intDirMacro = nullptr;
    MacroPropertyClass *libMacro = nullptr;
    MacroPropertyClass *objMacro = nullptr;
    MacroPropertyClass *outDirMacro = nullptr;
    MacroPropertyClass *packageExtMacro = nullptr;
    MacroPropertyClass *projectDirMacro = nullptr;
    MacroPropertyClass *projectNameMacro = nullptr;
    MacroPropertyClass *projectNodeNameMacro = nullptr;
    MacroPropertyClass *relInputPathMacro = nullptr;
    MacroPropertyClass *rootOutDirMacro = nullptr;
    MacroPropertyClass *rootRelativeOutDirMacro = nullptr;
    MacroPropertyClass *solutionDirMacro = nullptr;
    MacroPropertyClass *solutionExtMacro = nullptr;
    MacroPropertyClass *solutionFileNameMacro = nullptr;
    MacroPropertyClass *solutionNameMacro = nullptr;
    MacroPropertyClass *solutionPathMacro = nullptr;

    // Makes the project load-file list read its settings and outputs through the global
    // projectSystem and buildSystem; every build system does this when it is made.
    static void installLoadFileSettings();

protected:
    // Keeps a class this object made until the object is destroyed; returns it.
    PropertyClass *own(PropertyClass *propertyClass);
    // own() and addPropertyClass() in one.
    PropertyClass *ownAndRegister(PropertyClass *propertyClass);
    // Makes a build macro description, keeps it and appends it to the macro descriptions.
    MacroPropertyClass *addMacroDescription(const char *name, const char *description);
    // Whether the file at path exists, as exists() would find it (once per build while file
    // times are cached).
    bool fileExists(const QString &path) { return !examine(path).time.isNull(); }
    // What replaceMacros(element, "$(IntDir)/$(InputName)$(OBJ)", configuration) gives, taken
    // from the kept map of the file's folder and the file's name without forming the file's
    // own map or scanning the pattern: for a file that shares its folder's map once that map
    // is known. Nothing otherwise, and the caller expands the pattern.
    std::optional<QString> sharedObjectName(ProjectElement *element, const QString &configuration);
    // Whether text is the usual object file name pattern above, with "$" the macro character.
    static bool isObjectNamePattern(const QString &text);
    // The handles on the directories of the files examined while file times are cached (they
    // live as long as the times); null otherwise.
    DirectoryHandles *directoryHandles() { return m_cachingFileTimes ? &m_directories : nullptr; }

private:
    // A pair whose build (or count) is under way; re-entering one is a dependency cycle.
    using Pair = std::pair<ProjectElement *, QString>;
    // The names of the projects from the pair's first entry in the stack to its top.
    QString cycleText(const Pair &pair) const;

    static PropertyClassList m_propertyClasses;

    PropertyClassList m_macroClasses;
    QList<builtStruct> m_built;
    // m_fileTimes takes the times upToDate() read, in the order read, when it is asked for.
    mutable QMap<QString, FileTime> m_fileTimes;
    mutable QList<std::pair<QString, FileTime>> m_fileTimesRead;
    // What exists() and upToDate() found at each resolved path since the last step ran: the
    // time (null for a missing file), and whether upToDate() has put it in m_fileTimes.
    struct Examined {
        FileTime time;
        bool inFileTimes = false;
        // The text the entry is kept under: what callers keep of the path, so that a path
        // made only for a lookup is not held.
        QString name;
    };
    // The entries lie in a deque, so that each stays where it is while others are added.
    std::deque<Examined> m_examinedEntries;
    QHash<QString, Examined *> m_examined;
    // The entries of texts met before, by the address of their characters: the dependency
    // lists share one text per header, so most lookups need neither a hash of the characters
    // nor a comparison of them. A slot names an entry whose own name is the text met: that
    // name keeps the characters where they are (and, being shared, unchanged) for as long as
    // the entry lives, and the slots are cleared with the entries.
    std::vector<Examined *> m_seen;
    // Twice as many slots, or size when that is more (a power of two, at least 1,024).
    void growSeen(size_t size = 0);
    // The directories of the files examined, with the entries' lifetime: a step may replace one.
    DirectoryHandles m_directories;
    bool m_cachingFileTimes = false;
    // The entry of path in m_examined, examining the file on first sight.
    Examined &examine(const QString &path);
    PropertyClassList m_buildStepMacroClasses;
    QStringList m_buildStepMacroValues;
    QList<Pair> m_inProgress;
    QList<Pair> m_countsInProgress;
    QSet<QString> m_cyclesReported;
    // The project_dependencies entries naming no project reported so far in this build.
    QSet<QString> m_unknownDependenciesReported;
    // The macros() of the element being expanded, while caching is on.
    // The maps an expansion for the element consults in turn: the element's own and, for a
    // file that shares the map of its folder, that one.
    struct StepMacroMaps {
        const MacroSystem::MacroMap *first;
        const MacroSystem::MacroMap *second;
    };
    StepMacroMaps stepMacros(ProjectElement *element, const QString &configuration);
    bool m_cachingStepMacros = false;
    bool m_stepMacrosValid = false;
    quint64 m_settingsEpoch = 0;
    ProjectElement *m_stepMacrosElement = nullptr;
    QString m_stepMacrosConfiguration;
    MacroSystem::MacroMap m_stepMacros;
    bool m_stepMacrosShared = false;
    // The map of the first file without configuration elements of its own met under
    // m_sharedParent in the configuration and settings epoch, when the directories did not
    // expand with any of that file's own macros.
    bool m_sharedMacrosValid = false;
    ProjectElement *m_sharedParent = nullptr;
    QString m_sharedConfiguration;
    quint64 m_sharedEpoch = 0;
    MacroSystem::MacroMap m_sharedMacros;
    // Its IntDir and OBJ, when it has both.
    std::optional<std::pair<QString, QString>> m_sharedObjectNameParts;
    // The settings settingFor() kept, by the level whose walk gives them and the property.
    QHash<std::pair<ProjectElement *, const PropertyClass *>, QString> m_keptSettings;
    // The settings asked for last, in front of m_keptSettings: the files of a folder ask for the
    // same few properties of the same level in turn. A slot by the level and the property; a
    // null level is a free slot.
    struct RecentSetting {
        ProjectElement *level = nullptr;
        const PropertyClass *property = nullptr;
        QString value;
    };
    std::array<RecentSetting, 64> m_recentSettings;
    quint64 m_keptSettingsEpoch = ~quint64(0);
    QString m_keptSettingsConfiguration;
    // While set, every name the expansions of macros() look up is appended.
    QStringList *m_consultedNames = nullptr;
    // A project configuration failed under KeepGoing; the build still ends as failed.
    bool m_keptGoingAfterFailure = false;
    std::vector<std::unique_ptr<PropertyClass>> m_owned;
};

// The program's build rules; null until the main window (or a command-line program) makes them.
extern BuildSystem *buildSystem;
