#include "ide/targetviews/TargetConnection.h"

#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "target/TargetInterface.h"
#include "target/TargetReadCache.h"
#include "target/TargetWorker.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>

namespace ide::targetviews {

namespace {

TargetConnectionHost defaultHost;
TargetConnectionHost *installedHost = nullptr;

TargetConnectionHost &host()
{
    return *targetConnectionHost();
}

// What the target layer calls while it works: the event loop runs, at most every 30 ms, so
// the window repaints and the Cancel button answers.
void progressing()
{
    // On the target worker the window's thread answers by itself.
    if (QThread::currentThread() != qApp->thread())
        return;
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < 30)
        return;
    last.start();
    qApp->processEvents();
}

} // namespace

TargetConnectionHost *targetConnectionHost()
{
    return installedHost ? installedHost : &defaultHost;
}

void setTargetConnectionHost(TargetConnectionHost *host)
{
    installedHost = host;
}

// The seam this file defines, for the start-up's wiring report.
DRAVO_SEAM("setTargetConnectionHost", "target connection host",
           "a target connects unseen: the debugger, the targets window, the status bar and the views are not told, "
           "and a lost probe is not noticed",
           [] { return seams::derived(targetConnectionHost()); });

TargetConnection::TargetConnection(QObject *parent)
    : QObject(parent), m_worker(std::make_unique<TargetWorker>())
{
    m_lossTimer = new QTimer(this);
    m_lossTimer->setObjectName(QStringLiteral("external-disconnect-timer"));
    QObject::connect(m_lossTimer, &QTimer::timeout, this, [this] { pollLoss(); });
}

TargetConnection::~TargetConnection()
{
    shutDown();
}

void TargetConnection::shutDown()
{
    // The worker's operation under way ends (its transfers fail at once) before the target
    // goes with the window.
    if (m_target && busy())
        m_target->cancelTransfers();
    // The worker stays reachable while it ends: its operation finds the stop request through it
    // (the simulator's run looks for it between its turns), so it must not read null meanwhile.
    if (TargetWorker *worker = m_worker.get()) {
        delete worker;
        (void)m_worker.release();
    }
    m_target = nullptr;
}

bool TargetConnection::busy() const
{
    return m_worker && m_worker->busy();
}

void TargetConnection::whenIdle(QObject *context, std::function<void()> fn)
{
    if (m_worker)
        m_worker->whenIdle(context, std::move(fn));
    else
        fn();
}

bool TargetConnection::operationsOffThread() const
{
    return m_worker && m_target && m_target->canBeExternallyDisconnected();
}

void TargetConnection::connectTarget(TargetInterface *target, bool interactive, ProjectElement *project,
                                     const QString &configuration)
{
    if (m_target && busy()) {
        // The worker's operation on the current target is out: its transfers fail from now on,
        // so that it ends at once (one that waits on the bus gives up within a slice), and the
        // (dis)connection is made when it is back. The window answers meanwhile.
        m_target->cancelTransfers();
        m_worker->cancel();
        host().stopSessionPoll();
        if (!m_requestPending)
            host().showMessage(
                QStringLiteral("Disconnecting target interface \"%1\": waiting for the probe's transfer under way")
                    .arg(m_target->targetName()));
        m_requestPending = true;
        whenIdle(this, [this, target, project, configuration] {
            m_requestPending = false;
            connectTarget(target, false, project, configuration);
        });
        return;
    }
    if (target)
        target->setProgressing(&progressing);
    host().targetChanging();

    const auto report = [&](const HException &e) {
        if (interactive)
            host().displayError(e.message());
    };

    if (m_target) {
        try {
            if (interactive) {
                if (host().debugging() && !host().agreeToStopDebugging())
                    return;
            } else {
                try {
                    host().stopSessionPoll();
                    if (host().debugging())
                        host().endSession();
                } catch (const HException &) {
                }
            }
            disconnectTarget();
        } catch (const HException &e) {
            report(e);
        }
    }

    if (target) {
        m_target = target;
        try {
            try {
                syncWithProject(project, configuration);
                m_target->connect(m_target->getSelectedConnection(), host().identifyOnConnect());
                if (m_target->canBeExternallyDisconnected())
                    m_lossTimer->start(1000);
                host().showMessage(QStringLiteral("Connected target interface \"%1\"").arg(m_target->targetName()));
            } catch (const HException &) {
                disconnectTarget();
                throw;
            }
        } catch (const HException &e) {
            report(e);
        }
    }

    settled();
}

void TargetConnection::settled()
{
    if (m_target) {
        m_autoConnectTarget = m_target->targetName();
        m_autoConnectCapabilities = m_target->capabilities();
    }
    host().targetChanged(m_target);
}

void TargetConnection::connectTargetOffThread(TargetInterface *target, ProjectElement *project,
                                              const QString &configuration, std::function<void(bool)> then)
{
    const auto told = [&then](bool ok) {
        if (then)
            then(ok);
    };
    if (!target || !m_worker || !target->canBeExternallyDisconnected() || (m_target && busy())) {
        const bool deferred = m_target && busy();
        connectTarget(target, true, project, configuration);
        // A request behind the worker's operation is made later, as nobody's: not this one's.
        bool ok = false;
        try {
            ok = !deferred && target && m_target == target && target->isConnected();
        } catch (const HException &) {
        }
        told(ok);
        return;
    }
    if (m_target) {
        // What is connected goes first, as a user's connect does (the session asked to stop).
        if (host().debugging() && !host().agreeToStopDebugging()) {
            told(false);
            return;
        }
        try {
            host().targetChanging();
            disconnectTarget();
        } catch (const HException &e) {
            host().displayError(e.message());
        }
    }
    target->setProgressing(&progressing);
    host().targetChanging();
    m_target = target;
    syncWithProject(project, configuration);
    const QString connection = target->getSelectedConnection();
    const bool identify = host().identifyOnConnect();
    m_connecting = true;
    host().showMessage(QStringLiteral("Connecting target interface \"%1\"...").arg(target->targetName()));
    host().connectStarted(target);
    auto error = std::make_shared<QString>();
    m_worker->post(
        this,
        [target, connection, identify, error] {
            try {
                target->connect(connection, identify);
            } catch (const HException &e) {
                *error = e.message();
            } catch (...) {
                *error = QStringLiteral("The connection failed");
            }
        },
        [this, target, error, then = std::move(then)](const TargetWorker::Outcome &outcome) {
            QString failure = *error;
            if (failure.isEmpty() && !outcome.ok())
                failure = outcome.cancelled ? QStringLiteral("The connection was cancelled") : outcome.error;
            const bool ok = connected(target, failure);
            if (then)
                then(ok);
        });
}

bool TargetConnection::connected(TargetInterface *target, const QString &error)
{
    m_connecting = false;
    if (m_target != target)
        return false;
    if (m_requestPending) {
        // A disconnect asked meanwhile is made once the worker is idle (and says so when the
        // target had connected); a connect it cut short is not a failure to tell.
        if (!error.isEmpty())
            host().showMessage(
                QStringLiteral("Cancelled the connection of target interface \"%1\"").arg(target->targetName()));
        return false;
    }
    if (!error.isEmpty()) {
        try {
            disconnectTarget();
        } catch (const HException &) {
            m_target = nullptr;
        }
        host().displayError(error);
        settled();
        return false;
    }
    if (m_target->canBeExternallyDisconnected())
        m_lossTimer->start(1000);
    host().showMessage(QStringLiteral("Connected target interface \"%1\"").arg(m_target->targetName()));
    settled();
    return true;
}

void TargetConnection::disconnectTarget()
{
    if (!m_target)
        return;
    TargetInterface *target = m_target;
    // No worker owns it any more: a next session starts with every thread reading it itself.
    target->windowReads().setOwner(std::thread::id());
    target->windowReads().setWanted({});
    const auto always = [&] {
        m_lossTimer->stop();
        m_target = nullptr;
        host().targetReleased();
    };
    try {
        if (target->isConnected()) {
            target->disconnect();
            host().targetDisconnected(target);
            host().showMessage(QStringLiteral("Disconnected target interface \"%1\"").arg(target->targetName()));
        }
    } catch (...) {
        always();
        throw;
    }
    always();
}

void TargetConnection::pollLoss()
{
    // While the worker owns the target its operation tells of a loss itself; a script owns it
    // while it runs.
    if (m_polling || host().scriptRunning() || !m_target || busy())
        return;
    m_polling = true;
    takeLoss();
    m_polling = false;
}

bool TargetConnection::takeLoss()
{
    if (!m_target)
        return false;
    bool gone = false;
    QString reason;
    try {
        gone = !m_target->isConnected() || m_target->hasBeenExternallyDisconnected();
        if (gone)
            reason = m_target->externalDisconnectionReason();
    } catch (const HException &) {
        gone = true;
    }
    if (gone)
        lost(reason);
    return gone;
}

void TargetConnection::lost(const QString &reason)
{
    TargetInterface *target = m_target;
    ProjectElement *project = m_syncedProject;
    const QString configuration = m_syncedConfiguration;
    // The session ends and the target is shown disconnected before the user is asked anything.
    host().stopSessionPoll();
    connectTarget(nullptr, false, nullptr, QString());
    const QString text = reason.isEmpty() ? QStringLiteral("Target connection has been lost") : reason;
    host().logError(text);
    host().showMessage(text);
    QWidget *window = host().window();
    if (!window)
        return;
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Warning, window, QStringLiteral("Target Connection"), text,
        QStringLiteral("The debugging session has ended and the target is disconnected. Connect to it again?"),
        OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No | OmbrelDialog::Escape);
    // Over a probe the new connect waits on the worker, as a user's connect does: a probe that
    // still does not answer leaves the window answering, and its failure is told once.
    if (answer == OmbrelDialog::Yes && target)
        connectTargetOffThread(target, project, configuration);
}

TargetInterface *TargetConnection::rememberedInterface() const
{
    return m_autoConnectTarget.isEmpty() ? nullptr : host().targetByName(m_autoConnectTarget);
}

TargetInterface *TargetConnection::offerSimulator()
{
    const QString missing =
        QStringLiteral("No target is connected: double-click a target in the Targets window to connect it");
    host().showError(missing);
    QWidget *window = host().window();
    if (!window)
        return nullptr;
    TargetInterface *simulator = host().targetByName(QStringLiteral("ARM Simulator"));
    if (!simulator) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Warning, window, QStringLiteral("Target System"),
                                QStringLiteral("No target is connected"), missing + QLatin1Char('.'), OmbrelDialog::Ok);
        return nullptr;
    }
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Warning, window, QStringLiteral("Target System"), QStringLiteral("No target is connected"),
        missing + QStringLiteral(".\n\nDebug on the ARM Simulator instead (it needs no hardware)?"), OmbrelDialog::Yes,
        OmbrelDialog::No);
    if (answer != OmbrelDialog::Yes)
        return nullptr;
    // Answered: the session that starts says what it does from here on.
    host().clearMessage();
    return simulator;
}

void TargetConnection::syncWithProject(ProjectElement *project, const QString &configuration)
{
    m_syncedProject = project;
    m_syncedConfiguration = configuration;
    if (m_target)
        m_target->syncSettingsWithProject(project, configuration);
}

QString TargetConnection::autoConnectTarget() const
{
    return m_target ? m_target->targetName() : m_autoConnectTarget;
}

uint TargetConnection::autoConnectCapabilities() const
{
    return m_target ? m_target->capabilities() : m_autoConnectCapabilities;
}

targetsession::TargetFacts TargetConnection::facts() const
{
    if (m_factsSource)
        return m_factsSource();
    // The worker owns the target: the commands go by what it was when last asked, and a connect
    // under way may be cancelled.
    if (busy()) {
        targetsession::TargetFacts f = m_lastFacts;
        f.connecting = m_connecting;
        return f;
    }
    bool connected = false;
    try {
        connected = m_target && m_target->isConnected();
    } catch (const HException &) {
    }
    targetsession::TargetFacts f =
        targetsession::targetFacts(m_target, connected, autoConnectCapabilities(), m_autoConnectTarget);
    if (!m_target && !m_autoConnectTarget.isEmpty())
        f.canAutoConnect = true;
    if (connected)
        host().addSessionFacts(f);
    m_lastFacts = f;
    return f;
}

bool TargetConnection::canReset() const
{
    if (m_factsSource) {
        const targetsession::TargetFacts f = m_factsSource();
        return f.interfaceExists && (f.capabilities & targetsession::Reset);
    }
    return targetsession::capabilitiesOf(m_target, autoConnectCapabilities()).canReset;
}

} // namespace ide::targetviews
