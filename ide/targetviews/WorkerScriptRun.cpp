#include "ide/targetviews/WorkerScriptRun.h"

#include "foundation/HException.h"
#include "foundation/QTxHost.h"
#include "script/BuiltinScript.h"
#include "script/DWSysESClass.h"
#include "script/DebugScriptObject.h"
#include "script/ScriptDebugger.h"
#include "script/ESContext.h"
#include "script/ESNativeGlobal.h"
#include "script/ScriptConsole.h"
#include "script/gui/OmbrelScriptObject.h"
#include "script/gui/OmbrelScriptSystem.h"
#include "script/gui/ScriptSystemHost.h"
#include "target/TargetInterface.h"
#include "target/TargetReadCache.h"
#include "target/TargetWorker.h"

#include <QElapsedTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace ide::targetviews {

namespace {

// Target scripts that start target scripts (a reset script calling TargetInterface.reset) end
// here rather than in a stack overflow; the same depth as the window's runs allow.
constexpr int kMostNestedRuns = 8;
thread_local int nestedRuns = 0;

// What the posting thread last said of the operation's Cancel; at most one question out.
struct CancelWatch {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> asking{false};
};

// The run's context: it carries on until the worker is asked to stop or the operation is
// cancelled. It never waits for the window.
class WorkerScriptContext : public ESContext
{
public:
    WorkerScriptContext(TargetWorker &worker, std::function<bool()> cancelled)
        : m_worker(worker), m_cancelled(std::move(cancelled)), m_watch(std::make_shared<CancelWatch>())
    {
    }

    bool carryOnExecuting() override { return !stopNow(); }
    bool stopAsked() override { return stopNow(); }

    // True once the run is to end (and from then on).
    bool stopNow()
    {
        if (m_stop)
            return true;
        if (m_worker.stopAsked() || m_watch->cancelled.load()) {
            m_stop = true;
            return true;
        }
        if (m_cancelled && pollIntervalElapsed() && !m_watch->asking.exchange(true)) {
            // The answer comes back through the window's event loop; the run goes on meanwhile.
            m_worker.toPostingThread([watch = m_watch, cancelled = m_cancelled] {
                if (cancelled())
                    watch->cancelled = true;
                watch->asking = false;
            });
        }
        return false;
    }
    bool stopped() const { return m_stop; }

private:
    TargetWorker &m_worker;
    std::function<bool()> m_cancelled;
    std::shared_ptr<CancelWatch> m_watch;
    bool m_stop = false;
};

WorkerScriptContext &runContext(ESContext *context)
{
    return *static_cast<WorkerScriptContext *>(context);
}

// "Ombrel": Delay waits on the worker in short steps and ends with the run's stop.
class WorkerOmbrelObject : public OmbrelScriptObject
{
protected:
    bool delay(ESContext *context, quint32 milliseconds) override
    {
        WorkerScriptContext &run = runContext(context);
        QElapsedTimer clock;
        clock.start();
        while (quint64(clock.elapsed()) < milliseconds && !run.stopNow())
            QTx::sleep(unsigned(qBound(qint64(1), qint64(milliseconds) - clock.elapsed(), qint64(10))));
        return run.stopNow();
    }
};

// "Script"/"WScript": Echo's text goes to the script console on the window's thread; the run
// does not wait for it.
class WorkerBuiltinScript : public BuiltinScript
{
public:
    explicit WorkerBuiltinScript(TargetWorker &worker) : m_worker(worker) {}
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override
    {
        if (function->builtinId != Echo) {
            BuiltinScript::call(context, function, thisObject, argc, args);
            return;
        }
        const QString text = context->toString(biarg(argc, args, 0));
        m_worker.toPostingThread([text] {
            if (scriptConsole)
                scriptConsole->append(text);
        });
        args[0] = ESValue();
    }

private:
    TargetWorker &m_worker;
};

// "Debug": evaluate is the window's debugger's, asked on the window's thread while the run
// waits (the debugger's evaluation never runs on two threads). The window's thread never reads
// the target for it: its reads come from the target's read cache, and what the evaluation
// wanted that was not there is read here, by the worker that waits, before it is asked again.
// The run's context is not collected meanwhile: the values the answer makes belong to it, and
// only its own thread knows its stack.
class WorkerDebugObject : public DebugScriptObjectClass
{
public:
    WorkerDebugObject(TargetWorker &worker, TargetInterface *target) : m_worker(worker), m_target(target) {}
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override
    {
        const ESContext::NoCollection held(context);
        // What the script did to the target before this call (a write, a step) is read afresh.
        if (m_target)
            m_target->windowReads().clear();
        const ESValue asked = argc > 0 ? args[0] : ESValue();
        for (int round = 0;; ++round) {
            std::exception_ptr failure;
            std::vector<TargetReadCache::Read> wanted;
            if (round > 0 && argc > 0)
                args[0] = asked;
            const bool answered = m_worker.onPostingThread<bool>(
                [&] {
                    try {
                        if (!m_target) {
                            DebugScriptObjectClass::call(context, function, thisObject, argc, args);
                            return true;
                        }
                        TargetReadCache &reads = m_target->windowReads();
                        const TargetReadCache::CachedReads cached(reads);
                        try {
                            DebugScriptObjectClass::call(context, function, thisObject, argc, args);
                        } catch (...) {
                            failure = std::current_exception();
                        }
                        // A read not made yet: the answer is not the value (the evaluator
                        // took it for a failure, or threw it).
                        wanted = reads.takeWanted();
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    return true;
                },
                false);
            if (!answered)
                throw HException(stoppedText());
            if (wanted.empty() || round >= kMostReadRounds) {
                if (failure)
                    std::rethrow_exception(failure);
                if (!wanted.empty())
                    throw HException(QStringLiteral("the expression needs more of the target's memory than can be read for it"));
                return;
            }
            bool lost = false;
            for (const TargetReadCache::Read &read : wanted) {
                if (runContext(context).stopNow())
                    throw HException(stoppedText());
                // A probe that went or stopped answering: the reads left would only wait too,
                // and fail as they would have where the evaluation made them.
                if (lost) {
                    m_target->windowReads().storeFailure(read, QStringLiteral("The target is no longer connected"));
                    continue;
                }
                m_target->readForWindow(read);
                lost = !m_target->isConnected() || m_target->hasBeenExternallyDisconnected();
            }
        }
    }

private:
    // A pointer's target, a structure's members: a few rounds of reads for one answer.
    static constexpr int kMostReadRounds = 16;
    TargetWorker &m_worker;
    TargetInterface *m_target;
};

} // namespace

QString stoppedText()
{
    return QStringLiteral("The target script was stopped before it ended.");
}

QStringList runScriptOnWorker(TargetWorker &worker, const WorkerScriptSetting &setting, const QString &text)
{
    if (nestedRuns >= kMostNestedRuns)
        throw HException(QStringLiteral("target scripts nested more than %1 deep").arg(kMostNestedRuns));
    ++nestedRuns;
    struct Leave {
        ~Leave() { --nestedRuns; }
    } leave;

    // The classes outlive the context, which goes first (declared after them).
    ScriptHostClasses classes;
    auto context = std::make_unique<WorkerScriptContext>(worker, setting.cancelled);
    mkexec(nullptr, context.get());
    context->globalClass->addToLoadPath(QTx::rootDirectory() + QStringLiteral("/bin"));

    auto ombrel = std::make_unique<WorkerOmbrelObject>();
    ombrel->installScriptObject(context.get());
    classes.push_back(std::move(ombrel));
    auto script = std::make_unique<WorkerBuiltinScript>(worker);
    script->install(context.get(), 0, nullptr);
    classes.push_back(std::move(script));
    auto debug = std::make_unique<WorkerDebugObject>(worker, setting.target);
    DebugScriptObject::install2(context.get(), debug.get());
    classes.push_back(std::move(debug));
    auto dwsys = std::make_unique<DWSysESClass>();
    dwsys->installScriptObject(context.get());
    classes.push_back(std::move(dwsys));
    for (const QString &directory : setting.loadPaths)
        context->globalClass->addToLoadPath(directory);
    if (setting.target)
        setting.target->installScriptObject(context.get());

    QStringList output;
    QString caption, failure;
    const bool ran = evaluateScriptIn(*context, text, output, caption, failure);
    if (context->stopped())
        throw HException(stoppedText());
    if (!ran)
        throw HException(failure);
    return output;
}

} // namespace ide::targetviews
