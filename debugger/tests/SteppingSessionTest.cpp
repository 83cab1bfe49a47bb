// Stepping on the simulator target against gdb-multiarch on qemu-system-arm: the stepping
// program at -O0 stopped at the first line of main, then the same list of 114 step, next,
// stepi, nexti and finish commands through calls, returns, loops, a recursion, a switch and a
// call through a function pointer; after each, the pc, function, file and line of both must
// agree (a step ends where gdb's does: past a function's first line on entry, at the start of
// a new line after a return into the middle of the caller's line).
// Then stepping over a one-line loop of 100,000 iterations, calls of the program's functions
// against gdb's "call", and the values of locals, arguments and globals in every frame at
// breakpoints against gdb's "print", their lists against "info locals" and "info args", and
// memory dumps of the globals against the RAM gdb saved, for the program at -O0 and at -O2
// (values in registers, location lists, values at entry from the callers' call sites,
// variables optimised out).
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/arm/ARMDwarfExpressionEvaluator.h"
#include "debugger/MemoryDump.h"
#include "debugger/TextVariableView.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

using namespace session;

namespace {

const QString steppingSource = QStringLiteral(DRAVO_TEST_DATA "/session/stepping.c");

QStringList steppingCommands()
{
    return QStringLiteral("step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step next step next step step step next next step "
                          "finish next next next step next step step step next "
                          "next step next stepi stepi stepi stepi stepi stepi nexti "
                          "nexti step step finish next step next next next next "
                          "step step step next")
        .split(QLatin1Char(' '));
}

// The debugger, on the simulator, stopped at the first line of main.
struct SteppingSession {
    SimSession sim;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger{&helper};

    // Stopped at the first line of main, or at the reset with atMain false.
    SteppingSession(const SimCore &core, const QString &elf, bool atMain = true) : sim(core)
    {
        sim.connect();
        download(*sim.target, elf);
        debugger.setTargetInterface(sim.target.get());
        debugger.loadSymbols(Path(elf), 0);
        if (!atMain) {
            EXPECT_TRUE(debugger.start(QString(), true));
            return;
        }
        const int first = lineOf("stepping.c", "main-start");
        EXPECT_NE(debugger.setBreakpoint(QString(), Path(steppingSource), first, 0, false, false, "Stop", QString()),
                  nullptr);
        EXPECT_TRUE(wait(debugger.start(QString(), false)));
    }

    // Polls until the program stops; false when it does not within the limit.
    bool wait(bool stopped = false, int limit = 100)
    {
        for (int polls = 0; !stopped && polls < limit; ++polls)
            stopped = debugger.isStopped();
        return stopped;
    }

    bool run(const QString &command, int limit = 100)
    {
        if (command == QLatin1String("step"))
            debugger.stepinto(false);
        else if (command == QLatin1String("next"))
            debugger.stepover(false);
        else if (command == QLatin1String("stepi"))
            debugger.stepinto(true);
        else if (command == QLatin1String("nexti"))
            debugger.stepover(true);
        else if (command != QLatin1String("finish")) {
            ADD_FAILURE() << "unknown command " << command.toStdString();
        } else if (debugger.numcalls() > 1) {
            debugger.stepout(debugger.getFrame(1));
        } else {
            ADD_FAILURE() << "no caller frame to finish to";
        }
        return wait(false, limit);
    }
};

void compareSteps(const SimCore &core, const QString &elf, const Board &board)
{
    const QStringList commands = steppingCommands();
    const int first = lineOf("stepping.c", "main-start");
    const std::vector<StopRecord> theirs =
        recordWithGdb(elf, board, {QStringLiteral("break stepping.c:%1").arg(first)}, 1, commands);
    ASSERT_EQ(theirs.size(), size_t(commands.size()) + 1);

    SteppingSession session(core, elf);
    for (size_t n = 0; n < theirs.size(); ++n) {
        const QString command = n == 0 ? QStringLiteral("start") : commands[int(n) - 1];
        SCOPED_TRACE(QStringLiteral("step %1 (%2, gdb at 0x%3)").arg(n).arg(command).arg(theirs[n].pc, 0, 16)
                         .toStdString());
        if (n > 0) {
            ASSERT_TRUE(session.run(command));
        }
        const std::vector<FrameRecord> ours = framesOf(session.debugger);
        ASSERT_FALSE(ours.empty());
        const FrameRecord &gdb = theirs[n].frames.front();
        EXPECT_EQ(ours[0].pc, gdb.pc);
        EXPECT_EQ(ours[0].function, gdb.function);
        EXPECT_EQ(ours[0].file, gdb.file);
        EXPECT_EQ(ours[0].line, gdb.line);
        if (::testing::Test::HasFailure())
            return;
    }
}

// After stepping over the loop the program is at the line that follows it, with the loop's sum.
void stepOverLongLoop(const SimCore &core, const QString &elf)
{
    SteppingSession session(core, elf);
    const int loop = lineOf("stepping.c", "long-loop");
    std::vector<unsigned long> rows;
    ASSERT_TRUE(session.debugger.mapSourceLine(QString(), Path(steppingSource), loop, rows));
    const auto address = unsigned(*std::min_element(rows.begin(), rows.end()));
    ASSERT_NE(session.debugger.setBreakpoint(QString(), Path(steppingSource), loop, 0, false, true, "Stop", QString()),
              nullptr);
    session.debugger.go();
    ASSERT_TRUE(session.wait());
    ASSERT_EQ(session.sim.target->registers2()->getPC(), address);
    ASSERT_TRUE(session.run(QStringLiteral("next"), 10000000));
    const std::vector<FrameRecord> ours = framesOf(session.debugger);
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours[0].function, QStringLiteral("long_loop"));
    EXPECT_EQ(ours[0].line, loop + 1);

    // Back to the loop's first address; a line without code changes nothing.
    const unsigned after = session.sim.target->registers2()->getPC();
    EXPECT_FALSE(session.debugger.setNextStatement(nullptr, Path(steppingSource), 1));
    EXPECT_EQ(session.sim.target->registers2()->getPC(), after);
    EXPECT_TRUE(session.debugger.setNextStatement(nullptr, Path(steppingSource), loop));
    EXPECT_EQ(session.sim.target->registers2()->getPC(), address);
}

} // namespace

TEST(SteppingSession, CortexM3StepsAgreeWithGdbOnQemu)
{
    RegisterModel model(false);
    const QString elf = program("stepping-cm3");
    ASSERT_FALSE(elf.isEmpty());
    compareSteps(simCore("CortexM3"), elf, cortexM3Board());
}

TEST(SteppingSession, ARM7StepsAgreeWithGdbOnQemu)
{
    RegisterModel model(true);
    const QString elf = program("stepping-arm7");
    ASSERT_FALSE(elf.isEmpty());
    compareSteps(simCore("ARM7TDMI"), elf, arm7Board());
}

TEST(SteppingSession, SteppingOverAOneLineLoopOf100000IterationsFinishes)
{
    {
        RegisterModel model(false);
        const QString elf = program("stepping-cm3");
        ASSERT_FALSE(elf.isEmpty());
        stepOverLongLoop(simCore("CortexM3"), elf);
    }
    {
        RegisterModel model(true);
        const QString elf = program("stepping-arm7");
        ASSERT_FALSE(elf.isEmpty());
        stepOverLongLoop(simCore("ARM7TDMI"), elf);
    }
}

namespace {

// Calls of the program's functions at the first line of main, against gdb's "call": integer
// and pointer arguments, in registers and on the stack; then a call that times out, after
// which every stack word written for its arguments holds its old value again.
void callFunctions(const SimCore &core, const QString &elf, const Board &board)
{
    const QStringList stores = {"bytes[0] = 5", "bytes[1] = 6", "bytes[2] = 200", "origin.x = 0x01020304"};
    const QStringList calls = {"square(7)", "add_squares(3, 4)", "apply(1, 9)", "sum_bytes(&origin, 4)",
                               "sum_bytes(bytes, 3)", "weighted(1, 2, 3, 4, 5, 6)", "weighted(-1, 0, 0, 0, 0, -7)"};
    QStringList commands;
    for (const QString &store : stores)
        commands << QStringLiteral("print ") + store;
    for (const QString &call : calls)
        commands << QStringLiteral("call ") + call;
    const int first = lineOf("stepping.c", "main-start");
    const std::vector<StopRecord> theirs =
        recordWithGdb(elf, board, {QStringLiteral("break stepping.c:%1").arg(first)}, 1, commands);
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(theirs[0].values.size(), stores.size() + calls.size());

    SteppingSession session(core, elf);
    ARMSimulatorTargetInterface &target = *session.sim.target;
    for (const QString &store : stores)
        session.debugger.prepareEvaluator(nullptr)->parseAndEvaluate(store);
    const unsigned pc = target.registers2()->getPC();
    const unsigned sp = target.registers2()->getCurrentModeRegister(ARMRegisters::CurrentSP);
    for (qsizetype i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].toStdString());
        ARMDwarfExpressionEvaluator *evaluator = session.debugger.prepareEvaluator(nullptr);
        ExpressionType value;
        try {
            value = evaluator->parseAndEvaluate(calls[i]);
            value.evaluate();
        } catch (const ParserException &e) {
            ADD_FAILURE() << e.getCause().toStdString();
        } catch (const HException &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_EQ(QString::number(value.getInteger()), theirs[0].values[stores.size() + i]);
        EXPECT_EQ(target.registers2()->getPC(), pc);
        EXPECT_EQ(target.registers2()->getCurrentModeRegister(ARMRegisters::CurrentSP), sp);
    }

    // The time-out: two argument words go just below the stack pointer (what the called
    // function itself pushes further down is scratch).
    const auto words = [&] {
        std::vector<unsigned> w;
        for (unsigned a = sp - 8; a < sp + 32; a += 4)
            w.push_back(unsigned(target.peekWord(a)));
        return w;
    };
    const std::vector<unsigned> before = words();
    ARMDwarfExpressionEvaluator *evaluator = session.debugger.prepareEvaluator(nullptr);
    evaluator->callTimeout = 10;
    try {
        ExpressionType value = evaluator->parseAndEvaluate("spin(1, 2, 3, 4, 0x55555555, 0x66666666)");
        value.evaluate();
        ADD_FAILURE() << "no time-out";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("execute function timed out"));
    }
    EXPECT_EQ(words(), before);
    EXPECT_EQ(target.registers2()->getPC(), pc);
}

} // namespace

TEST(TargetFunctionCall, CortexM3CallsAgreeWithGdbAndATimeOutRestoresTheStack)
{
    RegisterModel model(false);
    const QString elf = program("stepping-cm3");
    ASSERT_FALSE(elf.isEmpty());
    callFunctions(simCore("CortexM3"), elf, cortexM3Board());
}

TEST(TargetFunctionCall, ARM7CallsAgreeWithGdbAndATimeOutRestoresTheStack)
{
    RegisterModel model(true);
    const QString elf = program("stepping-arm7");
    ASSERT_FALSE(elf.isEmpty());
    callFunctions(simCore("ARM7TDMI"), elf, arm7Board());
}

namespace {

struct ValueQuery {
    int frame;
    QString expression;
};

// The variables asked at a stop at each marked line: locals and arguments of the stopped
// function and of its callers, and globals.
std::map<QString, std::vector<ValueQuery>> valueQueries()
{
    return {
        {"square-body", {{0, "x"}, {1, "a"}, {1, "b"}, {2, "i"}, {2, "total"}, {0, "results[1]"}, {1, "sink"}}},
        {"classify-return", {{0, "v"}, {0, "r"}, {1, "i"}, {1, "total"}, {0, "results[0] + results[2]"}}},
        {"depth-base", {{0, "n"}, {1, "n"}, {2, "n"}, {3, "n"}, {4, "total"}, {4, "i"}}},
        {"apply-call", {{0, "which"}, {0, "v"}, {1, "total"}, {0, "origin.x"}, {0, "origin.y"}}},
    };
}

// The program's globals, as the global list names them.
const char *const globalNames[] = {"aborts", "sink", "results", "bytes", "origin", "operations"};

// A value as gdb and the text view both show it: no spaces, a pointer as its decimal address
// without gdb's "<symbol>" or "(type)" prefix, arrays in braces, a character array as its
// elements. elements is the count of the array ours shows (0 when not an array).
QString comparable(QString value, int elements = 0)
{
    value = value.trimmed();
    if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && elements > 0) {
        // gdb's string form of a char array: its bytes (octal escapes), the zeros after the
        // last shown one implied.
        QStringList bytes;
        const QString body = value.mid(1, value.size() - 2);
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body[i] == QLatin1Char('\\') && i + 3 < body.size() && body[i + 1].isDigit()) {
                bytes << QString::number(body.mid(i + 1, 3).toInt(nullptr, 8));
                i += 3;
            } else {
                bytes << QString::number(body[i].unicode());
            }
        }
        while (bytes.size() < elements)
            bytes << QStringLiteral("0");
        value = QLatin1Char('{') + bytes.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    static const QRegularExpression typePrefix(QStringLiteral("\\([^(){}]*\\(\\*\\)\\([^()]*\\)\\)\\s*"));
    value.remove(typePrefix);
    static const QRegularExpression pointer(QStringLiteral("0x([0-9a-fA-F]+)(\\s*<[^>]*>)?"));
    QString out;
    qsizetype at = 0;
    for (auto it = pointer.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += value.mid(at, m.capturedStart() - at) + QString::number(m.captured(1).toULongLong(nullptr, 16));
        at = m.capturedEnd();
    }
    out += value.mid(at);
    out.remove(QLatin1Char(' '));
    out.replace(QLatin1Char('['), QLatin1Char('{')).replace(QLatin1Char(']'), QLatin1Char('}'));
    return out;
}

// "name = value" pairs (gdb) or "name=value" lines (the text view), values made comparable.
std::vector<std::pair<QString, QString>> pairsOf(const QStringList &entries, const QString &separator)
{
    std::vector<std::pair<QString, QString>> pairs;
    for (const QString &entry : entries) {
        const qsizetype at = entry.indexOf(separator);
        if (at > 0)
            pairs.emplace_back(entry.left(at).trimmed(), entry.mid(at + separator.size()));
    }
    return pairs;
}

// The variable list of a frame through the text view, one "name=value" a line, decimal.
QString listOf(ARMDebugger &debugger, int frame, int which)
{
    TextVariableView view(10, 100, false, true, true, false, "%g", true, false, true);
    Frame *f = debugger.getFrame(frame);
    if (which == 0)
        debugger.getLocalVariables(f, &view);
    else if (which == 1)
        debugger.getParameters(f, &view);
    else
        debugger.getGlobalVariables(f, &view);
    return view.text;
}

// A list of ours against gdb's (info locals, info args, the prints of the globals). A variable
// gdb shows as optimised out is in ours as "<optimized out>" too. Every row of gdb's is in
// ours, in order, with the same value, except one ours leaves out, seen as "unlisted <scope>
// <name>"; ours has nothing more.
void compareList(const QString &what, const QString &scope, const QString &ours, const QString &gdb,
                 std::set<QString> &seen)
{
    SCOPED_TRACE(what.toStdString());
    const auto mine = pairsOf(ours.split(QLatin1Char('\n'), Qt::SkipEmptyParts), QStringLiteral("="));
    const auto their = pairsOf(gdb.split(QLatin1Char('|'), Qt::SkipEmptyParts), QStringLiteral(" = "));
    const std::string trace = ("ours: " + ours + "\ngdb: " + gdb).toStdString();
    size_t next = 0;
    for (const auto &row : their) {
        const QString &name = row.first;
        const auto named = [&](const std::pair<QString, QString> &r) { return r.first == name; };
        if (next >= mine.size() || !named(mine[next])) {
            seen.insert(QStringLiteral("unlisted %1 %2").arg(scope, name));
            continue;
        }
        const QString &value = mine[next++].second;
        const int elements = value.startsWith(QLatin1Char('[')) ? int(value.count(QLatin1Char(',')) + 1) : 0;
        EXPECT_EQ(comparable(value), comparable(row.second, elements))
            << name.toStdString() << ": ours " << value.toStdString() << ", gdb " << row.second.toStdString();
    }
    EXPECT_EQ(next, mine.size()) << "our list has rows gdb does not\n" << trace;
}

// Locals and arguments of every frame, and the globals, against gdb's info locals, info args
// and prints at the same stop. ourFrame maps gdb's frames to the debugger's (-1: a frame the
// debugger does not have); what differs by design goes into seen.
void compareLists(ARMDebugger &debugger, const StopRecord &theirs, size_t firstGlobal,
                  const std::vector<FrameRecord> &gdbFrames, const std::vector<int> &ourFrame, std::set<QString> &seen)
{
    for (qsizetype i = 0; i < theirs.lists.size(); ++i)
        if (ourFrame.at(size_t(i / 2)) >= 0)
            compareList(QStringLiteral("frame %1 %2").arg(i / 2).arg(i % 2 ? "args" : "locals"),
                        gdbFrames.at(size_t(i / 2)).function, listOf(debugger, ourFrame[size_t(i / 2)], int(i % 2)),
                        theirs.lists[i], seen);
    // The program's own globals among the list (the start-up code adds its own), in order.
    QStringList globals, ours;
    for (size_t g = 0; g < std::size(globalNames); ++g)
        globals << QLatin1String(globalNames[g]) + QStringLiteral(" = ") + theirs.values[qsizetype(firstGlobal + g)];
    for (const QString &line : listOf(debugger, 0, 2).split(QLatin1Char('\n')))
        if (std::any_of(std::begin(globalNames), std::end(globalNames),
                        [&](const char *name) { return line.startsWith(QLatin1String(name) + QLatin1Char('=')); }))
            ours << line;
    compareList(QStringLiteral("globals"), QStringLiteral("globals"), ours.join(QLatin1Char('\n')),
                globals.join(QLatin1Char('|')), seen);
}

// A memory dump as a list of (address, value).
struct RecordedDump : MemoryDump {
    unsigned start = 0, width = 0, count = 0;
    std::vector<std::pair<unsigned, unsigned>> entries;
    void update(unsigned s, unsigned, unsigned w, unsigned c) override { start = s, width = w, count = c; }
    void addEntry(unsigned address, unsigned value) override { entries.emplace_back(address, value); }
};

// The memory dumps of the program's globals, by width and by bytes, in each width, against the
// RAM gdb saved at the same stop (on a board without a saved RAM, the bytes one block read of the
// target gives).
void compareDumps(ARMDebugger &debugger, const StopRecord &theirs, const Board &board)
{
    ExpressionType address;
    ASSERT_TRUE(debugger.evaluateInFrame(debugger.getFrame(0), QStringLiteral("(unsigned)&results"), address));
    const unsigned at = unsigned(address.getInteger()) + 1; // unaligned: by width aligns it down
    ASSERT_GE(at, board.ramStart);
    QByteArray ram = theirs.ram;
    unsigned ramStart = board.ramStart;
    if (ram.isEmpty()) {
        ramStart = at & ~3u;
        ram.resize(40);
        ASSERT_EQ(debugger.getMemory(QString(), ramStart, 40, reinterpret_cast<unsigned char *>(ram.data())), 40);
    }
    for (unsigned width : {1u, 2u, 4u}) {
        for (bool byWidth : {true, false}) {
            SCOPED_TRACE(QStringLiteral("width %1 %2").arg(width).arg(byWidth ? "by width" : "by bytes").toStdString());
            RecordedDump dump;
            debugger.dumpMemory(QString(), at, 30, width, byWidth, &dump);
            const unsigned start = byWidth ? at & ~(width - 1) : at;
            EXPECT_EQ(dump.start, start);
            EXPECT_EQ(dump.width, width);
            EXPECT_EQ(dump.count, 30 / width);
            ASSERT_EQ(dump.entries.size(), size_t(30 / width));
            for (unsigned i = 0; i < dump.count; ++i) {
                const unsigned offset = start + i * width - ramStart;
                ASSERT_LE(qsizetype(offset + width), ram.size());
                unsigned value = 0;
                for (unsigned b = width; b-- > 0;) // the RAM is little-endian
                    value = value << 8 | uchar(ram[qsizetype(offset + b)]);
                EXPECT_EQ(dump.entries[i].first, start + i * width);
                EXPECT_EQ(dump.entries[i].second, value) << "at 0x" << std::hex << dump.entries[i].first;
            }
        }
    }
}

// Stops at the marked lines in the order the program reaches them, and at each the values of
// the queries, against gdb's "print" in the same frames. A value gdb shows as optimised out must
// be unavailable here, and one gdb finds no symbol for has none here either. The frames are
// those from the stop up to main's; in optimised code a caller can have called by a tail call,
// whose frame gdb rebuilds and the debugger does not, and a variable kept only as a constant
// is one gdb lists and the lists here do not (they hold variables with a location here): the
// rows of the differences file ("tail-call-frame <function>", "unlisted <function> <name>")
// must all still be seen.
void compareValues(const SimCore &core, const QString &elf, const Board &board, int stops,
                   const QString &differences = QString())
{
    const auto queries = valueQueries();
    QStringList breaks;
    for (const auto &[marker, list] : queries)
        breaks << QStringLiteral("break stepping.c:%1").arg(lineOf("stepping.c", marker));
    // Where gdb stops, in order (optimised code can stop on a neighbouring line: the function
    // tells the marker), and its frames there up to main's; then the same stops with the
    // questions, about those frames only.
    const std::map<QString, QString> markerOfFunction = {
        {"square", "square-body"}, {"classify", "classify-return"}, {"depth", "depth-base"}, {"apply", "apply-call"}};
    QStringList order;
    std::vector<std::vector<FrameRecord>> frames;
    std::vector<std::vector<ValueQuery>> asked;
    for (const StopRecord &stop : recordWithGdb(elf, board, breaks, stops)) {
        ASSERT_TRUE(markerOfFunction.count(stop.frames.front().function)) << stop.frames.front().function.toStdString();
        order << markerOfFunction.at(stop.frames.front().function);
        const auto main = std::find_if(stop.frames.begin(), stop.frames.end(),
                                       [](const FrameRecord &f) { return f.function == QLatin1String("main"); });
        ASSERT_NE(main, stop.frames.end());
        frames.emplace_back(stop.frames.begin(), main + 1);
        asked.emplace_back();
        for (const ValueQuery &q : queries.at(order.last()))
            if (size_t(q.frame) < frames.back().size())
                asked.back().push_back(q);
    }
    ASSERT_EQ(order.size(), stops);
    QStringList commands;
    for (qsizetype n = 0; n < order.size(); ++n) {
        commands << QStringLiteral("continue");
        for (const ValueQuery &q : asked[size_t(n)]) {
            if (q.frame > 0)
                commands << QStringLiteral("up %1").arg(q.frame);
            commands << QStringLiteral("print ") + q.expression;
            if (q.frame > 0)
                commands << QStringLiteral("down %1").arg(q.frame);
        }
        // The list forms: locals and arguments of every frame down to main, then the globals.
        for (size_t f = 0; f < frames[size_t(n)].size(); ++f) {
            if (f > 0)
                commands << QStringLiteral("up %1").arg(f);
            commands << QStringLiteral("info locals") << QStringLiteral("info args");
            if (f > 0)
                commands << QStringLiteral("down %1").arg(f);
        }
        for (const char *global : globalNames)
            commands << QStringLiteral("print ") + QLatin1String(global);
    }
    const std::vector<StopRecord> theirs = recordWithGdb(elf, board, breaks, 0, commands);
    ASSERT_EQ(theirs.size(), size_t(order.size()));

    // Breakpoints where gdb put its own (optimised code can have no row for a marked line).
    SteppingSession session(core, elf, false);
    std::set<unsigned> addresses;
    for (const StopRecord &stop : theirs)
        addresses.insert(stop.pc);
    for (unsigned address : addresses)
        ASSERT_NE(session.debugger.createBreakpoint(false, ARMDebugger::Execute, address, 1, 0, 0xFFFFFFFF, false, 0,
                                                    false, QStringLiteral("Stop")),
                  nullptr);
    std::set<QString> seen;
    for (qsizetype n = 0; n < order.size(); ++n) {
        SCOPED_TRACE(QStringLiteral("stop %1 at %2").arg(n).arg(order[n]).toStdString());
        // A line breakpoint stops at every row of the line; gdb only at its first address.
        for (int rows = 0; rows < 8; ++rows) {
            session.debugger.go();
            ASSERT_TRUE(session.wait());
            if (session.sim.target->registers2()->getPC() == theirs[n].pc)
                break;
        }
        ASSERT_EQ(session.sim.target->registers2()->getPC(), theirs[n].pc);
        const std::vector<ValueQuery> &list = asked[size_t(n)];
        const std::vector<FrameRecord> &gdbFrames = frames[size_t(n)];
        ASSERT_EQ(theirs[n].values.size(), qsizetype(list.size() + std::size(globalNames)));
        ASSERT_EQ(size_t(theirs[n].lists.size()), 2 * gdbFrames.size());
        // gdb's frames against the debugger's, by function.
        const std::vector<FrameRecord> ours = framesOf(session.debugger);
        std::vector<int> ourFrame;
        size_t next = 0;
        for (const FrameRecord &frame : gdbFrames) {
            if (frame.tailCall && (next >= ours.size() || ours[next].function != frame.function)) {
                seen.insert(QStringLiteral("tail-call-frame ") + frame.function);
                ourFrame.push_back(-1);
                continue;
            }
            ASSERT_LT(next, ours.size());
            ASSERT_EQ(ours[next].function, frame.function);
            ourFrame.push_back(int(next++));
        }
        compareLists(session.debugger, theirs[n], list.size(), gdbFrames, ourFrame, seen);
        compareDumps(session.debugger, theirs[n], board);
        for (size_t q = 0; q < list.size(); ++q) {
            SCOPED_TRACE(QStringLiteral("frame %1: %2").arg(list[q].frame).arg(list[q].expression).toStdString());
            if (ourFrame[size_t(list[q].frame)] < 0)
                continue;
            const QString &gdb = theirs[n].values[qsizetype(q)];
            QString ours;
            try {
                ExpressionType value =
                    session.debugger.prepareEvaluator(session.debugger.getFrame(ourFrame[size_t(list[q].frame)]))
                        ->parseAndEvaluate(list[q].expression);
                value.evaluate();
                ours = value.getType() == ExpressionType::None ? QStringLiteral("<optimized out>")
                                                               : QString::number(value.getInteger());
            } catch (const ParserException &e) {
                ours = QStringLiteral("error ") + e.getCause();
            } catch (const HException &e) {
                ours = QStringLiteral("error ") + e.message();
            }
            // Out of scope there is no value on either side; optimised out is unavailable here.
            if (gdb.startsWith(QLatin1String("error ")) || gdb == QLatin1String("<optimized out>"))
                EXPECT_TRUE(ours.startsWith(QLatin1String("error ")) || ours == QLatin1String("<optimized out>"))
                    << ours.toStdString() << " where gdb says " << gdb.toStdString();
            else
                EXPECT_EQ(ours, gdb);
        }
    }
    if (differences.isEmpty())
        EXPECT_TRUE(seen.empty()) << "a difference at -O0: " << seen.begin()->toStdString();
    else
        checkDifferences(differences, seen);
}

// The values of one build of the stepping program on one core.
void compareProgram(bool classic, const QString &name, const QString &differences = QString())
{
    RegisterModel model(classic);
    const QString elf = program(name);
    ASSERT_FALSE(elf.isEmpty());
    compareValues(simCore(classic ? "ARM7TDMI" : "CortexM3"), elf, classic ? arm7Board() : cortexM3Board(), 13,
                  differences);
}

const QString optimisedDifferences = QStringLiteral(DRAVO_TEST_DATA "/session/stepping-O2.differences");

} // namespace

TEST(SessionValues, CortexM3ValuesAgreeWithGdbOnQemu)
{
    compareProgram(false, "stepping-cm3");
}

TEST(SessionValues, ARM7ValuesAgreeWithGdbOnQemu)
{
    compareProgram(true, "stepping-arm7");
}

TEST(SessionValues, CortexM3OptimisedValuesAgreeWithGdbOnQemu)
{
    compareProgram(false, "stepping-cm3-O2", optimisedDifferences);
}

TEST(SessionValues, ARM7OptimisedValuesAgreeWithGdbOnQemu)
{
    compareProgram(true, "stepping-arm7-O2", optimisedDifferences);
}
