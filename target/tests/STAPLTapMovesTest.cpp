// The TMS sequences of the player's TAP moves against shortest paths through the IEEE 1149.1
// state diagram, found here by breadth-first search over the standard's transitions.
#include "target/tests/STAPLTestSupport.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// The standard's states, in the order of the player's state tokens (RESET, IDLE, DRSELECT,
// DRCAPTURE, DRSHIFT, DREXIT1, DRPAUSE, DREXIT2, DRUPDATE, then the same for IR), with the
// next state for TMS low and high.
struct Transition
{
    const char *state;
    int low, high;
};
constexpr Transition diagram[16] = {
    {"Test-Logic-Reset", 1, 0}, {"Run-Test/Idle", 1, 2},  {"Select-DR-Scan", 3, 9}, {"Capture-DR", 4, 5},
    {"Shift-DR", 4, 5},         {"Exit1-DR", 6, 8},       {"Pause-DR", 6, 7},       {"Exit2-DR", 4, 8},
    {"Update-DR", 1, 2},        {"Select-IR-Scan", 10, 0}, {"Capture-IR", 11, 12},   {"Shift-IR", 11, 12},
    {"Exit1-IR", 13, 15},       {"Pause-IR", 13, 14},     {"Exit2-IR", 11, 15},     {"Update-IR", 1, 2},
};

struct TmsPath
{
    QString tms;
    int count = 0; // how many shortest paths there are
};

// Shortest TMS sequences from one state to every other, never passing through
// Test-Logic-Reset on the way (it is only ever a destination).
std::vector<TmsPath> shortestPaths(int from)
{
    std::vector<TmsPath> paths(16);
    std::vector<int> distance(16, -1);
    distance[from] = 0;
    paths[from].count = 1;
    std::deque<int> queue{from};
    while (!queue.empty()) {
        const int s = queue.front();
        queue.pop_front();
        if (s == 0 && from != 0)
            continue;
        for (int tms = 0; tms < 2; ++tms) {
            const int t = tms ? diagram[s].high : diagram[s].low;
            if (distance[t] < 0) {
                distance[t] = distance[s] + 1;
                paths[t].tms = paths[s].tms + QLatin1Char(tms ? '1' : '0');
                paths[t].count = paths[s].count;
                queue.push_back(t);
            } else if (distance[t] == distance[s] + 1) {
                paths[t].count += paths[s].count;
            }
        }
    }
    return paths;
}

QString recordedTms(const SimulatedJTAGTarget &chain, size_t from = 0)
{
    QString tms;
    for (size_t i = from; i < chain.cycles().size(); ++i)
        tms += QLatin1Char(chain.cycles()[i].tms ? '1' : '0');
    return tms;
}

} // namespace

// Every move between any two states, driven directly.
TEST(STAPLTapMoves, EveryMoveIsTheUniqueShortestPath)
{
    SimulatedJTAGTarget chain({});
    STAPLParser parser;
    STAPLParser::target = &chain;
    for (int from = 0; from < 16; ++from) {
        const std::vector<TmsPath> paths = shortestPaths(from);
        for (int to = 0; to < 16; ++to) {
            if (to == from)
                continue;
            ASSERT_EQ(paths[to].count, 1) << diagram[from].state << " to " << diagram[to].state;
            EXPECT_LE(paths[to].tms.size(), 8);
            chain.clearCycles();
            STAPLParser::currentState = STAPLToken(STAPL_TOKEN_RESET + from);
            parser.goToState(STAPLToken(STAPL_TOKEN_RESET + to));
            EXPECT_EQ(recordedTms(chain), paths[to].tms) << diagram[from].state << " to " << diagram[to].state;
            EXPECT_EQ(STAPLParser::currentState, STAPL_TOKEN_RESET + to);
        }
    }
    STAPLParser::target = nullptr;
    STAPLParser::currentState = STAPL_TOKEN_RESET;
}

// The stable states through STATE statements of a program: the chain itself ends in the
// destination, and a move to the current state stays there one clock longer.
TEST(STAPLTapMoves, StableToStableMovesOfAProgram)
{
    const char *stable[] = {"RESET", "IDLE", "DRSHIFT", "DRPAUSE", "IRSHIFT", "IRPAUSE"};
    const int index[] = {0, 1, 4, 6, 11, 13};
    const SimulatedJTAGTarget::TapState tapStates[] = {
        SimulatedJTAGTarget::TestLogicReset, SimulatedJTAGTarget::RunTestIdle, SimulatedJTAGTarget::ShiftDR,
        SimulatedJTAGTarget::PauseDR, SimulatedJTAGTarget::ShiftIR, SimulatedJTAGTarget::PauseIR};
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 6; ++b) {
            const QString first = QStringLiteral("ACTION A = P; PROCEDURE P; STATE %1; ENDPROC;").arg(QLatin1String(stable[a]));
            const QString both = QStringLiteral("ACTION A = P; PROCEDURE P; STATE %1; STATE %2; ENDPROC;")
                                     .arg(QLatin1String(stable[a]), QLatin1String(stable[b]));
            STAPLRun one;
            one.run(first);
            STAPLRun two;
            two.run(both);
            ASSERT_EQ(two.log.errors(), 0) << both.toStdString() << two.log.text().toStdString();
            const QString expected = a == b ? QString(QLatin1Char(a == 0 ? '1' : '0'))
                                            : shortestPaths(index[a])[index[b]].tms;
            EXPECT_EQ(recordedTms(*two.chain, one.chain->cycles().size()), expected) << both.toStdString();
            EXPECT_EQ(two.chain->tapState(), tapStates[b]) << both.toStdString();
        }
    }
}

TEST(STAPLTapMoves, StateChainGoesStraightToTheLastState)
{
    STAPLRun run;
    run.run(QStringLiteral("ACTION A = P; PROCEDURE P; STATE IDLE; STATE IRPAUSE IDLE; STATE DRSELECT; STATE IDLE; ENDPROC;"));
    // Reset, to Idle (0), a single stay in Idle (0), to Select-DR (1), back through Capture,
    // Exit1 and Update (0 1 1 0).
    EXPECT_EQ(recordedTms(*run.chain), QStringLiteral("111111") + "0" + "0" + "1" + "0110");
}

TEST(STAPLTapMoves, WaitClocksInItsWaitState)
{
    struct Case
    {
        const char *statements;
        const char *tms; // after the reset
    } cases[] = {
        {"STATE IDLE; WAIT 3 CYCLES;", "0" "000"},
        {"WAIT DRPAUSE, 2 CYCLES, IDLE;", "01010" "00" "110"},
        {"STATE IDLE; WAIT RESET, 2 CYCLES, 1 USEC;", "0" "111" "11"},
        {"WAIT 0 CYCLES;", "0"},
    };
    for (const Case &c : cases) {
        STAPLRun run;
        run.run(QStringLiteral("ACTION A = P; PROCEDURE P; %1 ENDPROC;").arg(QString::fromUtf8(c.statements)));
        EXPECT_EQ(run.log.errors(), 0) << c.statements << run.log.text();
        EXPECT_EQ(recordedTms(*run.chain, 6), QString::fromUtf8(c.tms)) << c.statements;
    }
}
