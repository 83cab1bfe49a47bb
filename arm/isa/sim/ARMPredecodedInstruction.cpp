#include "arm/isa/sim/ARMPredecodedInstruction.h"

#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"

#include <array>
#include <type_traits>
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

// The callbacks by name.
enum class Callback {
#define DRAVO_DECODER_CALLBACK(name, parameters, arguments) name,
#include "arm/isa/ARMDecoderCallbacks.def"
};

// The specialised handler of a callback for the arguments recorded in e.args (booleans as 0/1),
// keeping any fields it computes once in the entry; null where the callback has none.
Entry::Handler specialisedHandler(Callback callback, Entry &e)
{
    const std::uint32_t *a = e.args;
    switch (callback) {
    case Callback::ARMLoadStoreImmediateOffset:
        return kARMLoadStoreImmediateOffset[a[0] << 4 | a[1] << 3 | a[2] << 2 | a[3] << 1 | a[4]];
    case Callback::ARMDataProcessingImmediate:
        return kARMDataProcessingImmediate[(a[0] & 15) << 1 | a[1]];
    case Callback::ARMDataProcessingImmediateShift:
        return kARMDataProcessingImmediateShift[(a[0] & 15) << 1 | a[1]];
    case Callback::ARMDataProcessingRegisterShift:
        return kARMDataProcessingRegisterShift[(a[0] & 15) << 1 | a[1]];
    case Callback::ThumbShiftByImmediate:
        return kThumbShiftByImmediate[a[0] & 3];
    case Callback::ThumbAddSubtractRegister:
        return kThumbAddSubtractRegister[a[0]];
    case Callback::ThumbAddSubtractImmediate:
        return kThumbAddSubtractImmediate[a[0]];
    case Callback::ThumbAddSubtractCompareMoveImmediate:
        return kThumbAddSubtractCompareMoveImmediate[a[0] & 3];
    case Callback::ThumbDataProcessingRegister:
        return kThumbDataProcessingRegister[a[0] & 15];
    case Callback::ThumbSpecialDataProcessingRegister:
        return kThumbSpecialDataProcessingRegister[a[0] & 3];
    case Callback::ThumbLoadStoreRegisterOffset:
        return kThumbLoadStoreRegisterOffset[a[0] & 7];
    case Callback::ThumbLoadStoreWordByteImmediateOffset:
        return kThumbLoadStoreWordByteImmediateOffset[a[0] << 1 | a[1]];
    case Callback::ThumbLoadStoreHalfWordImmediateOffset:
        return kThumbLoadStoreHalfWordImmediateOffset[a[0]];
    case Callback::ThumbLoadStoreToFromStack:
        return kThumbLoadStoreToFromStack[a[0]];
    case Callback::ThumbSignZeroExtend:
        return kThumbSignZeroExtend[a[0] & 3];
    case Callback::ThumbConditionalBranch:
        return kThumbConditionalBranch[a[0] & 15];
    case Callback::Thumb2DataProcessingModified12BitImmediate: {
        // op, S, Rn, Rd, imm12, then the expansion and its carry.
        bool valid = false, carryOut = false;
        e.args[5] = ARMInstructionSetDecoder::ThumbExpandImmWithC(a[4], &valid, &carryOut);
        e.args[6] = valid;
        e.args[7] = carryOut;
        return kModifiedImmediate[a[0] & 15];
    }
    case Callback::Thumb2DataProcessingWithConstantShift:
        if (a[0] == 6) // PKH
            return nullptr;
        return kShiftedRegister[(a[0] & 15) << 3 | (a[5] & 3) << 1 | ((a[4] & 31) == 0 ? 1 : 0)];
    case Callback::Thumb2LoadStoreFormat1: // S, U, size, L
        return kThumb2LoadStoreFormat1[a[0] << 3 | (a[2] & 3) << 1 | a[3]];
    case Callback::Thumb2LoadStoreFormat2:
    case Callback::Thumb2LoadStoreFormat3:
    case Callback::Thumb2LoadStoreFormat4:
    case Callback::Thumb2LoadStoreFormat5:
    case Callback::Thumb2LoadStoreFormat6:
    case Callback::Thumb2LoadStoreFormat7: { // S, size, L
        static_assert(unsigned(Callback::Thumb2LoadStoreFormat7)
                      == unsigned(Callback::Thumb2LoadStoreFormat2) + 5);
        static constexpr const std::array<Entry::Handler, 16> *kFormats[] = {
            &kThumb2LoadStoreFormat2, &kThumb2LoadStoreFormat3, &kThumb2LoadStoreFormat4,
            &kThumb2LoadStoreFormat5, &kThumb2LoadStoreFormat6, &kThumb2LoadStoreFormat7};
        const auto &table =
            *kFormats[unsigned(callback) - unsigned(Callback::Thumb2LoadStoreFormat2)];
        return table[a[0] << 3 | (a[1] & 3) << 1 | a[2]];
    }
    case Callback::Thumb2LoadStoreDouble:
        return kThumb2LoadStoreDouble[a[0] << 3 | a[1] << 2 | a[2] << 1 | a[3]];
    case Callback::Thumb2BranchConditional:
        return kThumb2BranchConditional[a[0] & 15];
    case Callback::signZeroExtend:
        return ksignZeroExtend[a[0] & 7];
    default:
        return nullptr;
    }
}

// An argument kept in an entry, as the callback's parameter type.
template <class T> T argument(std::uint32_t value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value != 0;
    else
        return T(value);
}

// Calls f with the entry's arguments converted to the parameter types of Signature.
template <class Signature> struct Arguments;
template <class... Parameters> struct Arguments<void(Parameters...)> {
    template <class F> static void apply([[maybe_unused]] const Entry &e, F f)
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            f(argument<Parameters>(e.args[I])...);
        }(std::index_sequence_for<Parameters...>());
    }
};

// A decoder whose every callback records itself into an entry: the handler that makes the same
// call on a simulator (a specialised one where there is one), and its arguments. The decoder's
// field extraction is so the one that the pre-decoded path executes.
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

#define DRAVO_DECODER_CALLBACK(name, parameters, arguments)                                       \
    static void call##name(Simulator &s, const Entry &e)                                         \
    {                                                                                            \
        Arguments<void parameters>::apply(e, [&](auto... values) { s.name(values...); });          \
    }                                                                                            \
    void name parameters override                                                                \
    {                                                                                            \
        record(Callback::name, &call##name DRAVO_DECODER_THEN arguments);                          \
    }
#include "arm/isa/ARMDecoderCallbacks.def"

private:
    template <class... Values>
    void record(Callback callback, Entry::Handler generic, Values... values)
    {
        unsigned i = 0;
        ((m_entry->args[i++] = std::uint32_t(values)), ...);
        const Entry::Handler specialised = specialisedHandler(callback, *m_entry);
        m_entry->handler = specialised ? specialised : generic;
    }

    Entry *m_entry;
};

} // namespace

void ARMPredecode(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                  Entry::Kind kind, std::uint32_t opcode, Entry &entry)
{
    entry.generation = 0;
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
