// The on-chip Embedded Trace Buffer of a hardware target (ETB11 and the CoreSight ETB share the
// register numbering): arming, stopping, read-out oldest word first, and the conversion of the
// captured words into ETMv1 port cycles or an ETMv3 byte stream; and the trace-capture board
// object, which captures nothing in this system.
//
// Register numbers are the register address divided by four. Failures of the three pure
// operations (the debug interface's) pass to the caller unchanged.
#pragma once

#include <cstdint>

class ARMHardwareTargetInterface;

// One ETMv1 trace-port cycle.
struct ARMETMTraceEntry
{
    std::uint8_t pipelineStatus = 0; // PIPESTAT, bits [2:0]
    std::uint8_t traceSync = 0;      // TRACESYNC, 0 or 1
    std::uint16_t tracePacket = 0;   // TRACEPKT: 4, 8 or 16 bits by port size
};

// The ETMv1 trace-port width as ETM control register bits [5:4] give it.
enum ETMV1PortSize : unsigned { ETMV1Port4Bit = 0, ETMV1Port8Bit = 1, ETMV1Port16Bit = 2 };

class ARMETBInterface
{
public:
    enum Register : unsigned {
        Identification = 0, RAMDepth = 1, RAMWidth = 2, Status = 3, RAMReadData = 4, RAMReadPointer = 5,
        RAMWritePointer = 6, TriggerCounter = 7, Control = 8,
    };
    enum Bits : unsigned { StatusFull = 0x1, StatusDFEmpty = 0x8, ControlTraceCaptEn = 0x1 };
    // Status reads that extractETBData spends waiting for the formatter to drain.
    static constexpr int kFormatterDrainReads = 1000;

    virtual bool isCoreSightETB() { return false; }
    virtual unsigned readETBRegister(unsigned reg) = 0;
    virtual void writeETBRegister(unsigned reg, unsigned value) = 0;
    // count words of trace RAM from the RAM read pointer on.
    virtual void readETBData(unsigned count, unsigned *words) = 0;

    // Arms capture so that the trigger leaves percent per cent of the RAM to fill after it.
    void startETB(unsigned percent);
    void stopETB();
    // The captured words oldest first (array new, the caller deletes), or null with count 0.
    // A buffer that was capturing is capturing again afterwards.
    unsigned *extractETBData(unsigned &count);
    // The RAM words as ETMv1 cycles (array new), or null with count 0.
    ARMETMTraceEntry *getTrace(ETMV1PortSize portSize, unsigned &count);
    // A plain byte stream as ETMv1 cycles (array new); deletes bytes (array delete) first.
    static ARMETMTraceEntry *getTrace(ETMV1PortSize portSize, unsigned byteCount, unsigned char *bytes,
                                      unsigned &count);
    // The RAM words as bytes, four a word, lowest byte first (array new): the ETMv3 stream in
    // the trace formatter's frames. Null with count 0 for an empty buffer.
    unsigned char *getETMv3Trace(unsigned &count);

    // One word's cycles, in layout order; returns how many (3, 2 or 1; 0 for an unknown port).
    static unsigned unpackWord(ETMV1PortSize portSize, std::uint32_t word, ARMETMTraceEntry *out);

protected:
    ARMETBInterface() = default;
    ~ARMETBInterface() = default;
};

// The maker's trace-capture board. Nothing is captured: getData answers null with count 0,
// which tells the hardware target that there is no trace.
class DravoTrace
{
public:
    explicit DravoTrace(ARMHardwareTargetInterface *) {}
    void start() {}
    void stop() {}
    unsigned char *getData(unsigned &count)
    {
        count = 0;
        return nullptr;
    }
};
