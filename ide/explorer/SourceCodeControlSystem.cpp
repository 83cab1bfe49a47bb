/*
 * Binds a plug-in library as the source-control provider and runs the client programs that
 * provider asks for. Settings come first: createEnvironmentEntries turns the provider list into
 * entries and option values, then enable loads one entry's library, and disable releases it. A
 * command goes from startCommand to a thread of its own, where the provider calls back into
 * runCommand. Its end and its questions are queued to m_context on the window's thread. The
 * window's side and the command's thread share a Command, whose mutex orders Cancel against the
 * start of a client or a question.
 */
#include "ide/explorer/SourceCodeControlSystem.h"

#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/Seams.h"
#include "foundation/XMLDocument.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"

#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// These three are set by code outside the class as well as in it: enable fills sccsif and then
// sccExtension, and disable clears sccExtension before the provider it came from is released.
SourceCodeControlSystem *sourceCodeControlSystem = nullptr;
SourceCodeControlSystemProviderInterface *sccsif = nullptr;
SourceCodeControlSystemProviderExtension *sccExtension = nullptr;

// The source-control front end, made by the IDE's start-up (its step "source control"); a
// provider is bound once the windows exist.
DRAVO_SEAM("sourceCodeControlSystem", "source control",
           "source control offers no provider: its settings are not declared and its commands do nothing",
           [] { return sourceCodeControlSystem != nullptr; });
DRAVO_SEAM_OPTIONAL("sccExtension", "source control",
                    "present only while the bound provider has an extension (its own commands)",
                    [] { return sccExtension != nullptr; });

namespace {

const QString kProviderKey = QStringLiteral("Environment/Source Code Control/Provider");

// The most a client may be handed on its standard input (a password, a commit message).
constexpr qsizetype kMaxInput = 64 * 1024;

// A missing attribute gives a null string and does not stop the entry from being made.
QString attribute(const XMLElement *e, const char *name)
{
    const char *v = e->attribute(name);
    return v ? QString::fromUtf8(v) : QString();
}

SourceCodeControlSystem::CommandView *&commandView()
{
    // Held in a function-local static, so it exists from the first use on and is shared by all
    // hosts; the view is not owned here.
    static SourceCodeControlSystem::CommandView *view = nullptr;
    return view;
}

// One client run, shared by the calling thread and the thread that runs the client.
struct ClientRun
{
    // The fields down to command are filled in before execute() starts and only read afterwards.
    QString program;
    QStringList arguments;
    QString directory;
    QByteArray input;
    bool hasInput = false;
    int timeout = 0;
    QString command;

    std::atomic<bool> done{false};
    // Set from the window's thread by cancelCommand while execute() polls it, hence atomic.
    std::atomic<bool> cancelled{false};
    QByteArray out;
    QByteArray err;
    QString failure;
    // Stays -1 unless the client ends normally, so a failed start, a stop and a crash need no
    // assignment of their own.
    int result = -1;

    // The client's thread: runs it to its end, or stops it when it is cancelled, stalls or
    // says too much.
    void execute()
    {
        // Created here and not as a member, so that the process object belongs to the thread that
        // waits on it.
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        if (!directory.isEmpty())
            process.setWorkingDirectory(directory);
        process.start(QIODevice::ReadWrite);
        if (!process.waitForStarted(30000)) {
            done.store(true);
            return;
        }
        if (hasInput)
            process.write(input);
        // The close takes effect only after the buffered input has been written, so it may follow
        // write() at once. It is done without input too, which gives the client its end of file.
        process.closeWriteChannel();
        QElapsedTimer quiet;
        quiet.start();
        bool stopped = false;
        // Waits in slices of 50 ms so that a Cancel, a silence or too much output is noticed soon.
        // waitForFinished also returns false for a process that has already ended, which the state
        // check below catches.
        while (!process.waitForFinished(50)) {
            if (process.state() == QProcess::NotRunning)
                break;
            const QByteArray moreOut = process.readAllStandardOutput();
            const QByteArray moreErr = process.readAllStandardError();
            // The clock measures silence, not running time: with a time-out of 60 seconds, a
            // client that prints something every 50 seconds may run for hours. Output on either
            // stream counts.
            if (!moreOut.isEmpty() || !moreErr.isEmpty())
                quiet.restart();
            out += moreOut;
            err += moreErr;
            // Cancel is tested first, so a client that is cancelled while it is also silent is
            // reported as cancelled.
            if (cancelled.load())
                failure = QStringLiteral("'%1' was cancelled").arg(command);
            else if (quiet.elapsed() > timeout)
                failure = QStringLiteral("'%1' gave no answer for %2 seconds and was stopped "
                                         "(Environment/Source Code Control/Command Time-out)")
                              .arg(command)
                              .arg(timeout / 1000.0);
            else if (out.size() + err.size() > SourceCodeControlSystem::maximumOutput)
                failure = QStringLiteral("'%1' gave more than %2 MB of output and was stopped")
                              .arg(command)
                              .arg(SourceCodeControlSystem::maximumOutput >> 20);
            if (!failure.isEmpty()) {
                process.kill();
                // Waits, at most 10 seconds, for the killed process to be gone before the process
                // object is destroyed.
                process.waitForFinished(10000);
                stopped = true;
                break;
            }
        }
        // Collects what arrived since the last slice; the output of a stopped client is kept as
        // well.
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        // The low byte is read as a signed number: exit code 1 gives 1, 128 gives -128 and 255
        // gives -1, the same value as a client that failed to run. A client ended by a signal is
        // no NormalExit and keeps -1.
        if (!stopped && process.exitStatus() == QProcess::NormalExit)
            result = static_cast<signed char>(process.exitCode() & 0xff);
        done.store(true);
    }
};

} // namespace

QString SourceCodeControlSystem::clientName(const QString &program, const QStringList &arguments)
{
    // Lower-case letters and hyphens only, beginning with a letter, so options such as "-f" and
    // values with a colon or slash are passed over: "/usr/bin/svn --quiet commit" becomes "svn
    // commit", while "svn --version" finds no word and stays "svn --version".
    static const QRegularExpression word(QStringLiteral("^[a-z][a-z-]*$"));
    QString name = QFileInfo(program).fileName();
    if (arguments.isEmpty())
        return name;
    for (const QString &argument : arguments)
        if (word.match(argument).hasMatch())
            return name + QLatin1Char(' ') + argument;
    return name + QLatin1Char(' ') + arguments.constFirst();
}

// A command started by startCommand: its thread, its Cancel and the client it runs now.
struct SourceCodeControlSystem::Command
{
    QString name;
    // Null for a command that runs on the calling thread; runCommand and stopCommand test for
    // that.
    std::unique_ptr<QThread> thread;
    std::atomic<bool> cancelled{false};
    // The window no longer answers: the host stops the command and waits for its thread.
    std::atomic<bool> abandoned{false};
    // Guards client, cancelledText and the progress of a question in onWindowThread; answered is
    // waited on with it.
    std::mutex mutex;
    std::condition_variable answered;
    // The run a Cancel has to reach; set only while a client of this command runs.
    std::shared_ptr<ClientRun> client;
    // The failure line of the first client that Cancel stopped.
    QString cancelledText;
    int timeout = 0;
};

namespace {
// The command whose thread this is; null on every other thread.
thread_local SourceCodeControlSystem::Command *ownCommand = nullptr;
} // namespace

// The lines are pointers into the buffer itself, so the caller must keep the bytes alive and
// unchanged for as long as it uses them.
void splitSourceControlOutput(QByteArray &bytes, SourceCodeControlSystemProviderInterfaceHelpers::StringList &lines)
{
    if (bytes.isEmpty())
        return;
    // One spare byte so that a last line without a line end is terminated too.
    bytes.append('\0');
    // Taken after the append, which may move the buffer.
    char *data = bytes.data();
    const qsizetype n = bytes.size() - 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (data[i] == '\n' || data[i] == '\r') {
            // CR LF counts as one end: "a\r\nb" gives lines starting at 0 and 3. Without the extra
            // step the LF would add an empty line between them.
            const bool crlf = data[i] == '\r' && i + 1 < n && data[i + 1] == '\n';
            data[i] = '\0';
            lines.push_back(data + start);
            if (crlf)
                ++i;
            start = i + 1;
        }
    }
    // Text that ends with a line end has start equal to n here, so "a\n" gives one line and no
    // empty one after it.
    if (start < n)
        lines.push_back(data + start);
}

// m_context belongs to the thread that constructs this object, and that thread is from then on the
// one startCommand and the queued calls treat as the window's.
SourceCodeControlSystem::SourceCodeControlSystem() : m_context(std::make_unique<QObject>())
{
    sccsif = nullptr;
}

SourceCodeControlSystem::~SourceCodeControlSystem()
{
    // Must come while the members still exist, since it may wait for a command's thread that uses
    // them.
    disable();
}

QString SourceCodeControlSystem::busyCommand() const
{
    return m_command ? m_command->name : QString();
}

QString SourceCodeControlSystem::busyMessage() const
{
    return QStringLiteral("The source-control command %1 is still running: wait for it to end or stop it with Cancel.")
        .arg(busyCommand());
}

bool SourceCodeControlSystem::startCommand(const QString &name, std::function<void()> work, std::function<void()> done)
{
    if (m_command)
        return false;
    auto command = std::make_shared<Command>();
    command->name = name;
    // Read now, on the calling thread, because the command's thread must not touch the settings.
    command->timeout = commandTimeout();
    CommandView *view = commandView();
    QCoreApplication *app = QCoreApplication::instance();
    // Three cases run the work in place: no view, no application object, or a caller that is not
    // on the window's thread. The command then has no thread and ownCommand stays null, so
    // runCommand accepts its clients and onWindowThread calls straight through.
    if (!view || !app || QThread::currentThread() != m_context->thread()) {
        // Nobody shows a command that runs: it runs here.
        m_command = command;
        m_lastCancelled = false;
        m_lastCancelledText.clear();
        if (work)
            work();
        // Cleared before done, so that done may start the next command.
        m_command.reset();
        if (done)
            done();
        return true;
    }
    m_command = command;
    // The thread gets a plain pointer, because a shared one would make the command own itself
    // through its thread. It stays valid since m_command is let go only after the thread was
    // waited for.
    Command *raw = command.get();
    command->thread.reset(QThread::create([raw, work = std::move(work)] {
        ownCommand = raw;
        if (work)
            work();
        ownCommand = nullptr;
    }));
    // Weak for the same reason: the connection is kept by the thread, which the command owns.
    std::weak_ptr<Command> weak = command;
    QObject::connect(command->thread.get(), &QThread::finished, m_context.get(), [this, weak, done = std::move(done)] {
        std::shared_ptr<Command> ended = weak.lock();
        // A command stopped by stopCommand has ended already, without its done.
        if (!ended || ended != m_command)
            return;
        // Ends the command before done runs, so that done sees busy() false, can read
        // commandCancelled() and may start another command.
        finishCommand(ended);
        if (done)
            done();
    }, Qt::QueuedConnection);
    // Called before the thread starts, so the view knows of the command before a clientStarted can
    // be queued for it.
    view->commandStarted(*this, name);
    command->thread->start();
    return true;
}

void SourceCodeControlSystem::finishCommand(const std::shared_ptr<Command> &command)
{
    // finished is emitted while the thread is still winding up, and a QThread must not be
    // destroyed before it has really ended.
    command->thread->wait();
    m_lastCancelled = command->cancelled.load();
    {
        std::lock_guard<std::mutex> lock(command->mutex);
        m_lastCancelledText = command->cancelledText;
    }
    m_command.reset();
    if (CommandView *view = commandView())
        view->commandEnded();
}

void SourceCodeControlSystem::cancelCommand()
{
    if (!m_command)
        return;
    // Held over both flags. runCommand checks cancelled and publishes its client under the same
    // mutex, so a client is either seen here and stopped or never started.
    std::lock_guard<std::mutex> lock(m_command->mutex);
    m_command->cancelled.store(true);
    if (m_command->client)
        m_command->client->cancelled.store(true);
    // Wakes a command thread waiting in onWindowThread for a question that has not been shown yet.
    m_command->answered.notify_all();
}

void SourceCodeControlSystem::stopCommand()
{
    // A copy of its own, so the command outlives the reset of m_command below.
    std::shared_ptr<Command> command = m_command;
    if (!command)
        return;
    // Set before cancelCommand, whose notify wakes the waiting thread. Cancel alone does not end
    // the wait for a question already on the screen, and this thread, blocked in wait() below,
    // could not answer it: both would hang.
    command->abandoned.store(true);
    cancelCommand();
    if (command->thread)
        command->thread->wait();
    // From here on the queued handler of finished no longer finds its command in m_command and
    // returns without calling done.
    m_command.reset();
    m_lastCancelled = true;
    if (CommandView *view = commandView())
        view->commandEnded();
}

// The command's thread queues the call to m_context and sleeps on the condition variable until it
// has run or is dropped. On any thread that is not a command's own, f is called directly.
bool SourceCodeControlSystem::onWindowThread(const std::function<void()> &f)
{
    Command *command = ownCommand;
    if (!command) {
        f();
        return true;
    }
    if (command->cancelled.load())
        return false;
    // Shared with the queued call, which may run after this thread stopped waiting for it.
    struct Call
    {
        std::function<void()> f;
        bool started = false;
        bool finished = false;
    };
    auto call = std::make_shared<Call>();
    call->f = f;
    // Keeps the mutex and the condition variable alive for the queued call, even if the command is
    // over when it runs. Reading m_command here is possible because it is not changed before this
    // thread has ended.
    std::shared_ptr<Command> keep = m_command;
    QMetaObject::invokeMethod(m_context.get(), [call, keep] {
        {
            std::lock_guard<std::mutex> lock(keep->mutex);
            // Decided under the mutex: either the question is dropped here, finished without
            // started, or started is set and a later Cancel no longer takes it back.
            if (keep->abandoned.load() || keep->cancelled.load()) {
                call->finished = true;
                keep->answered.notify_all();
                return;
            }
            call->started = true;
        }
        CommandView *view = commandView();
        if (view)
            view->questionAsked(true);
        // Runs without the mutex, so that cancelCommand can still take it while the question is
        // open.
        call->f();
        // The view may have been replaced or removed while the question was open, so it is told
        // only if it is still the current one.
        if (view && commandView() == view)
            view->questionAsked(false);
        std::lock_guard<std::mutex> lock(keep->mutex);
        call->finished = true;
        keep->answered.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(command->mutex);
    // A question already on the screen is answered whatever Cancel says meanwhile; one not yet
    // shown is dropped by Cancel or by a window that stops the command.
    command->answered.wait(lock, [&] {
        return call->finished || command->abandoned.load() || (!call->started && command->cancelled.load());
    });
    // False for a dropped question and also for one that was on the screen when the command was
    // abandoned, as its answer never came.
    return call->started && call->finished;
}

void SourceCodeControlSystem::createEnvironmentEntries(const QString &listPath)
{
    const QString path = listPath.isEmpty() ? QTx::rootDirectory() + QStringLiteral("/bin/scproviders.xml") : listPath;
    QStringList names;
    XMLDocument document(false);
    if (QFileInfo::exists(path) && document.load(QFile::encodeName(path).constData()) && document.rootElement()) {
        for (const XMLElement *e = document.rootElement()->firstChildElement(); e; e = e->nextSiblingElement()) {
            auto entry = std::make_unique<SourceCodeControlProviderEntry>();
            entry->name = attribute(e, "name");
            entry->dll = attribute(e, "dll");
            entry->repositoryName = attribute(e, "repositoryname");
            entry->browse = attribute(e, "browse");
            for (const XMLElement *o = e->firstChildElement(); o; o = o->nextSiblingElement()) {
                // The value refers to its class, so both are handed to the members; the entry and
                // the settings keep plain pointers, which stay valid when the owning pointers are
                // moved.
                auto cls = std::make_unique<PropertyClass>(o);
                auto value = std::make_unique<EnvironmentPropertyValue>(cls.get(), EnvironmentPropertyValue::ProductScope);
                EnvironmentSettings::registerProperty(QStringLiteral("Source Control"), value.get());
                entry->options.append(value.get());
                m_classes.push_back(std::move(cls));
                m_values.push_back(std::move(value));
            }
            names.append(entry->name);
            m_providers.push_back(std::move(entry));
        }
    }
    // Offers the names read as the choices of the provider setting; with no readable list the
    // choices become empty.
    if (environment && environment->sourceCodeControlProvider)
        environment->sourceCodeControlProvider->propertyClass()->setEnumerates(names);
    // Made whether or not the provider list could be read, and only once.
    if (!m_timeout) {
        // The host's own setting: how long a client may stay silent before it is stopped.
        auto cls = std::make_unique<PropertyClass>(
            QStringLiteral("Environment/Source Code Control/Command Time-out"), PropertyClass::IntegerRange, 5, 3600,
            QStringLiteral("Source Control"), QStringLiteral("Configuration Options"), QStringLiteral("Command Time-out"),
            QStringLiteral("The time, in seconds, that a source-control client may run without any output before it is "
                           "stopped with an error."),
            defaultTimeoutSeconds);
        cls->setSuffix(QStringLiteral("seconds"));
        auto value = std::make_unique<EnvironmentPropertyValue>(cls.get(), EnvironmentPropertyValue::ProductScope);
        EnvironmentSettings::registerProperty(QStringLiteral("Source Control"), value.get());
        m_timeout = value.get();
        m_classes.push_back(std::move(cls));
        m_values.push_back(std::move(value));
    }
    m_provider = nullptr;
}

void SourceCodeControlSystem::enable(const QString &name)
{
    QString chosen = name;
    // Only a null name falls back to the setting; a name that was given is looked for as it
    // stands.
    if (chosen.isNull() && environment && environment->sourceCodeControlProvider)
        chosen = environment->sourceCodeControlProvider->propertyValue();
    const SourceCodeControlProviderEntry *entry = nullptr;
    for (const auto &e : m_providers) {
        // The first entry wins when two carry the same name.
        if (e->name == chosen) {
            entry = e.get();
            break;
        }
    }
    if (!entry)
        return;

    QString dll = entry->dll;
    if (macroSystem)
        dll = macroSystem->replaceMacros({}, dll, false, true);
    const QString dir = m_libraryDirectory.isEmpty() ? QTx::rootDirectory() + QStringLiteral("/bin") : m_libraryDirectory;
    QString libraryPath = dir + QLatin1Char('/') + dll;
    if (!QFileInfo::exists(libraryPath)) {
        // The build tree keeps the plug-ins in plugins/ beside bin/, not where an installation
        // puts them.
        const QString built = QTx::rootDirectory() + QStringLiteral("/plugins/") + QFileInfo(dll).fileName();
        // Only the file name is kept for this second place. If it is missing there too, the first
        // path remains and the loader's error speaks of that one.
        if (QFileInfo::exists(built))
            libraryPath = built;
    }
    m_library = QTx::loadDLL(QFile::encodeName(libraryPath).constData());
    if (!m_library) {
        if (const char *error = QTx::getloadDLLerror())
            throw HException(QString::fromLocal8Bit(error));
        return;
    }
    auto allocate = reinterpret_cast<AllocateSourceCodeControlSystemInterfaceFunction>(
        QTx::getDLLAddress(m_library, "AllocateSourceCodeControlSystemInterface"));
    if (!allocate)
        return;
    sccsif = allocate();
    if (!sccsif)
        return;
    // Comes before the options, so the provider knows its host when setOption is called.
    sccsif->init(this);
    if (auto extension = reinterpret_cast<GetSourceCodeControlSystemExtensionFunction>(
            QTx::getDLLAddress(m_library, "GetSourceCodeControlSystemExtension")))
        sccExtension = extension(sccsif);
    // Hands over every current value once; later changes go through environmentSettingChanged. The
    // UTF-8 buffers last only for the call.
    for (EnvironmentPropertyValue *option : std::as_const(entry->options))
        sccsif->setOption(option->propertyClass()->saveName().toUtf8().constData(),
                          option->propertyValue().toUtf8().constData());
    // Set last: until then currentProvider() is null and environmentSettingChanged forwards
    // nothing.
    m_provider = entry;
}

// Does nothing harmful when no provider is bound, so it may be called repeatedly, as the
// destructor does after an earlier disable.
void SourceCodeControlSystem::disable()
{
    // The provider is released under no command.
    stopCommand();
    sccExtension = nullptr;
    if (sccsif) {
        if (m_library) {
            auto release = reinterpret_cast<ReleaseSourceCodeControlSystemInterfaceFunction>(
                QTx::getDLLAddress(m_library, "ReleaseSourceCodeControlSystemInterface"));
            // The release code lies in the library, so it has to run before the library is
            // unloaded.
            if (release)
                release(sccsif);
            QTx::unloadDLL(m_library);
            m_library = nullptr;
        }
        sccsif = nullptr;
    }
    m_provider = nullptr;
}

void SourceCodeControlSystem::environmentSettingChanged(const QString &key)
{
    if (!m_provider || !sccsif)
        return;
    // The new value is read from the option itself; the caller passes just the key.
    for (EnvironmentPropertyValue *option : std::as_const(m_provider->options)) {
        if (option->propertyClass()->saveName() == key)
            sccsif->setOption(key.toUtf8().constData(), option->propertyValue().toUtf8().constData());
    }
}

bool SourceCodeControlSystem::hasCommandView()
{
    return commandView() != nullptr;
}

// The view must outlive its registration; null takes it away, and later commands then run on the
// calling thread.
void SourceCodeControlSystem::setCommandView(CommandView *view)
{
    commandView() = view;
}

int SourceCodeControlSystem::commandTimeout() const
{
    // The override is in milliseconds already, the setting in seconds: 90 becomes 90000. A missing
    // setting or one that is not positive gives 60000.
    if (m_timeoutOverride > 0)
        return m_timeoutOverride;
    const int seconds = m_timeout ? m_timeout->toInt() : 0;
    return (seconds > 0 ? seconds : defaultTimeoutSeconds) * 1000;
}

int SourceCodeControlSystem::runCommand(StringList arguments, const char *directory, StringList &output,
                                        StringList &errors, const char *input)
{
    Command *command = ownCommand;
    // True for a caller outside the command's thread while that thread exists. A command run in
    // place has no thread and is let through; m_running then still refuses a client started while
    // another one runs.
    const bool otherCommandRuns = m_command && m_command->thread && m_command.get() != command;
    if (otherCommandRuns || m_running) {
        // The provider and the lines it was handed belong to the command that runs.
        static const char busy[] = "another source-control command is still running";
        // A static array, because the list keeps the pointer after this call returns. The buffers
        // of the running command are left untouched.
        errors.push_back(busy);
        return -1;
    }
    // The lines handed out by the previous command end here.
    m_stdout.clear();
    m_stderr.clear();
    if (arguments.empty() || !arguments.front())
        return -1;

    // Shared, because cancelCommand reaches it from the window's thread through the command.
    auto run = std::make_shared<ClientRun>();
    run->program = QString::fromLocal8Bit(arguments.front());
    // A null argument becomes an empty one, so the arguments after it keep their positions.
    for (std::size_t i = 1; i < arguments.size(); ++i)
        run->arguments.append(QString::fromLocal8Bit(arguments[i] ? arguments[i] : ""));
    if (directory && *directory) {
        const QString dir = QString::fromLocal8Bit(directory);
        if (QFileInfo(dir).isDir())
            run->directory = dir;
    }
    if (input) {
        // Kept apart from the text, since an empty input is still an input.
        run->hasInput = true;
        run->input = QByteArray(input);
        // Longer input is cut, not refused: of 70000 bytes the client gets the first 65536.
        if (run->input.size() > kMaxInput)
            run->input.truncate(kMaxInput);
    }
    // A command's thread reads no setting: the time-out was taken when it started.
    run->timeout = command ? command->timeout : commandTimeout();
    run->command = clientName(run->program, run->arguments);

    m_running = true;
    bool started = true;
    if (command) {
        // Checking for Cancel and publishing the client are one step under the mutex; with a gap
        // between them a Cancel could miss the client.
        std::lock_guard<std::mutex> lock(command->mutex);
        if (command->cancelled.load()) {
            // A cancelled command starts no client after the one stopped.
            started = false;
            run->failure = QStringLiteral("'%1' was cancelled").arg(run->command);
        } else {
            command->client = run;
        }
    }
    if (started) {
        if (command) {
            const QString shown = run->command;
            // Queued because the view is called on the window's thread only. The text is copied,
            // as the run may be over by the time it is shown.
            QMetaObject::invokeMethod(m_context.get(), [shown] {
                if (CommandView *view = commandView())
                    view->clientStarted(shown);
            }, Qt::QueuedConnection);
        }
        run->execute();
    }
    if (command) {
        std::lock_guard<std::mutex> lock(command->mutex);
        // From here a Cancel no longer touches this run. Its line is kept only if no earlier
        // client of the command left one.
        command->client.reset();
        if (run->cancelled.load() && command->cancelledText.isEmpty())
            command->cancelledText = run->failure;
    }
    m_running = false;

    // Moved into the members, so that the line pointers handed out stay valid until the next
    // accepted run clears them.
    m_stdout = std::move(run->out);
    m_stderr = std::move(run->err);
    if (!run->failure.isEmpty()) {
        // Gives the failure a line of its own: after the unfinished text "abc" the provider gets
        // "abc" and the failure as two lines.
        if (!m_stderr.isEmpty() && !m_stderr.endsWith('\n'))
            m_stderr.append('\n');
        m_stderr.append(run->failure.toLocal8Bit());
    }
    splitSourceControlOutput(m_stdout, output);
    splitSourceControlOutput(m_stderr, errors);
    return run->result;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM_OPTIONAL("sccsif", "project explorer", "bound when Source Code Control is enabled",
                    [] { return sccsif != nullptr; });
// Without a view startCommand takes the branch that runs the work on the calling thread, which is
// why the windows are blocked.
DRAVO_SEAM("SourceCodeControlSystem::setCommandView", "project explorer",
           "a source-control command blocks the windows without progress or a Cancel button",
           [] { return SourceCodeControlSystem::hasCommandView(); });
DRAVO_SEAM("EnvironmentSettings::settingChanged to source control", "source control settings",
           "a changed source-control setting takes effect only after a restart",
           [] { return seams::isConnected("EnvironmentSettings::settingChanged to source control"); });
