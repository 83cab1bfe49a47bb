// Breakpoint conditions on the simulator target against gdb-multiarch on qemu-system-arm over
// the same ELF file (the primes loop of the hello-serve example, at -O0 and at -O1 where
// isPrime is inlined into main): "break <call line> if <condition>" stops at the same hits
// with the same n as gdb's, then at the end; a condition with an ignore count counts only the
// hits where the condition holds (N of them ignored, the next one stops, the count reloads);
// a condition that does not parse is refused when set and leaves the breakpoint as it was; one
// that cannot be evaluated at a hit stops the program there and says why.
#include "arm/target/DebuggerBreakpointFailure.h"
#include "debugger/ExpressionContext.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/DebuggerTestSupport.h"
#include "debugger/tests/FixtureSupport.h"
#include "debugger/tests/SessionSupport.h"
#include "target/DebuggerBreakpoint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace session;

namespace {

const QString source = QStringLiteral(DRAVO_TEST_DATA "/session/inlinedstep.c");

QString primesProgram(const char *level)
{
    fixtures::Fixture f;
    f.name = QStringLiteral("session-inlinedstep") + QString::fromLatin1(level);
    f.sources = {QStringLiteral("session/inlinedstep.c"), QStringLiteral("session/outermost_start.S")};
    f.flags = {"-mcpu=cortex-m3", "-mthumb", QString::fromLatin1(level), "-g", "-nostartfiles"};
    f.linkFlags = {"-T", QStringLiteral(DRAVO_TEST_DATA "/session/cm3.ld")};
    return fixtures::build(f);
}

// The n the loop calls record with: the primes below 50.
std::vector<int> primes()
{
    std::vector<int> out;
    for (int n = 2; n < 50; ++n) {
        bool prime = true;
        for (int d = 2; d * d <= n; ++d)
            prime = prime && n % d != 0;
        if (prime)
            out.push_back(n);
    }
    return out;
}

struct Stop {
    QString where; // function:line
    QString n;     // the value of n there, empty at the end
    bool operator==(const Stop &o) const { return where == o.where && n == o.n; }
};

std::string text(const std::vector<Stop> &stops)
{
    QStringList out;
    for (const Stop &s : stops)
        out << s.where + (s.n.isEmpty() ? QString() : QStringLiteral(" n=") + s.n);
    return out.join(QStringLiteral(", ")).toStdString();
}

struct Session : SimulatorDebugSession {
    explicit Session(const QString &elf) : SimulatorDebugSession("CortexM3", elf) {}
    QString value(const QString &expression)
    {
        ExpressionContext where;
        where.frame = debugger.getFrame(0);
        ExpressionType v;
        if (!debugger.evaluateExpression(where, expression, v))
            return QStringLiteral("error ") + debugger.evaluationError();
        v.evaluate();
        return v.toStr(10, false, false, nullptr);
    }
    // Where the program stands: function:line of frame 0, and n when that is not exit_with.
    Stop here()
    {
        const std::vector<FrameRecord> frames = framesOf(debugger);
        if (frames.empty())
            return {QStringLiteral("?"), QString()};
        const QString function = bareName(frames.front().function);
        if (function == QLatin1String("exit_with"))
            return {function, QString()};
        return {function + QLatin1Char(':') + QString::number(frames.front().line), value(QStringLiteral("n"))};
    }
        // As resume, with polls enough for the hits a condition lets go on (each poll lets one
    // go on at most).
    bool proceed(bool first)
    {
        bool stopped = first ? debugger.start(QString(), false) : (debugger.go(), false);
        for (int polls = 0; !stopped && polls < 1000; ++polls)
            stopped = debugger.isStopped();
        return stopped;
    }
    // The stops up to the end (at most `limit`).
    std::vector<Stop> run(size_t limit)
    {
        std::vector<Stop> stops;
        for (bool first = true; stops.size() < limit; first = false) {
            if (!proceed(first))
                break;
            stops.push_back(here());
            if (stops.back().n.isEmpty())
                break;
        }
        return stops;
    }
    DebuggerBreakpoint *breakAtLine(int line)
    {
        return debugger.setBreakpoint(QString(), Path(source), line, 0, false, false, QStringLiteral("Stop"), QString());
    }
    DebuggerBreakpoint *breakAtEnd()
    {
        return debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("exit_with"), QString(), 0, false, false,
                                      QStringLiteral("Stop"), QString());
    }
};

// gdb's stops for "break <line> if <condition>" and a breakpoint at the end, continued over the
// `hits` stops the condition gives and once more to the end.
std::vector<Stop> gdbStops(const QString &elf, int line, const QString &condition, size_t hits)
{
    QStringList steps;
    for (size_t i = 0; i < hits; ++i)
        steps << QStringLiteral("print n") << QStringLiteral("continue");
    const std::vector<StopRecord> records = recordWithGdb(
        elf, cortexM3Board(), {QStringLiteral("break inlinedstep.c:%1 if %2").arg(line).arg(condition),
                               QStringLiteral("break exit_with")}, 1, steps);
    std::vector<Stop> stops;
    for (const StopRecord &r : records) {
        if (r.frames.empty())
            continue;
        const QString function = r.frames.front().function;
        Stop s{function == QLatin1String("exit_with")
                   ? function
                   : function + QLatin1Char(':') + QString::number(r.frames.front().line),
               QString()};
        if (!r.values.isEmpty())
            s.n = r.values.front();
        stops.push_back(s);
    }
    return stops;
}

struct ConditionCase {
    const char *condition;
    std::function<bool(int)> holds; // for the primes: how many hits gdb makes
};

const ConditionCase conditionCases[] = {
    {"n == 13", [](int n) { return n == 13; }},
    {"n > 40", [](int n) { return n > 40; }},
    {"n % 10 == 3 || n == 2", [](int n) { return n % 10 == 3 || n == 2; }},
    {"(n & 1) == 0 && n != 2", [](int) { return false; }}, // never: only 2 is even
    {"count >= 12", [](int n) { return n >= 41; }},         // the global: 12 primes recorded before 41
};

} // namespace

TEST(ConditionalBreakpoint, StopsWhereGdbsConditionHoldsWithGdbsValues)
{
    RegisterModel model(false);
    const int call = lineIn(source, "record(n);");
    ASSERT_GT(call, 0);
    for (const char *level : {"-O0", "-O1"}) {
        SCOPED_TRACE(level);
        const QString elf = primesProgram(level);
        ASSERT_FALSE(elf.isEmpty());
        for (const ConditionCase &c : conditionCases) {
            SCOPED_TRACE(c.condition);
            size_t hits = 0;
            for (int n : primes())
                hits += c.holds(n) ? 1 : 0;
            const std::vector<Stop> theirs = gdbStops(elf, call, QString::fromLatin1(c.condition), hits);
            ASSERT_EQ(theirs.size(), hits + 1) << text(theirs);
            ASSERT_TRUE(theirs.back().where.startsWith(QLatin1String("exit_with"))) << text(theirs);

            Session s(elf);
            DebuggerBreakpoint *b = s.breakAtLine(call);
            ASSERT_NE(b, nullptr);
            s.debugger.setBreakpointCondition(b, QString::fromLatin1(c.condition));
            EXPECT_EQ(s.debugger.breakpointCondition(b), QString::fromLatin1(c.condition));
            ASSERT_NE(s.breakAtEnd(), nullptr);
            const std::vector<Stop> ours = s.run(theirs.size() + 2);
            EXPECT_EQ(text(ours), text(theirs));
            EXPECT_TRUE(s.helper.lines.isEmpty()) << s.helper.lines.join('\n').toStdString();
        }
    }
}

// gdb's ignore count on a conditional breakpoint counts the hits where the condition holds:
// "ignore 1 2" on "break ... if n > 20" skips 23 and 29 and stops at 31. Ours reloads the
// count after each stop, so every third such hit stops: 31, then 43.
TEST(ConditionalBreakpoint, IgnoreCountCountsTheHitsWhereTheConditionHolds)
{
    RegisterModel model(false);
    const int call = lineIn(source, "record(n);");
    ASSERT_GT(call, 0);
    const QString elf = primesProgram("-O1");
    ASSERT_FALSE(elf.isEmpty());
    const QStringList steps = {QStringLiteral("print n"), QStringLiteral("continue")};
    // gdb: its first stop with the count, and every hit where the condition holds without one.
    const std::vector<StopRecord> counted = recordWithGdb(
        elf, cortexM3Board(), {QStringLiteral("break inlinedstep.c:%1 if n > 20").arg(call)}, 0,
        {QStringLiteral("ignore 1 2"), QStringLiteral("continue"), QStringLiteral("print n")});
    ASSERT_FALSE(counted.empty());
    ASSERT_FALSE(counted.back().values.isEmpty());
    const QString firstCounted = counted.back().values.front();
    std::vector<int> truths;
    for (int n : primes())
        if (n > 20)
            truths.push_back(n);
    const std::vector<Stop> all = gdbStops(elf, call, QStringLiteral("n > 20"), truths.size());
    ASSERT_EQ(all.size(), truths.size() + 1) << text(all);
    EXPECT_EQ(firstCounted, all[2].n) << "gdb's ignore 2 does not stop at the third hit where n > 20";
    // Ours: the third, the sixth, ... of gdb's hits, then the end.
    std::vector<Stop> expected;
    for (size_t i = 2; i + 1 < all.size(); i += 3)
        expected.push_back(all[i]);
    expected.push_back(all.back());

    Session s(elf);
    DebuggerBreakpoint *b =
        s.debugger.setBreakpoint(QString(), Path(source), call, 2, false, false, QStringLiteral("Stop"), QString());
    ASSERT_NE(b, nullptr);
    s.debugger.setBreakpointCondition(b, QStringLiteral("n > 20"));
    ASSERT_NE(s.breakAtEnd(), nullptr);
    EXPECT_EQ(text(s.run(expected.size() + 2)), text(expected));

    // Without the condition again the target counts every hit: the third prime (5), then the
    // sixth (13).
    Session plain(elf);
    b = plain.debugger.setBreakpoint(QString(), Path(source), call, 2, false, false, QStringLiteral("Stop"), QString());
    ASSERT_NE(b, nullptr);
    plain.debugger.setBreakpointCondition(b, QStringLiteral("n > 20"));
    plain.debugger.setBreakpointCondition(b, QString());
    EXPECT_EQ(plain.debugger.breakpointCondition(b), QString());
    ASSERT_NE(plain.breakAtEnd(), nullptr);
    const std::vector<Stop> firstTwo = plain.run(2);
    ASSERT_EQ(firstTwo.size(), 2u);
    EXPECT_EQ(firstTwo[0].n, QStringLiteral("5"));
    EXPECT_EQ(firstTwo[1].n, QStringLiteral("13"));
}

// A condition that does not parse is refused with the parser's reason (gdb: "A syntax error in
// expression, near `'.") and the breakpoint keeps its old condition; one that cannot be
// evaluated at a hit (a division by zero there) stops the program at that hit and says why
// (gdb: "Error in testing condition for breakpoint 1: Division by zero").
TEST(ConditionalBreakpoint, BadConditionsAreRefusedOrStopAndSayWhy)
{
    RegisterModel model(false);
    const int call = lineIn(source, "record(n);");
    ASSERT_GT(call, 0);
    const QString elf = primesProgram("-O0");
    ASSERT_FALSE(elf.isEmpty());
    Session s(elf);
    DebuggerBreakpoint *b = s.breakAtLine(call);
    ASSERT_NE(b, nullptr);
    s.debugger.setBreakpointCondition(b, QStringLiteral("n == 13"));
    for (const char *bad : {"n ==", "n == 13 )", "(n"}) {
        SCOPED_TRACE(bad);
        try {
            s.debugger.setBreakpointCondition(b, QString::fromLatin1(bad));
            ADD_FAILURE() << "accepted";
        } catch (const DebuggerBreakpointFailure &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("syntax error"))
                        || e.message().contains(QLatin1String("expected")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(bad))) << e.message().toStdString();
        }
        EXPECT_EQ(s.debugger.breakpointCondition(b), QStringLiteral("n == 13"));
    }
    ASSERT_TRUE(s.proceed(true));
    EXPECT_EQ(s.here().n, QStringLiteral("13"));

    Session failing(elf);
    b = failing.breakAtLine(call);
    ASSERT_NE(b, nullptr);
    failing.debugger.setBreakpointCondition(b, QStringLiteral("100 / (n - 17) == 1000"));
    ASSERT_TRUE(failing.proceed(true));
    // False up to 13; the hit with n 17 divides by zero.
    EXPECT_EQ(failing.here().n, QStringLiteral("17"));
    ASSERT_EQ(failing.helper.lines.size(), 1) << failing.helper.lines.join('\n').toStdString();
    EXPECT_TRUE(failing.helper.lines.front().contains(QLatin1String("Error in testing the breakpoint condition")));
    EXPECT_TRUE(failing.helper.lines.front().contains(QLatin1String("100 / (n - 17) == 1000")))
        << failing.helper.lines.front().toStdString();
}

namespace {

// Where the debugger's evaluations ran: the evaluation watch's counts.
std::thread::id evaluatingThread;
std::atomic<int> evaluationsHere{0};
std::atomic<int> evaluationsElsewhere{0};

void countEvaluation()
{
    if (std::this_thread::get_id() == evaluatingThread)
        ++evaluationsHere;
    else
        ++evaluationsElsewhere;
}

// The target's side as a worker makes it over a probe: each operation on another thread than
// the test's, one at a time.
void onWorker(const std::function<void()> &op)
{
    std::thread worker(op);
    worker.join();
}

// Runs the session to its next stop as the IDE does over a probe: the worker starts or resumes
// the program and polls it; a stop at conditional breakpoints comes back undecided, its
// conditions are evaluated on the test's thread, and the worker lets the program go on or
// finishes the stop.
bool proceedOverWorker(Session &s, bool first)
{
    bool stopped = false;
    onWorker([&] { stopped = first ? s.debugger.start(QString(), false) : (s.debugger.go(), false); });
    for (int polls = 0; polls < 1000; ++polls) {
        if (stopped && !s.debugger.stopAwaitsConditions())
            return true;
        if (stopped) {
            const bool declined = s.debugger.conditionsDeclineStop();
            onWorker([&] { stopped = s.debugger.settleConditionStop(declined); });
            continue;
        }
        onWorker([&] { stopped = s.debugger.isStopped(); });
    }
    return stopped && !s.debugger.stopAwaitsConditions();
}

} // namespace

// A stop's conditions decided on the thread that evaluates while another polls the target (the
// IDE over a probe): the stops, with their values, are gdb's, with the ignore count counted over
// the hits where the condition holds, and the debugger never evaluates on the polling thread.
// Polled the other way (the conditions decided where the target is polled) the watch sees the
// polling thread evaluate.
TEST(ConditionalBreakpoint, ConditionsDecidedWhereTheViewsEvaluateStopWhereGdbsHold)
{
    RegisterModel model(false);
    const int call = lineIn(source, "record(n);");
    ASSERT_GT(call, 0);
    const QString elf = primesProgram("-O1");
    ASSERT_FALSE(elf.isEmpty());
    evaluatingThread = std::this_thread::get_id();
    ARMDebugger::setEvaluationWatch(&countEvaluation);
    struct Unwatch {
        ~Unwatch() { ARMDebugger::setEvaluationWatch(nullptr); }
    } unwatch;
    const auto runOver = [&](Session &s, size_t limit) {
        std::vector<Stop> stops;
        for (bool first = true; stops.size() < limit; first = false) {
            if (!proceedOverWorker(s, first))
                break;
            stops.push_back(s.here());
            if (stops.back().n.isEmpty())
                break;
        }
        return stops;
    };
    for (const ConditionCase &c : conditionCases) {
        SCOPED_TRACE(c.condition);
        size_t hits = 0;
        for (int n : primes())
            hits += c.holds(n) ? 1 : 0;
        const std::vector<Stop> theirs = gdbStops(elf, call, QString::fromLatin1(c.condition), hits);
        ASSERT_EQ(theirs.size(), hits + 1) << text(theirs);

        Session s(elf);
        s.debugger.setConditionsDecidedElsewhere(true);
        DebuggerBreakpoint *b = s.breakAtLine(call);
        ASSERT_NE(b, nullptr);
        s.debugger.setBreakpointCondition(b, QString::fromLatin1(c.condition));
        ASSERT_NE(s.breakAtEnd(), nullptr);
        evaluationsHere = 0;
        evaluationsElsewhere = 0;
        EXPECT_EQ(text(runOver(s, theirs.size() + 2)), text(theirs));
        EXPECT_GT(evaluationsHere.load(), int(primes().size())) << "each hit's condition evaluated here";
        EXPECT_EQ(evaluationsElsewhere.load(), 0) << "evaluated on the polling thread";
        EXPECT_TRUE(s.helper.lines.isEmpty()) << s.helper.lines.join('\n').toStdString();
    }

    // The ignore count: every third hit where n > 20 (as IgnoreCountCountsTheHitsWhereTheConditionHolds).
    std::vector<int> truths;
    for (int n : primes())
        if (n > 20)
            truths.push_back(n);
    const std::vector<Stop> all = gdbStops(elf, call, QStringLiteral("n > 20"), truths.size());
    ASSERT_EQ(all.size(), truths.size() + 1) << text(all);
    std::vector<Stop> expected;
    for (size_t i = 2; i + 1 < all.size(); i += 3)
        expected.push_back(all[i]);
    expected.push_back(all.back());
    Session counted(elf);
    counted.debugger.setConditionsDecidedElsewhere(true);
    DebuggerBreakpoint *b =
        counted.debugger.setBreakpoint(QString(), Path(source), call, 2, false, false, QStringLiteral("Stop"), QString());
    ASSERT_NE(b, nullptr);
    counted.debugger.setBreakpointCondition(b, QStringLiteral("n > 20"));
    ASSERT_NE(counted.breakAtEnd(), nullptr);
    EXPECT_EQ(text(runOver(counted, expected.size() + 2)), text(expected));

    // A stop asked for while the conditions are decided stands, though they decline it.
    Session asked(elf);
    asked.debugger.setConditionsDecidedElsewhere(true);
    b = asked.breakAtLine(call);
    ASSERT_NE(b, nullptr);
    asked.debugger.setBreakpointCondition(b, QStringLiteral("n == 47"));
    bool stopped = false;
    onWorker([&] { stopped = asked.debugger.start(QString(), false); });
    for (int polls = 0; !stopped && polls < 1000; ++polls)
        onWorker([&] { stopped = asked.debugger.isStopped(); });
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(asked.debugger.stopAwaitsConditions());
    const bool declined = asked.debugger.conditionsDeclineStop();
    EXPECT_TRUE(declined) << "n is 2 at the first hit";
    onWorker([&] {
        asked.debugger.stop();
        stopped = asked.debugger.settleConditionStop(declined);
    });
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(asked.debugger.stopAwaitsConditions());
    EXPECT_EQ(asked.here().n, QStringLiteral("2"));

    // The breakpoint taken out while its stop waits for the decision (its condition typed
    // again, its row deleted): the program goes on, here to the end.
    Session removed(elf);
    removed.debugger.setConditionsDecidedElsewhere(true);
    b = removed.breakAtLine(call);
    ASSERT_NE(b, nullptr);
    removed.debugger.setBreakpointCondition(b, QStringLiteral("n == 47"));
    ASSERT_NE(removed.breakAtEnd(), nullptr);
    stopped = false;
    onWorker([&] { stopped = removed.debugger.start(QString(), false); });
    for (int polls = 0; !stopped && polls < 1000; ++polls)
        onWorker([&] { stopped = removed.debugger.isStopped(); });
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(removed.debugger.stopAwaitsConditions());
    onWorker([&] { removed.debugger.clearBreakpoint(b); });
    const bool gone = removed.debugger.conditionsDeclineStop();
    EXPECT_TRUE(gone);
    onWorker([&] { stopped = removed.debugger.settleConditionStop(gone); });
    EXPECT_FALSE(stopped);
    for (int polls = 0; !stopped && polls < 1000; ++polls)
        onWorker([&] { stopped = removed.debugger.isStopped(); });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(removed.here().where, QStringLiteral("exit_with"));

    // Decided where the target is polled, the polling thread evaluates: the watch sees it.
    Session polled(elf);
    b = polled.breakAtLine(call);
    ASSERT_NE(b, nullptr);
    polled.debugger.setBreakpointCondition(b, QStringLiteral("n == 13"));
    evaluationsElsewhere = 0;
    ASSERT_TRUE(proceedOverWorker(polled, true));
    EXPECT_EQ(polled.here().n, QStringLiteral("13"));
    EXPECT_GT(evaluationsElsewhere.load(), 0);
}

// A step over a call in which a conditional breakpoint is hit, over a probe: the stop comes
// back undecided, its condition is evaluated on the thread that evaluates, and the worker then
// goes on with the step (the condition false) or finishes the stop, building the frames, which
// ends the step (true). The steps end where gdb's "next" ends, and the watch sees nothing
// evaluated on the worker's thread, neither for the stop that stands nor for the step that goes on.
TEST(ConditionalBreakpoint, AStepOverAConditionalBreakpointEndsOrGoesOnAsGdbsNextAndEvaluatesNothingOnTheWorker)
{
    RegisterModel model(false);
    const int call = lineIn(source, "record(n);");
    const int body = lineIn(source, "found[count++ & 15] = n;");
    ASSERT_GT(call, 0);
    ASSERT_GT(body, 0);
    const QString elf = primesProgram("-O1");
    ASSERT_FALSE(elf.isEmpty());
    evaluatingThread = std::this_thread::get_id();
    ARMDebugger::setEvaluationWatch(&countEvaluation);
    struct Unwatch {
        ~Unwatch() { ARMDebugger::setEvaluationWatch(nullptr); }
    } unwatch;
    // The step as the IDE makes it over a probe: the worker steps and polls; an undecided stop's
    // conditions are evaluated here, and the worker goes on or finishes the stop.
    const auto stepOverWorker = [](Session &s) {
        bool stopped = false;
        onWorker([&] { s.debugger.stepover(false); });
        for (int polls = 0; polls < 1000; ++polls) {
            if (stopped && !s.debugger.stopAwaitsConditions())
                return true;
            if (stopped) {
                const bool declined = s.debugger.conditionsDeclineStop();
                onWorker([&] { stopped = s.debugger.settleConditionStop(declined); });
                continue;
            }
            onWorker([&] { stopped = s.debugger.isStopped(); });
        }
        return stopped && !s.debugger.stopAwaitsConditions();
    };
    // The call's breakpoint stops at n == 13; record's breakpoint has the case's condition.
    for (const char *inRecord : {"n == 13", "count == 5", "n == 17", "n == 2"}) {
        SCOPED_TRACE(inRecord);
        const std::vector<StopRecord> records = recordWithGdb(
            elf, cortexM3Board(),
            {QStringLiteral("break inlinedstep.c:%1 if n == 13").arg(call),
             QStringLiteral("break inlinedstep.c:%1 if %2").arg(body).arg(QString::fromLatin1(inRecord)),
             QStringLiteral("break exit_with")},
            1, {QStringLiteral("print n"), QStringLiteral("next"), QStringLiteral("print n"), QStringLiteral("next"),
                QStringLiteral("print n")});
        std::vector<Stop> theirs;
        for (const StopRecord &r : records) {
            if (r.frames.empty())
                continue;
            theirs.push_back({r.frames.front().function + QLatin1Char(':') + QString::number(r.frames.front().line),
                              r.values.isEmpty() ? QString() : r.values.front()});
        }
        ASSERT_EQ(theirs.size(), 3u) << text(theirs);

        Session s(elf);
        s.debugger.setConditionsDecidedElsewhere(true);
        DebuggerBreakpoint *atCall = s.breakAtLine(call);
        DebuggerBreakpoint *inBody = s.breakAtLine(body);
        ASSERT_NE(atCall, nullptr);
        ASSERT_NE(inBody, nullptr);
        s.debugger.setBreakpointCondition(atCall, QStringLiteral("n == 13"));
        s.debugger.setBreakpointCondition(inBody, QString::fromLatin1(inRecord));
        ASSERT_NE(s.breakAtEnd(), nullptr);
        evaluationsHere = 0;
        evaluationsElsewhere = 0;
        std::vector<Stop> ours;
        if (proceedOverWorker(s, true))
            ours.push_back(s.here());
        for (int step = 0; step < 2 && ours.size() == size_t(step + 1); ++step)
            if (stepOverWorker(s))
                ours.push_back(s.here());
        EXPECT_EQ(text(ours), text(theirs));
        EXPECT_GT(evaluationsHere.load(), 0);
        EXPECT_EQ(evaluationsElsewhere.load(), 0) << "evaluated on the worker's thread";
        EXPECT_TRUE(s.helper.lines.isEmpty()) << s.helper.lines.join('\n').toStdString();
    }

    // The watch covers the step's hits: with the conditions decided where the target is polled,
    // it sees the worker evaluate record's condition during the step.
    Session polled(elf);
    DebuggerBreakpoint *atCall = polled.breakAtLine(call);
    DebuggerBreakpoint *inBody = polled.breakAtLine(body);
    ASSERT_NE(atCall, nullptr);
    ASSERT_NE(inBody, nullptr);
    polled.debugger.setBreakpointCondition(atCall, QStringLiteral("n == 13"));
    polled.debugger.setBreakpointCondition(inBody, QStringLiteral("n == 17"));
    ASSERT_TRUE(proceedOverWorker(polled, true));
    EXPECT_EQ(polled.here().where, QStringLiteral("main:%1").arg(call));
    evaluationsElsewhere = 0;
    ASSERT_TRUE(stepOverWorker(polled));
    EXPECT_EQ(polled.here().where, QStringLiteral("main:%1").arg(lineIn(source, "for (int n = 2; n < 50; ++n)")));
    EXPECT_GT(evaluationsElsewhere.load(), 0);
}

namespace {

QString scopeSource()
{
    return QStringLiteral(DRAVO_TEST_DATA "/session/conditionscope.c");
}

QString scopeProgram(const char *level)
{
    fixtures::Fixture f;
    f.name = QStringLiteral("session-conditionscope") + QString::fromLatin1(level);
    f.sources = {QStringLiteral("session/conditionscope.c"), QStringLiteral("session/outermost_start.S")};
    f.flags = {"-mcpu=cortex-m3", "-mthumb", QString::fromLatin1(level), "-g", "-nostartfiles"};
    f.linkFlags = {"-T", QStringLiteral(DRAVO_TEST_DATA "/session/cm3.ld")};
    return fixtures::build(f);
}

// What gdb says to "break <place> if <condition>" on the program (no target needed): empty when
// it makes the breakpoint, else its error.
QString gdbRefusal(const QString &elf, const QString &place, const QString &condition)
{
    const fixtures::Run r = fixtures::run(
        QStringLiteral("gdb-multiarch"),
        {QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-ex"),
         QStringLiteral("break %1 if %2").arg(place, condition), elf});
    EXPECT_NE(r.exitCode, -1) << "gdb-multiarch is missing";
    const QString all = QString::fromUtf8(r.out + r.err);
    if (all.contains(QLatin1String("Breakpoint 1 at")))
        return QString();
    return all.trimmed();
}

} // namespace

// With the program's symbols, the names of a condition are checked when it is set, in the scope
// of the breakpoint's place: a block's locals, the function's parameters and statics, the file's
// statics, globals and enumerators are known; another function's locals, and names nothing
// declares, are refused there with gdb's words (where gdb's "break ... if" refuses them too),
// and the breakpoint keeps the condition it had. At -O0 and at -O1, where weigh is inlined
// into tally and its line's scope is weigh's.
TEST(ConditionalBreakpoint, NamesAreCheckedInTheBreakpointsScopeWhenSet)
{
    RegisterModel model(false);
    const QString source = scopeSource();
    struct Place {
        const char *marker; // a line marker, or a function name
        std::vector<const char *> conditions;
    };
    const Place places[] = {
        {"tally-loop",
         {"step < k", "piece == 2", "calls > 1", "hidden == 0", "total > 0", "state == busy", "k > idle",
          "round == 1", "nosuch == 1", "step == nosuch", "sum > 0", "(char)step == 1 && sizeof(total) == 4",
          "state == busy ? total : nosuch"}},
        {"weigh-body", {"w == 1", "hidden == 0", "total > 2", "k == 3", "step == 1", "calls == 1"}},
        {"tally-return", {"calls == 2", "k == 2", "piece == 0", "main == 0"}},
        {"main-call", {"round == 2", "sum > 1", "k == 1", "calls == 1"}},
        {"tally", {"k == 2", "calls == 0", "step == 0", "round == 1"}},
    };
    int refused = 0, accepted = 0;
    for (const char *level : {"-O0", "-O1"}) {
        SCOPED_TRACE(level);
        const QString elf = scopeProgram(level);
        ASSERT_FALSE(elf.isEmpty());
        Session s(elf);
        for (const Place &p : places) {
            SCOPED_TRACE(p.marker);
            const int line = QByteArray(p.marker).contains('-') ? lineIn(source, p.marker) : 0;
            const QString place = line ? QStringLiteral("conditionscope.c:%1").arg(line) : QString::fromLatin1(p.marker);
            DebuggerBreakpoint *b =
                line ? s.debugger.setBreakpoint(QString(), Path(source), line, 0, false, false, QStringLiteral("Stop"),
                                                QString())
                     : s.debugger.setBreakpoint(ExpressionContext{}, QString::fromLatin1(p.marker), QString(), 0, false,
                                                false, QStringLiteral("Stop"), QString());
            ASSERT_NE(b, nullptr);
            s.debugger.setBreakpointCondition(b, QStringLiteral("1"));
            for (const char *condition : p.conditions) {
                SCOPED_TRACE(condition);
                const QString theirs = gdbRefusal(elf, place, QString::fromLatin1(condition));
                QString ours;
                try {
                    s.debugger.setBreakpointCondition(b, QString::fromLatin1(condition));
                } catch (const DebuggerBreakpointFailure &e) {
                    ours = e.message();
                }
                if (theirs.isEmpty()) {
                    ++accepted;
                    EXPECT_EQ(ours, QString());
                    EXPECT_EQ(s.debugger.breakpointCondition(b), QString::fromLatin1(condition));
                } else {
                    ++refused;
                    // gdb: No symbol "round" in current context.
                    EXPECT_TRUE(theirs.startsWith(QLatin1String("No symbol \""))) << theirs.toStdString();
                    EXPECT_EQ(ours, QStringLiteral("Error in the breakpoint condition \"%1\": %2")
                                        .arg(QString::fromLatin1(condition), theirs));
                    EXPECT_NE(s.debugger.breakpointCondition(b), QString::fromLatin1(condition));
                }
            }
            s.debugger.clearBreakpoint(b);
        }
    }
    EXPECT_GT(refused, 10);
    EXPECT_GT(accepted, 20);

    // Without the program's symbols there is no scope to ask: the names wait for the first
    // hit. (A target breakpoint at main's address, the condition taken as it is.)
    const QString elf = scopeProgram("-O0");
    SimulatorDebugSession bare("CortexM3", elf);
    const unsigned mainAddress = bare.symbol("main") & ~1u;
    ARMDebugger plain(&bare.helper);
    plain.setTargetInterface(bare.sim.target.get());
    DebuggerBreakpoint *b = plain.setBreakpoint(ExpressionContext{}, QStringLiteral("0x%1").arg(mainAddress, 0, 16),
                                                QString(), 0, false, false, QStringLiteral("Stop"), QString());
    ASSERT_NE(b, nullptr);
    EXPECT_NO_THROW(plain.setBreakpointCondition(b, QStringLiteral("nosuch == 1")));
    EXPECT_EQ(plain.breakpointCondition(b), QStringLiteral("nosuch == 1"));
}

// A step over a call (next) whose callee has a breakpoint with a condition goes over it when the
// condition is false there and stops in the callee when it holds, as gdb's next does.
TEST(ConditionalBreakpoint, StepsGoOverHitsWhereTheConditionIsFalse)
{
    RegisterModel model(false);
    const int call = lineIn(source, "record(n);");
    ASSERT_GT(call, 0);
    const QString elf = primesProgram("-O0");
    ASSERT_FALSE(elf.isEmpty());
    for (const char *inRecord : {"n == 99", "n == 13"}) {
        SCOPED_TRACE(inRecord);
        const QStringList steps = {QStringLiteral("next"), QStringLiteral("next"), QStringLiteral("next")};
        const std::vector<StopRecord> theirs = recordWithGdb(
            elf, cortexM3Board(),
            {QStringLiteral("break inlinedstep.c:%1 if n == 13").arg(call), QStringLiteral("break record if %1").arg(inRecord)},
            1, steps);
        ASSERT_EQ(theirs.size(), size_t(steps.size()) + 1);
        QStringList gdb;
        for (const StopRecord &r : theirs)
            gdb << (r.frames.empty() ? QStringLiteral("?")
                                     : r.frames.front().function + QLatin1Char(':') + QString::number(r.frames.front().line));

        Session s(elf);
        DebuggerBreakpoint *b = s.breakAtLine(call);
        ASSERT_NE(b, nullptr);
        s.debugger.setBreakpointCondition(b, QStringLiteral("n == 13"));
        DebuggerBreakpoint *r = s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("record"), QString(), 0,
                                                         false, false, QStringLiteral("Stop"), QString());
        ASSERT_NE(r, nullptr);
        s.debugger.setBreakpointCondition(r, QString::fromLatin1(inRecord));
        QStringList ours;
        ASSERT_TRUE(s.proceed(true));
        ours << s.here().where;
        for (int i = 0; i < steps.size(); ++i) {
            s.debugger.stepover(false);
            bool stopped = false;
            for (int polls = 0; !stopped && polls < 1000; ++polls)
                stopped = s.debugger.isStopped();
            ASSERT_TRUE(stopped);
            ours << s.here().where;
        }
        EXPECT_EQ(ours, gdb);
    }
}

// Step out of a function (gdb's finish) whose callee has a breakpoint with a condition: where
// the condition is false at each hit the step goes past them and ends in the caller where
// gdb's finish ends (same pc, function and line); where it holds at a hit, the step stops there
// in the callee, as gdb's finish is cut short by the breakpoint. On the Cortex-M3 and on the
// ARM7TDMI (qemu's ARM926 for gdb).
TEST(ConditionalBreakpoint, StepOutGoesPastHitsWhereTheConditionIsFalse)
{
    RegisterModel model(false);
    const QString stepping = QStringLiteral(DRAVO_TEST_DATA "/session/stepping.c");
    const int squareBody = lineIn(stepping, "square-body");
    ASSERT_GT(squareBody, 0);
    struct Core {
        const char *program;
        const char *core;
        Board board;
    } cores[] = {{"stepping-cm3", "CortexM3", cortexM3Board()}, {"stepping-arm7", "ARM7TDMI", arm7Board()}};
    for (const Core &c : cores) {
        SCOPED_TRACE(c.program);
        const QString elf = program(QString::fromLatin1(c.program));
        ASSERT_FALSE(elf.isEmpty());
        // add_squares(0, 1) calls square(0), then square(1).
        for (const char *inSquare : {"x == 99", "x > 5", "x == 1"}) {
            SCOPED_TRACE(inSquare);
            const std::vector<StopRecord> theirs =
                recordWithGdb(elf, c.board,
                              {QStringLiteral("break add_squares"),
                               QStringLiteral("break stepping.c:%1 if %2").arg(squareBody).arg(QString::fromLatin1(inSquare))},
                              1, {QStringLiteral("finish")});
            ASSERT_EQ(theirs.size(), 2u);
            ASSERT_FALSE(theirs[0].frames.empty());
            ASSERT_FALSE(theirs[1].frames.empty());
            const auto where = [](const FrameRecord &f) {
                return QStringLiteral("0x%1 %2:%3").arg(f.pc, 0, 16).arg(bareName(f.function)).arg(f.line).toStdString();
            };
            // gdb: a false condition lets finish end in main; x == 1 stops it in square.
            EXPECT_EQ(theirs[1].frames.front().function,
                      QLatin1String(inSquare) == QLatin1String("x == 1") ? QStringLiteral("square") : QStringLiteral("main"))
                << where(theirs[1].frames.front());

            SimulatorDebugSession s(c.core, elf);
            ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("add_squares"), QString(), 0, false,
                                               false, QStringLiteral("Stop"), QString()),
                      nullptr);
            DebuggerBreakpoint *square = s.debugger.setBreakpoint(QString(), Path(stepping), squareBody, 0, false, false,
                                                                  QStringLiteral("Stop"), QString());
            ASSERT_NE(square, nullptr);
            s.debugger.setBreakpointCondition(square, QString::fromLatin1(inSquare));
            ASSERT_TRUE(s.resume(true));
            std::vector<FrameRecord> ours = framesOf(s.debugger);
            ASSERT_FALSE(ours.empty());
            EXPECT_EQ(where(ours.front()), where(theirs[0].frames.front()));
            s.debugger.stepout(s.debugger.getFrame(1));
            ASSERT_TRUE(waitStopped(s.debugger));
            ours = framesOf(s.debugger);
            ASSERT_FALSE(ours.empty());
            EXPECT_EQ(where(ours.front()), where(theirs[1].frames.front()));
            // The callers up to main as gdb's (past main, the start-up code's frames are the
            // session tests' known differences).
            const auto upToMain = [](const std::vector<FrameRecord> &frames) {
                QStringList out;
                for (const FrameRecord &f : frames)
                    if (!out.contains(QStringLiteral("main")))
                        out << bareName(f.function);
                return out;
            };
            EXPECT_EQ(upToMain(ours), upToMain(theirs[1].frames));
            EXPECT_TRUE(s.helper.lines.isEmpty()) << s.helper.lines.join('\n').toStdString();
        }
    }
}
