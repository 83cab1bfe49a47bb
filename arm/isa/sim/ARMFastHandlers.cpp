// Handlers that do what a callback does with its operation fixed at decode time and its
// constants computed once, and the choice among them for a recorded call.
#include "arm/isa/sim/ARMPredecodeSupport.h"

using namespace ARMPredecoding;

// Callbacks whose operand is worked out before their body runs: they call that body.
struct ARMFastHandlers {
    // Thumb-2 data processing with a shifted register: op, S, Rn, Rd, imm5, type, Rm. Key is
    // op << 3 | type << 1 | (imm5 == 0), the operation and the kind of shift.
    template <unsigned Key> static void shiftedRegister(Simulator &s, const Entry &e)
    {
        // Key is taken apart as specialisedHandler packed it: for Key 35, binary 100 01 1, the
        // operation is 4, the type is 1 and the last bit says that imm5 is 0.
        constexpr unsigned type = (Key >> 1) & 3;
        unsigned carry = s.carryFlag();
        // With the low bit of Key set the amount is a literal 0, known at compile time; otherwise
        // it is read from the entry. carry goes in as the current flag, and the same variable then
        // goes on to the data processing.
        const unsigned operand =
            Simulator::immediateShift(s.reg(e.args[6]), type, Key & 1 ? 0 : e.args[4], carry);
        s.thumb2DataProcessing<(Key >> 3)>(e.args[1] != 0, e.args[2], e.args[3], operand, carry);
    }
    // Thumb-2 data processing with a modified immediate: op, S, Rn, Rd, imm12, then the
    // expanded operand, whether the expansion gives the carry, and that carry.
    template <unsigned Op> static void modifiedImmediate(Simulator &s, const Entry &e)
    {
        // The current carry cannot be fixed at decode time, since earlier instructions change it,
        // so it is read here when the expansion gives none.
        const unsigned carry = e.args[6] ? e.args[7] : s.carryFlag();
        s.thumb2DataProcessing<Op>(e.args[1] != 0, e.args[2], e.args[3], e.args[5], carry);
    }
};

namespace {

// 16 operations by 4 shift types by 2, for imm5 zero or not, make 128 handlers; the slot number is
// the handler's Key.
constexpr auto kShiftedRegister = byOperation<128>([](auto op) -> Entry::Handler {
    return &ARMFastHandlers::shiftedRegister<decltype(op)::value>;
});
constexpr auto kModifiedImmediate = byOperation<16>([](auto op) -> Entry::Handler {
    return &ARMFastHandlers::modifiedImmediate<decltype(op)::value>;
});
constexpr auto kThumbAddSubtractCompareMoveImmediate =
    byOperation<4>([](auto operation) -> Entry::Handler {
        // operation is named only inside decltype, so this lambda captures nothing and converts to
        // the plain function pointer that a table slot holds. The same goes for the tables below.
        return [](Simulator &s, const Entry &e) {
            // The mask keeps the register number within r0 to r7, all that a three-bit field can
            // name; the immediate passes whole.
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
        // Only the two register numbers are cut to three bits; args[1], the shift amount, can be
        // above 7 and passes whole.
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
            // There is no & 7 here: these instructions can name r8 to r15, and the mask would turn
            // r8 into r0.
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
            // Two one-bit fields share k, args[0] in bit 1 and args[1] in bit 0, so k 2 means 1
            // and 0. What is read from the entry therefore begins at args[2].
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
        // args[1] sits between the packed fields but is not part of k: it is read at run time,
        // which keeps the table at 16 slots instead of 32. S 1, size 2 and L 1 give k 13, from
        // which the shifts take back 1, 2 and 1.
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
        // args[0] to args[4] are one-bit fields with the first one highest: 1, 1, 0, 0, 1 make k
        // 25. These shifts must mirror those in specialisedHandler, or the flags would be
        // exchanged.
        s.ARMLoadStoreImmediateOffset((k >> 4) & 1, (k >> 3) & 1, (k >> 2) & 1, (k >> 1) & 1, k & 1,
                                      e.args[5], e.args[6], e.args[7]);
    };
});
// The function type of a decoder callback (of its member function pointer's type).
template <class Member> struct FunctionOf;
// A pointer to a member function matches Function Class::* with Function as its whole type, return
// and parameters. The primary template is only declared, so use with an unrelated type fails to
// compile.
template <class Class, class Function> struct FunctionOf<Function Class::*> {
    using Type = Function;
};
// A callback by name: its parameters and the call on a simulator.
template <Callback C> struct DecodedCall;
// Each use of the macro in the .def list makes one DecodedCall specialisation. Only name is used
// here: the signature comes from the decoder's own declaration, so the two cannot drift apart.
#define DRAVO_DECODER_CALLBACK(name, parameters, arguments)                                       \
    template <> struct DecodedCall<Callback::name> {                                             \
        using Signature =                                                                        \
            typename FunctionOf<decltype(&ARMInstructionSetDecoder::name)>::Type;                \
        template <class... Values> static void call(Simulator &s, Values... values)              \
        {                                                                                        \
            s.name(values...);                                                                   \
        }                                                                                        \
    };
#include "arm/isa/ARMDecoderCallbacks.def"

// The handlers of a Thumb-2 single load or store (S, size, L, then the callback's own fields
// from args[3] on) by S << 3 | size << 1 | L.
template <Callback C>
constexpr auto kThumb2LoadStore = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        using Call = DecodedCall<C>;
        // The first three arguments are received without names and dropped, as k already carries
        // them as constants. fields takes the rest, whatever their number and types, so that one
        // template serves Formats 2 to 7.
        Arguments<typename Call::Signature>::apply(e, [&](bool, unsigned, bool, auto... fields) {
            Call::call(s, ((k >> 3) & 1) != 0, (k >> 1) & 3, (k & 1) != 0, fields...);
        });
    };
});
constexpr auto kARMDataProcessingImmediate = byOperation<32>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        constexpr unsigned k = decltype(operation)::value;
        // k is op << 1 | S, so op 4 with S set is slot 9. The other four values come from the
        // entry, from args[2] on.
        s.ARMDataProcessingImmediate(k >> 1, k & 1, e.args[2], e.args[3], e.args[4], e.args[5]);
    };
});
constexpr auto kARMDataProcessingImmediateShift =
    byOperation<32>([](auto operation) -> Entry::Handler {
        return [](Simulator &s, const Entry &e) {
            constexpr unsigned k = decltype(operation)::value;
            // The key is that of the immediate form. The shift is not part of it and is read at
            // run time, unlike in the Thumb-2 shiftedRegister, whose Key holds the shift type.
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
        // Four one-bit fields with args[0] highest: 1, 0, 1, 1 give k 11. All four are in k, so
        // the reads from the entry begin at args[4].
        s.Thumb2LoadStoreDouble((k >> 3) & 1, (k >> 2) & 1, (k >> 1) & 1, k & 1, e.args[4],
                                e.args[5], e.args[6], e.args[7]);
    };
});

constexpr auto kThumb2BranchConditional = byOperation<16>([](auto operation) -> Entry::Handler {
    return [](Simulator &s, const Entry &e) {
        // Arguments are stored as unsigned words; the cast gives a backward offset its sign again,
        // 0xFFFFFFFC becoming -4.
        s.Thumb2BranchConditional(decltype(operation)::value, int(e.args[1]));
    };
});

} // namespace

// Packs the leading arguments of the recorded call into a table index, in the bit order that the
// table's handlers unpack, so the two must change together. Null means that no handler is made for
// the call. The entry is changed only for a Thumb-2 modified immediate, whose expansion is stored
// in it.
Entry::Handler ARMPredecoding::specialisedHandler(Callback callback, Entry &e)
{
    const std::uint32_t *a = e.args;
    switch (callback) {
    case Callback::ARMLoadStoreImmediateOffset:
        // One-bit fields go in without a mask, here and below, so each must have been recorded as
        // 0 or 1: a larger value would spill into the next field or past the table.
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
        // The constant depends on the instruction alone, so it is expanded once, here. Slots 5 to
        // 7 lie after the callback's own five arguments and overwrite none of them. imm12 0x400 is
        // 0x80 rotated right by 8: operand 0x80000000, carry 1. 0x0FF is not rotated: it gives
        // 0xFF and leaves the carry to the current flag.
        e.args[5] = ARMInstructionSetDecoder::ThumbExpandImmWithC(a[4], &valid, &carryOut);
        e.args[6] = valid;
        e.args[7] = carryOut;
        return kModifiedImmediate[a[0] & 15];
    }
    case Callback::Thumb2DataProcessingWithConstantShift:
        if (a[0] == 6) // PKH
            return nullptr;
        // imm5 0 has handlers of its own, since the encoding gives it another meaning for some
        // types: LSR and ASR by 32, and RRX in place of ROR. Op 8, type 0 and imm5 0 give 64 | 0 |
        // 1, slot 65.
        return kShiftedRegister[(a[0] & 15) << 3 | (a[5] & 3) << 1 | ((a[4] & 31) == 0 ? 1 : 0)];
    case Callback::Thumb2LoadStoreFormat1: // S, U, size, L
        return kThumb2LoadStoreFormat1[a[0] << 3 | (a[2] & 3) << 1 | a[3]];
    case Callback::Thumb2LoadStoreFormat2: // S, size, L
        // Formats 2 to 7 have size in a[1] and L in a[2], one place earlier than Format1, which
        // has U before them. Each format has a table of its own.
        return kThumb2LoadStore<Callback::Thumb2LoadStoreFormat2>[a[0] << 3 | (a[1] & 3) << 1 | a[2]];
    case Callback::Thumb2LoadStoreFormat3:
        return kThumb2LoadStore<Callback::Thumb2LoadStoreFormat3>[a[0] << 3 | (a[1] & 3) << 1 | a[2]];
    case Callback::Thumb2LoadStoreFormat4:
        return kThumb2LoadStore<Callback::Thumb2LoadStoreFormat4>[a[0] << 3 | (a[1] & 3) << 1 | a[2]];
    case Callback::Thumb2LoadStoreFormat5:
        return kThumb2LoadStore<Callback::Thumb2LoadStoreFormat5>[a[0] << 3 | (a[1] & 3) << 1 | a[2]];
    case Callback::Thumb2LoadStoreFormat6:
        return kThumb2LoadStore<Callback::Thumb2LoadStoreFormat6>[a[0] << 3 | (a[1] & 3) << 1 | a[2]];
    case Callback::Thumb2LoadStoreFormat7:
        return kThumb2LoadStore<Callback::Thumb2LoadStoreFormat7>[a[0] << 3 | (a[1] & 3) << 1 | a[2]];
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
