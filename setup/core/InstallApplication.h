// The installer's application object: its mode, the command line, the outcome and the
// decisions whether existing and read-only files may be replaced. The wizard and its page flow
// belong to the program's subclass.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>

class InstallConfigurationList;
class Path;

class InstallApplication : public QObject
{
    Q_OBJECT
public:
    // Stored in the installation record's selections through the item tree; append only.
    enum Mode { Minimal = 0, Typical = 1, Full = 2, Custom = 3, Modify = 4, Repair = 5, Remove = 6, Upgrade = 7 };
    Q_ENUM(Mode)
    // 0 ended on the failure page (or cancelled), 1 completed an installation, modification,
    // repair or upgrade, 2 completed a removal.
    enum ExitStatus { Failed = 0, Installed = 1, Removed = 2 };

    // arguments: the program path first. Starts in Typical; "uninstall" in the program's file
    // name (any case) selects Remove; the first argument only may be "-modify", "-remove",
    // "-repair" or "-no-upgrade". Without those, a recorded destination of this version that
    // exists selects Upgrade.
    InstallApplication(const QStringList &arguments, InstallConfigurationList *list, bool administratorRequired);
    ~InstallApplication() override;

    static InstallApplication *current() { return sm_currentInstance; }

    Mode mode() const { return m_mode; }
    InstallConfigurationList *getConfigurationList() const { return m_list; }
    void setConfigurationList(InstallConfigurationList *list) { m_list = list; }
    ExitStatus getExitStatus() const { return m_exitStatus; }
    void setExitStatus(ExitStatus status) { m_exitStatus = status; }
    bool rebootRequired() const { return m_rebootRequired; }
    void setRebootRequired(bool required) { m_rebootRequired = required; }
    bool administratorRequired() const { return m_administratorRequired; }

    // Whether a file may be written over the destination (true when it does not exist), asking
    // the user where the modes say so. Throw InstallUserCancelException on Cancel.
    static bool checkFileWrite(const QDateTime &sourceTime, quint64 sourceSize, const QString &destination);
    static bool checkFileOverwriteExistingFile(const QDateTime &sourceTime, quint64 sourceSize, const QString &destination);
    static bool checkFileOverwriteReadonlyFile(const QString &destination);
    // 0 ask, 1 replace all, 2 replace none (existing files); 0 ask, 1 replace all, 2 skip all
    // (read-only files). Both start at 0 in each run.
    static int existingFileMode() { return sm_fileOverwriteExistingFileMode; }
    static int readonlyFileMode() { return sm_fileOverwriteReadonlyFileMode; }
    static void resetOverwriteModes();

    // Ending the installer while an operation runs: the request is noted (Cancel answered Yes
    // inside the operation's event processing) and the item passes throw
    // InstallShutdownException at their next step, outside the event loop.
    static void requestShutdown() { sm_shutdownRequested = true; }
    static bool shutdownRequested() { return sm_shutdownRequested; }
    static void checkShutdown();

public slots:
    void setMode(InstallApplication::Mode mode);

signals:
    void modeChanged(InstallApplication::Mode mode);

private:
    static InstallApplication *sm_currentInstance;
    static int sm_fileOverwriteExistingFileMode;
    static int sm_fileOverwriteReadonlyFileMode;
    static bool sm_shutdownRequested;

    InstallConfigurationList *m_list = nullptr;
    Mode m_mode = Typical;
    ExitStatus m_exitStatus = Installed;
    bool m_rebootRequired = false;
    bool m_administratorRequired = false;
};
