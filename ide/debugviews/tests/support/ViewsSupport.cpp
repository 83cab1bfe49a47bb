/*
 * Builds small ARM test programs, runs them on the simulator to a marked source line and sets up a
 * DebugViewsHost over the stopped debugger. Each session object makes its own host the current one
 * at the end of its constructor and withdraws it in its destructor, so sessions must not overlap.
 * The same program and marker can also be run under GDB, and value texts can be brought to one
 * plain form.
 */
#include "ide/debugviews/tests/support/ViewsSupport.h"

#include "debugger/tests/DebuggerTestSupport.h"
#include "debugger/tests/FixtureSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

namespace views {

QString source(const QString &name)
{
    return QStringLiteral(DRAVO_SOURCE_DIR "/ide/debugviews/tests/data/views.") + name;
}

// The name is the extension of the views source: "c" builds views.c as the fixture debugviews-c.
// An empty result means there is no program, which the callers check for.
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

QString veneerProgram()
{
    fixtures::Fixture f;
    f.name = QStringLiteral("debugviews-veneer");
    f.sources = {QStringLiteral("session/veneer.c"), QStringLiteral("session/arm7_vectors.S")};
    f.flags = {"-mcpu=arm7tdmi", "-marm", "-mthumb-interwork", "-O0", "-g", "-nostartfiles"};
    f.linkFlags = {"-T", QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/arm7.ld")};
    return fixtures::build(f);
}

QString veneerSource()
{
    return QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/veneer.c");
}

int lineOf(const QString &name, const QString &marker)
{
    return session::lineIn(source(name), marker);
}

// Arrivals count from 1: with 3, resume(true) is followed by two resume(false) calls, and a run
// that does not stop ends the loop. If the build yields no program, the constructor returns early
// with sim null and the host not made current.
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

ThreadsSession::ThreadsSession()
{
    fixtures::Fixture f;
    f.name = QStringLiteral("debugviews-threads");
    f.sources = {QStringLiteral("../../../ide/debugviews/tests/data/threads.c")};
    f.flags = {"-mcpu=cortex-m3", "-mthumb", "-O0", "-gdwarf-4", "-nostartfiles"};
    f.linkFlags = {"-T", QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.ld")};
    const QString elf = fixtures::build(f);
    if (elf.isEmpty())
        return;
    const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/ide/debugviews/tests/data/threads.c");
    sim = std::make_unique<session::SimulatorDebugSession>("CortexM3", elf);
    const int line = session::lineIn(source, QStringLiteral("stop here"));
    EXPECT_NE(sim->debugger.setBreakpoint(QString(), Path(source), line, 0, false, false, "Stop", QString()), nullptr);
    stopped = sim->resume(true);
    EXPECT_TRUE(stopped) << "no stop in inner()";
    host.setDebugger(&sim->debugger);
    host.setTargetConnected(true);
    host.setState(DebugViewsHost::Stopped);
    host.setCall(0);
    setDebugViewsHost(&host);
}

// The destructor body runs before the members are destroyed, so the current host is withdrawn
// while it still exists.
ThreadsSession::~ThreadsSession()
{
    setDebugViewsHost(nullptr);
}

// Reads the parked task's registers from simulated memory as hex words. It dereferences sim, so
// the build must have succeeded.
QStringList ThreadsSession::savedRegisters()
{
    // struct tcb: name, priority, state, then regs[17]; the parked task is tasks[1].
    const unsigned tasks = sim->symbol("tasks");
    // A record is 12 + 68 = 80 bytes, so the registers of tasks[1] run from tasks + 92 to tasks +
    // 156.
    const unsigned recordSize = 3 * 4 + 17 * 4;
    QStringList words;
    for (unsigned i = 0; i < 17; ++i)
        words << QStringLiteral("0x%1").arg(sim->sim.word(tasks + recordSize + 12 + 4 * i), 0, 16);
    return words;
}

// Writes the script with the saved registers pasted in as the worker array, so the session must be
// stopped first. Id 7 gets that array from getregs, 'saved' passes it directly in place of an id,
// and id 8 gets only three words to provoke the refusal. Priorities 10 and 9 tell a numeric sort
// from a text sort.
QString ThreadsSession::script(const QString &dir)
{
    const QString path = dir + QStringLiteral("/threads.js");
    dravo::test::writeFile(path, QStringLiteral(
        "var worker = [%1];\n"
        "function init() { Threads.setColumns('Name', 'Priority', 'State', 'Id'); Threads.setSortByNumber('Priority'); }\n"
        "function update() {\n"
        "  Threads.clear();\n"
        "  Threads.newqueue('Ready');\n"
        "  Threads.add('main', 10, 'executing', 0);\n"
        "  Threads.add('worker', 9, 'runnable', 7);\n"
        "  Threads.newqueue('Waiting');\n"
        "  Threads.add('saved', 2, 'waiting', worker);\n"
        "  Threads.add('short', 3, 'waiting on a queue', 8);\n"
        "}\n"
        "function getregs(id) { return id == 7 ? worker : [1, 2, 3]; }\n"
        "function gettls(id) { return id == null ? '&tasks[0]' : '&tasks[' + (id == 7 ? 1 : 0) + ']'; }\n")
                                         .arg(savedRegisters().join(QStringLiteral(", ")))
                                         .toUtf8());
    return path;
}

StoppedSession::~StoppedSession()
{
    setDebugViewsHost(nullptr);
}

// Leaves the host's state alone, so the caller sets Running and Stopped around it. Call 0 is
// selected again even if the run fails.
bool StoppedSession::next()
{
    stopped = sim && sim->resume(false);
    host.setCall(0);
    return stopped;
}

// Each inner list holds the commands for one arrival and is preceded by its own continue: {a, b},
// {c} becomes continue, a, b, continue, c.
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

// Drops the base prefix and leading zeros but keeps the sign: " -0x001F" becomes "-1f". The base
// itself is lost, so "0x10" and "10" give the same text.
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
    // Stops at one character, so "0x00" becomes "0" and not an empty text.
    while (t.size() > 1 && t.startsWith(QLatin1Char('0')))
        t = t.mid(1);
    return sign + t;
}

} // namespace views
