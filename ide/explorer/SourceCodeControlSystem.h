// The host side of the source-control plug-ins: the provider list of the installation, binding
// and releasing the chosen provider, forwarding its settings, and running its client commands.
#pragma once

#include "ide/explorer/SourceCodeControlProvider.h"

#include <QByteArray>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class EnvironmentPropertyValue;
class PropertyClass;

// One provider element of scproviders.xml.
struct SourceCodeControlProviderEntry
{
    QString name;
    QString dll;
    QString repositoryName;
    QString browse;
    QList<EnvironmentPropertyValue *> options;
};

class SourceCodeControlSystem : public SourceCodeControlSystemProviderInterfaceHelpers
{
public:
    SourceCodeControlSystem();
    // Releases a bound provider (the program's end never needs it; tests do).
    virtual ~SourceCodeControlSystem();
    SourceCodeControlSystem(const SourceCodeControlSystem &) = delete;
    SourceCodeControlSystem &operator=(const SourceCodeControlSystem &) = delete;

    // Reads the provider list (rootDirectory()/bin/scproviders.xml unless a path is given) and
    // makes each provider's option settings on the page "Source Control". A missing or broken
    // file gives no providers and no message. Call once.
    void createEnvironmentEntries(const QString &listPath = QString());
    // Binds the provider named by "Environment/Source Code Control/Provider" (or `name` when
    // given). Throws HException with the loader's text when the library cannot be loaded; a
    // library without the allocate export binds nothing, silently.
    void enable(const QString &name = QString());
    // Releases the provider through the plug-in's release export and unloads the library.
    void disable();
    const SourceCodeControlProviderEntry *currentProvider() const { return m_provider; }
    const std::vector<std::unique_ptr<SourceCodeControlProviderEntry>> &providers() const { return m_providers; }
    // Passes a changed setting of the bound provider on; other keys are ignored.
    void environmentSettingChanged(const QString &key);

    // Runs the client and waits for its end. A command started by startCommand runs its clients
    // on the command's own thread, where the command's Cancel stops them; called on the window's
    // thread while a command runs, it is refused (-1, with an error line saying so): the provider
    // belongs to that command until it ends. A client that gives no output for the time-out (the
    // setting "Environment/Source Code Control/Command Time-out", in seconds) is stopped, as is a
    // cancelled one, with an error line saying so and the result -1.
    int runCommand(StringList arguments, const char *directory, StringList &output, StringList &errors,
                   const char *input = nullptr) override;

    // A source-control command: `work` (the provider's calls, on plain copies of what it needs)
    // runs on a thread of its own, and `done` afterwards on the thread that started it, from that
    // thread's event loop; the calling thread goes on at once, with no loop of its own. One command
    // at a time: while one runs (busy()), another is refused (false, nothing run). Without a view
    // (tests, tools) or outside a Qt application the command runs at once on the calling thread,
    // work then done.
    bool startCommand(const QString &name, std::function<void()> work, std::function<void()> done);
    bool busy() const { return m_command != nullptr; }
    // The name of the command that runs ("Check In"); empty while none does.
    QString busyCommand() const;
    // What a command refused because another runs tells the user.
    QString busyMessage() const;
    // Stops the running command's client and the clients it would start after it; the command's
    // questions are answered as cancelled. Its done still runs.
    void cancelCommand();
    // Inside a command's done: whether it was cancelled, and the stopped client's line.
    bool commandCancelled() const { return m_lastCancelled; }
    QString cancelledText() const { return m_lastCancelledText; }
    // Cancels the running command and waits for its thread, without its done (the provider is to
    // be released, or the program ends).
    void stopCommand();
    // Runs `f` on the window's thread and waits for it (a question the command asks the user);
    // at once when called there. False, with `f` not run, once the command was cancelled.
    bool onWindowThread(const std::function<void()> &f);

    // What the window shows of a running command; every call on the window's thread.
    class CommandView
    {
    public:
        virtual ~CommandView() = default;
        virtual void commandStarted(SourceCodeControlSystem &host, const QString &name) = 0;
        // The client the command runs now, by its name and first argument ("svn commit").
        virtual void clientStarted(const QString &command) = 0;
        virtual void commandEnded() = 0;
        // A question of the command is on the screen (true) or answered (false).
        virtual void questionAsked(bool open) { (void)open; }
    };
    static void setCommandView(CommandView *view);
    static bool hasCommandView();

    // A command that runs (its thread, its Cancel, its client); the host's own.
    struct Command;

    // What the user reads of a client: the program and its sub-command, the first argument that
    // is a plain word ("cvs -f -d :local:/r commit" is "cvs commit"), or else its first argument.
    static QString clientName(const QString &program, const QStringList &arguments);

    // The time-out of a client without output, in milliseconds: the setting's value unless set
    // here (tests; 0 returns to the setting).
    void setCommandTimeout(int milliseconds) { m_timeoutOverride = milliseconds; }
    int commandTimeout() const;
    static constexpr int defaultTimeoutSeconds = 60;
    // The most output a client may give; beyond it the client is stopped as failed.
    static constexpr qsizetype maximumOutput = qsizetype(256) << 20;

    // The directory of plug-in libraries; rootDirectory()/bin unless set (tests point it at the
    // build tree). A library missing there is looked for under the build tree's plugins/.
    void setLibraryDirectory(const QString &dir) { m_libraryDirectory = dir; }

private:
    void *m_library = nullptr;
    std::vector<std::unique_ptr<SourceCodeControlProviderEntry>> m_providers;
    std::vector<std::unique_ptr<PropertyClass>> m_classes;
    std::vector<std::unique_ptr<EnvironmentPropertyValue>> m_values;
    const SourceCodeControlProviderEntry *m_provider = nullptr;
    // The output of the last command: the line texts handed out point into these buffers.
    QByteArray m_stdout;
    QByteArray m_stderr;
    QString m_libraryDirectory;
    EnvironmentPropertyValue *m_timeout = nullptr;
    int m_timeoutOverride = 0;
    bool m_running = false;
    std::shared_ptr<Command> m_command;
    bool m_lastCancelled = false;
    QString m_lastCancelledText;
    // Lives on the window's thread: the commands' ends and questions are queued to it.
    std::unique_ptr<QObject> m_context;
    void finishCommand(const std::shared_ptr<Command> &command);
};

// Splits captured bytes into lines in place (LF, CR LF and a lone CR end a line; empty lines
// count; a last line without a line end is included) and appends their starts to `lines`.
void splitSourceControlOutput(QByteArray &bytes, SourceCodeControlSystemProviderInterfaceHelpers::StringList &lines);

extern SourceCodeControlSystem *sourceCodeControlSystem;
// The bound provider, null while none is bound.
extern SourceCodeControlSystemProviderInterface *sccsif;
// The bound provider's operations beyond the fixed contract (history, removal); null while none
// is bound or when its plug-in offers none.
extern SourceCodeControlSystemProviderExtension *sccExtension;
