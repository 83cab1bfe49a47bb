// Runs of the Cortex-M core through the simulator target after what it ran has changed: the
// program's own store over an instruction it has run, a debugger write, erase, eraseAll and
// reset, breakpoints and data breakpoints set or cleared between runs. The core runs code it has
// already decoded without fetching it again and reads and writes plain memory inline where no
// data breakpoint lies, so each change must reach the next run: the run must stop where, and
// with the registers that, the changed program gives. Each case runs over four memory layouts:
// regions of whole 64 KiB pages, regions with no whole page (all read through the plug-in: the
// reference), regions with some, and the loop in RAM with func alone in a ROM page.
#include "SimulatorTargetSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr unsigned kData = 0x20000100; // r6: the sum at +0, a word read at +4, the request at +0x100
constexpr unsigned kMovsR0_2 = 0x2002, kMovsR0_3 = 0x2003, kBxLr = 0x4770;

// An erased func holds 0xFFFFFFFF, an instruction the core does not implement: the run stops
// after it, at func + 4, where the unchanged func would have returned to "after".
struct Stop
{
    const char *stop;      // the label the run stops at
    int r0;                // r0 there, or -1 for any
};

struct Case
{
    const char *name;
    // Applied between runs, after two runs have each stopped at "after" (func has run twice).
    std::function<void(SimSession &, const SimProgram &, std::vector<ARMBreakpoint *> &)> change;
    std::vector<Stop> runs;
};

void pokeHalfword(SimSession &s, unsigned address, unsigned value)
{
    const unsigned char bytes[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
    s.target->pokeBytes(address, 2, bytes);
}

ARMBreakpoint *execution(SimSession &s, unsigned address)
{
    return s.target->addBreakpoint(address, 2, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
}

ARMBreakpoint *data(SimSession &s, unsigned address, unsigned flags)
{
    return s.target->addBreakpoint(address, 4, 0, 0xFFFFFFFFu, 0, flags, false); // any value
}

const std::vector<Case> &cases()
{
    static const std::vector<Case> table = {
        {"Unchanged", [](SimSession &, const SimProgram &, auto &) {}, {{"after", 1}, {"after", 1}}},
        {"ProgramStoresOverFunction",
         [](SimSession &s, const SimProgram &, auto &) { s.target->pokeWord(kData + 0x100, kMovsR0_3); },
         {{"after", 3}, {"after", 3}}},
        {"DebuggerPokesBytes",
         [](SimSession &s, const SimProgram &p, auto &) { pokeHalfword(s, p.symbol("func"), kMovsR0_2); },
         {{"after", 2}}},
        {"DebuggerPokesWord",
         [](SimSession &s, const SimProgram &p, auto &) {
             s.target->pokeWord(p.symbol("func"), kMovsR0_2 | kBxLr << 16);
         },
         {{"after", 2}}},
        {"DebuggerPokesHalfwords",
         [](SimSession &s, const SimProgram &p, auto &) {
             const unsigned short h = kMovsR0_3;
             s.target->pokeMultUint16(p.symbol("func"), 1, &h);
         },
         {{"after", 3}}},
        {"EraseOverFunction",
         [](SimSession &s, const SimProgram &p, auto &) { s.target->eraseBytes(p.symbol("func"), 256, nullptr, nullptr); },
         {{"func+4", -1}}},
        {"EraseAllThenRestoreAllButFunction",
         [](SimSession &s, const SimProgram &p, auto &) {
             s.target->eraseAll();
             // The chunks that eraseAll changed, but for func's, are written back (none where
             // the loop runs in RAM: there eraseAll alone must reach the next run).
             const unsigned func = p.symbol("func");
             const auto *bytes = reinterpret_cast<const unsigned char *>(p.image.constData());
             for (unsigned at = 0; at < unsigned(p.image.size()); at += 256) {
                 const unsigned length = std::min(256u, unsigned(p.image.size()) - at);
                 unsigned char now[256];
                 s.target->peekBytes(at, length, now);
                 if (at != func && std::memcmp(now, bytes + at, length) != 0)
                     s.target->pokeBytes(at, length, bytes + at);
             }
         },
         {{"func+4", -1}}},
        {"PokeThenReset",
         [](SimSession &s, const SimProgram &p, auto &) {
             pokeHalfword(s, p.symbol("func"), kMovsR0_2);
             s.target->reset(true, false);
         },
         {{"after", 2}, {"after", 2}}},
        {"ExecutionBreakpointAddedInFunction",
         [](SimSession &s, const SimProgram &p, auto &) { execution(s, p.symbol("func") + 2); },
         {{"func+2", 1}, {"after", 1}, {"func+2", 1}}},
        {"ExecutionBreakpointCleared",
         [](SimSession &s, const SimProgram &p, std::vector<ARMBreakpoint *> &set) {
             s.target->removeBreakpoint(set[0]); // "after"
             execution(s, p.symbol("loaded"));
         },
         {{"loaded", 1}, {"loaded", 1}}},
        {"WriteBreakpointOnWrittenWord",
         [](SimSession &s, const SimProgram &, auto &) { data(s, kData, ARMTargetInterface::BreakDataWrite); },
         {{"stored", 1}, {"after", 1}, {"stored", 1}}},
        {"WriteBreakpointOnUnwrittenWordOfSamePage",
         [](SimSession &s, const SimProgram &, auto &) { data(s, kData + 4, ARMTargetInterface::BreakDataWrite); },
         {{"after", 1}, {"after", 1}}},
        {"ReadBreakpointOnReadWord",
         [](SimSession &s, const SimProgram &, auto &) { data(s, kData + 4, ARMTargetInterface::BreakDataRead); },
         {{"loaded", 1}, {"after", 1}, {"loaded", 1}}},
        {"InvertedWriteBreakpoint",
         [](SimSession &s, const SimProgram &, auto &) {
             s.target->addBreakpoint(0x30000000, 4, 0, 0xFFFFFFFFu, 0,
                                     ARMTargetInterface::BreakDataWrite | ARMTargetInterface::BreakInverted, false);
         },
         {{"stored", 1}, {"after", 1}}},
        {"WriteBreakpointCleared",
         [](SimSession &s, const SimProgram &, auto &) {
             s.target->removeBreakpoint(data(s, kData, ARMTargetInterface::BreakDataWrite));
         },
         {{"after", 1}, {"after", 1}}},
    };
    return table;
}

struct Layout
{
    const char *name;
    const char *parameter;
};

const Layout kLayouts[] = {
    {"WholePages", "ROM 0x00000000 0x40000;RAM 0x20000000 0x10000"},
    {"NoWholePage", "ROM 0x00000000 0x8000;ROM 0x8000 0x9000;RAM 0x20000000 0x5000"},
    {"SomeWholePages", "ROM 0x00000000 0x18000;RAM 0x1FFFF000 0x11000"},
    {"LoopInRAMFunctionInROM", "RAM 0x00000000 0x10000;ROM 0x10000 0x10000;RAM 0x20000000 0x10000"},
};

class CodeChange : public ::testing::TestWithParam<std::tuple<Layout, Case>>
{
};

unsigned labelAddress(const SimProgram &p, const char *label)
{
    const std::string text(label);
    const auto plus = text.find('+');
    if (plus == std::string::npos)
        return p.symbol(label) & ~1u;
    return (p.symbol(text.substr(0, plus).c_str()) & ~1u) + unsigned(std::stoul(text.substr(plus + 1)));
}

TEST_P(CodeChange, NextRunSeesTheChange)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const auto &[layout, c] = GetParam();
    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    const SimProgram program = buildSimProgram(dir, core, {"codechange.S"}, QStringLiteral("p"), true);
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    SimSession session(core, QLatin1String(layout.parameter));
    session.connect();
    // In chunks: no access may span two regions.
    for (int at = 0; at < program.image.size(); at += 256)
        session.target->pokeBytes(unsigned(at), unsigned(std::min(256, int(program.image.size()) - at)),
                                  reinterpret_cast<const unsigned char *>(program.image.constData()) + at);
    session.target->reset(true, false);
    std::vector<ARMBreakpoint *> set = {execution(session, labelAddress(program, "after")),
                                        execution(session, labelAddress(program, "fault"))};
    const auto pc = [&] { return session.registers().getPC() & ~1u; };
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(session.target->gowait(100));
        ASSERT_EQ(pc(), labelAddress(program, "after"));
        ASSERT_EQ(session.registers().getRegister(ARMRegisters::r0), 1u);
    }
    c.change(session, program, set);
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
        const Stop &run = c.runs[i];
        SCOPED_TRACE(testing::Message() << "run " << i << " to " << run.stop);
        ASSERT_TRUE(session.target->gowait(100));
        EXPECT_EQ(pc(), labelAddress(program, run.stop));
        if (run.r0 >= 0) {
            EXPECT_EQ(session.registers().getRegister(ARMRegisters::r0), unsigned(run.r0));
        }
    }
}

// Every case in turn on one session, over whole pages and over memory read only through the
// plug-in: the same stops after the same instruction counts, the same trace and the same counts.
TEST(CodeChangeAgreement, InlineMemoryRecordsWhatThePlugInPathRecords)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    const SimProgram program = buildSimProgram(dir, core, {"codechange.S"}, QStringLiteral("p"), true);
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    struct Record
    {
        std::vector<std::pair<unsigned, unsigned>> stops; // (PC, cycle count)
        std::vector<unsigned> trace;
        ARMTargetInterface::ExecutionCounts counts;
    };
    const auto record = [&](const Layout &layout) {
        Record r;
        SimSession session(core, QLatin1String(layout.parameter));
        session.connect();
        for (int at = 0; at < program.image.size(); at += 256)
            session.target->pokeBytes(unsigned(at), unsigned(std::min(256, int(program.image.size()) - at)),
                                      reinterpret_cast<const unsigned char *>(program.image.constData()) + at);
        session.target->reset(true, false);
        session.target->setTraceEnabled(true);
        session.target->simulator()->m_countEnabled = true;
        std::vector<ARMBreakpoint *> set = {execution(session, labelAddress(program, "after")),
                                            execution(session, labelAddress(program, "fault"))};
        for (const Case &c : cases()) {
            if (std::string(c.name).find("Erase") != std::string::npos)
                continue; // the layouts erase differently (ROM and RAM regions)
            for (int i = 0; i < 3; ++i) {
                if (!session.target->gowait(100))
                    break;
                r.stops.push_back({session.registers().getPC() & ~1u, session.target->cycleCount()});
            }
            c.change(session, program, set);
            if (std::string(c.name) == "ExecutionBreakpointCleared")
                set[0] = execution(session, labelAddress(program, "after"));
        }
        r.trace = session.target->getTrace();
        r.counts = session.target->getCounts();
        return r;
    };
    const Record inlineMemory = record(kLayouts[0]), throughPlugIn = record(kLayouts[1]);
    EXPECT_EQ(inlineMemory.stops, throughPlugIn.stops);
    EXPECT_EQ(inlineMemory.trace, throughPlugIn.trace);
    EXPECT_EQ(inlineMemory.counts, throughPlugIn.counts);
    EXPECT_GT(inlineMemory.stops.size(), 30u);
}

INSTANTIATE_TEST_SUITE_P(All, CodeChange, ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::ValuesIn(cases())),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
