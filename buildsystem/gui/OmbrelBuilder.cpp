#include "buildsystem/gui/OmbrelBuilder.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildLogServices.h"
#include "buildsystem/gui/BuildRun.h"
#include "foundation/Bookmark.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "project/ProjectElement.h"
#include "properties/EnvironmentSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstring>

QProcess *OmbrelBuilder::m_process = nullptr;
bool OmbrelBuilder::m_processKilled = false;

namespace {

// The longest the runner turns tool output into rows before it lets the window handle events.
constexpr qint64 batchMilliseconds = 25;
// How many lines the runner takes before it looks at the pipes again within a batch.
constexpr int linesBetweenPipeReads = 128;

// What a stream has delivered and the runner has not yet taken: the process's buffer is
// emptied into it whole, and lines are cut from it in place (one read for many lines).
struct Received
{
    QByteArray bytes;
    qsizetype taken = 0;
};

// One line of a stream: a whole line when one is waiting, or, once the stream was closed by
// the ended child, what is left of it even without a line end.
bool readLine(QProcess &process, QProcess::ProcessChannel channel, bool ended, Received &received, QString &line)
{
    process.setReadChannel(channel);
    if (process.bytesAvailable() > 0) {
        if (received.taken > 0 && received.taken * 2 >= received.bytes.size()) {
            received.bytes.remove(0, received.taken);
            received.taken = 0;
        }
        received.bytes += process.readAll();
    }
    const qsizetype size = received.bytes.size();
    if (received.taken >= size)
        return false;
    const char *start = received.bytes.constData() + received.taken;
    const void *newline = std::memchr(start, '\n', size_t(size - received.taken));
    qsizetype length;
    if (newline)
        length = static_cast<const char *>(newline) - start + 1;
    else if (ended)
        length = size - received.taken;
    else
        return false;
    received.taken += length;
    qsizetype end = length;
    if (end > 0 && start[end - 1] == '\n')
        --end;
    if (end > 0 && start[end - 1] == '\r')
        --end;
    line = QString::fromUtf8(start, end);
    return true;
}

} // namespace

OmbrelBuilder::OmbrelBuilder(BuildLog *log)
    : m_log(log)
{
}

OmbrelBuilder::~OmbrelBuilder() = default;

BuildLog *OmbrelBuilder::log() const
{
    return m_log ? m_log : ::buildLog;
}

void OmbrelBuilder::failed()
{
    if (buildSystem)
        buildSystem->m_failed = true;
}

void OmbrelBuilder::kill()
{
    if (m_process)
        m_process->kill();
    m_processKilled = true;
}

void OmbrelBuilder::beginGroup(ProjectElement *element, const QString &text, int flags)
{
    BuildLog *l = log();
    if (element && element->isProject()) {
        if (l)
            l->setProjectName(element->getName());
        m_groupText = text;
        m_projectItem = l ? l->beginGroup(text, flags) : nullptr;
    } else if (l) {
        l->beginGroup(text, flags);
    }
    if (buildLogServices)
        buildLogServices->beginBuild(element);
    m_groupElements.prepend(element);
}

void OmbrelBuilder::endGroup(ProjectElement *element)
{
    BuildLog *l = log();
    if (element && element->isProject() && m_totalSteps != 0) {
        m_projectItem = nullptr;
        if (l)
            l->setProjectName(QString());
    }
    if (element && element->isFile()) {
        element->checkDoFileStuff();
        if (l)
            l->endGroup(Bookmark(element->path(), -1, -1, QString()));
    } else if (l) {
        l->endGroup(QString());
    }
    if (buildLogServices)
        buildLogServices->endBuild(element);
    if (!m_groupElements.isEmpty())
        m_groupElements.removeFirst();
}

void OmbrelBuilder::setTotalSteps(ProjectElement *element, int steps)
{
    m_totalSteps = steps;
    if (element && element->isProject() && steps != 0 && !m_groupText.isEmpty()) {
        m_progress = 0;
        if (BuildLog *l = log())
            l->setTotalSteps(m_projectItem, steps);
    }
}

void OmbrelBuilder::nextStep()
{
    ++m_progress;
    if (BuildLog *l = log())
        l->setProgress(m_projectItem, m_progress);
}

void OmbrelBuilder::error(const QString &text)
{
    if (BuildLog *l = log())
        l->addError(text);
}

void OmbrelBuilder::note(const QString &text)
{
    if (BuildLog *l = log())
        l->addNote(text);
}

void OmbrelBuilder::message(const QString &text)
{
    if (BuildLog *l = log())
        l->addMessage(text);
}

void OmbrelBuilder::success(const QString &text)
{
    if (BuildLog *l = log())
        l->addSuccess(text, 0x2000);
}

void OmbrelBuilder::idle()
{
    // Inside a build run the walk lets the event loop have the thread now and then (a long
    // check of many elements repaints and answers); outside one, the window's events are
    // handled here.
    if (BuildRun *run = BuildRun::current()) {
        if (run->abandoning() || (m_sinceYield.isValid() && m_sinceYield.elapsed() < batchMilliseconds))
            return;
        run->resumeLater();
        BuildRun::wait();
        m_sinceYield.start();
        return;
    }
    if (buildLogServices && buildLogServices->mainWindowVisible())
        QApplication::processEvents();
}

void OmbrelBuilder::setDirectory(const QString &directory)
{
    m_directory = directory;
}

void OmbrelBuilder::setCommand(const QStringList &arguments)
{
    m_command = arguments;
}

void OmbrelBuilder::setEnvironment(const QStringList &environment)
{
    m_environment = environment;
}

void OmbrelBuilder::setOutputFiles(const QStringList &files)
{
    for (const QString &file : files)
        Path::ensureDirExists(file);
    if (!m_groupElements.isEmpty() && buildLogServices)
        buildLogServices->setOutputFiles(m_groupElements.first(), files);
    m_outputFiles = files;
}

void OmbrelBuilder::setTemporaryFiles(const QStringList &files)
{
    for (const QString &file : files)
        Path::ensureDirExists(file);
    m_temporaryFiles = files;
}

void OmbrelBuilder::init()
{
    m_directory = QString();
    m_command.clear();
    m_environment.clear();
    m_temporaryFiles.clear();
    m_outputFiles.clear();
}

void OmbrelBuilder::doit()
{
    BuildLog *l = log();
    if (m_command.isEmpty())
        return;
    if (environment && environment->buildShowCommandLines && environment->buildShowCommandLines->toBool() && l) {
        QStringList words = m_command;
        for (QString &w : words)
            if (w.contains(QLatin1Char(' ')))
                w = QLatin1Char('"') + w + QLatin1Char('"');
        // Shown in the Tasks view as the build is: the groups that hold it open.
        l->openGroupsAbove(l->addMessage(words.join(QLatin1Char(' ')), 0x80400));
    }
    QString failure;
    if (buildSystem && buildSystem->builtinCommand(m_directory, m_command, failure)) {
        if (!failure.isEmpty()) {
            if (l)
                l->addError(failure);
            failed();
        }
        return;
    }
    QString program = m_command.first();
    if (program.startsWith(QLatin1String("..")))
        program = m_directory + QLatin1Char('/') + program;

    if (BuildRun *run = BuildRun::current()) {
        runInBuild(*run, program);
        return;
    }

    QProcess process(nullptr);
    if (!startProcess(process, program))
        return;
    Received fromError, fromOutput;
    const auto pass = [&](bool ended) {
        QString line;
        if (readLine(process, QProcess::StandardError, ended, fromError, line)) {
            if (l)
                l->processOutput(line, true);
        } else if (readLine(process, QProcess::StandardOutput, ended, fromOutput, line)) {
            if (l)
                l->processOutput(line, false);
        } else {
            return false;
        }
        return true;
    };
    // The lines waiting are taken as one batch, for at most a few milliseconds, before the
    // events are seen again: the list then lays out and paints once for many rows, and the
    // window still answers (a cancel included) between batches. Meanwhile what the pipes hold
    // is taken now and then, without waiting, so that the tool goes on writing instead of
    // stopping at a full pipe until the batch ends.
    const auto batch = [&](bool ended) {
        QElapsedTimer slice;
        slice.start();
        bool any = false;
        int lines = 0;
        if (l)
            l->beginBatch();
        while (pass(ended)) {
            any = true;
            // Only while lines come: a look at pipes that have nothing (or only the child's
            // end) would leave the event loop to learn of the end when its timer runs out.
            if (++lines % linesBetweenPipeReads == 0 && !ended && process.state() == QProcess::Running)
                process.waitForReadyRead(0);
            if (slice.elapsed() >= batchMilliseconds)
                break;
        }
        if (l)
            l->endBatch();
        return any;
    };
    // The child's pipes and its end are watched by the event loop: with no line waiting, the
    // runner sleeps until one of them (or another event, such as a cancel) wakes it. The timer
    // only bounds that sleep.
    QTimer wake;
    wake.start(100);
    while (process.state() == QProcess::Running) {
        if (batch(false))
            QApplication::processEvents();
        else
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    while (!m_processKilled && batch(true))
        QApplication::processEvents();
    // A step ended by a signal (a crash, or the kill of a cancel) failed: its outputs go too.
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    m_process = nullptr;
    if (!ok) {
        for (const QString &file : m_temporaryFiles)
            QTx::removeFile(file);
        for (const QString &file : m_outputFiles)
            QTx::removeFile(file);
        failed();
    }
}

bool OmbrelBuilder::startProcess(QProcess &process, const QString &program)
{
    BuildLog *l = log();
    m_process = &process;
    if (!m_directory.isEmpty())
        process.setWorkingDirectory(m_directory);
    process.setProgram(program);
    process.setArguments(m_command.mid(1));
    process.setProcessEnvironment(toolEnvironment(m_environment));
    process.setStandardInputFile(QProcess::nullDevice());
    m_processKilled = false;
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        m_process = nullptr;
        if (l)
            l->addError(QStringLiteral("Can't start process ") + m_command.first());
        failed();
        return false;
    }
    if (l) {
        l->setWorkingDirectory(m_directory);
        l->setGenerator(QFileInfo(program).fileName());
    }
    return true;
}

void OmbrelBuilder::runInBuild(BuildRun &run, const QString &program)
{
    BuildLog *l = log();
    if (run.abandoning()) {
        failed();
        return;
    }
    QProcess process(nullptr);
    if (!startProcess(process, program))
        return;
    Received fromError, fromOutput;
    // What has arrived, as rows of one batch: standard error first, then standard output.
    const auto take = [&](bool ended) {
        if (m_processKilled)
            return;
        if (l)
            l->beginBatch();
        QString line;
        for (;;) {
            if (readLine(process, QProcess::StandardError, ended, fromError, line)) {
                if (l)
                    l->processOutput(line, true);
            } else if (readLine(process, QProcess::StandardOutput, ended, fromOutput, line)) {
                if (l)
                    l->processOutput(line, false);
            } else {
                break;
            }
        }
        if (l)
            l->endBatch();
    };
    // The child's output and its end are signals of the event loop; the walk waits between
    // them with the thread given back, and its end goes on with the walk.
    bool ended = false;
    QObject watcher;
    QObject::connect(&process, &QProcess::readyReadStandardError, &watcher, [&] { take(false); });
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &watcher, [&] { take(false); });
    QObject::connect(&process, &QProcess::finished, &watcher, [&] {
        ended = true;
        run.resumeLater();
    });
    while (!ended && process.state() != QProcess::NotRunning) {
        if (run.abandoning()) {
            // The run is being destroyed: the step goes now, without the event loop.
            process.kill();
            process.waitForFinished(-1);
            m_processKilled = true;
            break;
        }
        BuildRun::wait();
    }
    take(true);
    const bool ok = !m_processKilled && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    m_process = nullptr;
    if (!ok) {
        for (const QString &file : m_temporaryFiles)
            QTx::removeFile(file);
        for (const QString &file : m_outputFiles)
            QTx::removeFile(file);
        failed();
    }
}
