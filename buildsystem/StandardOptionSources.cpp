// The link files of a project, the formatted I/O variants, the release definitions, options
// read from options files, the link patch step and options formed from option properties.
#include "buildsystem/StandardBuildSystem.h"

#include "buildsystem/Builder.h"
#include "foundation/ConsultedFiles.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/Release.h"
#include "foundation/TextUtils.h"
#include "project/MemoryMap.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <QFile>
#include <QFileInfo>

// Searches depth first, an element before its children, so the first match in tree order wins and
// later files of the same type are ignored. A null element gives null.
ProjectElement *StandardBuildSystem::findFileOfType(ProjectElement *element, const QString &configuration,
                                                    const QString &type)
{
    if (!element)
        return nullptr;
    // Only the exact setting "No" lets a file take part; a file passed over here still has its
    // children searched.
    if (element->isFile() && projectSystem->getFileType(element) == type
        && projectSystem->settingFor(element, build_exclude_from_build, configuration) == u"No")
        return element;
    for (ProjectElement *child = element->firstChild(); child; child = child->nextSibling())
        if (ProjectElement *found = findFileOfType(child, configuration, type))
            return found;
    return nullptr;
}

// Only a file in the project counts here: no property stands in for it, as one does in
// useLinkFile. When it returns false, path is left as the caller set it.
bool StandardBuildSystem::useLinkerScriptFileForLink(ProjectElement *project, const QString &configuration,
                                                     QString &path)
{
    ProjectElement *file = findFileOfType(project, configuration, QStringLiteral("Linker Script"));
    if (!file)
        return false;
    file->checkDoFileStuff();
    path = file->path().osPathQString();
    return true;
}

namespace {

// A project file of the given type wins over the property and gives true without a look at the
// disk. A name from the property gives true only when the file exists. On false, path may be empty
// or hold the last name tried, so callers must test the result before using it.
bool useLinkFile(StandardBuildSystem &rules, ProjectElement *project, const QString &configuration,
                 QString &path, const char *type, PropertyClass *property, bool canonical)
{
    if (ProjectElement *file = rules.findFileOfType(project, configuration, QLatin1String(type))) {
        file->checkDoFileStuff();
        path = canonical ? file->path().canonicalPathQString() : QString();
        // A file that does not exist has no canonical path: its name is what a message shows.
        if (path.isEmpty())
            path = file->path().osPathQString();
        return true;
    }
    path = projectSystem->settingFor(project, property, configuration);
    if (path.isEmpty())
        return false;
    path = rules.replaceMacros(project, path, configuration);
    // Noted before the existence test, so a file that is missing is noted as well.
    ConsultedFiles::note(path);
    // A relative name that exists from the process's current directory is taken as it stands. A
    // missing absolute path ends the search, since putting the project directory before it would
    // name another place.
    if (QFileInfo::exists(path) || path.startsWith(QLatin1Char('/')))
        return QFileInfo::exists(path);
    // For example, maps/ram.xml in a project at /work/demo becomes /work/demo/maps/ram.xml.
    path = projectSystem->projectDirectoryPath(projectSystem->projectContaining(project)) + QLatin1Char('/') + path;
    ConsultedFiles::note(path);
    return QFileInfo::exists(path);
}

} // namespace

bool StandardBuildSystem::useMemoryMapFileForLink(ProjectElement *project, const QString &configuration,
                                                  QString &path)
{
    return useLinkFile(*this, project, configuration, path, "Memory Map", linker_memory_map_file, false);
}

bool StandardBuildSystem::useSectionPlacementFileForLink(ProjectElement *project, const QString &configuration,
                                                         QString &path)
{
    // A file found in the project gives its canonical path, while a path from the property keeps
    // the form useLinkFile worked out.
    return useLinkFile(*this, project, configuration, path, "Section Placement", linker_section_placement_file,
                       true);
}

std::shared_ptr<MemoryMap> StandardBuildSystem::getMemoryMapFileForLink(ProjectElement *project,
                                                                    const QString &configuration,
                                                                    const QString &path)
{
    // The macro setting is passed on as stored, without expansion. Section placement files have a
    // macro setting of their own, so the two must not be swapped.
    return MemoryMapOpenFiles::getMemoryMapFile(
        path, projectSystem->settingFor(project, linker_memory_map_macros, configuration), true);
}

std::shared_ptr<MemoryMap> StandardBuildSystem::getSectionPlacementFileForLink(ProjectElement *project,
                                                                           const QString &configuration,
                                                                           const QString &path)
{
    return MemoryMapOpenFiles::getMemoryMapFile(
        path, projectSystem->settingFor(project, linker_section_placement_macros, configuration), true);
}

namespace {

// An unlisted level gives an empty string, to which the callers may still add their suffix.
QString integerLevel(const QString &level)
{
    if (level == u"int")
        return QStringLiteral("int");
    if (level == u"long")
        return QStringLiteral("long");
    if (level == u"long long")
        return QStringLiteral("long_long");
    return QString();
}

// The level matters only when double is float: int and long then share float_long. Otherwise each
// level gives double_long_long.
QString floatingVariant(const QString &doubleIsFloat, const QString &level)
{
    if (doubleIsFloat == u"Yes")
        return level == u"long long" ? QStringLiteral("float_long_long") : QStringLiteral("float_long");
    return QStringLiteral("double_long_long");
}

} // namespace

QString StandardBuildSystem::getPrintfVariant(ProjectElement *element, const QString &configuration)
{
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(element, p, configuration); };
    const QString level = value(linker_printf_fmt_level);
    // Returns before the width and precision check, so a floating variant never carries _nwp.
    if (value(linker_printf_fp_enabled) == u"Yes")
        return floatingVariant(value(double_is_float), level);
    QString variant = integerLevel(level);
    // Level "long long" without width and precision support gives long_long_nwp.
    if (value(linker_printf_width_precision_supported) == u"No")
        variant += QStringLiteral("_nwp");
    return variant;
}

QString StandardBuildSystem::getScanfVariant(ProjectElement *element, const QString &configuration)
{
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(element, p, configuration); };
    const QString level = value(linker_scanf_fmt_level);
    QString variant = value(linker_scanf_fp_enabled) == u"Yes" ? floatingVariant(value(double_is_float), level)
                                                                : integerLevel(level);
    // Unlike the printf suffix, this one also follows a floating variant: double_long_long becomes
    // double_long_long_cc.
    if (value(linker_scanf_character_group_matching_enabled) == u"Yes")
        variant += QStringLiteral("_cc");
    return variant;
}

void StandardBuildSystem::addCommonPreprocessorDefinitions(QStringList &command)
{
    // The cast keeps the low eight bits, so 255 is the largest number that passes unchanged.
    command.append(QStringLiteral("-D__DRAVOWORKS_MAJOR_VERSION=%1").arg(quint8(Get_RELEASE_MAJOR_NUMBER())));
    command.append(QStringLiteral("-D__DRAVOWORKS_MINOR_VERSION=%1").arg(quint8(Get_RELEASE_MINOR_NUMBER())));
    command.append(QStringLiteral("-D__DRAVOWORKS_REVISION=%1").arg(quint8(Get_RELEASE_REVISION_NUMBER())));
}

// Each remaining line becomes one argument, neither split at spaces nor trimmed, and is added
// after what command already holds. False means the file could not be opened, and command is then
// unchanged.
bool StandardBuildSystem::addOptionsFromFileToCommand(const QString &path, QStringList &command)
{
    QFile file(QString::fromLatin1(path.toLatin1()));
    ConsultedFiles::note(file.fileName());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inComment = false;
    // Whole lines, however long; the last line counts also without a newline.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromLocal8Bit(lines[i]);
        const bool last = i == lines.size() - 1;
        if (last && line.isEmpty())
            break; // the text after the final newline
        // Tested before the other markers, so // or # inside a block comment has no effect. The
        // line that closes the block is dropped whole.
        if (inComment) {
            if (line.contains(QStringLiteral("*/")))
                inComment = false;
            continue;
        }
        // These markers count only in the first column; a // further along stays part of the
        // option.
        if (line.startsWith(QStringLiteral("//")) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.contains(QStringLiteral("/*"))) {
            if (!line.contains(QStringLiteral("*/")))
                inComment = true;
            continue;
        }
        if (line.isEmpty())
            continue;
        command.append(line);
    }
    return true;
}

void StandardBuildSystem::createLinkPatchCommand(ProjectElement *project, const QString &configuration,
                                                 const QString &outputFile, Builder *builder)
{
    if (m_cancelled || m_failed)
        return;
    // The macro must be set before the command is expanded and cleared straight after, ahead of
    // the early return, or later expansions would still see this output path. The working
    // directory is expanded after the clearing, without the macro.
    addBuildStepMacro(targetPathMacro, outputFile);
    const QStringList words = dequotify(settingForExpanded(project, linker_patch_build_command, configuration));
    clearBuildStepMacros();
    if (words.isEmpty() || !builder)
        return;
    // The init of a runner such as FormingBuilder clears the directory and command, so it has to
    // come before both are set.
    builder->init();
    builder->setDirectory(settingForExpanded(project, linker_patch_build_command_wd, configuration));
    builder->setCommand(words);
    builder->doit();
}

// An enumeration carries its option in parentheses within the value; another property needs a
// special value text, which becomes the prefix of every item. With the text I, the items a and b
// add -Ia and -Ib.
void StandardBuildSystem::addGenericOptionsToCommand(const PropertyClassList &options, ProjectElement *element,
                                                     const QString &configuration, QStringList &command)
{
    for (PropertyClass *option : options) {
        const QString value = projectSystem->settingFor(element, option, configuration);
        if (option->type() == PropertyClass::Enumeration) {
            const qsizetype open = value.indexOf(QLatin1Char('('));
            // Without an opening parenthesis both positions are -1, so the test below fails and
            // nothing is added. In "Fast (O3)" they are 5 and 8, which gives -O3 unless that value
            // is the default.
            const qsizetype close = open < 0 ? -1 : value.indexOf(QLatin1Char(')'), open + 1);
            if (value != option->defaultValue() && close > open)
                command.append(QLatin1Char('-') + value.mid(open + 1, close - open - 1));
        } else if (!value.isEmpty() && !option->specialValueText().isEmpty()) {
            // Expanded before the split, so a macro that holds several items gives one option for
            // each.
            const QString expanded = macroTable().replaceMacros(macros(element, configuration), value, true, true);
            for (const QString &item : MacroSystem::stringListFromString(expanded, false))
                command.append(QLatin1Char('-') + option->specialValueText() + item);
        }
    }
}
