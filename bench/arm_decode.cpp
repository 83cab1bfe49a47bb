// Classification speed of the encoding tables: the table lookup is the decoder's whole cost
// before a callback runs, so it bounds how fast the simulators can step.
#include "arm/isa/ARMEncodingTable.h"
#include "arm/isa/ARMInstructionSetDecoder.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Times two stages over the same kinds of input: the Classify functions call the table lookup
// alone, and the Decode functions drive a whole decoder whose callbacks do nothing. ARM and 32-bit
// Thumb input comes from a generator with a fixed seed, so each run sees the same words; 16-bit
// Thumb input is simply each of the 65536 halfwords. Rates are reported per instruction, not per
// pass.
std::vector<std::uint32_t> randomWords(std::size_t n, std::uint32_t orMask)
{
    std::mt19937 random(1);
    std::vector<std::uint32_t> v(n);
    for (auto &w : v)
        w = random() | orMask;
    return v;
}

void ClassifyARM(benchmark::State &state)
{
    const auto words = randomWords(1 << 16, 0);
    for (auto _ : state)
        for (std::uint32_t w : words)
            benchmark::DoNotOptimize(ARM::classifyARM(ARM::v7A, w));
    state.SetItemsProcessed(state.iterations() * words.size());
}
BENCHMARK(ClassifyARM);

void ClassifyThumb16(benchmark::State &state)
{
    for (auto _ : state)
        for (std::uint32_t h = 0; h < 0x10000; ++h)
            benchmark::DoNotOptimize(ARM::classifyThumb16(ARM::v7M, h));
    state.SetItemsProcessed(state.iterations() * 0x10000);
}
BENCHMARK(ClassifyThumb16);

void ClassifyThumb32(benchmark::State &state)
{
    // The mask leaves the top five bits as 11101 or 11111, both of which mark the first halfword
    // of a 32-bit Thumb instruction. For example, 0x12345678 becomes 0xFA345678, split into 0xFA34
    // and 0x5678.
    const auto pairs = randomWords(1 << 16, 0xE8000000);
    for (auto _ : state)
        for (std::uint32_t x : pairs)
            benchmark::DoNotOptimize(ARM::classifyThumb32(ARM::v7M, x >> 16, x & 0xFFFF));
    state.SetItemsProcessed(state.iterations() * pairs.size());
}
BENCHMARK(ClassifyThumb32);

// The decoder's own cost past classification: cutting the fields out and calling the class's
// callback, here one that does nothing (the callbacks are out of line, as a real consumer's).
class NullDecoder final : public ARMInstructionSetDecoder
{
public:
    explicit NullDecoder(ARM::ARMInstructionSetArchitecture architecture) : ARMInstructionSetDecoder(architecture, ARM::ARM7TDMI)
    {
    }
// The callback list is included twice: here it declares an override per entry, and below it
// defines their bodies.
#define DRAVO_DECODER_CALLBACK(name, parameters, arguments) void name parameters override;
#include "arm/isa/ARMDecoderCallbacks.def"
    bool conditionPassed(unsigned) override { return true; }
    // 14 is the condition code AL, always.
    unsigned getConditionFromIT() override { return 14; }
};

template <typename... Fields>
void consume(Fields... fields)
{
    (benchmark::DoNotOptimize(fields), ...);
}

// The arguments come with their own parentheses, so "consume arguments" is a complete call; it
// keeps the compiler from dropping the field extraction as unused.
#define DRAVO_DECODER_CALLBACK(name, parameters, arguments) \
    [[gnu::noinline]] void NullDecoder::name parameters { consume arguments; }
#include "arm/isa/ARMDecoderCallbacks.def"

void DecodeARM(benchmark::State &state)
{
    const auto words = randomWords(1 << 16, 0);
    // Classified ahead of the timed loop, so that only decodeARMInstruction is measured.
    std::vector<ARM::Encoding> encodings;
    for (std::uint32_t w : words)
        encodings.push_back(ARM::classifyARM(ARM::v7A, w));
    NullDecoder decoder(ARM::v7A);
    for (auto _ : state)
        for (std::size_t i = 0; i < words.size(); ++i)
            decoder.decodeARMInstruction(words[i], encodings[i]);
    state.SetItemsProcessed(state.iterations() * words.size());
}
BENCHMARK(DecodeARM);

void DecodeThumb32(benchmark::State &state)
{
    const auto pairs = randomWords(1 << 16, 0xE8000000);
    NullDecoder decoder(ARM::v7M);
    // No encoding is passed in, unlike in DecodeARM, so whatever decode2 does to find it is part
    // of the time.
    for (auto _ : state)
        for (std::uint32_t x : pairs)
            decoder.decode2(x >> 16, x & 0xFFFF);
    state.SetItemsProcessed(state.iterations() * pairs.size());
}
BENCHMARK(DecodeThumb32);

void DecodeThumb16(benchmark::State &state)
{
    NullDecoder decoder(ARM::v7M);
    for (auto _ : state)
        for (std::uint32_t h = 0; h < 0x10000; ++h)
            decoder.decode1(h);
    state.SetItemsProcessed(state.iterations() * 0x10000);
}
BENCHMARK(DecodeThumb16);

} // namespace

BENCHMARK_MAIN();
