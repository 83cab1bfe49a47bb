// The step loop of the standard rules: children first, then the element's own step, each run
// only when its output is out of date by file times and by the properties that shape it.
#include "buildsystem/StandardBuildSystem.h"

#include "buildsystem/Builder.h"
#include "buildsystem/CommandLog.h"
#include "buildsystem/DependencyFile.h"
#include "foundation/ConsultedFiles.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "foundation/TextUtils.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValueGroups.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <functional>
#include <string>

namespace {

QString resolvedName(ProjectElement *file)
{
    file->checkDoFileStuff();
    return file->expandedFileName();
}

QString upToDateMessage(const QString &output, bool fullStop = false)
{
    return QLatin1Char('\'') + output + (fullStop ? QStringLiteral("' is up to date.") : QStringLiteral("' is up to date"));
}

// The step runner of StandardBuildSystem::stepCommands: keeps each command it is asked to run,
// with the directory and environment it would run in, and runs nothing.
class FormingBuilder : public Builder
{
public:
    void beginGroup(ProjectElement *, const QString &, int) override {}
    void endGroup(ProjectElement *) override {}
    void init() override
    {
        m_directory.clear();
        m_command.clear();
        m_environment.clear();
    }
    void setDirectory(const QString &directory) override { m_directory = directory; }
    void setCommand(const QStringList &arguments) override { m_command = arguments; }
    void setEnvironment(const QStringList &environment) override { m_environment = environment; }
    void setOutputFiles(const QStringList &files) override { outputs += files; }
    void setTemporaryFiles(const QStringList &) override {}
    void doit() override
    {
        if (!m_command.isEmpty())
            commands.append(QStringList{m_directory} + m_environment + QStringList{QString()} + m_command);
    }
    void error(const QString &) override {}
    void note(const QString &) override {}
    void success(const QString &) override {}
    void message(const QString &) override {}

    QList<QStringList> commands;
    QStringList outputs;

private:
    QString m_directory;
    QStringList m_command;
    QStringList m_environment;
};

} // namespace

namespace {

// The key bound to the commands it formed: the key is a 160-bit hash (its 20 bytes), the
// commands' hash 40 hex digits as the records hold it, and the binding is their exclusive or,
// in hex digits. The check knows the recorded commands' hash, so an equal binding means an
// equal key; a binding that fails to parse (a damaged record) matches nothing, as the check
// then compares it with this function's own result.
QByteArray boundKey(const QByteArray &formed, const QByteArray &commands)
{
    constexpr qsizetype kLength = 40;
    if (formed.size() != kLength / 2 || commands.size() != kLength)
        return QByteArray();
    // Each lower-case hex digit's value; -1 for every other byte.
    static constexpr auto values = [] {
        std::array<signed char, 256> table{};
        table.fill(-1);
        for (int c = '0'; c <= '9'; ++c)
            table[c] = static_cast<signed char>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            table[c] = static_cast<signed char>(c - 'a' + 10);
        return table;
    }();
    static constexpr char digits[] = "0123456789abcdef";
    QByteArray bound(kLength, Qt::Uninitialized);
    char *out = bound.data();
    const auto *a = reinterpret_cast<const unsigned char *>(formed.constData());
    const auto *b = reinterpret_cast<const unsigned char *>(commands.constData());
    for (qsizetype i = 0; i < kLength / 2; ++i) {
        const int high = values[b[2 * i]], low = values[b[2 * i + 1]];
        if ((high | low) < 0)
            return QByteArray();
        out[2 * i] = digits[(a[i] >> 4) ^ high];
        out[2 * i + 1] = digits[(a[i] & 15) ^ low];
    }
    return bound;
}

// The hash of formation keys: 160 bits (40 hex digits, as the records hold), and of the
// hashes Qt offers the fastest on the short texts of one step.
constexpr auto formationAlgorithm = QCryptographicHash::Blake2b_160;

void addText(QCryptographicHash &h, const QString &text)
{
    h.addData(QByteArrayView(reinterpret_cast<const char *>(text.constData()), text.size() * 2));
    h.addData(QByteArrayView("\0\0", 2));
}

// A small number's decimal text (as QString::number writes it), formed without allocating:
// each step's key holds two.
class NumberText
{
public:
    explicit NumberText(int value)
    {
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        qsizetype at = kSize;
        do {
            m_digits[--at] = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            m_digits[--at] = u'-';
        m_view = QStringView(m_digits + at, kSize - at);
    }
    QStringView view() const { return m_view; }

private:
    static constexpr qsizetype kSize = 12;
    char16_t m_digits[kSize];
    QStringView m_view;
};

// Whether a setting's value reads what no formation key holds: a file of options or property
// groups (by the property's name), a date or time.
bool readsMore(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return false;
    // Such a build is never answered from a stamp (a file of options may name more files).
    if ((name.endsWith(QLatin1String("_from_file")) || name == u"property_groups_file_path") && value != u"None") {
        ConsultedFiles::unsure();
        return true;
    }
    const bool dated = value.contains(QLatin1String("$(Date")) || value.contains(QLatin1String("$(Time"));
    if (dated)
        ConsultedFiles::unsure();
    return dated;
}

// Gives add the settings of one element level: its kind, then its attributes (name and value
// each) and each configuration's ("\x01" and its name, then its attributes). False where one
// reads more than a key holds.
template <typename Add>
bool addLevelTexts(const ProjectElement *level, const Add &add)
{
    bool more = false;
    const auto attributes = [&](const ProjectElement *e) {
        for (const QString &name : e->visibleAttributes()) {
            const QString value = e->attribute(name);
            add(name);
            add(value);
            more = more || readsMore(name, value);
        }
    };
    add(NumberText(int(level->kind())).view());
    attributes(level);
    const auto &table = level->configurationTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        add(QStringLiteral("\x01") + it.key());
        attributes(it.value());
    }
    return !more;
}

} // namespace

const QByteArray &StandardBuildSystem::formationLevel(const ProjectElement *level)
{
    auto found = m_formationLevels.constFind(level);
    if (found == m_formationLevels.cend()) {
        QCryptographicHash h(formationAlgorithm);
        const bool plain = addLevelTexts(level, [&h](QStringView text) {
            h.addData(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
            h.addData(QByteArrayView("\0\0", 2));
        });
        found = m_formationLevels.insert(level, plain ? h.result() : QByteArrayLiteral("-"));
    }
    return *found;
}

QList<QStringList> StandardBuildSystem::stepCommands(ProjectElement *element, const QString &configuration,
                                                     BuildAction action, const QString &output,
                                                     const QString &outputPath, const QStringList &inputs,
                                                     bool dependencyFile, QStringList *outputs)
{
    const bool failed = m_failed;
    const bool cancelled = m_cancelled;
    m_failed = false;
    m_cancelled = false;
    m_formingCommands = true;
    FormingBuilder builder;
    createCommandFor(element, configuration, action, output, outputPath, inputs, &builder, false, false,
                     dependencyFile);
    m_formingCommands = false;
    m_failed = failed;
    m_cancelled = cancelled;
    forgetStepMacros();
    if (outputs)
        *outputs = builder.outputs;
    return builder.commands;
}

StandardBuildSystem::CommandRecord StandardBuildSystem::beginCommandRecord(const QString &outputPath,
                                                                           const QByteArray &hash)
{
    CommandRecord r{outputPath, hash, {}, false, {}};
    r.existed = FileTime::ofFile(outputPath, r.before);
    return r;
}

void StandardBuildSystem::endCommandRecord(const CommandRecord &r)
{
    // Only an output the step made (new, or with a new time) was made by these commands: a
    // step runner that writes the commands out instead of running them makes none.
    FileTime after;
    const bool made = FileTime::ofFile(r.outputPath, after) && (!r.existed || !(after == r.before));
    if (m_failed || m_cancelled || !made) {
        CommandLog::forget(r.outputPath);
    } else {
        CommandLog::record(r.outputPath, r.hash);
        if (!r.formed.isEmpty())
            CommandLog::recordFormation(r.outputPath, boundKey(r.formed, r.hash));
    }
    forgetFileTimes(); // the log beside the output may be new
}

const QString &StandardBuildSystem::commandLogFor(const QString &outputPath)
{
    // An output named directly in the kept directory, by a plain name (not "." or ".."), has
    // that directory as its clean absolute directory.
    const qsizetype n = m_logDirectory.size();
    if (n > 1 && outputPath.size() > n + 1 && outputPath.startsWith(m_logDirectory) && outputPath[n] == u'/'
        && outputPath.indexOf(QLatin1Char('/'), n + 1) < 0) {
        const QStringView name = QStringView(outputPath).mid(n + 1);
        if (name != u"." && name != u"..")
            return m_logPath;
    }
    m_logPath = CommandLog::pathFor(outputPath);
    m_logDirectory = Path::absoluteDirectoryOf(outputPath);
    if (!Path::isCleanAbsolute(m_logDirectory))
        m_logDirectory.clear();
    return m_logPath;
}


QByteArray StandardBuildSystem::formationKey(ProjectElement *element, const QString &configuration,
                                             BuildAction action, const QString &output, const QString &outputPath,
                                             const QStringList &inputs, bool dependencyFile)
{
    if (m_formationGlobal.isEmpty()) {
        QCryptographicHash h(formationAlgorithm);
        addText(h, commandLineGenerationVersionName());
        for (const PropertyClass *p : propertyClasses()) {
            addText(h, p->saveName());
            addText(h, p->defaultValue());
        }
        // The rules read some environment settings (the tool chain's root) themselves.
        if (environment)
            for (const EnvironmentPropertyValue *setting : environment->settingsInOrder()) {
                addText(h, setting->propertyClass()->saveName());
                addText(h, setting->propertyValue());
            }
        QFile options(QTx::applicationDirectory() + QStringLiteral("/build_options.xml"));
        ConsultedFiles::note(options.fileName());
        if (options.open(QIODevice::ReadOnly))
            h.addData(options.readAll());
        bool more = false;
        for (const MacroSystem::MacroMap &map : {macroTable().systemMacros(), macroTable().globalMacros()}) {
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                addText(h, it.key());
                addText(h, it.value());
                more = more || readsMore(QString(), it.value());
            }
        }
        m_formationGlobal = more ? QByteArrayLiteral("-") : h.result();
    }
    if (m_formationGlobal == "-")
        return QByteArray();
    // The element's own level goes into its key with the step's names; the levels above it are
    // one hash per parent, made once for all its children. (Each hash is 20 bytes, or "-".)
    const ProjectElement *parent = element->parent();
    auto chain = m_formationChains.constFind(parent);
    if (chain == m_formationChains.cend()) {
        QCryptographicHash c(formationAlgorithm);
        c.addData(m_formationGlobal);
        bool more = false;
        for (const ProjectElement *level = parent; level && !more; level = level->parent()) {
            const QByteArray &key = formationLevel(level);
            more = key == "-";
            c.addData(key);
        }
        chain = m_formationChains.insert(parent, more ? QByteArrayLiteral("-") : c.result());
    }
    if (*chain == "-")
        return QByteArray();
    // One buffer and one hash per step: texts as their UTF-16 units, each ended by two zero bytes.
    std::string bytes;
    bytes.reserve(512);
    bytes.append(chain->constData(), size_t(chain->size()));
    const auto add = [&bytes](QStringView text) {
        bytes.append(reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2);
        bytes.append("\0\0", 2);
    };
    if (!addLevelTexts(element, add))
        return QByteArray();
    add(configuration);
    add(NumberText(int(action)).view());
    add(output);
    add(outputPath);
    for (const QString &input : inputs)
        add(input);
    add(dependencyFile ? u"1" : u"0");
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), formationAlgorithm);
}

bool StandardBuildSystem::commandsUpToDate(const QString &output, const QString &outputPath,
                                           const std::function<QByteArray()> &hash, Builder *builder, bool quiet,
                                           const std::function<QByteArray()> &formed)
{
    // An output without a record was made by other means (an exported build script, an
    // earlier release): its file times and the property lists decide alone. Without a log
    // beside it (as the file times of this build know) there is no record to read.
    if (!fileExists(commandLogFor(outputPath)))
        return true;
    const QByteArray recorded = CommandLog::recorded(outputPath);
    if (recorded.isEmpty())
        return true;
    const QByteArray key = formed ? formed() : QByteArray();
    const QByteArray bound = key.isEmpty() ? QByteArray() : boundKey(key, recorded);
    if (CommandLog::recordedFormationIs(outputPath, bound))
        return true;
    if (recorded == hash()) {
        if (!bound.isEmpty())
            CommandLog::recordFormation(outputPath, bound);
        return true;
    }
    if (!quiet && builder)
        builder->message(QStringLiteral("Command line of ") + output + QStringLiteral(" has changed."));
    return false;
}

bool StandardBuildSystem::platformBuild(ProjectElement *element, const QString &configuration, Builder *builder,
                                        int flags)
{
    currentProjectDirectory = projectSystem->projectDirectoryPath(projectSystem->projectContaining(element));
    const QString groups = settingForExpanded(element, property_groups_file_path, configuration);
    if (!groups.isEmpty() && propertyValueGroups)
        propertyValueGroups->setGroupFile(groups);
    // Settings do not change while one element's steps are formed: expand them with one macro
    // map per element (the step loop forgets it whenever the step runner may have let the
    // user edit anything). The progress count works out each element's action under the same
    // cache, and the step loop finds it there.
    setCachingStepMacros(true);
    setCachingFileTimes(true);
    m_formationGlobal.clear();
    m_formationLevels.clear();
    m_formationChains.clear();
    m_readAheadDirectories.clear();
    if (element->isProject()) {
        // The helpers read ahead while the steps are counted.
        if (!(flags & (Force | Clean | ThisElementOnly)))
            readAheadOfFirstObject(element, configuration);
        const int count = countJobs(element, configuration, flags);
        if (builder)
            builder->setTotalSteps(element, count);
        m_expectedSteps = count;
        expectExaminedFiles(count);
    }
    const bool result = platformBuild1(element, configuration, builder, flags);
    m_dependencyNames.reset();
    m_formationGlobal.clear();
    m_formationLevels.clear();
    m_formationChains.clear();
    m_expectedSteps = 0;
    setCachingFileTimes(false);
    setCachingStepMacros(false);
    return result;
}

bool StandardBuildSystem::platformBuild1(ProjectElement *element, const QString &configuration, Builder *builder,
                                         int flags)
{
    if (element->isConfiguration())
        return false;
    if (builder)
        builder->idle();
    forgetStepMacros();
    const bool quiet = flags & Quiet;
    const bool noExecution = flags & NoExecution;
    const bool clean = flags & Clean;
    const bool dependencyFile = !(flags & NoDependencyFile);
    bool force = (flags & Force) || settingFor(element, build_always_rebuild, configuration) == u"Yes";
    const BuildAction action = buildAction(element, configuration);

    if (action != Prebuilt && !(flags & ThisElementOnly)) {
        for (ProjectElement *child = element->firstChild(); child; child = child->nextSibling()) {
            if (m_failed || m_cancelled)
                break;
            if (platformBuild1(child, configuration, builder, flags))
                force = true;
        }
    }
    if (m_failed || m_cancelled)
        return false;

    // A user command: the setting expanded and split into words, run in the expanded
    // directory of the property of the same name ending in _wd.
    const auto runUserCommand = [&](PropertyClass *command, PropertyClass *directory, const QString &heading,
                                    const QString &generated = QString()) {
        const QStringList words = dequotify(settingForExpanded(element, command, configuration));
        if (words.isEmpty())
            return;
        builder->init();
        const QString wd = settingForExpanded(element, directory, configuration);
        builder->setDirectory(wd);
        if (!generated.isEmpty())
            builder->setOutputFiles({QFileInfo(QDir(wd), generated).filePath()});
        builder->beginGroup(element, heading, 0);
        builder->setCommand(words);
        builder->doit();
        stepRan();
        builder->endGroup(element);
    };
    const auto postCommand = [&](PropertyClass *command, PropertyClass *directory, const QString &heading,
                                 const QString &outputPath) {
        addBuildStepMacro(targetPathMacro, outputPath);
        const QStringList words = dequotify(settingForExpanded(element, command, configuration));
        clearBuildStepMacros();
        if (words.isEmpty())
            return;
        builder->init();
        builder->setDirectory(settingForExpanded(element, directory, configuration));
        builder->beginGroup(element, heading, 0);
        builder->setCommand(words);
        builder->doit();
        stepRan();
        builder->endGroup(element);
    };

    QString outputPath;
    FileTime outputTime;
    // The check of the steps whose output depends only on their inputs and their command: true,
    // with the up-to-date message unless quiet, when neither needs the step run again.
    // With commandsHash, the recorded commands must be the ones the step would run too.
    const auto inputsAndCommandUpToDate = [&](const QString &out, const QStringList &inputs, bool fullStop,
                                              const std::function<QByteArray()> &commandsHash = {}) {
        const bool q = quiet || !builder;
        if (!exists(currentProjectDirectory, out, outputPath, outputTime, builder, q) || force
            || !upToDate(currentProjectDirectory, out, outputTime, inputs, builder, q)
            || !commandUpToDate(element, configuration, outputTime.toDateTime(), action, builder, q)
            || (commandsHash && !commandsUpToDate(out, outputPath, commandsHash, builder, q)))
            return false;
        if (!quiet && builder)
            builder->success(upToDateMessage(out, fullStop));
        return true;
    };
    switch (action) {
    case NoAction:
    case ExcludedFromBuild:
    case Unnamed9:
        return force;

    case CompileC:
    case CompileCpp:
    case CompileUnnamed4:
    case CompileForth:
    case CompileBasic:
    case Assemble: {
        if (builder)
            builder->nextStep();
        const QString out = output(action, element, configuration, false);
        QString input = resolvedName(element);
        const QString generated =
            settingForExpanded(element, compile_pre_build_command_output_file_name, configuration);
        const bool preCompile = !dequotify(settingForExpanded(element, compile_pre_build_command, configuration)).isEmpty();
        // The compiler reads what the pre-compile command makes, when it names a file.
        const QString compiled = preCompile && !generated.isEmpty() ? generated : input;
        const auto commandsHash = [&] {
            return CommandLog::hash(
                stepCommands(element, configuration, action, out, outputPath, {compiled}, dependencyFile));
        };
        // What forms the commands, as the check and the record after the step see it.
        const auto formed = [&] {
            return formationKey(element, configuration, action, out, outputPath, {compiled}, dependencyFile);
        };
        if (exists(currentProjectDirectory, out, outputPath, outputTime, builder, quiet || !builder) && !force) {
            QStringList dependencies = dependencyCache.value(outputPath);
            if (dependencies.isEmpty()) {
                // The dependency file names the source first: its list then shares the element's
                // own text of the path instead of keeping a copy.
                dependencyNames(currentProjectDirectory).know(element->path().osPathQString());
                dependencies = getObjectFileDependencies(currentProjectDirectory, input, outputPath);
            }
            if (dependencies.isEmpty())
                dependencies = {Path(element->path()).canonicalPathQString()};
            if (upToDate(currentProjectDirectory, out, outputTime, dependencies, builder, quiet || !builder)
                && commandUpToDate(element, configuration, outputTime.toDateTime(), action, builder,
                                   quiet || !builder)
                && commandsUpToDate(out, outputPath, commandsHash, builder, quiet || !builder, formed)) {
                dependencyCache.insert(outputPath, dependencies);
                if (!quiet && builder)
                    builder->success(upToDateMessage(out));
                return false;
            }
        }
        dependencyCache.remove(outputPath);
        if (clean)
            cleanFile(outputPath, quiet, builder);
        if (noExecution || !builder)
            return true;
        if (preCompile) {
            runUserCommand(compile_pre_build_command, compile_pre_build_command_wd,
                           QStringLiteral("Pre-compile command "), generated);
            input = compiled;
        }
        if (m_failed || m_cancelled)
            return true;
        CommandRecord record = beginCommandRecord(outputPath, commandsHash());
        record.formed = formed();
        createCommandFor(element, configuration, action, out, outputPath, {input}, builder, quiet, clean,
                         dependencyFile);
        // Whatever asked for the element's dependencies while the compiler ran read the old
        // dependency file: the compiler has written a new one, which the next check reads.
        dependencyCache.remove(outputPath);
        stepRan();
        endCommandRecord(record);
        if (m_failed || m_cancelled)
            return true;
        // The new dependency file's list kept now, with the commands' record: the check that
        // follows a build (dravobuild's, or the next build's) then finds it kept and writes
        // nothing.
        getObjectFileDependencies(currentProjectDirectory, input, outputPath);
        postCommand(compile_post_build_command, compile_post_build_command_wd,
                    QStringLiteral("Post-compile command "), outputPath);
        return true;
    }

    case LinkExecutable: {
        if (builder)
            builder->nextStep();
        const QString out = output(action, element, configuration, false);
        QStringList inputs;
        findOutputs(element->firstChild(), configuration, inputs, false);
        for (ProjectElement *project : directlyDependsOn(element, configuration)) {
            if (projectSystem->settingFor(project, build_exclude_from_build, configuration) != u"No")
                continue;
            const QString type = projectSystem->getProjectType(project);
            if (type == u"Library")
                inputs.append(output(ArchiveLibrary, project, configuration, true));
            else if (type == u"Object file")
                findOutputs(project->firstChild(), configuration, inputs, true);
            bool result = false;
            if (justBuilt(project, configuration, result) && result)
                force = true;
        }
        inputs += stringListSetting(QString(), element, linker_additional_files, configuration, true, false);
        if (exists(currentProjectDirectory, out, outputPath, outputTime, builder, quiet || !builder) && !force) {
            QStringList linkFiles = inputs;
            QString path;
            if (ProjectElement *script = findFileOfType(element, configuration, QStringLiteral("Linker Script"))) {
                script->checkDoFileStuff();
                linkFiles.append(script->path().osPathQString());
            } else {
                if (useMemoryMapFileForLink(element, configuration, path))
                    linkFiles.append(path);
                if (useSectionPlacementFileForLink(element, configuration, path))
                    linkFiles.append(path);
            }
            const bool q = quiet || !builder;
            if (upToDate(currentProjectDirectory, out, outputTime, linkFiles, builder, q)
                && commandUpToDate(element, configuration, outputTime.toDateTime(), action, builder, q)
                && commandsUpToDate(out, outputPath,
                                    [&] {
                                        return CommandLog::hash(stepCommands(element, configuration, action, out,
                                                                             outputPath, inputs, dependencyFile));
                                    },
                                    builder, q)
                && additionalOutputFileUpToDate(element, configuration, outputPath, linkFiles, builder, q)
                && mapOutputFileUpToDate(element, configuration, outputPath, linkFiles, builder, q)) {
                if (!quiet && builder)
                    builder->success(upToDateMessage(out));
                return false;
            }
        }
        if (clean) {
            // The executable, and what the link makes beside it (a map file, a generated
            // linker script, converted load files).
            QStringList made;
            stepCommands(element, configuration, action, out, outputPath, inputs, dependencyFile, &made);
            made.removeAll(outputPath);
            made.removeDuplicates();
            cleanFile(outputPath, quiet, builder);
            for (const QString &file : made)
                cleanFile(file, quiet, builder);
        }
        if (noExecution || !builder)
            return true;
        runUserCommand(linker_pre_build_command, linker_pre_build_command_wd, QStringLiteral("Pre-link command "));
        if (m_failed || m_cancelled)
            return true;
        const CommandRecord record = beginCommandRecord(
            outputPath,
            CommandLog::hash(stepCommands(element, configuration, action, out, outputPath, inputs, dependencyFile)));
        createCommandFor(element, configuration, action, out, outputPath, inputs, builder, quiet, clean,
                         dependencyFile);
        stepRan();
        endCommandRecord(record);
        if (m_failed || m_cancelled)
            return true;
        postCommand(linker_post_build_command, linker_post_build_command_wd, QStringLiteral("Post-link command "),
                    outputPath);
        return true;
    }

    case ArchiveLibrary: {
        if (builder)
            builder->nextStep();
        const QString out = output(action, element, configuration, false);
        QStringList inputs;
        findOutputs(element->firstChild(), configuration, inputs, false);
        // outputPath is the one exists() formed.
        const auto commandsHash = [&] {
            return CommandLog::hash(
                stepCommands(element, configuration, action, out, outputPath, inputs, dependencyFile));
        };
        if (inputsAndCommandUpToDate(out, inputs, false, commandsHash))
            return false;
        if (clean)
            cleanFile(outputPath, quiet, builder);
        if (noExecution || !builder)
            return true;
        const CommandRecord record = beginCommandRecord(outputPath, commandsHash());
        createCommandFor(element, configuration, action, out, outputPath, inputs, builder, quiet, clean,
                         dependencyFile);
        stepRan();
        endCommandRecord(record);
        return true;
    }

    case Stage: {
        // Staging, combining and prebuilt projects run or compare what no stamp follows.
        ConsultedFiles::unsure();
        if (element->isProject()) {
            const QStringList words = dequotify(settingForExpanded(element, stage_post_build_command, configuration));
            if (words.isEmpty() || !force)
                return false;
            if (noExecution || !builder)
                return true;
            builder->beginGroup(element, QStringLiteral("Post-stage command "), 0);
            builder->init();
            builder->setDirectory(settingForExpanded(element, stage_post_build_command_wd, configuration));
            builder->setCommand(words);
            builder->doit();
            stepRan();
            builder->endGroup(element);
            return true;
        }
        if (builder)
            builder->nextStep();
        const QString out = output(action, element, configuration, false);
        QString input = resolvedName(element);
        if (QFileInfo(input).isRelative())
            input = projectSystem->projectDirectoryPath(projectSystem->projectContaining(element)) + QLatin1Char('/')
                + input;
        if (!out.isEmpty() && inputsAndCommandUpToDate(out, {input}, true))
            return false;
        if (clean && !outputPath.isEmpty())
            cleanFile(outputPath, quiet, builder);
        if (noExecution || !builder)
            return true;
        addBuildStepMacro(stageOutputFilePathMacro, outputPath);
        const QStringList words = dequotify(settingForExpanded(element, stage_command, configuration));
        clearBuildStepMacros();
        builder->beginGroup(element, QStringLiteral("Copying ") + element->getName(), 0);
        builder->init();
        builder->setDirectory(settingForExpanded(element, stage_command_wd, configuration));
        builder->setCommand(words);
        if (!outputPath.isEmpty())
            builder->setOutputFiles({outputPath});
        builder->doit();
        stepRan();
        if (m_failed || m_cancelled)
            return false;
        if (!outputPath.isEmpty()) {
            const bool readOnly = projectSystem->settingFor(element, stage_set_readonly, configuration) == u"Yes";
            builder->setCommand({QStringLiteral("chmod"), readOnly ? QStringLiteral("-w") : QStringLiteral("+w"),
                                 outputPath});
            builder->doit();
            stepRan();
        }
        builder->endGroup(element);
        return true;
    }

    case Combine: {
        ConsultedFiles::unsure();
        if (builder)
            builder->nextStep();
        const QString out = output(action, element, configuration, false);
        QStringList inputs;
        findRelativeInputs(element->firstChild(), configuration, inputs);
        if (inputsAndCommandUpToDate(out, inputs, false))
            return false;
        if (clean)
            cleanFile(outputPath, quiet, builder);
        if (noExecution || !builder)
            return true;
        QStringList quoted;
        for (const QString &input : inputs)
            quoted.append(QLatin1Char('"') + input + QLatin1Char('"'));
        addBuildStepMacro(combiningOutputFilePathMacro, outputPath);
        addBuildStepMacro(combiningRelInputPathsMacro, quoted.join(QLatin1Char(' ')));
        const QStringList words = dequotify(settingForExpanded(element, combine_command, configuration));
        clearBuildStepMacros();
        builder->beginGroup(element, QStringLiteral("Combining ") + element->getName(), 0);
        builder->init();
        builder->setDirectory(settingForExpanded(element, combine_command_wd, configuration));
        builder->setCommand(words);
        builder->setOutputFiles({outputPath});
        builder->doit();
        stepRan();
        if (m_failed || m_cancelled)
            return false;
        const bool readOnly = projectSystem->settingFor(element, combine_set_readonly, configuration) == u"Yes";
        builder->setCommand(
            {QStringLiteral("chmod"), readOnly ? QStringLiteral("-w") : QStringLiteral("+w"), outputPath});
        builder->doit();
        stepRan();
        builder->endGroup(element);
        return true;
    }

    case Prebuilt: {
        ConsultedFiles::unsure();
        if (!element->isProject() || !builder)
            return force;
        builder->init();
        builder->setDirectory(projectSystem->projectDirectoryPath(element));
        const QString cleanCommand = settingForExpanded(element, external_clean_command, configuration);
        if (clean && !cleanCommand.isEmpty()) {
            builder->beginGroup(element, QStringLiteral("Running Clean command ") + element->getName(), 0);
            builder->setCommand(dequotify(cleanCommand));
            builder->doit();
            stepRan();
            builder->endGroup(element);
        }
        const QString build = settingForExpanded(element, external_build_command, configuration);
        if (m_failed || m_cancelled || noExecution || build.isEmpty())
            return true;
        builder->beginGroup(element, QStringLiteral("Running Build command ") + element->getName(), 0);
        builder->setCommand(dequotify(build));
        builder->setOutputFiles({output(Prebuilt, element, configuration, true)});
        builder->doit();
        stepRan();
        builder->endGroup(element);
        return true;
    }
    }
    return force;
}

void StandardBuildSystem::createCommandFor(ProjectElement *, const QString &, BuildAction, const QString &,
                                           const QString &, const QStringList &, Builder *, bool, bool, bool)
{
}
