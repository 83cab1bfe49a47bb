/*
 * Records what gdb sees of a program running under qemu, turns the debugger's own view of a stop
 * into the same form, and compares the two. On gdb's side the board, breakpoints and steps go out
 * through environment variables, and tagged output lines come back as stop records. On the
 * debugger's side a session loads an ELF file into a simulator, is resumed until it stops, and its
 * call stack becomes frame records. Tolerated differences collect in a set owned by the caller,
 * which is checked against a file of expected rows after the last comparison.
 */
#include "debugger/tests/SessionSupport.h"

#include "arm/target/ARMSimulatorTargetInterface.h"
#include "debugger/arm/ARMDebugger.h"
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/FixtureSupport.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace session {

Board cortexM3Board()
{
    return {QStringLiteral("lm3s6965evb"), QString(), 0x20000000, 0x10000,
            QStringLiteral("r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 r12 sp lr pc xpsr")};
}

Board arm7Board()
{
    return {QStringLiteral("versatilepb"), QStringLiteral("arm926"), 0, 0,
            QStringLiteral("r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 r12 sp lr pc cpsr")};
}

std::vector<StopRecord> recordWithGdb(const QString &elf, const Board &board, const QStringList &breaks, int stops,
                                      const QStringList &steps)
{
    std::vector<StopRecord> records;
    for (const char *tool : {"gdb-multiarch", "qemu-system-arm"}) {
        // ADD_FAILURE marks the test as failed but does not leave the function, so the empty
        // result is returned explicitly.
        if (dravo::test::findTool(tool).isEmpty()) {
            ADD_FAILURE() << "required tool '" << tool << "' is not installed (scripts/install-deps installs it)";
            return records;
        }
    }
    // Holds the stopN.bin files and is deleted with them on return, so the RAM images have to be
    // read into the records before then.
    QTemporaryDir dir;
    QProcess gdb;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The list travels as one string, so a breakpoint expression that itself contains ';' could
    // not be told from two entries.
    env.insert("SESSION_BREAKS", breaks.join(';'));
    env.insert("SESSION_STOPS", QString::number(stops));
    env.insert("SESSION_STEPS", steps.join(';'));
    env.insert("SESSION_DIR", dir.path());
    // Start and length in hex: the Cortex-M3 board gives 0x20000000:0x10000, the ARM7 board
    // 0x0:0x0.
    env.insert("SESSION_RAM", QStringLiteral("0x%1:0x%2").arg(board.ramStart, 0, 16).arg(board.ramLength, 0, 16));
    env.insert("SESSION_REGS", board.registerNames);
    gdb.setProcessEnvironment(env);
    // -icount: qemu's clock follows the instructions run, not the host's time.
    const QString qemu = dravo::test::qemuRemoteTarget(QStringLiteral("-M ") + board.machine
                         + (board.cpu.isEmpty() ? QString() : QStringLiteral(" -cpu ") + board.cpu)
                         + QStringLiteral(" -icount shift=0 -kernel ") + elf
                         + QStringLiteral(" -S -gdb stdio -nographic -monitor none -serial none"));
    // gdb runs these in the order given: the timeout has to be set before the qemu command
    // connects, and the connection has to exist before the script runs. -nx keeps a user's own gdb
    // start-up file from changing the output parsed below.
    gdb.start("gdb-multiarch", {"-q", "-batch", "-nx", "-ex", "set remotetimeout 60", "-ex",
                                "set backtrace past-main on", "-ex", qemu, "-x",
                                QStringLiteral(DRAVO_TEST_DATA "/session/record.py"), elf});
    if (!gdb.waitForFinished(90000)) {
        // The second wait lets the killed process end before the QProcess object is destroyed.
        // Stops printed before the timeout are dropped.
        gdb.kill();
        gdb.waitForFinished();
        ADD_FAILURE() << "gdb-multiarch timed out";
        return records;
    }
    const QByteArray out = gdb.readAllStandardOutput();
    // A STOP line opens a record and the other tags add to the newest one, so lines ahead of the
    // first STOP are ignored. split returns at least one element, so f[0] exists even for a blank
    // line.
    for (const QByteArray &raw : out.split('\n')) {
        const QList<QByteArray> f = raw.trimmed().split(' ');
        if (f[0] == "STOP" && f.size() == 3) {
            StopRecord stop;
            stop.pc = f[2].mid(3).toUInt(nullptr, 16);
            // The file number is the record's index, taken before push_back: the first stop reads
            // stop0.bin. If the file cannot be opened, ram stays empty and no failure is raised
            // here.
            QFile ram(dir.filePath(QStringLiteral("stop%1.bin").arg(records.size())));
            if (ram.open(QIODevice::ReadOnly))
                stop.ram = ram.readAll();
            records.push_back(stop);
        } else if (f[0] == "VALUE" && !records.empty()) {
            // Cuts the tag and its space from the whole line instead of using f, because a value
            // may contain spaces.
            records.back().values << QString::fromUtf8(raw.trimmed().mid(6));
        } else if (f[0] == "LIST" && !records.empty()) {
            records.back().lists << QString::fromUtf8(raw.trimmed().mid(5));
        } else if (f[0] == "REG" && f.size() == 3 && !records.empty()) {
            records.back().registers[QString::fromLatin1(f[1])] = f[2].toUInt(nullptr, 16);
        } else if (f[0] == "FRAME" && f.size() == 7 && !records.empty()) {
            // Fields are separated by single spaces, so a function or file name containing one
            // would change the count of seven and the line would be skipped. Frames keep the
            // printed order, innermost first as the comparison expects.
            FrameRecord frame;
            frame.pc = f[2].toUInt(nullptr, 16);
            frame.function = QString::fromLatin1(f[3]);
            frame.file = QString::fromLatin1(f[4]);
            frame.line = f[5].toInt();
            frame.signal = f[6] == "signal";
            frame.tailCall = f[6] == "tailcall";
            records.back().frames.push_back(frame);
        }
    }
    // A missing END means the script broke off. The stops parsed so far are still returned, so
    // callers can get a shorter list than they asked for.
    if (!out.contains("\nEND"))
        ADD_FAILURE() << "gdb did not finish its script:\n" << out.constData() << gdb.readAllStandardError().constData();
    return records;
}

QString bareName(const QString &function)
{
    // Takes the text after the last space, then strips the stars that cling to the name of a
    // pointer-returning function: "char **find" gives "**find", then "find".
    const int space = function.lastIndexOf(QLatin1Char(' '));
    QString name = space < 0 ? function : function.mid(space + 1);
    while (name.startsWith(QLatin1Char('*')))
        name.remove(0, 1);
    return name;
}

// level is passed to the compiler as it stands, so it has to be a complete option such as "-O2".
QString sessionProgram(const QString &name, const QStringList &sources, Core core, const char *level)
{
    fixtures::Fixture f;
    f.name = name;
    f.sources = sources;
    if (core == Core::CortexM3) {
        f.flags = {"-mcpu=cortex-m3", "-mthumb", level, "-g", "-nostartfiles"};
        f.linkFlags = {"-T", QStringLiteral(DRAVO_TEST_DATA "/session/cm3.ld")};
    } else {
        f.flags = {"-mcpu=arm7tdmi", "-marm", "-mthumb-interwork", level, "-g", "-nostartfiles"};
        f.linkFlags = {"-T", QStringLiteral(DRAVO_TEST_DATA "/session/arm7.ld")};
    }
    return fixtures::build(f);
}

bool waitStopped(ARMDebugger &debugger, bool stopped)
{
    // There is no delay between polls, so the limit bounds the number of calls, not the time. With
    // stopped already true the debugger is not asked at all.
    for (int polls = 0; !stopped && polls < 1000; ++polls)
        stopped = debugger.isStopped();
    return stopped;
}

std::vector<FrameRecord> framesOf(ARMDebugger &debugger)
{
    std::vector<FrameRecord> frames;
    for (int i = 0; i < debugger.numcalls(); ++i) {
        QString executable, function;
        Path file;
        int line = 0;
        unsigned pc = 0;
        FrameRecord record;
        if (debugger.locate(debugger.getFrame(i), executable, file, function, line, pc)) {
            record.file = QFileInfo(file.osPathQString()).fileName();
            record.line = line;
        } else {
            record.file = QStringLiteral("?");
        }
        record.pc = pc;
        record.function = function.isEmpty() ? QStringLiteral("?") : bareName(function);
        frames.push_back(record);
    }
    return frames;
}

namespace {

QString frameText(const FrameRecord &f, bool withLine = true)
{
    return withLine ? QStringLiteral("%1 %2:%3").arg(f.function, f.file).arg(f.line)
                    : QStringLiteral("%1 %2").arg(f.function, f.file);
}

} // namespace

void compareFrames(const StopRecord &stop, const std::vector<FrameRecord> &ours, std::set<QString> &seen,
                   const QString &functionBreakpoint)
{
    // t walks gdb's frames and o the debugger's; o does not advance on a signal frame. With gdb's
    // handler, signal, main against handler, main, gdb's frame 2 is paired with frame 1 of ours.
    QStringList theirsText, oursText;
    size_t o = 0;
    for (size_t t = 0; t < stop.frames.size(); ++t) {
        const FrameRecord &theirs = stop.frames[t];
        if (theirs.signal) {
            seen.insert("signal-frame");
            continue;
        }
        const bool entry = t == 0 && !functionBreakpoint.isEmpty();
        // Added even when ours has run out, so that a stack that is too short fails the list
        // comparison at the end.
        theirsText << frameText(theirs, !entry);
        if (o < ours.size()) {
            oursText << frameText(ours[o], !entry);
            if (entry) {
                EXPECT_EQ(theirs.function, functionBreakpoint);
                if (ours[o].pc != theirs.pc)
                    seen.insert(QStringLiteral("function-breakpoint ") + functionBreakpoint);
            } else if (t == 0) {
                EXPECT_EQ(ours[o].pc, theirs.pc);
            } else if (ours[o].pc != theirs.pc) {
                // The caller's call instruction (a 32-bit BL before the return address), or the
                // interrupted instruction itself below an exception frame.
                const bool belowException = stop.frames[t - 1].signal;
                // Bit 0 is cleared before stepping back over the call: a return address of 0x8009
                // becomes 0x8008, and the expected pc is 0x8004. Directly below an exception frame
                // any pc is accepted.
                EXPECT_TRUE(belowException || ours[o].pc == (theirs.pc & ~1u) - 4)
                    << "frame " << t << " ours 0x" << std::hex << ours[o].pc << " theirs 0x" << theirs.pc;
                seen.insert("caller-pc");
            }
        }
        ++o;
    }
    for (; o < ours.size(); ++o)
        oursText << frameText(ours[o]);
    // A caller in assembly code without call-frame information ends the debugger's stack;
    // gdb finds it by reading the code.
    while (theirsText.size() > oursText.size() && theirsText.last().contains(QLatin1String(".S:"))) {
        theirsText.removeLast();
        seen.insert("no-cfi-caller");
    }
    EXPECT_EQ(oursText, theirsText);
}

SimulatorDebugSession::SimulatorDebugSession(const char *core, const QString &elf) : sim(simCore(core))
{
    sim.connect();
    // Serves only as a byte map to load the ELF into; its contents are then copied to the
    // simulator.
    ScriptedARMTarget image;
    loadImage(image, elf);
    for (const auto &[address, byte] : image.memory)
        sim.target->pokeByte(address, byte);
    // Reset follows the copy because a Cortex-M core takes its initial stack pointer and pc from
    // the vector table in memory.
    sim.target->reset(true, false);
    debugger.setTargetInterface(sim.target.get());
    debugger.loadSymbols(Path(elf), 0);
}

unsigned SimulatorDebugSession::symbol(const char *name)
{
    // The program has to define the symbol, since the lookup result is dereferenced directly.
    return debugger.getElfDwarfFile(0u)->elfFile->findSymbol(name)->value();
}

// start is used only when first is true. Otherwise the comma expression calls go and yields false,
// so polling always follows.
bool SimulatorDebugSession::resume(bool first, const QString &start)
{
    // The simulator runs within go, so the first poll normally finds it stopped.
    bool stopped = first ? debugger.start(start, false) : (debugger.go(), false);
    for (int polls = 0; !stopped && polls < 10; ++polls)
        stopped = debugger.isStopped();
    return stopped;
}

std::map<QString, QString> knownDifferences(const QString &path)
{
    std::map<QString, QString> rows;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return rows;
    }
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splits at the first colon, so a reason may contain colons but a row name may not. A line
        // without a colon becomes both key and reason, and a repeated row keeps its last reason.
        const int colon = line.indexOf(QLatin1Char(':'));
        rows[line.left(colon).trimmed()] = line.mid(colon + 1).trimmed();
    }
    return rows;
}

void download(ARMSimulatorTargetInterface &target, const QString &elf)
{
    ScriptedARMTarget image;
    loadImage(image, elf);
    for (const auto &[address, byte] : image.memory)
        target.pokeByte(address, byte);
    target.reset(true, false);
}

void checkDifferences(const QString &file, const std::set<QString> &seen)
{
    // Checked in both directions, so seen has to hold the rows from all compared stops: calling
    // this after only some of them would report the remaining rows as no longer seen.
    const auto differences = knownDifferences(file);
    for (const auto &[row, reason] : differences)
        EXPECT_TRUE(seen.count(row)) << "known difference no longer seen: " << row.toStdString();
    for (const QString &s : seen)
        EXPECT_TRUE(differences.count(s)) << "difference not in the known-differences file: " << s.toStdString();
}

QString buildRtosProject(const QTemporaryDir &dir)
{
    using namespace dravo::test;
    const QString rtos = QStringLiteral(DRAVO_SOURCE_DIR "/arm/isa/tests/data/rtos/");
    for (const char *name : {"app.c", "kernel.c", "kernel.h", "port_cm3.c"})
        writeFile(dir.filePath(name), readFile(rtos + name));
    writeFile(dir.filePath("link.ld"), readFile(QStringLiteral(DRAVO_SOURCE_DIR "/arm/isa/tests/data/cortexm/link.ld")));
    for (const char *name : {"report.c", "rtos.wzp"})
        writeFile(dir.filePath(name), readFile(QStringLiteral(DRAVO_SOURCE_DIR "/loader/tests/data/rtos/") + name));
    const ToolResult built = runTool(QStringLiteral(DRAVO_BINARY_DIR "/bin/dravobuild"),
                                     {"-config", "THUMB Debug", "rtos.wzp"}, {}, 120000, dir.path());
    EXPECT_EQ(built.exitCode, 0) << built.out.constData() << built.err.constData();
    // Beside the sources: the qemu command line takes a path without spaces.
    const QString elf = dir.filePath("rtos.elf");
    // QFile::copy does not overwrite, so dir must not already hold an rtos.elf. The returned path
    // is valid only as long as the caller keeps dir.
    EXPECT_TRUE(QFile::copy(dir.filePath("THUMB Debug/rtos.elf"), elf)) << built.out.constData();
    return built.exitCode == 0 && QFileInfo::exists(elf) ? elf : QString();
}

} // namespace session
