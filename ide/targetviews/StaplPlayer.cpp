#include "ide/targetviews/StaplPlayer.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/Seams.h"
#include "foundation/ServiceScope.h"
#include "target/TargetWorker.h"
#include "target/stapl/STAPLParser.h"

#include <memory>

namespace ide::targetviews {

namespace {

StaplPlayerHost defaultHost;
StaplPlayerHost *installedHost = nullptr;

// The pane the installed player reports to (none outside installStaplPlayer's scope); a run out
// on a worker keeps it alive until the run's done.
std::shared_ptr<StaplLogPane> &installedPane()
{
    static std::shared_ptr<StaplLogPane> pane;
    return pane;
}

// A run on a worker is out (the player's syntax trees are the process's own: one run at a time).
bool runOut = false;
// The target that run drives, found here when it was asked for.
std::atomic<TargetInterface *> runTarget{nullptr};

} // namespace

StaplPlayerHost *staplPlayerHost()
{
    return installedHost ? installedHost : &defaultHost;
}

void setStaplPlayerHost(StaplPlayerHost *host)
{
    installedHost = host;
}

// The seam this file defines, for the start-up's wiring report.
DRAVO_SEAM("setStaplPlayerHost", "STAPL player",
           "Run Script on a STAPL program shows nothing: no \"STAPL Script\" pane, no errors, no PRINT output, and "
           "the program never reaches the current target",
           [] { return seams::derived(staplPlayerHost()); });

StaplLogPane::StaplLogPane() = default;

StaplLogPane::~StaplLogPane()
{
    if (STAPLParser::log() == this)
        STAPLParser::setLog(nullptr);
    if (m_log && !m_log->parent())
        delete m_log.data();
}

BuildLog &StaplLogPane::pane()
{
    if (!m_log) {
        m_log = new BuildLog(nullptr, "STAPL_Log");
        m_log->setParser(new STAPLDiagnosticParser);
        staplPlayerHost()->addLogPane(m_log, QStringLiteral("STAPL Script"));
    }
    return *m_log;
}

void StaplLogPane::onPane(std::function<void(BuildLog &)> fn)
{
    TargetWorker *worker = m_worker.load();
    if (!worker || !worker->onWorkerThread()) {
        fn(pane());
        return;
    }
    worker->toPostingThread([log = m_log, fn = std::move(fn)] {
        if (log)
            fn(*log);
    });
}

void StaplLogPane::beginRun(TargetWorker *worker)
{
    m_worker = worker;
}

void StaplLogPane::clear()
{
    m_errors = 0;
    onPane([](BuildLog &log) { log.clear(); });
}

void StaplLogPane::beginGroup(const QString &text, int flags)
{
    onPane([text, flags](BuildLog &log) { log.beginGroup(text, flags); });
}

void StaplLogPane::endGroup(const QString &text)
{
    onPane([text](BuildLog &log) { log.endGroup(text); });
}

void StaplLogPane::processOutput(const QString &line, bool fromStandardError)
{
    Bookmark bookmark;
    if (m_counter.parse(QString(), QString(), line, bookmark, fromStandardError)
        && bookmark.level() == Bookmark::Error)
        ++m_errors;
    onPane([line, fromStandardError](BuildLog &log) { log.processOutput(line, fromStandardError); });
}

void StaplLogPane::addMessage(const QString &text)
{
    onPane([text](BuildLog &log) { log.addMessage(text); });
}

void StaplLogPane::addMessage(const QString &text, int kind)
{
    onPane([text, kind](BuildLog &log) { log.addMessage(text, kind); });
}

void StaplLogPane::addError(const QString &text)
{
    ++m_errors;
    onPane([text](BuildLog &log) { log.addError(text); });
}

int StaplLogPane::errors() const
{
    return m_errors;
}

bool StaplLogPane::checkCancelled()
{
    TargetWorker *worker = m_worker.load();
    return worker && worker->stopAsked();
}

bool staplRunOut()
{
    return runOut;
}

bool runStaplScript(const QString &canonicalPath, const QString &text)
{
    if (!STAPLParser::isSTAPLPath(canonicalPath))
        return false;
    if (runOut) {
        staplPlayerHost()->showStatus(QStringLiteral("A STAPL program is running: stop it before running another"));
        return true;
    }
    const std::shared_ptr<StaplLogPane> pane = installedPane();
    if (!pane)
        return STAPLParser::runScript(canonicalPath, text);
    runTarget = staplPlayerHost()->currentTarget();
    runOut = true;
    // However the run ends (its done, or the worker gone first), the player is free again.
    struct RunEnd
    {
        explicit RunEnd(std::shared_ptr<StaplLogPane> p) : pane(std::move(p)) {}
        RunEnd(const RunEnd &) = delete;
        RunEnd &operator=(const RunEnd &) = delete;
        std::shared_ptr<StaplLogPane> pane;
        ~RunEnd()
        {
            pane->endRun();
            runOut = false;
            runTarget = nullptr;
        }
    };
    auto ended = std::make_shared<RunEnd>(pane);
    pane->makePane();
    StaplLogPane *log = pane.get();
    const StaplPlayerHost::Handed handed = staplPlayerHost()->toTargetWorker(
        [log, canonicalPath, text](TargetWorker &worker) {
            log->beginRun(&worker);
            struct End
            {
                StaplLogPane *log;
                ~End() { log->endRun(); }
            } end{log};
            STAPLParser::runScript(canonicalPath, text);
        },
        [ended] {});
    ended.reset();
    if (handed == StaplPlayerHost::Handed::Posted)
        return true;
    runOut = false;
    runTarget = nullptr;
    if (handed == StaplPlayerHost::Handed::Here)
        STAPLParser::runScript(canonicalPath, text);
    return true;
}

void installStaplPlayer(ServiceScope &scope)
{
    auto pane = std::make_shared<StaplLogPane>();
    installedPane() = pane;
    STAPLParser::setLog(pane.get());
    // A run on a worker drives the target it was asked for; the window's current one is asked
    // only on the window's thread.
    STAPLParser::setCurrentTargetInterface([] {
        TargetInterface *target = runTarget.load();
        return target ? target : staplPlayerHost()->currentTarget();
    });
    scope.atEnd([pane] {
        // A run still out keeps its log and hook until its done (the worker's end stops it).
        if (!runOut) {
            if (STAPLParser::log() == pane.get())
                STAPLParser::setLog(nullptr);
            STAPLParser::setCurrentTargetInterface({});
        }
        if (installedPane() == pane)
            installedPane().reset();
    });
}

} // namespace ide::targetviews
