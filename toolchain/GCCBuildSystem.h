// The build rules of the GNU tool chain (gcc, g++, ar, ranlib, strip, objcopy): their
// code-generation and link properties, the compile, link and archive command lines, and the
// properties that make a step out of date.
#pragma once

#include "buildsystem/StandardBuildSystem.h"

class GCCBuildSystem : public StandardBuildSystem
{
public:
    // toolPrefix: put between the tool-chain directory's "/" and each program name (null or
    // empty for none); toolChainRoot: the default of the tool-chain root directory setting;
    // groupLibraries: the link encloses its input files in a group.
    GCCBuildSystem(const QStringList &loadFileTypes, const QString &toolPrefix, const QString &toolChainRoot,
                   bool groupLibraries);

    // Compile (C, C++, assembly), link and archive steps; every other action runs nothing.
    // The commands run in the project directory and name output as given; outputPath is the
    // step's output file as the builder is told.
    void createCommandFor(ProjectElement *element, const QString &configuration, BuildAction action,
                          const QString &output, const QString &outputPath, const QStringList &inputs,
                          Builder *builder, bool quiet, bool clean, bool dependencyFile) override;
    // Include directories, definitions, the dependency file of object (beside it, named after
    // it), warnings as errors, verbosity and the additional compiler options.
    virtual void addPreprocessorOptions(ProjectElement *element, const QString &configuration, const QString &object,
                                        QStringList &command);
    // The standard checks, then the GNU properties that shape the step's command.
    bool commandUpToDate(ProjectElement *element, const QString &configuration, const QDateTime &outputTime,
                         BuildAction action, Builder *builder, bool quiet) override;
    // The GNU rules have no preprocessing step of their own: null.
    QString preprocess(ProjectElement *element, const QString &configuration, Builder *builder) override;

    // The tool-chain root setting (its default when there are no settings), macros expanded
    // with the global and system macros.
    QString toolChainDirectory() const;
    // <tool-chain directory>/<tool prefix><name>.
    QString toolPath(const QString &directory, const char *name) const;

    // The gcc option of an optimization level setting ("None", "Level 1".."Level 3", any other
    // value: size); empty for "None".
    static QString optimizationOption(const QString &level);
    // The objcopy option that writes an output format setting ("bin", "hex" or a BFD name).
    static QString objcopyFormatOption(const QString &format);

    const QString &toolChainRootDefault() const { return m_toolChainRoot; }
    const QString &toolPrefix() const { return m_toolPrefix; }
    bool groupLibraries() const { return m_groupLibraries; }

    // ---- Property classes, in creation order -----------------------------------------------
    PropertyClass *gcc_optimization_level = nullptr;
    PropertyClass *gcc_omit_frame_pointer = nullptr;
    PropertyClass *gcc_entry_point = nullptr;
    PropertyClass *gcc_strip_symbols = nullptr;
    PropertyClass *gcc_emit_assembler_cfi = nullptr;
    PropertyClass *gcc_no_common = nullptr;
    PropertyClass *gcc_debugging_level = nullptr;

private:
    QString m_toolPrefix;
    QString m_toolChainRoot;
    bool m_groupLibraries;
};
