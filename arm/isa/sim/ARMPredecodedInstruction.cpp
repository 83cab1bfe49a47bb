// The predecoder (an instruction decoded once into the handler and arguments of the callback
// it makes) and what a runner of straight-line entries asks of an entry: whether it ends a run,
// whether it may write memory, what an IT makes conditional.
#include "arm/isa/sim/ARMPredecodeSupport.h"

#include <bit>

using namespace ARMPredecoding;

namespace {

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
        static_assert(unsigned(Callback::Count) <= Entry::kNoCallback);
        m_entry->callback = std::uint8_t(callback);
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
    entry.callback = Entry::kNoCallback;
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

ARMPredecodedFlow ARMPredecodedFlowOf(const Entry &e)
{
    using Flow = ARMPredecodedFlow;
    if (e.callback == Entry::kNoCallback)
        return Flow::Ends;
    const std::uint32_t *a = e.args;
    const auto unless = [](bool writesPC) { return writesPC ? Flow::Ends : Flow::Continues; };
    switch (Callback(e.callback)) {
    // 16-bit forms that reach r0..r7, SP and memory only.
    case Callback::ThumbShiftByImmediate:
    case Callback::ThumbAddSubtractRegister:
    case Callback::ThumbAddSubtractImmediate:
    case Callback::ThumbAddSubtractCompareMoveImmediate:
    case Callback::ThumbDataProcessingRegister:
    case Callback::ThumbLoadFromLiteralPool:
    case Callback::ThumbLoadStoreRegisterOffset:
    case Callback::ThumbLoadStoreWordByteImmediateOffset:
    case Callback::ThumbLoadStoreHalfWordImmediateOffset:
    case Callback::ThumbLoadStoreToFromStack:
    case Callback::ThumbAddToSPorPC:
    case Callback::ThumbAdjustStackPointer:
    case Callback::ThumbSignZeroExtend:
    case Callback::ThumbReverseBytes:
    case Callback::ThumbNoOperation:
    case Callback::ThumbLoadStoreMultiple:
    case Callback::Thumb2PreloadFormat1:
    case Callback::Thumb2PreloadFormat2:
    case Callback::Thumb2PreloadFormat3:
    case Callback::Thumb2PreloadFormat7:
    case Callback::ARMThumb2NoOperation:
    case Callback::ARMThumb2DataMemoryBarrier:
    case Callback::ARMThumb2DataSynchronizationBarrier:
        return Flow::Continues;
    case Callback::ThumbPushPopRegisterList: // L, R: POP with the PC
        return unless(a[0] && a[1]);
    case Callback::ThumbSpecialDataProcessingRegister: // op, Rm, Rd: CMP, or ADD/MOV not to PC
        return a[0] == 1 ? Flow::Continues : unless(a[0] == 3 || a[2] == 15);
    case Callback::ThumbIfThen: // firstCondition, mask
        return (a[1] & 15) ? Flow::IfThen : Flow::Ends;
    case Callback::Thumb2DataProcessingModified12BitImmediate: // op, S, Rn, Rd
    case Callback::Thumb2DataProcessingWithConstantShift: {
        // TST, TEQ, CMN and CMP are the S forms of AND, EOR, ADD and SUB to r15.
        const unsigned op = a[0] & 15;
        const bool test = a[1] && (op == 0 || op == 4 || op == 8 || op == 13);
        return unless(a[3] == 15 && !test);
    }
    case Callback::Thumb2AddSubtractPlain12BitImmediate: // sub, op, Rn, Rd
        return unless(a[3] == 15);
    case Callback::Thumb2DataProcessingPlain16BitImmediate: // top, op, Rd
    case Callback::Thumb2BitFieldExtractSaturationWithShift: // op, Rn, Rd
    case Callback::Thumb2Divide:                              // U, Rn, Rd
        return unless(a[2] == 15);
    case Callback::Thumb2RegisterControlledShift: // type, S, Rn, Rd
        return unless(a[3] == 15);
    case Callback::Thumb2LoadStoreFormat1: // S, U, size, L, Rt
        return unless(a[3] && a[4] == 15);
    case Callback::Thumb2LoadStoreFormat2: // S, size, L, Rn, Rt
    case Callback::Thumb2LoadStoreFormat3:
    case Callback::Thumb2LoadStoreFormat4:
    case Callback::Thumb2LoadStoreFormat7:
        return unless(a[2] && a[4] == 15);
    case Callback::Thumb2LoadStoreFormat5: // and the base written back
    case Callback::Thumb2LoadStoreFormat6:
        return unless((a[2] && a[4] == 15) || a[3] == 15);
    case Callback::Thumb2LoadStoreDouble: // P, U, W, L, Rn, Rt, Rt2
        return unless((a[3] && (a[5] == 15 || a[6] == 15)) || ((!a[0] || a[2]) && a[4] == 15));
    case Callback::Thumb2LoadStoreMultiple: // DB, IA, W, L, Rn, PC
        return unless((a[3] && a[5]) || (a[2] && a[4] == 15));
    case Callback::ARM_MLA: // S, Rd
    case Callback::ARM_MUL:
    case Callback::ARMReverseByteOrder: // b22, Rd
    case Callback::ARMMov16BitImmediate: // top, Rd
        return unless(a[1] == 15);
    case Callback::ARM_SMULL: // S, RdHi, RdLo
    case Callback::ARM_SMLAL:
    case Callback::ARM_UMULL:
    case Callback::ARM_UMLAL:
        return unless(a[1] == 15 || a[2] == 15);
    case Callback::ARM_UMAAL: // RdHi, RdLo
        return unless(a[0] == 15 || a[1] == 15);
    case Callback::ARM_MLS: // Rd
    case Callback::ARMReverseBitOrder:
    case Callback::ARMCountLeadingZeros:
        return unless(a[0] == 15);
    case Callback::ARMBitFieldClearInsert: // msb, Rd
        return unless(a[1] == 15);
    case Callback::ARMBitFieldExtract: // U, widthm1, Rd
    case Callback::signZeroExtend:     // operation, Rn, Rd
        return unless(a[2] == 15);
    default:
        return Flow::Ends;
    }
}

unsigned ARMPredecodedITState(const Entry &e)
{
    // As ThumbIfThen sets the status register's IT bits.
    return (e.args[0] & 15) << 4 | (e.args[1] & 15);
}

unsigned ARMPredecodedITLength(const Entry &e)
{
    // The mask's lowest set bit ends the block: 1000 one instruction, x100 two, xx10 three,
    // xxx1 four.
    return 4 - unsigned(std::countr_zero(e.args[1] & 15));
}

bool ARMPredecodedMayWriteMemory(const Entry &e)
{
    if (e.callback == Entry::kNoCallback)
        return true;
    const std::uint32_t *a = e.args;
    switch (Callback(e.callback)) {
    case Callback::ThumbShiftByImmediate:
    case Callback::ThumbAddSubtractRegister:
    case Callback::ThumbAddSubtractImmediate:
    case Callback::ThumbAddSubtractCompareMoveImmediate:
    case Callback::ThumbDataProcessingRegister:
    case Callback::ThumbSpecialDataProcessingRegister:
    case Callback::ThumbLoadFromLiteralPool:
    case Callback::ThumbAddToSPorPC:
    case Callback::ThumbAdjustStackPointer:
    case Callback::ThumbSignZeroExtend:
    case Callback::ThumbReverseBytes:
    case Callback::ThumbNoOperation:
    case Callback::ThumbIfThen:
    case Callback::Thumb2DataProcessingModified12BitImmediate:
    case Callback::Thumb2DataProcessingWithConstantShift:
    case Callback::Thumb2AddSubtractPlain12BitImmediate:
    case Callback::Thumb2DataProcessingPlain16BitImmediate:
    case Callback::Thumb2BitFieldExtractSaturationWithShift:
    case Callback::Thumb2RegisterControlledShift:
    case Callback::Thumb2Divide:
    case Callback::ARM_MLA:
    case Callback::ARM_MUL:
    case Callback::ARM_MLS:
    case Callback::ARM_SMULL:
    case Callback::ARM_SMLAL:
    case Callback::ARM_UMULL:
    case Callback::ARM_UMLAL:
    case Callback::ARM_UMAAL:
    case Callback::ARMReverseByteOrder:
    case Callback::ARMReverseBitOrder:
    case Callback::ARMCountLeadingZeros:
    case Callback::ARMBitFieldClearInsert:
    case Callback::ARMBitFieldExtract:
    case Callback::ARMMov16BitImmediate:
    case Callback::signZeroExtend:
        return false;
    case Callback::ThumbLoadStoreRegisterOffset: // op: 3..7 load
        return (a[0] & 7) < 3;
    case Callback::ThumbLoadStoreWordByteImmediateOffset: // B, L
        return !a[1];
    case Callback::ThumbLoadStoreHalfWordImmediateOffset: // L
    case Callback::ThumbLoadStoreToFromStack:
        return !a[0];
    case Callback::Thumb2LoadStoreFormat1: // S, U, size, L
        return !a[3];
    case Callback::Thumb2LoadStoreFormat2: // S, size, L
    case Callback::Thumb2LoadStoreFormat3:
    case Callback::Thumb2LoadStoreFormat4:
    case Callback::Thumb2LoadStoreFormat5:
    case Callback::Thumb2LoadStoreFormat6:
    case Callback::Thumb2LoadStoreFormat7:
        return !a[2];
    case Callback::Thumb2LoadStoreDouble: // P, U, W, L
        return !a[3];
    default:
        return true;
    }
}
