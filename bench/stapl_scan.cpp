// A 512-bit DRSCAN repeated 100,000 times by a STAPL program on the simulated JTAG chain,
// beside a bit loop over a std::vector<bool> of the same length repeated as often.
#include "target/stapl/STAPLParser.h"
#include "target/SimulatedJTAGTarget.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int scans = 100'000;
constexpr int bits = 512;

void BM_STAPLDrscan512(benchmark::State &state)
{
    SimulatedJTAGTarget::Device device;
    device.irLength = 4;
    device.dataRegisters.insert(0x2, bits);
    SimulatedJTAGTarget chain({device});
    chain.setRecording(false);
    STAPLTextLog log;
    STAPLParser::setLog(&log);
    STAPLParser::setCurrentTarget([&] { return STAPLCurrentTarget{true, true, &chain}; });
    const QString program = QStringLiteral(
        "ACTION RUN = P;\n"
        "PROCEDURE P;\n"
        "  INTEGER I;\n"
        "  BOOLEAN D[512] = $%1;\n"
        "  IRSCAN 4, #0100;\n"
        "  FOR I = 1 TO %2; DRSCAN 512, D; NEXT I;\n"
        "ENDPROC;\n")
                                .arg(QString(bits / 4, QLatin1Char('5')))
                                .arg(scans);
    for (auto _ : state) {
        STAPLParser parser;
        parser.parse(QStringLiteral("bench.stp"), program);
    }
    if (log.errors())
        state.SkipWithError(log.text().toUtf8().constData());
    state.SetItemsProcessed(state.iterations() * scans * bits);
    STAPLParser::setCurrentTarget({});
    STAPLParser::setLog(nullptr);
}
BENCHMARK(BM_STAPLDrscan512)->Unit(benchmark::kMillisecond);

// The anchor: each of the 512 bits read from one vector and stored into another, 100,000
// times, as a scan moves each bit in and out once.
void BM_VectorBoolLoop512(benchmark::State &state)
{
    std::vector<bool> in(bits), out(bits);
    for (int i = 0; i < bits; ++i)
        in[i] = (i & 1) != 0;
    for (auto _ : state) {
        for (int s = 0; s < scans; ++s) {
            for (int i = 0; i < bits; ++i)
                out[i] = in[i] != out[(i + 1) % bits];
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * scans * bits);
}
BENCHMARK(BM_VectorBoolLoop512)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
