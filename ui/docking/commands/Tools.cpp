#include "ui/docking/commands/Tools.h"

#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/QTxProcess.h"
#include "foundation/Seams.h"
#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/output/BuildLogInterface.h"
#include "ui/docking/output/OutputWindow.h"

#include <QDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

ToolServices *toolServices = nullptr;

QString quote(const QString &text)
{
    if (!text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('"')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\\\"")) + QLatin1Char('"');
}

namespace {

// A wildcard pattern as an unanchored expression: '*' any run, '?' one character, "[...]" a set
// ("[!...]" its complement); everything else literal.
QRegularExpression wildcardExpression(const QString &pattern)
{
    QString rx;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('*')) {
            rx += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 2);
            if (close < 0) {
                rx += QLatin1String("\\[");
                continue;
            }
            QString set = pattern.mid(i + 1, close - i - 1);
            if (set.startsWith(QLatin1Char('!')))
                set[0] = QLatin1Char('^');
            set.replace(QLatin1String("\\"), QLatin1String("\\\\"));
            rx += QLatin1Char('[') + set + QLatin1Char(']');
            i = close;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression(rx);
}

// Whether the program of an argument vector can be started from the directory: a name with a
// '/' is a path (relative to the directory), any other name is looked up on PATH.
bool programFound(const QString &program, const QString &directory)
{
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(QDir(directory.isEmpty() ? QDir::currentPath() : directory), program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString fileNameOf(ProjectElement *file)
{
    return QFileInfo(toolServices->filePath(file)).fileName();
}

} // namespace

// ---- ProjectTool ---------------------------------------------------------------------------

ProjectTool::ProjectTool(const QPixmap &pixmap, QObject *parent, const char *name)
    : Tool(pixmap.isNull() ? QIcon() : QIcon(pixmap), parent, name)
{
    connect(this, &OmbrelAction::activated, this, [this] { execute(); });
}

bool ProjectTool::isLocalFile(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    return scheme.isEmpty() || scheme == u"file";
}

bool ProjectTool::canExecute()
{
    return m_element ? true : isLocalFile(m_bookmark.url());
}

void ProjectTool::setToolArgument(const Bookmark &bookmark)
{
    m_bookmark = bookmark;
    m_element = nullptr;
    m_configuration.clear();
    updateEnabled();
}

void ProjectTool::setToolArgument(ProjectElement *element, const QString &configuration)
{
    m_bookmark = Bookmark();
    m_element = element;
    m_configuration = configuration;
    updateEnabled();
}

void ProjectTool::clearArguments()
{
    m_element = nullptr;
    m_configuration.clear();
    updateEnabled();
}

void ProjectTool::bindToSelection()
{
    m_bookmark = Bookmark();
    m_element = nullptr;
    m_configuration.clear();
    ProjectElement *selected = toolServices ? toolServices->selectedElement() : nullptr;
    bool runs = false;
    if (selected) {
        switch (toolServices->kind(selected)) {
        case ToolServices::File:
            runs = matchWildcard(fileNameOf(selected));
            break;
        case ToolServices::Configuration:
            break;
        default:
            runs = countFiles(toolServices->firstChild(selected)) > 0;
            break;
        }
    }
    setEnabled(runs);
}

bool ProjectTool::matchWildcard(const QString &fileName) const
{
    const QString patterns = wildcard();
    if (patterns.isEmpty())
        return true;
    const QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pattern : list)
        if (wildcardExpression(pattern).match(fileName).hasMatch())
            return true;
    return false;
}

int ProjectTool::countFiles(ProjectElement *first) const
{
    int count = 0;
    for (ProjectElement *e = first; e; e = toolServices->nextSibling(e)) {
        if (toolServices->kind(e) == ToolServices::File)
            count += matchWildcard(fileNameOf(e)) ? 1 : 0;
        else
            count += countFiles(toolServices->firstChild(e));
    }
    return count;
}

void ProjectTool::executeOnChildren(ProjectElement *element)
{
    for (ProjectElement *child = toolServices->firstChild(element); child; child = toolServices->nextSibling(child))
        executeOn(child);
}

void ProjectTool::executeOn(ProjectElement *element)
{
    if (!toolServices || !element)
        return;
    switch (toolServices->kind(element)) {
    case ToolServices::File:
        if (matchWildcard(fileNameOf(element)))
            executeOnFile(element);
        break;
    case ToolServices::Folder:
    case ToolServices::Solution:
        executeOnChildren(element);
        break;
    case ToolServices::Configuration:
        break;
    case ToolServices::Project: {
        const int count = countFiles(toolServices->firstChild(element));
        m_totalSteps = count;
        if (count > 0) {
            if (m_log) {
                beginProject(m_title + QLatin1String(" \"") + toolServices->name(element) +
                                 QLatin1String("\" in configuration \"") + m_configuration + QLatin1Char('"'),
                             count);
                executeOnChildren(element);
                endProject();
            } else {
                executeOnChildren(element);
            }
        }
        m_currentGroup = nullptr;
        m_totalSteps = 0;
        break;
    }
    }
}

void ProjectTool::beginProject(const QString &title, int files)
{
    m_currentGroup = m_log->beginGroup(title, 0x24000);
    m_log->setTotalSteps(m_currentGroup, files);
}

void ProjectTool::endProject()
{
    m_log->endGroup(QString());
}

// ---- ExternalTool --------------------------------------------------------------------------

// One step of a planned run: a project's group with its count of files, a file's command, or
// the end of the group.
struct ExternalTool::Step
{
    enum Kind { BeginProject, File, EndProject } kind;
    QString title;            // the group's heading
    int files = 0;            // BeginProject: the files counted in its group
    QStringList arguments;    // File: the command
    QString directory;        // File: its working directory
};

struct ExternalTool::Run
{
    std::vector<Step> steps;
    size_t next = 0;
    QDateTime start;
    BuildLogItem *group = nullptr; // the open project group
    QString program;               // the command running now
    QString directory;
    std::unique_ptr<QProcess> process;

    ~Run()
    {
        // A run cut short (the tool goes with the window) ends its command without reporting it.
        if (process) {
            QObject::disconnect(process.get(), nullptr, nullptr, nullptr);
            process->kill();
            // Only the reaping of a killed child, which the kernel does at once (bounded for one
            // stuck in the kernel): the window is going, no event waits for it.
            process->waitForFinished(5000);
        }
    }
};


ExternalTool::ExternalTool(const QPixmap &pixmap, const QString &title, const QString &command,
                           const QString &wildcard, bool wait, QObject *parent, const char *name)
    : ProjectTool(pixmap, parent, name)
    , m_command(command)
    , m_wildcard(wildcard)
    , m_wait(wait)
{
    m_title = title;
    // The program may end without destroying its window: a running command ends with it.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_run.reset(); });
}

QStringList ExternalTool::commandArguments(ProjectElement *file) const
{
    QStringList defines, includes;
    const QStringList options = toolServices->preprocessorOptions(file, m_configuration);
    for (const QString &option : options) {
        if (option.startsWith(QLatin1String("-D")))
            defines.append(quote(option));
        else if (option.startsWith(QLatin1String("-I")))
            includes.append(quote(option));
        else if (option.startsWith(QLatin1String("-isystem")))
            includes.append(quote(QLatin1String("-I") + option.mid(8)));
    }
    QMap<QString, QString> macros = toolServices->buildMacros(file, m_configuration);
    macros.insert(QStringLiteral("DEFINES"), defines.join(QLatin1Char(' ')));
    macros.insert(QStringLiteral("INCLUDES"), includes.join(QLatin1Char(' ')));
    static const MacroSystem fallback;
    const MacroSystem *system = macroSystem ? macroSystem : &fallback;
    return dequotify(system->replaceMacros(macros, m_command, true, true));
}

ExternalTool::~ExternalTool() = default;

void ExternalTool::beginProject(const QString &title, int files)
{
    if (m_planned)
        m_planned->push_back(Step{Step::BeginProject, title, files, {}, {}});
}

void ExternalTool::endProject()
{
    if (m_planned)
        m_planned->push_back(Step{Step::EndProject, {}, 0, {}, {}});
}

void ExternalTool::executeOnFile(ProjectElement *file)
{
    if (!toolServices || !m_planned)
        return;
    m_planned->push_back(Step{Step::File, m_title + QLatin1Char(' ') + fileNameOf(file), 0, commandArguments(file),
                              toolServices->projectDirectory(file)});
}

void ExternalTool::execute()
{
    if (!toolServices)
        return;
    if (m_run) {
        toolServices->showOutputTab(text());
        if (m_log)
            m_log->addMessage(QStringLiteral("%1 is still running \"%2\": wait for it to end")
                                  .arg(m_title.simplified(), m_run->program));
        return;
    }
    if (!m_element) {
        m_element = toolServices->selectedElement();
        m_configuration = toolServices->buildConfiguration();
        if (!m_element)
            return;
    }
    if (!m_log)
        m_log = toolServices->createToolLog(text());
    if (!m_log)
        return;
    auto run = std::make_unique<Run>();
    run->start = QDateTime::currentDateTime();
    // The plan: the walk over the elements records its groups and files in order.
    m_planned = &run->steps;
    const ToolServices::ElementKind kind = toolServices->kind(m_element);
    m_currentGroup = nullptr;
    m_totalSteps = 0;
    executeOn(m_element);
    m_planned = nullptr;
    m_currentGroup = nullptr;
    m_totalSteps = 0;
    clearArguments();

    m_log->clear();
    toolServices->showOutputTab(text());
    m_filesRun = 0;
    if (kind == ToolServices::Folder || kind == ToolServices::File) {
        run->steps.insert(run->steps.begin(), Step{Step::BeginProject, m_title, -1, {}, {}});
        run->steps.push_back(Step{Step::EndProject, {}, 0, {}, {}});
    }
    m_run = std::move(run);
    runSteps();
}

void ExternalTool::runSteps()
{
    while (m_run && m_run->next < m_run->steps.size()) {
        const Step &step = m_run->steps[m_run->next++];
        switch (step.kind) {
        case Step::BeginProject:
            // A folder's or a file's run has a plain group of the tool's title.
            m_run->group = m_log->beginGroup(step.title, step.files < 0 ? 0 : 0x24000);
            if (step.files >= 0)
                m_log->setTotalSteps(m_run->group, step.files);
            else
                m_run->group = nullptr;
            break;
        case Step::EndProject:
            m_log->endGroup(QString());
            m_run->group = nullptr;
            break;
        case Step::File: {
            if (m_run->group)
                m_log->nextStep(m_run->group);
            m_log->beginGroup(step.title, 0);
            m_log->addMessage(QStringLiteral("Command line: ") + step.arguments.join(QLatin1Char(' ')));
            m_run->program = step.arguments.value(0);
            m_run->directory = step.directory;
            if (step.arguments.isEmpty()) {
                fileEnded(-1, {}, {});
                break;
            }
            if (!m_wait) {
                // Started and left to run: only a program that cannot start is reported.
                fileEnded(QTx::spawnProcess(step.arguments, false, step.directory, false, nullptr, nullptr), {}, {});
                break;
            }
            auto process = std::make_unique<QProcess>();
            process->setProgram(step.arguments.first());
            process->setArguments(step.arguments.mid(1));
            // A directory that cannot be entered leaves the IDE's own, as it always did.
            if (QFileInfo(step.directory).isDir())
                process->setWorkingDirectory(step.directory);
            process->setStandardInputFile(QProcess::nullDevice());
            QProcess *raw = process.get();
            const auto ended = [this, raw](int status) {
                QStringList out, err;
                QTx::appendOutputLines(raw->readAllStandardOutput(), out);
                QTx::appendOutputLines(raw->readAllStandardError(), err);
                // The process goes once its signal has returned.
                if (m_run && m_run->process.get() == raw)
                    m_run->process.release()->deleteLater();
                fileEnded(status, out, err);
                runSteps();
            };
            QObject::connect(raw, &QProcess::finished, this, [ended](int code, QProcess::ExitStatus how) {
                // As the process service reads it: a signal, or the status as a signed byte.
                ended(how == QProcess::NormalExit ? int(static_cast<signed char>(code & 0xff)) : -1);
            });
            QObject::connect(raw, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart)
                    ended(-1);
            });
            m_run->process = std::move(process);
            raw->start(QIODevice::ReadOnly);
            return; // the process's end goes on
        }
        }
    }
    if (m_run)
        endRun();
}

void ExternalTool::fileEnded(int status, const QStringList &out, const QStringList &err)
{
    // Standard error is shown like standard output, after it.
    for (const QString &line : out)
        m_log->processOutput(line, false);
    for (const QString &line : err)
        m_log->processOutput(line, false);
    // The process service answers -1 both for a program that could not start and for one that
    // ended by a signal or with status 255; whether the program exists tells them apart.
    const QString &program = m_run->program;
    if (program.isEmpty())
        m_log->addError(QStringLiteral("No command line to run"));
    else if (status == -1 && !programFound(program, m_run->directory))
        m_log->addError(QStringLiteral("Cannot start \"%1\": no such program").arg(program));
    else if (status == -1)
        m_log->addError(QStringLiteral("\"%1\" ended abnormally (a signal, or status 255)").arg(program));
    else if (status != 0)
        m_log->addError(QStringLiteral("\"%1\" exited with status %2").arg(program).arg(status));
    m_log->endGroup(QString());
    ++m_filesRun;
}

void ExternalTool::endRun()
{
    const QDateTime start = m_run->start;
    m_run.reset();
    m_log->addSuccess(QStringLiteral("Finished ") + m_title.simplified(), 0x26000, start, m_filesRun);
    m_log->top();
    if (environment && environment->buildFindErrorAfterBuild && environment->buildFindErrorAfterBuild->toBool() &&
        outputWindow())
        outputWindow()->locateNext();
}

// ---- Internal tools ------------------------------------------------------------------------

void InternalTool::execute()
{
    if (!m_bookmark.isNull()) {
        executeOnBookmark();
        return;
    }
    if (!toolServices)
        return;
    if (!m_element) {
        m_element = toolServices->selectedElement();
        m_configuration = toolServices->buildConfiguration();
        if (!m_element)
            return;
    }
    executeOn(m_element);
    clearArguments();
}

namespace {

bool opensAsDocument(ProjectElement *element)
{
    if (!toolServices)
        return false;
    const ToolServices::ElementKind kind = toolServices->kind(element);
    return kind == ToolServices::Solution || kind == ToolServices::Folder || kind == ToolServices::File;
}

QString bookmarkPath(const Bookmark &bookmark)
{
    const QUrl url(bookmark.url());
    return url.scheme() == u"file" ? url.toLocalFile() : bookmark.url();
}

} // namespace

bool CodeEditorTool::canExecute()
{
    return m_element ? opensAsDocument(m_element) : isLocalFile(m_bookmark.url());
}

void CodeEditorTool::executeOnBookmark()
{
    if (toolServices)
        open(bookmarkPath(m_bookmark));
}

void CodeEditorTool::executeOnFile(ProjectElement *file)
{
    open(toolServices->filePath(file));
}

void CodeEditorTool::open(const QString &path)
{
    toolServices->openTextFile(path);
}

void BinaryEditorTool::open(const QString &path)
{
    toolServices->openBinaryFile(path);
}

bool DefaultBrowserTool::canExecute()
{
    return m_element ? false : !m_bookmark.url().isEmpty();
}

void DefaultBrowserTool::executeOnBookmark()
{
    QTx::openSystemBrowser(m_bookmark.url());
}

bool RSSTool::canExecute()
{
    return m_element ? false : isLocalFile(m_bookmark.url());
}

void RSSTool::executeOnBookmark()
{
    if (toolServices)
        toolServices->openNewsWindow(m_bookmark);
}

void createInternalTools(QObject *window)
{
    internalToolActions.append(new CodeEditorTool(*getFileOpenInTextPixmap(), window, "Tool.CodeEditor"));
    internalToolActions.append(new BinaryEditorTool(*getFileOpenInBinaryPixmap(), window, "Tool.BinaryEditor"));
    internalToolActions.append(
        new DefaultBrowserTool(*getPreviewInBrowserPixmap(), window, "Tool.SystemWebBrowser"));
    internalToolActions.append(new RSSTool(*getRSSPixmap(), window, "Tool.RSSReader"));
}

void installExternalToolMaker()
{
    externalToolMaker = [](const ExternalToolDeclaration &d) -> Tool * {
        const QByteArray name = d.name.toLatin1();
        return new ExternalTool(d.pixmap, d.message, d.commands, d.match, d.wait, d.parent, name.constData());
    };
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("toolServices", "window providers", "tools run on nothing", [] { return toolServices != nullptr; });
