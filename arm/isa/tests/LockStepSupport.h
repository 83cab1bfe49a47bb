// Lock-step comparison of the instruction-set simulator with Unicorn: both start from the same
// memory and registers and execute one instruction at a time; registers, the modelled status
// bits and the ordered data writes are compared after each instruction. Ours executes Thumb-2
// instructions as runs from blocks execute them (blockstep::stepAsBlock): through the block
// handlers where the block handler choice gives them one.
#pragma once

#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/ARMEncodingTable.h"

#include "arm/isa/ARMRegisters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace locktest {

struct Core {
    const char *name;
    ARM::ARMInstructionSetArchitecture architecture;
    ARM::ARMCoreType coreType;
    int unicornModel;
    bool mProfile;
};

// The Unicorn CPU model used for each architecture we compare.
Core coreFor(ARM::ARMInstructionSetArchitecture architecture);

struct Segment {
    std::uint32_t address;
    std::vector<std::uint8_t> bytes;
};

struct Mismatch {
    std::string key;    // what the exclusion list names: "<set>:<encoding class>"
    std::string report; // address, opcode, disassembly, both register files, last trace
};

struct Result {
    std::uint64_t instructions = 0;
    std::vector<Mismatch> mismatches;
    bool stoppedAtBreakpoint = false;
    std::uint64_t rejected = 0; // random encodings Unicorn treats as undefined, skipped
    std::string rejectedSamples;
};

// Runs a program from entry (bit 0: Thumb) with the stack pointer sp until a BKPT or an
// undefined instruction (the end marker where there is no BKPT), or
// maxInstructions. Stops at the first mismatch.
Result runProgram(const Core &core, const std::vector<Segment> &segments, std::uint32_t entry,
                  std::uint32_t sp, std::uint64_t maxInstructions);

// Random instructions of one encoding class, each executed once from random registers and
// flags (registers other than r13..r15 that hold addresses point into a sandbox). Every
// mismatch is collected (up to a few reports per key); the run continues after it. Runs until
// count instructions were compared; encodings that Unicorn rejects as undefined are skipped.
enum class InstructionSet { ARM, Thumb16, Thumb32 };
Result runRandomClass(const Core &core, InstructionSet set, ARM::Encoding encoding,
                      unsigned count, std::uint32_t seed);

// Runs a program on Unicorn alone, one instruction at a time, from entry (bit 0: Thumb) with the
// stack pointer sp, until Unicorn stops (a BKPT, an undefined instruction) or maxInstructions.
// Before each step the observer sees the registers (the current mode's view; the status register
// and the SPSR of the mode) and may read memory; after it, the new PC and state. Returns the
// steps taken.
struct UnicornStepObserver {
    virtual ~UnicornStepObserver() = default;
    using Reader = std::function<void(std::uint32_t address, void *data, std::size_t size)>;
    virtual void before(ARMRegisters &registers, const Reader &read) = 0;
    virtual void after(std::uint32_t pc, bool thumb) = 0;
};
std::uint64_t runOnUnicorn(const Core &core, const std::vector<Segment> &segments,
                           std::uint32_t entry, std::uint32_t sp, std::uint64_t maxInstructions,
                           UnicornStepObserver &observer);

// Builds tests/data/lockstep/program.c with the GNU ARM toolchain and these flags, linked at
// 0x1000; gives the flat image and the entry address.
bool buildProgram(const QStringList &flags, const QString &dir, std::vector<std::uint8_t> &image,
                  std::uint32_t &entry, std::string &error);

// Builds sources of the test data (paths below it) with arm-none-eabi-gcc and these flags, and
// gives the flat image (objcopy -O binary); empty, with the error set, when a tool fails.
QByteArray buildFlatImage(const QStringList &flags, const QStringList &sources, QString &error);

// The exclusion list: "key<TAB>reason" lines; '#' starts a comment.
std::map<std::string, std::string> readExclusions(const std::string &path);

// After a run compared state by state: the two cores' execution counts and traces, and their
// memories up to end, are the same (the test's gtest assertions, labelled with name).
template <class Core, class RAM>
void expectSameCountsTraceAndMemory(Core &reference, Core &subject, RAM &referenceRAM,
                                    RAM &subjectRAM, std::uint32_t end, const char *name)
{
    EXPECT_EQ(reference.m_counts.toMap(), subject.m_counts.toMap()) << name;
    EXPECT_EQ(reference.m_trace.toList(), subject.m_trace.toList()) << name;
    for (std::uint32_t at = 0; at < end; at += 4)
        ASSERT_EQ(referenceRAM.read(at, 4), subjectRAM.read(at, 4))
            << name << " at 0x" << std::hex << at;
}

// What every core shows after an instruction: the register file, the cycle count, a half-done
// 32-bit instruction, the running flag, the instruction and its address, and the prefetch
// buffer's next unit (its word and whether it was fetched, when there is one). Compared as
// values, which is what a comparison after every run of a lock-step test can afford; the text
// (operator<<) is for the message of a failure. Tests add what their core has besides.
struct CoreState {
    std::uint32_t registers[ARMRegisters::numberOfRegisterSlots] = {};
    std::uint64_t cycles = 0;
    bool pending = false, running = false;
    std::uint32_t thisAddress = 0, instruction = 0, nextAddress = 0;
    std::uint32_t fetched = 0; // when nextAddress is not 0xFFFFFFFF
    bool fetchOk = false;
    bool operator==(const CoreState &) const = default;
};

template <class Sim> CoreState coreState(Sim &sim)
{
    CoreState s;
    for (unsigned n = 0; n < ARMRegisters::numberOfRegisterSlots; ++n)
        s.registers[n] = sim.registers().getRegister(ARMRegisters::Register(n));
    s.cycles = sim.m_cycleCount;
    s.pending = sim.m_thumb32Pending;
    s.running = sim.m_running;
    s.thisAddress = sim.m_thisInstructionAddress;
    s.instruction = sim.m_instruction;
    s.nextAddress = sim.m_nextAddress;
    if (sim.m_nextAddress != 0xFFFFFFFFu) {
        s.fetched = sim.m_fetched[sim.m_index];
        s.fetchOk = sim.m_fetchOk[sim.m_index];
    }
    return s;
}

inline std::ostream &operator<<(std::ostream &out, const CoreState &s)
{
    const auto flags = out.flags();
    out << std::hex;
    for (std::uint32_t r : s.registers)
        out << r << ' ';
    out << "| cycles " << s.cycles << " pending " << s.pending << " running " << s.running << " this "
        << s.thisAddress << " instruction " << s.instruction << " | prefetch " << s.nextAddress;
    if (s.nextAddress != 0xFFFFFFFFu)
        out << ' ' << s.fetched << ' ' << s.fetchOk;
    out.flags(flags);
    return out;
}

// The same as text, for the tests that compare it.
template <class Sim> std::string coreStateText(Sim &sim)
{
    std::ostringstream out;
    out << coreState(sim);
    return out.str();
}

} // namespace locktest
