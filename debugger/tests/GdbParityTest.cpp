// The debugger beside gdb-multiarch on qemu-system-arm (lm3s6965evb) over the same ELF file: the
// parity program of tests/data/parity, built at test time at -O0, -O2 and -Os, and the C++
// program of the gdb program set. Where line breakpoints go, which variables a stop lists and
// with what, what an expression gives or why it gives nothing, and where a step into a library
// function stops.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/isa/ARMBreakpoints.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/ExpressionContext.h"
#include "debugger/TextVariableView.h"
#include "debugger/tests/FixtureSupport.h"
#include "debugger/tests/GdbProgramSetSupport.h"
#include "debugger/tests/SessionSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <set>

using namespace session;

namespace {

const QString paritySource = QStringLiteral(DRAVO_TEST_DATA "/parity/parity.c");

// The parity program at an optimisation level ("-O0", "-O2", "-Os"); empty after failing the
// calling test.
QString parity(const char *level)
{
    fixtures::Fixture f;
    f.name = QStringLiteral("parity") + QString::fromLatin1(level);
    f.sources = {QStringLiteral("parity/parity.c"), QStringLiteral("parity/parity_asm.s")};
    f.flags = {"-mcpu=cortex-m3", "-mthumb", QString::fromLatin1(level), "-gdwarf-4", "-nostartfiles"};
    f.linkFlags = {"-mcpu=cortex-m3", "-mthumb", "-T", QStringLiteral(DRAVO_TEST_DATA "/session/cm3.ld")};
    return fixtures::build(f);
}

// gdb-multiarch connected to qemu-system-arm running the ELF file, one command per entry: what
// each printed, its errors included (empty for one that printed nothing). Fails the calling
// test on a missing tool or a run that does not finish.
QStringList gdbOnQemu(const QString &elf, const QStringList &commands)
{
    for (const char *tool : {"gdb-multiarch", "qemu-system-arm"}) {
        if (dravo::test::findTool(QString::fromLatin1(tool)).isEmpty()) {
            ADD_FAILURE() << "required tool '" << tool << "' is not installed (scripts/install-deps installs it)";
            return QStringList();
        }
    }
    QStringList args = {"-q", "-batch", "-nx", "-ex", "set width 0", "-ex", "set height 0", "-ex",
                        "set confirm off", "-ex", "set backtrace past-main on", "-ex",
                        dravo::test::qemuRemoteTarget(QStringLiteral("-M lm3s6965evb -icount shift=0 -kernel ") + elf
                                                      + QStringLiteral(" -S -gdb stdio -nographic -monitor none -serial none"))};
    for (int i = 0; i < commands.size(); ++i)
        args << "-ex" << QStringLiteral("echo @@%1\\n").arg(i) << "-ex" << commands.at(i);
    args << "-ex" << QStringLiteral("echo @@end\\n") << "-ex" << "kill" << elf;
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb-multiarch"), args);
    if (!gdb.waitForFinished(120000)) {
        gdb.kill();
        gdb.waitForFinished();
        ADD_FAILURE() << "gdb-multiarch timed out";
        return QStringList();
    }
    const QString out = QString::fromUtf8(gdb.readAll());
    QStringList answers;
    for (int i = 0; i < commands.size(); ++i) {
        const QString open = QStringLiteral("@@%1\n").arg(i);
        const QString close = i + 1 < commands.size() ? QStringLiteral("@@%1\n").arg(i + 1) : QStringLiteral("@@end\n");
        const qsizetype from = out.indexOf(open);
        const qsizetype to = out.indexOf(close, from < 0 ? 0 : from);
        answers << (from < 0 || to < 0 ? QString() : out.mid(from + open.size(), to - from - open.size()).trimmed());
    }
    if (!out.contains(QLatin1String("@@end")))
        ADD_FAILURE() << "gdb did not finish:\n" << out.toStdString();
    return answers;
}

// gdb's value text made comparable with ours: no "(type) " in front, no " <symbol>" or " 'c'"
// after, "name@entry=" gone.
QString plain(QString value)
{
    value = value.trimmed();
    static const QRegularExpression type(QStringLiteral("^\\([^()]*(\\(\\*\\)\\([^()]*\\))?\\)\\s*"));
    static const QRegularExpression after(QStringLiteral("\\s+(<[^>]*>|'(?:[^'\\\\]|\\\\.)*')"));
    static const QRegularExpression entry(QStringLiteral("\\b\\w+@entry="));
    value.remove(type).remove(after).remove(entry);
    return value;
}

// A number in any of the forms the two sides write (0x1f, 31), as decimal; other text as is.
QString number(const QString &text)
{
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return QLatin1String(text == QLatin1String("true") ? "1" : "0");
    bool ok = false;
    const qulonglong v = text.startsWith(QLatin1String("0x")) ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    if (ok)
        return QString::number(v);
    const qlonglong s = text.toLongLong(&ok, 10);
    return ok ? QString::number(s) : text;
}

struct Session : SimulatorDebugSession {
    explicit Session(const QString &elf) : SimulatorDebugSession("CortexM3", elf) {}

    // The list of frame n through the text view: "name=value" lines, decimal; char pointers with
    // their strings when `strings`.
    QString list(int frame, bool parameters, bool strings = false)
    {
        TextVariableView view(10, 100, false, true, true, strings, "%g", true, false, true);
        if (parameters)
            debugger.getParameters(debugger.getFrame(frame), &view);
        else
            debugger.getLocalVariables(debugger.getFrame(frame), &view);
        return view.text;
    }
    // The parameters of frame n as the call stack shows them: "name=value, ..."; char pointers
    // with their strings when `strings`.
    QString callText(int frame, bool strings = false)
    {
        TextVariableView view(10, 0, false, true, true, strings, "%g", true, false, false);
        debugger.getParameters(debugger.getFrame(frame), &view);
        return view.text;
    }
    bool stopAt(const QString &function)
    {
        if (!debugger.setBreakpoint(ExpressionContext{}, function, QString(), 0, false, false, QStringLiteral("Stop"), QString()))
            return false;
        return resume(true);
    }
    // The value of the expression in frame 0, or the reason it has none.
    QString value(const QString &expression)
    {
        ExpressionContext where;
        where.frame = debugger.getFrame(0);
        ExpressionType v;
        if (!debugger.evaluateExpression(where, expression, v))
            return debugger.evaluationError();
        v.evaluate();
        return v.toStr(10, false, false, nullptr);
    }
};

// "name = value" lines of info locals / info args as name -> value.
std::map<QString, QString> gdbList(const QString &text)
{
    std::map<QString, QString> rows;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype at = line.indexOf(QStringLiteral(" = "));
        if (at > 0)
            rows[line.left(at).trimmed()] = number(plain(line.mid(at + 3)));
    }
    return rows;
}

std::map<QString, QString> ourList(const QString &text)
{
    std::map<QString, QString> rows;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at > 0)
            rows[line.left(at).trimmed()] = number(line.mid(at + 1).trimmed());
    }
    return rows;
}

std::string shown(const std::map<QString, QString> &rows)
{
    std::string s;
    for (const auto &[name, value] : rows)
        s += (name + QLatin1Char('=') + value + QLatin1Char(' ')).toStdString();
    return s;
}

// A line breakpoint by the bare file name goes where gdb's "break parity.c:N" goes, for every
// line of the file: a line's statement rows (a line that owns an is_stmt row keeps it where a
// later non-statement row shares its address), a line without one moved on to the next line
// that has one, past the prologue when that is a function's first line, and nothing past the
// last line with code. gdb's line for the location is ours too.
TEST(GdbParity, LineBreakpointsGoWhereGdbPutsThem)
{
    const int lines = 84;
    for (const char *level : {"-O0", "-O2", "-Os"}) {
        SCOPED_TRACE(level);
        const QString elf = parity(level);
        ASSERT_FALSE(elf.isEmpty());
        QStringList names;
        for (int line = 1; line <= lines; ++line)
            names << QStringLiteral("parity.c:%1").arg(line);
        const std::map<QString, std::vector<gdbset::BreakLocation>> gdb = gdbset::breakLocations(elf, names);
        ASSERT_FALSE(gdb.empty());
        Session s(elf);
        int compared = 0;
        for (int line = 1; line <= lines; ++line) {
            SCOPED_TRACE(line);
            const auto theirs = gdb.find(names[line - 1]);
            QStringList ours, expected;
            int ourLine = 0;
            try {
                auto *b = static_cast<ARMBreakpoint *>(s.debugger.setBreakpoint(
                    QString(), Path(QStringLiteral("parity.c")), line, 0, false, false, QStringLiteral("Stop"), QString()));
                for (ARMBreakpoint *at = b; at; at = at->older) {
                    const unsigned address = at->getAddress().toUInt(nullptr, 16);
                    ours << QString::number(address, 16);
                    QString executable;
                    Path file;
                    ourLine = s.debugger.getAddressLine(address, executable, file);
                }
                s.debugger.clearBreakpoint(b);
            } catch (const DebuggerBreakpointFailure &f) {
                ours << QStringLiteral("refused: ") + f.message();
            }
            if (theirs == gdb.end()) {
                expected << QStringLiteral("refused: No code for breakpoint");
            } else {
                for (const gdbset::BreakLocation &l : theirs->second)
                    expected << QString::number(l.address, 16);
                // gdb names the line the breakpoint moved to, or the line past the prologue:
                // ours is the line of the address, which may be a later row at the same address.
                if (theirs->second.size() == 1 && theirs->second.front().line > line)
                    EXPECT_GE(ourLine, theirs->second.front().line);
            }
            ours.sort();
            expected.sort();
            // Where gdb keeps two statement rows of one line in one function (a loop's test
            // and its body at -Os), ours is its first.
            if (expected.size() > 1 && ours.size() == 1)
                expected = expected.mid(0, 1);
            EXPECT_EQ(ours, expected);
            compared += theirs != gdb.end();
        }
        EXPECT_GT(compared, 40);
    }
}

// At a stop, every parameter and local gdb lists is in our lists with gdb's value, the ones
// without a location at the pc as "<optimized out>"; a block's variables are gone once the pc
// reaches the block's end (DWARF's high bound is the first address past it). The call stack's
// parameters of each frame read as gdb's backtrace.
TEST(GdbParity, StopsListEveryVariableAsGdbDoes)
{
    struct Stop {
        const char *level;
        const char *where; // gdb's break argument; ours takes the same
        int hits;          // continues to the stop
    };
    const Stop stops[] = {
        {"-O0", "parity.c:21", 1}, {"-Os", "parity.c:21", 1}, {"-O2", "isPrime", 2}, {"-Os", "isPrime", 3},
        {"-O0", "isPrime", 1}, {"-O2", "parity.c:38", 1},
    };
    for (const Stop &stop : stops) {
        SCOPED_TRACE(std::string(stop.level) + " " + stop.where);
        const QString elf = parity(stop.level);
        ASSERT_FALSE(elf.isEmpty());
        QStringList commands = {QStringLiteral("break %1").arg(QString::fromLatin1(stop.where))};
        for (int i = 0; i < stop.hits; ++i)
            commands << QStringLiteral("continue");
        commands << "info args" << "info locals" << "bt";
        const QStringList gdb = gdbOnQemu(elf, commands);
        ASSERT_EQ(gdb.size(), commands.size());

        Session s(elf);
        const QString where = QString::fromLatin1(stop.where);
        if (where.contains(QLatin1Char(':')))
            ASSERT_NE(s.debugger.setBreakpoint(QString(), Path(where.section(QLatin1Char(':'), 0, 0)),
                                               where.section(QLatin1Char(':'), 1).toInt(), 0, false, false,
                                               QStringLiteral("Stop"), QString()),
                      nullptr);
        else
            ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, where, QString(), 0, false, false,
                                               QStringLiteral("Stop"), QString()),
                      nullptr);
        ASSERT_TRUE(s.resume(true));
        for (int i = 1; i < stop.hits; ++i)
            ASSERT_TRUE(s.resume(false));

        const auto args = gdbList(gdb[stop.hits + 1]), locals = gdbList(gdb[stop.hits + 2]);
        const auto ourArgs = ourList(s.list(0, true)), ourLocals = ourList(s.list(0, false));
        EXPECT_EQ(shown(ourArgs), shown(args)) << "gdb: " << gdb[stop.hits + 1].toStdString();
        EXPECT_EQ(shown(ourLocals), shown(locals)) << "gdb: " << gdb[stop.hits + 2].toStdString();

        // "#1  0x0000009e in count_primes (below=below@entry=20, unused=<optimized out>) at ..."
        static const QRegularExpression frame(QStringLiteral("^#\\d+\\s+(?:0x[0-9a-f]+ in )?(\\S+) \\((.*)\\) at "));
        int n = 0;
        for (const QString &line : gdb.last().split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = frame.match(line);
            if (!m.hasMatch() || n >= s.debugger.numcalls())
                continue;
            SCOPED_TRACE(line.toStdString());
            QStringList theirs;
            for (const QString &arg : plain(m.captured(2)).split(QStringLiteral(", "), Qt::SkipEmptyParts))
                theirs << arg.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + number(plain(arg.section(QLatin1Char('='), 1)));
            QStringList mine;
            for (const QString &arg : s.callText(n).split(QStringLiteral(", "), Qt::SkipEmptyParts))
                mine << arg.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + number(arg.section(QLatin1Char('='), 1));
            EXPECT_EQ(mine.join(QStringLiteral(", ")), theirs.join(QStringLiteral(", ")));
            ++n;
        }
        EXPECT_GE(n, 2);
    }
}

// What print gives at a stop, or why it gives nothing, in gdb's words: a global of an assembler
// file that has no debug information read with the type its extern declaration gives, registers
// by their $ names, an array in arithmetic as a pointer to its first element (arr + 1), and the
// messages of a name that is nowhere and of a syntax error.
TEST(GdbParity, ValuesAndTheReasonsForNoneAsGdbPrints)
{
    for (const char *level : {"-O0", "-O2"}) {
        SCOPED_TRACE(level);
        const QString elf = parity(level);
        ASSERT_FALSE(elf.isEmpty());
        QStringList expressions = {"svc_count", "svc_count + 1", "svc_table[1]", "$sp", "$pc", "$r0",
                                   "$lr == $r14", "nosuchname", "nosuchname + 1", "1 +", "below * 2", "1 2",
                                   "svc_table + 3", "*(svc_table + 2)", "&svc_table[3] - svc_table"};
        if (QByteArray(level) == "-O0") // at -O2 gdb has copy as no object in memory
            expressions << "copy + 1" << "&copy[4] - copy" << "*(copy + 1)";
        QStringList commands = {"break count_primes", "continue"};
        for (const QString &e : expressions)
            commands << QStringLiteral("print/x ") + e;
        const QStringList gdb = gdbOnQemu(elf, commands);
        ASSERT_EQ(gdb.size(), commands.size());
        Session s(elf);
        ASSERT_TRUE(s.stopAt(QStringLiteral("count_primes")));
        for (qsizetype i = 0; i < expressions.size(); ++i) {
            SCOPED_TRACE(expressions[i].toStdString());
            const QString theirs = gdb[i + 2];
            const QString ours = s.value(expressions[i]);
            if (theirs.startsWith(QLatin1String("$"))) {
                EXPECT_EQ(number(ours), number(plain(theirs.section(QStringLiteral(" = "), 1)))) << theirs.toStdString();
            } else if (theirs.startsWith(QLatin1String("No symbol"))) {
                EXPECT_EQ(ours, theirs);
            } else {
                // A syntax error: our parser's own words for where it stopped.
                EXPECT_TRUE(theirs.contains(QLatin1String("syntax error"))) << theirs.toStdString();
                EXPECT_FALSE(ours.isEmpty());
                EXPECT_FALSE(ours.at(0).isDigit()) << ours.toStdString();
            }
        }
    }
}

// The first example's program at -O2 (hellovalues), stopped where gdb on qemu stops: at the
// first call of copy_text (both strings empty), the list of its arguments and the call stack's
// text; at the second call of count_calls, its static variable in the locals, registers by
// their $ names (the status register too), postfix increments and decrements (the old value;
// the object changed, as the next read shows), sizeof of an array the compiler removed, the
// function named in its own body, and the messages for a name that is nowhere, a syntax error
// and the address of an object without one.
QString helloValues()
{
    fixtures::Fixture f;
    f.name = QStringLiteral("hellovalues-O2");
    f.sources = {QStringLiteral("hellovalues/main.c"), QStringLiteral("hellovalues/startup.s")};
    f.flags = {"-mcpu=cortex-m3", "-mthumb", "-O2", "-gdwarf-4", "-nostartfiles", "-ffunction-sections",
               "-fdata-sections"};
    f.linkFlags = {"-T", QStringLiteral(DRAVO_TEST_DATA "/hellovalues/hellovalues.ld")};
    return fixtures::build(f);
}

TEST(GdbParity, OptimisedExampleValuesAtStopsAsGdbPrints)
{
    const QString elf = helloValues();
    ASSERT_FALSE(elf.isEmpty());
    const QStringList expressions = {"$xpsr", "($xpsr >> 24) & 0xff", "$r0 + $xpsr", "calls", "calls + n",
                                     "sizeof(zeroed)", "pts[0].x++", "pts[0].x", "(pts[0].x)--", "pts[0].x",
                                     "++pts[1].y", "pts[1].y--", "pts[1].y", "(unsigned)count_calls + 1",
                                     "nosuch", "nosuch + 1", "1 +", "&words", "&zeroed"};
    QStringList commands = {"break copy_text", "break count_calls", "continue", "info args", "bt 1",
                            "continue", "continue", "continue", "info locals", "whatis copy_text"};
    const qsizetype first = commands.size();
    for (const QString &e : expressions)
        commands << QStringLiteral("print/x ") + e;
    const QStringList gdb = gdbOnQemu(elf, commands);
    ASSERT_EQ(gdb.size(), commands.size());

    Session s(elf);
    for (const char *function : {"copy_text", "count_calls"})
        ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QString::fromLatin1(function), QString(), 0, false,
                                           false, QStringLiteral("Stop"), QString()),
                  nullptr);
    ASSERT_TRUE(s.resume(true));
    // Two empty strings: "dst = 0x20000020 <copy> \"\"", a string pointer's text without its
    // address for us.
    auto text = [](std::map<QString, QString> rows) {
        static const QRegularExpression address(QStringLiteral("^0x[0-9a-f]+ (?=\")"));
        for (auto &row : rows)
            row.second.remove(address);
        return rows;
    };
    EXPECT_EQ(shown(ourList(s.list(0, true, true))), shown(text(gdbList(gdb[3])))) << "gdb: " << gdb[3].toStdString();
    static const QRegularExpression frame(QStringLiteral("^#0\\s+(\\S+) \\((.*)\\) at "));
    const QRegularExpressionMatch m = frame.match(gdb[4]);
    ASSERT_TRUE(m.hasMatch()) << gdb[4].toStdString();
    QStringList theirs;
    for (const QString &arg : plain(m.captured(2)).split(QStringLiteral(", "), Qt::SkipEmptyParts))
        theirs << arg.section(QLatin1Char('='), 0, 0) + QLatin1Char('=')
                      + number(plain(arg.section(QLatin1Char('='), 1))).remove(QRegularExpression(QStringLiteral("^0x[0-9a-f]+ (?=\")")));
    QStringList mine;
    for (const QString &arg : s.callText(0, true).split(QStringLiteral(", "), Qt::SkipEmptyParts))
        mine << arg.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + number(arg.section(QLatin1Char('='), 1));
    EXPECT_EQ(mine.join(QStringLiteral(", ")), theirs.join(QStringLiteral(", "))) << gdb[4].toStdString();
    // The frame's function with the return type of its debug information ("char *(char *, ...)").
    {
        QString executable, function;
        Path file;
        int line = 0;
        unsigned pc = 0;
        ASSERT_TRUE(s.debugger.locate(s.debugger.getFrame(0), executable, file, function, line, pc));
        ASSERT_TRUE(gdb[9].startsWith(QLatin1String("type = "))) << gdb[9].toStdString();
        const QString returned = gdb[9].mid(7).section(QLatin1Char('('), 0, 0); // "char *"
        EXPECT_EQ(function, returned + QStringLiteral("copy_text"));
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(s.resume(false));
    EXPECT_EQ(shown(ourList(s.list(0, false))), shown(gdbList(gdb[8]))) << "gdb: " << gdb[8].toStdString();
    for (qsizetype i = 0; i < expressions.size(); ++i) {
        SCOPED_TRACE(expressions[i].toStdString());
        const QString g = gdb[first + i];
        const QString ours = s.value(expressions[i]);
        if (g.startsWith(QLatin1String("$")))
            EXPECT_EQ(number(ours), number(plain(g.section(QStringLiteral(" = "), 1)))) << g.toStdString();
        else if (g.contains(QLatin1String("syntax error")))
            EXPECT_FALSE(ours.isEmpty() || ours.at(0).isDigit()) << ours.toStdString();
        else
            EXPECT_EQ(ours, g);
    }
}

// The function-static variables' program, built at -O2 for the Cortex-M3.
QString staticLocalProgram()
{
    fixtures::Fixture f;
    f.name = QStringLiteral("staticlocal-O2");
    f.sources = {QStringLiteral("staticlocal/staticlocal.c")};
    f.flags = {"-mcpu=cortex-m3", "-mthumb", "-O2", "-gdwarf-4", "-nostartfiles"};
    f.linkFlags = {"-T", QStringLiteral(DRAVO_TEST_DATA "/session/cm3.ld")};
    return fixtures::build(f);
}

// Function-static variables at -O2 are in their function's scope, as gdb lists them: of a
// function inlined into main (its entry only in the abstract instance) at the inlined frame's
// stop, and of one kept out of line, in Locals and by name.
TEST(GdbParity, FunctionStaticVariablesOfOptimisedFunctionsAreLocals)
{
    const QString elf = staticLocalProgram();
    ASSERT_FALSE(elf.isEmpty());
    const QStringList commands = {"break counter", "break tally", "continue", "info locals", "print calls",
                                  "continue", "info locals", "print total", "continue", "info locals", "print total"};
    const QStringList gdb = gdbOnQemu(elf, commands);
    ASSERT_EQ(gdb.size(), commands.size());
    Session s(elf);
    for (const char *function : {"counter", "tally"})
        ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QString::fromLatin1(function), QString(), 0, false,
                                           false, QStringLiteral("Stop"), QString()),
                  nullptr);
    for (int stop = 0; stop < 3; ++stop) {
        SCOPED_TRACE(stop);
        ASSERT_TRUE(s.resume(stop == 0));
        const int at = 2 + 3 * stop;
        const auto theirs = gdbList(gdb[at + 1]);
        ASSERT_FALSE(theirs.empty()) << gdb[at + 1].toStdString();
        EXPECT_EQ(shown(ourList(s.list(0, false))), shown(theirs)) << "gdb: " << gdb[at + 1].toStdString();
        const QString g = gdb[at + 2];
        ASSERT_TRUE(g.startsWith(QLatin1Char('$'))) << g.toStdString();
        const QString name = commands[at + 2].mid(6);
        EXPECT_EQ(number(s.value(name)), number(plain(g.section(QStringLiteral(" = "), 1)))) << name.toStdString();
    }
}

// A function inlined at -O2 and kept out of line for its pointer (gdbset's counted, in fold and
// called through counted_ptr), stopped at the line of its body at each of its hits: its own
// name is the inlined instance where the program stands in one (gdb: the instance's first
// address), the out-of-line copy elsewhere, never address 0; its size is gdb's 1, as every
// function's is; its static is found in the copy as in the inlined instance; a call of it runs
// the out-of-line copy (its value is gdb's calls * 3 there, counted(0) changing nothing), and
// one that stops at a breakpoint before it returns has no value.
TEST(GdbParity, AnInlinedFunctionsOwnNameIsWhereGdbPutsIt)
{
    const QString elf = gdbset::program(QStringLiteral("c-O2"));
    ASSERT_FALSE(elf.isEmpty());
    const QString source = QStringLiteral(DRAVO_TEST_DATA "/gdbset/gdbset.c");
    // The return line: in the inlined instance as in the copy (the line before has its inlined
    // location in fold, before the instance's range).
    const int body = session::lineIn(source, QStringLiteral("counted-static")) + 2;
    ASSERT_GT(body, 1);
    const int hits = 4; // three in fold's loop (next 6, 9, 12), then counted_ptr(1)
    QStringList steps;
    for (int i = 0; i < hits; ++i) {
        steps << QStringLiteral("print &counted") << QStringLiteral("print counted == counted_ptr")
              << QStringLiteral("print calls * 3") << QStringLiteral("print calls")
              << QStringLiteral("print sizeof(counted)") << QStringLiteral("print sizeof(fold)");
        if (i + 1 < hits)
            steps << QStringLiteral("continue");
    }
    const std::vector<StopRecord> theirs =
        recordWithGdb(elf, cortexM3Board(), {QStringLiteral("break gdbset.c:%1").arg(body)}, 1, steps);
    ASSERT_EQ(theirs.size(), size_t(hits));
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-f]+"));
    Session s(elf);
    auto plant = [&] {
        return s.debugger.setBreakpoint(QString(), Path(source), body, 0, false, false, QStringLiteral("Stop"), QString());
    };
    DebuggerBreakpoint *breakpoint = plant();
    ASSERT_NE(breakpoint, nullptr);
    std::set<QString> functions;
    for (int stop = 0; stop < hits; ++stop) {
        SCOPED_TRACE(stop);
        ASSERT_TRUE(s.resume(stop == 0));
        const StopRecord &gdb = theirs[size_t(stop)];
        ASSERT_EQ(gdb.values.size(), 6) << gdb.values.join(" | ").toStdString();
        const std::vector<FrameRecord> frames = framesOf(s.debugger);
        ASSERT_FALSE(frames.empty());
        ASSERT_FALSE(gdb.frames.empty());
        EXPECT_EQ(bareName(frames.front().function), gdb.frames.front().function);
        EXPECT_EQ(frames.front().line, gdb.frames.front().line);
        functions.insert(gdb.frames.size() > 1 ? gdb.frames[1].function : QString());
        const QRegularExpressionMatch address = hex.match(gdb.values[0]);
        ASSERT_TRUE(address.hasMatch()) << gdb.values[0].toStdString();
        EXPECT_EQ(number(s.value(QStringLiteral("&counted"))), number(address.captured(0))) << gdb.values[0].toStdString();
        EXPECT_EQ(number(s.value(QStringLiteral("counted"))), number(address.captured(0)));
        EXPECT_EQ(number(s.value(QStringLiteral("counted == counted_ptr"))), number(gdb.values[1]));
        EXPECT_EQ(number(s.value(QStringLiteral("calls"))), number(gdb.values[3]));
        EXPECT_EQ(number(s.value(QStringLiteral("sizeof(counted)"))), number(gdb.values[4]));
        EXPECT_EQ(number(s.value(QStringLiteral("sizeof(fold)"))), number(gdb.values[5]));
        // The call stops at the breakpoint in the function: no result (gdb: "The program being
        // debugged stopped while in a function called from GDB."); without it, the result.
        EXPECT_TRUE(s.value(QStringLiteral("counted(0)")).startsWith(QLatin1String("The program stopped at 0x")));
        s.debugger.clearBreakpoint(breakpoint);
        EXPECT_EQ(number(s.value(QStringLiteral("counted(0)"))), number(gdb.values[2]));
        breakpoint = plant();
        ASSERT_NE(breakpoint, nullptr);
    }
    // Both kinds were met: inlined into fold, and the copy called from main.
    EXPECT_EQ(functions, (std::set<QString>{QStringLiteral("fold"), QStringLiteral("main")}));
}

// A breakpoint with a condition stops only where the condition holds in the stopped frame, as
// gdb's "break tally if n == 2" does: once, with n and the static total gdb reads there, then
// at the end; a condition that never holds lets the program run to the end.
TEST(GdbParity, ConditionalBreakpointsStopWhereGdbsStop)
{
    const QString elf = staticLocalProgram();
    ASSERT_FALSE(elf.isEmpty());
    const int end = session::lineIn(QStringLiteral(DRAVO_TEST_DATA "/staticlocal/staticlocal.c"), QStringLiteral("for (;;)"));
    ASSERT_GT(end, 0);
    static const QRegularExpression frame(QStringLiteral("^#0\\s+(?:0x[0-9a-f]+ in )?(\\S+) \\(.*\\) at \\S+:(\\d+)"));
    for (const char *condition : {"n == 2", "n > 1 && total < 8", "n == 7"}) {
        SCOPED_TRACE(condition);
        const QStringList commands = {QStringLiteral("break tally if %1").arg(QString::fromLatin1(condition)),
                                      QStringLiteral("break staticlocal.c:%1").arg(end),
                                      "continue", "bt 1", "print n", "print total", "continue", "bt 1"};
        const QStringList gdb = gdbOnQemu(elf, commands);
        ASSERT_EQ(gdb.size(), commands.size());
        Session s(elf);
        DebuggerBreakpoint *tally = s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("tally"), QString(), 0,
                                                             false, false, QStringLiteral("Stop"), QString());
        ASSERT_NE(tally, nullptr);
        s.debugger.setBreakpointCondition(tally, QString::fromLatin1(condition));
        EXPECT_EQ(s.debugger.breakpointCondition(tally), QString::fromLatin1(condition));
        ASSERT_NE(s.debugger.setBreakpoint(QString(), Path(QStringLiteral("staticlocal.c")), end, 0, false, false,
                                           QStringLiteral("Stop"), QString()),
                  nullptr);
        // gdb's stops: at tally where the condition holds (if it ever does), then at the end.
        QStringList theirs;
        for (int at : {3, 7}) {
            const QRegularExpressionMatch m = frame.match(gdb[at]);
            if (m.hasMatch())
                theirs << m.captured(1) + QLatin1Char(':') + m.captured(2);
        }
        ASSERT_FALSE(theirs.isEmpty()) << gdb.join('\n').toStdString();
        QStringList ours;
        for (int stop = 0; stop < theirs.size(); ++stop) {
            ASSERT_TRUE(s.resume(stop == 0));
            const std::vector<FrameRecord> frames = framesOf(s.debugger);
            ASSERT_FALSE(frames.empty());
            ours << bareName(frames.front().function) + QLatin1Char(':') + QString::number(frames.front().line);
            if (stop == 0 && theirs.first().startsWith(QLatin1String("tally"))) {
                for (int at : {4, 5}) {
                    const QString name = commands[at].mid(6);
                    EXPECT_EQ(number(s.value(name)), number(plain(gdb[at].section(QStringLiteral(" = "), 1))))
                        << name.toStdString() << ", gdb " << gdb[at].toStdString();
                }
            }
        }
        EXPECT_EQ(ours, theirs);
    }
}

// A step into a call of a library function that has line information (newlib's strcpy) stops
// at the function's entry line, as gdb's step does, and a step out of it returns to the caller.
TEST(GdbParity, StepIntoALibraryFunctionStopsInIt)
{
    for (const char *level : {"-O0", "-Os"}) {
        SCOPED_TRACE(level);
        const QString elf = parity(level);
        ASSERT_FALSE(elf.isEmpty());
        const QStringList gdb = gdbOnQemu(elf, {"break parity.c:44", "continue", "step", "frame", "finish", "frame"});
        ASSERT_EQ(gdb.size(), 6);
        static const QRegularExpression frame(QStringLiteral("#0\\s+(?:0x[0-9a-f]+ in )?(\\S+) \\(.*\\) at (\\S+):(\\d+)"));
        const QRegularExpressionMatch in = frame.match(gdb[3]);
        ASSERT_TRUE(in.hasMatch()) << gdb[3].toStdString();

        Session s(elf);
        ASSERT_NE(s.debugger.setBreakpoint(QString(), Path(QStringLiteral("parity.c")), 44, 0, false, false,
                                           QStringLiteral("Stop"), QString()),
                  nullptr);
        ASSERT_TRUE(s.resume(true));
        s.debugger.stepinto(false);
        for (int polls = 0; polls < 100 && !s.debugger.isStopped(); ++polls) {
        }
        ASSERT_TRUE(s.debugger.isStopped());
        s.debugger.locate();
        const std::vector<FrameRecord> frames = framesOf(s.debugger);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front().function, in.captured(1));
        EXPECT_EQ(frames.front().file, QFileInfo(in.captured(2)).fileName());
        EXPECT_EQ(frames.front().line, in.captured(3).toInt());
    }
}

// A C++ reference parameter reads as gdb prints it: the address it refers to and the value
// there ("v = @0x2000108c: 0"), not the address alone.
TEST(GdbParity, ReferenceParametersShowWhatTheyReferTo)
{
    // Unoptimised: at -O2 the parameter is optimised out where the line's breakpoint stops.
    for (const char *name : {"cxx-O0"}) {
        SCOPED_TRACE(name);
        const QString elf = gdbset::program(QString::fromLatin1(name));
        ASSERT_FALSE(elf.isEmpty());
        const int line = gdbset::lineOf(QStringLiteral("gdbset.cpp"), QStringLiteral("push-body"));
        ASSERT_GT(line, 0);
        const QStringList gdb = gdbOnQemu(elf, {QStringLiteral("break gdbset.cpp:%1").arg(line), "continue", "info args"});
        ASSERT_EQ(gdb.size(), 3);
        const auto theirs = gdbList(gdb[2]);
        ASSERT_TRUE(theirs.count(QStringLiteral("v"))) << gdb[2].toStdString();
        EXPECT_TRUE(theirs.at(QStringLiteral("v")).startsWith(QLatin1String("@0x"))) << gdb[2].toStdString();

        Session s(elf);
        ASSERT_NE(s.debugger.setBreakpoint(QString(), Path(QStringLiteral("gdbset.cpp")), line, 0, false, false,
                                           QStringLiteral("Stop"), QString()),
                  nullptr);
        ASSERT_TRUE(s.resume(true));
        const auto ours = ourList(s.list(0, true));
        EXPECT_EQ(shown(ours), shown(theirs)) << "gdb: " << gdb[2].toStdString();
    }
}

// Steps over from an inlined function's breakpoint at -Os and -O2, out of it into the code it
// was inlined into: at every stop the frames (the inlined frame gone once its code is left) and
// the line are gdb's ("break grid_sum", then "next").
TEST(GdbParity, SteppingOutOfAnInlinedFunctionEndsItsFrame)
{
    for (const char *level : {"-Os", "-O2"}) {
        SCOPED_TRACE(level);
        fixtures::Fixture f;
        f.name = QStringLiteral("gdbset-cxx") + QString::fromLatin1(level);
        f.sources = {QStringLiteral("gdbset/gdbset.cpp")};
        f.compiler = QStringLiteral("arm-none-eabi-g++");
        f.flags = {"-mcpu=cortex-m3", "-mthumb", QString::fromLatin1(level), "-gdwarf-4", "-nostartfiles",
                   "-fno-exceptions", "-fno-rtti"};
        f.linkFlags = {"-mcpu=cortex-m3", "-mthumb", "-nostartfiles", "-T", QStringLiteral(DRAVO_TEST_DATA "/session/cm3.ld")};
        const QString elf = fixtures::build(f);
        ASSERT_FALSE(elf.isEmpty());
        const QStringList steps = {"next", "next", "next", "next", "next", "next", "next", "next"};
        const std::vector<StopRecord> gdb = recordWithGdb(elf, cortexM3Board(), {"break grid_sum"}, 1, steps);
        ASSERT_EQ(gdb.size(), size_t(steps.size() + 1));
        Session s(elf);
        ASSERT_TRUE(s.stopAt(QStringLiteral("grid_sum")));
        std::set<QString> seen;
        for (size_t n = 0; n < gdb.size(); ++n) {
            SCOPED_TRACE(n);
            if (n > 0) {
                s.debugger.stepover(false);
                for (int polls = 0; polls < 100 && !s.debugger.isStopped(); ++polls) {
                }
                ASSERT_TRUE(s.debugger.isStopped());
                s.debugger.locate();
            }
            compareFrames(gdb[n], framesOf(s.debugger), seen);
            if (gdb[n].frames.empty() || gdb[n].frames.front().function == QLatin1String("fixture_done"))
                break;
        }
    }
}

} // namespace
