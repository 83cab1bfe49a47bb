/*
 * Runs a trace buffer through its registers and turns the captured RAM words into trace cycles or
 * bytes. startETB arms the capture, and extractETBData later pauses it, reads the words in time
 * order and resumes it. The instance getTrace and getETMv3Trace both start from that read-out,
 * while the static getTrace converts bytes the caller already has. ETMv1 words are split by
 * unpackWord, whose cycle counts the array sizes here depend on.
 */
#include "arm/target/ARMETBInterface.h"

#include <memory>

void ARMETBInterface::startETB(unsigned percent)
{
    // Capture goes off before the counter and pointers are set and comes on last, so no trace is
    // stored while they change.
    writeETBRegister(Control, 0);
    const unsigned depth = readETBRegister(RAMDepth);
    // Multiplying first keeps the precision of the integer division: a depth of 2048 at 75 per
    // cent gives 1536.
    writeETBRegister(TriggerCounter, depth * percent / 100);
    writeETBRegister(RAMReadPointer, 0);
    writeETBRegister(RAMWritePointer, 0);
    writeETBRegister(Control, ControlTraceCaptEn);
}

void ARMETBInterface::stopETB()
{
    writeETBRegister(Control, 0);
}

unsigned *ARMETBInterface::extractETBData(unsigned &count)
{
    const unsigned control = readETBRegister(Control);
    const bool wasCapturing = control & ControlTraceCaptEn;
    if (wasCapturing)
        writeETBRegister(Control, control & ~ControlTraceCaptEn);
    // The wait is bounded, so a formatter that does not report empty delays the read-out but
    // cannot hang it.
    for (int i = 0; i < kFormatterDrainReads; ++i)
        if (readETBRegister(Status) & StatusDFEmpty)
            break;
    // Pointer and status are read only after the drain, because words still leaving the formatter
    // can move them.
    const unsigned writePointer = readETBRegister(RAMWritePointer);
    const unsigned status = readETBRegister(Status);
    count = 0;
    // Full is tested before the pointer, which may have any value after a wrap. With depth 1024
    // and pointer 300, a full buffer gives 1024 words from 300 on, otherwise 300 words from 0.
    if (status & StatusFull) {
        // The RAM has wrapped: the oldest word is the one the write pointer is about to overwrite.
        writeETBRegister(RAMReadPointer, writePointer);
        count = readETBRegister(RAMDepth);
    } else if (writePointer != 0) {
        writeETBRegister(RAMReadPointer, 0);
        count = writePointer;
    }
    std::unique_ptr<unsigned[]> words;
    if (count != 0) {
        words.reset(new unsigned[count]);
        readETBData(count, words.get());
    }
    if (wasCapturing)
        writeETBRegister(Control, control | ControlTraceCaptEn);
    return words.release();
}

namespace {

// One cycle: status in bits [2:0], the packet above it, trace sync above the packet.
ARMETMTraceEntry cycle(std::uint32_t bits, unsigned packetBits)
{
    ARMETMTraceEntry e;
    e.pipelineStatus = bits & 0x7;
    // For a 4-bit port, 0x9A splits into status 2, packet 3 and sync 1.
    e.tracePacket = (bits >> 3) & ((1u << packetBits) - 1);
    e.traceSync = (bits >> (3 + packetBits)) & 1;
    return e;
}

} // namespace

unsigned ARMETBInterface::unpackWord(ETMV1PortSize portSize, std::uint32_t word, ARMETMTraceEntry *out)
{
    switch (portSize) {
    case ETMV1Port4Bit:
        for (unsigned i = 0; i < 3; ++i)
            out[i] = cycle((word >> (8 * i)) & 0xFF, 4);
        return 3;
    case ETMV1Port8Bit:
        out[0] = cycle(word & 0xFFF, 8);
        out[1] = cycle((word >> 12) & 0xFFF, 8);
        return 2;
    case ETMV1Port16Bit:
        out[0] = cycle(word & 0xFFFFF, 16);
        return 1;
    }
    return 0;
}

ARMETMTraceEntry *ARMETBInterface::getTrace(ETMV1PortSize portSize, unsigned &count)
{
    unsigned words = 0;
    std::unique_ptr<unsigned[]> data(extractETBData(words));
    count = 0;
    if (!data || portSize > ETMV1Port16Bit)
        return nullptr;
    // Must match what unpackWord returns for the port, or the writes below would overrun entries.
    const unsigned perWord = portSize == ETMV1Port4Bit ? 3 : portSize == ETMV1Port8Bit ? 2 : 1;
    auto entries = std::make_unique<ARMETMTraceEntry[]>(std::size_t(words) * perWord);
    for (unsigned i = 0; i < words; ++i)
        count += unpackWord(portSize, data[i], &entries[count]);
    return entries.release();
}

ARMETMTraceEntry *ARMETBInterface::getTrace(ETMV1PortSize portSize, unsigned byteCount, unsigned char *bytes,
                                            unsigned &count)
{
    // Takes ownership at once, so bytes is freed on every way out, exceptions included.
    std::unique_ptr<unsigned char[]> owned(bytes);
    count = 0;
    // One entry per byte is enough for each port size, as three bytes give at most three cycles.
    auto entries = std::make_unique<ARMETMTraceEntry[]>(byteCount ? byteCount : 1);
    if (portSize == ETMV1Port4Bit) {
        for (unsigned i = 0; i < byteCount; ++i)
            entries[count++] = cycle(owned[i], 4);
    } else if (portSize == ETMV1Port8Bit || portSize == ETMV1Port16Bit) {
        // Three bytes at a time as a 24-bit little-endian value; a trailing part is ignored.
        for (unsigned i = 0; i + 3 <= byteCount; i += 3) {
            const std::uint32_t v = owned[i] | (owned[i + 1] << 8) | (std::uint32_t(owned[i + 2]) << 16);
            count += unpackWord(portSize, v, &entries[count]);
        }
    }
    return entries.release();
}

unsigned char *ARMETBInterface::getETMv3Trace(unsigned &count)
{
    unsigned words = 0;
    std::unique_ptr<unsigned[]> data(extractETBData(words));
    count = 0;
    if (!data)
        return nullptr;
    auto bytes = std::make_unique<unsigned char[]>(std::size_t(words) * 4);
    for (unsigned i = 0; i < words; ++i)
        for (unsigned b = 0; b < 4; ++b)
            bytes[4 * i + b] = (data[i] >> (8 * b)) & 0xFF;
    count = words * 4;
    return bytes.release();
}
