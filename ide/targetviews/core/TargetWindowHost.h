// What the targets window asks of the main window: the connected target, connecting and
// disconnecting, the debug state, the active project and configuration, load files, download
// and verify, the JTAG device choice and the memory windows' refresh. The main window installs
// its implementation with setTargetWindowHost at start-up; until then (and in programs and tests
// without one) StandaloneTargetWindowHost answers, which connects targets itself.
#pragma once

#include "target/TargetJTAGInterface.h"

#include "properties/PropertyValue.h"

#include <QString>

#include <functional>
#include <memory>

class LoadFileInterface;
class ProjectElement;
class PropertyOperations;
class PropertyValueList;
class TargetInterface;
class TargetInterfaceFactory;

class TargetWindowHost
{
public:
    virtual ~TargetWindowHost() = default;

    // The factory that makes targets by class name: the program's (TargetInterfaceFactory::
    // instance(), which the main window answers). Default: a factory with no target kinds, so a
    // library that links the targets window needs no program factory to link.
    virtual TargetInterfaceFactory *targetFactory();

    // The connected target, or null.
    virtual TargetInterface *targetInterface() const = 0;
    // Makes a target current for the debugger side without connecting it (null clears it).
    virtual void setTargetInterface(TargetInterface *target) = 0;
    // Disconnects the connected target (when there is one), then, for a target, makes it current,
    // synchronises it with the project and connects it. interactive: a running debug session is
    // offered to be stopped and connection errors are shown to the user. False when the user kept
    // a running session (nothing changed) or the connection failed.
    virtual bool connectTargetInterface(TargetInterface *target, bool interactive, ProjectElement *element,
                                        const QString &configuration) = 0;
    // A debug session is in progress (the program running or stopped).
    virtual bool debugging() const = 0;
    // The current target's connect is under way off the window's thread (it may be
    // disconnected, which cancels it).
    virtual bool connecting() const { return false; }
    virtual ProjectElement *activeProjectElement() const = 0;
    virtual QString buildConfiguration() const = 0;
    // The element's build output in the configuration; empty when it has none.
    virtual QString buildOutput(ProjectElement *element, const QString &configuration);
    // Every memory window reads target memory again.
    virtual void invalidateMemoryWindows() {}

    // A load file of the type read from the path, or null. Reader errors are HException.
    virtual LoadFileInterface *createLoadFile(const QString &path, const char *type, ProjectElement *element,
                                              const QString &configuration);
    // As createLoadFile, with the project's load and start addresses applied; a file without an
    // address of its own and no element throws HException "No load address specified".
    virtual LoadFileInterface *getLoadFile(const QString &path, const char *type, ProjectElement *element,
                                           const QString &configuration);
    // Releases a load file made by createLoadFile or getLoadFile (through the load-file factory).
    virtual void destroyLoadFile(LoadFileInterface *loadFile);
    // Downloads or verifies a whole load file with progress and result messages; failures are
    // HException. verifyLoadFile answers whether the target matched. The default download resets
    // the target afterwards, so that it starts at the downloaded program's reset vector.
    virtual void downloadLoadFile(TargetInterface *target, LoadFileInterface *loadFile, const QString &path);
    virtual bool verifyLoadFile(TargetInterface *target, LoadFileInterface *loadFile, const QString &path,
                                bool patched, bool differential);
    // Records the chosen JTAG device in the active project. Default: nothing.
    virtual void setDeviceType(TargetJTAGInterface::DeviceType type, unsigned irBefore, unsigned irAfter,
                               unsigned drBefore, unsigned drAfter);
    // The file patterns of debug-symbol (ELF) files. Default "*.elf *.exe".
    virtual QString debugSymbolsFileExtensionFilter() const;

    // The properties window: shows a list under an owner key (the window keeps the list and
    // deletes it when it is replaced or cleared), clears what the key shows, and shows and
    // focuses itself. Default: the list is kept and deleted so, nothing is shown.
    virtual void setProperties(const QString &key, PropertyValueList *list, const QString &title,
                               PropertyOperations *operations);
    virtual void clearProperties(const QString &key);
    virtual void showPropertiesWindow() {}
    // The command boundary: shows the message of an error that ended a command. Default: an
    // error message box (on the standard error stream without a GUI).
    virtual void reportError(const QString &message);
    // A command of the window that works the connected target for long (its Reset, which runs
    // the target's reset script): where the target has a worker the host runs it there and
    // tells its failure itself, so that the window answers meanwhile. Default: at once, its
    // failure thrown to the command.
    virtual void runTargetCommand(const std::function<void()> &work) { work(); }
};

// A host with no main window: it keeps the connected target itself and connects through the
// target's own connect. The debug state, project and configuration are plain values.
class StandaloneTargetWindowHost : public TargetWindowHost
{
public:
    TargetInterface *targetInterface() const override { return m_target; }
    void setTargetInterface(TargetInterface *target) override { m_target = target; }
    // Exceptions of the target's connect pass on when not interactive; interactive ones are
    // reported through connectionFailed and answered false.
    bool connectTargetInterface(TargetInterface *target, bool interactive, ProjectElement *element,
                                const QString &configuration) override;
    bool debugging() const override { return m_debugging; }
    ProjectElement *activeProjectElement() const override { return m_project; }
    QString buildConfiguration() const override { return m_configuration; }
    void invalidateMemoryWindows() override { ++memoryInvalidations; }

    // The program's factory where it has one (null: the default, with no target kinds).
    TargetInterfaceFactory *targetFactory() override;
    void setTargetFactory(TargetInterfaceFactory *factory) { m_factory = factory; }

    void setDebugging(bool on) { m_debugging = on; }
    void setActiveProject(ProjectElement *element, const QString &configuration)
    {
        m_project = element;
        m_configuration = configuration;
    }
    // Called with the message of a failed interactive connect. Default: nothing.
    virtual void connectionFailed(const QString &) {}
    // Called before each disconnect the host makes (the targets window drops its chain rows).
    virtual void disconnecting(TargetInterface *) {}

    int memoryInvalidations = 0;
    // What the properties window would show now (null: nothing), and under which key.
    PropertyValueList *shownProperties() const { return m_properties.get(); }
    QString shownPropertiesKey;
    QString shownPropertiesTitle;
    void setProperties(const QString &key, PropertyValueList *list, const QString &title,
                       PropertyOperations *operations) override;
    void clearProperties(const QString &key) override;

private:
    std::unique_ptr<PropertyValueList> m_properties;
    TargetInterfaceFactory *m_factory = nullptr;
    TargetInterface *m_target = nullptr;
    ProjectElement *m_project = nullptr;
    QString m_configuration;
    bool m_debugging = false;
};

// The installed host; a StandaloneTargetWindowHost until setTargetWindowHost is called.
TargetWindowHost *targetWindowHost();
// Installs a host (not owned); null puts the standalone one back.
void setTargetWindowHost(TargetWindowHost *host);
// Whether a host other than the standalone one is installed.
bool targetWindowHostInstalled();
