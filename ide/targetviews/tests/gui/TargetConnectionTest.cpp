// The target connection over a host that records what it is told: a connect and a disconnect
// in their order, a running session stopped (asked, or not), a failed connect, a lost probe
// with and without a window to ask over, a request while the worker has an operation out, and
// the facts the commands read. Without a host a connection is made and told to nobody.
#include "ide/targetviews/TargetConnection.h"

#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "target/TargetWorker.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QApplication>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using ide::targetviews::TargetConnection;
using ide::targetviews::TargetConnectionHost;

namespace {

struct RecordingConnectionHost : TargetConnectionHost
{
    QWidget *window() const override { return shownOver; }
    bool debugging() const override { return session; }
    bool agreeToStopDebugging() override
    {
        told << QStringLiteral("asked to stop");
        if (agree)
            session = false;
        return agree;
    }
    void stopSessionPoll() override { told << QStringLiteral("poll stopped"); }
    void endSession() override
    {
        told << QStringLiteral("session ended");
        session = false;
    }
    void targetChanging() override { told << QStringLiteral("changing"); }
    void targetChanged(TargetInterface *target) override
    {
        told << QStringLiteral("changed to ") + (target ? target->targetName() : QStringLiteral("none"));
    }
    void targetDisconnected(TargetInterface *target) override
    {
        told << QStringLiteral("disconnected ") + target->targetName();
    }
    void connectStarted(TargetInterface *target) override
    {
        told << QStringLiteral("connect started ") + target->targetName();
    }
    void targetReleased() override { told << QStringLiteral("released"); }
    void showMessage(const QString &text) override { told << QStringLiteral("message: ") + text; }
    void displayError(const QString &text) override { told << QStringLiteral("error: ") + text; }
    void showError(const QString &text) override { told << QStringLiteral("status error: ") + text; }
    void clearMessage() override { told << QStringLiteral("status cleared"); }
    void logError(const QString &text) override { told << QStringLiteral("log: ") + text; }
    bool scriptRunning() const override { return script; }
    bool identifyOnConnect() const override { return true; }
    void addSessionFacts(targetsession::TargetFacts &facts) const override { facts.interruptsEnabled = true; }
    TargetInterface *targetByName(const QString &name) const override
    {
        asked << name;
        return listed.value(name);
    }

    QStringList told;
    // The targets window's targets by name, and the names the connection asked for.
    QHash<QString, TargetInterface *> listed;
    mutable QStringList asked;
    QWidget *shownOver = nullptr;
    bool session = false;
    bool agree = true;
    bool script = false;
};

// A flash target with a name, that can be unplugged, whose connect can fail and that counts
// its cancelled transfers.
struct NamedTarget : FlashTarget
{
    NamedTarget(const char *name, bool probe) : FlashTarget(&testHost()), probe(probe) { setTargetName(QString::fromLatin1(name)); }
    bool connect(const QString &connection, bool identify) override
    {
        identified = identify;
        connectedOn = std::this_thread::get_id();
        if (refuse)
            throw HException("the probe does not answer");
        return FlashTarget::connect(connection, identify);
    }
    bool canBeExternallyDisconnected() const override { return probe; }
    bool hasBeenExternallyDisconnected() override { return unplugged; }
    QString externalDisconnectionReason() override { return reason; }
    void cancelTransfers() override { ++cancels; }
    bool probe;
    bool refuse = false;
    bool identified = false;
    std::thread::id connectedOn;
    bool unplugged = false;
    QString reason;
    int cancels = 0;
};

class Connection : public ::testing::Test
{
protected:
    void SetUp() override { ide::targetviews::setTargetConnectionHost(&host); }
    void TearDown() override
    {
        ide::targetviews::setTargetConnectionHost(nullptr);
        OmbrelMessageBox::setHandler({});
    }
    QStringList told()
    {
        const QStringList t = host.told;
        host.told.clear();
        return t;
    }

    RecordingConnectionHost host;
    TargetConnection connection;
};

TEST_F(Connection, AConnectAndADisconnectAreToldInTheirOrderAndTheTargetIsRemembered)
{
    NamedTarget probe("Probe", true);
    NamedTarget sim("Sim", false);
    connection.connectTarget(&probe, true, nullptr, QStringLiteral("Debug"));
    EXPECT_EQ(told(), (QStringList{QStringLiteral("changing"), QStringLiteral("message: Connected target interface \"Probe\""),
                                   QStringLiteral("changed to Probe")}));
    EXPECT_EQ(connection.target(), &probe);
    EXPECT_TRUE(probe.identified);
    EXPECT_EQ(connection.syncedConfiguration(), QStringLiteral("Debug"));
    // A target that can be unplugged is polled every second; the simulator is not.
    EXPECT_TRUE(connection.lossTimer()->isActive());
    EXPECT_EQ(connection.lossTimer()->interval(), 1000);
    targetsession::TargetFacts facts = connection.facts();
    EXPECT_TRUE(facts.connected);
    EXPECT_TRUE(facts.interruptsEnabled); // the session's part, added while connected

    connection.connectTarget(&sim, false, nullptr, QString());
    EXPECT_EQ(told(), (QStringList{QStringLiteral("changing"), QStringLiteral("poll stopped"),
                                   QStringLiteral("disconnected Probe"),
                                   QStringLiteral("message: Disconnected target interface \"Probe\""),
                                   QStringLiteral("released"), QStringLiteral("message: Connected target interface \"Sim\""),
                                   QStringLiteral("changed to Sim")}));
    EXPECT_FALSE(probe.isConnected());
    EXPECT_FALSE(connection.lossTimer()->isActive());

    connection.connectTarget(nullptr, false, nullptr, QString());
    EXPECT_EQ(connection.target(), nullptr);
    EXPECT_EQ(told().last(), QStringLiteral("changed to none"));
    // The last target is remembered for the next start, with its capabilities.
    EXPECT_EQ(connection.autoConnectTarget(), QStringLiteral("Sim"));
    EXPECT_EQ(connection.autoConnectCapabilities(), sim.capabilities());
    facts = connection.facts();
    EXPECT_FALSE(facts.connected);
    EXPECT_TRUE(facts.canAutoConnect);
    EXPECT_FALSE(facts.interruptsEnabled);
}

TEST_F(Connection, ARunningSessionEndsBeforeTheTargetGoesAndAUserMayKeepIt)
{
    NamedTarget first("First", false);
    NamedTarget second("Second", false);
    struct Case
    {
        const char *name;
        bool interactive;
        bool agree;
        TargetInterface *after;
        QStringList firstTold;
    };
    const Case cases[] = {
        {"the user keeps the session", true, false, &first, {QStringLiteral("changing"), QStringLiteral("asked to stop")}},
        {"the user stops it", true, true, &second, {QStringLiteral("changing"), QStringLiteral("asked to stop")}},
        {"nobody asked", false, true, &second,
         {QStringLiteral("changing"), QStringLiteral("poll stopped"), QStringLiteral("session ended")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.session = false;
        connection.connectTarget(&first, false, nullptr, QString());
        told();
        host.session = true;
        host.agree = c.agree;
        connection.connectTarget(&second, c.interactive, nullptr, QString());
        const QStringList t = told();
        EXPECT_EQ(t.mid(0, c.firstTold.size()), c.firstTold) << t.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(connection.target(), c.after);
        // Kept: nothing else happens; else the first goes and the second comes.
        EXPECT_EQ(t.size() == c.firstTold.size(), c.after == &first) << t.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(first.isConnected(), c.after == &first);
    }
}

TEST_F(Connection, AFailedConnectIsShownOnlyWhenAUserAskedAndLeavesNoTarget)
{
    NamedTarget refusing("Refusing", true);
    refusing.refuse = true;
    for (bool interactive : {true, false}) {
        SCOPED_TRACE(interactive);
        connection.connectTarget(&refusing, interactive, nullptr, QString());
        const QStringList t = told();
        EXPECT_EQ(t.contains(QStringLiteral("error: the probe does not answer")), interactive) << t.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(t.last(), QStringLiteral("changed to none"));
        EXPECT_EQ(connection.target(), nullptr);
        EXPECT_FALSE(connection.lossTimer()->isActive());
        EXPECT_TRUE(connection.autoConnectTarget().isEmpty());
    }
}

TEST_F(Connection, ALostProbeEndsTheSessionIsToldOnceAndMayBeConnectedAgain)
{
    NamedTarget probe("Probe", true);
    QWidget window;
    QStringList asked;
    int answer = OmbrelDialog::No;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        asked << r.caption + QStringLiteral(": ") + r.text;
        probe.unplugged = false; // plugged in again before the answer
        return answer;
    });
    struct Case
    {
        const char *reason;
        QWidget *over;
        int answer;
        bool connectedAfter;
    };
    const Case cases[] = {
        {"", &window, OmbrelDialog::No, false},
        {"The probe Test Probe was disconnected", &window, OmbrelDialog::Yes, true},
        {"The probe Test Probe was disconnected", nullptr, OmbrelDialog::Yes, false}, // no window: nobody asked
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.reason) + (c.over ? " over the window" : " without a window"));
        host.shownOver = c.over;
        answer = c.answer;
        asked.clear();
        if (!connection.target())
            connection.connectTarget(&probe, false, nullptr, QString());
        told();
        // Still there: nothing is told; nor while a script owns the target.
        connection.pollLoss();
        EXPECT_TRUE(told().isEmpty());
        probe.unplugged = true;
        probe.reason = QString::fromLatin1(c.reason);
        host.script = true;
        connection.pollLoss();
        EXPECT_TRUE(told().isEmpty());
        EXPECT_EQ(connection.target(), &probe);
        host.script = false;
        connection.pollLoss();
        // Connected again over the probe: the connect waits on the worker while the window's
        // thread goes on, and it is applied there.
        const bool again = c.over && c.answer == OmbrelDialog::Yes;
        EXPECT_EQ(connection.connecting(), again);
        while (connection.connecting() || connection.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        if (again) {
            EXPECT_TRUE(probe.connectedOn == connection.worker()->threadId());
        }
        const QString text = *c.reason ? QString::fromLatin1(c.reason) : QStringLiteral("Target connection has been lost");
        const QStringList t = told();
        EXPECT_EQ(t.first(), QStringLiteral("poll stopped"));
        EXPECT_EQ(t.count(QStringLiteral("log: ") + text), 1) << t.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("released")));
        EXPECT_EQ(t.contains(QStringLiteral("connect started Probe")), again);
        EXPECT_EQ(asked, c.over ? QStringList{QStringLiteral("Target Connection: ") + text} : QStringList());
        EXPECT_EQ(connection.target() == &probe, c.connectedAfter);
        EXPECT_EQ(connection.lossTimer()->isActive(), c.connectedAfter);
        // Once gone, the poll tells nothing more.
        if (!c.connectedAfter) {
            connection.pollLoss();
            EXPECT_FALSE(connection.takeLoss());
            EXPECT_TRUE(told().isEmpty());
        }
    }
}

// While the worker has an operation out on the target, a disconnect cancels the target's
// transfers, says why it waits, and is made once the operation is back; the facts meanwhile
// are those of the last time the target could be asked.
TEST_F(Connection, ARequestWhileTheWorkerIsBusyWaitsForItsOperation)
{
    NamedTarget probe("Probe", true);
    connection.connectTarget(&probe, false, nullptr, QString());
    const targetsession::TargetFacts before = connection.facts();
    told();
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    bool done = false;
    connection.worker()->post(&connection, [&] {
        std::unique_lock<std::mutex> l(lock);
        changed.wait(l, [&] { return release; });
    }, [&](const TargetWorker::Outcome &) { done = true; });
    ASSERT_TRUE(connection.busy());
    connection.connectTarget(nullptr, true, nullptr, QString());
    connection.connectTarget(nullptr, true, nullptr, QString()); // asked again: said once
    EXPECT_EQ(probe.cancels, 2);
    EXPECT_TRUE(connection.requestPending());
    EXPECT_EQ(connection.target(), &probe);
    EXPECT_EQ(told().count(QStringLiteral(
                  "message: Disconnecting target interface \"Probe\": waiting for the probe's transfer under way")),
              1);
    // The worker owns the target: its loss is not polled, and the facts stay as they were.
    probe.unplugged = true;
    connection.pollLoss();
    EXPECT_TRUE(told().isEmpty());
    EXPECT_EQ(connection.facts().connected, before.connected);
    {
        std::lock_guard<std::mutex> l(lock);
        release = true;
    }
    changed.notify_all();
    // The operation's end comes through the event loop, then the disconnect waiting on it.
    while (connection.target())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(done);
    EXPECT_EQ(connection.target(), nullptr);
    EXPECT_FALSE(connection.requestPending());
    EXPECT_FALSE(probe.isConnected());
}

// With no target current and none remembered a start is told how to connect one; without the
// targets window there is no simulator to offer, so the box only says so.
TEST_F(Connection, WithNoTargetAStartIsToldHowToConnectOne)
{
    const QString missing =
        QStringLiteral("No target is connected: double-click a target in the Targets window to connect it");
    QStringList asked;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        asked << r.caption + QStringLiteral(": ") + r.text + QStringLiteral(" | ") + r.informativeText;
        return int(OmbrelDialog::Ok);
    });
    EXPECT_EQ(connection.rememberedInterface(), nullptr);
    EXPECT_EQ(connection.offerSimulator(), nullptr);
    EXPECT_EQ(told(), QStringList{QStringLiteral("status error: ") + missing});
    EXPECT_TRUE(asked.isEmpty()); // no window to ask over
    QWidget window;
    host.shownOver = &window;
    EXPECT_EQ(connection.offerSimulator(), nullptr);
    EXPECT_EQ(told(), QStringList{QStringLiteral("status error: ") + missing});
    EXPECT_EQ(asked, QStringList{QStringLiteral("Target System: No target is connected | ") + missing + QLatin1Char('.')});
}

// The target a start goes with when none is current is the host's (the targets window's): the
// remembered one by its name, else the simulator by its name, offered in a box.
TEST_F(Connection, TheRememberedTargetAndTheSimulatorOfferedAreTheHostsByName)
{
    NamedTarget remembered("Board", false);
    NamedTarget simulator("ARM Simulator", false);
    host.listed.insert(QStringLiteral("Board"), &remembered);
    QWidget window;
    host.shownOver = &window;
    int answer = int(OmbrelDialog::Yes);
    QStringList asked;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        asked << r.caption + QStringLiteral(": ") + r.text;
        return answer;
    });
    // Nothing remembered: the host is not asked.
    EXPECT_EQ(connection.rememberedInterface(), nullptr);
    EXPECT_TRUE(host.asked.isEmpty());
    connection.setAutoConnectTarget(QStringLiteral("Board"));
    EXPECT_EQ(connection.rememberedInterface(), &remembered);
    connection.setAutoConnectTarget(QStringLiteral("Gone"));
    EXPECT_EQ(connection.rememberedInterface(), nullptr);
    EXPECT_EQ(host.asked, (QStringList{QStringLiteral("Board"), QStringLiteral("Gone")}));

    // No simulator listed: the box only says that nothing is connected.
    EXPECT_EQ(connection.offerSimulator(), nullptr);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Target System: No target is connected")});
    host.listed.insert(QStringLiteral("ARM Simulator"), &simulator);
    EXPECT_EQ(connection.offerSimulator(), &simulator);
    answer = int(OmbrelDialog::No);
    EXPECT_EQ(connection.offerSimulator(), nullptr);
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(host.asked.mid(2), QStringList(3, QStringLiteral("ARM Simulator")));
}

TEST(ConnectionWithoutHost, ConnectsAndTellsNobody)
{
    ASSERT_FALSE(seams::derived(ide::targetviews::targetConnectionHost()));
    NamedTarget sim("Sim", false);
    TargetConnection connection;
    connection.connectTarget(&sim, true, nullptr, QString());
    EXPECT_EQ(connection.target(), &sim);
    EXPECT_TRUE(connection.facts().connected);
    EXPECT_FALSE(connection.facts().interruptsEnabled);
    connection.connectTarget(nullptr, true, nullptr, QString());
    EXPECT_FALSE(sim.isConnected());
}


// A user's connect of a probe is made by the worker: the target is current and connecting
// meanwhile, the window's thread goes on, and the outcome is applied there: connected, the
// failure told once, or, when a disconnect was asked while it waited, cancelled (its transfers
// fail) with no failure told and the target released.
TEST_F(Connection, AConnectOffTheWindowsThreadIsAppliedOnItsReturn)
{
    struct GatedTarget : NamedTarget
    {
        GatedTarget() : NamedTarget("Probe", true) {}
        bool connect(const QString &connection, bool identify) override
        {
            {
                std::unique_lock<std::mutex> l(lock);
                on = std::this_thread::get_id();
                entered = true;
                changed.notify_all();
                changed.wait(l, [&] { return release; });
            }
            return NamedTarget::connect(connection, identify);
        }
        void open()
        {
            std::lock_guard<std::mutex> l(lock);
            release = true;
            changed.notify_all();
        }
        void waitEntered()
        {
            std::unique_lock<std::mutex> l(lock);
            changed.wait(l, [&] { return entered; });
        }
        std::mutex lock;
        std::condition_variable changed;
        bool release = false;
        bool entered = false;
        std::thread::id on;
    };
    const QString connecting = QStringLiteral("message: Connecting target interface \"Probe\"...");
    struct Case
    {
        const char *what;
        bool refuse;
        bool disconnectMeanwhile;
        QStringList after;
        bool connectedAfter;
    };
    // What comes after the outcome is told once it is applied (a start goes on from there), in
    // each case before a disconnect asked meanwhile is made.
    const Case cases[] = {
        {"connects", false, false,
         {QStringLiteral("message: Connected target interface \"Probe\""), QStringLiteral("changed to Probe"),
          QStringLiteral("then: connected")},
         true},
        {"fails", true, false,
         {QStringLiteral("released"), QStringLiteral("error: the probe does not answer"), QStringLiteral("changed to none"),
          QStringLiteral("then: not connected")},
         false},
        {"is disconnected while it waits", true, true,
         {QStringLiteral("message: Cancelled the connection of target interface \"Probe\""),
          QStringLiteral("then: not connected"), QStringLiteral("changing"), QStringLiteral("poll stopped"),
          QStringLiteral("released"), QStringLiteral("changed to none")},
         false},
        {"is disconnected while it waits, its connect made", false, true,
         {QStringLiteral("then: not connected"), QStringLiteral("changing"), QStringLiteral("poll stopped"),
          QStringLiteral("disconnected Probe"), QStringLiteral("message: Disconnected target interface \"Probe\""),
          QStringLiteral("released"), QStringLiteral("changed to none")},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GatedTarget probe;
        probe.refuse = c.refuse;
        connection.connectTargetOffThread(&probe, nullptr, QStringLiteral("Debug"), [this](bool connected) {
            host.told << (connected ? QStringLiteral("then: connected") : QStringLiteral("then: not connected"));
        });
        probe.waitEntered();
        EXPECT_EQ(told(), (QStringList{QStringLiteral("changing"), connecting, QStringLiteral("connect started Probe")}));
        EXPECT_NE(probe.on, std::this_thread::get_id());
        EXPECT_TRUE(probe.on == connection.worker()->threadId());
        EXPECT_TRUE(connection.connecting());
        EXPECT_TRUE(connection.busy());
        EXPECT_EQ(connection.target(), &probe);
        if (c.disconnectMeanwhile) {
            connection.connectTarget(nullptr, true, nullptr, QString());
            EXPECT_EQ(probe.cancels, 1);
            EXPECT_EQ(told(), (QStringList{QStringLiteral("poll stopped"),
                                           QStringLiteral("message: Disconnecting target interface \"Probe\": waiting for "
                                                          "the probe's transfer under way")}));
        }
        probe.open();
        while (connection.connecting() || connection.busy() || connection.requestPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        EXPECT_EQ(told(), c.after);
        EXPECT_EQ(connection.target() == &probe, c.connectedAfter);
        EXPECT_EQ(probe.isConnected(), c.connectedAfter);
        EXPECT_EQ(connection.lossTimer()->isActive(), c.connectedAfter);
        connection.connectTarget(nullptr, false, nullptr, QString());
        told();
    }
}

} // namespace
