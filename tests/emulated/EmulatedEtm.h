// An emulated ETMv3 and ETB for the trace tests: an encoder that turns the instructions a core
// executes into ETMv3 packets as the ETM architecture defines them (A-sync, I-sync, P-headers,
// branch address packets compressed against the last address output), the CoreSight trace
// formatter that puts one or more sources into 16-byte frames, an ETB (its registers and a RAM
// that wraps), ETM registers with the programming bit, and a recorder that runs a Thumb-2
// program on the Cortex-M3 simulator and feeds the encoder.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstdint>
#include <map>
#include <vector>

class Etmv3Encoder
{
public:
    // branchOutput: ETMCR bit 8, every taken branch gives its address, direct ones included.
    explicit Etmv3Encoder(bool branchOutput = false) : m_branchOutput(branchOutput) {}

    void async();
    // An I-sync at address (bit 0: Thumb state).
    void isync(std::uint32_t address, std::uint8_t information = 0x20);
    // One instruction of length bytes: executed or failed its condition, the next address (bit
    // 0 set), and whether a branch to it can be worked out from the instruction (direct).
    void instruction(std::uint32_t address, unsigned length, bool executed, std::uint32_t next, bool direct);
    // A branch address packet with exception information (number 0 to 511).
    void exception(std::uint32_t target, unsigned number);
    // A branch address packet alone.
    void branchTo(std::uint32_t target) { branch(target, false, 0); }
    // Writes the atoms still held.
    void flush();

    QByteArray bytes;

private:
    void branch(std::uint32_t target, bool withException, unsigned number);

    bool m_branchOutput;
    std::vector<bool> m_atoms; // E atoms, then possibly one N last
    std::uint32_t m_lastAddress = 0;
};

// Frames of the CoreSight trace formatter: the chunks in order, each under its source ID; a
// chunk whose ID differs from the one before starts with an ID change, in the delayed form
// (auxiliary bit set, the next byte still of the old source) where it falls after a byte at an
// even place. The last frame is padded with source 0.
QByteArray formatterFrames(const QList<QPair<unsigned, QByteArray>> &chunks);

// An ETB of depth words. capture writes words at the write pointer, wrapping and setting Full.
class EmulatedEtb
{
public:
    explicit EmulatedEtb(unsigned depth) : m_ram(depth, 0) {}
    void capture(const QByteArray &bytes);
    unsigned readRegister(unsigned reg);
    void writeRegister(unsigned reg, unsigned value);
    void readData(unsigned count, unsigned *words);

    std::vector<unsigned> m_ram;
    unsigned m_readPointer = 0, m_writePointer = 0, m_trigger = 0, m_control = 0;
    bool m_full = false;
    // Status reads before DFEmpty shows (0: at once).
    unsigned m_drainReads = 0;
    unsigned m_statusReads = 0;
};

// ETM registers: reads and writes by register number; the status register's programming bit
// follows control bit 10 unless the ETM is dead.
class EmulatedEtmRegisters
{
public:
    unsigned read(unsigned reg);
    void write(unsigned reg, unsigned value);

    std::map<unsigned, unsigned> values;
    // Bits of the control register that do not stick (the data-trace controls of an ETM without
    // data trace).
    unsigned controlReadAsZero = 0;
    // Synchronization frequency fixed at 0x400.
    bool fixedSyncFrequency = false;
    bool dead = false;
    std::vector<std::pair<unsigned, unsigned>> writes;
    unsigned reads = 0;
};

// The instructions a Thumb-2 program executes on the Cortex-M3 simulator from its entry, and
// the ETMv3 trace of them.
struct RecordedTrace
{
    std::vector<unsigned> addresses; // bit 0 set
    QByteArray packets;              // raw ETMv3 bytes
};

// The image is loaded at base; the core starts at entry (bit 0 set) with the stack at sp and
// runs until it reaches stopAt or count instructions; an A-sync and I-sync open the trace and
// recur every syncEvery instructions (0: never).
RecordedTrace recordCortexMTrace(const QByteArray &image, std::uint32_t base, std::uint32_t entry, std::uint32_t sp,
                                 std::uint32_t stopAt, unsigned count, bool branchOutput, unsigned syncEvery = 0);
