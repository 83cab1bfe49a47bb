/*
 * Runs build steps and keeps a record of them, and builds a project tree from XML for those steps
 * to act on. createCommandFor drives a builder in a fixed order: init, directory, group, command,
 * doit, end of group. doit then exports the step, hands it to the rules' built-in commands or
 * starts a child process, and notes what happened in calls. A failed step also sets the failure
 * flag on the build system, the state both sides share.
 */
#include "FakeToolchainSupport.h"

#include "buildsystem/Builder.h"
#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>

#include <cstdio>

void ProcessBuilder::record(const QString &line)
{
    calls.append(line);
    if (echo) {
        std::fputs(line.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
    }
}

QStringList ProcessBuilder::callsStartingWith(const QString &prefix) const
{
    QStringList out;
    for (const QString &line : calls)
        if (line.startsWith(prefix))
            out.append(line);
    return out;
}

// The line is recorded before the hook runs, so a hook that looks at calls finds its own group
// there. createCommandFor opens the group before doit, so the hook also runs ahead of the tool.
void ProcessBuilder::beginGroup(ProjectElement *element, const QString &text, int)
{
    record("begin " + text);
    if (onGroup)
        onGroup(element);
}

void ProcessBuilder::endGroup(ProjectElement *)
{
    record(QStringLiteral("end"));
}

// Settings outlive doit, so a step has to start here. createCommandFor sets no environment, for
// example, and would otherwise pass on one left by an earlier step.
void ProcessBuilder::init()
{
    m_directory.clear();
    m_command.clear();
    m_environment.clear();
}

void ProcessBuilder::error(const QString &text)
{
    record("error " + text);
    if (buildSystem)
        buildSystem->m_failed = true;
}

void ProcessBuilder::doit()
{
    // An empty command leaves no line in calls or script; args.first() further down needs at least
    // one word.
    if (m_command.isEmpty())
        return;
    // Null when there is no build system or it is not a StandardBuildSystem. The step is then
    // exported as a plain command line or run as a process.
    auto *rules = dynamic_cast<StandardBuildSystem *>(buildSystem);
    record("cmd " + commandLine(m_command));
    if (exporting) {
        const QString command = rules ? rules->exportCommand(m_directory, m_command) : commandLine(m_command);
        script.append(m_directory.isEmpty() ? command
                                            : "cd " + StandardBuildSystem::shellQuote(m_directory) + " && " + command);
        return;
    }
    QStringList args = m_command;
    QString failure;
    // True means the rules took the step, well or badly, and no process is started. A non-empty
    // failure text is what marks it as failed.
    if (rules && rules->builtinCommand(m_directory, args, failure)) {
        if (!failure.isEmpty())
            error(failure);
        return;
    }
    QProcess process;
    if (!m_directory.isEmpty())
        process.setWorkingDirectory(m_directory);
    process.setProcessEnvironment(toolEnvironment(m_environment));
    process.start(args.first(), args.mid(1));
    if (!process.waitForStarted()) {
        error("Cannot run " + args.first());
        return;
    }
    // -1 waits without a time limit. Output is read after the end, so stderr is recorded ahead of
    // stdout and not in the order the tool wrote it.
    process.waitForFinished(-1);
    for (const QByteArray &stream : {process.readAllStandardError(), process.readAllStandardOutput()})
        for (const QByteArray &line : stream.split('\n'))
            if (!line.isEmpty())
                record("output " + QString::fromUtf8(line));
    // A crashed process has no valid exit code, so the exit status is tested too.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        error(QStringLiteral("%1 failed with status %2").arg(args.first()).arg(process.exitCode()));
}

FakeToolRules::FakeToolRules(const QString &tool, const QString &log)
    : StandardBuildSystem({QStringLiteral("elf")})
    , tool(tool)
    , log(log)
{
    // As the GNU rules do: no additional output file unless asked for.
    linker_output_format->setDefault(QStringLiteral("None"));
}

// Turns a compile, link or archive step into one tool run. Other actions return before the builder
// is touched and so record nothing. The end line follows even when the tool failed.
void FakeToolRules::createCommandFor(ProjectElement *element, const QString &, BuildAction action, const QString &,
                                     const QString &outputPath, const QStringList &inputs, Builder *builder, bool,
                                     bool, bool)
{
    const char *word = nullptr;
    const char *verb = nullptr;
    if (isCompile(action)) {
        word = "cc";
        verb = "Compiling ";
    } else if (action == LinkExecutable) {
        word = "ld";
        verb = "Linking ";
    } else if (action == ArchiveLibrary) {
        word = "ar";
        verb = "Archiving ";
    } else {
        return;
    }
    builder->init();
    builder->setDirectory(currentProjectDirectory);
    builder->beginGroup(element, QLatin1String(verb) + element->getName(), 0);
    builder->setCommand(QStringList{tool, log, QLatin1String(word), outputPath} + inputs);
    builder->setOutputFiles({outputPath});
    builder->doit();
    builder->endGroup(element);
}

// Adds one for each call before the base class is asked, so a call that finds no dependencies
// counts as well.
QStringList FakeToolRules::getObjectFileDependencies(const QString &projectDirectory, const QString &source,
                                                     const QString &object)
{
    ++dependencyFileReads;
    return StandardBuildSystem::getObjectFileDependencies(projectDirectory, source, object);
}

// scope is the first member declared, so it exists before projects and rules are initialised from
// it.
FakeWorkspace::FakeWorkspace(const QString &tool, const QString &log)
    : projects(&scope.makeProjects<GCCProjectSystem>(QStringLiteral(".elf")))
    , rules(&scope.makeRules<FakeToolRules>(tool, log))
{
}

// rules keeps its null default here, so code that must work with either constructor goes through
// buildRules().
FakeWorkspace::FakeWorkspace(std::unique_ptr<StandardBuildSystem> armRules)
    : projects(&scope.makeProjects<GCCProjectSystem>(QStringLiteral(".elf")))
{
    scope.installRules(std::move(armRules));
}

FakeWorkspace::~FakeWorkspace() = default;

QString FakeWorkspace::load(const QString &path)
{
    QFile file(path);
    // Checked before the old solution is closed, so an unreadable path leaves that one loaded.
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": cannot be read");
    // A solution loaded over another replaces it, as opening one does.
    projects->closeSolution();
    const QString directory = QFileInfo(path).absolutePath();
    QXmlStreamReader xml(&file);
    // The open elements from the solution down; the last is the parent of whatever starts next.
    // Configuration elements are never pushed, so their end tag must not pop, or it would remove
    // the parent they belong to.
    QList<ProjectElement *> stack;
    const auto error = [&](const QString &what) {
        return QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(what);
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (xml.name() != u"configuration")
                stack.removeLast();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString tag = xml.name().toString();
        const QString name = attributes.value(QLatin1String("Name")).toString();
        ProjectElement *element = nullptr;
        QString configuration = QStringLiteral("Common");
        ProjectElement *parent = stack.isEmpty() ? nullptr : stack.last();
        if (tag == u"solution" && !parent) {
            element = projects->createSolution(name, directory);
        } else if (tag == u"project" && parent) {
            element = projects->createProject(
                parent, name, QDir(directory).filePath(attributes.value(QLatin1String("project_directory")).toString()),
                attributes.value(QLatin1String("project_type")).toString());
        } else if (tag == u"folder" && parent) {
            element = projects->createFolder(parent, name, QString());
        } else if (tag == u"file" && parent) {
            element = projects->addFile(parent, attributes.value(QLatin1String("file_name")).toString());
        } else if (tag == u"configuration" && parent) {
            // Directly under the solution this element creates a configuration; deeper down it
            // only picks the configuration its attributes go to.
            if (parent == stack.first() && name != u"Common")
                projects->createConfiguration(parent, name);
            element = parent;
            configuration = name;
        } else {
            return error(QStringLiteral("unexpected element \"%1\"").arg(tag));
        }
        for (const QXmlStreamAttribute &a : attributes) {
            const QString key = a.name().toString();
            if (key == u"Name" || key == u"file_name" || key == u"project_directory" || key == u"project_type")
                continue;
            projects->setProperty(element, key, configuration, a.value().toString(), false);
        }
        if (tag != u"configuration")
            stack.append(element);
    }
    // atEnd() also turns true on malformed XML, so the loop ends the same way for a broken file
    // and a whole one.
    if (xml.hasError())
        return error(xml.errorString());
    if (!projects->haveSolution())
        return path + QStringLiteral(": no solution");
    projects->updateProjectList();
    projects->loadedSolution();
    return QString();
}
