// Breakpoints of the hardware target on the emulated ARM7TDMI of the ARM target tests.
//
// Flash breakpoints: every go after a change of the breakpoints in flash starts the flash
// loader, saves the RAM it takes and reprograms whole sectors. Each cycle moves one breakpoint
// to another sector and goes; the counters are loader starts and sector programs per go and per
// changed sector (anchor: at most one program per changed sector per go).
//
// The breakpoint overlay: every read of target memory lays the saved instructions of the
// software breakpoints over what it read. A 64 KiB read's overlay with 0, 100 and 1000
// breakpoints in the set (anchor: linear in the breakpoints, fine unless there are thousands).
#include "EmbeddedIceSupport.h"

#include "BenchMain.h"

#include <vector>

namespace {

constexpr unsigned kFlash = 0x80000, kFlashSize = 0x10000, kSector = 0x1000;

void flashBreakpointCycles(benchmark::State &state)
{
    SectionLoadFile loaderFile;
    loaderFile.addSection(0x60000, QByteArray(512, '\x5C'));
    AddressRanges ranges;
    ranges.add(0, kFlash - 1, AddressRange::readwrite, false);
    ranges.add(kFlash, kFlash + kFlashSize - 1, AddressRange::readonly, false);
    EmbeddedIceSession session;
    session.target->ranges = &ranges;
    session.connect();
    auto *loader = new FlashLoaderStub(session.target.get(), &session.rig, kFlash, kFlashSize, kSector);
    session.target->setLoader(loader, &loaderFile);
    // The core spins at 0x4000 while it runs.
    const u32 spin = 0xEAFFFFFE;
    session.rig.ram.load(0x4000, &spin, 4);
    session.registers().setPC(0x4000);
    EmbeddedIceProbeTarget &t = *session.target;
    t.debugBegin();
    // Four breakpoints in four sectors stay; one moves between the others' sectors.
    for (unsigned s = 0; s < 4; ++s)
        t.addBreakpoint(kFlash + s * kSector + 0x40, 1, 0, 0xFFFFFFFF, 0, 0x24, false);
    ARMBreakpoint *moving = nullptr;
    // The first go inserts the four as well.
    unsigned gos = 0, changedSectors = 4, sector = 8;
    const int startsBefore = int(loader->events.count("start"));
    const int programsBefore = loader->programs;
    for (auto _ : state) {
        // The moved breakpoint leaves one sector and enters another: two changed sectors.
        if (moving) {
            t.removeBreakpoint(moving);
            ++changedSectors;
        }
        sector = sector == 8 ? 9 : 8;
        moving = t.addBreakpoint(kFlash + sector * kSector + 0x80, 1, 0, 0xFFFFFFFF, 0, 0x24, false);
        ++changedSectors;
        t.go();
        t.stop();
        ++gos;
    }
    const double starts = double(loader->events.count("start") - startsBefore);
    const double programs = double(loader->programs - programsBefore);
    state.counters["loader_starts_per_go"] = starts / gos;
    state.counters["sector_programs_per_go"] = programs / gos;
    state.counters["sector_programs_per_changed_sector"] = programs / changedSectors;
}
BENCHMARK(flashBreakpointCycles)->Unit(benchmark::kMillisecond)->Iterations(40);

void overlay64KiB(benchmark::State &state)
{
    const unsigned breakpoints = unsigned(state.range(0));
    EmbeddedIceSession session;
    session.connect();
    EmbeddedIceProbeTarget &t = *session.target;
    // Spread over 256 KiB, so that some lie inside the read and most do not; inserted, so
    // that each has a saved instruction to show.
    for (unsigned i = 0; i < breakpoints; ++i)
        t.addBreakpoint(0x10000 + i * 0x100, 1, 0, 0xFFFFFFFF, 0, 0x24, false);
    t.setBreakpoints();
    std::vector<unsigned char> bytes(0x10000);
    for (auto _ : state) {
        t.overlayBreakpoints(0x20000, unsigned(bytes.size()), 1, bytes.data());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(overlay64KiB)->Arg(0)->Arg(100)->Arg(1000);

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
