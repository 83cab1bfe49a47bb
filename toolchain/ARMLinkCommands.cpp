// The ARM link and archive steps, the post-link steps and the choice of target libraries.
#include "toolchain/ARMBuildSystem.h"

#include "arm/architecture/ARMArchitecture.h"
#include "buildsystem/Builder.h"
#include "buildsystem/CommandLog.h"
#include "buildsystem/FileTime.h"
#include "foundation/MacroSystem.h"
#include "project/MemoryMap.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

// The cores without a debug communications channel; "None" counts as having one.
bool coreHasDCC(const QString &core)
{
    // The list names the exceptions, so a core name that is not spelled exactly like one of these
    // counts as having the channel. addTargetLibraries() uses the answer both to choose a default
    // and to refuse a DCC request.
    return core != u"Cortex-M0" && core != u"Cortex-M1" && core != u"Cortex-M3" && core != u"Cortex-M4"
        && core != u"XScale";
}

} // namespace

// Builds the text that createLinkCommand() puts in its message about a missing target library, for
// example "arm-unknown-eabi, v5TE, little-endian" when neither SoftFP nor Hard is chosen.
QString ARMBuildSystem::variantDescription(ProjectElement *project, const QString &configuration)
{
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(project, p, configuration); };
    // Indexed by the number getArch() returns, so the order must follow its values. Entry 0 also
    // serves for a negative number or one past the end.
    static const char *const names[] = {"no known architecture", "v4T", "v5TE", "v6", "v6T2", "v6-M", "v7-M",
                                        "v7E-M", "v7-R", "v7-A"};
    const int arch = getArch(project, configuration);
    QString text = value(arm_gcc_target) + QStringLiteral(", ")
        + QLatin1String(arch >= 0 && arch < int(std::size(names)) ? names[arch] : names[0]);
    const QString abi = value(arm_fp_abi);
    if (abi == u"SoftFP" || abi == u"Hard")
        text += QStringLiteral(", ") + value(arm_fpu_type) + (abi == u"Hard" ? QStringLiteral(" hard float")
                                                                              : QStringLiteral(" soft-float calls"));
    // Any value other than Little is reported as big-endian, the same rule by which
    // createLinkCommand() chooses between -EL and -EB.
    text += value(arm_endian) == u"Little" ? QStringLiteral(", little-endian") : QStringLiteral(", big-endian");
    return text;
}

// Library files are appended to group, which the linker searches as one set, and symbol options to
// command. Which are added depends mostly on m_version. False comes back only after an error about
// a DCC that cannot be used, and the caller then stops before linking.
bool ARMBuildSystem::addTargetLibraries(ProjectElement *project, const QString &configuration, Builder *builder,
                                        QStringList &group, QStringList &command)
{
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(project, p, configuration); };
    const QString directory = value(link_standard_libraries_directory);
    // Macros are expanded over the whole path, so the directory may hold them too. If $(LibExt)
    // expands to _x, the base libc becomes libc_x.a in the library directory.
    const auto library = [&](const QString &base) {
        group.append(replaceMacros(project, directory + QLatin1Char('/') + base + QStringLiteral("$(LibExt)"),
                                   configuration)
                     + QStringLiteral(".a"));
    };
    const int arch = getArch(project, configuration);
    const QString debugInterface = value(arm_target_debug_interface_type);
    // Up to 1.7 the debug interface picks exactly one of three libraries. Later versions go by
    // architecture instead, and those not listed here, such as v7-M, get none.
    if (m_version <= Version1_7) {
        if (debugInterface == u"ADIv5")
            library(QStringLiteral("libadiv5"));
        else if (debugInterface.startsWith(QStringLiteral("XScale")))
            library(QStringLiteral("libxscale"));
        else
            library(QStringLiteral("targetarmdi"));
    } else if (arch == ARM::v4T || arch == ARM::v5TE || arch == ARM::v6 || arch == ARM::v7R
               || arch == ARM::v7A) {
        library(QStringLiteral("targetarm"));
    }
    // Version 2.0 needs a variant in every case, 2.1 only with debug I/O enabled; other versions
    // skip this block.
    if (m_version == Version2_0 || (m_version == Version2_1 && value(linker_DebugIO_enabled) == u"Yes")) {
        const QString type = value(arm_link_debugio_type);
        const bool handler = value(arm_target_use_debug_handler) == u"Yes";
        const bool dcc = coreHasDCC(value(arm_core_type));
        QString variant;
        // The default adapts to the target instead of failing. ADIv5 gives mempoll whatever the
        // core. With another interface, XScale gives bkpt because it has no DCC, and a core with
        // one gives dcc unless a debug handler is in use.
        if (type == u"Default") {
            if (debugInterface == u"ADIv5")
                variant = QStringLiteral("mempoll");
            else
                variant = !dcc || handler ? QStringLiteral("bkpt") : QStringLiteral("dcc");
        } else if (type == u"Breakpoint") {
            variant = QStringLiteral("bkpt");
        } else if (type == u"DCC") {
            // A DCC asked for by name is refused when it cannot work, not replaced by another
            // variant as under Default.
            if (handler) {
                builder->error(QStringLiteral("DebugIO error, cannot use DCC with a debug handler"));
                return false;
            }
            if (!dcc) {
                builder->error(QStringLiteral("DebugIO error, core doesn't have a DCC"));
                return false;
            }
            variant = QStringLiteral("dcc");
        } else if (type == u"Memory Poll") {
            variant = QStringLiteral("mempoll");
        }
        // Version 2.0 has a library for each variant. In 2.1 the choice is made by symbol: for
        // dcc, -defsym makes __do_debug_operation stand for __do_debug_operation_dcc, and -u makes
        // the linker pull that function from its archive even if nothing else refers to it.
        if (m_version == Version2_0) {
            library(QStringLiteral("hostchan_") + variant);
        } else {
            command << QStringLiteral("-defsym=__do_debug_operation=__do_debug_operation_") + variant
                    << QStringLiteral("-u__do_debug_operation_") + variant;
        }
    }
    // These may refer to one another in either direction, because the caller places them between
    // --start-group and --end-group.
    library(QStringLiteral("libm"));
    library(QStringLiteral("libc"));
    library(QStringLiteral("libcpp"));
    if (m_version >= Version1_7) {
        library(QStringLiteral("hostchan"));
        // Any other value adds no I/O library, which leaves those functions to the project or to
        // the libraries already listed.
        const QString io = value(link_IOLibraryName);
        if (io == u"target")
            library(QStringLiteral("libc_targetio_impl"));
        else if (io == u"debug")
            library(QStringLiteral("hostchan_libc"));
    }
    if (value(arm_use_gcc_libraries) == u"Yes") {
        // One library covers both features, so either setting is enough to bring it in.
        if (value(cpp_enable_exceptions) == u"Yes" || value(cpp_enable_rtti) == u"Yes")
            library(QStringLiteral("libgccxceptrtti"));
        if (m_version == Version1_5)
            library(QStringLiteral("libgccfp"));
    } else if (m_version == Version1_5) {
        library(QStringLiteral("libkemfp"));
    }
    const QString printfVariant = getPrintfVariant(project, configuration);
    const QString scanfVariant = getScanfVariant(project, configuration);
    // The same change of method as for debug I/O: a library for each variant up to 2.0, symbols
    // after that. With a printf variant of int the options are -defsym=__vfprintf=__vfprintf_int
    // and -u__vfprintf_int, and they are left out when the feature is disabled.
    if (m_version <= Version2_0) {
        library(QStringLiteral("lib_vfprintf_") + printfVariant);
        library(QStringLiteral("lib_vfscanf_") + scanfVariant);
    } else {
        if (value(linker_printf_enabled) == u"Yes")
            command << QStringLiteral("-defsym=__vfprintf=__vfprintf_") + printfVariant
                    << QStringLiteral("-u__vfprintf_") + printfVariant;
        if (value(linker_scanf_enabled) == u"Yes")
            command << QStringLiteral("-defsym=__vfscanf=__vfscanf_") + scanfVariant
                    << QStringLiteral("-u__vfscanf_") + scanfVariant;
    }
    // Added only for an explicit No, and from version 2.0 on.
    if (m_version >= Version2_0 && value(link_use_multi_threaded_libraries) == u"No")
        library(QStringLiteral("libc_user_libc"));
    return true;
}

// On success script holds the path that createLinkCommand() passes with -T, whether the file was
// made now, was already current or is only being named. The input files are found first, then
// times and the settings hash decide whether to generate. The hash is recorded last, once the
// script exists.
bool ARMBuildSystem::generateLinkerScript(ProjectElement *project, const QString &configuration, const QString &output,
                                          Builder *builder, bool force, QString &script)
{
    // Every reason for not having a script ends the link before the linker runs, and the
    // build counts as failed: there is no executable.
    const auto fail = [&](const QString &text) {
        builder->error(text);
        m_failed = true;
        return false;
    };
    // For an output of out/app.elf and an intermediate directory of obj this is obj/app.ld under
    // the project directory. generatedLinkerScriptUpToDate() builds the same name; if the two
    // differed, it would look up the record of another file.
    const QString scriptPath = projectSystem->projectDirectoryPath(projectSystem->projectContaining(project))
        + QLatin1Char('/') + settingForExpanded(project, build_intermediate_directory, configuration) + QLatin1Char('/')
        + QFileInfo(output).completeBaseName() + QStringLiteral(".ld");
    // Only forming or showing the commands: the script's name, nothing generated.
    if (formingCommands() || builder->showsOnly()) {
        script = scriptPath;
        return true;
    }
    // The file a property names, expanded, when the project sets it to other than the
    // catalogue's default; empty otherwise. A named file that is not found is an error that
    // names it, never a link without it or with an older script made from it.
    const auto namedFile = [&](PropertyClass *property) {
        const QString value = projectSystem->settingFor(project, property, configuration);
        return value.isEmpty() || value == property->defaultValue() ? QString()
                                                                    : replaceMacros(project, value, configuration);
    };
    QString mapPath;
    if (!useMemoryMapFileForLink(project, configuration, mapPath)) {
        // The path as it was looked for (joined to the project directory when relative), else
        // the name the project gives.
        const QString named = mapPath.isEmpty() ? namedFile(linker_memory_map_file) : mapPath;
        return fail(named.isEmpty() ? QStringLiteral("no linker script or memory map file specified")
                                    : QStringLiteral("memory map file does not exist: ") + named);
    }
    const QFileInfo mapInfo(mapPath);
    // Tested before the times are compared, since a missing file has no valid modification time.
    if (!mapInfo.exists())
        return fail(QStringLiteral("memory map file does not exist: ") + mapPath);
    script = scriptPath;

    const QFileInfo scriptInfo(script);
    // The script must be strictly newer than the map. Equal times, possible when both are written
    // within one tick of the file system's clock, lead to a new script.
    bool upToDate = scriptInfo.isFile() && mapInfo.lastModified() < scriptInfo.lastModified();
    // Without a script this time is invalid, but upToDate is then already false and the comparison
    // with the placement file is not reached.
    const QDateTime scriptTime = scriptInfo.isFile() ? scriptInfo.lastModified() : QDateTime();
    QString placementPath;
    const bool usePlacement = useSectionPlacementFileForLink(project, configuration, placementPath);
    if (!usePlacement) {
        // The placement file is optional: if none is named the script is made without one, but a
        // named file that cannot be used ends the link.
        if (const QString named = namedFile(linker_section_placement_file); !named.isEmpty())
            return fail(QStringLiteral("section placement file does not exist: ") + named);
    }
    if (usePlacement) {
        const QFileInfo placementInfo(placementPath);
        if (!placementInfo.exists())
            return fail(QStringLiteral("section placement file does not exist: ") + placementPath);
        upToDate = upToDate && placementInfo.lastModified() < scriptTime;
    }
    // The settings the script is made from are compared by the hash kept for it beside the
    // command records: an edit of the project file counts as much as a change in the program.
    const QByteArray inputs = linkerScriptInputsHash(project, configuration, mapPath,
                                                     usePlacement ? placementPath : QString());
    // Times reveal edits to the map and placement files, the hash reveals changed settings or a
    // switch to another file. Both must agree before the old script is kept.
    upToDate = upToDate && CommandLog::recorded(script) == inputs;
    // A forced build is let through only here, after the checks above, so missing files are
    // reported in the same way with or without force.
    if (upToDate && !force)
        return true;

    const bool checks =
        projectSystem->settingFor(project, arm_library_check_memory_segment_overflow, configuration) == u"Yes";
    // The shared pointers keep the map and the placement alive while createLinkerScript() works
    // with the plain pointers taken from them.
    const std::shared_ptr<MemoryMap> map = getMemoryMapFileForLink(project, configuration, mapPath);
    if (!map)
        return fail(QStringLiteral("cannot load memory map file: ") + mapPath);
    // Stays null when no placement file is in use, and is passed on as null.
    std::shared_ptr<MemoryMap> placement;
    if (usePlacement) {
        placement = getSectionPlacementFileForLink(project, configuration, placementPath);
        if (!placement)
            return fail(QStringLiteral("cannot load section placement file: ") + placementPath);
    }
    builder->message(QStringLiteral("Generating linker script"));
    // Taken before generation so that the time afterwards can show whether the script was really
    // written.
    FileTime before;
    const bool existed = FileTime::ofFile(script, before);
    if (!createLinkerScript(project, configuration, builder, script, checks, map.get(), placement.get())) {
        // Drops the old record, so that what a failed attempt leaves behind cannot match it in the
        // next build.
        CommandLog::forget(script);
        m_failed = true;
        return false;
    }
    // Only a script made here has these inputs: an export writes the commands out and makes
    // none (its folder may not even exist).
    FileTime after;
    // A script that is new or has a changed time gets the hash. One that existed and still has its
    // earlier time was not written, and recording the new settings for it would make an old script
    // look current.
    if (FileTime::ofFile(script, after) && (!existed || !(after == before)))
        CommandLog::record(script, inputs);
    forgetFileTimes(); // the record beside the script may be new
    return true;
}

// Both the generator and the up-to-date check call this, so they compare like with like. A setting
// that begins to affect the script must be added to the list, or editing it would leave the old
// script in use.
QByteArray ARMBuildSystem::linkerScriptInputsHash(ProjectElement *project, const QString &configuration,
                                                  const QString &mapPath, const QString &placementPath)
{
    // Only the paths go in, not the contents of the files, whose edits are found by their times.
    // An unused placement file is an empty entry that keeps its position, so turning placement on
    // or off changes the values.
    QStringList values{QStringLiteral("linker script"), mapPath, placementPath};
    for (PropertyClass *p :
         {arm_core_type, arm_architecture, linker_memory_map_file, linker_memory_map_macros,
          linker_section_placement_file, linker_section_placement_macros, arm_linker_stack_size,
          arm_linker_irq_stack_size, arm_linker_fiq_stack_size, arm_linker_svc_stack_size, arm_linker_abt_stack_size,
          arm_linker_und_stack_size, arm_linker_main_stack_size, arm_linker_process_stack_size,
          arm_library_check_memory_segment_overflow, arm_linker_heap_size})
        values.append(projectSystem->settingFor(project, p, configuration));
    return CommandLog::hash({values});
}

// Answers from the settings alone, without looking at file times, whether the generated script
// still fits. True also covers the cases with nothing to compare. The builder may be null, and
// quiet suppresses the message but not the answer.
bool ARMBuildSystem::generatedLinkerScriptUpToDate(ProjectElement *project, const QString &configuration,
                                                   const QString &output, Builder *builder, bool quiet)
{
    QString script;
    // A script supplied by the project is not generated, so no settings are recorded for it.
    if (useLinkerScriptFileForLink(project, configuration, script))
        return true;
    QString mapPath, placementPath;
    if (!useMemoryMapFileForLink(project, configuration, mapPath))
        return true; // the link reports it
    const bool usePlacement = useSectionPlacementFileForLink(project, configuration, placementPath);
    script = projectSystem->projectDirectoryPath(projectSystem->projectContaining(project)) + QLatin1Char('/')
        + settingForExpanded(project, build_intermediate_directory, configuration) + QLatin1Char('/')
        + QFileInfo(output).completeBaseName() + QStringLiteral(".ld");
    // The placement path must be empty when unused, just as generateLinkerScript() passes it, or
    // the hashes would not match.
    if (CommandLog::recorded(script)
        == linkerScriptInputsHash(project, configuration, mapPath, usePlacement ? placementPath : QString()))
        return true;
    if (!quiet && builder)
        builder->message(QStringLiteral("Settings of the linker script of ") + output
                         + QStringLiteral(" have changed."));
    return false;
}

// Collects libraries, options and script into one linker command, then runs the steps that work on
// the finished executable. An error while the command is being formed returns before the group
// begins. With force the linker script is generated again even if it is current.
void ARMBuildSystem::createLinkCommand(ProjectElement *project, const QString &configuration, const QString &output,
                                       const QString &outputPath, const QStringList &inputs, Builder *builder,
                                       const QString &tools, bool force)
{
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(project, p, configuration); };
    const auto stopped = [this] { return m_failed || m_cancelled; };
    // The linker program's file name comes from the setting itself. --omagic makes the text
    // section writable and does not align the data to a page.
    QStringList command{tools + QLatin1Char('/') + value(arm_linker_variant), QStringLiteral("-X"),
                        QStringLiteral("-e") + value(gcc_entry_point), QStringLiteral("--omagic")};
    // The objects come first and the libraries are appended behind them, so inputs.size() marks
    // where the libraries begin.
    QStringList group = inputs;
    if (value(link_include_standard_libraries) == u"Yes") {
        if (!addTargetLibraries(project, configuration, builder, group, command))
            return;
        // A variant the installation has no libraries for is named, not left to the linker's
        // "cannot find" of each file.
        if (!formingCommands() && !builder->showsOnly() && !builder->writesScript()) {
            // Only the appended libraries are checked. With three objects and five libraries the
            // loop covers indexes 3 to 7 and stops at the first file that is not there.
            for (qsizetype i = inputs.size(); i < group.size(); ++i) {
                if (!QFileInfo::exists(group[i])) {
                    builder->error(QStringLiteral("no target library for ") + variantDescription(project, configuration)
                                   + QStringLiteral(": ") + group[i]);
                    m_failed = true;
                    return;
                }
            }
        }
    }
    if (value(build_quietly) != u"Yes")
        command.append(QStringLiteral("-v"));
    if (value(build_treat_warnings_as_errors) == u"Yes" || value(arm_linker_treat_warnings_as_errors) == u"Yes")
        command.append(QStringLiteral("--fatal-warnings"));
    if (value(arm_linker_no_warn_on_mismatch) == u"Yes")
        command.append(QStringLiteral("--no-warn-mismatch"));
    const QString options = settingForExpanded(project, linker_additional_options, configuration);
    if (!options.isEmpty())
        command += MacroSystem::stringListFromString(options, false);
    const QString file = settingForExpanded(project, linker_additional_options_from_file, configuration);
    if (!file.isEmpty() && !addOptionsFromFileToCommand(file, command)) {
        builder->error(QStringLiteral("Cannot load options file: ") + file);
        return;
    }
    command.append(value(arm_endian) == u"Little" ? QStringLiteral("-EL") : QStringLiteral("-EB"));
    // Drops whole sections that nothing reaches, which works finely only with objects compiled to
    // a section per function and data item. Symbols named with -u count as reached.
    if (value(build_remove_unused_symbols) == u"Yes")
        command.append(QStringLiteral("--gc-sections"));
    QString script;
    bool generated = false;
    // A script the project supplies is used as it is. The generated flag is remembered because
    // only a script made here is listed among the output files further down.
    if (!useLinkerScriptFileForLink(project, configuration, script)) {
        generated = true;
        if (!generateLinkerScript(project, configuration, output, builder, force, script))
            return;
    }
    command.append(QStringLiteral("-T") + script);
    const QFileInfo outputInfo(output);
    const QFileInfo pathInfo(outputPath);
    // The map file lies beside the executable under the same base name: out/app.elf gives
    // out/app.map.
    const QString base = outputInfo.completeBaseName();
    const bool mapFile = value(linker_map_file) == u"Yes";
    if (mapFile)
        command << QStringLiteral("-Map") << outputInfo.path() + QLatin1Char('/') + base + QStringLiteral(".map");
    // The setting is a list separated by semicolons: a=1;b=2 gives --defsym a=1 --defsym b=2.
    // Empty parts, as after a trailing semicolon, are skipped.
    for (const QString &part : value(link_symbol_definitions).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        command << QStringLiteral("--defsym") << part;
    // Each name is entered as an undefined symbol, which pulls its definition out of a library and
    // protects it from --gc-sections.
    for (const QString &part : value(linker_keep_symbols).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        command.append(QStringLiteral("-u") + part);
    command << QStringLiteral("-o") << output;
    if (value(arm_linker_allow_multiple_definition) == u"Yes")
        command.append(QStringLiteral("--allow-multiple-definition"));
    if (value(arm_linker_emit_relocations) == u"Yes")
        command.append(QStringLiteral("--emit-relocs"));
    // The linker searches the group repeatedly until no new undefined symbol can be resolved, so
    // libraries that need each other link in any order.
    command.append(QStringLiteral("--start-group"));
    command += group;
    command.append(QStringLiteral("--end-group"));

    builder->beginGroup(project, QStringLiteral("Linking ") + pathInfo.fileName(), 0);
    builder->setCommand(command);
    builder->setOutputFiles({outputPath});
    builder->doit();
    if (stopped()) {
        // What a failed link leaves (an empty or partial map file, an executable a later step
        // would take as up to date) is not the output of these commands.
        if (!formingCommands() && !builder->showsOnly() && !builder->writesScript()) {
            QFile::remove(outputPath);
            if (mapFile)
                QFile::remove(pathInfo.absolutePath() + QLatin1Char('/') + base + QStringLiteral(".map"));
        }
        return;
    }
    const QByteArray gap = value(arm_linker_gap_fill).toLatin1();
    // Base 0 accepts decimal, 0x and leading-zero octal forms; text that is no number gives 0.
    // Only the low byte is kept, so 0x1ff becomes 0xff.
    const unsigned fill = unsigned(std::strtoul(gap.constData(), nullptr, 0)) & 0xffu;
    // A fill of 0 adds no step. Otherwise the byte is written with two hex digits, so 10 becomes
    // 0x0a, and objcopy rewrites the executable in place.
    if (fill) {
        builder->setCommand({tools + QStringLiteral("/objcopy"), output, output, QStringLiteral("--gap-fill"),
                             QStringLiteral("0x%1").arg(fill, 2, 16, QLatin1Char('0'))});
        builder->doit();
    }
    if (mapFile)
        builder->setOutputFiles({pathInfo.absolutePath() + QLatin1Char('/') + base + QStringLiteral(".map")});
    if (generated)
        builder->setOutputFiles({script});
    // Runs before the strip and conversion steps, which read the same executable and so take in
    // whatever this changes in it.
    createLinkPatchCommand(project, configuration, outputPath, builder);
    if (value(gcc_strip_symbols) == u"Yes") {
        builder->setCommand({tools + QStringLiteral("/strip"), output});
        builder->doit();
    }
    const QString format = value(linker_output_format);
    // The setting serves both as the file extension and as the key for objcopy's format option:
    // hex turns out/app.elf into out/app.hex. The conversion comes last, so the copy reflects the
    // gap fill and the patch, and the executable itself remains.
    if (format != u"None") {
        const QString name = pathInfo.completeBaseName() + QLatin1Char('.') + format;
        builder->setCommand({tools + QStringLiteral("/objcopy"), output, pathInfo.path() + QLatin1Char('/') + name,
                             objcopyFormatOption(format)});
        builder->setOutputFiles({pathInfo.absolutePath() + QLatin1Char('/') + name});
        builder->doit();
    }
    // Reached only when the link step itself succeeded, since a stopped link has returned above.
    builder->endGroup(project);
}

// The old library is removed through outputPath by this process, while the command names it as
// output. Merely forming the commands must leave the existing library in place.
void ARMBuildSystem::createArchiveCommand(ProjectElement *project, const QString &output, const QString &outputPath,
                                          const QStringList &inputs, Builder *builder, const QString &tools)
{
    // ar adds to an existing archive; the library starts empty.
    if (!formingCommands())
        QFile::remove(outputPath);
    // r inserts the objects, c creates the archive without a notice, and s writes the symbol index
    // the linker uses to find members.
    QStringList command{tools + QStringLiteral("/ar"), QStringLiteral("-rcs"), output};
    command += inputs;
    builder->beginGroup(project, QStringLiteral("Archiving ") + QFileInfo(outputPath).fileName(), 0);
    builder->setCommand(command);
    builder->setOutputFiles({outputPath});
    builder->doit();
    // As with compiling, a failed or cancelled step leaves the group without its normal end.
    if (!m_failed && !m_cancelled)
        builder->endGroup(project);
}
