// The STAPL player in the IDE: where a run reports, the pane "STAPL Script" of the output window
// (a build log with the player's diagnostic parser, made at the first run and kept; each run
// clears it), and the target a run drives, the main window's current one.
//
// What the player asks of the main window (the pane added to the output window and shown, the
// current target) is a host the start-up installs with the player's hooks (installStaplPlayer);
// until then a run reports nowhere a user sees and finds no target.
#pragma once

#include "target/stapl/STAPLLog.h"

#include <QPointer>
#include <QString>

class BuildLog;
class ServiceScope;
class TargetInterface;

namespace ide::targetviews {

class StaplPlayerHost
{
public:
    virtual ~StaplPlayerHost() = default;
    // The log added to the output window under the caption (its locate and messages reaching the
    // window), the output window switched to it and shown.
    virtual void addLogPane(BuildLog *log, const QString &caption)
    {
        Q_UNUSED(log);
        Q_UNUSED(caption);
    }
    // The target a run drives (null: none).
    virtual TargetInterface *currentTarget() const { return nullptr; }
};

// The installed host, else one answering the defaults.
StaplPlayerHost *staplPlayerHost();
void setStaplPlayerHost(StaplPlayerHost *host);

// The player's log over a build log pane, made at its first use (a run's first call).
class StaplLogPane : public STAPLLog
{
public:
    StaplLogPane();
    ~StaplLogPane() override;

    void clear() override;
    void beginGroup(const QString &text, int flags) override;
    void endGroup(const QString &text) override;
    void processOutput(const QString &line, bool fromStandardError) override;
    void addMessage(const QString &text) override;
    void addMessage(const QString &text, int kind) override;
    void addError(const QString &text) override;
    int errors() const override;

    // The pane's log (null before the first run).
    BuildLog *log() const { return m_log; }

private:
    BuildLog &pane();
    // The output window adopts it; a log no window took is the pane's own.
    QPointer<BuildLog> m_log;
};

// The player reports to the pane and drives the host's current target, for the scope's life.
void installStaplPlayer(ServiceScope &scope);

} // namespace ide::targetviews
