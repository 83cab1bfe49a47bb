// simrun [-core NAME] [-base ADDR] [-entry ADDR] [-sp ADDR] [-max N] [-trace] [-counts]
//        [-tracering] FILE.bin
//   Loads FILE.bin at the base address (default 0) into the RAM model and runs it on the core
//   named by its core-type text (default "Cortex-M3"). Without -entry the whole core simulator
//   runs: a Cortex-M core starts from the vector table at the base (SP and PC from its first two
//   words, VTOR = base) with the whole exception model; a classic core starts from its reset
//   vector at the base (the vector base) in Supervisor mode, with its modes, SWI, aborts and
//   IRQ/FIQ raised by the Versatile board's SP804 timer and PL190 interrupt controller
//   (0x101E2000, 0x10140000; one timer count per instruction). Either runs in the core's run
//   loop (runSteps, as the simulator target runs it: blocks, the interrupt poll before each
//   instruction) until a BKPT, an exception return it cannot take, a lockup or N instructions
//   (default 100000000). With -entry (the
//   user-code runner) the program simulator starts at the entry address (Thumb state for an
//   odd entry and on Cortex-M cores) with the given stack pointer (default 0) and runs until a
//   BKPT, an undefined instruction, an SVC or N instructions. A classic core's semihosting calls
//   (SWI 0x123456, Thumb SWI 0xAB) are served as qemu -semihosting serves them (the console;
//   SYS_EXIT ends the run with status 0 for an application exit, else 1). Prints r0..r15 and the status
//   register one per line as "rN: 0x%08X" / "cpsr: 0x%08X", then "instructions N" and
//   "mips X". -counts keeps execution counts and -tracering the 256-entry trace ring while it
//   runs (both off by default), so that their cost can be measured; -trace prints every
//   executed address first (one line per instruction; in the whole-program modes, each
//   exception entry as "exception vector 0x..." or, on Cortex-M, "exception N vector 0x..."
//   where it happens). Exit status 0 at a BKPT, 1 otherwise, 2 for bad arguments.
#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/sim/ARMProgramSimulator.h"
#include "arm/isa/sim/SimulatorOverRAM.h"
#include "programs/launcher/ProgramBody.h"
#include "tests/tools/simrun/Usage.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool parseNumber(const char *text, unsigned long long *value)
{
    char *end = nullptr;
    *value = std::strtoull(text, &end, 0);
    return end != text && *end == '\0';
}

void printRegisters(ARMRegisters &r, std::uint32_t instructions, double seconds)
{
    for (unsigned n = 0; n < 16; ++n)
        std::printf("r%u: 0x%08X\n", n,
                    r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n)));
    std::printf("cpsr: 0x%08X\n", r.getRegister(ARMRegisters::cpsr));
    std::printf("instructions %llu\n", static_cast<unsigned long long>(instructions));
    std::printf("mips %.1f\n", seconds > 0 ? double(instructions) / seconds / 1e6 : 0.0);
}

enum ServedStop { kStop, kEntered, kServed, kEnded };

struct Switches {
    unsigned long long max = 100000000;
    bool trace = false, counts = false, ring = false;
};

// The run loop of a whole program, as the simulator target runs it: the core's runSteps (its
// blocks, the interrupt poll before each instruction) in chunks until it stops or max
// instructions have completed. With -trace one whole instruction at a time, printing the
// address of each instruction executed (from the core's own trace) and each exception entry
// with its vector, where it happened. Answers the seconds taken.
// snapshot() gives the state an exception entry changes; entered(before) says whether the step
// since that snapshot entered an exception; describe(address) lists it.
// served() is asked where the core stopped: kStop where the stop stands, kEntered where the run
// goes on through the exception entered (the program's own SWI), kServed where the stop was
// served in place of an entry (a semihosting call) and the run goes on, kEnded where it was
// served and ends the run (the program's exit).
template <class Sim, class Snapshot, class Entered, class Describe, class Served>
double runWholeProgram(Sim &sim, const Switches &o, Snapshot snapshot, Entered entered, Describe describe,
                       Served served)
{
    const auto t0 = std::chrono::steady_clock::now();
    if (!o.trace) {
        while (sim.m_running && sim.m_cycleCount < o.max) {
            sim.runSteps(unsigned(std::min<unsigned long long>(o.max - sim.m_cycleCount, 1u << 20)));
            if (!sim.m_running) {
                const ServedStop stop = served();
                if (stop == kEntered || stop == kServed)
                    sim.m_running = true;
            }
        }
    } else {
        sim.m_traceEnabled = true;
        while (sim.m_running && sim.m_cycleCount < o.max) {
            const unsigned pc = sim.storedPC() & ~1u;
            const std::uint32_t count = sim.m_cycleCount;
            const auto before = snapshot();
            sim.stepWholeInstruction();
            const bool ran = sim.m_cycleCount != count && !sim.m_trace.isEmpty();
            const unsigned executed = ran ? sim.m_trace.last() & ~1u : pc;
            const bool entryFirst = ran && executed != pc;
            if (entryFirst)
                std::printf("%s\n", describe(executed).c_str());
            if (ran)
                std::printf("trace 0x%08X\n", executed);
            const ServedStop stop = sim.m_running ? kEntered : served();
            if (stop == kEntered || stop == kServed)
                sim.m_running = true;
            if (stop == kServed || stop == kEnded)
                continue;
            if (!entryFirst && entered(before))
                std::printf("%s\n", describe(sim.storedPC() & ~1u).c_str());
        }
        if (!o.ring)
            sim.m_trace.clear();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A whole Cortex-M program: reset from the vector table at base.
int runFromVectorTable(ARMSimulatorRAM &ram, ARM::ARMInstructionSetArchitecture arch,
                       ARM::ARMCoreType core, std::uint32_t base, const Switches &o)
{
    SimulatorOverRAM<CM3Simulator> sim(&ram, arch, core);
    sim.m_resetVectorTable = base;
    sim.reset();
    ARMRegisters &r = sim.registers();
    sim.m_traceEnabled = o.ring;
    sim.m_countEnabled = o.counts;
    sim.m_running = true;
    // Each entry is listed with its number and handler.
    const double seconds = runWholeProgram(
        sim, o, [&] { return sim.m_exceptionEntries; },
        [&](std::uint32_t before) { return sim.m_exceptionEntries != before; },
        [&](unsigned handler) {
            char line[64];
            std::snprintf(line, sizeof line, "exception %u vector 0x%08X",
                          r.getRegister(ARMRegisters::cpsr) & 0x1FF, handler);
            return std::string(line);
        },
        [] { return kStop; });
    printRegisters(r, sim.m_cycleCount, seconds);
    const std::uint32_t pc = r.getRegister(ARMRegisters::r15);
    if (!sim.m_lockup.empty()) {
        std::fprintf(stderr, "simrun: stopped: %s\n", sim.m_lockup.c_str());
        return 1;
    }
    if (!sim.m_running && (ram.read(pc, 2) & 0xFF00) == 0xBE00)
        return 0;
    std::fprintf(stderr, "simrun: stopped: %s at 0x%08X\n",
                 sim.m_running ? "instruction limit reached" : "exception return not possible",
                 pc);
    return 1;
}

// The semihosting calls of a classic core (SWI 0x123456 in ARM state, SWI 0xAB in Thumb
// state), served as qemu-system-arm -semihosting serves them to a bare program: the console
// (standard output and error), the ":tt" streams, and the exit, which ends the run where the
// call stands (status 0 for ADP_Stopped_ApplicationExit, with SYS_EXIT_EXTENDED its code; 1
// for any other reason). The call does not enter the SWI vector. Every other operation
// answers -1; no host file is opened.
class Semihosting
{
public:
    explicit Semihosting(ARMSimulatorRAM &ram) : m_ram(ram) {}

    bool exited = false;
    int status = 0;

    // Where the core stopped at its SWI vector (the vector catch): a semihosting call is taken
    // back from the SWI entry and served.
    template <class Sim> ServedStop serve(Sim &sim)
    {
        ARMRegisters &r = sim.registers();
        if (sim.m_stopReason != (1u << ARMSimulator::vectorCatchBit(ARM::SoftwareInterruptVector)))
            return kStop;
        const unsigned spsr = r.getRegister(ARMRegisters::spsr_svc);
        const unsigned back = r.getRegister(ARMRegisters::r14_svc);
        const bool thumb = (spsr & 0x20) != 0;
        const bool call = thumb ? (m_ram.read(back - 2, 2) & 0xFFFF) == 0xDFAB
                                : (m_ram.read(back - 4, 4) & 0x0FFFFFFF) == 0x0F123456;
        sim.m_stopReason = 0;
        if (!call)
            return kEntered; // the program's own SWI: its handler runs
        // Leave the entry: the mode, state and flags of the call, the pc after it.
        sim.setCPSR(spsr);
        r.setRegister(ARMRegisters::r15, back);
        const unsigned op = r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(0));
        const unsigned arg = r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(1));
        const auto word = [&](unsigned i) { return m_ram.read(arg + 4 * i, 4); };
        unsigned result = 0xFFFFFFFFu;
        switch (op) {
        case 0x01: { // SYS_OPEN {name, mode, length}
            if (string(word(0), word(2)) == ":tt")
                result = word(1) < 4 ? 0 : word(1) < 8 ? 1 : 2;
            break;
        }
        case 0x02: result = 0; break; // SYS_CLOSE
        case 0x03: std::fputc(int(m_ram.read(arg, 1)), stdout); result = 0; break; // SYS_WRITEC
        case 0x04: std::fputs(string(arg, 1u << 20).c_str(), stdout); result = 0; break; // SYS_WRITE0
        case 0x05: { // SYS_WRITE {handle, buffer, length}: the bytes not written
            const unsigned handle = word(0), length = word(2);
            result = length;
            if (handle == 1 || handle == 2) {
                const std::string text = string(word(1), length, false);
                std::fwrite(text.data(), 1, text.size(), handle == 1 ? stdout : stderr);
                result = 0;
            }
            break;
        }
        case 0x06: result = word(2); break; // SYS_READ: nothing read
        case 0x09: result = word(0) <= 2 ? 1 : 0; break; // SYS_ISTTY
        case 0x13: result = 0; break; // SYS_ERRNO
        case 0x15: // SYS_GET_CMDLINE {buffer, length}: an empty line
            if (word(1) > 0) {
                m_ram.write(word(0), 0, 1);
                m_ram.write(arg + 4, 0, 4);
                result = 0;
            }
            break;
        case 0x16: // SYS_HEAPINFO: nothing known; the program keeps its own layout
            for (unsigned i = 0; i < 4; ++i)
                m_ram.write(word(0) + 4 * i, 0, 4);
            result = 0;
            break;
        case 0x18: // SYS_EXIT: the reason in r1
            exited = true;
            status = arg == 0x20026 ? 0 : 1;
            break;
        case 0x20: // SYS_EXIT_EXTENDED {reason, code}
            exited = true;
            status = word(0) == 0x20026 ? int(word(1)) : 1;
            break;
        default: break;
        }
        std::fflush(stdout);
        if (exited)
            return kEnded;
        r.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(0), result);
        return kServed;
    }

private:
    // The bytes at address: up to length, and with nulTerminated up to the first NUL.
    std::string string(unsigned address, unsigned length, bool nulTerminated = true) const
    {
        std::string text;
        for (unsigned i = 0; i < length; ++i) {
            const char c = char(m_ram.read(address + i, 1));
            if (nulTerminated && c == 0)
                break;
            text += c;
        }
        return text;
    }

    ARMSimulatorRAM &m_ram;
};

// A whole classic-core program: reset with the vector base at base, the board's timer and
// interrupt controller attached, its semihosting calls served.
int runFromReset(ARMSimulatorRAM &ram, ARM::ARMInstructionSetArchitecture arch,
                 ARM::ARMCoreType core, std::uint32_t base, const Switches &o)
{
    ARMBoardDevices devices;
    SimulatorOverRAM<ARMSimulator> sim(&ram, arch, core);
    sim.m_devices = &devices;
    sim.m_vectorBase = base;
    sim.reset();
    sim.m_traceEnabled = o.ring;
    sim.m_countEnabled = o.counts;
    sim.m_running = true;
    // An SWI stops the core at its vector: the semihosting calls are served there.
    sim.m_vectorCatch |= 1u << ARMSimulator::vectorCatchBit(ARM::SoftwareInterruptVector);
    Semihosting semihosting(ram);
    ARMRegisters &r = sim.registers();
    // Each entry is listed with its vector.
    const double seconds = runWholeProgram(
        sim, o, [&] { return sim.m_exceptionEntries; },
        [&](std::uint32_t before) { return sim.m_exceptionEntries != before; },
        [&](unsigned vector) {
            char line[48];
            std::snprintf(line, sizeof line, "exception vector 0x%08X", vector);
            return std::string(line);
        },
        [&] { return semihosting.serve(sim); });
    printRegisters(r, sim.m_cycleCount, seconds);
    if (semihosting.exited)
        return semihosting.status;
    if (!sim.m_running)
        return 0; // a BKPT (the classic core has no other stop)
    std::fprintf(stderr, "simrun: stopped: instruction limit reached at 0x%08X\n",
                 r.getRegister(ARMRegisters::r15));
    return 1;
}

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    QString coreName = QStringLiteral("Cortex-M3");
    unsigned long long base = 0, entry = 0, sp = 0;
    Switches sw;
    bool entryGiven = false;
    const char *file = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char *o = argv[i];
        auto number = [&](unsigned long long *v) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], v))
                return false;
            ++i;
            return true;
        };
        if (!std::strcmp(o, "-core")) {
            if (i + 1 >= argc)
                return usage("-core needs a core name");
            coreName = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(o, "-base")) {
            if (!number(&base))
                return usage("-base needs an address");
        } else if (!std::strcmp(o, "-entry")) {
            if (!number(&entry))
                return usage("-entry needs an address");
            entryGiven = true;
        } else if (!std::strcmp(o, "-sp")) {
            if (!number(&sp))
                return usage("-sp needs an address");
        } else if (!std::strcmp(o, "-max")) {
            if (!number(&sw.max))
                return usage("-max needs a count");
        } else if (!std::strcmp(o, "-trace")) {
            sw.trace = true;
        } else if (!std::strcmp(o, "-counts")) {
            sw.counts = true;
        } else if (!std::strcmp(o, "-tracering")) {
            sw.ring = true;
        } else if (o[0] == '-' || file) {
            return usage("unknown argument");
        } else {
            file = o;
        }
    }
    if (!file)
        return usage("no binary file given");
    const ARM::ARMCoreType core = ARM::stringToCoreType(coreName);
    const ARM::ARMInstructionSetArchitecture arch = ARM::getArchOfCoreType(core);
    if (core == ARM::unknownCoreType || arch == ARM::unknownArchitecture)
        return usage("unknown core name");
    QFile f(QString::fromLocal8Bit(file));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "simrun: %s: %s\n", file, qPrintable(f.errorString()));
        return 2;
    }
    const QByteArray image = f.readAll();

    ARMSimulatorRAM ram;
    ram.load(std::uint32_t(base), image.constData(), std::size_t(image.size()));
    if (!entryGiven && !ARM::isARMnotCM(arch))
        return runFromVectorTable(ram, arch, core, std::uint32_t(base), sw);
    if (!entryGiven)
        return runFromReset(ram, arch, core, std::uint32_t(base), sw);
    const unsigned long long max = sw.max;
    const bool trace = sw.trace;
    ARMProgramSimulator sim(arch, core, &ram);
    sim.start(std::uint32_t(entry), std::uint32_t(sp));
    sim.m_traceEnabled = trace || sw.ring;
    sim.m_countEnabled = sw.counts;

    const auto t0 = std::chrono::steady_clock::now();
    std::uint64_t done = 0;
    if (trace) {
        while (done < max && sim.m_running) {
            const unsigned pc = sim.registers().getRegister(ARMRegisters::r15);
            std::printf("trace 0x%08X\n", pc);
            sim.stepInstruction();
            ++done;
        }
    } else {
        done = sim.run(max);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    printRegisters(sim.registers(), sim.m_cycleCount, seconds);
    if (sim.m_stopReason == ARMProgramSimulator::StoppedAtBreakpoint)
        return 0;
    const char *why = sim.m_stopReason == ARMProgramSimulator::StoppedAtUndefined ? "undefined instruction"
                      : sim.m_stopReason == ARMProgramSimulator::StoppedAtSoftwareInterrupt ? "software interrupt"
                      : sim.m_stopReason == ARMProgramSimulator::StoppedAtMemoryError ? "memory error"
                      : "instruction limit reached";
    std::fprintf(stderr, "simrun: stopped: %s at 0x%08X\n", why, sim.m_thisInstructionAddress);
    return 1;
}
