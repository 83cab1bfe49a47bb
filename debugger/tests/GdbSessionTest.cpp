// Breakpoints and stepping on the program set, on the simulator target, against gdb-multiarch
// on qemu-system-arm (lm3s6965evb) over the same ELF file: where a function breakpoint and a
// line breakpoint stop, what the arguments read there, and where stepping from there goes.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/isa/ARMBreakpoints.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/ExpressionContext.h"
#include "debugger/TextVariableView.h"
#include "debugger/tests/GdbProgramSetSupport.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace session;

namespace {

const QString cSource = QStringLiteral(DRAVO_TEST_DATA "/gdbset/gdbset.c");

struct Session : SimulatorDebugSession {
    explicit Session(const QString &elf, const char *core = "CortexM3") : SimulatorDebugSession(core, elf) {}

    bool wait(bool stopped = false)
    {
        for (int polls = 0; !stopped && polls < 100; ++polls)
            stopped = debugger.isStopped();
        return stopped;
    }
    FrameRecord top()
    {
        const std::vector<FrameRecord> frames = framesOf(debugger);
        return frames.empty() ? FrameRecord{} : frames.front();
    }
    QString value(const QString &expression)
    {
        ExpressionType v;
        if (!debugger.evaluateInFrame(debugger.getFrame(0), expression, v))
            return QStringLiteral("(no value)");
        return QString::number(v.getInteger());
    }
};

QString where(const FrameRecord &f)
{
    return QStringLiteral("0x%1 %2 %3:%4").arg(f.pc, 0, 16).arg(f.function, f.file).arg(f.line);
}

// A function breakpoint stops past the prologue, with the arguments' values, and stepping over
// from there keeps to the function's frame (gdb: "break by_value", "next").
TEST(GdbSession, FunctionBreakpointStopsPastThePrologueAndStepsInItsFrame)
{
    for (const char *name : {"c-O0", "c-O2"}) {
        SCOPED_TRACE(name);
        const QString elf = gdbset::program(QString::fromLatin1(name));
        ASSERT_FALSE(elf.isEmpty());
        const QStringList steps = {"print a", "print b", "next", "next", "next"};
        const std::vector<StopRecord> gdb = recordWithGdb(elf, cortexM3Board(), {"break by_value"}, 1, steps);
        ASSERT_EQ(gdb.size(), 4u);
        ASSERT_EQ(gdb[0].values.size(), 2);

        Session s(elf);
        ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("by_value"), QString(), 0, false, false,
                                           QStringLiteral("Stop"), QString()),
                  nullptr);
        ASSERT_TRUE(s.resume(true));
        EXPECT_EQ(where(s.top()), where(gdb[0].frames.front()));
        EXPECT_EQ(s.value("a"), gdb[0].values[0]);
        EXPECT_EQ(s.value("b"), gdb[0].values[1]);
        const size_t compared = gdb.size();
        for (size_t n = 1; n < compared; ++n) {
            SCOPED_TRACE(n);
            s.debugger.stepover(false);
            ASSERT_TRUE(s.wait());
            EXPECT_EQ(where(s.top()), where(gdb[n].frames.front()));
        }
    }
}

// The addresses a function breakpoint is planted at ("0x81f0"), lowest first: each of the
// request's linked breakpoints.
QStringList plantedAt(DebuggerBreakpoint *last)
{
    QStringList addresses;
    for (auto *b = static_cast<ARMBreakpoint *>(last); b; b = b->older)
        addresses << b->getAddress();
    std::sort(addresses.begin(), addresses.end(),
              [](const QString &a, const QString &b) { return a.toUInt(nullptr, 16) < b.toUInt(nullptr, 16); });
    return addresses;
}

// Every function of each program by its name, unoptimised and optimised (where the function's
// variables have location lists gdb breaks at the entry, else past the prologue's lines),
// with hard float and from clang: the breakpoint is planted at each of gdb's locations for
// "break <name>" (a function inlined into others has one more at each instance), and nowhere
// else. (Not c-gc: gdb reads none of its lines there, "pc 0x0 in read in CU, but not in
// symtab", as the dropped functions' code sits at 0 where the flash starts.)
TEST(GdbSession, FunctionBreakpointsArePlantedWhereGdbPlantsThem)
{
    const std::vector<std::pair<const char *, const char *>> programs = {
        {"c-O0", "CortexM3"}, {"c-O1", "CortexM3"}, {"c-O2", "CortexM3"}, {"c-m4f-O2", "CortexM4"}, {"c-clang", "CortexM3"}};
    for (const auto &[name, core] : programs) {
        SCOPED_TRACE(name);
        const QString elf = gdbset::program(QString::fromLatin1(name));
        ASSERT_FALSE(elf.isEmpty());
        QStringList functions;
        for (const fixtures::NmRow &symbol : fixtures::nm(elf, {"-S", "--defined-only"}))
            if (symbol.hasSize && symbol.size && symbol.value && QChar(symbol.type).toLower() == QLatin1Char('t')
                && !symbol.name.contains(QLatin1Char('.')) && !functions.contains(symbol.name))
                functions << symbol.name;
        ASSERT_TRUE(functions.contains(QStringLiteral("main")));
        const auto gdb = gdbset::breakLocations(elf, functions);
        Session s(elf, core);
        for (const QString &function : functions) {
            SCOPED_TRACE(function.toStdString());
            QStringList theirs;
            for (const gdbset::BreakLocation &l : gdb.count(function) ? gdb.at(function) : std::vector<gdbset::BreakLocation>{})
                if (!theirs.contains(QStringLiteral("0x%1").arg(l.address, 0, 16)))
                    theirs << QStringLiteral("0x%1").arg(l.address, 0, 16);
            DebuggerBreakpoint *planted = s.debugger.setBreakpoint(ExpressionContext{}, function, QString(), 0, false,
                                                                   false, QStringLiteral("Stop"), QString());
            ASSERT_NE(planted, nullptr);
            EXPECT_EQ(plantedAt(planted), theirs);
            s.debugger.clearBreakpoint(planted);
        }
    }
}

// Run to main: the stop and its line are gdb's on qemu after "break main" and "continue", at
// -O0 (past the prologue) and at -O1 and -O2 (the entry: main's variables have location lists;
// at -O1 main's first row is its opening brace and the next one its first statement, which is
// not where gdb stops), and the first step from there goes where gdb's "next" goes.
TEST(GdbSession, RunToMainStopsWhereGdbStops)
{
    for (const char *name : {"c-O0", "c-O1", "c-O2"}) {
        SCOPED_TRACE(name);
        const QString elf = gdbset::program(QString::fromLatin1(name));
        ASSERT_FALSE(elf.isEmpty());
        const std::vector<StopRecord> gdb = recordWithGdb(elf, cortexM3Board(), {"break main"}, 1, {"next"});
        ASSERT_EQ(gdb.size(), 2u);
        Session s(elf);
        ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("main"), QString(), 0, false, true,
                                           QStringLiteral("Stop"), QString()),
                  nullptr);
        ASSERT_TRUE(s.resume(true));
        EXPECT_EQ(where(s.top()), where(gdb[0].frames.front()));
        s.debugger.stepover(false);
        ASSERT_TRUE(s.wait());
        EXPECT_EQ(where(s.top()), where(gdb[1].frames.front()));
    }
}

// A line breakpoint on a loop's line has one location: it stops once on entering the line,
// never again on the line's other rows, and a step over it goes where gdb's next goes.
TEST(GdbSession, LineBreakpointStopsOncePerFunctionAndNextLeavesTheLine)
{
    const QString elf = gdbset::program(QStringLiteral("c-O0"));
    ASSERT_FALSE(elf.isEmpty());
    const int loop = gdbset::lineOf("gdbset.c", "loop-line");
    const int after = gdbset::lineOf("gdbset.c", "after-loop");
    const std::vector<StopRecord> gdb = recordWithGdb(
        elf, cortexM3Board(), {QStringLiteral("break gdbset.c:%1").arg(loop), QStringLiteral("break gdbset.c:%1").arg(after)},
        2);
    ASSERT_EQ(gdb.size(), 2u);

    Session s(elf);
    for (int line : {loop, after})
        ASSERT_NE(s.debugger.setBreakpoint(QString(), Path(cSource), line, 0, false, false, "Stop", QString()), nullptr);
    ASSERT_TRUE(s.resume(true));
    EXPECT_EQ(where(s.top()), where(gdb[0].frames.front()));
    ASSERT_TRUE(s.resume(false));
    EXPECT_EQ(where(s.top()), where(gdb[1].frames.front()));

    // next from the loop's line with its breakpoint in place: gdb's "next" list from there.
    const QStringList steps = {"next", "next"};
    const std::vector<StopRecord> stepped =
        recordWithGdb(elf, cortexM3Board(), {QStringLiteral("break gdbset.c:%1").arg(loop)}, 1, steps);
    ASSERT_EQ(stepped.size(), 3u);
    Session t(elf);
    ASSERT_NE(t.debugger.setBreakpoint(QString(), Path(cSource), loop, 0, false, false, "Stop", QString()), nullptr);
    ASSERT_TRUE(t.resume(true));
    for (size_t n = 1; n < stepped.size(); ++n) {
        SCOPED_TRACE(n);
        t.debugger.stepover(false);
        ASSERT_TRUE(t.wait());
        EXPECT_EQ(where(t.top()), where(stepped[n].frames.front()));
    }
}

// C++ functions by their qualified names, whole or by their trailing scopes, with or without
// their parameters, as gdb's break takes them: the program stops where gdb plants it.
TEST(GdbSession, QualifiedNamesBreakWhereGdbBreaks)
{
    const QString elf = gdbset::program(QStringLiteral("cxx-O0"));
    ASSERT_FALSE(elf.isEmpty());
    for (const char *name : {"geo::Circle::area", "Circle::area", "geo::Ring<int,8>::push", "Ring<int,8>::push(int const&)",
                             "geo::Vec2::operator+"}) {
        SCOPED_TRACE(name);
        // Where gdb plants the breakpoint ("Breakpoint 1 at 0x23e: file ..., line 17.").
        const QString planted = gdbset::askGdb(elf, {QStringLiteral("break %1").arg(name)}).value(0);
        static const QRegularExpression at(QStringLiteral("^Breakpoint 1 at 0x([0-9a-f]+): file .*, line (\\d+)\\."));
        const QRegularExpressionMatch m = at.match(planted);
        ASSERT_TRUE(m.hasMatch()) << planted.toStdString();
        Session s(elf);
        ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QString::fromLatin1(name), QString(), 0, false, false,
                                           QStringLiteral("Stop"), QString()),
                  nullptr);
        ASSERT_TRUE(s.resume(true));
        EXPECT_EQ(s.top().pc, m.captured(1).toUInt(nullptr, 16));
        EXPECT_EQ(s.top().line, m.captured(2).toInt());
    }
    // A name no function has is refused with its name.
    Session s(elf);
    try {
        s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("geo::Circle::nosuch"), QString(), 0, false, false,
                                 QStringLiteral("Stop"), QString());
        ADD_FAILURE() << "no error";
    } catch (const DebuggerBreakpointFailure &e) {
        EXPECT_NE(std::string(e.what()).find("nosuch"), std::string::npos) << e.what();
    }
}

// A function inlined everywhere (grid_sum at -O2) has no symbol of its own: its breakpoint
// stops at the entry of each inlined instance, where gdb plants it.
TEST(GdbSession, InlinedFunctionBreaksWhereGdbBreaks)
{
    const QString elf = gdbset::program(QStringLiteral("cxx-O2"));
    ASSERT_FALSE(elf.isEmpty());
    const QString planted = gdbset::askGdb(elf, {QStringLiteral("break grid_sum")}).value(0);
    static const QRegularExpression at(QStringLiteral("^Breakpoint 1 at 0x([0-9a-f]+): file "));
    const QRegularExpressionMatch m = at.match(planted);
    ASSERT_TRUE(m.hasMatch()) << planted.toStdString();
    Session s(elf);
    ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("grid_sum"), QString(), 0, false, false,
                                       QStringLiteral("Stop"), QString()),
              nullptr);
    ASSERT_TRUE(s.resume(true));
    EXPECT_EQ(s.top().pc, m.captured(1).toUInt(nullptr, 16));
    // The stop is in the inlined function's own frame, inside main's at the call's line, as
    // gdb shows it; its line is the last statement row at 0xee (67, 40, 42 and 43 there: 43).
    const std::vector<StopRecord> gdb = recordWithGdb(elf, cortexM3Board(), {QStringLiteral("break grid_sum")}, 1);
    ASSERT_EQ(gdb.size(), 1u);
    QStringList ours, theirs;
    for (const FrameRecord &f : framesOf(s.debugger))
        ours << QStringLiteral("%1 %2:%3").arg(f.function, f.file).arg(f.line);
    for (const FrameRecord &f : gdb[0].frames)
        if (f.function != QLatin1String("?"))
            theirs << QStringLiteral("%1 %2:%3").arg(f.function, f.file).arg(f.line);
    EXPECT_EQ(ours, theirs);
}

// The arguments or locals of the stop's frame 0 through the text view: "name=value" lines.
QString listOf(ARMDebugger &debugger, bool arguments)
{
    TextVariableView view(10, 100, false, true, true, false, "%g", true, false, true);
    if (arguments)
        debugger.getParameters(debugger.getFrame(0), &view);
    else
        debugger.getLocalVariables(debugger.getFrame(0), &view);
    return view.text;
}

// At -O2 arguments live in registers, register pairs (a double in r0 and r1 pieces), VFP
// registers (hard float) and entry values: each name gdb lists with a number has that number
// here, and one gdb shows as optimised out is that or not listed; no row is an error.
TEST(GdbSession, OptimisedArgumentsAndLocalsHaveGdbsValues)
{
    Board m4 = cortexM3Board();
    m4.cpu = QStringLiteral("cortex-m4");
    const struct {
        const char *program, *core;
        Board board;
    } programs[] = {{"c-O2", "CortexM3", cortexM3Board()}, {"c-m4f-O2", "CortexM4", m4}};
    int compared = 0;
    for (const auto &p : programs) {
        const QString elf = gdbset::program(QString::fromLatin1(p.program));
        ASSERT_FALSE(elf.isEmpty());
        for (const char *function : {"half_sum", "scale3", "by_value"}) {
            SCOPED_TRACE(std::string(p.program) + " " + function);
            const std::vector<StopRecord> gdb = recordWithGdb(elf, p.board, {QStringLiteral("break %1").arg(function)},
                                                              1, {"info args", "info locals"});
            ASSERT_EQ(gdb.size(), 1u);
            ASSERT_EQ(gdb[0].lists.size(), 2);
            Session s(elf, p.core);
            ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QString::fromLatin1(function), QString(), 0, false,
                                               false, QStringLiteral("Stop"), QString()),
                      nullptr);
            ASSERT_TRUE(s.resume(true));
            ASSERT_EQ(where(s.top()), where(gdb[0].frames.front()));
            for (int which = 0; which < 2; ++which) {
                const QString ours = listOf(s.debugger, which == 0);
                const std::string trace = ("ours: " + ours + "\ngdb: " + gdb[0].lists[which]).toStdString();
                std::map<QString, QString> mine;
                for (const QString &line : ours.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                    const qsizetype at = line.indexOf(QLatin1Char('='));
                    mine[line.left(at)] = line.mid(at + 1);
                    EXPECT_FALSE(line.contains(QLatin1String("unsupported")) || line.contains(QLatin1String("underflow")))
                        << trace;
                }
                for (const QString &row : gdb[0].lists[which].split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                    const QString name = row.section(QStringLiteral(" = "), 0, 0).trimmed();
                    const QString value = row.section(QStringLiteral(" = "), 1).trimmed();
                    if (value == QLatin1String("<optimized out>")) {
                        EXPECT_TRUE(!mine.count(name) || mine[name] == value) << name.toStdString() << "\n" << trace;
                        continue;
                    }
                    bool numeric = false;
                    const double theirs = value.toDouble(&numeric);
                    if (!numeric)
                        continue;
                    ++compared;
                    ASSERT_TRUE(mine.count(name)) << name.toStdString() << "\n" << trace;
                    bool ok = false;
                    EXPECT_TRUE(mine[name].toDouble(&ok) == theirs && ok)
                        << name.toStdString() << ": ours " << mine[name].toStdString() << ", gdb "
                        << value.toStdString();
                }
            }
        }
    }
    EXPECT_GE(compared, 8);
}

// Inside inlined code (grid_sum at -O2) the inlined function is a frame of its own, as gdb
// lists it: its name, line and locals; the frame it is inlined into is at the line of the
// call. A step over stays in the inlined function's lines; finish leaves it for the caller.
TEST(GdbSession, InlinedFunctionIsAFrameWithItsLocalsAndSteps)
{
    const QString elf = gdbset::program(QStringLiteral("cxx-O2"));
    ASSERT_FALSE(elf.isEmpty());
    const int body = gdbset::lineOf("gdbset.cpp", "grid-body");
    ASSERT_GT(body, 0);
    // One next, then finish.
    const QStringList steps = {"info args", "info locals", "next", "finish"};
    const std::vector<StopRecord> gdb =
        recordWithGdb(elf, cortexM3Board(), {QStringLiteral("break gdbset.cpp:%1").arg(body)}, 1, steps);
    ASSERT_EQ(gdb.size(), 3u);
    ASSERT_EQ(gdb[0].lists.size(), 2);
    ASSERT_GE(gdb[0].frames.size(), 2u);
    EXPECT_EQ(gdb[0].frames[0].function, QStringLiteral("grid_sum"));

    Session s(elf);
    ASSERT_NE(s.debugger.setBreakpoint(QString(), Path(QStringLiteral(DRAVO_TEST_DATA "/gdbset/gdbset.cpp")), body, 0, false,
                                       false, "Stop", QString()),
              nullptr);
    ASSERT_TRUE(s.resume(true));
    auto frameList = [](const std::vector<FrameRecord> &frames) {
        QStringList out;
        for (const FrameRecord &f : frames)
            if (f.function != QLatin1String("?"))
                out << QStringLiteral("%1 %2:%3").arg(f.function, f.file).arg(f.line);
        return out.join(QLatin1String(" / "));
    };
    const std::vector<FrameRecord> ours = framesOf(s.debugger);
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(where(ours.front()), where(gdb[0].frames.front()));
    EXPECT_EQ(frameList(ours), frameList(gdb[0].frames));

    // Arguments and locals of the inlined frame: each one gdb gives a number has it here.
    for (int which = 0; which < 2; ++which) {
        const QString mine = listOf(s.debugger, which == 0);
        const std::string trace = ("ours: " + mine + "\ngdb: " + gdb[0].lists[which]).toStdString();
        int numbers = 0;
        for (const QString &row : gdb[0].lists[which].split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QString name = row.section(QStringLiteral(" = "), 0, 0).trimmed();
            const QString value = row.section(QStringLiteral(" = "), 1).trimmed();
            bool numeric = false;
            value.toLongLong(&numeric);
            if (!numeric)
                continue;
            ++numbers;
            EXPECT_TRUE(mine.split(QLatin1Char('\n')).contains(name + QLatin1Char('=') + value))
                << name.toStdString() << "\n" << trace;
        }
        EXPECT_GT(numbers, 0) << trace;
    }
    // The frame grid_sum is inlined into reads main's values, not the inlined function's.
    ExpressionType n;
    EXPECT_TRUE(s.debugger.evaluateInFrame(s.debugger.getFrame(0), QStringLiteral("n"), n));
    EXPECT_FALSE(s.debugger.evaluateInFrame(s.debugger.getFrame(1), QStringLiteral("n"), n));

    for (size_t step = 1; step < gdb.size(); ++step) {
        SCOPED_TRACE(step);
        if (step < 2)
            s.debugger.stepover(false);
        else
            s.debugger.stepout(s.debugger.getFrame(1));
        ASSERT_TRUE(s.wait());
        const std::vector<FrameRecord> now = framesOf(s.debugger);
        ASSERT_FALSE(now.empty());
        EXPECT_EQ(where(now.front()), where(gdb[step].frames.front()));
        EXPECT_EQ(frameList(now), frameList(gdb[step].frames));
    }
}

} // namespace

namespace {

// A value as gdb prints it in C: numbers plainly, an enumerator by name, a character by its code
// (gdb adds the character after it, dropped here).
QString gdbText(const ExpressionType &v)
{
    switch (v.getType()) {
    case ExpressionType::Floating: return QString::number(v.getFloating(), 'g', 17);
    case ExpressionType::Integer: return QString::number(v.getInteger());
    case ExpressionType::UInteger: return QString::number(v.getUInteger());
    case ExpressionType::Boolean: return QString::number(v.getUInteger());
    case ExpressionType::String: return v.getString();
    default: return QStringLiteral("(kind %1)").arg(int(v.getType()));
    }
}

QString gdbPrinted(const QString &text)
{
    static const QRegularExpression character(R"re(^(-?\d+) '.*'$)re");
    const QRegularExpressionMatch m = character.match(text);
    if (m.hasMatch())
        return m.captured(1);
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? QString::number(d, 'g', 17) : text;
}

} // namespace

// Values written through setExpression at a stop, as a watch or locals row writes them, read
// back as gdb reads the same assignments on qemu at the same stop: globals of every size and
// floating kind, a member, an enumerator by name, a floating value into an integer, arguments
// and a local (in the stack frame at -O0, in registers at -O2), and the neighbours of what was
// written unchanged. An expression that names no object changes nothing.
TEST(GdbSession, WrittenValuesReadBackAsGdbWritesThem)
{
    struct Write {
        const char *object, *gdbValue;
        ExpressionType value;
    };
    const std::vector<Write> writes = {
        {"ratio", "1.5", ExpressionType(1.5, 8)},
        {"value", "7", ExpressionType(7ll, 4)},
        {"kind", "SAW", ExpressionType(QStringLiteral("SAW"), 3)},
        {"letter", "'Z'", ExpressionType(90ll, 1)},
        {"stock[1].count", "-7", ExpressionType(-7ll, 4)},
        {"stock[2].price", "-3", ExpressionType(-3ll, 4)},
        {"sink", "2.75", ExpressionType(2.75, 8)},
        {"numbers[2]", "0x7fffffff", ExpressionType(0x7fffffffull, 4)},
        {"a", "41", ExpressionType(41ll, 4)},
        {"b", "-2", ExpressionType(-2ll, 4)},
    };
    const QStringList readBack = {"ratio", "value", "kind", "letter", "stock[1].count", "stock[2].price", "sink",
                                  "numbers[2]", "a", "b", "a + b", "stock[1].price", "stock[0].count",
                                  "stock[2].count", "numbers[1]", "numbers[3]", "first"};
    int registerWrites = 0;
    for (const char *name : {"c-O0", "c-O2"}) {
        SCOPED_TRACE(name);
        const QString elf = gdbset::program(QString::fromLatin1(name));
        ASSERT_FALSE(elf.isEmpty());
        QStringList steps;
        for (const Write &w : writes)
            steps << QStringLiteral("print %1 = %2").arg(QString::fromLatin1(w.object), QString::fromLatin1(w.gdbValue));
        for (const QString &e : readBack)
            steps << QStringLiteral("print ") + e;
        steps << QStringLiteral("finish");
        const std::vector<StopRecord> gdb = recordWithGdb(elf, cortexM3Board(), {"break by_value"}, 1, steps);
        ASSERT_EQ(gdb.size(), 2u);
        ASSERT_EQ(gdb[0].values.size(), steps.size() - 1);

        Session s(elf);
        ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("by_value"), QString(), 0, false, false,
                                           QStringLiteral("Stop"), QString()),
                  nullptr);
        ASSERT_TRUE(s.resume(true));
        ASSERT_EQ(where(s.top()), where(gdb[0].frames.front()));
        ExpressionContext context;
        context.frame = s.debugger.getFrame(0);
        for (size_t i = 0; i < writes.size(); ++i) {
            const QString object = QString::fromLatin1(writes[i].object);
            SCOPED_TRACE(object.toStdString());
            const QString theirs = gdb[0].values[qsizetype(i)];
            if (theirs.startsWith(QLatin1String("error"))) // gdb cannot write it either
                continue;
            try {
                s.debugger.setExpression(context, object, writes[i].value);
            } catch (const ParserException &x) {
                ADD_FAILURE() << x.getCause().toStdString() << ", gdb " << theirs.toStdString();
            }
        }
        for (qsizetype i = 0; i < readBack.size(); ++i) {
            const QString &e = readBack.at(i);
            SCOPED_TRACE(e.toStdString());
            const QString theirs = gdb[0].values[qsizetype(writes.size()) + i];
            ExpressionType v;
            if (theirs.startsWith(QLatin1String("error")) || theirs.startsWith(QLatin1Char('<'))) {
                continue;
            }
            ASSERT_TRUE(s.debugger.evaluateInFrame(s.debugger.getFrame(0), e, v)) << "gdb " << theirs.toStdString();
            if (theirs.startsWith(QLatin1Char('('))) // a pointer: "(struct item *) 0x... <stock>"
                EXPECT_TRUE(theirs.contains(QStringLiteral("0x%1 ").arg(v.getUInteger(), 0, 16))) << theirs.toStdString();
            else
                EXPECT_EQ(gdbText(v), gdbPrinted(theirs));
            if (QByteArray(name).endsWith("-O2") && (e == QLatin1String("a") || e == QLatin1String("b")))
                ++registerWrites;
        }
        // Arguments at -O2 live in registers: both were written there and read back.
        if (QByteArray(name).endsWith("-O2")) {
            ExpressionType address;
            EXPECT_FALSE(s.debugger.evaluateInFrame(s.debugger.getFrame(0), QStringLiteral("&a"), address));
        }
        // Not an object: nothing is written and nothing raised.
        const QString before = s.value(QStringLiteral("stock[1].count"));
        EXPECT_NO_THROW(s.debugger.setExpression(context, QStringLiteral("3"), ExpressionType(5ll, 4)));
        EXPECT_NO_THROW(s.debugger.setExpression(context, QStringLiteral("stock[1].count + 1"), ExpressionType(5ll, 4)));
        EXPECT_NO_THROW(s.debugger.setExpression(context, QString(), ExpressionType(5ll, 4)));
        EXPECT_EQ(s.value(QStringLiteral("stock[1].count")), before);
        // The program goes on with what was written: the function returns what it returns
        // under gdb after the same writes.
        s.debugger.stepout(s.debugger.getFrame(1));
        ASSERT_TRUE(s.wait());
        unsigned long long r0 = 0;
        ASSERT_TRUE(s.debugger.getRegisterValue(s.debugger.getFrame(0), 0, 4, true, r0));
        EXPECT_EQ(unsigned(r0), gdb[1].registers.at(QStringLiteral("r0")));
    }
    EXPECT_EQ(registerWrites, 2);
}

// Floating arguments in VFP registers (hard float at -O2): a floating value and an integer
// written to them read back as gdb's assignments at the same stop on qemu.
TEST(GdbSession, WrittenFloatingRegistersReadBackAsGdbWritesThem)
{
    Board m4 = cortexM3Board();
    m4.cpu = QStringLiteral("cortex-m4");
    const QString elf = gdbset::program(QStringLiteral("c-m4f-O2"));
    ASSERT_FALSE(elf.isEmpty());
    const QStringList steps = {"print x = 1.25", "print y = -4", "print x", "print y", "print z", "print x + y"};
    const std::vector<StopRecord> gdb = recordWithGdb(elf, m4, {"break scale3"}, 1, steps);
    ASSERT_EQ(gdb.size(), 1u);
    ASSERT_EQ(gdb[0].values.size(), steps.size());
    Session s(elf, "CortexM4");
    ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("scale3"), QString(), 0, false, false,
                                       QStringLiteral("Stop"), QString()),
              nullptr);
    ASSERT_TRUE(s.resume(true));
    ASSERT_EQ(where(s.top()), where(gdb[0].frames.front()));
    ExpressionContext context;
    context.frame = s.debugger.getFrame(0);
    ASSERT_FALSE(gdb[0].values[0].startsWith(QLatin1String("error"))) << gdb[0].values[0].toStdString();
    s.debugger.setExpression(context, QStringLiteral("x"), ExpressionType(1.25, 8));
    s.debugger.setExpression(context, QStringLiteral("y"), ExpressionType(-4ll, 4));
    for (qsizetype i = 2; i < steps.size(); ++i) {
        const QString e = steps.at(i).mid(6);
        SCOPED_TRACE(e.toStdString());
        ExpressionType v;
        ASSERT_TRUE(s.debugger.evaluateInFrame(s.debugger.getFrame(0), e, v)) << gdb[0].values[i].toStdString();
        EXPECT_EQ(gdbText(v), gdbPrinted(gdb[0].values[i]));
    }
}

// A function named bare through the debugger at a stop: its address as gdb prints the function
// ("{int (int, int)} 0x... <add>"), the unsigned cast and comparisons, in the value form and in
// the view's row.
TEST(GdbSession, FunctionNamesAreTheirAddressesAtAStop)
{
    const QString elf = gdbset::program(QStringLiteral("c-O0"));
    ASSERT_FALSE(elf.isEmpty());
    const QStringList expressions = {"main", "add", "fold", "(unsigned)main", "(unsigned)add + 2", "main == main",
                                     "add == main"};
    QStringList steps;
    for (const QString &e : expressions)
        steps << QStringLiteral("print ") + e;
    const std::vector<StopRecord> gdb = recordWithGdb(elf, cortexM3Board(), {"break by_value"}, 1, steps);
    ASSERT_EQ(gdb.size(), 1u);
    ASSERT_EQ(gdb[0].values.size(), steps.size());
    Session s(elf);
    ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("by_value"), QString(), 0, false, false,
                                       QStringLiteral("Stop"), QString()),
              nullptr);
    ASSERT_TRUE(s.resume(true));
    ExpressionContext context;
    context.frame = s.debugger.getFrame(0);
    static const QRegularExpression function(R"re(^\{.*\} (0x[0-9a-f]+) <(\w+)>$)re");
    for (qsizetype i = 0; i < expressions.size(); ++i) {
        const QString &e = expressions.at(i);
        SCOPED_TRACE(e.toStdString());
        const QString theirs = gdb[0].values[i];
        bool ok = false;
        unsigned long long expected = theirs.toULongLong(&ok);
        if (i < 3) {
            const QRegularExpressionMatch m = function.match(theirs);
            ASSERT_TRUE(m.hasMatch()) << theirs.toStdString();
            EXPECT_EQ(m.captured(2), e);
            expected = m.captured(1).mid(2).toULongLong(&ok, 16);
        }
        ASSERT_TRUE(ok) << theirs.toStdString();
        ExpressionType v;
        ASSERT_TRUE(s.debugger.evaluateInFrame(s.debugger.getFrame(0), e, v));
        EXPECT_EQ(v.getUInteger() & 0xFFFFFFFFu, expected);
        ASSERT_TRUE(s.debugger.evaluateExpression(context, e, v));
        EXPECT_EQ(v.getUInteger() & 0xFFFFFFFFu, expected);
        TextVariableView view(16, 100, false, true, true, false, "%g", true, false, true);
        ASSERT_TRUE(s.debugger.evaluateExpression(context, e, e, &view));
        ExpressionType shown;
        ASSERT_TRUE(view.getExpressionType(shown)) << view.text.toStdString();
        EXPECT_EQ(shown.getUInteger() & 0xFFFFFFFFu, expected) << view.text.toStdString();
    }
    // Without debug information the ELF symbols alone give a function's address too.
    QTemporaryDir dir;
    const QString stripped = dir.filePath(QStringLiteral("stripped.elf"));
    ASSERT_EQ(fixtures::run(QStringLiteral("arm-none-eabi-objcopy"), {"--strip-debug", elf, stripped}).exitCode, 0);
    Session bare(stripped);
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(expressions.at(i).toStdString());
        const QRegularExpressionMatch m = function.match(gdb[0].values[i]);
        ASSERT_TRUE(m.hasMatch());
        ExpressionType v;
        ASSERT_TRUE(bare.debugger.evaluateExpression(ExpressionContext{}, expressions.at(i), v));
        EXPECT_EQ(v.getUInteger() & 0xFFFFFFFFu, m.captured(1).mid(2).toULongLong(nullptr, 16));
    }
}
