// What the predecoder, its fast handlers and the choice of block handlers share: the callbacks by
// name (an entry's callback field), the tables of handlers by operation, and the choice of a
// fast handler for a recorded call.
#pragma once

#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"
#include "arm/isa/sim/ARMPredecodedInstruction.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace ARMPredecoding {

using Simulator = ARMInstructionSetSimulatorWithRegisters;
using Entry = ARMPredecodedInstruction;

// The callbacks by name.
enum class Callback {
#define DRAVO_DECODER_CALLBACK(name, parameters, arguments) name,
#include "arm/isa/ARMDecoderCallbacks.def"
    Count
};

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

// The specialised handler of a callback for the arguments recorded in e.args (booleans as 0/1),
// keeping any fields it computes once in the entry; null where the callback has none.
Entry::Handler specialisedHandler(Callback callback, Entry &e);

} // namespace ARMPredecoding
