/*
 * Stands in for a real target with plain maps and queues: go() and step() each take the next
 * action from the same onGo queue, the poll after them reports the stop, and requests collect in
 * events for a test to compare. The target owns its breakpoints from addBreakpoint until their
 * removal or its own destruction. The session helpers build a fixture program, copy its loadable
 * contents into the scripted memory and turn a marker text into a line number.
 */
#include "debugger/tests/DebuggerTestSupport.h"

#include "debugger/elf/Elf.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/HException.h"

#include <QFile>

#include <gtest/gtest.h>

ScriptedARMTarget::ScriptedARMTarget() : ARMTargetInterface("", "", 0, "scripted", nullptr)
{
    setConnected(true);
    registers2()->reset();
}

ScriptedARMTarget::~ScriptedARMTarget()
{
    // Walks a copy, so the set itself is not being iterated while its breakpoints are deleted; the
    // clear after it drops the dangling pointers.
    for (ARMBreakpoint *b : ARMBreakpoints::Set(allBreakpoints()))
        delete b;
    allBreakpoints().clear();
}

void ScriptedARMTarget::go()
{
    events << QStringLiteral("go");
    running = true;
    // Must come before the scripted step runs: the step marks the breakpoints of the coming stop
    // with matchAt, and clearing later would lose them.
    matchedBreakpoints().clear();
    if (!onGo.empty()) {
        // The step is moved out and popped before it is called, so it may itself queue further
        // steps.
        auto step = std::move(onGo.front());
        onGo.pop_front();
        step(*this);
    }
}

void ScriptedARMTarget::step()
{
    events << QStringLiteral("step");
    running = true;
    if (!onGo.empty()) {
        auto next = std::move(onGo.front());
        onGo.pop_front();
        next(*this);
    }
}

void ScriptedARMTarget::stop()
{
    events << QStringLiteral("stop");
    running = false;
}

void ScriptedARMTarget::clear()
{
    events << QStringLiteral("clear");
}

void ScriptedARMTarget::poll(bool &stopped, bool &commDataReady)
{
    stopped = running; // a scripted run ends at the first poll
    running = false;
    commDataReady = false;
}

void ScriptedARMTarget::pokeBytes(unsigned address, unsigned length, const unsigned char *data)
{
    for (unsigned i = 0; i < length; ++i) {
        // Checked byte by byte: a block that crosses faultFrom has its lower bytes stored before
        // the exception is thrown.
        if (address + i >= faultFrom)
            throw HException(QStringLiteral("memory fault at 0x%1").arg(address + i, 8, 16, QLatin1Char('0')));
        memory[address + i] = data[i];
    }
}

void ScriptedARMTarget::peekBytes(unsigned address, unsigned length, unsigned char *data)
{
    for (unsigned i = 0; i < length; ++i) {
        if (address + i >= faultFrom)
            throw HException(QStringLiteral("memory fault at 0x%1").arg(address + i, 8, 16, QLatin1Char('0')));
        // A lookup with find leaves the map as it is, where operator[] would add an entry for each
        // unwritten byte read.
        auto p = memory.find(address + i);
        data[i] = p == memory.end() ? 0 : p->second;
    }
}

ARMBreakpoint *ScriptedARMTarget::addBreakpoint(unsigned address, unsigned size, unsigned dataValue,
                                                unsigned dataMask, int ignoreCount, unsigned flags, bool hardware)
{
    // With failAfter at 2 the first two calls succeed and the third throws. A failed call is not
    // counted, so later calls keep failing; a negative value turns this off.
    if (failAfter >= 0 && added >= failAfter)
        throw DebuggerBreakpointFailure(failText);
    ++added;
    auto *b = new ScriptedBreakpoint(address, size, dataValue, dataMask, ignoreCount, flags);
    breakpoints.add(b);
    events << QStringLiteral("add %1 %2 %3 %4")
                  .arg(address, 0, 16)
                  .arg(size)
                  .arg(flags, 3, 16, QLatin1Char('0'))
                  .arg(hardware ? "hw" : "sw");
    return b;
}

void ScriptedARMTarget::removeBreakpoint(ARMBreakpoint *breakpoint)
{
    // The address is read for the event here because the breakpoint is deleted below.
    events << QStringLiteral("remove %1").arg(static_cast<ARMRangedBreakpoint *>(breakpoint)->m_address, 0, 16);
    breakpoints.remove(breakpoint);
    matchedBreakpoints().erase(breakpoint);
    delete breakpoint;
}

void ScriptedARMTarget::removeBreakpoints()
{
    events << QStringLiteral("removeAll");
}

bool ScriptedARMTarget::hardwareBreakpointTypeRequired(unsigned, bool, bool &permanent)
{
    permanent = permanentWanted;
    return hardwareRequired;
}

void ScriptedARMTarget::commReadWords(unsigned count, unsigned long *words, unsigned)
{
    for (unsigned i = 0; i < count; ++i) {
        // With two words queued and a count of three, two are stored and consumed before the
        // exception.
        if (commWords.empty())
            throw HException("no reply");
        words[i] = commWords.front();
        commWords.pop_front();
    }
}

void ScriptedARMTarget::setVectorCatch(unsigned mask)
{
    vectorCatch = mask;
    events << QStringLiteral("vectorCatch %1").arg(mask, 0, 16);
}

const char *ScriptedARMTarget::getTracepointName(int index)
{
    // Held in a member so that the returned pointer outlives the call; the next call replaces it.
    // An index out of range gives an empty name.
    tracepointName = tracepointNames.value(index).toUtf8();
    return tracepointName.constData();
}

void ScriptedARMTarget::setWord(unsigned address, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        memory[address + i] = (value >> (8 * i)) & 0xFF;
}

void ScriptedARMTarget::setBytes(unsigned address, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        memory[address + unsigned(i)] = static_cast<unsigned char>(bytes[i]);
}

ARMBreakpoint *ScriptedARMTarget::breakpointAt(unsigned address)
{
    for (ARMBreakpoint *b : allBreakpoints())
        if (static_cast<ARMRangedBreakpoint *>(b)->m_address == address)
            return b;
    return nullptr;
}

void ScriptedARMTarget::matchAt(unsigned address)
{
    // Marks all breakpoints at the address, where breakpointAt stops at the first. Call it from an
    // onGo step, since go() empties the matched set first.
    for (ARMBreakpoint *b : allBreakpoints())
        if (static_cast<ARMRangedBreakpoint *>(b)->m_address == address)
            matchedBreakpoints().insert(b);
}

RegisterModel::RegisterModel(bool classic) : saved(ARMRegisters::m_ARMnotCM3)
{
    ARMRegisters::m_ARMnotCM3 = classic;
}

RegisterModel::~RegisterModel()
{
    ARMRegisters::m_ARMnotCM3 = saved;
}

namespace session {

QString program(const QString &name)
{
    fixtures::Fixture f;
    f.name = QStringLiteral("session-") + name;
    // "stepping-<core>[-O2]": the stepping program for the core's board.
    const bool stepping = name.startsWith(QLatin1String("stepping-"));
    const QString level = name.endsWith(QLatin1String("-O2")) ? QStringLiteral("-O2") : QStringLiteral("-O0");
    const QString source = stepping ? QStringLiteral("session/stepping.c") : QStringLiteral("session/") + name + ".c";
    // Any name that starts with neither prefix takes the ARM7 branch, and without "stepping-" that
    // branch compiles arm7.c whatever the name says.
    if (name.startsWith(QLatin1String("cm3")) || name.startsWith(QLatin1String("stepping-cm3"))) {
        f.sources = {source};
        f.flags = {"-mcpu=cortex-m3", "-mthumb", level, "-g", "-nostartfiles"};
        f.linkFlags = {"-T", QStringLiteral(DRAVO_TEST_DATA "/session/cm3.ld")};
    } else {
        f.sources = {stepping ? source : QStringLiteral("session/arm7.c"), QStringLiteral("session/arm7_vectors.S")};
        f.flags = {"-mcpu=arm7tdmi", "-marm", "-mthumb-interwork", level, "-g", "-nostartfiles"};
        f.linkFlags = {"-T", QStringLiteral(DRAVO_TEST_DATA "/session/arm7.ld")};
    }
    return fixtures::build(f);
}

void loadImage(ScriptedARMTarget &target, const QString &elf)
{
    ElfFile file(true, false);
    file.load(Path(elf));
    for (const ElfProgram *program : file.programs) {
        if (program->header->p_type != 1 /* PT_LOAD */)
            continue;
        // Copies p_filesz bytes to the physical (load) address. The zero-filled rest of a segment
        // needs no writing, as absent bytes read as 0.
        for (unsigned i = 0; i < program->header->p_filesz; ++i)
            target.memory[program->header->p_paddr + i] = program->data[i];
    }
}

int lineOf(const QString &sourceName, const QString &marker)
{
    return lineIn(QStringLiteral(DRAVO_TEST_DATA "/session/") + sourceName, marker);
}

int lineIn(const QString &path, const QString &marker)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int line = 0;
    while (!f.atEnd()) {
        ++line;
        if (QString::fromUtf8(f.readLine()).contains(marker))
            return line;
    }
    return 0;
}

} // namespace session
