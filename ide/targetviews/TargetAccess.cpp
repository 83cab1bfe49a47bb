#include "ide/targetviews/TargetAccess.h"

#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/targetviews/DebugSession.h"
#include "ide/targetviews/TargetConnection.h"
#include "target/TargetInterface.h"
#include "target/TargetReadCache.h"
#include "target/TargetWorker.h"

#include <QMetaObject>
#include <QPointer>

#include <thread>
#include <utility>
#include <vector>

namespace ide::targetviews {

namespace {

TargetAccessHost defaultHost;
TargetAccessHost *installedHost = nullptr;

TargetAccessHost &host()
{
    return *targetAccessHost();
}

// The reads the views wanted, made by the worker in turn; a probe that went or stopped answering
// ends them (the rest would only wait too).
std::function<void()> readsForViews(TargetInterface *target, std::vector<TargetReadCache::Read> wanted)
{
    return [target, wanted = std::move(wanted)] {
        for (const TargetReadCache::Read &read : wanted) {
            target->readForWindow(read);
            if (!target->isConnected() || target->hasBeenExternallyDisconnected())
                break;
        }
    };
}

// False, every read wanted failing with why, once the views have asked for more rounds than bound.
bool withinRounds(TargetInterface *target, const std::vector<TargetReadCache::Read> &wanted, int rounds, int bound,
                  const char *why)
{
    if (rounds <= bound)
        return true;
    for (const TargetReadCache::Read &read : wanted)
        target->windowReads().storeFailure(read, QString::fromLatin1(why));
    return false;
}

} // namespace

TargetAccessHost *targetAccessHost()
{
    return installedHost ? installedHost : &defaultHost;
}

void setTargetAccessHost(TargetAccessHost *host)
{
    installedHost = host;
}

DRAVO_SEAM("setTargetAccessHost", "target access host",
           "over a probe the stopped program's views stay \"reading...\", the running program's views never "
           "update, and a value or memory written from a view is not shown again",
           [] { return seams::derived(targetAccessHost()); });

// A view's change being worked out: tried again after the reads it needs.
struct TargetAccess::Change {
    std::function<void()> change;
    std::function<void(const QString &)> failed;
    int rounds = 0;
};

TargetAccess::TargetAccess(TargetConnection &connection, DebugSession &session, QObject *parent)
    : QObject(parent), m_connection(connection), m_session(session)
{
}

TargetAccess::~TargetAccess() = default;

TargetInterface *TargetAccess::target() const
{
    return m_connection.target();
}

TargetWorker *TargetAccess::worker() const
{
    return m_connection.worker();
}

bool TargetAccess::busy() const
{
    return m_connection.busy();
}

bool TargetAccess::offThread() const
{
    // A target over a probe: its transfers wait on the bus. The simulator's work is the
    // window's own (it answers at once and runs its program in slices).
    return m_connection.operationsOffThread();
}

bool TargetAccess::refuseWhileBusy()
{
    if (!busy())
        return false;
    host().showError(QStringLiteral("The target is busy: wait for its download or operation to end, or disconnect it"));
    return true;
}

void TargetAccess::whenIdle(std::function<void()> fn)
{
    m_connection.whenIdle(this, std::move(fn));
}

void TargetAccess::whenOwnedHere(QObject *context, std::function<void()> fn)
{
    if (!worker()) {
        if (context)
            fn();
        return;
    }
    worker()->whenIdle(context, std::move(fn));
}

void TargetAccess::askToStop()
{
    if (busy() && worker())
        worker()->askToStop();
}

void TargetAccess::runCommand(const std::function<void()> &work)
{
    TargetWorker *w = worker();
    TargetInterface *t = target();
    if (!w || !t) {
        work();
        return;
    }
    if (refuseWhileBusy())
        return;
    // The target's reset script runs there in an engine of its own (the simulator's too): one
    // that loops leaves the window answering, and the Stop or a disconnect ends it.
    host().showOperationCancel(true);
    w->post(
        this,
        [t, work] {
            t->windowReads().clear();
            work();
        },
        [this](const TargetWorker::Outcome &outcome) {
            host().showOperationCancel(false);
            host().updateCommands();
            host().refreshTargetViews();
            tellFailure(outcome);
        });
    host().updateCommands();
}

void TargetAccess::runOperation(std::function<void()> work)
{
    if (!offThread()) {
        work();
        return;
    }
    // Its transfers wait on the worker; its questions and what it tells come to this thread.
    TargetInterface *t = target();
    host().showOperationCancel(true);
    worker()->post(
        this,
        [t, work = std::move(work)] {
            t->windowReads().clear();
            work();
        },
        [this](const TargetWorker::Outcome &outcome) {
            host().showOperationCancel(false);
            tellFailure(outcome);
        });
}

bool TargetAccess::postOperation(std::function<void(TargetWorker &)> work, std::function<void()> done,
                                 bool &whereHere)
{
    whereHere = !offThread();
    if (whereHere)
        return false;
    if (refuseWhileBusy())
        return false;
    TargetWorker *w = worker();
    TargetInterface *t = target();
    host().showOperationCancel(true);
    w->post(
        this,
        [w, t, work = std::move(work)] {
            t->windowReads().clear();
            work(*w);
        },
        [this, done = std::move(done)](const TargetWorker::Outcome &outcome) {
            host().showOperationCancel(false);
            host().updateCommands();
            done();
            tellFailure(outcome);
        });
    host().updateCommands();
    return true;
}

void TargetAccess::tellFailure(const TargetWorker::Outcome &outcome)
{
    if (m_connection.requestPending() || outcome.error.isEmpty() || m_connection.takeLoss())
        return;
    host().logError(outcome.error);
    host().displayError(outcome.error);
}

void TargetAccess::changeTarget(std::function<void()> change, std::function<void(const QString &)> failed)
{
    if (!offThread()) {
        if (busy()) {
            // After the worker's hold of the simulator (a reset script under way).
            whenIdle([change = std::move(change), failed = std::move(failed)] {
                DebugViewsHost::changeAtOnce(change, failed);
            });
            return;
        }
        DebugViewsHost::changeAtOnce(change, failed);
        return;
    }
    tryChange(std::make_shared<Change>(Change{std::move(change), std::move(failed), 0}));
}

void TargetAccess::tryChange(std::shared_ptr<Change> asked)
{
    if (!target() || !offThread())
        return;
    // The change is worked out here, where the views read (the debugger's evaluation is the
    // window's): what it reads comes from what the worker read, and its writes are kept for
    // the worker to make, in order, after what is out there.
    TargetInterface *t = target();
    std::vector<TargetReadCache::Write> writes;
    QString error;
    bool reading = false;
    {
        TargetReadCache::Writes kept(t->windowReads());
        try {
            asked->change();
        } catch (const TargetReadPending &) {
            reading = true;
        } catch (const HException &e) {
            error = e.message().isEmpty() ? QStringLiteral("the change of the target failed") : e.message();
        }
        writes = kept.take();
    }
    const auto tell = [asked](const QString &text) {
        if (asked->failed)
            asked->failed(text);
        else
            host().showError(text);
    };
    if (reading) {
        // It needs a read the worker has not made: the reads are made and it is worked out
        // again (nothing of this try is written).
        std::vector<TargetReadCache::Read> wanted = t->windowReads().takeWanted();
        if (++asked->rounds > 8 || wanted.empty()) {
            tell(QStringLiteral("the change needs more of the target's memory than can be read for it"));
            return;
        }
        worker()->post(this, readsForViews(t, std::move(wanted)), [this, asked](const TargetWorker::Outcome &outcome) {
            if (outcome.cancelled || m_connection.requestPending() || m_connection.takeLoss())
                return;
            tryChange(asked);
        });
        return;
    }
    if (writes.empty()) {
        if (!error.isEmpty())
            tell(error);
        host().showStoppedViews(false);
        return;
    }
    // What the change wrote before a failure is written, as it would have been at once.
    worker()->post(
        this,
        [t, writes = std::move(writes)] {
            t->windowReads().clear();
            for (const TargetReadCache::Write &write : writes)
                t->writeForWindow(write);
        },
        [this, tell, error](const TargetWorker::Outcome &outcome) {
            if (outcome.cancelled || m_connection.requestPending())
                return;
            if (m_connection.takeLoss())
                return;
            if (!outcome.error.isEmpty())
                tell(outcome.error);
            else if (!error.isEmpty())
                tell(error);
            // Every view reads again what the change wrote.
            if (host().stopped())
                host().showStoppedViews(false);
        });
}

void TargetAccess::runOnTarget(std::function<void()> op)
{
    if (!offThread()) {
        op();
        return;
    }
    // In turn after what is out; what the views read before does not hold after it.
    TargetInterface *t = target();
    worker()->post(
        this,
        [t, op = std::move(op)] {
            t->windowReads().clear();
            op();
        },
        [this](const TargetWorker::Outcome &outcome) {
            if (outcome.cancelled || m_connection.requestPending() || m_connection.takeLoss())
                return;
            if (!outcome.error.isEmpty())
                host().showError(outcome.error);
            if (host().stopped())
                host().showStoppedViews(false);
        });
}

void TargetAccess::access(QObject *context, std::function<void()> op, std::function<void(const QString &)> done)
{
    if (!offThread()) {
        // The simulator read or written at once, unless the worker holds it (a reset script
        // under way): then once it is back.
        if (busy()) {
            QPointer<QObject> guard(context);
            whenIdle([guard, context, op = std::move(op), done = std::move(done)] {
                if (guard || !context)
                    DebugViewsHost::accessAtOnce(context, op, done);
            });
            return;
        }
        DebugViewsHost::accessAtOnce(context, op, done);
        return;
    }
    // In turn after what is out; the view hears how it went unless the probe went (told once,
    // by the connection).
    worker()->post(context, std::move(op), [this, done = std::move(done)](const TargetWorker::Outcome &outcome) {
        // Cancelled: the target is being disconnected, and the views with it.
        if (outcome.cancelled || !done)
            return;
        // The session is ending meanwhile: the failure of what the user gave up is not theirs
        // to read.
        if (m_connection.requestPending()) {
            done(QString());
            return;
        }
        if (m_connection.takeLoss())
            return;
        done(outcome.error);
    });
}

// ---- The views' reads ------------------------------------------------------------------------

void TargetAccess::stopShown()
{
    m_stopRounds = 0;
    m_stopShownInPart = false;
    ownReads(offThread());
}

void TargetAccess::stopDeclined()
{
    if (host().running())
        ownReads(true);
}

void TargetAccess::ownReads(bool on)
{
    if (!target())
        return;
    TargetReadCache &reads = target()->windowReads();
    const std::thread::id owner = on && worker() ? worker()->threadId() : std::thread::id();
    if (owner == std::thread::id()) {
        reads.setOwner(owner);
        reads.setWanted({});
        return;
    }
    // A read the views want is fetched once the window's event loop is back (the view that
    // asked has shown "reading..." by then, and every other read wanted by the same showing
    // goes with it).
    reads.setWanted([this] { QMetaObject::invokeMethod(this, [this] { fetchReads(); }, Qt::QueuedConnection); });
    reads.setOwner(owner);
}

bool TargetAccess::beginRunningReads()
{
    if (!target() || !offThread() || !host().running())
        return true;
    if (m_runningOut)
        return false;
    // The views read what the worker read for this look (none of the last one's holds: the
    // program has run since).
    ownReads(true);
    m_runningRounds = 0;
    return true;
}

bool TargetAccess::inState(Asked asked) const
{
    return asked == Asked::Running ? host().running() : host().stopped();
}

bool TargetAccess::readsStand(const QString &error, Asked asked)
{
    // A later request, a state left, a lost probe or a failed read end the round.
    if (m_connection.requestPending() || !inState(asked) || m_connection.takeLoss())
        return false;
    if (!error.isEmpty()) {
        m_session.operationFailed(error);
        return false;
    }
    return true;
}

void TargetAccess::fetchRunningReads()
{
    TargetInterface *t = target();
    // One look out at a time: what is wanted meanwhile goes with the next round.
    if (m_runningOut || !t->windowReads().hasWanted())
        return;
    std::vector<TargetReadCache::Read> wanted = t->windowReads().takeWanted();
    // A view whose reads lead to more reads (a pointer's target) is shown again for each
    // round, a few rounds a look.
    if (!withinRounds(t, wanted, ++m_runningRounds, 16, "too many reads for one look"))
        return;
    m_runningOut = true;
    worker()->post(this, readsForViews(t, std::move(wanted)), [this](const TargetWorker::Outcome &outcome) {
        m_runningOut = false;
        if (!readsStand(outcome.error, Asked::Running))
            return;
        host().runningReadsIn();
        // More wanted by what was just shown, or asked while this round was out.
        if (target() && target()->windowReads().hasWanted())
            fetchRunningReads();
    });
}

void TargetAccess::fetchReads()
{
    TargetInterface *t = target();
    if (t && offThread() && host().running()) {
        fetchRunningReads();
        return;
    }
    if (!t || !offThread() || !host().stopped()) {
        // What was wanted belongs to a stop that is over.
        if (t)
            t->windowReads().takeWanted();
        return;
    }
    if (busy()) {
        // After the operation under way (a step clears what was wanted of the old stop).
        if (!m_fetchAsked) {
            m_fetchAsked = true;
            whenIdle([this] {
                m_fetchAsked = false;
                fetchReads();
            });
        }
        return;
    }
    std::vector<TargetReadCache::Read> wanted = t->windowReads().takeWanted();
    if (wanted.empty())
        return;
    // A view whose reads lead to more reads (a pointer's target, a structure's members) is
    // shown again for each round; a bound keeps a view that never settles from asking forever.
    if (!withinRounds(t, wanted, ++m_stopRounds, 64, "too many reads for one stop"))
        return;
    worker()->post(this, readsForViews(t, std::move(wanted)), [this](const TargetWorker::Outcome &outcome) {
        if (!readsStand(outcome.error, Asked::Stopped))
            return;
        const bool whole = m_stopShownInPart;
        m_stopShownInPart = false;
        try {
            host().showStoppedViews(whole);
        } catch (const TargetReadPending &) {
            // More to read (a frame's caller, a pointer's target): the next fetch shows it.
            m_stopShownInPart = true;
        } catch (const HException &e) {
            host().displayError(e.message());
        }
    });
}

} // namespace ide::targetviews
