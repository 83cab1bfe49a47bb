#include "arm/isa/sim/ARMPredecodedInstruction.h"

#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"

#include <array>
#include <utility>

namespace {

using Simulator = ARMInstructionSetSimulatorWithRegisters;
using Entry = ARMPredecodedInstruction;

} // namespace

// Handlers that do what a callback does with its operation fixed at decode time and its
// constants computed once. Each does exactly what the callback's body does for that operation.
struct ARMFastHandlers {
    // Thumb-2 data processing with a shifted register: op, S, Rn, Rd, imm5, type, Rm. Key is
    // op << 3 | type << 1 | (imm5 == 0), the operation and the kind of shift.
    template <unsigned Key> static void shiftedRegister(Simulator &s, const Entry &e)
    {
        constexpr unsigned type = (Key >> 1) & 3;
        unsigned carry = s.carryFlag();
        const unsigned operand =
            Simulator::immediateShift(s.reg(e.args[6]), type, Key & 1 ? 0 : e.args[4], carry);
        s.thumb2DataProcessing<(Key >> 3)>(e.args[1] != 0, e.args[2], e.args[3], operand, carry);
    }
    // Thumb-2 data processing with a modified immediate: op, S, Rn, Rd, imm12, then the
    // expanded operand, whether the expansion gives the carry, and that carry.
    template <unsigned Op> static void modifiedImmediate(Simulator &s, const Entry &e)
    {
        const unsigned carry = e.args[6] ? e.args[7] : s.carryFlag();
        s.thumb2DataProcessing<Op>(e.args[1] != 0, e.args[2], e.args[3], e.args[5], carry);
    }
};

namespace {

// The handlers of a callback for each value 0..N-1 of its operation fields (their bits as
// the table's index), so that the callback's body is compiled with those fields fixed. The
// 3-bit register fields of 16-bit Thumb encodings are passed as such (& 7), so that the
// compiler knows they name r0..r7, which no mode banks.
template <std::size_t N, class Make> constexpr std::array<Entry::Handler, N> byOperation(Make make)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Entry::Handler, N>{make(std::integral_constant<unsigned, I>())...};
    }(std::make_index_sequence<N>());
}

constexpr auto kShiftedRegister = byOperation<128>([](auto op) -> Entry::Handler {
    return &ARMFastHandlers::shiftedRegister<decltype(op)::value>;
});
constexpr auto kModifiedImmediate = byOperation<16>([](auto op) -> Entry::Handler {
    return &ARMFastHandlers::modifiedImmediate<decltype(op)::value>;
});
constexpr auto kThumbAddSubtractCompareMoveImmediate =
    byOperation<4>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            s.ThumbAddSubtractCompareMoveImmediate(decltype(operation)::value, e.args[1] & 7,
                                                   e.args[2]);
        };
    });
constexpr auto kThumbConditionalBranch = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        s.ThumbConditionalBranch(decltype(operation)::value, e.args[1]);
    };
});

constexpr auto kThumbShiftByImmediate = byOperation<4>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbShiftByImmediate(k, e.args[1], e.args[2] & 7, e.args[3] & 7);
    };
});
constexpr auto kThumbAddSubtractRegister = byOperation<2>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbAddSubtractRegister(k, e.args[1] & 7, e.args[2] & 7, e.args[3] & 7);
    };
});
constexpr auto kThumbAddSubtractImmediate = byOperation<2>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbAddSubtractImmediate(k, e.args[1], e.args[2] & 7, e.args[3] & 7);
    };
});
constexpr auto kThumbDataProcessingRegister = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbDataProcessingRegister(k, e.args[1] & 7, e.args[2] & 7);
    };
});
constexpr auto kThumbSpecialDataProcessingRegister =
    byOperation<4>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            s.ThumbSpecialDataProcessingRegister(k, e.args[1], e.args[2]);
        };
    });
constexpr auto kThumbLoadStoreRegisterOffset = byOperation<8>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbLoadStoreRegisterOffset(k, e.args[1] & 7, e.args[2] & 7, e.args[3] & 7);
    };
});
constexpr auto kThumbLoadStoreWordByteImmediateOffset =
    byOperation<4>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            s.ThumbLoadStoreWordByteImmediateOffset((k >> 1) & 1, k & 1, e.args[2], e.args[3] & 7,
                                                    e.args[4] & 7);
        };
    });
constexpr auto kThumbLoadStoreHalfWordImmediateOffset =
    byOperation<2>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            s.ThumbLoadStoreHalfWordImmediateOffset(k, e.args[1], e.args[2] & 7, e.args[3] & 7);
        };
    });
constexpr auto kThumbLoadStoreToFromStack = byOperation<2>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbLoadStoreToFromStack(k, e.args[1] & 7, e.args[2]);
    };
});
constexpr auto kThumbSignZeroExtend = byOperation<4>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ThumbSignZeroExtend(k, e.args[1] & 7, e.args[2] & 7);
    };
});
constexpr auto kThumb2LoadStoreFormat1 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat1((k >> 3) & 1, e.args[1] != 0, (k >> 1) & 3, k & 1, e.args[4],
                                 e.args[5]);
    };
});
constexpr auto ksignZeroExtend = byOperation<8>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.signZeroExtend(ARMInstructionSetDecoder::signZeroExtendOperation(k), e.args[1], e.args[2],
                         e.args[3], e.args[4]);
    };
});
constexpr auto kARMLoadStoreImmediateOffset = byOperation<32>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ARMLoadStoreImmediateOffset((k >> 4) & 1, (k >> 3) & 1, (k >> 2) & 1, (k >> 1) & 1, k & 1,
                                      e.args[5], e.args[6], e.args[7]);
    };
});
constexpr auto kThumb2LoadStoreFormat2 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat2((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4],
                                 e.args[5]);
    };
});
constexpr auto kThumb2LoadStoreFormat3 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat3((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4],
                                 e.args[5]);
    };
});
constexpr auto kThumb2LoadStoreFormat4 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat4((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4],
                                 e.args[5]);
    };
});
constexpr auto kThumb2LoadStoreFormat5 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat5((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4],
                                 e.args[5] != 0, e.args[6]);
    };
});
constexpr auto kThumb2LoadStoreFormat6 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat6((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4],
                                 e.args[5] != 0, e.args[6]);
    };
});
constexpr auto kThumb2LoadStoreFormat7 = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreFormat7((k >> 3) & 1, (k >> 1) & 3, k & 1, e.args[3], e.args[4], e.args[5],
                                 e.args[6]);
    };
});
constexpr auto kARMDataProcessingImmediate = byOperation<32>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.ARMDataProcessingImmediate(k >> 1, k & 1, e.args[2], e.args[3], e.args[4], e.args[5]);
    };
});
constexpr auto kARMDataProcessingImmediateShift =
    byOperation<32>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            s.ARMDataProcessingImmediateShift(k >> 1, k & 1, e.args[2], e.args[3], e.args[4],
                                              e.args[5], e.args[6]);
        };
    });
constexpr auto kARMDataProcessingRegisterShift =
    byOperation<32>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            s.ARMDataProcessingRegisterShift(k >> 1, k & 1, e.args[2], e.args[3], e.args[4],
                                             e.args[5], e.args[6]);
        };
    });

constexpr auto kThumb2LoadStoreDouble = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        s.Thumb2LoadStoreDouble((k >> 3) & 1, (k >> 2) & 1, (k >> 1) & 1, k & 1, e.args[4],
                                e.args[5], e.args[6], e.args[7]);
    };
});

constexpr auto kThumb2BranchConditional = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        s.Thumb2BranchConditional(decltype(operation)::value, int(e.args[1]));
    };
});

// A decoder whose every callback records itself into an entry: the handler that makes the same
// call on a simulator, and its arguments. The decoder's field extraction is so the one that the
// pre-decoded path executes.
class Recorder final : public ARMInstructionSetDecoder
{
public:
    Recorder(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
             Entry *entry)
        : ARMInstructionSetDecoder(architecture, coreType), m_entry(entry)
    {
    }

    bool conditionPassed(unsigned) override { return true; }
    unsigned getConditionFromIT() override { return 14; }

    void ARMLoadStoreImmediateOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn,
                                     unsigned Rd, unsigned imm12) override
    {
        record(kARMLoadStoreImmediateOffset[unsigned(P) << 4 | unsigned(U) << 3 | unsigned(B) << 2 |
                                            unsigned(W) << 1 | unsigned(L)],
               P, U, B, W, L, Rn, Rd, imm12);
    }
    void ARMLoadStoreRegisterOffset(bool P, bool U, bool B, bool W, bool L, unsigned Rn,
                                    unsigned Rd, unsigned shiftImm, unsigned shiftType,
                                    unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMLoadStoreRegisterOffset(e.args[0] != 0, e.args[1] != 0, e.args[2] != 0,
                                             e.args[3] != 0, e.args[4] != 0, e.args[5], e.args[6],
                                             e.args[7], e.args[8], e.args[9]);
            },
            P, U, B, W, L, Rn, Rd, shiftImm, shiftType, Rm);
    }
    void ARMBranchAndBranchWithLink(bool L, unsigned imm24) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARMBranchAndBranchWithLink(e.args[0] != 0, e.args[1]); },
               L, imm24);
    }
    void ARMLoadStoreMultipleInstruction(bool P, bool U, bool S, bool W, bool L, unsigned Rn,
                                         unsigned registerList) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMLoadStoreMultipleInstruction(e.args[0] != 0, e.args[1] != 0, e.args[2] != 0,
                                                  e.args[3] != 0, e.args[4] != 0, e.args[5],
                                                  e.args[6]);
            },
            P, U, S, W, L, Rn, registerList);
    }
    void ARMDataProcessingImmediate(unsigned opcode, bool S, unsigned Rn, unsigned Rd,
                                    unsigned rotate, unsigned imm8) override
    {
        record(kARMDataProcessingImmediate[(opcode & 15) << 1 | unsigned(S)], opcode, S, Rn, Rd,
               rotate, imm8);
    }
    void ARMDataProcessingImmediateShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd,
                                         unsigned shiftImm, unsigned shiftType,
                                         unsigned Rm) override
    {
        record(kARMDataProcessingImmediateShift[(opcode & 15) << 1 | unsigned(S)], opcode, S, Rn,
               Rd, shiftImm, shiftType, Rm);
    }
    void ARMDataProcessingRegisterShift(unsigned opcode, bool S, unsigned Rn, unsigned Rd,
                                        unsigned Rs, unsigned shiftType, unsigned Rm) override
    {
        record(kARMDataProcessingRegisterShift[(opcode & 15) << 1 | unsigned(S)], opcode, S, Rn, Rd,
               Rs, shiftType, Rm);
    }
    void ARMSwapWordSwapByte(bool B, unsigned Rn, unsigned Rd, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMSwapWordSwapByte(e.args[0] != 0, e.args[1], e.args[2], e.args[3]);
            },
            B, Rn, Rd, Rm);
    }
    void ARMLoadStoreRegisterExclusive(unsigned op, unsigned Rn, unsigned Rd, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMLoadStoreRegisterExclusive(e.args[0], e.args[1], e.args[2], e.args[3]);
            },
            op, Rn, Rd, Rm);
    }
    void ARMLoadStoreExtras(bool P, bool U, bool I, bool W, bool L, unsigned Rn, unsigned Rd,
                            unsigned highNibble, unsigned sh, unsigned lowNibble) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMLoadStoreExtras(e.args[0] != 0, e.args[1] != 0, e.args[2] != 0, e.args[3] != 0,
                                     e.args[4] != 0, e.args[5], e.args[6], e.args[7], e.args[8],
                                     e.args[9]);
            },
            P, U, I, W, L, Rn, Rd, highNibble, sh, lowNibble);
    }
    void ARMMoveStatusRegisterToRegister(bool R, unsigned Rd) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARMMoveStatusRegisterToRegister(e.args[0] != 0, e.args[1]); },
               R, Rd);
    }
    void ARMMoveStatusRegisterFromImmediate(bool R, unsigned fieldMask, unsigned rotate,
                                            unsigned imm8) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMMoveStatusRegisterFromImmediate(e.args[0] != 0, e.args[1], e.args[2],
                                                     e.args[3]);
            },
            R, fieldMask, rotate, imm8);
    }
    void ARMMoveStatusRegisterFromRegister(bool R, unsigned fieldMask, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMMoveStatusRegisterFromRegister(e.args[0] != 0, e.args[1], e.args[2]);
            },
            R, fieldMask, Rm);
    }
    void ARMBranchExchangeInstructionSet(unsigned kind, unsigned Rm) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARMBranchExchangeInstructionSet(e.args[0], e.args[1]); },
               kind, Rm);
    }
    void ARMBranchExchangeInstructionSetImmediate(bool H, unsigned imm24) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMBranchExchangeInstructionSetImmediate(e.args[0] != 0, e.args[1]);
            },
            H, imm24);
    }
    void ARMCoprocessorLoadStore(bool two, bool P, bool U, bool N, bool W, bool L, unsigned Rn,
                                 unsigned CRd, unsigned coproc, unsigned imm8) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMCoprocessorLoadStore(e.args[0] != 0, e.args[1] != 0, e.args[2] != 0,
                                          e.args[3] != 0, e.args[4] != 0, e.args[5] != 0, e.args[6],
                                          e.args[7], e.args[8], e.args[9]);
            },
            two, P, U, N, W, L, Rn, CRd, coproc, imm8);
    }
    void ARMCoprocessorDoubleRegisterTransfers(bool two, bool L, unsigned Rn, unsigned Rd,
                                               unsigned coproc, unsigned opcode,
                                               unsigned CRm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMCoprocessorDoubleRegisterTransfers(e.args[0] != 0, e.args[1] != 0, e.args[2],
                                                        e.args[3], e.args[4], e.args[5], e.args[6]);
            },
            two, L, Rn, Rd, coproc, opcode, CRm);
    }
    void ARMCoprocessorDataProcessing(bool two, unsigned opcode1, unsigned CRn, unsigned CRd,
                                      unsigned coproc, unsigned opcode2, unsigned CRm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMCoprocessorDataProcessing(e.args[0] != 0, e.args[1], e.args[2], e.args[3],
                                               e.args[4], e.args[5], e.args[6]);
            },
            two, opcode1, CRn, CRd, coproc, opcode2, CRm);
    }
    void ARMCoprocessorRegisterTransfers(bool two, unsigned opcode1, bool L, unsigned CRn,
                                         unsigned Rd, unsigned coproc, unsigned opcode2,
                                         unsigned CRm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMCoprocessorRegisterTransfers(e.args[0] != 0, e.args[1], e.args[2] != 0,
                                                  e.args[3], e.args[4], e.args[5], e.args[6],
                                                  e.args[7]);
            },
            two, opcode1, L, CRn, Rd, coproc, opcode2, CRm);
    }
    void ARMCountLeadingZeros(unsigned Rd, unsigned Rm) override
    {
        record([](Simulator &s, const Entry &e) { s.ARMCountLeadingZeros(e.args[0], e.args[1]); },
               Rd, Rm);
    }
    void ARMSoftwareBreakpoint(unsigned imm12, unsigned imm4) override
    {
        record([](Simulator &s, const Entry &e) { s.ARMSoftwareBreakpoint(e.args[0], e.args[1]); },
               imm12, imm4);
    }
    void ARM_MLA(bool S, unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_MLA(e.args[0] != 0, e.args[1], e.args[2], e.args[3], e.args[4]);
            },
            S, Rd, Ra, Rs, Rm);
    }
    void ARM_MLS(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARM_MLS(e.args[0], e.args[1], e.args[2], e.args[3]); },
               Rd, Ra, Rs, Rm);
    }
    void ARM_MUL(bool S, unsigned Rd, unsigned Rs, unsigned Rm) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARM_MUL(e.args[0] != 0, e.args[1], e.args[2], e.args[3]); },
               S, Rd, Rs, Rm);
    }
    void ARM_SMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMULL(e.args[0] != 0, e.args[1], e.args[2], e.args[3], e.args[4]);
            },
            S, RdHi, RdLo, Rs, Rm);
    }
    void ARM_SMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMLAL(e.args[0] != 0, e.args[1], e.args[2], e.args[3], e.args[4]);
            },
            S, RdHi, RdLo, Rs, Rm);
    }
    void ARM_UMAAL(unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARM_UMAAL(e.args[0], e.args[1], e.args[2], e.args[3]); },
               RdHi, RdLo, Rs, Rm);
    }
    void ARM_UMULL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_UMULL(e.args[0] != 0, e.args[1], e.args[2], e.args[3], e.args[4]);
            },
            S, RdHi, RdLo, Rs, Rm);
    }
    void ARM_UMLAL(bool S, unsigned RdHi, unsigned RdLo, unsigned Rs, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_UMLAL(e.args[0] != 0, e.args[1], e.args[2], e.args[3], e.args[4]);
            },
            S, RdHi, RdLo, Rs, Rm);
    }
    void ARM_SMLAxy(unsigned Rd, unsigned Ra, unsigned Rs, bool y, bool x, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMLAxy(e.args[0], e.args[1], e.args[2], e.args[3] != 0, e.args[4] != 0,
                             e.args[5]);
            },
            Rd, Ra, Rs, y, x, Rm);
    }
    void ARM_SMLAWx(unsigned Rd, unsigned Ra, unsigned Rs, bool y, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMLAWx(e.args[0], e.args[1], e.args[2], e.args[3] != 0, e.args[4]);
            },
            Rd, Ra, Rs, y, Rm);
    }
    void ARM_SMULWx(unsigned Rd, unsigned Rs, bool y, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMULWx(e.args[0], e.args[1], e.args[2] != 0, e.args[3]);
            },
            Rd, Rs, y, Rm);
    }
    void ARM_SMLALxy(unsigned RdHi, unsigned RdLo, unsigned Rs, bool y, bool x,
                     unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMLALxy(e.args[0], e.args[1], e.args[2], e.args[3] != 0, e.args[4] != 0,
                              e.args[5]);
            },
            RdHi, RdLo, Rs, y, x, Rm);
    }
    void ARM_SMULxy(unsigned Rd, unsigned Rs, bool y, bool x, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMULxy(e.args[0], e.args[1], e.args[2] != 0, e.args[3] != 0, e.args[4]);
            },
            Rd, Rs, y, x, Rm);
    }
    void ARM_SMLAD(unsigned Rd, unsigned Ra, unsigned Rs, bool X, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMLAD(e.args[0], e.args[1], e.args[2], e.args[3] != 0, e.args[4]);
            },
            Rd, Ra, Rs, X, Rm);
    }
    void ARM_SMLALD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMLALD(e.args[0], e.args[1], e.args[2], e.args[3] != 0, e.args[4]);
            },
            RdHi, RdLo, Rs, X, Rm);
    }
    void ARM_SMUAD(unsigned Rd, unsigned Rs, bool X, unsigned Rm) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARM_SMUAD(e.args[0], e.args[1], e.args[2] != 0, e.args[3]); },
               Rd, Rs, X, Rm);
    }
    void ARM_SMLSD(unsigned Rd, unsigned Ra, unsigned Rs, bool X, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMLSD(e.args[0], e.args[1], e.args[2], e.args[3] != 0, e.args[4]);
            },
            Rd, Ra, Rs, X, Rm);
    }
    void ARM_SMLSLD(unsigned RdHi, unsigned RdLo, unsigned Rs, bool X, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMLSLD(e.args[0], e.args[1], e.args[2], e.args[3] != 0, e.args[4]);
            },
            RdHi, RdLo, Rs, X, Rm);
    }
    void ARM_SMUSD(unsigned Rd, unsigned Rs, bool X, unsigned Rm) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARM_SMUSD(e.args[0], e.args[1], e.args[2] != 0, e.args[3]); },
               Rd, Rs, X, Rm);
    }
    void ARM_SMMUL(unsigned Rd, unsigned Rs, bool R, unsigned Rm) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARM_SMMUL(e.args[0], e.args[1], e.args[2] != 0, e.args[3]); },
               Rd, Rs, R, Rm);
    }
    void ARM_SMMLA(unsigned Rd, unsigned Ra, unsigned Rs, bool R, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMMLA(e.args[0], e.args[1], e.args[2], e.args[3] != 0, e.args[4]);
            },
            Rd, Ra, Rs, R, Rm);
    }
    void ARM_SMMLS(unsigned Rd, unsigned Ra, unsigned Rs, bool R, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARM_SMMLS(e.args[0], e.args[1], e.args[2], e.args[3] != 0, e.args[4]);
            },
            Rd, Ra, Rs, R, Rm);
    }
    void ARM_USAD8(unsigned Rd, unsigned Rs, unsigned Rm) override
    {
        record([](Simulator &s, const Entry &e) { s.ARM_USAD8(e.args[0], e.args[1], e.args[2]); },
               Rd, Rs, Rm);
    }
    void ARM_USADA8(unsigned Rd, unsigned Ra, unsigned Rs, unsigned Rm) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARM_USADA8(e.args[0], e.args[1], e.args[2], e.args[3]); },
               Rd, Ra, Rs, Rm);
    }
    void ARMUndefinedInstruction() override
    {
        record([](Simulator &s, const Entry &) { s.ARMUndefinedInstruction(); });
    }
    void ARMSoftwareInterrupt(unsigned imm24) override
    {
        record([](Simulator &s, const Entry &e) { s.ARMSoftwareInterrupt(e.args[0]); }, imm24);
    }
    void ARMChangeProcessorState(unsigned imod, bool M, bool A, bool I, bool F,
                                 unsigned mode) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMChangeProcessorState(e.args[0], e.args[1] != 0, e.args[2] != 0, e.args[3] != 0,
                                          e.args[4] != 0, e.args[5]);
            },
            imod, M, A, I, F, mode);
    }
    void ARMSetEndianness(bool E) override
    {
        record([](Simulator &s, const Entry &e) { s.ARMSetEndianness(e.args[0] != 0); }, E);
    }
    void ARMPreload(bool instruction, bool registerForm, bool U, unsigned Rn,
                    unsigned offset) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMPreload(e.args[0] != 0, e.args[1] != 0, e.args[2] != 0, e.args[3], e.args[4]);
            },
            instruction, registerForm, U, Rn, offset);
    }
    void ARMSaveReturnState(bool P, bool U, bool W, unsigned mode) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMSaveReturnState(e.args[0] != 0, e.args[1] != 0, e.args[2] != 0, e.args[3]);
            },
            P, U, W, mode);
    }
    void ARMReturnFromException(bool P, bool U, bool W, unsigned Rn) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMReturnFromException(e.args[0] != 0, e.args[1] != 0, e.args[2] != 0, e.args[3]);
            },
            P, U, W, Rn);
    }
    void ARMHalfwordPack(unsigned Rn, unsigned Rd, unsigned shiftImm, bool tb, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMHalfwordPack(e.args[0], e.args[1], e.args[2], e.args[3] != 0, e.args[4]);
            },
            Rn, Rd, shiftImm, tb, Rm);
    }
    void ARMWordSaturate(bool U, unsigned satImm, unsigned Rd, unsigned shiftImm, bool sh,
                         unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMWordSaturate(e.args[0] != 0, e.args[1], e.args[2], e.args[3], e.args[4] != 0,
                                  e.args[5]);
            },
            U, satImm, Rd, shiftImm, sh, Rm);
    }
    void ARMParallelHalfwordSaturate(bool U, unsigned satImm, unsigned Rd, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMParallelHalfwordSaturate(e.args[0] != 0, e.args[1], e.args[2], e.args[3]);
            },
            U, satImm, Rd, Rm);
    }
    void ARMSelectBytes(unsigned Rn, unsigned Rd, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) { s.ARMSelectBytes(e.args[0], e.args[1], e.args[2]); },
            Rn, Rd, Rm);
    }
    void ARMReverseByteOrder(bool b22, unsigned Rd, bool b7, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMReverseByteOrder(e.args[0] != 0, e.args[1], e.args[2] != 0, e.args[3]);
            },
            b22, Rd, b7, Rm);
    }
    void ARMBitFieldClearInsert(unsigned msb, unsigned Rd, unsigned lsb, unsigned Rn) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMBitFieldClearInsert(e.args[0], e.args[1], e.args[2], e.args[3]);
            },
            msb, Rd, lsb, Rn);
    }
    void ARMBitFieldExtract(bool U, unsigned widthm1, unsigned Rd, unsigned lsb,
                            unsigned Rn) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ARMBitFieldExtract(e.args[0] != 0, e.args[1], e.args[2], e.args[3], e.args[4]);
            },
            U, widthm1, Rd, lsb, Rn);
    }
    void ARMMov16BitImmediate(bool top, unsigned Rd, unsigned imm16) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARMMov16BitImmediate(e.args[0] != 0, e.args[1], e.args[2]); },
               top, Rd, imm16);
    }
    void ARMReverseBitOrder(unsigned Rd, unsigned Rm) override
    {
        record([](Simulator &s, const Entry &e) { s.ARMReverseBitOrder(e.args[0], e.args[1]); }, Rd,
               Rm);
    }
    void ThumbShiftByImmediate(unsigned op, unsigned imm5, unsigned Rm, unsigned Rd) override
    {
        record(kThumbShiftByImmediate[op & 3], op, imm5, Rm, Rd);
    }
    void ThumbAddSubtractRegister(bool add, unsigned Rm, unsigned Rn, unsigned Rd) override
    {
        record(kThumbAddSubtractRegister[add], add, Rm, Rn, Rd);
    }
    void ThumbAddSubtractImmediate(bool add, unsigned imm3, unsigned Rn, unsigned Rd) override
    {
        record(kThumbAddSubtractImmediate[add], add, imm3, Rn, Rd);
    }
    void ThumbAddSubtractCompareMoveImmediate(unsigned op, unsigned Rd, unsigned imm8) override
    {
        record(kThumbAddSubtractCompareMoveImmediate[op & 3], op, Rd, imm8);
    }
    void ThumbDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) override
    {
        record(kThumbDataProcessingRegister[op & 15], op, Rm, Rd);
    }
    void ThumbSpecialDataProcessingRegister(unsigned op, unsigned Rm, unsigned Rd) override
    {
        record(kThumbSpecialDataProcessingRegister[op & 3], op, Rm, Rd);
    }
    void ThumbBranchExchangeInstructionSet(bool link, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ThumbBranchExchangeInstructionSet(e.args[0] != 0, e.args[1]);
            },
            link, Rm);
    }
    void ThumbLoadFromLiteralPool(unsigned Rd, unsigned imm8) override
    {
        record(
            [](Simulator &s, const Entry &e) { s.ThumbLoadFromLiteralPool(e.args[0], e.args[1]); },
            Rd, imm8);
    }
    void ThumbLoadStoreRegisterOffset(unsigned op, unsigned Rm, unsigned Rn, unsigned Rd) override
    {
        record(kThumbLoadStoreRegisterOffset[op & 7], op, Rm, Rn, Rd);
    }
    void ThumbLoadStoreWordByteImmediateOffset(bool B, bool L, unsigned imm5, unsigned Rn,
                                               unsigned Rd) override
    {
        record(kThumbLoadStoreWordByteImmediateOffset[unsigned(B) << 1 | unsigned(L)], B, L, imm5,
               Rn, Rd);
    }
    void ThumbLoadStoreHalfWordImmediateOffset(bool L, unsigned imm5, unsigned Rn,
                                               unsigned Rd) override
    {
        record(kThumbLoadStoreHalfWordImmediateOffset[L], L, imm5, Rn, Rd);
    }
    void ThumbLoadStoreToFromStack(bool L, unsigned Rd, unsigned imm8) override
    {
        record(kThumbLoadStoreToFromStack[L], L, Rd, imm8);
    }
    void ThumbAddToSPorPC(bool PC, unsigned Rd, unsigned imm8) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ThumbAddToSPorPC(e.args[0] != 0, e.args[1], e.args[2]); },
               PC, Rd, imm8);
    }
    void ThumbAdjustStackPointer(bool add, unsigned imm7) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ThumbAdjustStackPointer(e.args[0] != 0, e.args[1]); },
               add, imm7);
    }
    void ThumbSignZeroExtend(unsigned op, unsigned Rm, unsigned Rd) override
    {
        record(kThumbSignZeroExtend[op & 3], op, Rm, Rd);
    }
    void ThumbReverseBytes(unsigned op, unsigned Rm, unsigned Rd) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ThumbReverseBytes(e.args[0], e.args[1], e.args[2]); },
               op, Rm, Rd);
    }
    void ThumbPushPopRegisterList(bool L, bool R, unsigned registerList) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ThumbPushPopRegisterList(e.args[0] != 0, e.args[1] != 0, e.args[2]);
            },
            L, R, registerList);
    }
    void ThumbSoftwareBreakpoint(unsigned imm8) override
    {
        record([](Simulator &s, const Entry &e) { s.ThumbSoftwareBreakpoint(e.args[0]); }, imm8);
    }
    void ThumbSetEndianness(bool E) override
    {
        record([](Simulator &s, const Entry &e) { s.ThumbSetEndianness(e.args[0] != 0); }, E);
    }
    void ThumbChangeProcessorState(bool im, bool A, bool I, bool F) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ThumbChangeProcessorState(e.args[0] != 0, e.args[1] != 0, e.args[2] != 0,
                                            e.args[3] != 0);
            },
            im, A, I, F);
    }
    void ThumbCompareWithZeroAndBranch(bool nonzero, unsigned offset, unsigned Rn) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ThumbCompareWithZeroAndBranch(e.args[0] != 0, e.args[1], e.args[2]);
            },
            nonzero, offset, Rn);
    }
    void ThumbIfThen(unsigned firstCondition, unsigned mask) override
    {
        record([](Simulator &s, const Entry &e) { s.ThumbIfThen(e.args[0], e.args[1]); },
               firstCondition, mask);
    }
    void ThumbNoOperation() override
    {
        record([](Simulator &s, const Entry &) { s.ThumbNoOperation(); });
    }
    void ThumbSendEvent() override
    {
        record([](Simulator &s, const Entry &) { s.ThumbSendEvent(); });
    }
    void ThumbWaitForEvent() override
    {
        record([](Simulator &s, const Entry &) { s.ThumbWaitForEvent(); });
    }
    void ThumbWaitForInterrupt() override
    {
        record([](Simulator &s, const Entry &) { s.ThumbWaitForInterrupt(); });
    }
    void ThumbYield() override
    {
        record([](Simulator &s, const Entry &) { s.ThumbYield(); });
    }
    void ThumbLoadStoreMultiple(bool L, unsigned Rn, unsigned registerList) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.ThumbLoadStoreMultiple(e.args[0] != 0, e.args[1], e.args[2]);
            },
            L, Rn, registerList);
    }
    void ThumbConditionalBranch(unsigned condition, unsigned imm8) override
    {
        record(kThumbConditionalBranch[condition & 15], condition, imm8);
    }
    void ThumbSoftwareInterrupt(unsigned imm8) override
    {
        record([](Simulator &s, const Entry &e) { s.ThumbSoftwareInterrupt(e.args[0]); }, imm8);
    }
    void ThumbUnconditionalBranch(unsigned imm11) override
    {
        record([](Simulator &s, const Entry &e) { s.ThumbUnconditionalBranch(e.args[0]); }, imm11);
    }
    void ThumbBLXsuffix(unsigned imm11) override
    {
        record([](Simulator &s, const Entry &e) { s.ThumbBLXsuffix(e.args[0]); }, imm11);
    }
    void ThumbBLBLXprefix(unsigned imm11) override
    {
        record([](Simulator &s, const Entry &e) { s.ThumbBLBLXprefix(e.args[0]); }, imm11);
    }
    void ThumbBLsuffix(unsigned imm11) override
    {
        record([](Simulator &s, const Entry &e) { s.ThumbBLsuffix(e.args[0]); }, imm11);
    }
    void ThumbUndefinedInstruction() override
    {
        record([](Simulator &s, const Entry &) { s.ThumbUndefinedInstruction(); });
    }
    void Thumb2DataProcessingModified12BitImmediate(unsigned op, bool S, unsigned Rn, unsigned Rd,
                                                    unsigned imm12) override
    {
        bool valid = false, carryOut = false;
        const unsigned operand = ThumbExpandImmWithC(imm12, &valid, &carryOut);
        record(kModifiedImmediate[op & 15], op, S, Rn, Rd, imm12, operand, valid, carryOut);
    }
    void Thumb2AddSubtractPlain12BitImmediate(bool sub, unsigned op, unsigned Rn, unsigned Rd,
                                              unsigned imm12) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2AddSubtractPlain12BitImmediate(e.args[0] != 0, e.args[1], e.args[2],
                                                       e.args[3], e.args[4]);
            },
            sub, op, Rn, Rd, imm12);
    }
    void Thumb2DataProcessingPlain16BitImmediate(bool top, unsigned op, unsigned Rd,
                                                 unsigned imm16) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2DataProcessingPlain16BitImmediate(e.args[0] != 0, e.args[1], e.args[2],
                                                          e.args[3]);
            },
            top, op, Rd, imm16);
    }
    void Thumb2BitFieldExtractSaturationWithShift(unsigned op, unsigned Rn, unsigned Rd,
                                                  unsigned imm5, unsigned field) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2BitFieldExtractSaturationWithShift(e.args[0], e.args[1], e.args[2],
                                                           e.args[3], e.args[4]);
            },
            op, Rn, Rd, imm5, field);
    }
    void Thumb2DataProcessingWithConstantShift(unsigned op, bool S, unsigned Rn, unsigned Rd,
                                               unsigned imm5, unsigned type, unsigned Rm) override
    {
        if (op == 6) { // PKH
            record(
                [](Simulator &s, const Entry &e) {
                    s.Thumb2DataProcessingWithConstantShift(6, e.args[1] != 0, e.args[2], e.args[3],
                                                            e.args[4], e.args[5], e.args[6]);
                },
                op, S, Rn, Rd, imm5, type, Rm);
            return;
        }
        record(kShiftedRegister[(op & 15) << 3 | (type & 3) << 1 | ((imm5 & 31) == 0 ? 1 : 0)], op,
               S, Rn, Rd, imm5, type, Rm);
    }
    void Thumb2RegisterControlledShift(unsigned type, bool S, unsigned Rn, unsigned Rd,
                                       unsigned op2, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2RegisterControlledShift(e.args[0], e.args[1] != 0, e.args[2], e.args[3],
                                                e.args[4], e.args[5]);
            },
            type, S, Rn, Rd, op2, Rm);
    }
    void Thumb2Divide(bool isUnsigned, unsigned Rn, unsigned Rd, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2Divide(e.args[0] != 0, e.args[1], e.args[2], e.args[3]);
            },
            isUnsigned, Rn, Rd, Rm);
    }
    void Thumb2LoadStoreFormat1(bool S, bool U, unsigned size, bool L, unsigned Rt,
                                unsigned imm12) override
    {
        record(kThumb2LoadStoreFormat1[unsigned(S) << 3 | (size & 3) << 1 | unsigned(L)], S, U,
               size, L, Rt, imm12);
    }
    void Thumb2LoadStoreFormat2(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt,
                                unsigned imm12) override
    {
        record(kThumb2LoadStoreFormat2[unsigned(S) << 3 | (size & 3) << 1 | unsigned(L)], S, size,
               L, Rn, Rt, imm12);
    }
    void Thumb2LoadStoreFormat3(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt,
                                unsigned imm8) override
    {
        record(kThumb2LoadStoreFormat3[unsigned(S) << 3 | (size & 3) << 1 | unsigned(L)], S, size,
               L, Rn, Rt, imm8);
    }
    void Thumb2LoadStoreFormat4(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt,
                                unsigned imm8) override
    {
        record(kThumb2LoadStoreFormat4[unsigned(S) << 3 | (size & 3) << 1 | unsigned(L)], S, size,
               L, Rn, Rt, imm8);
    }
    void Thumb2LoadStoreFormat5(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, bool U,
                                unsigned imm8) override
    {
        record(kThumb2LoadStoreFormat5[unsigned(S) << 3 | (size & 3) << 1 | unsigned(L)], S, size,
               L, Rn, Rt, U, imm8);
    }
    void Thumb2LoadStoreFormat6(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt, bool U,
                                unsigned imm8) override
    {
        record(kThumb2LoadStoreFormat6[unsigned(S) << 3 | (size & 3) << 1 | unsigned(L)], S, size,
               L, Rn, Rt, U, imm8);
    }
    void Thumb2LoadStoreFormat7(bool S, unsigned size, bool L, unsigned Rn, unsigned Rt,
                                unsigned shift, unsigned Rm) override
    {
        record(kThumb2LoadStoreFormat7[unsigned(S) << 3 | (size & 3) << 1 | unsigned(L)], S, size,
               L, Rn, Rt, shift, Rm);
    }
    void Thumb2PreloadFormat1(bool PLI, bool U, unsigned imm12) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2PreloadFormat1(e.args[0] != 0, e.args[1] != 0, e.args[2]);
            },
            PLI, U, imm12);
    }
    void Thumb2PreloadFormat2(bool PLI, unsigned Rn, unsigned imm12) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.Thumb2PreloadFormat2(e.args[0] != 0, e.args[1], e.args[2]); },
               PLI, Rn, imm12);
    }
    void Thumb2PreloadFormat3(bool PLI, unsigned Rn, unsigned imm8) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.Thumb2PreloadFormat3(e.args[0] != 0, e.args[1], e.args[2]); },
               PLI, Rn, imm8);
    }
    void Thumb2PreloadFormat7(bool PLI, unsigned Rn, unsigned shift, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2PreloadFormat7(e.args[0] != 0, e.args[1], e.args[2], e.args[3]);
            },
            PLI, Rn, shift, Rm);
    }
    void Thumb2LoadStoreDouble(bool P, bool U, bool W, bool L, unsigned Rn, unsigned Rt,
                               unsigned Rt2, unsigned imm8) override
    {
        record(kThumb2LoadStoreDouble[unsigned(P) << 3 | unsigned(U) << 2 | unsigned(W) << 1 |
                                      unsigned(L)],
               P, U, W, L, Rn, Rt, Rt2, imm8);
    }
    void Thumb2LoadStoreExclusive(bool L, unsigned Rn, unsigned Rt, unsigned Rd,
                                  unsigned imm8) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2LoadStoreExclusive(e.args[0] != 0, e.args[1], e.args[2], e.args[3],
                                           e.args[4]);
            },
            L, Rn, Rt, Rd, imm8);
    }
    void Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(bool L, unsigned Rn, unsigned Rt,
                                                                   unsigned Rt2, unsigned op,
                                                                   unsigned RdOrRm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(
                    e.args[0] != 0, e.args[1], e.args[2], e.args[3], e.args[4], e.args[5]);
            },
            L, Rn, Rt, Rt2, op, RdOrRm);
    }
    void Thumb2LoadStoreMultiple(bool DB, bool IA, bool W, bool L, unsigned Rn, bool PC, bool LR,
                                 unsigned registerList) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2LoadStoreMultiple(e.args[0] != 0, e.args[1] != 0, e.args[2] != 0,
                                          e.args[3] != 0, e.args[4], e.args[5] != 0, e.args[6] != 0,
                                          e.args[7]);
            },
            DB, IA, W, L, Rn, PC, LR, registerList);
    }
    void Thumb2ReturnFromException(bool ia, bool W, unsigned Rn) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2ReturnFromException(e.args[0] != 0, e.args[1] != 0, e.args[2]);
            },
            ia, W, Rn);
    }
    void Thumb2SaveReturnState(bool ia, bool W, unsigned Rn, unsigned mode) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2SaveReturnState(e.args[0] != 0, e.args[1] != 0, e.args[2], e.args[3]);
            },
            ia, W, Rn, mode);
    }
    void Thumb2Branch(int offset) override
    {
        record([](Simulator &s, const Entry &e) { s.Thumb2Branch(int(e.args[0])); }, offset);
    }
    void Thumb2BranchWithLink(int offset) override
    {
        record([](Simulator &s, const Entry &e) { s.Thumb2BranchWithLink(int(e.args[0])); },
               offset);
    }
    void Thumb2BranchWithLinkAndExchange(int offset) override
    {
        record(
            [](Simulator &s, const Entry &e) { s.Thumb2BranchWithLinkAndExchange(int(e.args[0])); },
            offset);
    }
    void Thumb2BranchConditional(unsigned condition, int offset) override
    {
        record(kThumb2BranchConditional[condition & 15], condition, offset);
    }
    void Thumb2SecureMonitorInterrupt(unsigned value) override
    {
        record([](Simulator &s, const Entry &e) { s.Thumb2SecureMonitorInterrupt(e.args[0]); },
               value);
    }
    void Thumb2MoveToStatusFromRegister(bool R, unsigned Rn, unsigned mask, unsigned SYSm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2MoveToStatusFromRegister(e.args[0] != 0, e.args[1], e.args[2], e.args[3]);
            },
            R, Rn, mask, SYSm);
    }
    void Thumb2ChangeProcessorState(unsigned imod, bool M, bool A, bool I, bool F,
                                    unsigned mode) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2ChangeProcessorState(e.args[0], e.args[1] != 0, e.args[2] != 0,
                                             e.args[3] != 0, e.args[4] != 0, e.args[5]);
            },
            imod, M, A, I, F, mode);
    }
    void Thumb2BranchChangeToJava(unsigned Rm) override
    {
        record([](Simulator &s, const Entry &e) { s.Thumb2BranchChangeToJava(e.args[0]); }, Rm);
    }
    void Thumb2ExceptionReturn(unsigned Rn, unsigned imm8) override
    {
        record([](Simulator &s, const Entry &e) { s.Thumb2ExceptionReturn(e.args[0], e.args[1]); },
               Rn, imm8);
    }
    void Thumb2MoveToRegisterFromStatus(bool R, unsigned Rd, unsigned SYSm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.Thumb2MoveToRegisterFromStatus(e.args[0] != 0, e.args[1], e.args[2]);
            },
            R, Rd, SYSm);
    }
    void Thumb2UndefinedInstruction() override
    {
        record([](Simulator &s, const Entry &) { s.Thumb2UndefinedInstruction(); });
    }
    void QAddSub(QAddSubOperation operation, unsigned Rn, unsigned Rd, unsigned Rm) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.QAddSub(QAddSubOperation(e.args[0]), e.args[1], e.args[2], e.args[3]);
            },
            operation, Rn, Rd, Rm);
    }
    void parallelAddSub(SIMDAddSubGroup group, SIMDAddSubOperation operation, unsigned Rd,
                        unsigned Rm, unsigned Rn) override
    {
        record(
            [](Simulator &s, const Entry &e) {
                s.parallelAddSub(SIMDAddSubGroup(e.args[0]), SIMDAddSubOperation(e.args[1]),
                                 e.args[2], e.args[3], e.args[4]);
            },
            group, operation, Rd, Rm, Rn);
    }
    void signZeroExtend(signZeroExtendOperation operation, unsigned Rn, unsigned Rd,
                        unsigned rotate, unsigned Rm) override
    {
        record(ksignZeroExtend[unsigned(operation) & 7], operation, Rn, Rd, rotate, Rm);
    }
    void ARMThumb2NoOperation() override
    {
        record([](Simulator &s, const Entry &) { s.ARMThumb2NoOperation(); });
    }
    void ARMThumb2SendEvent() override
    {
        record([](Simulator &s, const Entry &) { s.ARMThumb2SendEvent(); });
    }
    void ARMThumb2WaitForEvent() override
    {
        record([](Simulator &s, const Entry &) { s.ARMThumb2WaitForEvent(); });
    }
    void ARMThumb2WaitForInterrupt() override
    {
        record([](Simulator &s, const Entry &) { s.ARMThumb2WaitForInterrupt(); });
    }
    void ARMThumb2Yield() override
    {
        record([](Simulator &s, const Entry &) { s.ARMThumb2Yield(); });
    }
    void ARMThumb2Debug(unsigned option) override
    {
        record([](Simulator &s, const Entry &e) { s.ARMThumb2Debug(e.args[0]); }, option);
    }
    void ARMThumb2ClearExclusive() override
    {
        record([](Simulator &s, const Entry &) { s.ARMThumb2ClearExclusive(); });
    }
    void ARMThumb2DataSynchronizationBarrier(unsigned option) override
    {
        record(
            [](Simulator &s, const Entry &e) { s.ARMThumb2DataSynchronizationBarrier(e.args[0]); },
            option);
    }
    void ARMThumb2DataMemoryBarrier(unsigned option) override
    {
        record([](Simulator &s, const Entry &e) { s.ARMThumb2DataMemoryBarrier(e.args[0]); },
               option);
    }
    void ARMThumb2InstructionSynchronizationBarrier(unsigned option) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.ARMThumb2InstructionSynchronizationBarrier(e.args[0]); },
               option);
    }
    void AdvancedSIMDDataProcessing(bool U, unsigned body) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.AdvancedSIMDDataProcessing(e.args[0] != 0, e.args[1]); },
               U, body);
    }
    void AdvancedSIMDElementOrStructureLoadStore(unsigned body) override
    {
        record([](Simulator &s,
                  const Entry &e) { s.AdvancedSIMDElementOrStructureLoadStore(e.args[0]); },
               body);
    }

private:
    template <class... Values> void record(Entry::Handler handler, Values... values)
    {
        m_entry->handler = handler;
        unsigned i = 0;
        ((m_entry->args[i++] = std::uint32_t(values)), ...);
    }

    Entry *m_entry;
};

} // namespace

void ARMPredecode(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                  Entry::Kind kind, std::uint32_t opcode, Entry &entry)
{
    // A Thumb-2 group whose operation field matches no row makes no call.
    entry.handler = [](Simulator &, const Entry &) {};
    Recorder recorder(architecture, coreType, &entry);
    switch (kind) {
    case Entry::ARMOpcode:
        recorder.dispatchARM(ARM::classifyARM(architecture, opcode), opcode);
        return;
    case Entry::Thumb16: {
        const ARM::Encoding encoding = ARM::classifyThumb16(architecture, opcode & 0xFFFF);
        if (!ARM::hasThumb2(architecture) && (opcode & 0xFFFF) >> 11 >= 0x1D) {
            // BL/BLX prefix and suffix halves (and the undefined suffix position) also open or
            // close the pending prefix: the simulator's own dispatch keeps that state.
            entry.args[0] = std::uint32_t(encoding);
            entry.handler = [](Simulator &s, const Entry &e) {
                s.dispatchThumb16(ARM::Encoding(e.args[0]), e.opcode);
            };
            return;
        }
        recorder.dispatchThumb16(encoding, opcode & 0xFFFF);
        return;
    }
    case Entry::Thumb32: {
        const unsigned first = opcode >> 16, second = opcode & 0xFFFF;
        recorder.dispatchThumb32(ARM::classifyThumb32(architecture, first, second), first, second);
        return;
    }
    case Entry::None:
        return;
    }
}
