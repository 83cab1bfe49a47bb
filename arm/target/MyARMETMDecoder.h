// The ETM decoder a hardware target uses: instructions come from the program image through the
// target's host functions, ETMv3 bytes from a capture buffer with the CoreSight trace
// formatter's framing removed, and messages go to the host.
#pragma once

#include "arm/target/ARMETMDecoder.h"

#include <unordered_map>

class TargetInterfaceHelperFunctions;

class MyARMETMDecoder : public ARMETMDecoder
{
public:
    // Formatter source IDs whose data is not trace: 0 (null) and 0x7D (reserved).
    static constexpr unsigned kNullSource = 0;
    static constexpr unsigned kReservedSource = 0x7D;

    // host may be null: then no instruction can be fetched and messages are dropped.
    MyARMETMDecoder(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                    std::vector<unsigned> &output, TargetInterfaceHelperFunctions *host);

    // The bytes to decode; fromETB: the stream is in formatter frames from the first byte on
    // (an ETB holds whole frames), otherwise frames start after the first full synchronisation.
    void setStream(const unsigned char *bytes, unsigned length, bool fromETB, unsigned traceSource);

    // Every fetch is asked of the host once; the answers (and the misses) are kept for the
    // decoder's lifetime, since the program image does not change while a trace decodes.
    bool getInstruction(unsigned address, bool arm, unsigned &instruction) override;
    void message(const QString &text) override;
    bool getNextTraceByte(unsigned char &byte) override;

    const unsigned char *stream = nullptr;
    unsigned streamLength = 0;
    unsigned position = 0;
    int inFrames = 0;
    unsigned currentSource = 0;
    unsigned char frameBytes[16] = {};
    unsigned frameByteCount = 0;
    int frameReadIndex = -1;
    unsigned wantedSource = 0;

private:
    TargetInterfaceHelperFunctions *host;
    // Key: address with bit 0 as the ARM flag; value: instruction, or kMissing for none.
    std::unordered_map<unsigned long long, unsigned long long> fetched;
};
