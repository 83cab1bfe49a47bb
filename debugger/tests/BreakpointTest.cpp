// Breakpoint requests on a scripted target over the Cortex-M3 session program: conditions
// from expressions (comparison codes 0-7, masks, the fixed failure texts), the type word of
// each kind, trigger and action, line breakpoints over several addresses with their links,
// the lists of the breakpoint dialogs, execution counts and trace.
#include "debugger/ExpressionContext.h"
#include "debugger/InitialBreakpoint.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/arm/ARMSymbolEvaluator.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/DebuggerTestSupport.h"
#include "expr/Expression.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <list>
#include <memory>

namespace {

// Sends breakpoint requests through the debugger to a scripted target and compares what the target
// recorded with literal text. The fixture loads the program image into the target first and its
// symbols into the debugger second, so names in an expression resolve to real addresses. A request
// then goes from expression text to conditions, to an address, size and type word, and ends as an
// entry in the target's event list. The tests share that list within a body and clear it before a
// request whose events they count, because removals are recorded there too.
class BreakpointTest : public ::testing::Test
{
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so the tests can use the file
    // pointer without checking it again.
    void SetUp() override
    {
        elf = session::program("cm3");
        ASSERT_FALSE(elf.isEmpty());
        session::loadImage(target, elf);
        debugger.setTargetInterface(&target);
        debugger.loadSymbols(Path(elf), 0);
        file = debugger.getElfDwarfFile(0u);
        ASSERT_NE(file, nullptr);
    }

    // The name has to exist in the program's symbol table, because the lookup result is
    // dereferenced at once.
    unsigned symbol(const char *name) { return file->elfFile->findSymbol(name)->value(); }

    // The conditions of the expression, each "<comparison> <reg> <address> <size> <value> <mask>",
    // or "error <text>".
    QStringList conditions(const QString &text)
    {
        // Declared outside the try block so that conditions appended before an exception are still
        // there to be printed and freed.
        std::list<SymbolicDebuggerInterface::BreakpointExpression *> list;
        QString error;
        try {
            std::unique_ptr<Expression> e(debugger.evaluator()->parse(text));
            // Parsing and evaluation share one try block, so a breakpoint failure from either step
            // becomes text. An exception of another type leaves this function and fails the test.
            debugger.evaluateBreakpointExpression(e.get(), list);
        } catch (const DebuggerBreakpointFailure &f) {
            error = QStringLiteral("error ") + f.message();
        }
        QStringList out;
        for (auto *c : list) {
            // Address and mask are printed in hex without a prefix, the other numbers in decimal.
            // "(flags & 0xFF) == 3" therefore reads "2 0 <address of flags> 4 3 ff".
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(c->comparison)
                       .arg(c->isRegister)
                       .arg(c->address, 0, 16)
                       .arg(c->size)
                       .arg(c->value)
                       .arg(c->mask, 0, 16);
            // The evaluator hands over raw pointers, so each one is freed here once its fields are
            // in the text.
            delete c;
        }
        // The failure goes last, after the conditions that preceded it, so "counter && 1.5" gives
        // two entries: the condition on counter, then the error.
        if (!error.isEmpty())
            out << error;
        return out;
    }

    // Members are built in this order and destroyed in reverse. The register model, target and
    // helper thus exist before the debugger that is given the last two by address, and outlive it.
    // The value false selects the Cortex-M registers.
    RegisterModel model{false};
    QString elf;
    ScriptedARMTarget target;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger{&helper};
    ElfDwarfFile *file = nullptr;
};

TEST_F(BreakpointTest, ConditionsOfExpressions)
{
    // Addresses are taken from the symbol table and formatted as the conditions are, so a program
    // linked at other addresses still matches the table.
    const QString counter = QString::number(symbol("counter"), 16);
    const QString flags = QString::number(symbol("flags"), 16);
    struct Case {
        const char *expression;
        QStringList expected;
    };
    // The first number follows the operator: 0 for a bare operand, 1 for !, 2 ==, 3 !=, 4 >=, 5
    // <=, 6 > and 7 <. A register has 1 in the second place and its number as the address; a bare
    // constant is an address of size 1. Without a mask all 32 bits count. Both && and || give two
    // entries in operand order, with nothing in them to tell which operator joined them.
    const Case cases[] = {
        {"counter", {"0 0 " + counter + " 4 0 ffffffff"}},
        {"(flags & 0xFF) == 3", {"2 0 " + flags + " 4 3 ff"}},
        {"counter != 1", {"3 0 " + counter + " 4 1 ffffffff"}},
        {"counter >= 2", {"4 0 " + counter + " 4 2 ffffffff"}},
        {"counter <= 3", {"5 0 " + counter + " 4 3 ffffffff"}},
        {"counter > 4", {"6 0 " + counter + " 4 4 ffffffff"}},
        {"counter < 5", {"7 0 " + counter + " 4 5 ffffffff"}},
        {"0x20000000", {"0 0 20000000 1 0 ffffffff"}},
        {"@r4", {"0 1 4 4 0 ffffffff"}},
        {"!counter", {"1 0 " + counter + " 4 0 ffffffff"}},
        {"counter && flags == 2", {"0 0 " + counter + " 4 0 ffffffff", "2 0 " + flags + " 4 2 ffffffff"}},
        {"counter || !flags", {"0 0 " + counter + " 4 0 ffffffff", "1 0 " + flags + " 4 0 ffffffff"}},
        {"(flags & counter) == 3", {"error Constant required for rhs of mask"}},
        {"3 == counter", {"error Symbol required for lhs"}},
        {"counter == flags", {"error Constant required for rhs"}},
        {"!(counter == 3)", {"error ! only applicable to range expressions"}},
        {"1.5", {"error Expression has no address"}},
        // The condition before the failure stays in the list.
        {"counter && 1.5", {"0 0 " + counter + " 4 0 ffffffff", "error Expression has no address"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(conditions(c.expression), c.expected) << c.expression;
}

TEST_F(BreakpointTest, TypeWordsOfRequests)
{
    const unsigned counter = symbol("counter");
    const unsigned flags = symbol("flags");
    const unsigned leaf = symbol("leaf");
    // Trace and chain requests on a function cover its whole range from the symbol's address, so
    // their expected size is the symbol's size and not 1.
    const unsigned leafSize = file->elfFile->findSymbol("leaf")->entry->st_size;
    // A function stops past its prologue: at its body's first line (gdb's "break leaf").
    const unsigned leafBody = debugger.getLineAddress(
        QString(), Path(QStringLiteral(DRAVO_TEST_DATA "/session/cm3.c")), session::lineOf("cm3.c", "leaf-body"));
    struct Case {
        const char *expression;
        const char *trigger;
        const char *action;
        // What the caller asks for, not what results: the rows on variables pass false and still
        // expect "hw", since they watch data.
        bool hardware;
        bool temporary;
        bool permanent; // the target wants a permanent software breakpoint
        QString event;  // what the target is asked, or "error <text>"
    };
    // The three-digit word is a sum of flags: 004 execute, 008 read, 010 write, 002 temporary, 040
    // permanent, 080 set chain, 100 stop when chain set, 200 trace. A temporary permanent stop on
    // leaf is 004 + 002 + 040 = 046. With an empty trigger a variable is watched for writes and a
    // function for execution.
    const Case cases[] = {
        {"counter", "Write", "Stop", false, false, false, QStringLiteral("add %1 4 010 hw").arg(counter, 0, 16)},
        {"counter", "Read", "Stop", false, false, false, QStringLiteral("add %1 4 008 hw").arg(counter, 0, 16)},
        {"(flags & 4) == 4", "Read", "Stop", false, false, false, QStringLiteral("add %1 4 008 hw").arg(flags, 0, 16)},
        {"counter", "", "Stop", false, false, false, QStringLiteral("add %1 4 010 hw").arg(counter, 0, 16)},
        {"leaf", "", "Stop", false, false, false, QStringLiteral("add %1 1 004 sw").arg(leafBody, 0, 16)},
        {"leaf", "", "Stop", false, false, true, QStringLiteral("add %1 1 044 sw").arg(leafBody, 0, 16)},
        {"leaf", "", "Stop", false, true, true, QStringLiteral("add %1 1 046 sw").arg(leafBody, 0, 16)},
        {"leaf", "Execute", "Trace", true, false, false, QStringLiteral("add %1 %2 204 hw").arg(leaf, 0, 16).arg(leafSize)},
        {"leaf", "Execute", "Set Chain", true, false, false, QStringLiteral("add %1 %2 084 hw").arg(leaf, 0, 16).arg(leafSize)},
        {"counter", "Write", "Stop (When Chain Set)", false, false, false,
         QStringLiteral("add %1 4 110 hw").arg(counter, 0, 16)},
        {"counter > 3", "Write", "Stop", false, false, false, "error Unsupported breakpoint operation"},
        {"!counter", "Write", "Stop", false, false, false, "error Unsupported breakpoint operation"},
        {"nosuchname", "Write", "Stop", false, false, false, "error No symbol \"nosuchname\" in current context."},
        {"", "Write", "Stop", false, false, false, "error Invalid expression"},
    };
    for (const Case &c : cases) {
        target.events.clear();
        // This is a setting of the target, not an argument of the request, so it is assigned in
        // every round to keep one row's value from reaching the next.
        target.permanentWanted = c.permanent;
        QString got;
        try {
            ExpressionContext context;
            DebuggerBreakpoint *b = debugger.setBreakpoint(context, c.expression, c.trigger, 0, c.hardware,
                                                           c.temporary, c.action, QString());
            // Read before the breakpoint is cleared, because clearing records events as well. If
            // nothing was recorded, value(0) gives an empty string and the comparison below
            // reports the row.
            got = target.events.value(0);
            if (b)
                debugger.clearBreakpoint(b);
        } catch (const DebuggerBreakpointFailure &f) {
            got = QStringLiteral("error ") + f.message();
        }
        EXPECT_EQ(got, c.event) << c.expression << " " << c.trigger << " " << c.action;
    }
    // The equal comparison's mask becomes the target's ignore mask.
    auto *b = static_cast<ARMRangedBreakpoint *>(debugger.setBreakpoint(ExpressionContext{}, "(flags & 4) == 4", "Read",
                                                                        0, false, false, "Stop", QString()));
    EXPECT_EQ(b->m_dataValue, 4u);
    // The mask is inverted: ~0x00000004 is 0xFFFFFFFB. A set bit is one to ignore, which leaves
    // bit 2 of flags to be compared with the value 4.
    EXPECT_EQ(b->m_dataMask, 0xFFFFFFFBu);
}

TEST_F(BreakpointTest, LineWithSeveralAddressesIsOneRequest)
{
    const Path source(QStringLiteral(DRAVO_TEST_DATA "/session/cm3.c"));
    // The line is found by its text, so adding lines above the loop in the source does not break
    // the test.
    const int line = session::lineOf("cm3.c", "for (int i = 0; i < n; i++)");
    std::vector<unsigned long> rows;
    ASSERT_TRUE(debugger.mapSourceLine(QString(), source, line, rows));
    // With a single row the test would pass without showing that several rows are merged into one
    // location. The check also ensures that the minimum below is taken from a non-empty range.
    ASSERT_GE(rows.size(), 2u);
    // The loop's line has rows before and after its body, all in one function: one location,
    // at the lowest address, as gdb plants it.
    const std::vector<unsigned long> addresses = {*std::min_element(rows.begin(), rows.end())};

    target.events.clear();
    DebuggerBreakpoint *newest = debugger.setBreakpoint(QString(), source, line, 0, false, false, "Stop", QString());
    ASSERT_EQ(target.events.size(), qsizetype(addresses.size()));
    EXPECT_EQ(newest, target.breakpointAt(unsigned(addresses.back())));

    // A hit on the first address shows the request's newest breakpoint.
    target.matchAt(unsigned(addresses.front()));
    EXPECT_EQ(debugger.lastMatchedBreakpoints(), std::set<DebuggerBreakpoint *>{newest});

    DebuggerBreakpoint *existing = nullptr;
    // Besides saying that the line has code, the call hands back the breakpoint already planted
    // there through its last argument.
    EXPECT_TRUE(debugger.canBreakAt(QString(), source, line, existing));
    EXPECT_EQ(existing, target.breakpointAt(unsigned(addresses.front())));

    target.events.clear();
    debugger.clearBreakpoint(newest);
    // Clearing the request's newest breakpoint takes out the whole request, with one removal event
    // for each address.
    EXPECT_EQ(target.events.size(), qsizetype(addresses.size()));
    EXPECT_TRUE(target.allBreakpoints().empty());

    // A failure leaves nothing of the request behind.
    target.failAfter = 0;
    // The request made earlier in this test has already been counted, so the counter restarts. The
    // new request has one address, and its first addition is the one that has to fail.
    target.added = 0;
    try {
        debugger.setBreakpoint(QString(), source, line, 0, false, false, "Stop", QString());
        // Reached when the call returns normally; without it a missing exception would go
        // unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const DebuggerBreakpointFailure &f) {
        EXPECT_EQ(f.message(), target.failText);
    }
    EXPECT_TRUE(target.allBreakpoints().empty());

    // Past the last line with code there is no code to move on to (a line before it moves on
    // to the next line that has code, as gdb's break does).
    try {
        debugger.setBreakpoint(QString(), source, 100000, 0, false, false, "Stop", QString());
        ADD_FAILURE() << "no failure";
    } catch (const DebuggerBreakpointFailure &f) {
        // The target is still set to refuse additions, but the message expected here is the one
        // for a line without code, not the target's own failure text.
        EXPECT_EQ(f.message(), "No code for breakpoint");
    }
    EXPECT_FALSE(debugger.canBreakAt(QString(), source, 1, existing));
}

TEST_F(BreakpointTest, DialogLists)
{
    EXPECT_EQ(debugger.getBreakTriggers(), (QStringList{"Execute", "Read", "Write"}));
    EXPECT_EQ(debugger.getBreakActions(), QStringList{"Stop"});
    // The same debugger offered just "Stop" a moment ago, so the list has to be worked out from
    // the target's present abilities at each call and not kept from the first one.
    target.chained = true;
    target.tracepointNames = {"ETM 1", "ETM 2"};
    EXPECT_EQ(debugger.getBreakActions(), (QStringList{"Stop", "Trace", "Set Chain", "Stop (When Chain Set)"}));
    EXPECT_EQ(debugger.getHardwareBreakPoints("Trace"), (QStringList{"ETM 1", "ETM 2"}));
    // Tracepoint names belong to the trace action; a plain stop leaves the choice of unit open.
    EXPECT_EQ(debugger.getHardwareBreakPoints("Stop"), QStringList{"Any"});
}

TEST_F(BreakpointTest, ExecutionCountsAndTrace)
{
    const unsigned leaf = symbol("leaf");
    // The first address has the Thumb bit set, as a recorded pc may have, and the second lies
    // outside the program.
    target.counts = {{leaf | 1, 7}, {0x30000000, 2}};
    target.trace = {leaf | 1, 0xFFFFFFFF};
    // Starts the walk over the recorded counts. Each later call delivers one entry, and false
    // marks the end.
    debugger.iterateExecutionCount();
    // The 9 is there to be overwritten: the check for 0 below shows that the call assigns this
    // output.
    unsigned address = 0, count = 0, extra = 9;
    QString text;
    ASSERT_TRUE(debugger.getExecutionCount(address, count, extra, text));
    EXPECT_EQ(address, leaf | 1);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(extra, 0u);
    // The text is the instruction at the address, so the odd address must be decoded from the even
    // one, where leaf begins with a push.
    EXPECT_TRUE(text.startsWith("push")) << text.toStdString();
    ASSERT_TRUE(debugger.getExecutionCount(address, count, extra, text));
    EXPECT_EQ(text, QString()); // outside every segment
    EXPECT_FALSE(debugger.getExecutionCount(address, count, extra, text));

    debugger.iterateTrace();
    unsigned unused = 0;
    ASSERT_TRUE(debugger.getTrace(address, unused, text));
    EXPECT_TRUE(text.startsWith("push"));
    ASSERT_TRUE(debugger.getTrace(address, unused, text));
    EXPECT_EQ(address, 0xFFFFFFFFu);
    // An all-ones pc in the trace gets this fixed text, unlike the unknown address among the
    // counts, whose text stays empty.
    EXPECT_EQ(text, "***Invalid PC****");
    EXPECT_FALSE(debugger.getTrace(address, unused, text));
}

TEST_F(BreakpointTest, TheInitialBreakpointIsTemporaryAndOutlivesTheTemporaryBreakpointsTakenOutAtAStop)
{
    const unsigned leafBody = debugger.getLineAddress(
        QString(), Path(QStringLiteral(DRAVO_TEST_DATA "/session/cm3.c")), session::lineOf("cm3.c", "leaf-body"));
    // A temporary hardware breakpoint past the function's prologue.
    DebuggerBreakpoint *initial = setInitialBreakpoint(debugger, QStringLiteral("leaf"));
    ASSERT_NE(initial, nullptr);
    // 006 is execute (004) plus temporary (002), and the address is the first line of the body, as
    // for a plain stop on leaf.
    EXPECT_EQ(target.events.value(0), QStringLiteral("add %1 1 006 hw").arg(leafBody, 0, 16));
    auto *held = static_cast<ARMBreakpoint *>(initial);
    EXPECT_TRUE(held->isTemporary());
    // This mark is what separates the initial breakpoint from other temporary ones when they are
    // cleared below.
    EXPECT_TRUE(held->heldUntilHit);
    // Another temporary one (a step's) goes at a stop; the initial one stays.
    DebuggerBreakpoint *step =
        debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("main"), QString(), 0, false, true, QString(), QString());
    ASSERT_NE(step, nullptr);
    // Called directly in place of a real stop: the breakpoint on main goes because it is temporary
    // and not held.
    target.clearTemporaryBreakpoints();
    EXPECT_EQ(target.allBreakpoints(), ARMBreakpoints::Set{held});
    // What setting one refuses passes through.
    for (const char *expression : {"nosuchname", "1 +"}) {
        // The first text parses but names no symbol, the second does not parse. The check accepts
        // an exception of any type, so it covers both failures.
        EXPECT_ANY_THROW(setInitialBreakpoint(debugger, QString::fromLatin1(expression))) << expression;
    }
    // The refused requests neither added a breakpoint nor disturbed the held one.
    EXPECT_EQ(target.allBreakpoints(), ARMBreakpoints::Set{held});
}

} // namespace
