#include "ide/targetviews/StaplPlayer.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/Seams.h"
#include "foundation/ServiceScope.h"
#include "target/stapl/STAPLParser.h"

namespace ide::targetviews {

namespace {

StaplPlayerHost defaultHost;
StaplPlayerHost *installedHost = nullptr;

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

void StaplLogPane::clear()
{
    pane().clear();
}

void StaplLogPane::beginGroup(const QString &text, int flags)
{
    pane().beginGroup(text, flags);
}

void StaplLogPane::endGroup(const QString &text)
{
    pane().endGroup(text);
}

void StaplLogPane::processOutput(const QString &line, bool fromStandardError)
{
    pane().processOutput(line, fromStandardError);
}

void StaplLogPane::addMessage(const QString &text)
{
    pane().addMessage(text);
}

void StaplLogPane::addMessage(const QString &text, int kind)
{
    pane().addMessage(text, kind);
}

void StaplLogPane::addError(const QString &text)
{
    pane().addError(text);
}

int StaplLogPane::errors() const
{
    return m_log ? m_log->errors() : 0;
}

void installStaplPlayer(ServiceScope &scope)
{
    auto pane = std::make_shared<StaplLogPane>();
    STAPLParser::setLog(pane.get());
    STAPLParser::setCurrentTargetInterface([] { return staplPlayerHost()->currentTarget(); });
    scope.atEnd([pane] {
        if (STAPLParser::log() == pane.get())
            STAPLParser::setLog(nullptr);
        STAPLParser::setCurrentTargetInterface({});
    });
}

} // namespace ide::targetviews
