// The host side of the source-control plug-ins: the provider list of the installation, binding
// and releasing the chosen provider, forwarding its settings, and running its client commands.
#pragma once

#include "ide/explorer/SourceCodeControlProvider.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

    // Runs the client on a thread of its own. Meanwhile the calling thread waits through the
    // installed waiter (the IDE's shows the command with a Cancel button and keeps the windows
    // painted) or, without one, blocks. A client that gives no output for the time-out (the
    // setting "Environment/Source Code Control/Command Time-out", in seconds) is stopped, as is
    // a cancelled one, with an error line saying so and the result -1. While a command runs,
    // another one (from the waiter's event loop) is refused with -1.
    int runCommand(StringList arguments, const char *directory, StringList &output, StringList &errors,
                   const char *input = nullptr) override;

    // What the calling thread does while a client runs: returns once finished() is true, and
    // calls cancel() (then keeps waiting for finished()) when the user asks to stop. The text
    // names the command ("svn update").
    using CommandWaiter = std::function<void(const QString &command, const std::function<bool()> &finished,
                                             const std::function<void()> &cancel)>;
    static void setCommandWaiter(CommandWaiter waiter);
    static bool hasCommandWaiter();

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
