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
#include <QFileInfo>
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
                m_currentGroup = m_log->beginGroup(m_title + QLatin1String(" \"") + toolServices->name(element) +
                                                       QLatin1String("\" in configuration \"") + m_configuration +
                                                       QLatin1Char('"'),
                                                   0x24000);
                m_log->setTotalSteps(m_currentGroup, count);
                executeOnChildren(element);
                m_log->endGroup(QString());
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

// ---- ExternalTool --------------------------------------------------------------------------

ExternalTool::ExternalTool(const QPixmap &pixmap, const QString &title, const QString &command,
                           const QString &wildcard, bool wait, QObject *parent, const char *name)
    : ProjectTool(pixmap, parent, name)
    , m_command(command)
    , m_wildcard(wildcard)
    , m_wait(wait)
{
    m_title = title;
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

void ExternalTool::executeOnFile(ProjectElement *file)
{
    if (!toolServices || !m_log)
        return;
    const QStringList arguments = commandArguments(file);
    if (m_totalSteps && m_currentGroup) {
        m_log->nextStep(m_currentGroup);
        toolServices->processEventsWithInputBlocked();
    }
    m_log->beginGroup(m_title + QLatin1Char(' ') + fileNameOf(file), 0);
    m_log->addMessage(QStringLiteral("Command line: ") + arguments.join(QLatin1Char(' ')));
    const QString directory = toolServices->projectDirectory(file);
    QStringList out, err;
    const int status =
        QTx::spawnProcess(arguments, m_wait, directory, false, m_wait ? &out : nullptr, m_wait ? &err : nullptr);
    // Standard error is shown like standard output, after it.
    for (const QString &line : std::as_const(out))
        m_log->processOutput(line, false);
    for (const QString &line : std::as_const(err))
        m_log->processOutput(line, false);
    // The process service answers -1 both for a program that could not start and for one that
    // ended by a signal or with status 255; whether the program exists tells them apart.
    const QString program = arguments.value(0);
    if (arguments.isEmpty())
        m_log->addError(QStringLiteral("No command line to run"));
    else if (status == -1 && !programFound(program, directory))
        m_log->addError(QStringLiteral("Cannot start \"%1\": no such program").arg(program));
    else if (status == -1)
        m_log->addError(QStringLiteral("\"%1\" ended abnormally (a signal, or status 255)").arg(program));
    else if (status != 0)
        m_log->addError(QStringLiteral("\"%1\" exited with status %2").arg(program).arg(status));
    m_log->endGroup(QString());
    ++m_filesRun;
}

void ExternalTool::execute()
{
    if (!toolServices)
        return;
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
    m_log->clear();
    toolServices->showOutputTab(text());
    m_currentGroup = nullptr;
    m_totalSteps = 0;
    m_filesRun = 0;
    const QDateTime start = QDateTime::currentDateTime();
    const ToolServices::ElementKind kind = toolServices->kind(m_element);
    if (kind == ToolServices::Folder || kind == ToolServices::File) {
        m_log->beginGroup(m_title, 0);
        executeOn(m_element);
        m_log->endGroup(QString());
    } else {
        executeOn(m_element);
    }
    m_log->addSuccess(QStringLiteral("Finished ") + m_title.simplified(), 0x26000, start, m_filesRun);
    clearArguments();
    m_log->top();
    if (environment && environment->buildFindErrorAfterBuild && environment->buildFindErrorAfterBuild->toBool() &&
        outputWindow)
        outputWindow->locateNext();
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
