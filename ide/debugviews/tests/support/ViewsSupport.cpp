#include "ide/debugviews/tests/support/ViewsSupport.h"

#include "debugger/tests/DebuggerTestSupport.h"
#include "debugger/tests/FixtureSupport.h"

#include <gtest/gtest.h>

namespace views {

QString source(const QString &name)
{
    return QStringLiteral(DRAVO_SOURCE_DIR "/ide/debugviews/tests/data/views.") + name;
}

QString program(const QString &name)
{
    fixtures::Fixture f;
    f.name = QStringLiteral("debugviews-") + name;
    // The fixture builder reads sources below the debugger's test data.
    f.sources = {QStringLiteral("../../../ide/debugviews/tests/data/views.") + name};
    f.flags = {"-mcpu=cortex-m3", "-mthumb", "-O0", "-gdwarf-4", "-nostartfiles"};
    if (name == QLatin1String("cpp"))
        f.flags << "-fno-exceptions" << "-fno-rtti";
    f.linkFlags = {"-T", QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.ld")};
    return fixtures::build(f);
}

int lineOf(const QString &name, const QString &marker)
{
    return session::lineIn(source(name), marker);
}

StoppedSession::StoppedSession(const QString &name, const QString &marker, int arrival)
{
    const QString elf = program(name);
    if (elf.isEmpty())
        return;
    sim = std::make_unique<session::SimulatorDebugSession>("CortexM3", elf);
    const int line = lineOf(name, marker);
    EXPECT_GT(line, 0) << marker.toStdString();
    EXPECT_NE(sim->debugger.setBreakpoint(QString(), Path(source(name)), line, 0, false, false, "Stop", QString()),
              nullptr);
    stopped = sim->resume(true);
    for (int n = 1; stopped && n < arrival; ++n)
        stopped = sim->resume(false);
    EXPECT_TRUE(stopped) << "no stop at " << marker.toStdString();
    host.setDebugger(&sim->debugger);
    host.setTargetConnected(true);
    host.setState(DebugViewsHost::Stopped);
    host.setCall(0);
    setDebugViewsHost(&host);
}

StoppedSession::~StoppedSession()
{
    setDebugViewsHost(nullptr);
}

bool StoppedSession::next()
{
    stopped = sim && sim->resume(false);
    host.setCall(0);
    return stopped;
}

std::vector<session::StopRecord> askGdb(const QString &name, const QString &marker,
                                        const std::vector<QStringList> &commandsPerArrival)
{
    QStringList commands;
    for (const QStringList &list : commandsPerArrival)
        commands << QStringLiteral("continue") << list;
    const QString elf = program(name);
    if (elf.isEmpty())
        return {};
    return session::recordWithGdb(elf, session::cortexM3Board(),
                                  {QStringLiteral("break views.%1:%2").arg(name).arg(lineOf(name, marker))}, 0,
                                  commands);
}

QString digits(const QString &text)
{
    QString t = text.trimmed().toLower();
    QString sign;
    if (t.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        t = t.mid(1);
    }
    if (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0b")))
        t = t.mid(2);
    while (t.size() > 1 && t.startsWith(QLatin1Char('0')))
        t = t.mid(1);
    return sign + t;
}

} // namespace views
