// A frame in code that no DWARF function covers (assembly code) is named from the ELF symbol
// table as gdb names it: a global or local label without a type or size, a function with a
// size (not a label inside it), code past a sized function's end (the last label before it),
// a Thumb function. The debugger's locate of frame 0 at each stop of a program assembled at
// test time against gdb's frame on qemu-system-arm at the same addresses: the name, the file
// and the line.
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/tests/SessionSupport.h"

#include "tests/common/TestUtil.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace dravo::test;

namespace {

struct Stop {
    const char *symbol;
    int offset;
};

// Where the program is stopped (labels.s says why each is there).
const Stop kStops[] = {{"worker", 4}, {"inner", 4}, {"sized", 12}, {"after_end", -8}, {"thumb_func", 2}};

// "name file:line" of frame 0; "??" for a frame nothing names.
QStringList gdbFrames(const SimCore &core, const SimProgram &program, const QTemporaryDir &dir)
{
    QString script;
    for (const Stop &s : kStops)
        script += QStringLiteral("tbreak *0x%1\n").arg((program.symbol(s.symbol) & ~1u) + s.offset, 0, 16);
    for (size_t i = 0; i < std::size(kStops); ++i)
        script += QStringLiteral("continue\nframe\n");
    writeFile(dir.filePath("frames.gdb"), script.toLatin1());
    QString error;
    const QByteArray out = runUnderQemu(core, program, {"source " + dir.filePath("frames.gdb")}, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    static const QRegularExpression frame(QStringLiteral("^#0  (?:0x[0-9a-f]+ in )?(\\S+) \\(\\)(?: at (\\S+):(\\d+))?"));
    QStringList frames;
    for (const QByteArray &line : out.split('\n')) {
        const QRegularExpressionMatch m = frame.match(QString::fromLatin1(line));
        if (m.hasMatch())
            frames << QStringLiteral("%1 %2:%3").arg(m.captured(1), QFileInfo(m.captured(2)).fileName(), m.captured(3));
    }
    return frames;
}

QStringList ourFrames(const SimProgram &program)
{
    session::SimulatorDebugSession s("ARM7TDMI", program.elf);
    // Each taken once, as gdb's tbreak; the exit's stops a run that missed one.
    std::map<unsigned, DebuggerBreakpoint *> breakpoints;
    for (const Stop &stop : kStops) {
        const unsigned address = (program.symbol(stop.symbol) & ~1u) + stop.offset;
        breakpoints[address] = s.debugger.createBreakpoint(false, ARMDebugger::Execute, address, 1, 0, 0xFFFFFFFF,
                                                           false, 0, false, QString());
    }
    s.debugger.createBreakpoint(false, ARMDebugger::Execute, program.symbol("finished"), 1, 0, 0xFFFFFFFF, false, 0,
                                false, QString());
    QStringList frames;
    for (size_t i = 0; i < std::size(kStops); ++i) {
        if (!s.resume(i == 0, QStringLiteral("0x0")))
            break;
        const auto hit = breakpoints.find(s.sim.target->registers2()->getPC());
        if (hit == breakpoints.end())
            break;
        s.debugger.clearBreakpoint(hit->second);
        QString executable, function;
        Path file;
        int line = 0;
        unsigned pc = 0;
        s.debugger.locate(s.debugger.getFrame(0), executable, file, function, line, pc);
        const QString name = function.isEmpty() ? QStringLiteral("??") : session::bareName(function);
        frames << QStringLiteral("%1 %2:%3").arg(name, file.fileName(), line ? QString::number(line) : QString());
    }
    return frames;
}

} // namespace

TEST(SymbolFrameNames, AssemblyCodeIsNamedAsGdbNamesIt)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const SimCore &core = simCore("ARM7TDMI");
    QTemporaryDir dir;
    const SimProgram program =
        buildSimProgram(dir, core, {QStringLiteral(DRAVO_TEST_DATA "/labels.s")}, QStringLiteral("p"), true);
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const QStringList theirs = gdbFrames(core, program, dir);
    ASSERT_EQ(theirs.size(), qsizetype(std::size(kStops))) << theirs.join('\n').toStdString();
    EXPECT_EQ(ourFrames(program).join('\n').toStdString(), theirs.join('\n').toStdString());
}
