// The ETM trace decoder: turns captured trace into the list of executed instruction addresses.
// It reads ETMv1 pipeline-status cycles and the ETMv3 packet stream; between the addresses that
// trace gives (synchronisation points and branch packets) it follows the program, fetching each
// executed instruction and decoding it with the ARM instruction-set decoder.
//
// In the output 0xFFFFFFFF marks a break where the decoder lost the program; ETMv3 addresses
// keep bit 0 set for Thumb state. Nothing throws: unknown packets and fetch failures go to
// message() or become breaks, and a trace that ends inside a packet just ends.
#pragma once

#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/ARMInstructionSetDecoder.h"
#include "arm/target/ARMETBInterface.h"

#include <QString>

#include <cstdint>
#include <vector>

// Every decoder callback with an empty body, so that a consumer overrides only the ones it needs.
class ARMNullInstructionSetDecoder : public ARMInstructionSetDecoder
{
public:
    using ARMInstructionSetDecoder::ARMInstructionSetDecoder;
    // The parameters carry the .def's names and go unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define DRAVO_DECODER_CALLBACK(name, parameters, arguments) \
    void name parameters override {}
#include "arm/isa/ARMDecoderCallbacks.def"
#undef DRAVO_DECODER_CALLBACK
#pragma GCC diagnostic pop
    bool conditionPassed(unsigned) override { return true; }
    unsigned getConditionFromIT() override { return 14; }

protected:
    ~ARMNullInstructionSetDecoder() = default;
};

class ARMETMDecoder : public ARMNullInstructionSetDecoder
{
public:
    // One instruction cycle of the first ETMv1 stage.
    struct DecodedARMETMTraceEntry
    {
        bool addressValid = false;
        std::uint8_t status = 0;    // 0 executed, 2 not executed, 4 branch executed
        std::uint8_t reason = 0xFF; // a branch's reason code, 0xFF when none came
        std::uint32_t address = 0;  // bit 0 set for Thumb state
    };

    // ETMv1 pipeline status values.
    enum PipelineStatus : unsigned {
        StatusIE = 0, StatusIEData = 1, StatusIN = 2, StatusWait = 3, StatusBE = 4, StatusBEData = 5,
        StatusTrigger = 6, StatusTraceDisabled = 7,
    };

    // One ETMv3 packet as decodeV3Trace read it, reported through packetDecoded.
    struct ETMv3Packet
    {
        enum Kind { ASync, ISync, PHeaderFormat1, PHeaderFormat2, BranchAddress, Unknown };
        Kind kind = Unknown;
        unsigned header = 0;
        unsigned address = 0;       // I-sync and branch: the current address after the packet
        unsigned information = 0;   // I-sync information byte
        unsigned atomCount = 0;     // P-headers
        unsigned atomExecuted = 0;  // bit k set: atom k is E
        bool exception = false;     // branch: exception information followed
        unsigned exceptionNumber = 0;
        bool synchronized = false;  // whether the decoder knew the address when it came
    };

    static constexpr unsigned kBreak = 0xFFFFFFFF;

    ARMETMDecoder(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                  std::vector<unsigned> &output);
    virtual ~ARMETMDecoder() = default;

    // ETMv1: appends the executed addresses of the cycles.
    void decodeV1Trace(ETMV1PortSize portSize, const ARMETMTraceEntry *entries, unsigned count);
    // ETMv3: decodes the bytes getNextTraceByte delivers until it runs dry.
    void decodeV3Trace();
    // The first ETMv1 stage: one entry per instruction cycle (array new; the caller deletes);
    // trigger points at the entry that follows a trigger cycle, or is null.
    DecodedARMETMTraceEntry *decode(ETMV1PortSize portSize, const ARMETMTraceEntry *entries, unsigned count,
                                    unsigned &decodedCount, DecodedARMETMTraceEntry *&trigger);

    // The 32-bit ARM instruction (arm) or the Thumb halfword at address; false when there is none.
    virtual bool getInstruction(unsigned address, bool arm, unsigned &instruction) = 0;
    virtual void message(const QString &text) = 0;
    // The next ETMv3 trace byte; false at the end of the trace.
    virtual bool getNextTraceByte(unsigned char &byte) = 0;
    // Each ETMv3 packet as it is read; nothing here.
    virtual void packetDecoded(const ETMv3Packet &) {}

    // The address of the instruction after the Thumb instruction at address (bit 0 ignored), the
    // result with bit 0 set: sequential, or a direct branch's target when taken. An instruction
    // that failed its condition (an N atom) goes on to the next one, whatever its kind. An
    // executed indirect branch gives the sequential address and sets lastWasIndirect. False
    // when an instruction cannot be fetched.
    bool getNextThumb2Address(unsigned address, bool taken, unsigned &next);

    // Set for a stream that starts in the middle of the trace (a buffer that wrapped): where
    // packets begin is unknown until the first alignment, so bytes before it are skipped
    // rather than read as headers.
    bool alignmentRequired = false;

protected:
    void ThumbConditionalBranch(unsigned condition, unsigned imm8) override;
    void ThumbUnconditionalBranch(unsigned imm11) override;
    void ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset, unsigned Rn) override;
    void ThumbBLBLXprefix(unsigned imm11) override;
    void ThumbBLsuffix(unsigned imm11) override;
    void ThumbBLXsuffix(unsigned imm11) override;
    void Thumb2Branch(int offset) override;
    void Thumb2BranchWithLink(int offset) override;
    void Thumb2BranchWithLinkAndExchange(int offset) override;
    void Thumb2BranchConditional(unsigned condition, int offset) override;
    bool conditionPassed(unsigned) override { return true; }
    unsigned getConditionFromIT() override { return 0; }

    // ETMv1 steps: whether a cycle after a BE can carry the address offset (a trigger cycle is
    // replaced by its real status and marks trigger); the branch address from cycle i on.
    static bool checkAPOCycle(ARMETMTraceEntry &cycle, bool &trigger);
    bool getAddress(ETMV1PortSize portSize, const ARMETMTraceEntry *entries, unsigned count, unsigned i,
                    unsigned apo, unsigned &address, unsigned &reason);

    // ETMv3 steps; each returns false when the trace ran dry inside the packet.
    bool getAsync(ETMv3Packet &packet);
    bool getIsync(ETMv3Packet &packet);
    bool getBranch(unsigned header, ETMv3Packet &packet);
    bool getException(ETMv3Packet &packet);

    bool branchTaken = false;
    int branchOffset = 0;
    std::vector<unsigned> &result;

    // ETMv3 state: the address followed to, the last address a packet gave (what a branch
    // packet's missing bits come from), whether an I-sync has come and whether the followed
    // address is known (not since an instruction could not be fetched).
    unsigned currentAddress = 0;
    unsigned packetAddress = 0;
    bool synchronized = false;
    bool addressKnown = false;
    // An executed indirect branch left the address to the branch packet that should follow.
    bool awaitingBranch = false;
    // Set by getNextThumb2Address: the instruction followed was an executed indirect branch.
    bool lastWasIndirect = false;
};
