// The standard build rules that every tool chain shares: their part of the project property
// catalogue (compiler, linker, external build and debugger properties), the options of the
// tool options file and the build-step macro descriptions.
#pragma once

#include "buildsystem/BuildSystem.h"
#include "buildsystem/DependencyFile.h"
#include "buildsystem/FileTime.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MemoryMap;

class StandardBuildSystem : public BuildSystem
{
public:
    // loadFileTypes: the short names of the load-file types ("elf", "bin", ...), offered after
    // "Detect" by the two load-file type properties. Reads the tool options file
    // build_options.xml beside the running program; a missing or unreadable file adds nothing
    // and is not reported.
    explicit StandardBuildSystem(const QStringList &loadFileTypes);
    ~StandardBuildSystem() override;

    // The kind of step an element contributes; the numbers are passed to the tool chain rules.
    enum BuildAction {
        NoAction = 0,
        ExcludedFromBuild = 1,
        CompileC = 2,
        CompileCpp = 3,
        CompileUnnamed4 = 4,
        CompileForth = 5,
        CompileBasic = 6,
        Assemble = 7,
        Prebuilt = 8,
        Unnamed9 = 9,
        LinkExecutable = 10,
        ArchiveLibrary = 11,
        Stage = 12,
        Combine = 13,
    };
    static bool isCompile(BuildAction action) { return action >= CompileC && action <= Assemble; }

    // ---- Steps of the elements -------------------------------------------------------------
    BuildAction buildAction(ProjectElement *element, const QString &configuration);
    // The output file of the step that action would run for the element, macros expanded; with
    // absolute, a relative result is joined to the project directory. Null when there is none.
    QString output(BuildAction action, ProjectElement *element, const QString &configuration, bool absolute);
    QString output(ProjectElement *element, const QString &configuration, bool absolute) override;
    bool canLoad(ProjectElement *element, const QString &configuration) override;
    bool canCompile(ProjectElement *element, const QString &configuration) override;
    bool mustCompile(ProjectElement *element, const QString &configuration) override;
    // The number of steps of the subtree, for the progress bar.
    int countJobs(ProjectElement *element, const QString &configuration, int flags);
    // Appends the non-empty outputs of first, its following siblings and their descendants, in
    // document order (each element before its descendants).
    void findOutputs(ProjectElement *first, const QString &configuration, QStringList &outputs, bool absolute);
    // Appends the resolved names of the files, not excluded (exactly "No"), among first, its
    // following siblings and their descendants.
    void findRelativeInputs(ProjectElement *first, const QString &configuration, QStringList &inputs);

    // ---- The step loop ---------------------------------------------------------------------
    // Counts the project's steps for the builder, selects the project's property group file and
    // runs the step loop. True when some step ran (or would have run under NoExecution).
    bool platformBuild(ProjectElement *element, const QString &configuration, Builder *builder, int flags) override;
    // Children first, then the element's own step.
    bool platformBuild1(ProjectElement *element, const QString &configuration, Builder *builder, int flags);

    // Forms the step's command and runs it through the builder; called only for a step that is
    // out of date, with a builder and without NoExecution. Rules for an actual tool chain
    // supply it; these rules run nothing.
    virtual void createCommandFor(ProjectElement *element, const QString &configuration, BuildAction action,
                                  const QString &output, const QString &outputPath, const QStringList &inputs,
                                  Builder *builder, bool quiet, bool clean, bool dependencyFile);
    // The files object depends on, as the compiler's dependency file for it lists them
    // (relative names joined to projectDirectory); empty when there is no such file. These
    // rules read the make-style file <dir of object>/<object up to its last dot>.d.
    virtual QStringList getObjectFileDependencies(const QString &projectDirectory, const QString &source,
                                                  const QString &object);

    // ---- Property up-to-date checks ----------------------------------------------------------
    // True when no property that shapes the action's command changed after outputTime.
    virtual bool commandUpToDate(ProjectElement *element, const QString &configuration, const QDateTime &outputTime,
                                 BuildAction action, Builder *builder, bool quiet);
    bool genericOptionsUpToDate(const PropertyClassList &options, ProjectElement *element,
                                const QString &configuration, const QDateTime &outputTime, Builder *builder,
                                bool quiet);
    bool propertyGroupsDefinesUpToDate(ProjectElement *element, const QString &configuration,
                                       const QDateTime &outputTime, Builder *builder, bool quiet);
    // The link's map file and its additional output file must exist. A missing file is out of
    // date whether or not quiet is set; quiet only silences the message.
    bool mapOutputFileUpToDate(ProjectElement *element, const QString &configuration, const QString &outputPath,
                               const QStringList &linkFiles, Builder *builder, bool quiet);
    bool additionalOutputFileUpToDate(ProjectElement *element, const QString &configuration,
                                      const QString &outputPath, const QStringList &linkFiles, Builder *builder,
                                      bool quiet);

    // ---- Dependency lists and include search -----------------------------------------------
    void getDependencies(ProjectElement *element, const QString &configuration, QStringList &dependencies) override;
    QString findIncludeFile(bool angle, const QString &name, ProjectElement *element,
                            const QString &configuration) override;
    QString findIncludeFile(const QString &projectDirectory, const QString &sourceDirectory, const QString &name,
                            const QStringList &directories);
    const QHash<QString, QStringList> &dependencies() const { return dependencyCache; }

    // ---- Built-in commands -----------------------------------------------------------------
    // chmod, rm and docgen run here (true; error set on failure); dravocopy, dravoxml and
    // dravohdr become the installation's programs (false, args rewritten); anything else false.
    bool builtinCommand(const QString &directory, QStringList &args, QString &error) override;
    // The shell form of dravocopy, rm, dravoxml and dravohdr; false for anything else.
    bool getExportableBuiltinCommand(const QString &directory, const QStringList &args, QString &text);
    // A step as one line of a shell script: the exportable form of a built-in word, or the
    // words with every one the shell would split or interpret in double quotes.
    QString exportCommand(const QString &directory, const QStringList &args) override;
    static QString shellQuote(const QString &word);
    // Lines for the user after a failed step, saying which setting its messages point at (a
    // library the link lacks, a language standard the compile was given); none in the standard
    // rules. command: the step's words; output: the lines it wrote.
    QStringList failureNotes(const QStringList &command, const QStringList &output) const override;
    void chmod(const QString &directory, bool writable, const QString &file, QString &error);
    void rm(const QString &directory, const QString &file, QString &error);
    static QString getAbsPath(const QString &directory, const QString &path);
    // Removes a build product that exists and reports it ("Remove ..." or "Cannot remove ...")
    // unless quiet; a missing file is not reported.
    void cleanFile(const QString &path, bool quiet, Builder *builder);

    // ---- Link files and option sources -----------------------------------------------------
    // The first file element of that type, not excluded (exactly "No"), depth first from element.
    ProjectElement *findFileOfType(ProjectElement *element, const QString &configuration,
                                   const QString &type) override;
    bool useLinkerScriptFileForLink(ProjectElement *project, const QString &configuration, QString &path);
    // The project's memory map (section placement) file: a file of that type in the project, or
    // the property's file (relative to the project directory unless absolute). False when there
    // is none; path then names the file that does not exist, or is empty when none is named.
    bool useMemoryMapFileForLink(ProjectElement *project, const QString &configuration, QString &path) override;
    bool useSectionPlacementFileForLink(ProjectElement *project, const QString &configuration, QString &path);
    // The map loaded from path with the project's memory-map (or section-placement) macros,
    // shared with the cache of open maps; null when it cannot be loaded.
    std::shared_ptr<MemoryMap> getMemoryMapFileForLink(ProjectElement *project, const QString &configuration,
                                                       const QString &path) override;
    std::shared_ptr<MemoryMap> getSectionPlacementFileForLink(ProjectElement *project, const QString &configuration,
                                                              const QString &path);
    QString getPrintfVariant(ProjectElement *element, const QString &configuration);
    QString getScanfVariant(ProjectElement *element, const QString &configuration);
    // The three release definitions every compile receives.
    static void addCommonPreprocessorDefinitions(QStringList &command);
    // Appends one word per line of the options file, skipping comments; whole lines of any
    // length, the last one also without a newline. False only when the file cannot be opened.
    static bool addOptionsFromFileToCommand(const QString &path, QStringList &command);
    void createLinkPatchCommand(ProjectElement *project, const QString &configuration, const QString &outputFile,
                                Builder *builder);
    void addGenericOptionsToCommand(const PropertyClassList &options, ProjectElement *element,
                                    const QString &configuration, QStringList &command);

    // ---- Command records ---------------------------------------------------------------------
    // True while createCommandFor only forms a step's commands for the command record: the
    // rules then make, write and remove no file and call a temporary file "<temporary>"; what
    // they report goes nowhere, and the build's flags are put back afterwards.
    bool formingCommands() const { return m_formingCommands; }
    // The commands the step would run, each as its working directory, its environment items
    // and its words, formed by createCommandFor without running anything (not quiet, not
    // cleaning). With outputs, also every file the step names as an output (the link's map
    // file, generated linker script and converted load files besides its executable).
    QList<QStringList> stepCommands(ProjectElement *element, const QString &configuration, BuildAction action,
                                    const QString &output, const QString &outputPath, const QStringList &inputs,
                                    bool dependencyFile, QStringList *outputs = nullptr);
    // Whether the commands recorded beside the output (CommandLog) have the hash that hash()
    // gives, or none are recorded (an output made by an exported script or an earlier release:
    // hash() is then not called); when not, unless quiet, the builder's message "Command line
    // of <output> has changed.". The property lists of commandUpToDate stay, to say which
    // setting changed; this check catches every change of the words.
    //
    // formed (gives a formationKey, or empty; asked only where a record is there to compare):
    // where the log also holds, for the output, this key bound to the recorded hash, the
    // commands are those recorded and are not formed; where hash() is asked and agrees, the
    // binding is recorded for the next build.
    bool commandsUpToDate(const QString &output, const QString &outputPath,
                          const std::function<QByteArray()> &hash, Builder *builder, bool quiet,
                          const std::function<QByteArray()> &formed = {});
    // A fingerprint of everything that forms a compile step's commands: the rules' version,
    // every property class's default, the environment settings, the tool options file, the system and global
    // macros (the formation reads no variable of the process environment), the attributes of the element and of every element
    // above it with all their configurations (the settings in their transaction view), and
    // the step's action, names and dependency-file flag, as the 20 bytes of a 160-bit hash.
    // Equal keys form equal commands.
    // Empty where the settings read more than that: a value that names a file of options or of
    // property groups, or a date or time macro.
    QByteArray formationKey(ProjectElement *element, const QString &configuration, BuildAction action,
                            const QString &output, const QString &outputPath, const QStringList &inputs,
                            bool dependencyFile);
    // Around a step that runs: begin with the hash of its commands before it runs; end records
    // the hash for the output when the step succeeded and made the output (new, or with a new
    // time), and drops the output's record otherwise.
    struct CommandRecord
    {
        QString outputPath;
        QByteArray hash;
        FileTime before;
        bool existed;
        QByteArray formed; // the step's formation key, bound to the hash when recorded
    };
    CommandRecord beginCommandRecord(const QString &outputPath, const QByteArray &hash);
    void endCommandRecord(const CommandRecord &record);

    // compilerToolOptions() for "compiler", linkerToolOptions() for "linker", none for others.
    QList<PropertyClass *> toolPropertyClasses(const QString &tool) const override;
    // The options of the tool options file for the compiler and for the linker, in file order.
    const PropertyClassList &compilerToolOptions() const { return m_compilerToolOptions; }
    const PropertyClassList &linkerToolOptions() const { return m_linkerToolOptions; }
    // What kept the tool options file from being read in full, one "<file>:<line>: <detail>"
    // text each; never shown, kept for the tools that check an installation.
    const QStringList &toolOptionsProblems() const { return m_toolOptionsProblems; }

    // ---- Property classes, in declaration order --------------------------------------------
    PropertyClass *c_enforce_ansi_checking = nullptr;
    PropertyClass *c_undefine_all_preprocessor_definitions = nullptr;
    PropertyClass *c_preprocessor_definitions = nullptr;
    PropertyClass *c_preprocessor_undefinitions = nullptr;
    PropertyClass *c_ignore_includes = nullptr;
    PropertyClass *c_system_include_directories = nullptr;
    PropertyClass *c_user_include_directories = nullptr;
    PropertyClass *c_additional_options = nullptr;
    PropertyClass *c_additional_options_from_file = nullptr;
    PropertyClass *c_only_additional_options = nullptr;
    PropertyClass *c_only_additional_options_from_file = nullptr;
    PropertyClass *cpp_only_additional_options = nullptr;
    PropertyClass *cpp_only_additional_options_from_file = nullptr;
    PropertyClass *cpp_enable_exceptions = nullptr;
    PropertyClass *cpp_enable_rtti = nullptr;
    PropertyClass *asm_additional_options = nullptr;
    PropertyClass *asm_additional_options_from_file = nullptr;
    PropertyClass *default_code_section = nullptr;
    PropertyClass *default_data_section = nullptr;
    PropertyClass *default_zeroed_section = nullptr;
    PropertyClass *default_const_section = nullptr;
    PropertyClass *default_vector_section = nullptr;
    PropertyClass *compile_pre_build_command = nullptr;
    PropertyClass *compile_pre_build_command_output_file_name = nullptr;
    PropertyClass *compile_pre_build_command_wd = nullptr;
    PropertyClass *compile_post_build_command = nullptr;
    PropertyClass *compile_post_build_command_wd = nullptr;
    PropertyClass *link_include_standard_libraries = nullptr;
    PropertyClass *link_standard_libraries_directory = nullptr;
    PropertyClass *link_use_multi_threaded_libraries = nullptr;
    PropertyClass *link_IOLibraryName = nullptr;
    PropertyClass *linker_additional_files = nullptr;
    PropertyClass *linker_additional_options = nullptr;
    PropertyClass *linker_additional_options_from_file = nullptr;
    PropertyClass *linker_memory_map_file = nullptr;
    PropertyClass *linker_memory_map_macros = nullptr;
    PropertyClass *linker_section_placement_file = nullptr;
    PropertyClass *linker_section_placement_macros = nullptr;
    PropertyClass *linker_output_format = nullptr;
    PropertyClass *linker_map_file = nullptr;
    PropertyClass *linker_printf_enabled = nullptr;
    PropertyClass *linker_printf_fmt_level = nullptr;
    PropertyClass *linker_printf_width_precision_supported = nullptr;
    PropertyClass *linker_printf_fp_enabled = nullptr;
    PropertyClass *linker_scanf_enabled = nullptr;
    PropertyClass *linker_scanf_fmt_level = nullptr;
    PropertyClass *linker_scanf_fp_enabled = nullptr;
    PropertyClass *linker_scanf_character_group_matching_enabled = nullptr;
    PropertyClass *linker_pre_build_command = nullptr;
    PropertyClass *linker_pre_build_command_wd = nullptr;
    PropertyClass *linker_patch_build_command = nullptr;
    PropertyClass *linker_patch_build_command_wd = nullptr;
    PropertyClass *linker_post_build_command = nullptr;
    PropertyClass *linker_post_build_command_wd = nullptr;
    PropertyClass *link_symbol_definitions = nullptr;
    PropertyClass *linker_keep_symbols = nullptr;
    PropertyClass *linker_DebugIO_enabled = nullptr;
    PropertyClass *external_build_file_name = nullptr;
    PropertyClass *external_build_command = nullptr;
    PropertyClass *external_clean_command = nullptr;
    PropertyClass *external_start_address = nullptr;
    PropertyClass *external_load_address = nullptr;
    PropertyClass *external_load_file_type = nullptr;
    PropertyClass *external_debug_symbols_file_name = nullptr;
    PropertyClass *external_debug_symbols_load_address = nullptr;
    PropertyClass *target_reset_script = nullptr;
    PropertyClass *target_debug_interface_reset_script = nullptr;
    PropertyClass *target_attach_script = nullptr;
    PropertyClass *target_go_script = nullptr;
    PropertyClass *target_stop_script = nullptr;
    PropertyClass *target_connect_script = nullptr;
    PropertyClass *target_disconnect_script = nullptr;
    PropertyClass *target_debug_begin_script = nullptr;
    PropertyClass *target_debug_end_script = nullptr;
    PropertyClass *target_extras_script = nullptr;
    PropertyClass *arm_linker_jtag_pad_pre_ir = nullptr;
    PropertyClass *arm_linker_jtag_pad_post_ir = nullptr;
    PropertyClass *arm_linker_jtag_pad_pre_dr = nullptr;
    PropertyClass *arm_linker_jtag_pad_post_dr = nullptr;
    PropertyClass *property_groups_file_path = nullptr;
    PropertyClass *build_remove_unused_symbols = nullptr;
    PropertyClass *debug_working_directory = nullptr;
    PropertyClass *debug_command_arguments = nullptr;
    PropertyClass *debug_additional_load_file = nullptr;
    PropertyClass *debug_additional_load_file_address = nullptr;
    PropertyClass *debug_additional_load_file_type = nullptr;
    PropertyClass *debug_entry_point_symbol = nullptr;
    PropertyClass *debug_startup_completion_point = nullptr;
    PropertyClass *double_is_float = nullptr;

    // ---- Build-step macro descriptions -----------------------------------------------------
    MacroPropertyClass *combiningOutputFilePathMacro = nullptr;
    MacroPropertyClass *combiningRelInputPathsMacro = nullptr;
    MacroPropertyClass *stageOutputFilePathMacro = nullptr;
    MacroPropertyClass *targetPathMacro = nullptr;

protected:
    // The dependencies found for each step output (by its path).
    QHash<QString, QStringList> dependencyCache;
    // The directory of the project being built.
    QString currentProjectDirectory;

private:
    // The outputs output() worked out in the current settings epoch, by element, action and
    // absolute flag (configuration: the one of m_outputsConfiguration).
    struct OutputKey {
        ProjectElement *element;
        BuildAction action;
        bool absolute;
        friend bool operator==(const OutputKey &, const OutputKey &) = default;
        friend size_t qHash(const OutputKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.element, int(k.action), k.absolute);
        }
    };
    QHash<OutputKey, QString> m_outputs;
    // The actions buildAction() worked out in the same epoch and configuration.
    QHash<ProjectElement *, BuildAction> m_actions;
    // Whether results worked out from the settings may be kept; forgets those of an earlier
    // settings epoch or another configuration.
    bool keepSettingsResults(const QString &configuration);
    BuildAction computeBuildAction(ProjectElement *element, const QString &configuration);
    // The setting (kept, see settingFor); null for a class these rules do not have.
    QString setting(ProjectElement *element, const PropertyClass *property, const QString &configuration);
    // The names the dependency files of the project being built list (for the time of one
    // platformBuild).
    std::unique_ptr<DependencyFile::Names> m_dependencyNames;
    // Those names, made anew for another project directory.
    DependencyFile::Names &dependencyNames(const QString &projectDirectory);
    // The steps of the project being built (for the time of one platformBuild): the files
    // its dependency files name are about as many, with the headers they share.
    int m_expectedSteps = 0;
    // The output directories whose objects, dependency files and sources were read ahead
    // (DirectoryHandles::readAhead) in this platformBuild: each once, from its kept lists.
    QStringList m_readAheadDirectories;
    void readAheadOfDependencies(const QString &object, DirectoryHandles &directories);
    // The same for the first object of the project, before its steps are counted.
    void readAheadOfFirstObject(ProjectElement *project, const QString &configuration);
    QString computeOutput(BuildAction action, ProjectElement *element, const QString &configuration, bool absolute);
    // A relative output joined to the project directory.
    QString absoluteOutput(ProjectElement *element, const QString &text);
    quint64 m_outputsEpoch = ~quint64(0);
    QString m_outputsConfiguration;
    // The record file of the outputs of one directory (a clean absolute path), as
    // CommandLog::pathFor gives it for every output directly in that directory.
    const QString &commandLogFor(const QString &outputPath);
    QString m_logDirectory;
    QString m_logPath;
    // The parts of formationKey kept for one build: the global one (empty: not yet made) and
    // one per element level ("-" for a level whose settings read more than the key holds).
    QByteArray m_formationGlobal;
    QHash<const ProjectElement *, QByteArray> m_formationLevels;
    // The hash of the global part and of every level from a parent up, by parent: the part of
    // the key that a folder's files share.
    QHash<const ProjectElement *, QByteArray> m_formationChains;
    // The hash of one level's settings (kept in m_formationLevels), or "-".
    const QByteArray &formationLevel(const ProjectElement *level);
    bool m_formingCommands = false;
    PropertyClassList m_compilerToolOptions;
    PropertyClassList m_linkerToolOptions;
    QStringList m_toolOptionsProblems;
};
