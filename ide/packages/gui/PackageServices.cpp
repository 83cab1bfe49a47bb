/*
 * Connects the package library to the running IDE. installPackageServices() makes the package
 * system, its download queue and the downloads window where they do not exist yet, then hands over
 * a user interface built on message boxes, a trace function and the current settings. From then on
 * changed settings flow back in through applyPackageSettings(), and the download history flows out
 * to the environment settings. The main window and its callbacks are held in file-level variables,
 * which the trace and the user interface test before use because withdrawPackageServices() empties
 * them.
 */
#include "ide/packages/gui/PackageServices.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/MacroSystem.h"
#include "foundation/Release.h"
#include "foundation/Seams.h"
#include "foundation/Settings.h"
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/gui/DownloadsWindow.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QPointer>

namespace {

// These pointers turn null by themselves when their widget is destroyed, so a null test is enough
// to tell whether it still exists.
QPointer<QWidget> g_mainWindow;
QPointer<DownloadsWindow> g_downloadsWindow;
QPointer<BuildLog> g_networkLog;
PackageWindowCalls g_calls;

QString branding()
{
    return QString::fromLatin1(Get_OMBREL_BRANDING());
}

// The installs' questions and messages as the IDE's message boxes and file dialogs.
class MessageBoxInterface : public PackageSystemUserInterface
{
public:
    explicit MessageBoxInterface(QWidget *mainWindow) : m_window(mainWindow) {}

    int error(const QString &caption, const QString &heading, const QString &text, bool okCancel) override
    {
        // When there is a choice, Cancel is both the default and the Escape button, so Enter or
        // Escape declines. With Ok alone, that button takes both roles. Any answer other than Ok
        // is reported as Cancel.
        const int answer = okCancel ? OmbrelMessageBox::popup(OmbrelMessageBox::Critical, m_window, caption, heading, text,
                                                              OmbrelDialog::Ok,
                                                              OmbrelDialog::Cancel | OmbrelDialog::Default | OmbrelDialog::Escape)
                                    : OmbrelMessageBox::popup(OmbrelMessageBox::Critical, m_window, caption, heading, text,
                                                              OmbrelDialog::Ok | OmbrelDialog::Default | OmbrelDialog::Escape);
        return answer == OmbrelDialog::Ok ? Ok : Cancel;
    }

    int overwrite(const QString &destination) override
    {
        // The buttons offered are the interface's own values, so the answer is returned as it
        // comes, without the mapping that error() does. The file name is escaped because the
        // question is rich text.
        return OmbrelCheckMessageBox::warning(nullptr, QStringLiteral("Install Package"),
                                              QStringLiteral("<p>The file <i>") + destination.toHtmlEscaped()
                                                  + QStringLiteral("</i> exists and is dated later than package file.</p>"
                                                                   "<p>Do you want to overwrite this file?</p>"),
                                              Yes | YesToAll | No | NoToAll | CancelInstall, Yes);
    }

    QString chooseDirectory(const QString &caption, const QString &start) override
    {
        // Qt returns an empty string when the user cancels the dialog.
        return QFileDialog::getExistingDirectory(nullptr, caption, start, QFileDialog::ShowDirsOnly);
    }

    void note(const QString &text) override
    {
        // Calling an empty std::function throws, and this one is empty once the services are
        // withdrawn. The note is then dropped.
        if (g_calls.showNote)
            g_calls.showNote(text);
    }

    void globalMacrosChanged(const QMap<QString, QString> &macros) override
    {
        // The macros are turned into the string list form that the setting holds. If the
        // environment, its macro setting or the macro system is absent, nothing is stored.
        if (environment && environment->globalMacros && macroSystem)
            environment->globalMacros->setValue(macroSystem->stringListFromMacros(macros));
    }

    QStringList choosePackageFiles(const QString &startDirectory) override
    {
        // Cancelling gives an empty list.
        return QFileDialog::getOpenFileNames(m_window, QStringLiteral("Install Target Support Packages"), startDirectory,
                                             QStringLiteral("Support Package Files (*.wzq *.wzr)"));
    }

    QString sourceDirectory() override
    {
        return environment && environment->packageSourceDirectory ? environment->packageSourceDirectory->toString()
                                                                   : QString();
    }

    void setSourceDirectory(const QString &directory) override
    {
        if (environment && environment->packageSourceDirectory)
            environment->packageSourceDirectory->setValue(directory);
    }

    void warning(const QString &caption, const QString &heading, const QString &text) override
    {
        OmbrelMessageBox::popup(OmbrelMessageBox::Warning, m_window, caption, heading, text,
                                OmbrelDialog::Ok | OmbrelDialog::Default | OmbrelDialog::Escape);
    }

    void viewPackages() override
    {
        if (g_calls.viewPackages)
            g_calls.viewPackages();
    }

private:
    // The interface object is made once and not deleted here, so it can outlive the window. The
    // pointer then becomes null and the dialogs open without a parent.
    QPointer<QWidget> m_window;
};

QString productEntry(const QString &key)
{
    // Gives an empty string when there is no environment or product store, which positive() turns
    // into its fallback.
    Settings *store = environment ? environment->getSettings(EnvironmentPropertyValue::ProductScope) : nullptr;
    return store ? store->readEntry(key) : QString();
}

int positive(const QString &text, int fallback)
{
    // Zero is accepted as well, despite the name: the size limit uses it for any size. So 90 gives
    // 90 and 0 gives 0, while -5, letters or a missing entry give the fallback.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 0 ? n : fallback;
}

// A line of the network trace, while network debugging is on: the pane is made on first use.
void trace(const QString &text)
{
    // Read again for every line, so switching network debugging on or off takes effect with the
    // next message.
    if (!environment || !environment->internetEnableDebugging || !environment->internetEnableDebugging->toBool())
        return;
    if (!g_networkLog) {
        // Without a window to own the pane or a callback to place it, the line is dropped. A later
        // line tries again.
        if (!g_mainWindow || !g_calls.addBuildLog)
            return;
        g_networkLog = new BuildLog(g_mainWindow, "network-log");
        g_calls.addBuildLog(g_networkLog, QStringLiteral("&Network Log"));
    }
    g_networkLog->addMessage(text);
}

// View > Tool Windows, where the start-up lists the tool windows.
QMenu *toolWindowsMenu(QWidget *mainWindow)
{
    auto *main = qobject_cast<QMainWindow *>(mainWindow);
    if (!main || !main->menuBar())
        return nullptr;
    // Menu texts are compared without their mnemonic marks, so &View matches View. The text is a
    // copy, so removing the mark leaves the menu itself unchanged.
    for (QAction *top : main->menuBar()->actions()) {
        if (!top->menu() || top->text().remove(QLatin1Char('&')).trimmed() != QLatin1String("View"))
            continue;
        for (QAction *a : top->menu()->actions())
            if (a->menu() && a->text().remove(QLatin1Char('&')) == QLatin1String("Tool Windows"))
                return a->menu();
        // A View menu without a Tool Windows submenu takes the entry itself. Null is returned only
        // when there is no main window, menu bar or View menu.
        return top->menu();
    }
    return nullptr;
}

} // namespace

PackageSystemUserInterface *packageUserInterface(QWidget *mainWindow)
{
    // Made on the first call with that call's window. Later calls return the same object, whatever
    // window they pass.
    static MessageBoxInterface *ui = nullptr;
    if (!ui)
        ui = new MessageBoxInterface(mainWindow);
    return ui;
}

DownloadsWindow *downloadsWindow()
{
    return g_downloadsWindow;
}

void applyPackageSettings()
{
    // Safe to repeat, since each value is read afresh and simply set again. Source and checking go
    // to the package system even when there is no queue; everything after that needs one.
    if (!packageSystem || !environment)
        return;
    DownloadQueue *queue = packageSystem->downloads();
    if (environment->packageSourceURL)
        packageSystem->setPackageSource(environment->packageSourceURL->propertyValue().trimmed());
    if (environment->internetCheckPackages)
        packageSystem->setCheckPackages(environment->internetCheckPackages->toBool());
    if (!queue)
        return;
    const QString proxy = environment->internetHTTPProxyServer ? environment->internetHTTPProxyServer->propertyValue().trimmed()
                                                               : QString();
    const int port = environment->internetHTTPProxyPort ? environment->internetHTTPProxyPort->toInt() : 0;
    // Clamped before narrowing to 16 bits, where 65536 would otherwise wrap to 0. A setting of
    // 70000 becomes 65535 and a negative one becomes 0.
    queue->setProxy(proxy, quint16(qBound(0, port, 65535)));
    // The setting is in seconds and the queue takes milliseconds, so the default is divided by
    // 1000 to serve as a fallback in seconds. A stored 90 is passed on as 90000.
    queue->setTransferTimeout(positive(productEntry(transferTimeoutSetting), DownloadQueue::defaultTransferTimeout / 1000) * 1000);
    const int megabytes = positive(productEntry(maxDownloadSizeSetting), int(DownloadQueue::defaultMaxBytes >> 20));
    // Widened to 64 bits before the shift from megabytes to bytes: 2048 megabytes is 2147483648
    // bytes, one more than a 32-bit int can hold. Zero is passed on as -1, meaning no limit.
    queue->setMaxBytes(megabytes > 0 ? qint64(megabytes) << 20 : -1);
    if (environment->internetMaxDownloadHistoryItems)
        queue->setMaxHistory(environment->internetMaxDownloadHistoryItems->toInt());
}

void withdrawPackageServices()
{
    // A network log pane that already exists still receives lines after this; only making a new
    // one is prevented, because that needs both the window and its callback.
    g_mainWindow = nullptr;
    g_calls = {};
}

// The order matters: the queue needs the package system, and the settings need both. Objects that
// already exist are kept, but the signal connections are made on each call, so a second call would
// double them.
void installPackageServices(QWidget *mainWindow, PackageWindowCalls calls)
{
    g_mainWindow = mainWindow;
    g_calls = std::move(calls);
    if (!packageSystem)
        packageSystem = new PackageSystem(mainWindow);
    if (!packageSystem->downloads())
        packageSystem->setDownloads(new DownloadQueue(packageSystem));
    DownloadQueue *queue = packageSystem->downloads();
    packageSystem->setUserInterface(packageUserInterface(mainWindow));
    queue->setTrace(trace);
    // Comes before the history is restored, so the limit on history items is already set by then.
    applyPackageSettings();

    // The history of visible downloads survives restarts.
    if (environment && environment->internetDownloadHistory) {
        // Restored before the signal is connected, so loading the history does not write it
        // straight back to the setting.
        queue->restoreHistory(environment->internetDownloadHistory->toStringList(false));
        QObject::connect(queue, &DownloadQueue::historyChanged, queue, [](const QStringList &history) {
            if (environment && environment->internetDownloadHistory)
                environment->internetDownloadHistory->setValue(history);
        });
    }
    // The package system is the context object, so the connection ends when it is destroyed. The
    // time-out and size keys share the Internet prefix, so a change to either applies all the
    // settings again.
    if (environment)
        QObject::connect(environment, &EnvironmentSettings::settingChanged, packageSystem, [](const QString &key) {
            if (key.startsWith(QLatin1String("Environment/Internet/")) || key == QLatin1String("Environment/Package/Source URL"))
                applyPackageSettings();
        });

    if (!g_downloadsWindow) {
        g_downloadsWindow = new DownloadsWindow(queue, mainWindow);
        // The entry is added only when a menu was found and the window offers an action. An action
        // without text takes the window's caption, since it would otherwise show as a blank entry.
        if (QMenu *menu = toolWindowsMenu(mainWindow); menu && g_downloadsWindow->showAction()) {
            QAction *show = g_downloadsWindow->showAction();
            if (show->text().isEmpty())
                show->setText(g_downloadsWindow->caption());
            menu->addAction(show);
        }
    }
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("package services", "package services",
           "Tools > Packages opens nothing, and the package logs, an install's note and the package page show nowhere",
           [] { return g_mainWindow != nullptr && g_calls.addBuildLog && g_calls.showNote && g_calls.viewPackages; });
